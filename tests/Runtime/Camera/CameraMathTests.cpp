// Camera math: integer viewports and the screen flip, projecting and
// unprojecting through a camera, rays from screen points, the near and far
// of explicit projections, the per-camera shader values and the clear masks.

#include "CameraTestContext.h"
#include "Support/TestGfxDevice.h"

#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Settings/ScreenManager.h"

#include <cmath>

namespace
{
// Compares component by component, so the tolerance holds for each axis and not for the distance
// between the points. The default of 1e-3 leaves room for float rounding in pixel coordinates of
// several hundred.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float epsilon = 1e-3f)
{
    EXPECT_NEAR(expected.x, actual.x, epsilon);
    EXPECT_NEAR(expected.y, actual.y, epsilon);
    EXPECT_NEAR(expected.z, actual.z, epsilon);
}
} // namespace

TEST(CameraViewport, RoundsHalfUpAlsoBelowZeroAndTruncatesTheSize)
{
    // Expected positions follow from adding a half and rounding down: -0.5 gives floor(0.0) = 0,
    // while -0.6 gives floor(-0.1) = -1, where a plain cast to int would give 0. The expected
    // sizes agree with adding a half and truncating: 99.4 becomes 99, 99.5 becomes 100 and 0.4
    // becomes 0.
    struct Case
    {
        float x, width;
        int roundedX, roundedWidth;
    } const kCases[] = {{-0.5f, 99.4f, 0, 99}, {-0.6f, 99.5f, -1, 100}, {0.5f, 0.4f, 1, 0}, {2.49f, 10, 2, 10}};
    for (const Case& c : kCases)
    {
        // The same number goes into x and y, and into width and height, so each case checks that
        // both axes round alike.
        const IntViewport v = RectfToViewport(Rectf(c.x, c.x, c.width, c.width));
        EXPECT_EQ(c.roundedX, v.x) << c.x;
        EXPECT_EQ(c.roundedX, v.y) << c.x;
        EXPECT_EQ(c.roundedWidth, v.width) << c.width;
        EXPECT_EQ(c.roundedWidth, v.height) << c.width;
    }
}

TEST(CameraViewport, FlipsAgainstTheScreenHeightOnlyForATopOriginDeviceDrawingToTheScreen)
{
    ScreenManager* screen = ORREX_NEW(ScreenManager, kMemDefault)();
    InstallScreenManager(screen);
    // The height of 480 is what the flip below is measured against.
    screen->SetScreenSize(320, 480);
    ScopedTestGfxDevice scope;
    TestGfxDevice& device = scope.device;

    IntViewport rect = {0, 0, 320, 100};
    device.SetRendererInfo(kGfxRendererOpenGLES20, false, false);
    FlipScreenRectIfNeeded(device, rect);
    // The distance from the top becomes a distance from the bottom: 480 - (0 + 100) = 380.
    // Position x and the size stay as they are.
    EXPECT_EQ((IntViewport{0, 380, 320, 100}), rect);

    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    // The device still has its top origin here; only the active texture differs from the first
    // step, so the unchanged rect below is due to the target alone.
    device.SetActiveRenderTexture(texture);
    rect = {0, 0, 320, 100};
    FlipScreenRectIfNeeded(device, rect);
    EXPECT_EQ((IntViewport{0, 0, 320, 100}), rect);
    // The texture is taken off the device before the last step, which needs the screen as target,
    // and before the texture is destroyed.
    device.SetActiveRenderTexture(nullptr);

    // GL ES keeps its bottom-left origin.
    device.SetRendererInfo(kGfxRendererOpenGLES20, true, false);
    FlipScreenRectIfNeeded(device, rect);
    EXPECT_EQ((IntViewport{0, 0, 320, 100}), rect);
    Object::DestroyLocked(texture);
    ReleaseScreenManager();
}

class CameraMathTest : public CameraTest
{
};

TEST_F(CameraMathTest, WorldAndScreenPointsRoundTripAndFollowTheTransform)
{
    Camera& camera = NewCamera("cam");
    // Camera space looks down -z, so with no rotation the view is along +z.
    ExpectNear(Vector3f(512, 384, 10), camera.WorldToScreenPoint(Vector3f(0, 0, 10)));
    // Off the axis on both x and y, so a swapped or mirrored axis would show up in the round trip.
    const Vector3f world(3, -2, 20);
    const Vector3f screen = camera.WorldToScreenPoint(world);
    // The z of a screen point is the distance along the view direction, not a 0 to 1 depth.
    // ScreenToWorldPoint takes the same distance back, which is what makes the round trip work.
    EXPECT_NEAR(20.0f, screen.z, 1e-3f);
    ExpectNear(world, camera.ScreenToWorldPoint(screen));
    ExpectNear(Vector3f(0.5f, 0.5f, 7), camera.WorldToViewportPoint(Vector3f(0, 0, 7)));
    // Scaled by the 1024 x 768 window: 0.25 * 1024 = 256 and 0.25 * 768 = 192. The distance in z
    // passes through.
    ExpectNear(Vector3f(256, 192, 4), camera.ViewportToScreenPoint(Vector3f(0.25f, 0.25f, 4)));

    // A cached matrix is rebuilt once the transform moves.
    TransformOf(*camera.GetGameObjectPtr()).SetPosition(Vector3f(1, 2, 3));
    // The screen centre at distance 5 from a camera at z = 3 lies at z = 8. A matrix left over
    // from the earlier calls would give (0, 0, 5).
    ExpectNear(Vector3f(1, 2, 8), camera.ScreenToWorldPoint(Vector3f(512, 384, 5)));
    ExpectNear(Vector3f(1, 2, 3), camera.GetPosition());

    // A point in the camera plane cannot be projected.
    bool ok = true;
    ExpectNear(Vector3f(0, 0, 0), camera.WorldToScreenPoint(Vector3f(5, 2, 3), &ok));
    EXPECT_FALSE(ok);
}

TEST_F(CameraMathTest, AnOrthographicUnprojectKeepsTheRayAndMovesItToTheDepth)
{
    Camera& camera = NewCamera("cam");
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5);
    const float aspect = 1024.0f / 768.0f;
    // The size is half the visible height, so the top right corner is at y = 5 and x = 5 * 4/3 =
    // 6.67. Unlike in a perspective view, x and y do not grow with the distance; z alone becomes
    // 12.
    ExpectNear(Vector3f(5 * aspect, 5, 12), camera.ScreenToWorldPoint(Vector3f(1024, 768, 12)));
    ExpectNear(Vector3f(-5 * aspect, 0, 0.5f), camera.ScreenToWorldPoint(Vector3f(0, 384, 0.5f)));
    EXPECT_NEAR(10 * aspect, camera.GetFarPlaneWidth(), 1e-3f);
}

TEST_F(CameraMathTest, RaysStartOnTheNearPlaneAndFallBackForASingularMatrix)
{
    Camera& camera = NewCamera("cam");
    const Ray centre = camera.ScreenPointToRay(Vector3f(512, 384, 0));
    // The origin lies at the default near distance of 0.3 and not at the camera's position.
    ExpectNear(Vector3f(0, 0, 0.3f), centre.m_Origin);
    ExpectNear(Vector3f(0, 0, 1), centre.m_Direction);
    const Ray corner = camera.ViewportPointToRay(Vector3f(1, 1, 99));
    EXPECT_NEAR(1.0f, Magnitude(corner.m_Direction), 1e-5f);
    EXPECT_GT(corner.m_Direction.x, 0.0f);
    EXPECT_GT(corner.m_Direction.y, 0.0f);

    TransformOf(*camera.GetGameObjectPtr()).SetPosition(Vector3f(1, 2, 3));
    Matrix4x4f singular;
    // An all-zero matrix has no inverse, so no screen point can be unprojected through it. The ray
    // then starts at the camera's position and points along its forward axis, whatever pixel was
    // asked for.
    singular.SetZero();
    camera.SetProjectionMatrix(singular);
    const Ray fallback = camera.ScreenPointToRay(Vector3f(10, 10, 0));
    ExpectNear(Vector3f(1, 2, 3), fallback.m_Origin);
    ExpectNear(Vector3f(0, 0, 1), fallback.m_Direction);
}

TEST_F(CameraMathTest, AnExplicitProjectionStaysAndGivesItsPlanesUnlessItIsOffCentre)
{
    Camera& camera = NewLooseCamera();
    Matrix4x4f explicitProjection;
    explicitProjection.SetPerspective(40, 2, 2, 50);
    camera.SetProjectionMatrix(explicitProjection);
    // The field of view is stored but must not rebuild the matrix while an explicit one is in
    // force. It takes effect after the reset at the end.
    camera.SetFov(90);
    EXPECT_TRUE(Matrix4x4f::CompareApproximately(explicitProjection, camera.GetProjectionMatrix(), 1e-6f));
    // Both planes are recovered from the matrix, since the camera's own settings are still 0.3 and
    // 1000.
    EXPECT_NEAR(2.0f, camera.GetProjectionNear(), 1e-3f);
    EXPECT_NEAR(50.0f, camera.GetProjectionFar(), 1e-2f);

    explicitProjection.Get(0, 2) = 0.25f; // off-centre
    camera.SetProjectionMatrix(explicitProjection);
    // With the off-centre term set, the planes are no longer taken from the matrix and the
    // camera's own near and far come back.
    EXPECT_FLOAT_EQ(0.3f, camera.GetProjectionNear());
    EXPECT_FLOAT_EQ(1000.0f, camera.GetProjectionFar());

    camera.ResetProjectionMatrix();
    Matrix4x4f implicitProjection;
    implicitProjection.SetPerspective(90, camera.GetAspect(), 0.3f, 1000);
    EXPECT_TRUE(Matrix4x4f::CompareApproximately(implicitProjection, camera.GetProjectionMatrix(), 1e-6f));
}

TEST_F(CameraMathTest, TheShaderValuesDescribeTheCameraAndItsPixelRect)
{
    ScopedTestGfxDevice scope;
    GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
    Camera& camera = NewCamera("cam");
    TransformOf(*camera.GetGameObjectPtr()).SetPosition(Vector3f(4, 5, 6));
    camera.SetupShaderConstants();
    // A reference to the device's own values, read after SetupShaderConstants has filled them.
    const BuiltinShaderParamValues& params = scope.device.GetBuiltinParamValues();
    auto expectVector = [&](BuiltinVectorParam param, Vector4f expected, float epsilon) {
        const Vector4f& v = params.GetVectorParam(param);
        EXPECT_NEAR(expected.x, v.x, epsilon) << param;
        EXPECT_NEAR(expected.y, v.y, epsilon) << param;
        EXPECT_NEAR(expected.z, v.z, epsilon) << param;
        EXPECT_NEAR(expected.w, v.w, epsilon) << param;
    };
    // With near 0.3 and far 1000, far / near is 3333.33. The vector is (1 - far/near, far/near)
    // followed by the same two divided by far: -3332.33 / 1000 = -3.33233 and 3333.33 / 1000 =
    // 3.33333.
    expectVector(kShaderVecZBufferParams, Vector4f(-3332.33f, 3333.33f, -3.33233f, 3.33333f), 0.01f);
    // Width, height, then 1 + 1/width and 1 + 1/height: 1 + 1/480 = 1.0020833 and 1 + 1/320 =
    // 1.003125.
    expectVector(kShaderVecScreenParams, Vector4f(480, 320, 1.0020833f, 1.003125f), 1e-6f);
    expectVector(kShaderVecProjectionParams, Vector4f(1, 0.3f, 1000, 0.001f), 1e-6f);
    expectVector(kShaderVecWorldSpaceCameraPos, Vector4f(4, 5, 6, 0), 1e-6f);
    expectVector(kShaderVecTime, Vector4f(0, 0, 0, 0), 0);
    expectVector(kShaderVecCosTime, Vector4f(1, 1, 1, 1), 0);
    expectVector(kShaderVecColorSpaceGrey, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), 0);
    // Column 3 holds the translation. The camera is not rotated, so world-to-camera carries the
    // negated x of 4 and camera-to-world the plain z of 6.
    EXPECT_FLOAT_EQ(-4.0f, params.GetMatrixParam(kShaderMatWorldToCamera).Get(0, 3));
    EXPECT_FLOAT_EQ(6.0f, params.GetMatrixParam(kShaderMatCameraToWorld).Get(2, 3));
}

TEST(CameraClear, TheClearFlagsChooseTheDeviceMask)
{
    // The skybox matters for flag 1 alone: with one, the mask loses its lowest bit (6), without
    // one it is the full 7, as for flag 2. Values outside 1 to 4, such as 0 and 99, fall back to
    // the full mask.
    struct Case
    {
        int flags;
        bool hasSkybox;
        uint32_t mask;
    } const kCases[] = {{1, true, 6}, {1, false, 7}, {2, false, 7}, {2, true, 7}, {3, false, 6},
                        {4, false, 0}, {99, false, 7}, {0, true, 7}};
    for (const Case& c : kCases)
        EXPECT_EQ(c.mask, GetCameraClearMask(c.flags, c.hasSkybox)) << c.flags << " " << c.hasSkybox;
}
