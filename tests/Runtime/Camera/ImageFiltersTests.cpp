// The image-effect chain on the recording device: native effects record the
// textures they were handed, so the ping-pong through the pool, the stage an
// effect runs in, the final copy and the blit routines' quads can be checked.

#include "OffscreenCameraTestContext.h"
#include "Support/LogCapture.h"

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
// Effects are replaced by functions that write down the textures they were given, so after a frame
// a test can follow the image from one target to the next. RenderFrame drives a camera, its chain
// calls RecordEffect, and g_OnEffect lets a test run code while the effect is active, when stage
// targets and bindings can still be seen. The remaining tests call the filter list and the blit
// routines directly and check the recorded device calls. The two globals are shared by the tests,
// so the fixture resets them.
struct EffectCall
{
    Object* component;
    RenderTexture* source;
    RenderTexture* destination;
};
// The calls are kept at file level because an effect is a plain function pointer and cannot carry
// a test's state.
std::vector<EffectCall> g_Calls;
// Runs inside every recorded effect.
std::function<void(RenderTexture*, RenderTexture*)> g_OnEffect;

void RecordEffect(Object* component, RenderTexture* source, RenderTexture* destination)
{
    g_Calls.push_back({component, source, destination});
    EXPECT_TRUE(IsInsideImageFilter());
    if (g_OnEffect)
        g_OnEffect(source, destination);
}
// Does the same as RecordEffect but has another address, so that two entries of one component can
// be told apart by their function.
void OtherEffect(Object* component, RenderTexture* source, RenderTexture* destination)
{
    RecordEffect(component, source, destination);
}

class ImageFiltersTest : public OffscreenCameraTest
{
protected:
    void SetUp() override
    {
        OffscreenCameraTest::SetUp();
        // Globals outlive a test, so calls from an earlier one must not be counted here.
        g_Calls.clear();
        g_OnEffect = nullptr;
    }
    void TearDown() override
    {
        // The hooks capture locals of the test body by reference, and those are gone by now;
        // nothing during teardown may call them.
        g_OnEffect = nullptr;
        for (Material* material : materials)
        {
            // The shader is fetched while its material still exists, and then both are destroyed,
            // the material first.
            Shader* shader = material->GetShader();
            Object::DestroyLocked(material);
            Object::DestroyLocked(shader);
        }
        OffscreenCameraTest::TearDown();
    }
    Camera& NewEffectCamera()
    {
        Camera& camera = NewCamera("Camera");
        camera.SetClearFlags(kCameraClearSolidColor);
        return camera;
    }
    // The afterOpaque flag picks the list an entry lands in: true for the stage after the opaque
    // objects, false for the one after everything.
    static ImageFilter Filter(Object* component, bool afterOpaque = false, ImageFilterFunc func = &RecordEffect)
    {
        return ImageFilter{component, func, false, afterOpaque};
    }
    // Render is called directly instead of through RenderAllCameras, so the current camera is set
    // by hand first.
    void RenderFrame(Camera& camera)
    {
        GetRenderManager().SetCurrentCamera(&camera);
        camera.Render(kRenderFlagSetRenderTarget, nullptr, std::string());
    }
    // The passes are pasted into a shader that declares _MainTex, the property a blit puts its
    // source into. The check is an EXPECT because ASSERT macros need a function returning void.
    Material& NewMaterial(const std::string& passes)
    {
        Material* material = Material::CreateFromShaderText(
            "Shader \"Test/Passes\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } SubShader { " + passes +
                " } }",
            0);
        EXPECT_NE(nullptr, material);
        materials.push_back(material);
        return *material;
    }
    std::vector<Material*> materials;
};
} // namespace

// With three effects the image goes from the first target to the spare, back to the first, and
// from there to the screen, whose destination is null. Two textures are enough however the effects
// alternate.
TEST_F(ImageFiltersTest, ThreeFinalEffectsPingPongThroughOneSpareAndGiveEverythingBack)
{
    Camera& camera = NewEffectCamera();
    RenderTexture* drawnInto = nullptr;
    // Only the first effect looks at the camera's target, since at that point it is still the one
    // the scene was drawn into.
    g_OnEffect = [&](RenderTexture*, RenderTexture*) {
        if (drawnInto == nullptr)
            drawnInto = camera.GetCurrentTargetTexture();
    };
    for (int i = 0; i < 3; ++i)
        camera.AddImageFilter(Filter(&camera));

    RenderFrame(camera);
    ASSERT_EQ(3u, g_Calls.size());
    RenderTexture* first = g_Calls[0].source;
    RenderTexture* spare = g_Calls[0].destination;
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, spare);
    EXPECT_NE(first, spare);
    // The scene was drawn into the first target, which has depth.
    EXPECT_EQ(first, drawnInto);
    EXPECT_EQ(kDepthFormat24, first->GetDepthFormat());
    EXPECT_EQ(480, first->GetWidth());
    EXPECT_EQ(320, first->GetHeight());
    // Only the scene needs a depth buffer; the spare just receives the effects' colour.
    EXPECT_EQ(kDepthFormatNone, spare->GetDepthFormat());
    EXPECT_EQ(spare, g_Calls[1].source);
    EXPECT_EQ(first, g_Calls[1].destination);
    EXPECT_EQ(first, g_Calls[2].source);
    EXPECT_EQ(nullptr, g_Calls[2].destination);
    EXPECT_FALSE(IsInsideImageFilter());

    // Between frames the chain holds no pool texture, and the next frame
    // reuses the same ones.
    EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
    EXPECT_EQ(nullptr, camera.GetImageFilters()->GetFirstTarget());
    EXPECT_EQ(nullptr, camera.GetCurrentTargetTexture());
    // The chain's textures are back in the pool here, so this count includes them. If the second
    // frame made new ones instead of reusing them, the count would grow.
    const size_t pooled = GetRenderBufferManager().GetFreeCount();
    g_Calls.clear();
    RenderFrame(camera);
    EXPECT_EQ(pooled, GetRenderBufferManager().GetFreeCount());
    EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
}

// With no effect in the final stage the image is left in a pool texture when the opaque stage
// ends, so the chain itself has to copy it to the camera's target.
TEST_F(ImageFiltersTest, OpaqueOnlyChainEndsWithACopyIntoTheTarget)
{
    LoadBuiltinResources();
    Camera& camera = NewEffectCamera();
    RenderTexture& target = NewTexture(480, 320, kDepthFormat24);
    camera.SetTargetTexture(&target);
    camera.AddImageFilter(Filter(&camera, true));
    g_OnEffect = [&](RenderTexture*, RenderTexture* destination) {
        // The opaque stage ends in the second target, which shares the
        // scene's depth for the transparent objects.
        SetBlitTarget(destination, 0);
        // Drops what was recorded up to this point, so that the quad counted below can only come
        // from after the effect.
        device.ClearCalls();
    };

    RenderFrame(camera);
    ASSERT_EQ(1u, g_Calls.size());
    const ImageFilters& filters = *camera.GetImageFilters();
    EXPECT_NE(nullptr, g_Calls[0].source);
    EXPECT_NE(nullptr, g_Calls[0].destination);
    EXPECT_NE(g_Calls[0].source, g_Calls[0].destination);
    // After the effect: the copy's one quad into the target, nothing else.
    EXPECT_EQ(1, device.CountCalls("ImmediateBegin"));
    EXPECT_EQ(&target, RenderTexture::GetActive());
    // The caller's texture is the result target and is the camera's current target again, so later
    // drawing goes there and not into a pool texture.
    EXPECT_EQ(&target, filters.GetResultTarget());
    EXPECT_EQ(&target, camera.GetCurrentTargetTexture());
    EXPECT_EQ(1u, GetRenderBufferManager().GetTakenCount()); // only the test's target
}

// Entries are added as c, a, b, a, null but must come out by the components' order on the game
// object, with the null component first. The sixth entry goes to the opaque list, which leaves
// five here.
TEST_F(ImageFiltersTest, ComponentOrderDecidesWhateverTheOrderOfAdding)
{
    Orrex::GameObject& gameObject = NewGameObject("Effects");
    Orrex::Component& a = Add(gameObject, ClassID::Camera);
    Orrex::Component& b = RecordingComponent::AddTo(gameObject, ClassID::MonoBehaviour, "b");
    Orrex::Component& c = RecordingComponent::AddTo(gameObject, ClassID::MonoBehaviour, "c");
    ImageFilters filters;
    filters.AddImageFilter(Filter(&c));
    filters.AddImageFilter(Filter(&a));
    filters.AddImageFilter(Filter(&b));
    filters.AddImageFilter(Filter(&a, false, &OtherEffect));
    filters.AddImageFilter(Filter(nullptr));
    filters.AddImageFilter(Filter(&b, true));

    // This is a reference to the live list, so the sizes checked after each removal are the
    // current ones.
    const std::vector<ImageFilter>& final = filters.GetAfterEverything();
    ASSERT_EQ(5u, final.size());
    const Object* order[] = {nullptr, &a, &a, &b, &c};
    for (size_t i = 0; i < final.size(); ++i)
        EXPECT_EQ(order[i], final[i].component) << i;
    // A component's effects keep the order they were added in.
    EXPECT_EQ(&RecordEffect, final[1].renderFunc);
    EXPECT_EQ(&OtherEffect, final[2].renderFunc);
    ASSERT_EQ(1u, filters.GetAfterOpaque().size());

    // Removing takes every entry of that component and function from both
    // lists, and only those.
    filters.RemoveImageFilter(Filter(&b));
    // The filter passed for removal has afterOpaque false, yet the opaque entry of b goes too: the
    // stage is not part of the match.
    EXPECT_TRUE(filters.GetAfterOpaque().empty());
    ASSERT_EQ(4u, final.size());
    filters.RemoveImageFilter(Filter(&a));
    ASSERT_EQ(3u, final.size());
    // Taking out a with RecordEffect leaves null, a with OtherEffect, and c, so a's other effect
    // moves up to index 1.
    EXPECT_EQ(&OtherEffect, final[1].renderFunc);
}

// Pass -1 means every pass and 0 up to the pass count less one means that pass alone. Anything
// else draws no quad and logs one message. The number of quads therefore equals the number of
// passes drawn.
TEST_F(ImageFiltersTest, BlitDrawsTheNamedPassOrEveryPassAndRefusesOthers)
{
    Material& one = NewMaterial("Pass { SetTexture [_MainTex] { combine texture } }");
    Material& two = NewMaterial("Pass { SetTexture [_MainTex] { combine texture } } Pass { ZWrite Off }");
    struct Case
    {
        const char* name;
        Material* material;
        int pass;
        int quads;
        bool refused;
    } cases[] = {
        {"pass 3 of one", &one, 3, 0, true},
        {"pass -2", &one, -2, 0, true},
        {"pass 0 of one", &one, 0, 1, false},
        {"every pass of two", &two, -1, 2, false},
        {"pass 1 of two", &two, 1, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.ClearCalls();
        // A new capture for each case keeps a message from an earlier one out of the count.
        LogCapture log;
        Blit(nullptr, nullptr, c.material, c.pass, true);
        EXPECT_EQ(c.quads, device.CountCalls("ImmediateBegin"));
        EXPECT_EQ(c.refused ? 1u : 0u, log.CountContaining("Invalid pass number for Graphics.Blit"));
    }
    // The quad: white, at z 0.1, over 0..1 in a projection of 0..1, with the
    // device matrices put back afterwards.
    device.ClearCalls();
    Matrix4x4f projection;
    // A translation differs from both the identity and the blit's own 0..1 projection, so a matrix
    // that was not put back would show.
    projection.SetTranslate(Vector3f(1, 2, 3));
    device.SetProjectionMatrix(projection);
    Blit(nullptr, nullptr, &one, 0, false);
    EXPECT_EQ((std::vector<std::string>{"0 0 0.1", "0 1 0.1", "1 1 0.1", "1 0 0.1"}), Arguments("ImmediateVertex"));
    EXPECT_EQ(std::vector<std::string>(4, "1 1 1 1"), Arguments("ImmediateColor"));
    EXPECT_TRUE(Matrix4x4f::CompareApproximately(projection, device.GetProjectionMatrix(), 1e-6f));
}

TEST_F(ImageFiltersTest, ASourceSampledUpsideDownFlipsV)
{
    Material& material = NewMaterial("Pass { SetTexture [_MainTex] { combine texture } }");
    RenderTexture& source = NewTexture(64, 32, kDepthFormatNone);
    // Only a device without OpenGL's texture conventions samples flipped.
    device.SetRendererInfo(0, false, false);
    struct Case
    {
        const char* name;
        bool flipped;
        std::vector<std::string> coordinates;
    } cases[] = {
        {"upright", false, {"0 0 0", "0 1 0", "1 1 0", "1 0 0"}},
        {"flipped", true, {"0 1 0", "0 0 0", "1 0 0", "1 1 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Marks the source as stored upside down or not. When it is, v becomes 1 - v at each
        // corner: the first goes from (0, 0) to (0, 1), while u and the vertex order stay as they
        // are.
        Texture::FixTexelHeightSign(source, c.flipped);
        device.ClearCalls();
        Blit(&source, nullptr, &material, 0, true);
        EXPECT_EQ(c.coordinates, Arguments("ImmediateTexCoordAll"));
        // The blit leaves its source set in the material's _MainTex.
        EXPECT_EQ(&source, material.GetTexture(FastPropertyName("_MainTex")));
    }

    // Multi-tap: one unit per offset, in texels of the source, v mirrored
    // with the flip; "_BlurOffsets" carries the first offset and the flip.
    const Vector2f offsets[2] = {Vector2f(2, 4), Vector2f(-16, 0)};
    device.ClearCalls();
    // The source is still marked as flipped from the last case of the loop, so the values below
    // are mirrored ones.
    BlitMultiTap(&source, nullptr, &material, 2, offsets);
    const std::vector<std::string> units = Arguments("ImmediateTexCoord");
    // Four corners with one coordinate for each of the two offsets make eight entries.
    ASSERT_EQ(8u, units.size());
    // The source is 64 by 32, so the offset (2, 4) is 2 / 64 = 0.03125 in u and 4 / 32 = 0.125 in
    // v. At the first corner v is then mirrored: 1 - 0.125 = 0.875.
    EXPECT_EQ("0 0.03125 0.875 0", units[0]);
    // The second offset, -16 texels in u, gives -16 / 64 = -0.25; its v of 0 is mirrored to 1.
    EXPECT_EQ("1 -0.25 1 0", units[1]);
    const ColorRGBAf blur = material.GetColor(FastPropertyName("_BlurOffsets"));
    // The offset is passed on in texels, not divided by the source's size.
    EXPECT_EQ(ColorRGBAf(2, 4, 0, 1), blur);
}

// Sharing the depth depends on the texture being the destination of the running stage. The other
// texture has the same size as the source but is not that destination, so it keeps its own depth.
TEST_F(ImageFiltersTest, ABlitIntoTheStageDestinationOfTheSameSizeSharesTheSourceDepth)
{
    Camera& camera = NewEffectCamera();
    RenderTexture& other = NewTexture(480, 320, kDepthFormat24);
    RenderTexture& smaller = NewTexture(240, 160, kDepthFormatNone);
    camera.AddImageFilter(Filter(&camera, true));
    // The device remembers just the last surfaces bound, so each pair is copied before the next
    // call replaces it.
    struct Bound
    {
        RenderSurfaceBase* color;
        RenderSurfaceBase* depth;
    };
    std::vector<Bound> bound;
    RenderTexture* first = nullptr;
    RenderTexture* second = nullptr;
    g_OnEffect = [&](RenderTexture* source, RenderTexture* destination) {
        first = source;
        second = destination;
        for (RenderTexture* texture : {destination, &other})
        {
            SetBlitTarget(texture, 0);
            bound.push_back({device.lastColor, device.lastDepth});
        }
    };
    RenderFrame(camera);
    ASSERT_EQ(2u, bound.size());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(second->GetColorSurfaceHandle(), bound[0].color);
    EXPECT_EQ(first->GetDepthSurfaceHandle(), bound[0].depth);
    // Without this check the comparison above would also hold if both depths were null.
    EXPECT_NE(nullptr, bound[0].depth);
    EXPECT_EQ(other.GetColorSurfaceHandle(), bound[1].color);
    EXPECT_EQ(other.GetDepthSurfaceHandle(), bound[1].depth);

    // Outside an effect the same texture is bound the ordinary way.
    SetBlitTarget(&smaller, 0);
    EXPECT_EQ(smaller.GetColorSurfaceHandle(), device.lastColor);
    EXPECT_EQ(smaller.GetDepthSurfaceHandle(), device.lastDepth);
}

TEST_F(ImageFiltersTest, WithoutUsableRenderTexturesTheChainIsSkippedWithOneMessage)
{
    Camera& camera = NewEffectCamera();
    camera.AddImageFilter(Filter(&camera));
    struct Case
    {
        const char* name;
        std::function<void()> breakIt;
    } cases[] = {
        {"switched off", [] { RenderTexture::SetEnabled(false); }},
        {"no npot targets", [] { gGraphicsCaps.npot = kNPOTNone; }},
    };
    // One capture spans both cases, four frames in all, so the single message expected at the end
    // means that neither a second frame nor a second cause repeats it.
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Either cause is enough on its own: the frame is 480 by 320, neither side a power of two,
        // so targets of that size need the npot support that the second case takes away.
        c.breakIt();
        RenderFrame(camera);
        RenderFrame(camera);
        EXPECT_TRUE(g_Calls.empty());
        EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
        EXPECT_EQ(nullptr, camera.GetCurrentTargetTexture());
        // Both switches are global, so they are put back after each case; otherwise the second
        // case would also run with render textures off, and later tests would inherit the change.
        RenderTexture::SetEnabled(true);
        gGraphicsCaps.npot = kNPOTFull;
    }
    EXPECT_EQ(1u, log.CountContaining("can't use image filters (npot-RT are not supported or RT are disabled completely)"));
}
