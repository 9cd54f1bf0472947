// The tree renderer over the recording device: the distances it clamps, near
// trees as mesh draws with their cross-fade, shadows, bending and limit,
// the light globals, and the ways it falls back to meshes only.

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Support/LogCapture.h"
#include "TreeRendererTestContext.h"

#include <cmath>

namespace
{
const Vector3f kSize(128.0f, 16.0f, 128.0f);

// Fixture for tests that render from one camera and then inspect that camera's list of
// intermediate renderers. NewTopCamera and Row fit together: with the camera over the origin, tree
// i lies i units away, so its squared distance in the expectations is i * i.
class TreeRendererDrawTest : public TreeRendererTest
{
protected:
    void SetUp() override
    {
        TreeRendererTest::SetUp();
    }
    // Looking straight down from high above (x, z).
    Camera& NewTopCamera(float x = 0, float z = 0)
    {
        // The 500 units of height do not count towards a tree's distance: the tests below expect
        // 12 squared for a tree 12 units to the side. Pitch 90 turns the forward axis straight
        // down.
        Camera& camera = NewCameraAt(Vector3f(x, 500, z), Vector3f(90, 0, 0));
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(400);
        return camera;
    }
    // Trees at world x = 1, 2, ..., count along z = 0 (one unit is 1 / 128).
    static std::vector<TreeInstance> Row(int count)
    {
        std::vector<TreeInstance> trees;
        for (int i = 1; i <= count; ++i)
            trees.push_back(Tree(i / 128.0f, 0.0f));
        return trees;
    }
    // The pointer comes from the block, so do not keep it past the block. A vector or matrix is
    // read by indexing on from it. An absent name gives null, and callers that dereference the
    // result at once rely on the property being there.
    static const float* Find(const MaterialPropertyBlock& block, const char* name)
    {
        const FastPropertyName wanted(name);
        for (const MaterialPropertyBlock::Property& property : block.GetProperties())
            if (property.name == wanted)
                return block.GetValues(property);
        return nullptr;
    }
    static std::vector<IntermediateRenderer*>& Draws(Camera& camera) { return camera.GetIntermediateRenderers(); }
    // The draws of mesh trees (not drawn with the billboard material).
    static std::vector<IntermediateRenderer*> MeshDraws(Camera& camera, const TreeRenderer& renderer)
    {
        std::vector<IntermediateRenderer*> draws;
        for (IntermediateRenderer* draw : Draws(camera))
            if (draw->GetMaterial(0).GetInstanceID() !=
                (renderer.GetBillboardMaterial() != nullptr ? renderer.GetBillboardMaterial()->GetInstanceID() : 0))
                draws.push_back(draw);
        return draws;
    }
};
} // namespace

TEST_F(TreeRendererDrawTest, DistancesAreClampedToTheBillboardDistance)
{
    // Shaders have to be loaded before NewRenderer, since the renderer looks the billboard shader
    // up while it is created; the fallback test below finds the log message for it right after
    // that.
    LoadTreeShaders();
    TerrainData& data = NewForest(kSize, {&NewBoxTree()}, Row(1));
    TreeRenderer& renderer = NewRenderer(data);
    // The mesh distance is cut to the billboard distance first, and the cross-fade then gets what
    // is left between them: 80 becomes 50 with no room to fade, and 45 with a fade of 10 keeps 50
    // - 45 = 5. A fade below 0 is raised to 0.
    struct Case
    {
        const char* name;
        float mesh, billboard, crossFade;
        float meshAfter, crossFadeAfter;
    } cases[] = {
        {"mesh beyond billboards", 80, 50, 5, 50, 0},
        {"cross-fade up to the billboards", 45, 50, 10, 45, 5},
        {"negative cross-fade", 20, 50, -3, 20, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TreeRenderSettings settings;
        settings.meshDistance = c.mesh;
        settings.billboardDistance = c.billboard;
        settings.crossFadeLength = c.crossFade;
        renderer.Render(NewTopCamera(), {}, settings);
        EXPECT_FLOAT_EQ(renderer.GetMeshDistance2(), c.meshAfter * c.meshAfter);
        EXPECT_FLOAT_EQ(renderer.GetCrossFadeLength(), c.crossFadeAfter);
        EXPECT_FLOAT_EQ(renderer.GetBillboardDistance2(), c.billboard * c.billboard);
        // The sum is squared, not the two parts: 45 + 5 gives 2500, which here equals the squared
        // billboard distance.
        EXPECT_FLOAT_EQ(renderer.GetFadeEnd2(), (c.meshAfter + c.crossFadeAfter) * (c.meshAfter + c.crossFadeAfter));
    }
}

TEST_F(TreeRendererDrawTest, NearTreesFadeIntoBillboardsWithoutShadowsAndAtTheFadeEndAreBillboards)
{
    LoadTreeShaders();
    // Trees 5, 12 and exactly 15 units away; the fade ends at 10 + 5.
    TerrainData& data = NewForest(kSize, {&NewBoxTree()}, {Tree(5 / 128.0f, 0), Tree(12 / 128.0f, 0), Tree(15 / 128.0f, 0)});
    TreeRenderer& renderer = NewRenderer(data);
    TreeRenderSettings settings;
    settings.meshDistance = 10;
    settings.crossFadeLength = 5;
    Camera& camera = NewTopCamera();
    renderer.Render(camera, {}, settings);
    // The fade end is exclusive: 15 squared is 225, which is not below 225, so that tree is a
    // billboard while those at 5 and 12 stay meshes.
    EXPECT_EQ(renderer.GetMeshTreeCount(), 2);
    EXPECT_EQ(renderer.GetBillboardTreeCount(), 1);
    ASSERT_EQ(renderer.GetNearTrees().size(), 2u);
    // Farthest first.
    EXPECT_FLOAT_EQ(renderer.GetNearTrees()[0].temporaryDistance, 144.0f);
    const std::vector<IntermediateRenderer*> draws = MeshDraws(camera, renderer);
    ASSERT_EQ(draws.size(), 2u);
    // At 12 the fade is SmoothStep(0.6) = 0.648: flattened, no shadows.
    const float fade = 0.648f;
    // At 12 units (12 - 10) / 5 = 0.4 of the fade has gone by, which leaves 0.6, and 3 * 0.36 - 2
    // * 0.216 = 0.648. draws[0] is that tree because near trees are drawn farthest first.
    EXPECT_FALSE(draws[0]->GetCastShadows());
    EXPECT_FALSE(draws[0]->GetReceiveShadows());
    // The rest of the way to 1 counts for 4 percent: 0.648 + 0.352 * 0.04 = 0.662, so a fading
    // mesh keeps a little depth even close to the fade end.
    EXPECT_NEAR(*Find(*draws[0]->GetCustomProperties(), "_SquashAmount"), fade + (1 - fade) * 0.04f, 1e-4f);
    EXPECT_TRUE(draws[1]->GetCastShadows());
    EXPECT_TRUE(draws[1]->GetReceiveShadows());
    EXPECT_FLOAT_EQ(*Find(*draws[1]->GetCustomProperties(), "_SquashAmount"), 1.0f);
    EXPECT_EQ(draws[1]->GetLightmapIndexByte(), 255);
    ASSERT_EQ(renderer.GetExtraBillboardMeshes().size(), 1u);
    EXPECT_EQ(renderer.GetExtraBillboardMeshes()[0]->GetVertexCount(), 4u);
}

TEST_F(TreeRendererDrawTest, AMeshTreeCarriesItsScaleColourAndNoWindWithoutZones)
{
    LoadTreeShaders();
    TreeInstance tree = Tree(3 / 128.0f, 0, 0, 2.0f, 0.5f);
    tree.color = ColorRGBA32(200, 100, 255, 255);
    tree.lightmapColor = ColorRGBA32(128, 255, 255, 255);
    TerrainData& data = NewForest(kSize, {&NewBoxTree()}, {tree});
    TreeRenderer& renderer = NewRenderer(data, Vector3f(0, 0, 0), 3);
    Camera& camera = NewTopCamera();
    renderer.Render(camera, {}, TreeRenderSettings());
    const std::vector<IntermediateRenderer*> draws = MeshDraws(camera, renderer);
    ASSERT_EQ(draws.size(), 1u);
    const MaterialPropertyBlock& block = *draws[0]->GetCustomProperties();
    const float* wind = Find(block, "_Wind");
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(std::vector<float>(wind, wind + 4), std::vector<float>(4, 0.0f));
    const float* bend = Find(block, "_TerrainEngineBendTree");
    ASSERT_NE(bend, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(bend[i], Matrix4x4f::identity[i], 1e-6f) << i;
    const float* scale = Find(block, "_Scale");
    EXPECT_EQ(std::vector<float>(scale, scale + 4), (std::vector<float>{2, 0.5f, 2, 1}));
    // (200 * 128) / 255 = 100, times the material's green.
    const float* color = Find(block, "_Color");
    EXPECT_NEAR(color[0], 100 / 255.0f * 40 / 255.0f, 1e-5f);
    // Green gets the same 100 by another route, 100 * 255 / 255, while blue keeps 255 * 255 / 255
    // = 255, so there just the material's 60 / 255 is left.
    EXPECT_NEAR(color[1], 100 / 255.0f * 180 / 255.0f, 1e-5f);
    EXPECT_NEAR(color[2], 60 / 255.0f, 1e-5f);
    EXPECT_FLOAT_EQ(*Find(block, "_Cutoff"), 0.5f);
    // Straight down the squash plane is the view direction.
    const float* plane = Find(block, "_SquashPlaneNormal");
    EXPECT_NEAR(plane[1], -1.0f, 1e-5f);
    EXPECT_GT(plane[3], 0.0f);
    EXPECT_EQ(draws[0]->GetLightmapIndexByte(), 254);
    EXPECT_EQ(draws[0]->GetTransformInfo().worldMatrix.GetPosition(), Vector3f(3, 0, 0));
    // A height scale of 0.5 makes the bounds 3 units tall, with extent and centre both 1.5, so the
    // box stands on the tree's position instead of being centred on it.
    EXPECT_NEAR(draws[0]->GetTransformInfo().localAABB.m_Extent.y, 1.5f, 1e-5f);
    EXPECT_NEAR(draws[0]->GetTransformInfo().localAABB.m_Center.y, 1.5f, 1e-5f);
}

TEST_F(TreeRendererDrawTest, TheFarthestNearTreesBeyondTheMeshTreeLimitBecomeBillboards)
{
    LoadTreeShaders();
    TerrainData& data = NewForest(kSize, {&NewBoxTree()}, Row(60));
    TreeRenderer& renderer = NewRenderer(data);
    TreeRenderSettings settings;
    settings.meshDistance = 100;
    settings.maximumMeshTrees = 50;
    renderer.Render(NewTopCamera(), {}, settings);
    EXPECT_EQ(renderer.GetMeshTreeCount(), 50);
    EXPECT_EQ(renderer.GetBillboardTreeCount(), 10);
    // The surplus has been taken off the front of the farthest-first list, so the first near tree
    // left is number 50.
    EXPECT_FLOAT_EQ(renderer.GetNearTrees().front().temporaryDistance, 50.0f * 50.0f);
    ASSERT_EQ(renderer.GetExtraBillboardMeshes().size(), 1u);
    // GetVertices writes through a bare pointer, so the vector must already have room for the 10
    // billboards of 4 vertices each. Index 36 below is 9 * 4, the first vertex of the tenth quad.
    std::vector<Vector3f> positions(40);
    renderer.GetExtraBillboardMeshes()[0]->GetVertices(positions.data());
    // Farthest first: trees 60 down to 51.
    EXPECT_EQ(positions[0].x, 60.0f);
    EXPECT_EQ(positions[36].x, 51.0f);

    // Compared unsigned: a negative limit is none.
    settings.maximumMeshTrees = -1;
    renderer.Render(NewTopCamera(), {}, settings);
    // A second Render starts its counts afresh; the 50 from the call before are not added.
    EXPECT_EQ(renderer.GetMeshTreeCount(), 60);
    EXPECT_EQ(renderer.GetBillboardTreeCount(), 0);
}

TEST_F(TreeRendererDrawTest, TheFirstFourLightsBecomeGlobalsAndTheRestGoDark)
{
    LoadTreeShaders();
    ShaderLang::PropertySheet* globals = ShaderLang::GetGlobalProperties();
    ASSERT_NE(globals, nullptr);
    // Slot 1 gets marker values first, so the checks at the end can tell a slot that was written
    // from one left as it was.
    globals->SetVector(FastPropertyName("_TerrainTreeLightDirections1"), Vector4f(9, 9, 9, 9));
    globals->SetVector(FastPropertyName("_TerrainTreeLightColors1"), Vector4f(9, 9, 9, 9));
    TerrainData& data = NewForest(kSize, {&NewBoxTree()}, Row(1));
    TreeRenderer& renderer = NewRenderer(data);
    Orrex::GameObject& sun = NewGameObject("Sun");
    TransformOf(sun).SetLocalEulerAngles(Vector3f(90, 0, 0));
    Light& light = static_cast<Light&>(Add(sun, ClassID::Light));
    light.SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    light.SetIntensity(0.5f);
    renderer.Render(NewTopCamera(), {&light}, TreeRenderSettings());

    const Vector4f direction = globals->GetVector(FastPropertyName("_TerrainTreeLightDirections0"));
    EXPECT_NEAR(direction.x, 0.0f, 1e-5f);
    EXPECT_NEAR(direction.y, 1.0f, 1e-5f); // towards the light
    EXPECT_NEAR(direction.z, 0.0f, 1e-5f);
    EXPECT_EQ(direction.w, 0.0f);
    const Vector4f color = globals->GetVector(FastPropertyName("_TerrainTreeLightColors0"));
    EXPECT_EQ(color, Vector4f(0.5f, 0.25f, 0.125f, 0.5f));
    // A slot without a light has its colour set to black but its direction left alone, so the old
    // 9s remain. The direction of a dark slot therefore means nothing.
    EXPECT_EQ(globals->GetVector(FastPropertyName("_TerrainTreeLightColors1")), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(globals->GetVector(FastPropertyName("_TerrainTreeLightDirections1")), Vector4f(9, 9, 9, 9));
    EXPECT_EQ(globals->GetVector(FastPropertyName("_TerrainTreeLightColors3")), Vector4f(0, 0, 0, 0));
}

TEST_F(TreeRendererDrawTest, WithoutRenderTexturesOrTheBillboardShaderTreesAreMeshesOnly)
{
    const int trees = 60;
    for (int pass = 0; pass < 2; ++pass)
    {
        // First without the billboard shader, then with it but without
        // render textures.
        const bool noShader = pass == 0;
        SCOPED_TRACE(noShader ? "no billboard shader" : "no render textures");
        LogCapture log;
        LoadTreeShaders(!noShader);
        // The capability and the shader are settled before NewRenderer, which decides on
        // billboards there and then: AreBillboardsOn is already false before the first Render.
        gGraphicsCaps.hasRenderToTexture = noShader;
        TerrainData& data = NewForest(kSize, {&NewBoxTree()}, Row(trees));
        TreeRenderer& renderer = NewRenderer(data);
        EXPECT_EQ(log.CountContaining("Unable to find Hidden/TerrainEngine/BillboardTree shader"), noShader ? 1u : 0u);
        EXPECT_FALSE(renderer.AreBillboardsOn());
        TreeRenderSettings settings;
        settings.meshDistance = 40;
        settings.maximumMeshTrees = 30;
        Camera& camera = NewTopCamera();
        renderer.Render(camera, {}, settings);
        // Within 40 units and at most 30 of them; the surplus is not drawn.
        EXPECT_EQ(renderer.GetMeshTreeCount(), 30);
        EXPECT_EQ(renderer.GetBillboardTreeCount(), 0);
        EXPECT_TRUE(renderer.GetVisibleLeaves().empty());
        EXPECT_EQ(renderer.GetDrawCount(), 30);
        EXPECT_EQ(Draws(camera).size(), 30u);
        // With billboards off, the billboard distance is pulled in to the mesh distance, 40 * 40 =
        // 1600, and no fade is left.
        EXPECT_FLOAT_EQ(renderer.GetBillboardDistance2(), 1600.0f);
        EXPECT_EQ(renderer.GetCrossFadeLength(), 0.0f);
        TreeRenderer::Cleanup(&renderer);
        Forget(renderer);
        ClearIntermediateRenderers(Draws(camera));
    }
}

TEST_F(TreeRendererDrawTest, ARendererWithoutPrototypeMaterialsNeverDraws)
{
    LoadTreeShaders();
    // The prefab has a mesh but an empty material list, which is enough to leave the renderer
    // without a tree root and without an imposter texture.
    TerrainData& data = NewForest(kSize, {&NewPrefab(&NewBoxMesh(Vector3f(-1, 0, -1), Vector3f(1, 6, 1)), {})}, Row(3));
    TreeRenderer& renderer = NewRenderer(data);
    EXPECT_EQ(renderer.GetRoot(), nullptr);
    EXPECT_EQ(renderer.GetImposterTexture(), nullptr);
    Camera& camera = NewTopCamera();
    // Rendering, shadow casting and injecting a tree all have to cope with the null root and add
    // no draw.
    renderer.Render(camera, {}, TreeRenderSettings());
    renderer.RenderShadowCasters(camera, TreeRenderSettings());
    renderer.InjectTree(Tree(0.5f, 0.5f));
    EXPECT_TRUE(Draws(camera).empty());
    EXPECT_EQ(renderer.GetMeshTreeCount(), 0);
}

TEST_F(TreeRendererDrawTest, BillboardsGetTheImposterCameraBasis)
{
    LoadTreeShaders();
    TerrainData& data = NewForest(kSize, {&NewBoxTree()}, {Tree(0.5f, 0.5f)});
    TreeRenderer& renderer = NewRenderer(data);
    TreeRenderSettings settings;
    // With meshes ending at 1 unit and no fade, the tree 29 units away has to be a billboard, and
    // the camera gets a single draw.
    settings.meshDistance = 1;
    settings.crossFadeLength = 0;
    // Pitch 60 degrees, looking at the tree from 29 units south.
    Camera& camera = NewCameraAt(Vector3f(64, 50, 35), Vector3f(60, 0, 0));
    renderer.Render(camera, {}, settings);
    ASSERT_EQ(Draws(camera).size(), 1u);
    const MaterialPropertyBlock& block = *Draws(camera)[0]->GetCustomProperties();
    const float* up = Find(block, "_TreeBillboardCameraUp");
    EXPECT_NEAR(up[3], 0.352f, 1e-4f);
    // A pitch of 60 degrees tips the up axis to (0, cos 60, sin 60), so y is 0.5, while right
    // stays on +x because pitch turns about it.
    EXPECT_NEAR(up[1], 0.5f, 1e-4f);
    const float* pos = Find(block, "_TreeBillboardCameraPos");
    EXPECT_EQ(std::vector<float>(pos, pos + 3), (std::vector<float>{64, 50, 35}));
    EXPECT_NEAR(pos[3], 0.5f, 1e-4f);
    const float* right = Find(block, "_TreeBillboardCameraRight");
    EXPECT_NEAR(right[0], 1.0f, 1e-5f);
    const float* distances = Find(block, "_TreeBillboardDistances");
    // The test leaves billboardDistance alone, so 5000 comes from the default settings; the block
    // holds it squared.
    EXPECT_FLOAT_EQ(distances[0], 5000.0f * 5000.0f);
    EXPECT_EQ(Draws(camera)[0]->GetMaterial(0).GetInstanceID(), renderer.GetBillboardMaterial()->GetInstanceID());
    EXPECT_EQ(renderer.GetBillboardMaterial()->GetShader()->GetName(), std::string("Hidden/TerrainEngine/BillboardTree"));
}
