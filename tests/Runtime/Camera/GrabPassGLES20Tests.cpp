// Grab passes on the real OpenGL ES 2.0 device: the frame is copied into a
// pool texture for the current camera and a later pass samples it. Each
// case clears to a colour, grabs, clears to another and draws a full-screen
// quad that shows the grab; read back with glReadPixels.

#include "CameraGLES20TestContext.h"

#include "External/shaderlang/GrabPass.h"
#include "Runtime/Camera/GrabPassTextures.h"
#include "Runtime/Texture/RenderBufferManager.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"

#include <string>

namespace
{
// A grab pass (named when name is not empty), then a pass showing the
// grabbed texture at each fragment's place on the screen.
std::string GrabShader(const std::string& name)
{
    const std::string texture = name.empty() ? "_GrabTexture" : name;
    const std::string grab = name.empty() ? "GrabPass { }" : "GrabPass { \"" + name + "\" }";
    return "Shader \"Test/Grab\" { SubShader { " + grab +
           " Pass { Cull Off ZTest Always Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
           "#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
           "void main() { gl_Position = _glesVertex; }\n#endif\n"
           "#ifdef FRAGMENT\nuniform sampler2D " +
           texture + ";\nvoid main() { gl_FragColor = texture2D(" + texture +
           ", gl_FragCoord.xy / vec2(480.0, 320.0)); }\n#endif\n\" } } } } }";
}

class GrabPassGLES20Test : public CameraGLES20Test
{
protected:
    void SetUp() override
    {
        CameraGLES20Test::SetUp();
        CreateRenderBufferManager();
        InstallGrabPassTextures();
        Orrex::GameObject& cameraObject = GameObjectTestContext::NewGameObject("Camera");
        camera = static_cast<Camera*>(&GameObjectTestContext::Add(cameraObject, ClassID::Camera));
        GetRenderManager().SetCurrentCamera(camera);
    }
    void TearDown() override
    {
        // The pool's textures go while the device is still there.
        ShaderLang::ReleaseGrabTextures();
        DestroyRenderBufferManager();
        CameraGLES20Test::TearDown();
    }

    void Grab()
    {
        Device().SetViewport(0, 0, kWidth, kHeight);
        EXPECT_EQ(nullptr, material->SetPass(0));
    }
    // Black first, so that only the grabbed texture can give the colour.
    Pixel ShowGrab()
    {
        ClearTo(0, 0, 0, 1);
        const ChannelAssigns* channels = material->SetPass(1);
        EXPECT_NE(nullptr, channels);
        Device().ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
            Device().ImmediateVertex(c[0], c[1], 0);
        Device().ImmediateEnd();
        return PixelAt(Capture(), kWidth / 2, kHeight / 2);
    }
    static void ExpectNear(const Pixel& expected, const Pixel& actual)
    {
        EXPECT_NEAR(expected.r, actual.r, 2) << actual;
        EXPECT_NEAR(expected.g, actual.g, 2) << actual;
        EXPECT_NEAR(expected.b, actual.b, 2) << actual;
    }

    Camera* camera = nullptr;
};
} // namespace

TEST_F(GrabPassGLES20Test, AnUnnamedGrabCopiesTheFrameEveryTimeItIsDrawn)
{
    material = Material::CreateFromShaderText(GrabShader(""), 0);
    ASSERT_NE(nullptr, material);
    ASSERT_TRUE(material->GetShader()->IsSupported());

    ClearTo(0.2f, 0.6f, 0.4f, 1);
    Grab();
    // Eye positions map through the camera's projection into 0..1.
    const ShaderLang::TexEnv* env = ShaderLang::GetGlobalProperties()->GetTexEnv(FastPropertyName("_GrabTexture"));
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(kTexGenEyeLinear, env->GetTexGen());
    Matrix4x4f toTexture;
    toTexture.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
    toTexture.Get(0, 3) = toTexture.Get(1, 3) = toTexture.Get(2, 3) = 0.5f;
    Matrix4x4f expected;
    MultiplyMatrices4x4(&toTexture, &camera->GetProjectionMatrix(), &expected);
    EXPECT_TRUE(Matrix4x4f::CompareApproximately(expected, env->GetMatrix(), 1e-6f));
    ExpectNear(Pixel{51, 153, 102, 255}, ShowGrab());

    ClearTo(1, 0, 0, 1);
    Grab();
    ClearTo(0, 0, 1, 1);
    Grab();
    ExpectNear(Pixel{0, 0, 255, 255}, ShowGrab());
    // One shared texture at a time: each grab gave the previous one back.
    EXPECT_EQ(1u, GetRenderBufferManager().GetTakenCount());
    ShaderLang::ReleaseGrabTextures();
    EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
}

TEST_F(GrabPassGLES20Test, ANamedGrabCopiesOnceAFrameUntilTheTexturesGoBack)
{
    material = Material::CreateFromShaderText(GrabShader("_Behind"), 0);
    ASSERT_NE(nullptr, material);

    ClearTo(0.2f, 0.6f, 0.4f, 1);
    Grab();
    ClearTo(1, 0, 0, 1);
    Grab();
    ExpectNear(Pixel{51, 153, 102, 255}, ShowGrab());
    EXPECT_EQ(1u, GetRenderBufferManager().GetTakenCount());

    // The render loop's clean-up: the next frame grabs again.
    ShaderLang::ReleaseGrabTextures();
    ClearTo(1, 0, 0, 1);
    Grab();
    ExpectNear(Pixel{255, 0, 0, 255}, ShowGrab());
}

TEST_F(GrabPassGLES20Test, WithoutACurrentCameraOrRenderTexturesNothingIsGrabbed)
{
    material = Material::CreateFromShaderText(GrabShader(""), 0);
    ASSERT_NE(nullptr, material);
    GetRenderManager().SetCurrentCamera(nullptr);
    ClearTo(1, 0, 0, 1);
    Grab();
    EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());

    RenderTexture::SetEnabled(false);
    EXPECT_FALSE(ShaderLang::AreRenderTexturesEnabled());
    RenderTexture::SetEnabled(true);
    EXPECT_TRUE(ShaderLang::AreRenderTexturesEnabled());
}
