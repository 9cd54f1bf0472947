// A camera's image effects on the real OpenGL ES 2.0 device: native effects
// that invert their source through a material, chained one to three deep,
// and the screen read back with glReadPixels.

#include "CameraGLES20TestContext.h"

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Texture/RenderBufferManager.h"

#include <string>

namespace
{
// The camera clears to a solid colour and runs a chain of effects that each write one minus the
// source colour. An odd number of effects must therefore show the inverse on the screen and an
// even number the original. The material is shared through a global set up by the fixture, and
// each case builds a new camera, renders a frame and reads the pixels back.
const char* const kInvertShader =
    "Shader \"Test/Invert\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } SubShader { Pass { Cull Off "
    "ZTest Always ZWrite Off Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
    "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
    "uniform highp mat4 glstate_matrix_mvp;\nvarying highp vec2 uv;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying highp vec2 uv;\n"
    "void main() { gl_FragColor = vec4(vec3(1.0) - texture2D(_MainTex, uv).rgb, 1.0); }\n#endif\n\" } } } } }";

// An effect is a plain function that gets no material, so InvertEffect takes it from here. It
// points to the fixture's material and is valid only between SetUp and TearDown.
Orrex::Material* g_Invert = nullptr;

void InvertEffect(Object*, RenderTexture* source, RenderTexture* destination)
{
    // Pass -1 draws every pass of the material; this shader has one.
    Blit(source, destination, g_Invert, -1, true);
}

class ImageEffectGLES20Test : public CameraGLES20Test
{
protected:
    void SetUp() override
    {
        CameraGLES20Test::SetUp();
        CreateRenderBufferManager();
        material = Orrex::Material::CreateFromShaderText(kInvertShader, 0);
        g_Invert = material;
    }
    void TearDown() override
    {
        // The camera and its effects go before the pool they take textures from.
        GameObjectTestContext::ResetWorld();
        DestroyRenderBufferManager();
        g_Invert = nullptr;
        CameraGLES20Test::TearDown();
    }
};
} // namespace

TEST_F(ImageEffectGLES20Test, ANativeEffectInvertsTheCamerasImage)
{
    ASSERT_NE(nullptr, material);
    ASSERT_TRUE(material->GetShader()->IsSupported());
    struct Case
    {
        int effects;
        // The background (0.2, 0.6, 0.4) is (51, 153, 102) in bytes, and its inverse is (204, 102,
        // 153).
        Pixel expected;
    } cases[] = {{1, {204, 102, 153, 255}}, {2, {51, 153, 102, 255}}, {3, {204, 102, 153, 255}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.effects << " effects");
        // Removes the previous case's camera, so that just one camera renders.
        GameObjectTestContext::ResetWorld();
        Camera& camera = static_cast<Camera&>(Add(NewGameObject("Camera"), ClassID::Camera));
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.6f, 0.4f, 1));
        for (int i = 0; i < c.effects; ++i)
            camera.AddImageFilter(ImageFilter{&camera, &InvertEffect, false, false});
        // Black matches neither expected colour, so a chain that never reaches the screen fails.
        ClearTo(0, 0, 0, 1);
        RenderAllCameras();
        const std::vector<uint8_t> frame = Capture();
        // Two opposite corners and the middle show that the image covers the screen, not just its
        // centre.
        for (const auto& at : {std::make_pair(1, 1), std::make_pair(kWidth / 2, kHeight / 2),
                               std::make_pair(kWidth - 2, kHeight - 2)})
        {
            const Pixel p = PixelAt(frame, at.first, at.second);
            SCOPED_TRACE(testing::Message() << "pixel (" << at.first << ", " << at.second << ") is " << p);
            EXPECT_NEAR(c.expected.r, p.r, 2);
            EXPECT_NEAR(c.expected.g, p.g, 2);
            EXPECT_NEAR(c.expected.b, p.b, 2);
        }
        EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
    }
}
