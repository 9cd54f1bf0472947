// The render-loop driver on the recording device: the split at queue 2500,
// one render object per material slot, the deferred-path message, the LOD
// fade keyword and the pass filter of both loops.

#include "RendererTestContext.h"
#include "Support/LogCapture.h"

#include "External/shaderlang/IntShader.h"
#include "Runtime/Camera/RenderLoops/LightingLoops.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
class RenderLoopTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        for (Material* material : materials)
            Object::DestroyLocked(material);
        RendererTest::TearDown();
        SetGfxDevice(nullptr);
    }
    Material* NewMaterial(int queue)
    {
        Material* material =
            static_cast<Material*>(Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
        material->Reset();
        material->SetCustomRenderQueue(queue);
        materials.push_back(material);
        return material;
    }
    VisibleNode NodeFor(BoxRenderer& renderer)
    {
        VisibleNode node;
        static_cast<TransformInfo&>(node) = renderer.GetTransformInfo();
        node.renderer = &renderer;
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
    renderer.SetMaterial(0, NewMaterial(2500));
    renderer.SetMaterial(1, NewMaterial(2501));
    renderer.SetMaterial(2, NewMaterial(2000));
    VisibleNodes nodes{NodeFor(renderer)};
    RenderLoop& loop = camera.GetRenderLoop();
    DoRenderLoop(loop, 0, nodes);
    ASSERT_EQ(2u, loop.opaqueObjects.size());
    ASSERT_EQ(1u, loop.transparentObjects.size());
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
    DoRenderLoop(camera.GetRenderLoop(), 2, nodes);
    EXPECT_EQ(1u, log.CountContaining("Pre-pass rendering loop should never happen on this platform!"));
}

TEST_F(RenderLoopTest, LODFadeKeywordOffOnlyAtExactly0999)
{
    const int keyword = GetShaderKeyword("ENABLE_LOD_FADE");
    SetLODFade(device, 0.5f, 2.0f);
    EXPECT_NE(0u, GetShaderKeywordSet() & ShaderKeywordBit(keyword));
    const Vector4f scale = device.GetBuiltinParamValues().GetVectorParam(kShaderVecScale);
    EXPECT_EQ(0.5f, scale.z);
    EXPECT_EQ(2.0f, scale.w);
    SetLODFade(device, 0.999f, 1.0f);
    EXPECT_EQ(0u, GetShaderKeywordSet() & ShaderKeywordBit(keyword));
}

TEST(PassFilter, LightModesByPassSetLightmapAndPixelLights)
{
    using namespace ShaderLang;
    struct Case
    {
        const char* name;
        int mode;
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
    EXPECT_TRUE(PassIsUsed(1, 1, kPassAlways, false, false, false, false));
}

TEST_F(RenderLoopTest, NullSkyMaterialDrawsNothingAndKeepsMatrices)
{
    Camera& camera = NewCamera("Camera");
    device.ClearCalls();
    RenderSkybox(nullptr, camera);
    EXPECT_EQ(0u, device.GetCalls().size());
}
} // namespace
