// The detail renderer on the recording device: the patches it builds and
// keeps around a camera, what it culls, the renderers and parameters it
// hands to the camera for each render mode, the reloads, the wave clock and
// the shaders it cannot have.

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/TextAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Support/LogCapture.h"
#include "DetailShaderTestFiles.h"
#include "TerrainDataTestContext.h"

#include <cmath>
#include <string>
#include <vector>

using namespace GameObjectTestContext;

namespace
{
struct Found
{
    const char* name;
    float value[4];
};

// Fixture that owns what the renderer needs around it. Shaders, renderers, the mapper and the
// optional clock are raw pointers which TearDown releases in a fixed order. A test adds its
// shaders first, then the terrain, the renderer and a camera, because the renderer's constructor
// already looks the shaders up by name.
class DetailRendererTest : public TerrainDataTest
{
protected:
    // The base sets up first. The render manager and the script mapper must be in the manager
    // table before a test makes cameras, shaders or renderers, since the code under test finds
    // them there.
    void SetUp() override
    {
        TerrainDataTest::SetUp();
        SetManagerInTable(kRenderManagerIndex,
                          Object::CreateByClassID(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault));
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        m_Mapper = static_cast<ScriptMapper*>(
            Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kScriptMapperIndex, m_Mapper);
    }
    // Runs from user to used: renderers go while their cameras, shaders and terrain still exist,
    // then what they submitted, then the managers and the shaders. The base's teardown comes after
    // that, and the render manager outlives it.
    void TearDown() override
    {
        for (DetailRenderer* renderer : m_Renderers)
            delete renderer;
        m_Renderers.clear();
        // The cameras are only borrowed, so their submitted renderers are cleared here and the
        // cameras themselves are not destroyed.
        for (Camera* camera : m_Cameras)
            ClearIntermediateRenderers(camera->GetIntermediateRenderers());
        m_Cameras.clear();
        // The playing flag is global state. It is reset for tests like the waving one, which would
        // otherwise leave the game playing for the next test.
        SetIsPlaying(false);
        if (m_Time != nullptr)
        {
            // The slot is emptied before the object is destroyed, so a lookup cannot return a dead
            // manager.
            SetManagerInTable(kTimeManagerIndex, nullptr);
            Object::DestroyLocked(m_Time);
        }
        SetManagerInTable(kScriptMapperIndex, nullptr);
        Object::DestroyLocked(m_Mapper);
        for (Shader* shader : m_Shaders)
            Object::DestroyLocked(shader);
        TerrainDataTest::TearDown();
        // The fixture keeps no pointer to the render manager, so the slot has to be read for the
        // destruction before it is cleared.
        Object::DestroyLocked(GetManagerPtrFromTable(kRenderManagerIndex));
        SetManagerInTable(kRenderManagerIndex, nullptr);
    }
    // Lists the shader in the current mapper and keeps it in m_Shaders for TearDown. A shader
    // outlives its mapper when a test replaces the mapper.
    Shader& AddShader(const std::string& text)
    {
        m_Shaders.push_back(&AddListedShader(*m_Mapper, text));
        return *m_Shaders.back();
    }
    // Each flag leaves out one render mode's shader: mode 0 is the billboard, 1 the vertex-lit
    // mesh and 2 the grass. Call it before NewRenderer.
    void AddDetailShaders(bool billboard = true, bool vertexLit = true, bool grass = true)
    {
        if (billboard)
            AddShader(ReadDetailShaderFile("BillboardWavingGrass.shader"));
        if (vertexLit)
            AddShader(ReadDetailShaderFile("VertexLitDetail.shader"));
        if (grass)
            AddShader(ReadDetailShaderFile("WavingGrass.shader"));
    }
    // A 64 x 16 x 64 terrain of 4 x 4 patches of 8 cells, with a grass and
    // a billboard prototype; every patch has both at count 2 unless told.
    TerrainData& NewTerrain(bool paintAll = true)
    {
        TerrainData& data = NewData();
        data.GetHeightmap().SetResolution(65);
        data.GetHeightmap().SetSize(Vector3f(64.0f, 16.0f, 64.0f));
        DetailDatabase& details = data.GetDetailDatabase();
        // 32 cells over 64 units make a cell 2 units wide and a patch of 8 cells 16 units. The
        // camera positions and view distances in the tests are chosen for that patch size.
        details.SetDetailResolution(32, 8);
        Texture2D& grass = NewTexture(4, 4, ColorRGBA32(0, 200, 0, 255));
        Texture2D& flower = NewTexture(4, 4, ColorRGBA32(200, 0, 200, 255));
        // Prototype numbers are not mode numbers: prototype 0 is grass, which is mode 2, and
        // prototype 1 is the billboard, which is mode 0. Paint takes the prototype number.
        std::vector<DetailPrototype> list(2);
        list[0].prototypeTexture = PPtr<Texture2D>(&grass);
        list[0].renderMode = kDetailGrass;
        list[1].prototypeTexture = PPtr<Texture2D>(&flower);
        list[1].renderMode = kDetailBillboard;
        details.SetDetailPrototypes(list);
        // Later expectations depend on these values: the tint comes back unchanged as _WavingTint,
        // and the strength of 2 scales the wave clock.
        details.SetWavingGrassTint(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        details.SetWavingGrassAmount(0.5f);
        details.SetWavingGrassSpeed(0.25f);
        details.SetWavingGrassStrength(2.0f);
        if (paintAll)
            for (int prototype = 0; prototype < 2; ++prototype)
                Paint(details, 0, 0, 32, 32, prototype, 2);
        return data;
    }
    // Sets the same count in a rectangle given in cells, not in world units. It returns void
    // because ASSERT_TRUE needs that, and a failed assertion leaves only this helper, not the
    // calling test.
    static void Paint(DetailDatabase& details, int x, int y, int width, int height, int prototype, int value)
    {
        const std::vector<int> values((size_t)width * height, value);
        ASSERT_TRUE(details.SetDetailLayer(x, y, width, height, prototype, values.data(), values.size()));
    }
    // The fixture owns the renderer. The vector holds pointers, so a returned reference stays
    // valid when later renderers make it grow. A lightmap of -1 stands for none.
    DetailRenderer& NewRenderer(TerrainData& data, const Vector3f& position = Vector3f::zero, int lightmap = -1)
    {
        m_Renderers.push_back(new DetailRenderer(PPtr<TerrainData>(&data), position, lightmap));
        return *m_Renderers.back();
    }
    // Perspective, 60 degrees, at the position with Euler angles in degrees.
    Camera& NewCamera(const Vector3f& position, const Vector3f& euler = Vector3f::zero)
    {
        Orrex::GameObject& gameObject = NewGameObject("camera");
        Camera& camera = static_cast<Camera&>(Add(gameObject, ClassID::Camera));
        TransformOf(gameObject).SetPosition(position);
        TransformOf(gameObject).SetLocalEulerAngles(euler);
        // Far beyond the largest view distance used here, 200, so that the distance given to
        // Render is the limit and not the far plane.
        camera.SetFar(1000.0f);
        m_Cameras.push_back(&camera);
        return camera;
    }
    // References to objects the fixture or its bases keep, so a copy of this struct stays usable
    // until TearDown.
    struct Overview
    {
        TerrainData& data;
        DetailRenderer& renderer;
        Camera& camera;
    };
    // The painted terrain, its renderer with all three shaders, and a camera
    // in front of it and above, rendered once reaching every patch.
    Overview NewRenderedOverview()
    {
        AddDetailShaders();
        TerrainData& data = NewTerrain();
        DetailRenderer& renderer = NewRenderer(data);
        Camera& camera = NewCamera(Vector3f(32, 30, -20), Vector3f(30, 0, 0));
        // The farthest corner of the ground is about 95 units from this camera (32 across, 30
        // down, 84 ahead), so a distance of 200 gives all 16 patches an entry in each table.
        renderer.Render(camera, 200.0f, 0, 1.0f);
        return Overview{data, renderer, camera};
    }
    // Returns the camera's own list, not a copy. A test that wants to look at a second render
    // alone has to clear the list in between.
    static const IntermediateRenderers& Submitted(Camera& camera) { return camera.GetIntermediateRenderers(); }
    // The keys in the table's own ascending order, so comparing with a list checks the order too.
    // A key is row x patches per side + column: patch (1, 2) of 4 x 4 has key 9.
    static std::vector<int> Keys(const DetailPatchTable& table)
    {
        std::vector<int> keys;
        for (const auto& item : table)
            keys.push_back(item.first);
        return keys;
    }
    // Copies the floats of the named property, or returns an empty vector when the block lacks it.
    // Two absent properties therefore compare equal, so a comparison between blocks proves
    // something only if the values are known to be there.
    static std::vector<float> Values(const MaterialPropertyBlock& block, const char* name)
    {
        for (const MaterialPropertyBlock::Property& property : block.GetProperties())
            if (property.name == FastPropertyName(name))
            {
                const float* values = block.GetValues(property);
                return std::vector<float>(values, values + property.rows * property.cols * property.count);
            }
        return {};
    }
    // Puts a clock with a fixed frame time in the manager table. Call it at most once a test, as
    // m_Time holds a single manager for TearDown to destroy.
    void StartClock(float delta)
    {
        m_Time = static_cast<TimeManager*>(Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kTimeManagerIndex, m_Time);
        // Keeps the frame time from being cut down to a smaller maximum; it holds for a delta of
        // up to 1 second.
        m_Time->SetMaximumDeltaTime(1.0f);
        // The rate is a whole number, so only deltas of 1 / n come out as asked: 0.1 gives 10
        // frames a second. Rounding avoids a 9 where the float division falls just short of 10.
        m_Time->SetCaptureFramerate((int)std::lround(1.0f / delta));
        m_Time->Update();
        m_Time->Update();
    }

    // The mapper now in the manager table. One test swaps it for a fresh one in each of its cases,
    // and TearDown destroys the last.
    ScriptMapper* m_Mapper = nullptr;
    // Stays null unless a test calls StartClock, and TearDown relies on that.
    TimeManager* m_Time = nullptr;
    std::vector<Shader*> m_Shaders;
    std::vector<DetailRenderer*> m_Renderers;
    std::vector<Camera*> m_Cameras;
};
} // namespace

TEST_F(DetailRendererTest, TheThreeMaterialsComeFromTheDetailShadersWithTheCutoff)
{
    AddDetailShaders();
    for (Shader* shader : m_Shaders)
        EXPECT_TRUE(shader->IsSupported()) << shader->GetName();
    DetailRenderer& renderer = NewRenderer(NewTerrain());
    // The mode number indexes the shader names, the materials, the property blocks and the patch
    // tables alike.
    for (int mode = 0; mode < DetailRenderer::kModeCount; ++mode)
    {
        SCOPED_TRACE(mode);
        Material* material = renderer.GetMaterial(mode);
        ASSERT_NE(nullptr, material);
        EXPECT_EQ(std::string(DetailRenderer::kShaderNames[mode]), material->GetShader()->GetName());
        EXPECT_EQ(13, material->GetHideFlags());
        EXPECT_FLOAT_EQ(0.375f, material->GetFloat(FastPropertyName("_Cutoff")));
    }
    // Construction alone must neither count a frame nor move the wave clock; both change only in
    // Render.
    EXPECT_EQ(0, renderer.GetFrameCount());
    EXPECT_EQ(0.0f, renderer.GetWaveTime());
}

TEST_F(DetailRendererTest, TableNodesComeFromTheSharedPoolAtTheRealNodeSize)
{
    AddDetailShaders();
    TerrainData& data = NewTerrain();
    DetailRenderer& first = NewRenderer(data);
    DetailRenderer& second = NewRenderer(data);
    Camera& camera = NewCamera(Vector3f(32, 20, -40), Vector3f(20, 0, 0));
    first.Render(camera, 200.0f, 0, 1.0f);
    MemoryPool* pool = DetailPatchNodePool::Find();
    ASSERT_NE(nullptr, pool);
    // Read after the first renderer has filled its tables, so that the later comparison measures
    // only what the second one adds.
    const size_t chunks = pool->GetChunkCount();
    second.Render(camera, 200.0f, 0, 1.0f);
    // 64 bytes on x86_64: three links and a colour word, the key and the entry.
    EXPECT_EQ(sizeof(void*) == 8 ? 64 : 40, pool->GetBlockSize());
    // A lower bound worked out from the entry type itself: it fails if the entry grows and the
    // block size is not raised with it.
    EXPECT_GE(pool->GetBlockSize(), int(3 * sizeof(void*) + sizeof(int) + sizeof(std::pair<const int, DetailPatchRender>)));
    // With blocks of 64 bytes that is 512 a chunk, far more than the 96 entries of the two
    // renderers together.
    EXPECT_EQ(32768 / pool->GetBlockSize(), pool->GetBlocksPerChunk());
    // Two renderers' 3 x 16 entries fit in the chunk the first one made.
    EXPECT_EQ(16u, first.GetPatchTable(kDetailGrass).size());
    EXPECT_EQ(chunks, pool->GetChunkCount());
}

TEST_F(DetailRendererTest, EachModeGetsItsParametersAndEveryRendererTheSameOnes)
{
    AddShader(ReadDetailShaderFile("BillboardWavingGrass.shader"));
    AddShader(ReadDetailShaderFile("WavingGrass.shader"));
    // A vertex-lit prototype: a mesh of its own.
    AddShader(ReadDetailShaderFile("VertexLitDetail.shader"));
    TerrainData& data = NewTerrain();
    // The terrain stands away from the origin so that world and terrain space differ. The camera
    // minus this position is (32, 20, -40), the value expected in _CameraPosition.
    DetailRenderer& renderer = NewRenderer(data, Vector3f(100, 5, 200), 3);
    Camera& camera = NewCamera(Vector3f(132, 25, 160), Vector3f(30, 0, 0));
    renderer.Render(camera, 50.0f, 9, 1.0f);

    // The view distance of 50 squared; its inverse, 0.0004, is expected as the fourth component of
    // _CameraPosition.
    const float D2 = 2500.0f;
    const float right[3] = {1, 0, 0};
    // Pitched down by 30 degrees: up leans forward (+z) by the same angle.
    const float up[3] = {0, std::cos(0.5235988f), std::sin(0.5235988f)};
    struct Expected
    {
        int mode;
        // Expected third component of _WaveAndDistance: vertex-lit meshes get 0, while billboards
        // and grass both get 3.
        float amount;
    } const kModes[] = {{kDetailBillboard, 3.0f}, {kDetailMeshLit, 0.0f}, {kDetailGrass, 3.0f}};
    for (const Expected& e : kModes)
    {
        SCOPED_TRACE(e.mode);
        const MaterialPropertyBlock& block = renderer.GetPropertyBlock(e.mode);
        EXPECT_EQ(std::vector<float>{D2}, Values(block, "_maxDistanceSqr"));
        EXPECT_EQ((std::vector<float>{32, 20, -40, 1.0f / D2}), Values(block, "_CameraPosition"));
        EXPECT_EQ((std::vector<float>{0.0f, 0.1f, e.amount, D2}), Values(block, "_WaveAndDistance"));
        EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}), Values(block, "_WavingTint"));
        const std::vector<float> r = Values(block, "_CameraRight"), u = Values(block, "_CameraUp");
        // These sizes are asserted because the loop below indexes the vectors, and an absent
        // property would give an empty one.
        ASSERT_EQ(4u, r.size());
        ASSERT_EQ(4u, u.size());
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(right[i], r[i], 1e-5f);
            EXPECT_NEAR(up[i], u[i], 1e-5f);
        }
        EXPECT_EQ(0.0f, r[3]);
        EXPECT_EQ(0.0f, u[3]);
    }

    // Billboards first, then grass (no vertex-lit prototype), each in key order.
    const IntermediateRenderers& submitted = Submitted(camera);
    ASSERT_FALSE(submitted.empty());
    // Holds one number for each run of the same mode. Interleaved submissions would give something
    // like 0, 2, 0 and fail the comparison after the loop.
    std::vector<int> modes;
    for (IntermediateRenderer* r : submitted)
    {
        const Material* material = r->GetMaterial(0).Dereference();
        ASSERT_NE(nullptr, material);
        // The mode is told by the identity of the material. Anything that is neither the billboard
        // nor the grass material counts as 1, which the expected list does not contain.
        const int mode = material == renderer.GetMaterial(0) ? 0 : material == renderer.GetMaterial(2) ? 2 : 1;
        if (modes.empty() || modes.back() != mode)
            modes.push_back(mode);
        EXPECT_EQ(9u, r->GetLayer());
        EXPECT_FALSE(r->GetCastShadows());
        EXPECT_TRUE(r->GetReceiveShadows());
        EXPECT_EQ(3, r->GetLightmapIndex());
        EXPECT_EQ(0, r->GetSubMeshIndex());
        // The terrain's position reaches the device through the world matrix.
        EXPECT_EQ(Vector3f(100, 5, 200), r->GetTransformInfo().worldMatrix.GetPosition());
        ASSERT_NE(nullptr, r->GetCustomProperties());
        // Compares with the block of the renderer's own mode. The checks above have shown that
        // these values are present, so two empty vectors cannot match here.
        EXPECT_EQ(Values(renderer.GetPropertyBlock(mode), "_WaveAndDistance"),
                  Values(*r->GetCustomProperties(), "_WaveAndDistance"));
        EXPECT_EQ(Values(renderer.GetPropertyBlock(mode), "_CameraUp"), Values(*r->GetCustomProperties(), "_CameraUp"));
    }
    EXPECT_EQ((std::vector<int>{0, 2}), modes);
    // Patches with nothing of a mode keep an empty entry.
    for (const auto& item : renderer.GetPatchTable(kDetailMeshLit))
        EXPECT_TRUE(item.second.empty && item.second.initialized && item.second.mesh == nullptr);
    // The loop above passes on an empty table as well, so this makes sure it had entries to look
    // at.
    EXPECT_FALSE(renderer.GetPatchTable(kDetailMeshLit).empty());
}

TEST_F(DetailRendererTest, LookingStraightDownTheCameraAxesAreZeroNotNaN)
{
    AddDetailShaders();
    DetailRenderer& renderer = NewRenderer(NewTerrain());
    // A pitch of 90 degrees looks along the world's vertical, where a cross product with the up
    // axis has no length and normalising it would divide by zero. NaN equals nothing, so the
    // comparisons with zeros would catch it.
    Camera& camera = NewCamera(Vector3f(32, 60, 32), Vector3f(90, 0, 0));
    renderer.Render(camera, 80.0f, 0, 1.0f);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), Values(renderer.GetPropertyBlock(kDetailBillboard), "_CameraRight"));
    EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), Values(renderer.GetPropertyBlock(kDetailBillboard), "_CameraUp"));
    EXPECT_FALSE(Submitted(camera).empty());
}

TEST_F(DetailRendererTest, DensityAppliesToEntriesBuiltFromThenOn)
{
    AddDetailShaders();
    TerrainData& data = NewTerrain();
    Camera& near = NewCamera(Vector3f(8, 20, -10), Vector3f(30, 0, 0));
    struct Case
    {
        const char* name;
        float density;
        // At full density: 8 x 8 cells with 2 instances of 4 vertices each, 512 in all.
        uint32_t vertices; // of patch (0, 0)'s grass mesh; 0 for none
    } const kCases[] = {
        {"full", 1.0f, 8 * 8 * 2 * 4},
        {"above 1 behaves as 1", 7.0f, 8 * 8 * 2 * 4},
        {"0 builds empty entries", 0.0f, 0},
        {"below 0 as 0", -1.0f, 0},
        {"NaN as 0", std::nanf(""), 0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A new renderer for each case, because an entry already built keeps the density it was
        // built with.
        DetailRenderer& renderer = NewRenderer(data);
        renderer.Render(near, 30.0f, 0, c.density);
        const DetailPatchTable& grass = renderer.GetPatchTable(kDetailGrass);
        // Asserted before at(0), which would throw on a missing key.
        ASSERT_EQ(1u, grass.count(0));
        const DetailPatchRender& entry = grass.at(0);
        EXPECT_EQ(c.vertices == 0, entry.empty != 0);
        EXPECT_EQ(c.vertices, entry.mesh != nullptr ? entry.mesh->GetVertexCount() : 0u);
    }
    // Built at 1, rendered at 0: the earlier mesh stays; a patch coming
    // into reach now is built empty. View distance 10: columns 0..2 from
    // x = 0, 0..3 from x = 24.
    DetailRenderer& renderer = NewRenderer(data);
    TransformOf(*near.GetGameObjectPtr()).SetPosition(Vector3f(0, 20, -10));
    renderer.Render(near, 10.0f, 0, 1.0f);
    // Only compared as a pointer below: the same address after the second render shows that the
    // mesh was not built again.
    Mesh* kept = renderer.GetPatchTable(kDetailGrass).at(0).mesh;
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(0u, renderer.GetPatchTable(kDetailGrass).count(3));
    TransformOf(*near.GetGameObjectPtr()).SetPosition(Vector3f(24, 20, -10));
    // From x = 24 the centre column is floor(24 / 16 + 0.5) = 2, so column 0 is still within 2
    // patches and its entry is kept, while column 3 is new and is built at density 0.
    renderer.Render(near, 10.0f, 0, 0.0f);
    EXPECT_EQ(kept, renderer.GetPatchTable(kDetailGrass).at(0).mesh);
    EXPECT_FALSE(renderer.GetPatchTable(kDetailGrass).at(0).empty);
    ASSERT_EQ(1u, renderer.GetPatchTable(kDetailGrass).count(3));
    EXPECT_TRUE(renderer.GetPatchTable(kDetailGrass).at(3).empty);
}

TEST_F(DetailRendererTest, ACameraOutsideTheTerrainReachesOnlyBorderPatches)
{
    AddDetailShaders();
    DetailRenderer& renderer = NewRenderer(NewTerrain());
    // 16 units a patch, view distance 10: a radius of 2 patches. x centre
    // floor(-100 / 16 + 0.5) = -6 clamps to column 0; z centre 1, rows 0..3.
    Camera& camera = NewCamera(Vector3f(-100, 10, 8), Vector3f(0, 90, 0));
    renderer.Render(camera, 10.0f, 0, 1.0f);
    // Column 0 of the four rows: 0, 4, 8 and 12, with 4 patches to a row.
    EXPECT_EQ((std::vector<int>{0, 4, 8, 12}), Keys(renderer.GetPatchTable(kDetailGrass)));
    EXPECT_EQ((std::vector<int>{0, 4, 8, 12}), Keys(renderer.GetPatchTable(kDetailBillboard)));
    // All farther than 10: none drawn, each keeps its mesh.
    EXPECT_TRUE(Submitted(camera).empty());
    for (const auto& item : renderer.GetPatchTable(kDetailGrass))
    {
        EXPECT_FALSE(item.second.visible);
        EXPECT_NE(nullptr, item.second.mesh);
        EXPECT_EQ(0, item.second.px);
        EXPECT_EQ(item.first / 4, item.second.py);
        // The number of the frame that last reached the entry; this was the renderer's first.
        EXPECT_EQ(1, item.second.lastUsed);
    }
    // Over the far corner (63.9, 63.9): centre 4, columns and rows 2..3;
    // column 0 leaves and its meshes go.
    const int meshID = renderer.GetPatchTable(kDetailGrass).at(0).mesh->GetInstanceID();
    TransformOf(*camera.GetGameObjectPtr()).SetPosition(Vector3f(63.9f, 10, 63.9f));
    renderer.Render(camera, 10.0f, 0, 1.0f);
    // Rows 2 and 3 with columns 2 and 3: 2 x 4 + 2 = 10, 11, then 14 and 15. Entries the render
    // did not reach are gone, not just hidden.
    EXPECT_EQ((std::vector<int>{10, 11, 14, 15}), Keys(renderer.GetPatchTable(kDetailGrass)));
    EXPECT_EQ(nullptr, ResolveInstanceID(meshID));
}

TEST_F(DetailRendererTest, PatchesOutOfReachOrOutOfViewAreNotSubmittedButKept)
{
    AddDetailShaders();
    DetailRenderer& renderer = NewRenderer(NewTerrain(false));
    // The terrain just made is the last one in the base fixture's list.
    DetailDatabase& details = m_Data.back()->GetDetailDatabase();
    // Grass in patches (0, 0), (3, 0) and (0, 3) only.
    Paint(details, 0, 0, 8, 8, 0, 1);
    Paint(details, 24, 0, 8, 8, 0, 1);
    Paint(details, 0, 24, 8, 8, 0, 1);
    // In the middle of patch (0, 0), looking along +x at a low height.
    Camera& camera = NewCamera(Vector3f(4, 6, 4), Vector3f(0, 90, 0));
    renderer.Render(camera, 100.0f, 0, 1.0f);
    // A reference to the renderer's own table, so the checks after the second render see its new
    // state without fetching it again.
    const DetailPatchTable& grass = renderer.GetPatchTable(kDetailGrass);
    // Empty patches get no entry at all.
    EXPECT_EQ((std::vector<int>{0, 3, 12}), Keys(grass));
    // (3, 0) ahead is drawn, (0, 3) to the left is outside the frustum.
    EXPECT_TRUE(grass.at(3).visible);
    EXPECT_FALSE(grass.at(12).visible);
    EXPECT_NE(nullptr, grass.at(12).mesh);
    // A view distance of 30 still reaches all three patches but leaves
    // (3, 0), 44 units ahead, out.
    ClearIntermediateRenderers(camera.GetIntermediateRenderers());
    renderer.Render(camera, 30.0f, 0, 1.0f);
    EXPECT_EQ((std::vector<int>{0, 3, 12}), Keys(grass));
    EXPECT_FALSE(grass.at(3).visible);
    EXPECT_NE(nullptr, grass.at(3).mesh);
    for (IntermediateRenderer* r : Submitted(camera))
        EXPECT_NE(grass.at(3).mesh, r->GetMesh());
}

TEST_F(DetailRendererTest, ReloadingDirtyDetailsWhilePaintingDropsOnlyThePaintedPatches)
{
    Overview overview = NewRenderedOverview();
    TerrainData& data = overview.data;
    DetailRenderer& renderer = overview.renderer;
    Camera& camera = overview.camera;
    ASSERT_EQ(16u, renderer.GetPatchTable(kDetailGrass).size());
    // The terrain's change messages go to its users, so an object with a script component is
    // registered to receive them.
    Orrex::GameObject& user = NewGameObject("terrain");
    ProduceComponent(user, ClassID::MonoBehaviour, nullptr, nullptr);
    data.AddUser(&user);
    // The reload has to happen inside the notification, the only time the patches are flagged as
    // dirty. The handler must be in place before the painting that sends it.
    OnReceive() = [&](const Received& r) {
        if (r.message == "OnTerrainChanged")
            renderer.ReloadDirtyDetails();
    };
    // Cells in patches (1, 1) and (2, 1), grass only.
    Paint(data.GetDetailDatabase(), 15, 8, 2, 1, 0, 5);
    // The handler is global and holds references to this test's locals, so it must not outlive
    // them.
    OnReceive() = nullptr;
    std::vector<int> expected;
    for (int key = 0; key < 16; ++key)
        if (key != 5 && key != 6)
            expected.push_back(key);
    // Both modes' entries of a dirty patch go.
    EXPECT_EQ(expected, Keys(renderer.GetPatchTable(kDetailGrass)));
    EXPECT_EQ(expected, Keys(renderer.GetPatchTable(kDetailBillboard)));
    // Outside the notification the flags are clear again: nothing goes.
    renderer.ReloadDirtyDetails();
    EXPECT_EQ(14u, renderer.GetPatchTable(kDetailGrass).size());
    renderer.Render(camera, 200.0f, 0, 1.0f);
    EXPECT_EQ(16u, renderer.GetPatchTable(kDetailGrass).size());
    // Rebuilt with the painted cell's 5 instances in place of 2.
    EXPECT_EQ(8u * 8 * 2 * 4 + 3 * 4, renderer.GetPatchTable(kDetailGrass).at(5).mesh->GetVertexCount());
    EXPECT_EQ(8u * 8 * 2 * 4 + 3 * 4, renderer.GetPatchTable(kDetailGrass).at(6).mesh->GetVertexCount());
    const int meshID = renderer.GetPatchTable(kDetailGrass).at(0).mesh->GetInstanceID();
    renderer.ReloadAllDetails();
    for (int mode = 0; mode < DetailRenderer::kModeCount; ++mode)
        EXPECT_TRUE(renderer.GetPatchTable(mode).empty());
    EXPECT_EQ(nullptr, ResolveInstanceID(meshID));
}

TEST_F(DetailRendererTest, ANewPatchGridDropsTheMeshesOfTheOldOne)
{
    Overview overview = NewRenderedOverview();
    TerrainData& data = overview.data;
    DetailRenderer& renderer = overview.renderer;
    Camera& camera = overview.camera;
    // Keys 0..3 were patches (0..3, 0) of 4 x 4; of 2 x 2 patches of 16
    // cells they are (0, 0), (1, 0), (0, 1), (1, 1): none may keep its mesh.
    ASSERT_EQ(3, renderer.GetPatchTable(kDetailGrass).at(3).px);
    DetailDatabase& details = data.GetDetailDatabase();
    // 32 cells in patches of 16 leave 2 patches a side. Keys 0 to 3 exist in both grids, so a
    // renderer that went by the key alone would take the old meshes for the new patches.
    details.SetDetailResolution(32, 16);
    Paint(details, 0, 0, 32, 32, 0, 1);
    renderer.Render(camera, 200.0f, 0, 1.0f);
    const DetailPatchTable& grass = renderer.GetPatchTable(kDetailGrass);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), Keys(grass));
    for (const auto& item : grass)
    {
        EXPECT_EQ(item.first % 2, item.second.px);
        EXPECT_EQ(item.first / 2, item.second.py);
        ASSERT_NE(nullptr, item.second.mesh);
        // One instance a cell now, so 16 x 16 x 4 = 1024 vertices, which no mesh of the old grid
        // has.
        EXPECT_EQ(16u * 16 * 4, item.second.mesh->GetVertexCount());
    }
}

TEST_F(DetailRendererTest, GrassWavesOnlyWhileTheGameIsPlaying)
{
    AddDetailShaders();
    DetailRenderer& renderer = NewRenderer(NewTerrain());
    Camera& camera = NewCamera(Vector3f(32, 30, -20), Vector3f(30, 0, 0));
    StartClock(0.1f);
    ASSERT_NEAR(0.1f, GetTimeManager().GetDeltaTime(), 1e-6f);
    // The clock already has a frame time here, so a wave time of 0 is due to the game not playing.
    renderer.Render(camera, 50.0f, 0, 1.0f);
    EXPECT_EQ(0.0f, renderer.GetWaveTime());
    SetIsPlaying(true);
    renderer.Render(camera, 50.0f, 0, 1.0f);
    // The clock is not updated between the two renders, so both add the same step of 0.01.
    renderer.Render(camera, 50.0f, 0, 1.0f);
    // Strength 2: 2 x 0.1 x 0.05 a frame.
    EXPECT_NEAR(0.02f, renderer.GetWaveTime(), 1e-6f);
    EXPECT_NEAR(0.02f, Values(renderer.GetPropertyBlock(kDetailGrass), "_WaveAndDistance")[0], 1e-6f);
    // The render made while not playing is counted too: frames are counted regardless of the wave
    // clock.
    EXPECT_EQ(3, renderer.GetFrameCount());
}

TEST_F(DetailRendererTest, WithoutPatchesARenderOnlyCountsTheFrameAndReadsTheSize)
{
    AddDetailShaders();
    // Data straight from the base fixture, with no detail resolution or prototypes set, so there
    // are no patches to visit.
    TerrainData& data = NewData();
    data.GetHeightmap().SetSize(Vector3f(10, 20, 30));
    DetailRenderer& renderer = NewRenderer(data);
    Camera& camera = NewCamera(Vector3f(0, 10, 0));
    renderer.Render(camera, 50.0f, 0, 1.0f);
    EXPECT_EQ(1, renderer.GetFrameCount());
    EXPECT_EQ(Vector3f(10, 20, 30), renderer.GetTerrainSize());
    EXPECT_TRUE(Submitted(camera).empty());
    // The render stops before it fills in any parameters.
    EXPECT_TRUE(renderer.GetPropertyBlock(kDetailGrass).IsEmpty());
}

TEST_F(DetailRendererTest, AMissingShaderLeavesItsModeOutAndAnUnsupportedBillboardToo)
{
    struct Case
    {
        const char* name;
        bool billboard, vertexLit, grass;
        const char* billboardText; // replaces the billboard shader when set
        // Modes whose patch table has entries after a render. Mode 1 is listed although the
        // terrain has no vertex-lit prototype, since a mode with a shader gets empty entries.
        std::vector<int> drawnModes;
        // One message for each shader that is not found. A shader that is found but cannot run on
        // the device gives none, yet its mode is left out in the same way.
        size_t errors;
    } const kCases[] = {
        {"no grass shader", true, true, false, nullptr, {0, 1}, 1},
        {"no billboard shader", false, true, true, nullptr, {1, 2}, 1},
        {"no shaders", false, false, false, nullptr, {}, 3},
        {"a billboard shader the device cannot run", false, true, true,
         "Shader \"Hidden/TerrainEngine/Details/BillboardWavingDoublePass\" { SubShader { Pass { Program \"vp\" { "
         "SubProgram \"d3d9 \" { \"vs_2_0\" } } } } }",
         {1, 2}, 0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Shaders of earlier cases stay listed in their mapper, so each case starts with an empty
        // one; otherwise a shader meant to be missing would still be found.
        SetManagerInTable(kScriptMapperIndex, nullptr);
        Object::DestroyLocked(m_Mapper);
        m_Mapper = static_cast<ScriptMapper*>(
            Object::CreateByClassID(ClassID::ScriptMapper, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kScriptMapperIndex, m_Mapper);
        AddDetailShaders(c.billboard, c.vertexLit, c.grass);
        if (c.billboardText != nullptr)
            AddShader(c.billboardText);
        TerrainData& data = NewTerrain();
        // Starts before the renderer is made, because the messages come from its constructor and
        // not from Render.
        LogCapture log;
        DetailRenderer& renderer = NewRenderer(data);
        EXPECT_EQ(c.errors, log.CountContaining("not found; that render mode is not drawn"));
        Camera& camera = NewCamera(Vector3f(32, 30, -20), Vector3f(30, 0, 0));
        renderer.Render(camera, 200.0f, 0, 1.0f);
        std::vector<int> drawn;
        for (int mode = 0; mode < DetailRenderer::kModeCount; ++mode)
            if (!renderer.GetPatchTable(mode).empty())
                drawn.push_back(mode);
        EXPECT_EQ(c.drawnModes, drawn);
        for (IntermediateRenderer* r : Submitted(camera))
            EXPECT_NE(nullptr, r->GetMaterial(0).Dereference());
    }
}

TEST_F(DetailRendererTest, DisposeDestroysMaterialsAndMeshesAndLaterRendersDrawNothing)
{
    Overview overview = NewRenderedOverview();
    DetailRenderer& renderer = overview.renderer;
    Camera& camera = overview.camera;
    // Instance numbers are noted before Dispose, since the pointers are of no use once the objects
    // are destroyed.
    const int materialID = renderer.GetMaterial(kDetailGrass)->GetInstanceID();
    const int meshID = renderer.GetPatchTable(kDetailGrass).at(0).mesh->GetInstanceID();
    // Takes away what the first render submitted, so that the empty list checked after Dispose
    // speaks for the later render alone.
    ClearIntermediateRenderers(camera.GetIntermediateRenderers());
    renderer.Dispose();
    EXPECT_EQ(nullptr, ResolveInstanceID(materialID));
    EXPECT_EQ(nullptr, ResolveInstanceID(meshID));
    renderer.Render(camera, 200.0f, 0, 1.0f);
    EXPECT_TRUE(Submitted(camera).empty());
    for (int mode = 0; mode < DetailRenderer::kModeCount; ++mode)
        EXPECT_TRUE(renderer.GetPatchTable(mode).empty());
    // A repeated Dispose has to be tolerated, and the renderer is still deleted by TearDown after
    // it.
    renderer.Dispose();
}

TEST_F(DetailRendererTest, TheLightmapIndexIsStoredAsGivenAndDrawnWhenItIsAByte)
{
    AddDetailShaders();
    DetailRenderer& renderer = NewRenderer(NewTerrain(), Vector3f::zero, 7);
    Camera& camera = NewCamera(Vector3f(32, 30, -20), Vector3f(30, 0, 0));
    struct Case
    {
        int index;
        int drawn;
    } const kCases[] = {{7, 7}, {255, -1}, {-1, -1}, {300, -1}, {0, 0}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.index);
        renderer.SetLightmapIndex(c.index);
        EXPECT_EQ(c.index, renderer.GetLightmapIndex());
        // The renderers of the previous case carry its index and would fail the loop below if they
        // stayed.
        ClearIntermediateRenderers(camera.GetIntermediateRenderers());
        LogCapture log;
        renderer.Render(camera, 200.0f, 0, 1.0f);
        // An index that cannot be drawn must be replaced silently, not reported on each render.
        EXPECT_EQ(0u, log.Count());
        // Keeps the loop below from passing with nothing to check.
        ASSERT_FALSE(Submitted(camera).empty());
        for (IntermediateRenderer* r : Submitted(camera))
            EXPECT_EQ(c.drawn, r->GetLightmapIndex());
    }
}
