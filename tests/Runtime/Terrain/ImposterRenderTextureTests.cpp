// The tree imposter texture over the recording device: the layout of the
// prototypes' areas, the texture and camera it makes, when it redraws, and
// the billboard parameters it gives.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "TreeRendererTestContext.h"

#include <cmath>
#include <memory>

namespace
{
// Runs the imposter texture against a forest of one box tree and checks what can be read back from
// it. The layout test works on bare aspects; the others build terrain data first, since the
// imposter is made from that data's tree database. UpdateImposters carries the viewer's angles
// into the imposter, and the redraw count, the stored angles and the billboard parameters are then
// read from there, so an update has to come before those reads.
class ImposterRenderTextureTest : public TreeRendererTest
{
protected:
    void SetUp() override
    {
        TreeRendererTest::SetUp();
        LoadTreeShaders();
    }
};
} // namespace

TEST_F(ImposterRenderTextureTest, AreasSitSideBySideInTheNearestPowerOfTwo)
{
    struct Case
    {
        const char* name;
        std::vector<float> aspects;
        // The widths are summed as 256 * aspect + 1 for each prototype and go to the nearest power
        // of two, not the next one up: 771 is 253 below 1024 but 259 above 512, while 2570 falls
        // back to 2048.
        int width;
        // Each area gets its share of the sum less one texel on either side: for three of 1 that
        // is 256 / 771 of the width minus 2 / 1024.
        float areaWidth;
    } cases[] = {
        {"one of 0.5", {0.5f}, 128, 128.0f / 129.0f - 2.0f / 128.0f},
        {"three of 1", {1, 1, 1}, 1024, 256.0f / 771.0f - 2.0f / 1024.0f},
        {"ten of 1", std::vector<float>(10, 1.0f), 2048, 256.0f / 2570.0f - 2.0f / 2048.0f},
        {"wider than high counts as 1", {3.0f}, 256, 256.0f / 257.0f - 2.0f / 256.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Rectf> areas;
        EXPECT_EQ(ImposterRenderTexture::LayoutAreas(c.aspects, areas), c.width);
        // The loop below walks the areas returned, so a short or empty list would otherwise pass
        // unnoticed.
        ASSERT_EQ(areas.size(), c.aspects.size());
        // The first area starts one texel in, which is its left margin.
        float expectedX = 1.0f / c.width;
        for (const Rectf& area : areas)
        {
            EXPECT_FLOAT_EQ(area.width, c.areaWidth);
            EXPECT_NEAR(area.x, expectedX, 1e-6f);
            EXPECT_EQ(area.y, 0.0f);
            EXPECT_EQ(area.height, 1.0f);
            // Two texels lie between neighbours, the right margin of one and the left margin of
            // the next.
            expectedX += c.areaWidth + 2.0f / c.width;
        }
    }
}

TEST_F(ImposterRenderTextureTest, ItMakesTheTreeImposterTextureAndAHiddenImposterCamera)
{
    TerrainData& data = NewForest(Vector3f(128, 16, 128), {&NewBoxTree()}, {Tree(0.5f, 0.5f)});
    // Held by pointer so that the test can destroy it halfway and look for what it leaves behind.
    std::unique_ptr<ImposterRenderTexture> imposter(new ImposterRenderTexture(data.GetTreeDatabase()));
    ASSERT_TRUE(imposter->IsSupported());
    RenderTexture& texture = *imposter->GetTexture();
    EXPECT_STREQ(texture.GetName(), "Tree Imposter Texture");
    EXPECT_EQ(texture.GetHideFlags(), 4);
    // Aspect 1.9 / 6: 256 * 0.317 + 1 = 82, nearer to 64 than to 128.
    EXPECT_EQ(texture.GetWidth(), 64);
    EXPECT_EQ(texture.GetHeight(), 256);
    EXPECT_EQ(texture.GetColorFormat(), 0);
    EXPECT_EQ(texture.GetDepthFormat(), 1);
    EXPECT_TRUE(texture.GetMipMap());
    EXPECT_FALSE(texture.IsCubemap());
    EXPECT_EQ(texture.GetMipBias(), -1.0f);

    Camera& camera = *imposter->GetCamera();
    Orrex::GameObject& gameObject = *camera.GetGameObjectPtr();
    EXPECT_STREQ(gameObject.GetName(), "Imposter Camera");
    EXPECT_EQ(gameObject.GetHideFlags(), 13);
    EXPECT_FALSE(camera.GetEnabled());
    EXPECT_TRUE(camera.GetOrthographic());
    // A mask of 0 selects no layer, so the camera picks up no scene objects of its own.
    EXPECT_EQ(camera.GetCullingMask(), 0u);
    EXPECT_EQ(camera.GetClearFlags(), 2);
    EXPECT_EQ(camera.GetBackgroundColor(), ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    EXPECT_EQ(camera.GetTargetTexture(), &texture);
    // Infinity means that nothing has been drawn yet: no finite viewer angle is within a tenth of
    // a degree of it.
    EXPECT_TRUE(std::isinf(imposter->GetAngleX()));
    EXPECT_TRUE(std::isinf(imposter->GetAngleY()));

    // Both go with it.
    const int cameraID = gameObject.GetInstanceID(), textureID = texture.GetInstanceID();
    imposter.reset();
    EXPECT_EQ(PPtr<Object>(cameraID).Dereference(), nullptr);
    EXPECT_EQ(PPtr<Object>(textureID).Dereference(), nullptr);

    // Without render textures it is inert.
    gGraphicsCaps.hasRenderToTexture = false;
    // The capability is cleared before construction, since the texture and camera are made there.
    ImposterRenderTexture inert(data.GetTreeDatabase());
    EXPECT_FALSE(inert.IsSupported());
    EXPECT_EQ(inert.GetTexture(), nullptr);
    EXPECT_EQ(inert.GetCamera(), nullptr);
    inert.UpdateImposters(NewCameraAt(Vector3f(0, 0, 0)));
    EXPECT_EQ(inert.GetRedrawCount(), 0);
}

TEST_F(ImposterRenderTextureTest, ItRedrawsOnlyWhenTheCameraTurnsATenthOfADegreeOrAfterInvalidation)
{
    TerrainData& data = NewForest(Vector3f(128, 16, 128), {&NewBoxTree()}, {Tree(0.5f, 0.5f)});
    ImposterRenderTexture imposter(data.GetTreeDatabase());
    Camera& viewer = NewCameraAt(Vector3f(0, 10, 0), Vector3f(10, 30, 0));
    // Made current so that the test can see it restored after the imposter camera has rendered.
    GetRenderManager().SetCurrentCamera(&viewer);
    imposter.UpdateImposters(viewer);
    EXPECT_EQ(imposter.GetRedrawCount(), 1);
    EXPECT_TRUE(imposter.GetTexture()->IsCreated());
    // The angles are kept in radians: 30 degrees is about 0.5236.
    EXPECT_NEAR(imposter.GetAngleY(), 30 * 0.017453292f, 1e-5f);
    // The viewer is current again, and the imposter camera looks its way.
    EXPECT_EQ(GetRenderManager().GetCurrentCameraPtr(), &viewer);
    const Vector3f euler = TransformOf(*imposter.GetCamera()->GetGameObjectPtr()).GetLocalEulerAngles();
    EXPECT_NEAR(euler.x, 10.0f, 1e-3f);
    EXPECT_NEAR(euler.y, 30.0f, 1e-3f);

    struct Turn
    {
        const char* name;
        float yaw;
        // The total so far, so the order of the rows matters. Turns are measured from the last
        // drawn yaw: 30.05 is too near to 30, 30.2 redraws, and 390.2 is 30.2 again once the whole
        // turn is taken off.
        int redraws;
    } turns[] = {{"0.05 degree", 30.05f, 1}, {"0.2 degree", 30.2f, 2}, {"a whole turn", 390.2f, 2}};
    for (const Turn& turn : turns)
    {
        SCOPED_TRACE(turn.name);
        TransformOf(*viewer.GetGameObjectPtr()).SetLocalEulerAngles(Vector3f(10, turn.yaw, 0));
        imposter.UpdateImposters(viewer);
        EXPECT_EQ(imposter.GetRedrawCount(), turn.redraws);
    }
    // The viewer has not moved since the last update, so only the invalidation can cause the third
    // redraw.
    imposter.InvalidateImposters();
    imposter.UpdateImposters(viewer);
    EXPECT_EQ(imposter.GetRedrawCount(), 3);
    // A lost texture is redrawn whatever the angles.
    imposter.GetTexture()->Release();
    imposter.UpdateImposters(viewer);
    EXPECT_EQ(imposter.GetRedrawCount(), 4);
}

TEST_F(ImposterRenderTextureTest, TheSquashFactorRisesAbove40DegreesOfPitch)
{
    // This fits a smoothstep from 40 to 90 degrees: t = 20 / 50 = 0.4 gives 3 * 0.16 - 2 * 0.064 =
    // 0.352. At low pitch the result stops at 0.1 and does not reach 0.
    EXPECT_NEAR(ImposterSquashFactor(60.0f), 0.352f, 1e-5f);
    EXPECT_FLOAT_EQ(ImposterSquashFactor(20.0f), 0.1f);
    EXPECT_FLOAT_EQ(ImposterSquashFactor(-20.0f), 0.1f);
    EXPECT_FLOAT_EQ(ImposterSquashFactor(90.0f), 1.0f);
    // Above 90 it is a pitch upwards: 300 is -60.
    EXPECT_NEAR(ImposterSquashFactor(300.0f), 0.352f, 1e-5f);
    // The difference is second minus first, brought into half a turn either way: 6.1 is more than
    // pi, so a whole turn comes off and about -0.183 is left.
    EXPECT_NEAR(DeltaAngleRad(0.1f, 6.2f), 6.1f - 6.2831855f, 1e-5f);
    EXPECT_NEAR(DeltaAngleRad(6.2f, 0.1f), 6.2831855f - 6.1f, 1e-5f);

    TerrainData& data = NewForest(Vector3f(128, 16, 128), {&NewBoxTree()}, {Tree(0.5f, 0.5f)});
    ImposterRenderTexture imposter(data.GetTreeDatabase());
    Camera& viewer = NewCameraAt(Vector3f(0, 10, 0), Vector3f(60, 0, 0));
    imposter.UpdateImposters(viewer);
    const Vector2f params = imposter.GetBillboardParams();
    EXPECT_NEAR(params.x, 0.5f, 1e-5f);
    // The squash factor for the viewer's pitch of 60 degrees, the same 0.352 as above.
    EXPECT_NEAR(params.y, 0.352f, 1e-4f);
}
