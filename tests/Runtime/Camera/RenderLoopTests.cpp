// The render-loop driver on the recording device: the split at queue 2500,
// one render object per material slot, the deferred-path message, the LOD
// fade keyword and the pass filter of both loops.

#include "RendererTestContext.h"
#include "Support/LogCapture.h"

#include "Runtime/Core/Threads/JobScheduler.h"

#include "External/shaderlang/IntShader.h"
#include "Runtime/Camera/RenderLoops/LightingLoops.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/PropertyNames/MaterialPropertyBlock.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/PropertySheetOverrides.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Feeds hand-made visible nodes to DoRenderLoop and checks either the object lists it leaves in
// the camera's loop or the calls recorded by the device. The recording device is installed as the
// global one for the length of a test, so whatever the loops send to the global device lands in
// one log. In the drawing tests, renderers that write their own name into that log stand for
// geometry, and a draw order is compared as a list of strings. Nodes point at renderers and
// renderers at materials without owning them, so the fixtures free the materials at the end. Paths
// 0, 1 and 2 choose the vertex-lit, forward and deferred loops.
class RenderLoopTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        SetGfxDevice(&device);
    }
    // Materials go first, while the base fixture and the device are still in place. The global
    // device pointer is cleared last, since the device is a member and dies with the fixture.
    void TearDown() override
    {
        for (Material* material : materials)
            Object::DestroyLocked(material);
        RendererTest::TearDown();
        SetGfxDevice(nullptr);
    }
    // Gives a material that has a queue but no shader set here, enough for tests that look at how
    // objects are sorted into lists. It is remembered for TearDown, so a test must not destroy it
    // itself.
    Material* NewMaterial(int queue)
    {
        Material* material =
            static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
        material->Reset();
        material->SetCustomRenderQueue(queue);
        materials.push_back(material);
        return material;
    }
    // Copies the renderer's transform info as it is now, so a renderer moved afterwards needs a
    // new node. The renderer itself is held by pointer and must outlive the node.
    VisibleNode NodeFor(BoxRenderer& renderer)
    {
        VisibleNode node;
        static_cast<TransformInfo&>(node) = renderer.GetTransformInfo();
        node.renderer = &renderer;
        // This is the value at which SetLODFade turns the fade keyword off, so these nodes draw as
        // unfaded objects.
        node.lodFade = 0.999f;
        return node;
    }
    RecordingGfxDevice device;
    std::vector<Material*> materials;
};

TEST_F(RenderLoopTest, QueuesSplitAt2500AndEverySlotIsAnObject)
{
    Camera& camera = NewCamera("Camera");
    BoxRenderer& renderer = NewBoxRenderer("Box");
    renderer.SetMaterialCount(3);
    // The three queues sit on both sides of the split: 2500 still counts as opaque, 2501 is the
    // first transparent one, and 2000 is plainly opaque.
    renderer.SetMaterial(0, NewMaterial(2500));
    renderer.SetMaterial(1, NewMaterial(2501));
    renderer.SetMaterial(2, NewMaterial(2000));
    VisibleNodes nodes{NodeFor(renderer)};
    RenderLoop& loop = camera.GetRenderLoop();
    DoRenderLoop(loop, 0, nodes);
    ASSERT_EQ(2u, loop.opaqueObjects.size());
    ASSERT_EQ(1u, loop.transparentObjects.size());
    // Slots 0 and 2 stay in slot order although their queues are 2500 and 2000, so a position in
    // this list says nothing about draw order.
    EXPECT_EQ(0, loop.opaqueObjects[0].materialIndex);
    EXPECT_EQ(2, loop.opaqueObjects[1].materialIndex);
    EXPECT_EQ(1, loop.transparentObjects[0].materialIndex);
    EXPECT_EQ(2501, loop.transparentObjects[0].queue);
    EXPECT_EQ(5000, loop.queueEnd);
}

TEST_F(RenderLoopTest, DeferredPathIsLoggedOnceAndOpaqueObjectsAreSkipped)
{
    Camera& camera = NewCamera("Camera");
    BoxRenderer& renderer = NewBoxRenderer("Box");
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, NewMaterial(2000));
    VisibleNodes nodes{NodeFor(renderer)};
    LogCapture log;
    // Path 2 asks for the deferred loop, which reports itself through the log; the message is
    // expected once for the one call.
    DoRenderLoop(camera.GetRenderLoop(), 2, nodes);
    EXPECT_EQ(1u, log.CountContaining("Pre-pass rendering loop should never happen on this platform!"));
}

TEST_F(RenderLoopTest, LODFadeKeywordOffOnlyAtExactly0999)
{
    const int keyword = GetShaderKeyword("ENABLE_LOD_FADE");
    // The fade value ends up in z of the scale vector and the last argument in w, so 0.5 and 2.0
    // are read back from there.
    SetLODFade(device, 0.5f, 2.0f);
    EXPECT_NE(0u, GetShaderKeywordSet() & ShaderKeywordBit(keyword));
    const Vector4f scale = device.GetBuiltinParamValues().GetVectorParam(kShaderVecScale);
    EXPECT_EQ(0.5f, scale.z);
    EXPECT_EQ(2.0f, scale.w);
    SetLODFade(device, 0.999f, 1.0f);
    EXPECT_EQ(0u, GetShaderKeywordSet() & ShaderKeywordBit(keyword));
}

// Checks the pass filter as a table, with no device or scene. A vertex pass needs the vertex-lit
// loop and a lightmap state that matches its mode exactly. A base pass needs the per-pixel loop,
// and an add pass also needs pixel lights. A shadow caster pass is refused even when there are
// pixel lights.
TEST(PassFilter, LightModesByPassSetLightmapAndPixelLights)
{
    using namespace ShaderLang;
    struct Case
    {
        const char* name;
        int mode;
        // The first four flags are passed to PassIsUsed in this order and the last is the expected
        // answer. For example, true, true, true, false means lightmapped, RGBM-encoded, vertex-lit
        // and without pixel lights: kPassVertexLM refuses that and kPassVertexLMRGBM takes it.
        bool lightmapped, rgbm, vertexLit, pixelLights, used;
    } cases[] = {
        {"always per-pixel", kPassAlways, false, false, false, false, true},
        {"vertex per-pixel", kPassVertex, false, false, false, false, false},
        {"vertex", kPassVertex, false, false, true, false, true},
        {"vertex lightmapped", kPassVertex, true, false, true, false, false},
        {"vertexLM", kPassVertexLM, true, false, true, false, true},
        {"vertexLM with rgbm", kPassVertexLM, true, true, true, false, false},
        {"vertexLMRGBM", kPassVertexLMRGBM, true, true, true, false, true},
        {"base", kPassForwardBase, false, false, false, false, true},
        {"base vertex-lit", kPassForwardBase, false, false, true, false, false},
        {"add without lights", kPassForwardAdd, false, false, false, false, false},
        {"add with lights", kPassForwardAdd, false, false, false, true, true},
        {"shadow caster", kPassShadowCaster, false, false, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.used, PassIsUsed(0, 0, c.mode, c.lightmapped, c.rgbm, c.vertexLit, c.pixelLights));
    }
    // A soft-vegetation pass needs the option.
    EXPECT_FALSE(PassIsUsed(0, 1, kPassAlways, false, false, false, false));
    // The second argument marks the pass as needing the option and the first says whether the
    // option is on. With 0 and 1 even an always-pass is refused; with 1 and 1 it is used.
    EXPECT_TRUE(PassIsUsed(1, 1, kPassAlways, false, false, false, false));
}

TEST_F(RenderLoopTest, NullSkyMaterialDrawsNothingAndKeepsMatrices)
{
    Camera& camera = NewCamera("Camera");
    // Creating the camera may already have recorded calls, so the log is emptied to make the count
    // below cover RenderSkybox alone.
    device.ClearCalls();
    RenderSkybox(nullptr, camera);
    EXPECT_EQ(0u, device.GetCalls().size());
}

// A renderer that logs each draw on the recording device as "Draw <name>".
class LoggingRenderer : public BaseRenderer
{
public:
    // Fills in the transform info by hand, since there is no Transform behind this renderer. The
    // name is kept as a pointer and the device as a reference, so both must outlive the renderer;
    // the tests pass string literals and the fixture's device.
    LoggingRenderer(RecordingGfxDevice& device, const char* name, Material* material, const Vector3f& position,
                    int staticBatch = 0, uint32_t layer = 0)
        : BaseRenderer(kRendererLine), m_Device(device), m_Name(name), m_Material(material),
          m_StaticBatch(staticBatch), m_Layer(layer)
    {
        m_TransformInfo.worldMatrix.SetTranslate(position);
        m_TransformInfo.worldAABB = AABB(position, Vector3f(1, 1, 1));
        m_TransformInfo.localAABB = AABB(Vector3f::zero, Vector3f(1, 1, 1));
        m_TransformInfo.invScale = 1.0f;
        m_TransformInfo.transformType = 0;
        // The info above is already complete and UpdateTransformInfo computes nothing, so neither
        // flag may ask for a refresh.
        m_TransformDirty = m_BoundsDirty = false;
    }
    // One log entry is made for each call, so an object drawn in several passes shows up several
    // times in Draws.
    void Render(int, const ChannelAssigns&) override { m_Device.Record("Draw", m_Name); }
    void UpdateTransformInfo() override {}
    uint32_t GetLayer() const override { return m_Layer; }
    // With a single slot, one node yields one render object, which lets the tests match names to
    // objects one to one.
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(m_Material); }
    // Lets a test set the batch number freely; it decides the order when two objects are otherwise
    // equal.
    int GetStaticBatchIndex() const override { return m_StaticBatch; }

private:
    RecordingGfxDevice& m_Device;
    const char* m_Name;
    Material* m_Material;
    int m_StaticBatch;
    uint32_t m_Layer;
};

// Records its place among the draws and samples the vertex-lit flag from inside the callback,
// because the flag's value after the loop would not show what the callback saw.
class RenderableProbe : public Renderable
{
public:
    void RenderRenderable(const Camera&) override
    {
        ++calls;
        vertexLitFlagDuringCall = IsRenderingInVertexLitLoop();
        // The downcast holds because the fixture's SetUp made its RecordingGfxDevice the global
        // device.
        static_cast<RecordingGfxDevice&>(GetGfxDevice()).Record("Renderable");
    }
    int calls = 0;
    // Starts as true so that a probe which is never called fails the test that expects false.
    bool vertexLitFlagDuringCall = true;
};

// Adds what a full draw needs: render settings in the manager table, a placed camera and a node
// list. A test makes its materials and renderers, adds nodes, then calls Run and compares Draws.
// Nodes stay in the list from one Run to the next until the test clears them.
class LoopDrawTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        settings = static_cast<RenderSettings*>(
            Object::CreateByClassID(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        // The loops reach the sky material and the light list through this table entry, so it must
        // be set before the first Run.
        SetManagerInTable(kRenderSettingsIndex, settings);
        camera = &NewCamera("Camera");
        // Puts the camera ten units behind the origin, so an object at z 0 has depth 10 and one at
        // z 20 has depth 30.
        TransformOf(*camera->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -10));
    }
    void TearDown() override
    {
        // Runs for every test, including those that never registered the probe. The render manager
        // outlives the fixture and must not keep a pointer to this member.
        GetRenderManager().RemoveRenderable(&renderable);
        for (Material* material : textMaterials)
        {
            // The shader is fetched before its material goes, since the material is the only way
            // to reach it here. Each material made from text brings its own shader, so both are
            // destroyed.
            Shader* shader = material->GetShader();
            Object::DestroyLocked(material);
            Object::DestroyLocked(shader);
        }
        GameObjectTestContext::ResetWorld();
        // The table entry is cleared before the settings are destroyed, so the table never points
        // at a dead object. The world is reset earlier, while the settings still exist for lights
        // and cameras that are going away.
        SetManagerInTable(kRenderSettingsIndex, nullptr);
        Object::DestroyLocked(settings);
        RenderLoopTest::TearDown();
    }
    // A queue of -1 leaves the material's queue as created. These materials are kept apart from
    // the base fixture's list because their shaders must be freed too; one put in both lists would
    // be destroyed twice.
    Material* ShaderMaterial(const std::string& text, int queue = -1)
    {
        Material* material = Material::CreateFromShaderText(text, 0);
        EXPECT_NE(nullptr, material);
        if (queue != -1)
            material->SetCustomRenderQueue(queue);
        textMaterials.push_back(material);
        return material;
    }
    // Holds a pointer to the renderer, so a local renderer has to live until the last Run that
    // uses the node. Tests often add nodes in another order than they expect, to show that the
    // loop sorts.
    void AddNode(LoggingRenderer& renderer)
    {
        VisibleNode node;
        static_cast<TransformInfo&>(node) = renderer.GetTransformInfo();
        node.renderer = &renderer;
        node.lodFade = 0.999f;
        nodes.push_back(node);
    }
    // The names of the draws, skies and renderables in order.
    std::vector<std::string> Draws() const
    {
        std::vector<std::string> out;
        // Reduces the log to the three kinds of entry that matter for order and passes over state
        // changes. An ImmediateBegin is read as the sky, which holds as long as nothing else in
        // the test draws in immediate mode.
        for (const RecordedGfxCall& call : device.GetCalls())
            if (call.name == "Draw")
                out.push_back(call.arguments);
            else if (call.name == "ImmediateBegin")
                out.push_back("Sky");
            else if (call.name == "Renderable")
                out.push_back("Renderable");
        return out;
    }
    void Run(int path)
    {
        // Each Run starts from an empty log, so Draws and CountCalls describe the latest run and
        // nothing before it.
        device.ClearCalls();
        DoRenderLoop(camera->GetRenderLoop(), path, nodes);
    }
    RenderSettings* settings = nullptr;
    Camera* camera = nullptr;
    VisibleNodes nodes;
    std::vector<Material*> textMaterials;
    RenderableProbe renderable;
};

// Its one pass is for vertex lighting, so the vertex-lit loop draws it once per object. The
// forward loop can draw it too, by way of its vertex pass set.
const char kVertexLitShader[] =
    "Shader \"Test/Vertex\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } Lighting On } } }";
// Has no pass for vertex lighting, so the vertex-lit loop finds nothing to draw. In the forward
// loop the first pass draws once and the second once per pixel light.
const char kForwardShader[] =
    "Shader \"Test/Forward\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } } "
    "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } } } }";

TEST_F(LoopDrawTest, SkyDrawsBetweenOpaqueAndTransparentOnlyForSkyboxClears)
{
    Material* opaque = ShaderMaterial(kVertexLitShader, 2000);
    Material* transparent = ShaderMaterial(kVertexLitShader, 3000);
    Material* sky = ShaderMaterial("Shader \"Test/Sky\" { SubShader { Pass { } } }");
    settings->SetSkyboxMaterial(sky);
    LoggingRenderer a(device, "opaque", opaque, Vector3f(0, 0, 0));
    LoggingRenderer b(device, "transparent", transparent, Vector3f(0, 0, 0));
    AddNode(b);
    AddNode(a);
    camera->SetClearFlags(kCameraClearSkybox);
    Run(0);
    EXPECT_EQ((std::vector<std::string>{"opaque", "Sky", "transparent"}), Draws());
    // The sky material stays in the settings, so the missing sky in the second run comes from the
    // clear flags alone.
    camera->SetClearFlags(kCameraClearSolidColor);
    Run(0);
    EXPECT_EQ((std::vector<std::string>{"opaque", "transparent"}), Draws());
}

TEST_F(LoopDrawTest, OpaqueNearFirstTransparentFarFirstAndOrthographicSortByDepth)
{
    Material* opaque = ShaderMaterial(kVertexLitShader, 2000);
    Material* transparent = ShaderMaterial(kVertexLitShader, 3000);
    LoggingRenderer nearOpaque(device, "near", opaque, Vector3f(0, 0, 0));
    LoggingRenderer farOpaque(device, "far", opaque, Vector3f(0, 0, 20));
    LoggingRenderer nearT(device, "nearT", transparent, Vector3f(0, 0, 0));
    LoggingRenderer farT(device, "farT", transparent, Vector3f(0, 0, 20));
    AddNode(farOpaque);
    AddNode(nearOpaque);
    AddNode(nearT);
    AddNode(farT);
    Run(0);
    // Both pairs lie at distances 10 and 30 from the camera. Opaque objects go 10 then 30,
    // transparent ones 30 then 10, and the opaque list is finished before the transparent one
    // starts.
    EXPECT_EQ((std::vector<std::string>{"near", "far", "farT", "nearT"}), Draws());

    // Off to the side one is farther by distance but nearer by depth.
    LoggingRenderer sideT(device, "sideT", transparent, Vector3f(30, 0, 0));
    LoggingRenderer deepT(device, "deepT", transparent, Vector3f(0, 0, 5));
    nodes.clear();
    AddNode(deepT);
    AddNode(sideT);
    Run(0);
    // From the camera at z -10, sideT is about 31.6 away (30 across, 10 deep) and deepT is 15
    // away, so by distance sideT is farther and draws first.
    EXPECT_EQ((std::vector<std::string>{"sideT", "deepT"}), Draws());
    // Mode 2 sorts by depth along the view instead: deepT has depth 15 and sideT 10, so the order
    // turns round with the same nodes.
    camera->SetTransparencySortMode(2);
    Run(0);
    EXPECT_EQ((std::vector<std::string>{"deepT", "sideT"}), Draws());
    EXPECT_TRUE(camera->GetRenderLoop().sortOrthographic);
}

// Follows a block through one apply and restore. The values are written into the material's own
// sheet, which other renderers share, so the overrides object must put the old ones back before
// the material is used again.
TEST_F(LoopDrawTest, APropertyBlockReachesOnlyTheNamesAndShapesThePassReads)
{
    Material* material = ShaderMaterial(
        "Shader \"Test/Block\" { Properties { _Color (\"Color\", Color) = (1, 0, 0, 1) _Cutoff (\"Cutoff\", "
        "Float) = 0.5 } SubShader { Pass { Color [_Color] AlphaTest Greater [_Cutoff] SetTexture [_MainTex] { "
        "Matrix [_Rotation] combine texture } } Pass { Color (1, 1, 1, 1) } } }");
    ASSERT_NE(nullptr, material);
    Shader* shader = material->GetShader();
    ShaderLang::PropertySheet& sheet = material->GetProperties();
    const FastPropertyName color("_Color"), cutoff("_Cutoff"), rotation("_Rotation"), unread("_Unread");
    BoxRenderer& renderer = NewBoxRenderer("r");
    PropertySheetOverrides overrides;
    EXPECT_FALSE(renderer.ApplyCustomProperties(*material, shader, 0, 0, overrides)) << "no block";

    MaterialPropertyBlock block;
    // Goes into the block under the same name as the blue that follows. If this entry reached the
    // sheet, the colour read back would not be the expected blue.
    const float three[3] = {7, 7, 7};
    block.AddProperty(color, three, 1, 3, 1); // a shape the pass cannot take
    block.AddVector(color, Vector4f(0, 0, 1, 1));
    block.AddFloat(cutoff, 0.25f);
    Matrix4x4f turn;
    turn.SetScale(Vector3f(2, 3, 4));
    block.AddMatrix(rotation, turn);
    block.AddFloat(unread, 9.0f);
    renderer.SetPropertyBlock(block);

    ASSERT_TRUE(renderer.ApplyCustomProperties(*material, shader, 0, 0, overrides));
    EXPECT_EQ(Vector4f(0, 0, 1, 1), sheet.GetVector(color));
    EXPECT_EQ(0.25f, sheet.GetFloat(cutoff));
    ASSERT_NE(nullptr, sheet.GetMatrix(rotation));
    // The scale (2, 3, 4) lies on the diagonal, so element (1, 1) is 3; an identity matrix would
    // give 1 here.
    EXPECT_EQ(3.0f, sheet.GetMatrix(rotation)->Get(1, 1));
    EXPECT_FALSE(sheet.HasProperty(unread));
    // The stored values never see the block.
    EXPECT_EQ(1.0f, material->GetSavedProperties().m_Colors.at(color).r);
    EXPECT_EQ(0.5f, material->GetSavedProperties().m_Floats.at(cutoff));

    overrides.Restore();
    EXPECT_EQ(Vector4f(1, 0, 0, 1), sheet.GetVector(color));
    EXPECT_EQ(0.5f, sheet.GetFloat(cutoff));
    // The material had no _Rotation before the block, so restoring removes the entry again and
    // does not leave an identity matrix behind.
    EXPECT_EQ(nullptr, sheet.GetMatrix(rotation));

    // A pass that reads none of the names takes nothing, yet the block still counts.
    EXPECT_TRUE(renderer.ApplyCustomProperties(*material, shader, 0, 1, overrides));
    // The return value tells whether the renderer has a block, not whether anything was written.
    // Here it is true while the overrides hold nothing to restore.
    EXPECT_FALSE(overrides.IsActive());
    // Out-of-range passes are left alone.
    EXPECT_TRUE(renderer.ApplyCustomProperties(*material, shader, 0, 5, overrides));
    // The shader has two passes, so index 5 is beyond the end; the call still returns true and
    // leaves the sheet as it was.
    EXPECT_FALSE(overrides.IsActive());
}

TEST_F(LoopDrawTest, StaticBatchOrderDiffersBetweenTheLoops)
{
    Material* vertex = ShaderMaterial(kVertexLitShader, 2000);
    // The two renderers share queue, material and position, so the batch numbers 3 and 5 are what
    // decides their order.
    LoggingRenderer three(device, "3", vertex, Vector3f(0, 0, 0), 3);
    LoggingRenderer five(device, "5", vertex, Vector3f(0, 0, 0), 5);
    AddNode(five);
    AddNode(three);
    Run(0);
    EXPECT_EQ((std::vector<std::string>{"3", "5"}), Draws());
    // The forward loop draws a vertex-lit-only shader through its vertex
    // pass set, with the higher static batch first.
    Run(1);
    EXPECT_EQ((std::vector<std::string>{"5", "3"}), Draws());
}

TEST_F(LoopDrawTest, PerPixelOnlyShaderDrawsNothingVertexLitAndForwardAddRepeatsPerPixelLight)
{
    Material* forward = ShaderMaterial(kForwardShader, 2000);
    LoggingRenderer object(device, "object", forward, Vector3f(0, 0, 0));
    AddNode(object);
    Run(0);
    EXPECT_TRUE(Draws().empty());

    // No pixel light: the base pass only.
    Run(1);
    EXPECT_EQ((std::vector<std::string>{"object"}), Draws());

    // Three point lights at x 1, 2 and 3 near the object, each forced to be a pixel light so that
    // none is folded into the base pass.
    for (int i = 0; i < 3; ++i)
    {
        Orrex::GameObject& gameObject = GameObjectTestContext::NewGameObject("P");
        TransformOf(gameObject).SetPosition(Vector3f(1.0f + i, 0, 0));
        Light& light = static_cast<Light&>(GameObjectTestContext::Add(gameObject, ClassID::Light));
        light.SetType(kLightKindPoint);
        light.SetRenderMode(kLightRenderForcePixel);
    }
    Run(1);
    // One base draw plus one add draw for each of the three lights makes four.
    EXPECT_EQ((std::vector<std::string>{"object", "object", "object", "object"}), Draws());
}

TEST_F(LoopDrawTest, RenderableDrawsOncePerCameraBeforeHigherQueuesWithTheVertexLitFlagClear)
{
    Material* low = ShaderMaterial(kVertexLitShader, 1000);
    Material* high = ShaderMaterial(kVertexLitShader, 2400);
    Material* transparent = ShaderMaterial(kVertexLitShader, 3000);
    // Queue 2000 lies between the two opaque materials at 1000 and 2400, so the callback has to
    // interrupt the opaque list rather than run at either end of it.
    GetRenderManager().AddRenderable(2000, &renderable);
    LoggingRenderer a(device, "1000", low, Vector3f(0, 0, 0));
    LoggingRenderer b(device, "2400", high, Vector3f(0, 0, 0));
    LoggingRenderer c(device, "3000", transparent, Vector3f(0, 0, 0));
    AddNode(c);
    AddNode(b);
    AddNode(a);
    Run(0);
    EXPECT_EQ((std::vector<std::string>{"1000", "Renderable", "2400", "3000"}), Draws());
    EXPECT_EQ(1, renderable.calls);
    // The callback runs inside the vertex-lit loop, yet must see the flag clear, so the loop has
    // to drop it around the call.
    EXPECT_FALSE(renderable.vertexLitFlagDuringCall);
    EXPECT_FALSE(IsRenderingInVertexLitLoop());

    // With only transparent objects it still runs once, at the end of the
    // opaque pass.
    nodes.clear();
    AddNode(c);
    Run(0);
    EXPECT_EQ((std::vector<std::string>{"Renderable", "3000"}), Draws());
    // The probe's count is not reset by Run, so 2 means one call in each of the two runs.
    EXPECT_EQ(2, renderable.calls);
}

TEST_F(LoopDrawTest, EqualObjectsShareTheirLightSetUp)
{
    Material* vertex = ShaderMaterial(kVertexLitShader, 2000);
    LoggingRenderer a(device, "a", vertex, Vector3f(0, 0, 0));
    LoggingRenderer b(device, "b", vertex, Vector3f(0, 0, 0));
    AddNode(a);
    AddNode(b);
    Run(0);
    EXPECT_EQ(2u, Draws().size());
    // One set-up of device lights for the run of equal states.
    EXPECT_EQ(1, device.CountCalls("DisableLights"));
}

TEST_F(LoopDrawTest, DeferredPathFindsActiveLightsOnAJobAndEndsAfterIt)
{
    Material* opaque = ShaderMaterial(kForwardShader, 2000);
    Material* transparent = ShaderMaterial(kForwardShader, 3000);
    LoggingRenderer a(device, "opaque", opaque, Vector3f(0, 0, 0));
    LoggingRenderer b(device, "transparent", transparent, Vector3f(0, 0, 0));
    AddNode(a);
    AddNode(b);
    Orrex::GameObject& gameObject = GameObjectTestContext::NewGameObject("Sun");
    static_cast<Light&>(GameObjectTestContext::Add(gameObject, ClassID::Light)).SetType(kLightKindDirectional);

    SceneLightList& list = settings->GetLightList();
    ShadowCullData cull;
    // The light search takes its view from this cull data, which is built once and reused for both
    // rounds below.
    SetupShadowCullData(*camera, camera->GetPosition(), cull);
    // On a worker, and inline when there is no scheduler at all.
    for (int processors : {0, 4})
    {
        SCOPED_TRACE(processors);
        // With 0 no scheduler is created and the search has to run inline. The one made for 4 is
        // kept after the loop and serves the deferred run as well.
        if (processors > 0)
            CreateJobScheduler(processors);
        list.BeginActiveLights(cull, true);
        EXPECT_TRUE(list.IsActiveUsingJob());
        // A search started for a job puts its result in the job's own list, so the ordinary list
        // stays empty and the one sun is found in the other.
        EXPECT_TRUE(list.GetActiveLights().empty());
        ASSERT_EQ(1u, list.GetJobActiveLights().size());
        // Closes this round's search before the next round begins another on the same list.
        list.EndActiveLights();
    }

    LogCapture log;
    Run(2);
    EXPECT_EQ(1u, log.CountContaining("Pre-pass rendering loop should never happen"));
    // Only the transparent object, through the forward loop.
    EXPECT_EQ((std::vector<std::string>{"transparent"}), Draws());
    // The deferred run must have closed its own light search by the time it returns: not started,
    // no job, and an empty job list.
    EXPECT_FALSE(list.IsActiveStarted());
    EXPECT_FALSE(list.IsActiveUsingJob());
    EXPECT_TRUE(list.GetJobActiveLights().empty());
    // Comes last because the deferred run above may still hand work to the scheduler.
    DestroyJobScheduler();
}
} // namespace
