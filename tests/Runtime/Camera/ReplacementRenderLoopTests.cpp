// The replacement-shader loop on the recording device. Each subshader of the
// replacement shader has its own number of passes, so the draws a renderer
// receives tell which subshader drew it.

#include "RendererTestContext.h"

#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"

#include <string>
#include <vector>

namespace
{
// One entry for each Render call. A renderer drawn with a two-pass subshader therefore appears
// twice with the same subset.
struct Draw
{
    std::string renderer;
    int subset;
};
// Global so that renderers can add to it without knowing the fixture. SetUp empties it, which
// keeps draws of one test out of the next.
std::vector<Draw> g_Draws;

// Notes the call instead of drawing, under the name of the game object.
class DrawRecordingRenderer : public BoxRenderer
{
public:
    void Render(int subset, const ChannelAssigns&) override { g_Draws.push_back({GetName(), subset}); }
};

// Subshader 0 ("Opaque") has one pass, 1 ("Transparent") two, 2 ("Opaque"
// again) three: the first match wins.
const char* const kReplacement = "Shader \"Test/Replacement\" {"
                                 " SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } }"
                                 " SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { } Pass { } }"
                                 " SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } Pass { } Pass { } } }";

// Keeps a hand-built list of visible nodes, so a test can call the loop directly without culling.
// The test that goes through the camera ignores this list and uses the camera's own.
class ReplacementLoopTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        SetGfxDevice(&device);
        g_Draws.clear();
        replacement = Material::CreateFromShaderText(kReplacement, 0);
        ASSERT_NE(nullptr, replacement);
        camera = &NewCamera("Camera");
        // Calling the loop directly skips Camera::Render, so the current camera has to be set
        // here.
        GetRenderManager().SetCurrentCamera(camera);
    }
    void TearDown() override
    {
        // A material that was not created is still null and is skipped, which also covers a SetUp
        // that stopped at its assertion.
        for (Material* material : {replacement, opaque, transparent, untagged, secondOnly, cutout})
            if (material != nullptr)
            {
                // Fetched before the material is destroyed, since the material cannot be asked
                // afterwards. Each material was made from its own shader text, so its shader has
                // to go as well.
                Shader* shader = material->GetShader();
                Object::DestroyLocked(material);
                Object::DestroyLocked(shader);
            }
        // The scene and the cameras are torn down while the device is still set; only then is the
        // device taken away.
        RendererTest::TearDown();
        SetGfxDevice(nullptr);
    }
    static Material* ObjectMaterial(const std::string& name, const std::string& subShaders)
    {
        return Material::CreateFromShaderText("Shader \"Test/" + name + "\" { " + subShaders + " }", 0);
    }
    // One material for each way of answering the tag lookup: two values the replacement shader
    // knows, no tag at all, a tag on the second subshader only, and a value the replacement shader
    // does not have.
    void MakeObjectMaterials()
    {
        opaque = ObjectMaterial("Opaque", "SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } }");
        transparent = ObjectMaterial(
            "Transparent", "SubShader { Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Transparent\" } Pass { } }");
        untagged = ObjectMaterial("Untagged", "SubShader { Pass { } }");
        secondOnly = ObjectMaterial(
            "SecondOnly", "SubShader { Pass { } } SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { } }");
        cutout = ObjectMaterial("Cutout", "SubShader { Tags { \"RenderType\" = \"Cutout\" } Pass { } }");
    }
    // A renderer at z on the camera's axis with the given materials.
    DrawRecordingRenderer& NewRenderer(const char* name, float z, std::vector<Material*> materials)
    {
        Orrex::GameObject& gameObject = NewGameObject(name);
        DrawRecordingRenderer* renderer = ORREX_NEW(DrawRecordingRenderer, kMemBaseObject)();
        Object::AssignRuntimeInstanceID(renderer);
        gameObject.AddComponentInternal(renderer);
        renderer->Reset();
        renderer->PostLoad(0);
        TransformOf(gameObject).SetPosition(Vector3f(0, 0, z));
        // A null in the list still takes a slot, which gives a renderer with an empty material
        // rather than one with no materials.
        renderer->SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(int(i), materials[i]);
        VisibleNode node;
        // Copies the transform data into the node, so the position has to be set before this line.
        // Moving the object later would not change the node.
        static_cast<TransformInfo&>(node) = renderer->GetTransformInfo();
        node.renderer = renderer;
        node.lodFade = 0.999f;
        nodes.push_back(node);
        return *renderer;
    }
    // "name:subset" per draw, in order.
    static std::vector<std::string> Draws()
    {
        std::vector<std::string> lines;
        for (const Draw& d : g_Draws)
            lines.push_back(d.renderer + ":" + std::to_string(d.subset));
        return lines;
    }

    RecordingGfxDevice device;
    Camera* camera = nullptr;
    VisibleNodes nodes;
    Material* replacement = nullptr;
    Material* opaque = nullptr;
    Material* transparent = nullptr;
    Material* untagged = nullptr;
    Material* secondOnly = nullptr;
    Material* cutout = nullptr;
};
} // namespace

TEST_F(ReplacementLoopTest, ATagPicksTheReplacementSubShaderWithTheObjectsValue)
{
    MakeObjectMaterials();
    NewRenderer("opaque", 5, {opaque});
    NewRenderer("transparent", 6, {transparent});
    NewRenderer("untagged", 7, {untagged});
    // Its first subshader has no tag, so the value "Transparent" has to be found in the second.
    NewRenderer("secondOnly", 8, {secondOnly});
    NewRenderer("cutout", 9, {cutout});
    NewRenderer("empty", 10, {nullptr});
    // The opaque renderer gives one draw, and the two that match "Transparent" give two each, at z
    // 6 before z 8: five draws in all.
    RenderWithReplacementShader(nodes, replacement->GetShader(), "RenderType");
    // Subshader 0 first, then the two "Transparent" ones nearest first, each
    // pass drawn; no shader defining the tag or no matching value: not drawn.
    EXPECT_EQ((std::vector<std::string>{"opaque:0", "transparent:0", "transparent:0", "secondOnly:0",
                                        "secondOnly:0"}),
              Draws());
}

TEST_F(ReplacementLoopTest, WithoutATagEveryObjectUsesSubShaderZeroNearestFirst)
{
    MakeObjectMaterials();
    // Created in the order 9, 3, 6, so the expected order 3, 6, 9 can only come from sorting by
    // distance.
    NewRenderer("far", 9, {transparent});
    NewRenderer("near", 3, {untagged, cutout});
    // Without a tag the object's own material is not consulted, so even an empty slot is drawn.
    NewRenderer("middle", 6, {nullptr});
    RenderWithReplacementShader(nodes, replacement->GetShader(), "");
    // Two slots give two entries, each drawing its own subset.
    EXPECT_EQ((std::vector<std::string>{"near:0", "near:1", "middle:0", "far:0"}), Draws());
}

TEST_F(ReplacementLoopTest, TheCameraDrawsThroughItWhenAReplacementShaderIsInEffect)
{
    MakeObjectMaterials();
    NewRenderer("opaque", 5, {opaque});
    NewRenderer("transparent", 6, {transparent});
    struct Case
    {
        const char* name;
        bool explicitShader;
        // With the tag, the opaque object takes one pass and the transparent one two, which makes
        // 3. Without it both use the single pass of subshader 0, which makes 2.
        std::string tag;
        size_t draws;
    } cases[] = {{"render with shader", true, "RenderType", 3},
                 {"camera's own, no tag", false, "", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_Draws.clear();
        // Cull finds renderers through the scene, so they must be registered before it runs.
        Renderer::UpdateAllRenderers();
        camera->Cull();
        if (c.explicitShader)
            camera->RenderOnRequest(kRenderFlagSetRenderTarget, replacement->GetShader(), c.tag);
        else
        {
            // This shader stays on the camera until it is reset. Render is given a null shader and
            // an empty tag, so the replacement can only come from the camera.
            camera->SetReplacementShader(replacement->GetShader(), c.tag);
            camera->Render(kRenderFlagSetRenderTarget, nullptr, std::string());
            camera->ResetReplacementShader();
        }
        EXPECT_EQ(c.draws, g_Draws.size());
    }
}
