// Cameras on game objects: defaults, the stored form, load-time repairs, the
// pixel rect against the window, validity, and the render manager's
// depth-ordered camera list.

#include "CameraTestContext.h"
#include "Support/ObjectBytes.h"

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"

TEST_F(CameraTest, ResetGivesTheAuthoringDefaultsAndKeepsTheCullingMask)
{
    Camera& camera = NewLooseCamera();
    camera.SetCullingMask(5);
    // A second Reset, since NewLooseCamera has already done one. It shows that a mask set in
    // between survives.
    camera.Reset();
    EXPECT_EQ(5u, camera.GetCullingMask());
    EXPECT_EQ(kCameraClearSkybox, camera.GetClearFlags());
    EXPECT_EQ(Rectf(0, 0, 1, 1), camera.GetNormalizedViewportRect());
    EXPECT_FLOAT_EQ(49.0f / 255.0f, camera.GetBackgroundColor().r);
    EXPECT_FLOAT_EQ(5.0f / 255.0f, camera.GetBackgroundColor().a);
    EXPECT_FLOAT_EQ(0.3f, camera.GetNear());
    EXPECT_EQ(1000.0f, camera.GetFar());
    EXPECT_EQ(60.0f, camera.GetFov());
    EXPECT_EQ(100.0f, camera.GetOrthographicSize());
    EXPECT_EQ(-1, camera.GetRenderingPath());
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_FALSE(camera.GetHDR());
    // Reset leaves the mask alone, so the default of all layers has to come from the creation of
    // the camera.
    EXPECT_EQ(0xFFFFFFFFu, NewLooseCamera().GetCullingMask());
}

TEST_F(CameraTest, TheStoredFormListsTheFieldsInOrderWithTheBoolAligned)
{
    // The bytes are little-endian: cdcc4c3f is 0x3f4ccccd, which is 0.8, and 00007a44 is
    // 0x447a0000, which is 1000. The flag for orthographic is one byte padded to four, so the
    // floats after it stay aligned. Changing the order or width of a field would make stored data
    // unreadable, and this text would no longer match.
    const char kStored[] = "00000000 00000000" // m_GameObject
                           "01000000"          // m_Enabled
                           "02000000"          // m_ClearFlags
                           "cdcc4c3f cdcc4c3e cdcc4c3e 0000803f" // m_BackGroundColor
                           "0000003f 00000000 0000003f 0000803f" // m_NormalizedViewPortRect
                           "9a99993e 00007a44 00007042"          // near, far, field of view
                           "01000000"                            // orthographic, aligned
                           "0000c842 0000803f"                   // orthographic size, m_Depth
                           "ffffffff ffffffff"                   // m_CullingMask, m_RenderingPath
                           "00000000 00000000"                   // m_TargetTexture
                           "01";                                 // m_HDR
    // Only the fields set below differ from the defaults. Near 0.3, far 1000, field of view 60,
    // size 100, the full mask and rendering path -1 come from Reset.
    Camera& camera = NewLooseCamera();
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0.8f, 0.2f, 0.2f, 1));
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    camera.SetOrthographic(true);
    camera.SetDepth(1);
    camera.SetHDR(true);
    const std::string written = WriteObjectHex(camera);
    // Passing the expected text through FromHex and ToHex gives both sides the same formatting.
    // Only the 89 bytes up to m_HDR are compared, so whatever is written after them does not
    // matter here.
    EXPECT_EQ(ToHex(FromHex(kStored)), written.substr(0, ToHex(FromHex(kStored)).size()));

    Camera& read = NewLooseCamera();
    // Reads back the full output and not just the compared part, into a camera that still has its
    // defaults.
    ASSERT_TRUE(ReadObjectHex(read, written));
    EXPECT_EQ(kCameraClearSolidColor, read.GetClearFlags());
    EXPECT_TRUE(read.GetOrthographic());
    EXPECT_TRUE(read.GetHDR());
    EXPECT_EQ(1.0f, read.GetDepth());
    EXPECT_EQ(Rectf(0.5f, 0, 0.5f, 1), read.GetNormalizedViewportRect());
}

TEST_F(CameraTest, LoadingConvertsOldClearFlagsAndCheckConsistencyRepairsThePlanes)
{
    // The large numbers and 0 are older stored values, each mapped to one of the current flags. A
    // current value such as 3 stays as it is, and an unknown one such as 99 becomes 1.
    struct Case
    {
        int stored;
        int loaded;
    } const kCases[] = {{16640, 2}, {16384, 2}, {256, 3}, {0, 4}, {99, 1}, {3, 3}};
    for (const Case& c : kCases)
    {
        Camera& camera = NewCamera("cam");
        camera.SetClearFlags(c.stored);
        // Called directly in place of a real load; the setter above has put the old number where
        // loading would have left it.
        camera.PostLoad(0);
        EXPECT_EQ(c.loaded, camera.GetClearFlags()) << c.stored;
    }

    Camera& perspective = NewLooseCamera();
    // Each value is out of range for a perspective camera: near must be above zero, far must lie
    // beyond near, and 7 is not a valid rendering path.
    perspective.SetNear(0);
    perspective.SetFar(-5);
    perspective.SetRenderingPath(7);
    EXPECT_FALSE(perspective.IsValidToRender());
    perspective.CheckConsistency();
    // Near is raised to 0.01, and far ends up 0.01 beyond the repaired near, not beyond the
    // original 0. The path is brought down to 2.
    EXPECT_FLOAT_EQ(0.01f, perspective.GetNear());
    EXPECT_FLOAT_EQ(0.02f, perspective.GetFar());
    EXPECT_EQ(2, perspective.GetRenderingPath());
    EXPECT_TRUE(perspective.IsValidToRender());

    Camera& ortho = NewLooseCamera();
    // An orthographic view does not divide by depth, so a near plane of 0 is usable and must not
    // be changed.
    ortho.SetOrthographic(true);
    ortho.SetNear(0);
    ortho.CheckConsistency();
    EXPECT_EQ(0.0f, ortho.GetNear());
    EXPECT_TRUE(ortho.IsValidToRender());
}

TEST_F(CameraTest, ThePixelRectScalesToTheWindowSizeAndClipsToIt)
{
    // The window's own position is deliberately not zero: the pixel rect must use the window's
    // size only.
    GetRenderManager().SetWindowRect(Rectf(30, 40, 1024, 768));
    Camera& camera = NewLooseCamera();
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 1, 1));
    // The rect asks for 0.5 to 1.5 on both axes and is cut at 1. What remains starts at 0.5 * 1024
    // = 512 and 0.5 * 768 = 384 and is 512 x 384; the offset of 30 and 40 is not added.
    EXPECT_EQ(Rectf(512, 384, 512, 384), camera.GetPixelRect());
    // The aspect comes from the clipped pixels.
    EXPECT_FLOAT_EQ(512.0f / 384.0f, camera.GetAspect());

    camera.SetPixelRect(Rectf(256, 0, 512, 384));
    // The inverse of the step above: 256 / 1024 = 0.25, 512 / 1024 = 0.5 and 384 / 768 = 0.5.
    EXPECT_EQ(Rectf(0.25f, 0, 0.5f, 0.5f), camera.GetNormalizedViewportRect());
    // A window without width would mean a division by zero. The whole rect becomes zero instead,
    // including the parts for the height, which is not zero.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 0, 768));
    camera.SetPixelRect(Rectf(1, 1, 1, 1));
    EXPECT_EQ(Rectf(0, 0, 0, 0), camera.GetNormalizedViewportRect());
}

TEST_F(CameraTest, ValidityNeedsAViewportOnTheTargetAndUsablePlanes)
{
    // Rects starting at 1, or ending at 0, lie beside the target and are invalid; one starting at
    // 0.99 still leaves a strip of 768 * 0.01 = 7.68 pixels and is valid. Near must differ from
    // far. A perspective camera also needs near above 0 and a field of view, whereas an
    // orthographic one accepts near -1 and field of view 0 but needs a size.
    struct Case
    {
        Rectf rect;
        bool orthographic;
        float nearPlane, farPlane, fov, size;
        bool valid;
    } const kCases[] = {
        {Rectf(0, 0, 1, 1), false, 0.3f, 1000, 60, 100, true},
        {Rectf(1, 0, 1, 1), false, 0.3f, 1000, 60, 100, false},
        {Rectf(-1, 0, 1, 1), false, 0.3f, 1000, 60, 100, false},
        {Rectf(0, 0.99f, 1, 1), false, 0.3f, 1000, 60, 100, true},
        {Rectf(0, 0, 0.000001f, 1), false, 0.3f, 1000, 60, 100, false},
        {Rectf(0, 0, 1, 1), false, 5, 5, 60, 100, false},
        {Rectf(0, 0, 1, 1), false, 0, 1000, 60, 100, false},
        {Rectf(0, 0, 1, 1), false, 0.3f, 1000, 0, 100, false},
        {Rectf(0, 0, 1, 1), true, -1, 1000, 0, 100, true},
        {Rectf(0, 0, 1, 1), true, 0.3f, 1000, 60, 0, false},
    };
    for (const Case& c : kCases)
    {
        Camera& camera = NewLooseCamera();
        camera.SetNormalizedViewportRect(c.rect);
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.SetFov(c.fov);
        camera.SetOrthographicSize(c.size);
        // The pointer difference is the index of the row, which names the failing case.
        EXPECT_EQ(c.valid, camera.IsValidToRender()) << &c - kCases;
    }
}

TEST_F(CameraTest, TheManagerKeepsEnabledCamerasInDepthOrderAndEqualDepthsInArrivalOrder)
{
    Camera& a = NewCamera("a");
    Camera& b = NewCamera("b");
    Camera& c = NewCamera("c");
    Camera& d = NewCamera("d");
    // Adding joined them all at depth 0; the depths re-sort them.
    a.SetDepth(0);
    b.SetDepth(-1);
    c.SetDepth(0);
    d.SetDepth(5);
    // A reference to the manager's own list, so the checks further down see later changes without
    // fetching it again.
    const RenderManager::CameraList& list = GetRenderManager().GetOnscreenCameras();
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ(&b, static_cast<Camera*>(list[0]));
    EXPECT_EQ(&a, static_cast<Camera*>(list[1]));
    EXPECT_EQ(&c, static_cast<Camera*>(list[2]));
    EXPECT_EQ(&d, static_cast<Camera*>(list[3]));

    GetRenderManager().SetCurrentCamera(&a);
    a.SetEnabled(false);
    EXPECT_EQ(3u, list.size());
    // When the current camera leaves, the first camera in the list takes its place, here b with
    // the lowest depth.
    EXPECT_EQ(&b, GetRenderManager().GetCurrentCameraPtr());
    a.SetEnabled(true);
    // Coming back counts as a new arrival: a now stands behind c, which has the same depth, and
    // the order is b, c, a, d.
    EXPECT_EQ(&a, static_cast<Camera*>(list[2]));
}

namespace
{
// Cameras with render textures, which need a device from creation to
// destruction.
class CameraTextureTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The textures, and then the world, go while the device is still installed; it is removed
        // last.
        for (RenderTexture* texture : textures)
            Object::DestroyLocked(texture);
        CameraTest::TearDown();
        SetGfxDevice(nullptr);
    }
    RenderTexture& NewRenderTexture(int width, int height)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        // The fixture keeps the pointer and destroys the texture in TearDown, so a test must not
        // destroy it itself.
        textures.push_back(texture);
        return *texture;
    }
    RecordingGfxDevice device;
    std::vector<RenderTexture*> textures;
};
} // namespace

TEST_F(CameraTextureTest, ATargetTextureMovesARegisteredCameraBetweenTheManagersLists)
{
    Camera& a = NewCamera("a");
    Camera& b = NewCamera("b");
    RenderTexture& first = NewRenderTexture(64, 32);
    RenderTexture& second = NewRenderTexture(16, 16);
    RenderManager& manager = GetRenderManager();
    // Both references follow the manager's lists as cameras move, so they are fetched only once.
    const RenderManager::CameraList& onscreen = manager.GetOnscreenCameras();
    const RenderManager::CameraList& offscreen = manager.GetOffscreenCameras();

    manager.SetCurrentCamera(&a);
    a.SetTargetTexture(&first);
    ASSERT_EQ(1u, onscreen.size());
    EXPECT_EQ(&b, static_cast<Camera*>(onscreen[0]));
    ASSERT_EQ(1u, offscreen.size());
    EXPECT_EQ(&a, static_cast<Camera*>(offscreen[0]));
    // Leaving the screen for a texture hands "current" to the screen's first camera.
    EXPECT_EQ(&b, manager.GetCurrentCameraPtr());
    // With a target texture the full rect covers the texture's 64 x 32 pixels and no longer the
    // window.
    EXPECT_EQ(Rectf(0, 0, 64, 32), a.GetPixelRect());

    // From one texture to another a current camera stays current.
    manager.SetCurrentCamera(&a);
    a.SetTargetTexture(&second);
    EXPECT_EQ(&a, manager.GetCurrentCameraPtr());
    // The camera is still listed once; changing textures must not add it a second time.
    EXPECT_EQ(1u, offscreen.size());
    // The same texture again changes nothing.
    manager.SetCurrentCamera(&b);
    a.SetTargetTexture(&second);
    EXPECT_EQ(&b, manager.GetCurrentCameraPtr());

    // Without a texture the camera returns to the on-screen list.
    a.SetTargetTexture(nullptr);
    EXPECT_EQ(2u, onscreen.size());
    EXPECT_TRUE(offscreen.empty());

    // A camera outside the manager only stores its texture.
    b.SetEnabled(false);
    // A disabled camera is in neither list, so setting its texture must not register it. The
    // stored texture decides which list it joins once it is enabled again.
    b.SetTargetTexture(&first);
    EXPECT_EQ(&first, b.GetTargetTexture());
    EXPECT_TRUE(offscreen.empty());
    b.SetEnabled(true);
    ASSERT_EQ(1u, offscreen.size());
    EXPECT_EQ(&b, static_cast<Camera*>(offscreen[0]));

}

TEST_F(CameraTextureTest, CopyFromTakesPoseViewAndTargetsButKeepsTheRenderingChoices)
{
    Camera& source = NewCamera("source");
    Transform& from = TransformOf(*source.GetGameObjectPtr());
    from.SetPosition(Vector3f(1, 2, 3));
    from.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f));
    from.SetLocalScale(Vector3f(2, 2, 2));
    source.GetGameObjectPtr()->SetLayer(9);
    RenderTexture& texture = NewRenderTexture(8, 8);
    source.SetTargetTexture(&texture);
    // From here on the values differ from the defaults, so a setting that is copied can be told
    // from one that is not.
    source.SetClearFlags(kCameraClearDepthOnly);
    source.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 1));
    source.SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetCullingMask(0x5u);
    source.SetDepth(7);
    source.SetOrthographic(true);
    source.SetOrthographicSize(3);
    source.SetFov(45);
    source.SetNear(1);
    source.SetFar(50);
    // An aspect set by hand is expected in the copy too, rather than one worked out from the
    // copied viewport.
    source.SetAspect(2);
    source.SetRenderingPath(0);
    source.SetHDR(true);
    source.SetTransparencySortMode(1);
    source.SetDepthTextureMode(3);
    float distances[32] = {};
    // One layer gets a distance of its own, so the check on layer 4 below can show that the copy
    // did not take it.
    distances[4] = 9;
    source.SetLayerCullDistances(distances);
    Matrix4x4f projection;
    projection.SetIdentity();
    // An explicit projection unlike anything the settings would give, which makes it visible if
    // the copy took it over.
    source.SetProjectionMatrix(projection);

    Camera& copy = NewCamera("copy");
    copy.CopyFrom(source);
    const Transform& to = TransformOf(*copy.GetGameObjectPtr());
    EXPECT_LT(Magnitude(to.GetPosition() - Vector3f(1, 2, 3)), 1e-5f);
    const Quaternionf rotation = to.GetRotation();
    const Quaternionf expected = from.GetRotation();
    EXPECT_NEAR(expected.x, rotation.x, 1e-5f);
    EXPECT_NEAR(expected.y, rotation.y, 1e-5f);
    EXPECT_NEAR(expected.z, rotation.z, 1e-5f);
    EXPECT_NEAR(expected.w, rotation.w, 1e-5f);
    EXPECT_LT(Magnitude(to.GetLocalScale() - Vector3f(2, 2, 2)), 1e-6f);
    EXPECT_EQ(9u, copy.GetGameObjectPtr()->GetLayer());
    EXPECT_EQ(&texture, copy.GetTargetTexture());
    EXPECT_EQ(kCameraClearDepthOnly, copy.GetClearFlags());
    EXPECT_EQ(ColorRGBAf(0.1f, 0.2f, 0.3f, 1), copy.GetBackgroundColor());
    EXPECT_EQ(Rectf(0.1f, 0.2f, 0.3f, 0.4f), copy.GetNormalizedViewportRect());
    EXPECT_EQ(0x5u, copy.GetCullingMask());
    EXPECT_EQ(7.0f, copy.GetDepth());
    EXPECT_TRUE(copy.GetOrthographic());
    EXPECT_EQ(3.0f, copy.GetOrthographicSize());
    EXPECT_EQ(45.0f, copy.GetFov());
    EXPECT_EQ(1.0f, copy.GetNear());
    EXPECT_EQ(50.0f, copy.GetFar());
    EXPECT_EQ(2.0f, copy.GetAspect());
    EXPECT_EQ(3, copy.GetDepthTextureMode());
    // The source's explicit projection is not taken: the copy keeps its
    // implicit one, built from the copied settings (the dirty flag came along).
    EXPECT_TRUE(Matrix4x4f::CompareApproximately(source.GetWorldToCameraMatrix(), copy.GetWorldToCameraMatrix(), 1e-5f));
    EXPECT_TRUE(Matrix4x4f::CompareApproximately(projection, source.GetProjectionMatrix(), 1e-6f));
    Matrix4x4f ortho;
    // Near and far are the copied 1 and 50. The rest comes from the copy's own settings, so a
    // match with GetProjectionMatrix shows that its projection follows the copied orthographic
    // size and aspect.
    copy.GetImplicitProjectionMatrix(1, 50, ortho);
    EXPECT_TRUE(Matrix4x4f::CompareApproximately(ortho, copy.GetProjectionMatrix(), 1e-6f));

    // These four were set on the source but keep their defaults in the copy, unlike the depth
    // texture mode checked above.
    EXPECT_EQ(-1, copy.GetRenderingPath());
    EXPECT_FALSE(copy.GetHDR());
    EXPECT_EQ(0, copy.GetTransparencySortMode());
    EXPECT_EQ(0.0f, copy.GetLayerCullDistance(4));
    // Copying changed the depth and the texture without re-sorting the copy.
    EXPECT_EQ(1u, GetRenderManager().GetOnscreenCameras().size());
}

TEST_F(CameraTest, CameraOrWindowRectIsThePixelRectOrTheWindow)
{
    Camera& camera = NewCamera("a");
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 0.5f));
    // Half of 1024 x 768, starting at 0.5 * 1024 = 512.
    EXPECT_EQ(Rectf(512, 0, 512, 384), GetCameraOrWindowRect(&camera));
    GetRenderManager().SetWindowRect(Rectf(10, 20, 300, 200));
    // Without a camera the window rect comes back whole, including its position of 10 and 20,
    // which a camera's pixel rect leaves out.
    EXPECT_EQ(Rectf(10, 20, 300, 200), GetCameraOrWindowRect(nullptr));
}
