// End to end on the engine's OpenGL ES 2.0 device over Mesa: a material made
// from shader text sets its pass and a mesh is drawn through the immediate
// mesh drawing; the frame read back with glReadPixels must show exactly what
// the pass asks for.

#include "Runtime/Image/Image.h"
#include "Runtime/MeshDrawing/MeshDrawing.h"
#include "Runtime/Image/PngEncoder.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "opengles20/Support/GLCallRecorder.h"
#include "ShaderAssetTestContext.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>

using namespace ShaderAssetTestContext;

namespace
{
// Culling is off, so the winding of the quad does not matter, and the combiner passes the texture
// through unchanged, which allows an exact comparison of pixels.
const char kTexturedShader[] = "Shader \"T\" { Properties { _MainTex (\"Tex\", 2D) = \"white\" {} } "
                               "SubShader { Pass { Cull Off SetTexture [_MainTex] { combine texture } } } }";

// Corners in the order bottom left, bottom right, top left, top right. They span 0 to 1, the same
// range as the projection made in SetUp, so the quad fills the frame.
const Vector3f kUnitQuad[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

// A vertex program in the MVP's frame and a fragment colour (an
// expression, which may read uniforms declared in uniforms).
std::string ColorProgram(const char* color, const char* uniforms = "")
{
    // One text holds both stages, and the VERTEX or FRAGMENT define picks the part to compile. The
    // uniforms go into the fragment part only. The colour is pasted between the brackets of vec4,
    // so both four numbers and "_Color.rgb, 1.0" fit.
    return std::string("!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                       "#ifdef FRAGMENT\n") +
           uniforms + "void main() { gl_FragColor = vec4(" + color + "); }\n#endif\n";
}

std::string ExecutableFolder()
{
    char path[PATH_MAX] = {};
    // readlink writes no terminating zero and returns -1 on failure, so the string is built from
    // the returned length, with a failure giving an empty string.
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string folder(path, length > 0 ? (size_t)length : 0);
    // Keeps the trailing slash: "/a/b/test" becomes "/a/b/". With no slash found, npos + 1 wraps
    // to 0 and the result is empty, which makes the file name relative to the working directory.
    return folder.substr(0, folder.rfind('/') + 1);
}

class MaterialDrawTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        Matrix4x4f ortho, identity;
        // Maps x and y from 0 to 1 onto the whole viewport; the quad's z of 0 lies inside the
        // depth range of -1 to 1.
        ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
        identity.SetIdentity();
        Device().SetProjectionMatrix(ortho);
        Device().SetViewMatrix(identity);
    }
    void TearDown() override
    {
        // The keyword set is global, so a keyword enabled by one test would otherwise choose the
        // variant in the next. The shader assets go before the base fixture is torn down.
        SetShaderKeywordSet(0);
        DestroyShaderAssets();
        GLES20DeviceTest::TearDown();
    }

    // Pass 0 of the material, then the mesh at the identity.
    void Draw(Orrex::Material& material, Mesh& mesh)
    {
        // SetPass has to come first, since it puts the pass state on the device and returns the
        // channels that the mesh is drawn with. A failed assertion below leaves only this helper;
        // the calling test goes on.
        const ChannelAssigns* channels = material.SetPass(0);
        ASSERT_NE(nullptr, channels);
        Matrix4x4f identity;
        identity.SetIdentity();
        MeshDrawing::DrawNow(*channels, mesh, identity, 0, 0);
    }

    Texture2D& NewTwoByTwoTexture()
    {
        Texture2D* texture = NewTexture2DObject(kCreateObjectDefault, kMemTexture);
        texture->Reset();
        EXPECT_TRUE(texture->InitStorage(2, 2, kTexFormatRGBA32, 0, 1));
        // Bottom row first: red, green; then blue, white.
        const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        // This fills the texture's raw image data only; Apply has to follow so that the draw sees
        // the texels.
        std::memcpy(texture->GetRawImageData(), texels, sizeof(texels));
        // Nearest filtering keeps neighbouring texels from blending, so each pixel shows exactly
        // one of the four colours.
        texture->SetFilterMode(kTexFilterNearest);
        texture->Apply(false, false);
        return *texture;
    }
};

TEST_F(MaterialDrawTest, ATexturedPassShowsTheFourTexelsExactly)
{
    Orrex::Material& material = NewMaterial(kTexturedShader);
    EXPECT_TRUE(material.GetShader()->IsSupported());
    Texture2D& texture = NewTwoByTwoTexture();
    material.SetTexture(FastPropertyName("_MainTex"), &texture);
    EXPECT_EQ(&texture, material.GetTexture(FastPropertyName("_MainTex")));

    // Cleared to alpha 0 while every texel has alpha 255, so a pixel the quad misses can't pass as
    // a drawn one.
    ClearTo(0.0f, 0.0f, 0.0f, 0.0f);
    Draw(material, NewQuad(kUnitQuad));
    std::vector<uint8_t> frame = Capture();

    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            int tx, ty;
            TexelUnderPixel(x, y, 2, 2, &tx, &ty);
            // Spells out the texel table by position: (0,0) red, (1,0) green, (0,1) blue, (1,1)
            // white. For tx = 1 and ty = 0 the three choices give 0, 255, 0.
            const Pixel expected = {ty == 0 ? (tx == 0 ? 255 : 0) : (tx == 0 ? 0 : 255),
                                    ty == 0 ? (tx == 0 ? 0 : 255) : (tx == 0 ? 0 : 255),
                                    ty == 0 ? 0 : 255, 255};
            // The counter goes up only on a mismatch, because && stops at a matching pixel. All
            // mismatches are counted but only the first five are printed.
            if (!(PixelAt(frame, x, y) == expected) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << PixelAt(frame, x, y) << " instead of "
                              << expected;
        }
    EXPECT_EQ(0, wrong);
    // The corners are compared with written-out colours as well, so this part does not depend on
    // TexelUnderPixel.
    EXPECT_EQ((Pixel{255, 0, 0, 255}), PixelAt(frame, 0, 0));
    EXPECT_EQ((Pixel{0, 255, 0, 255}), PixelAt(frame, kWidth - 1, 0));
    EXPECT_EQ((Pixel{0, 0, 255, 255}), PixelAt(frame, 0, kHeight - 1));
    EXPECT_EQ((Pixel{255, 255, 255, 255}), PixelAt(frame, kWidth - 1, kHeight - 1));

    // Read back bottom row first; the file has the top row first.
    ImageView image(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, frame.data());
    const std::string path = ExecutableFolder() + "MaterialDraw.png";
    // An image left by an earlier run is removed, so the access check below can only succeed on a
    // file written now.
    unlink(path.c_str());
    EXPECT_TRUE(EncodeImageToPngFile(image, path));
    EXPECT_EQ(0, access(path.c_str(), R_OK));
}

TEST_F(MaterialDrawTest, ABrokenTextIsUnsupportedAndDrawsMagentaOnBothSides)
{
    // Capturing surrounds the creation of the material, because the message about the unsupported
    // shader is printed during it.
    testing::internal::CaptureStdout();
    Orrex::Material& material = NewMaterial("Shader \"Broken\" { SubShader { } }");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("Unsupported: Broken\n")) << output;
    EXPECT_FALSE(material.GetShader()->IsSupported());
    // The unsupported shader still offers one pass, which is what lets Draw call SetPass(0) and
    // show the magenta.
    EXPECT_EQ(1, material.GetPassCount());

    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    Draw(material, NewQuad(kUnitQuad, true));
    EXPECT_EQ((Pixel{255, 0, 255, 255}), ReadPixel(kWidth / 2, kHeight / 2));
    EXPECT_EQ((Pixel{255, 0, 255, 255}), ReadPixel(3, kHeight - 3));
}

TEST_F(MaterialDrawTest, AProgramPassDrawsItsColourAndAKeywordSwitchesTheVariant)
{
    // Two variants of one program that differ in their keyword set: red for no keyword, green for
    // SPOT.
    const std::string text = "Shader \"P\" { SubShader { Pass { Cull Off Program \"vp\" { "
                             "SubProgram \"gles \" { Keywords { } \"" + ColorProgram("1.0, 0.0, 0.0, 1.0") + "\" } "
                             "SubProgram \"gles \" { Keywords { \"SPOT\" } \"" + ColorProgram("0.0, 1.0, 0.0, 1.0") +
                             "\" } } } } }";
    Orrex::Material& material = NewMaterial(text);
    ASSERT_TRUE(material.GetShader()->IsSupported());
    Mesh& quad = NewQuad(kUnitQuad);

    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    Draw(material, quad);
    EXPECT_EQ(kRed, ReadPixel(kWidth / 2, kHeight / 2));

    // The material itself is not touched. The SetPass inside the next Draw has to notice the
    // global keyword and switch variants.
    EnableShaderKeyword(GetShaderKeyword("SPOT"));
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    Draw(material, quad);
    EXPECT_EQ(kGreen, ReadPixel(kWidth / 2, kHeight / 2));
}

TEST_F(MaterialDrawTest, OnOpenGLES20OnlyTheGlesSubProgramIsKept)
{
    // The "opengl " entry stands first and draws red, so choosing by position instead of by
    // platform name would show up in the frame.
    const std::string text = "Shader \"G\" { SubShader { Pass { Cull Off Program \"vp\" { "
                             "SubProgram \"opengl \" { \"" + ColorProgram("1.0, 0.0, 0.0, 1.0") + "\" } "
                             "SubProgram \"gles \" { \"" + ColorProgram("0.0, 1.0, 0.0, 1.0") + "\" } } } } }";
    Orrex::Material& material = NewMaterial(text);
    ASSERT_TRUE(material.GetShader()->IsSupported());
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    Draw(material, NewQuad(kUnitQuad));
    EXPECT_EQ(kGreen, ReadPixel(kWidth / 2, kHeight / 2));
}

TEST_F(MaterialDrawTest, InLinearSpaceTheProgramReceivesTheLinearColour)
{
    const int previousSpace = GetActiveColorSpace();
    SetActiveColorSpace(kLinearColorSpace);
    const std::string text = "Shader \"L\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) } SubShader { Pass { "
                             "Cull Off Program \"vp\" { SubProgram \"gles \" { \"" +
                             ColorProgram("_Color.rgb, 1.0", "uniform mediump vec4 _Color;\n") + "\" } } } } }";
    Orrex::Material& material = NewMaterial(text);
    ASSERT_TRUE(material.GetShader()->IsSupported());
    const FastPropertyName color("_Color");
    material.SetColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    Mesh& quad = NewQuad(kUnitQuad);
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    std::vector<RecordedGLCall> uniforms;
    {
        // The recorder lives just for the draw, and its calls are copied out before it goes, so
        // the search below sees no other uniform uploads.
        GLCallRecorder recorder;
        Draw(material, quad);
        uniforms = recorder.Find("glUniform4fv");
    }
    // The sRGB curve at one half: (0.555 / 1.055) to the power 2.4 is about 0.214.
    const float linearHalf = std::pow((0.5f + 0.055f) / 1.055f, 2.4f);
    bool sent = false;
    // One matching call is enough, as other vectors may be uploaded too. The red component must be
    // converted, while the alpha stays at 0.5.
    for (const RecordedGLCall& call : uniforms)
        sent = sent || (call.args.size() == 5 && std::fabs(call.args[1] - linearHalf) < 1e-6 &&
                        std::fabs(call.args[4] - 0.5) < 1e-6);
    EXPECT_TRUE(sent) << uniforms.size() << " glUniform4fv calls, none with the linear colour";
    const Pixel pixel = ReadPixel(kWidth / 2, kHeight / 2);
    // About 0.214 * 255 = 55 in the frame; an unconverted 0.5 would give about 128.
    EXPECT_NEAR(linearHalf * 255.0f, pixel.r, 1.0f);
    // GetColor converts back, so the caller reads the value it set and not the linear one.
    EXPECT_NEAR(0.5f, material.GetColor(color).r, 1e-5f);
    SetActiveColorSpace(previousSpace);
}
} // namespace
