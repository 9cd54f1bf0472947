// A renderer's property block on the real OpenGL ES 2.0 device: three quads
// share one material whose colour is red, the middle one's block makes it
// blue. Drawn through a camera and read back with glReadPixels, each shows
// its own colour, and the shared material keeps red, in its sheet and in
// its stored values. Once for a fixed-function pass, once for a GLSL one.

#include "SceneQuadsGLES20TestContext.h"

#include "Runtime/PropertyNames/MaterialPropertyBlock.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace
{
const char* const kFixedFunctionTint =
    "Shader \"Test/Tint\" { Properties { _Color (\"Color\", Color) = (1, 0, 0, 1) } SubShader { Pass { Cull Off "
    "Lighting Off Color [_Color] } } }";
const char* const kGlslTint =
    "Shader \"Test/TintGLSL\" { Properties { _Color (\"Color\", Color) = (1, 0, 0, 1) } SubShader { Pass { Cull Off "
    "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n"
    "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n#endif\n\" } } } } }";

using PropertyBlockGLES20Test = SceneQuadsGLES20Test;

void ExpectRed(const Vector4f& value, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(1.0f, value.x);
    EXPECT_FLOAT_EQ(0.0f, value.y);
    EXPECT_FLOAT_EQ(0.0f, value.z);
    EXPECT_FLOAT_EQ(1.0f, value.w);
}
} // namespace

TEST_F(PropertyBlockGLES20Test, EachRendererShowsItsOwnColourAndTheSharedMaterialKeepsItsValue)
{
    const struct
    {
        const char* name;
        const char* shader;
    } kCases[] = {{"fixed function", kFixedFunctionTint}, {"GLSL", kGlslTint}};
    const FastPropertyName color("_Color");
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        GameObjectTestContext::ResetWorld();
        Material* shared = NewMaterial(c.shader);
        ASSERT_NE(nullptr, shared);
        NewQuad(Vector3f(-2, 0, 5), Quaternionf::identity, shared);
        ColorQuadRenderer& tinted = NewQuad(Vector3f(0, 0, 5), Quaternionf::identity, shared);
        NewQuad(Vector3f(2, 0, 5), Quaternionf::identity, shared);
        MaterialPropertyBlock block;
        block.AddVector(color, Vector4f(0, 0, 1, 1));
        // Names the pass does not read stay out of the material.
        block.AddFloat(FastPropertyName("_Unread"), 7.0f);
        tinted.SetPropertyBlock(block);
        Renderer::UpdateAllRenderers();

        Camera& camera = NewCameraAt(Vector3f(0, 0, 0));
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(2);
        // Twice: a second frame must find the material as it was.
        for (int frame = 0; frame < 2; ++frame)
        {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            ClearTo(0, 0, 0, 1);
            RenderAllCameras();
            const std::vector<uint8_t> pixels = Capture();
            ExpectNear(255, 0, 0, PixelAt(pixels, kWidth / 2 - 160, kHeight / 2), 3);
            ExpectNear(0, 0, 255, PixelAt(pixels, kWidth / 2, kHeight / 2), 3);
            ExpectNear(255, 0, 0, PixelAt(pixels, kWidth / 2 + 160, kHeight / 2), 3);
        }

        ExpectRed(shared->GetProperties().GetVector(color), "the sheet");
        ASSERT_EQ(1u, shared->GetSavedProperties().m_Colors.count(color));
        const ColorRGBAf stored = shared->GetSavedProperties().m_Colors.at(color);
        ExpectRed(Vector4f(stored.r, stored.g, stored.b, stored.a), "the stored value");
        EXPECT_FALSE(shared->IsChanged());
        EXPECT_FALSE(shared->GetProperties().HasProperty(FastPropertyName("_Unread")));
    }
}
