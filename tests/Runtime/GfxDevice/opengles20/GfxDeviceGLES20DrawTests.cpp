/*
 * Draws small triangles through the ES2 device and checks the outcome by the pixels read back and
 * by the uniform values in GL's current program. The usual path is to set device state, clear,
 * draw through immediate mode or a vertex buffer, then read. Uniform checks need a draw before
 * them, because the draw is what binds the generated program and fills in its values. Other checks
 * cover frame statistics, the number of generated programs and the fence that paces presents.
 */
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TextureStage.h"
#include "Runtime/Shaders/PassState.h"
#include "Support/EGLSyncInspection.h"
#include "Support/TestMeshes.h"
#include "Support/TestTexture.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

#include <cmath>
#include <cstring>

namespace
{
const Pixel kWhite = {255, 255, 255, 255};
const Pixel kOpaqueRed = {255, 0, 0, 255};

// The uniform's value in the program the device bound last.
std::vector<float> UniformValue(const char* name, int components)
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    GLint location = glGetUniformLocation((GLuint)program, name);
    // Sixteen floats hold the largest float uniform, a 4 x 4 matrix, because glGetUniformfv writes
    // the uniform's whole size whatever the caller asked for. The odd fill value survives when the
    // name is not an active uniform, so a missing uniform fails its comparison instead of passing
    // as zero.
    std::vector<float> values(16, -12345.0f);
    if (location >= 0)
        glGetUniformfv((GLuint)program, location, values.data());
    values.resize(components);
    return values;
}

void ExpectVector(const std::vector<float>& actual, float x, float y, float z, float w, float tolerance = 1e-5f)
{
    ASSERT_EQ(4u, actual.size());
    EXPECT_NEAR(x, actual[0], tolerance);
    EXPECT_NEAR(y, actual[1], tolerance);
    EXPECT_NEAR(z, actual[2], tolerance);
    EXPECT_NEAR(w, actual[3], tolerance);
}

// A 1 x 1 texture of one colour, uploaded through the device with point filtering.
class OneTexelTexture : public TestTexture
{
public:
    // A single texel gives the same colour at any coordinate, so tests can draw without passing
    // texture coordinates. rgba must hold four bytes.
    explicit OneTexelTexture(const uint8_t rgba[4]) : TestTexture(kTexDim2D, 1, 1)
    {
        std::memcpy(GetRawImageData(), rgba, 4);
        SetFilterMode(kTexFilterNearest);
        UploadToDevice(false);
    }
};

class GLES20DrawTest : public GLES20DeviceTest
{
protected:
    // With identity transforms the corners fall at a quarter and three quarters of the target's
    // width and height, so the centre pixel is covered. Only positions are sent; the colour comes
    // from the device's current colour.
    void DrawTriangle(float z = 0.0f)
    {
        Device().ImmediateBegin(kPrimitiveTriangles);
        Device().ImmediateVertex(-0.5f, -0.5f, z);
        Device().ImmediateVertex(0.5f, -0.5f, z);
        Device().ImmediateVertex(0.0f, 0.5f, z);
        Device().ImmediateEnd();
    }
};
} // namespace

TEST_F(GLES20DrawTest, CreationPrintsItsLineAndSetsTheRendererFacts)
{
    // The capability probe prints its lines first.
    const std::string line = "Creating OpenGLES2.0 graphics device\n";
    const std::string& output = DeviceCreationOutput();
    ASSERT_GE(output.size(), line.size());
    EXPECT_EQ(line, output.substr(output.size() - line.size()));
    EXPECT_EQ(kGfxRendererOpenGLES20, Device().GetRenderer());
    EXPECT_TRUE(Device().UsesOpenGLTextureCoords());
    EXPECT_FALSE(Device().UsesHalfTexelOffset());
    // The fixture has already begun a frame, so the tests here clear and draw straight away.
    EXPECT_TRUE(Device().IsInsideFrame());
}

TEST_F(GLES20DrawTest, ClearReadsBackAsTheClearColourEverywhere)
{
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    std::vector<uint8_t> pixels = Capture();
    // Mismatches are counted and checked once, so a wrong clear gives one failure instead of one
    // per pixel.
    size_t wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            wrong += PixelAt(pixels, x, y) == kOpaqueRed ? 0 : 1;
    EXPECT_EQ(0u, wrong);
    Device().PresentFrame();
}

// The drawable's swap does not wait for llvmpipe: the present itself keeps
// one frame at most in flight (GLESFence).
TEST_F(GLES20DrawTest, EachPresentWaitsForTheFramePresentedBefore)
{
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    Device().PresentFrame();
    // The handle is copied because the second present puts a new fence in its place. Afterwards
    // the test only asks whether it still exists.
    void* first = Device().GetFrameFence().sync;
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(EGLSyncExists(first));
    ClearTo(0.0f, 1.0f, 0.0f, 1.0f);
    Device().PresentFrame();
    EXPECT_FALSE(EGLSyncExists(first)) << "waited for and deleted";
    EXPECT_TRUE(EGLSyncExists(Device().GetFrameFence().sync));
}

TEST_F(GLES20DrawTest, WhiteTriangleThroughImmediateModeAndTheFixedFunctionProgram)
{
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Device().SetColor(white);
    DrawTriangle();

    std::vector<uint8_t> pixels = Capture();
    EXPECT_EQ(kWhite, PixelAt(pixels, kWidth / 2, kHeight / 2));
    EXPECT_EQ(kWhite, PixelAt(pixels, kWidth / 2, kHeight / 4 + 2));
    EXPECT_EQ(kOpaqueRed, PixelAt(pixels, 5, 5));
    EXPECT_EQ(kOpaqueRed, PixelAt(pixels, kWidth - 5, kHeight - 5));
    // The triangle's top corner is at three quarters of the height.
    EXPECT_EQ(kOpaqueRed, PixelAt(pixels, kWidth / 2, kHeight * 3 / 4 + 3));

    const GfxDeviceStats& stats = Device().GetFrameStats();
    EXPECT_EQ(1, stats.drawCalls);
    EXPECT_EQ(1, stats.triangles);
    EXPECT_EQ(3, stats.vertices);
    FixedFunctionCacheSizes sizes = GetFixedFunctionCacheSizes();
    EXPECT_EQ(1u, sizes.programs);
}

TEST_F(GLES20DrawTest, WorldViewAndProjectionPlaceTheTriangle)
{
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Device().SetColor(white);
    Matrix4x4f view, world;
    view.SetTranslate(Vector3f(0.5f, 0.0f, 0.0f));
    world.SetScale(Vector3f(0.5f, 0.5f, 1.0f));
    // The view goes first because SetViewMatrix resets the world matrix to identity; the other
    // order would lose the scale.
    Device().SetViewMatrix(view);
    Device().SetWorldMatrix(world);
    DrawTriangle();

    // Half the size and moved right by a quarter of the width.
    std::vector<uint8_t> pixels = Capture();
    // The base corners' x of -0.5 and 0.5 is halved, then moved to 0.25 and 0.75, centred on 0.5.
    // In window terms that is (0.5 + 1) / 2, or three quarters of the width.
    EXPECT_EQ(kWhite, PixelAt(pixels, kWidth * 3 / 4, kHeight / 2));
    EXPECT_EQ(kOpaqueRed, PixelAt(pixels, kWidth / 2 - 10, kHeight / 2));
}

TEST_F(GLES20DrawTest, LightUniformsCarryViewSpaceValues)
{
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    // The view is in place before the lights are given, so their positions can be taken into view
    // space. The spot at (1, 1, 1) is expected at (2, 3, 4), while the directional light, with w =
    // 0, ignores the translation.
    Device().SetViewMatrix(view);

    GfxVertexLight directional = {};
    directional.position[0] = 0.0f;
    directional.position[1] = 0.0f;
    directional.position[2] = 1.0f;
    directional.color[0] = 0.5f;
    directional.color[1] = 0.25f;
    directional.color[2] = 1.0f;
    directional.color[3] = 1.0f;
    directional.type = kLightDirectional;
    Device().SetLight(0, directional);

    GfxVertexLight spot = {};
    spot.position[0] = 1.0f;
    spot.position[1] = 1.0f;
    spot.position[2] = 1.0f;
    spot.spotDirection[2] = -1.0f;
    spot.color[0] = spot.color[1] = spot.color[2] = spot.color[3] = 1.0f;
    spot.quadAtten = 0.25f;
    spot.spotAngle = 60.0f;
    spot.type = kLightSpot;
    Device().SetLight(1, spot);

    GfxVertexLight point = spot;
    point.spotAngle = 0.0f;
    point.type = kLightPoint;
    Device().SetLight(2, point);
    Device().DisableLights(3);

    const float ambient[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    Device().SetAmbient(ambient);
    // The generated program must use lighting for the light and material uniforms to be active; an
    // inactive name would return the fill value.
    Device().SetFFLighting(true, true, kColorMatDisabled);
    const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Device().SetMaterial(one, one, one, one, 0.5f);
    Device().DisableFog();

    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    DrawTriangle();

    ExpectVector(UniformValue("orrex_LightColor0", 4), 0.5f, 0.25f, 1.0f, 1.0f);
    // A directional light points at the light: the negated view-space direction.
    ExpectVector(UniformValue("orrex_LightPosition0", 4), 0.0f, 0.0f, -1.0f, 0.0f);
    ExpectVector(UniformValue("glstate_light0_spotDirection", 4), 0.0f, 0.0f, 1.0f, 0.0f);
    ExpectVector(UniformValue("orrex_LightAtten0", 4), -1.0f, 1.0f, 0.0f, 0.0f);

    ExpectVector(UniformValue("orrex_LightPosition1", 4), 2.0f, 3.0f, 4.0f, 1.0f);
    ExpectVector(UniformValue("glstate_light1_spotDirection", 4), 0.0f, 0.0f, 1.0f, 0.0f);
    float cosHalf = std::cos(30.0f * 3.14159265f / 180.0f);
    float falloff = 1.0f / (std::cos(15.0f * 3.14159265f / 180.0f) - cosHalf);
    // The 60 degrees are the full cone: cosHalf is about 0.866 and falloff about 1 / (0.966 -
    // 0.866), or 10.01. Dividing by so small a difference magnifies float rounding, hence the
    // wider tolerance.
    ExpectVector(UniformValue("orrex_LightAtten1", 4), cosHalf, falloff, 0.25f, 0.0f, 1e-4f);

    // A light without a cone gets -1 and 1 in place of the two cone terms, and keeps only its
    // quadratic attenuation.
    ExpectVector(UniformValue("orrex_LightAtten2", 4), -1.0f, 1.0f, 0.25f, 0.0f);
    // The unused fourth light is black at (0, 0, 1, 0).
    ExpectVector(UniformValue("orrex_LightColor3", 4), 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectVector(UniformValue("orrex_LightPosition3", 4), 0.0f, 0.0f, 1.0f, 0.0f);

    ExpectVector(UniformValue("_glesLightModel.ambient", 4), 0.1f, 0.2f, 0.3f, 1.0f);
    ExpectVector(UniformValue("_glesFrontMaterial.diffuse", 4), 1.0f, 1.0f, 1.0f, 1.0f);
    // Shininess is scaled by 128, so 0.5 becomes 64.
    EXPECT_NEAR(64.0f, UniformValue("_glesFrontMaterial.shininess", 1)[0], 1e-4f);
}

TEST_F(GLES20DrawTest, NormalMatrixIsTheUpperLeftOfWorldViewRescaledOnlyForUniformScale)
{
    // Every upper-left element different, so a misplaced element shows.
    const float world[16] = {1.0f, 2.0f, 3.0f, 0.0f, 4.0f, 5.0f, 6.0f, 0.0f,
                             7.0f, 8.0f, 9.5f, 0.0f, 0.1f, 0.2f, 0.3f, 1.0f};
    Device().SetViewMatrix(Matrix4x4f::identity);
    Device().SetWorldMatrix(Matrix4x4f(world));
    GfxVertexLight light = {};
    light.position[2] = 1.0f;
    light.color[0] = light.color[1] = light.color[2] = light.color[3] = 1.0f;
    light.type = kLightDirectional;
    Device().SetLight(0, light);
    Device().DisableLights(1);
    Device().SetFFLighting(true, false, kColorMatDisabled);
    Device().SetInverseScale(0.5f);

    struct Case
    {
        NormalizationMode mode;
        // The factor expected on the matrix. The inverse scale of 0.5 set above enters only with
        // kNormalizationScale.
        float scale;
    } cases[] = {{kNormalizationDisabled, 1.0f}, {kNormalizationScale, 0.5f}, {kNormalizationFull, 1.0f}};
    // Where the upper-left 3 x 3 block sits in the 16 floats; every fourth element is skipped. For
    // i = 8 the source is world[10] = 9.5, which becomes 4.75 when the scale applies.
    const int kUpperLeft[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        Device().SetNormalizationBackface(c.mode, false);
        DrawTriangle();
        std::vector<float> normal = UniformValue("_glesNormalMatrix", 9);
        for (int i = 0; i < 9; ++i)
            EXPECT_FLOAT_EQ(world[kUpperLeft[i]] * c.scale, normal[i]) << "element " << i;
    }
}

TEST_F(GLES20DrawTest, FogUniformsCarryTheFactorsOfEachMode)
{
    struct Case
    {
        const char* name;
        FogMode mode;
        float start, end, density;
        // Linear fog is z * distance + w, with z = -1 / (end - start) and w = end / (end - start):
        // for 10 to 30 that gives 1 at distance 10 and 0 at 30. A range as narrow as 0.00001 gives
        // zeros rather than a huge quotient, and the exponential modes leave both at zero.
        float z, w;
    } cases[] = {
        {"linear", kFogLinear, 10.0f, 30.0f, 0.5f, -1.0f / 20.0f, 30.0f / 20.0f},
        {"linear without a range", kFogLinear, 5.0f, 5.00001f, 0.5f, 0.0f, 0.0f},
        {"exponential", kFogExp, 10.0f, 30.0f, 0.5f, 0.0f, 0.0f},
        {"exponential squared", kFogExp2, 10.0f, 30.0f, 0.25f, 0.0f, 0.0f},
    };
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Device().SetColor(white);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FogParams fog;
        fog.mode = c.mode;
        fog.color[0] = 0.0f;
        fog.color[1] = 0.5f;
        fog.color[2] = 1.0f;
        fog.color[3] = 1.0f;
        fog.start = c.start;
        fog.end = c.end;
        fog.density = c.density;
        Device().EnableFog(fog);
        DrawTriangle();
        // x and y follow the density in every case, linear included: a density of 0.5 gives about
        // 0.6006 and 0.7213.
        ExpectVector(UniformValue("_glesFogParams", 4), c.density * 1.2011224f, c.density * 1.442695f, c.z, c.w);
        ExpectVector(UniformValue("_glesFogColor", 4), 0.0f, 0.5f, 1.0f, 1.0f);
    }
}

TEST_F(GLES20DrawTest, LinearFogMixesTheFogColourByDepth)
{
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Device().SetColor(white);
    FogParams fog = {kFogLinear, {0.0f, 0.0f, 1.0f, 1.0f}, 0.0f, 1.0f, 0.0f};
    Device().EnableFog(fog);
    // Fog is computed per vertex from the eye distance: a tiny triangle half
    // way into a 0..1 fog range, scaled back up by the projection, comes out
    // half white, half blue.
    Matrix4x4f view, world, projection;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -0.5f));
    // Shrinking keeps the corners at nearly one distance. At full size a corner would be
    // sqrt(0.75), about 0.87, from the eye and get far more fog; at a hundredth it is about
    // 0.50005 away.
    world.SetScale(Vector3f(0.01f, 0.01f, 1.0f));
    projection.SetScale(Vector3f(100.0f, 100.0f, 1.0f));
    Device().SetViewMatrix(view);
    Device().SetWorldMatrix(world);
    Device().SetProjectionMatrix(projection);
    DrawTriangle(0.0f);
    Pixel centre = PixelAt(Capture(), kWidth / 2, kHeight / 2);
    // White and the blue fog mix half and half, so red and green end near 127.5. Blue is 255 in
    // both colours.
    EXPECT_NEAR(128, centre.r, 2);
    EXPECT_NEAR(128, centre.g, 2);
    EXPECT_EQ(255, centre.b);
}

TEST_F(GLES20DrawTest, VertexBuffersDrawWithOrWithoutVertexColours)
{
    TriangleMesh mesh;
    GLES2VBO* colored = static_cast<GLES2VBO*>(Device().CreateVBO());
    colored->SetVertexData(mesh.Vertices(kShaderChannelMaskVertex | kShaderChannelMaskColor));
    colored->SetIndexData(mesh.Indices());
    GLES2VBO* plain = static_cast<GLES2VBO*>(Device().CreateVBO());
    plain->SetVertexData(mesh.Vertices(kShaderChannelMaskVertex));
    plain->SetIndexData(mesh.Indices());
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // Green differs from the red of the mesh's vertices, so the pixel tells which colour the draw
    // used.
    Device().SetColor(green);

    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    colored->DrawIndexed(channels, 0, 3, kVBOTopologyTriangles, 1, 0, 3, 0);
    EXPECT_EQ(kOpaqueRed, ReadPixel(kWidth / 2, kHeight / 2));
    // Without a colour channel the constant colour stands in.
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    plain->DrawIndexed(channels, 0, 3, kVBOTopologyTriangles, 1, 0, 3, kShaderChannelMaskColor);
    EXPECT_EQ((Pixel{0, 255, 0, 255}), ReadPixel(kWidth / 2, kHeight / 2));
    // Whether the colour comes from the vertices or from the constant changes the generated
    // program, so the two draws leave two in the cache.
    EXPECT_EQ(2u, GetFixedFunctionCacheSizes().programs);

    Device().DeleteVBO(colored);
    Device().DeleteVBO(plain);
    EXPECT_EQ(0, Device().GetVBOCount());
}

TEST_F(GLES20DrawTest, TextureStagesCombineTheirTextureWithThePreviousColour)
{
    const uint8_t blue[4] = {0, 0, 255, 255};
    OneTexelTexture texture(blue);
    // Released by hand at the end of the test, while the texture it refers to is still alive.
    ShaderLang::PropertySheet* sheet = ORREX_NEW(ShaderLang::PropertySheet, kMemRenderer)();
    FastPropertyName mainTex("_MainTex");
    sheet->SetTexture(mainTex, &texture);

    struct Case
    {
        const char* name;
        uint32_t color;
        uint32_t alpha;
        // With a white previous colour and a blue texture, the sum saturates to white and the
        // product stays blue, the same as the plain replace. Alpha is 255 throughout because the
        // texture, previous and constant alpha are all 1.
        Pixel expected;
    } cases[] = {
        {"replace by the texture", 0x01010000, 0x01050004, {0, 0, 255, 255}},
        {"texture plus previous", 0x01010200, 0x01050004, {255, 255, 255, 255}},
        {"texture times previous", 0x01010100, 0x01050104, {0, 0, 255, 255}},
        {"constant colour", 0x01020000, 0x01050004, {255, 0, 0, 255}},
    };
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Device().SetColor(white);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShaderLang::TextureStage stage;
        stage.texture = mainTex;
        stage.colorCombiner = c.color;
        stage.alphaCombiner = c.alpha;
        stage.constantColor = ShaderVectorParam(1.0f, 0.0f, 0.0f, 1.0f);
        TextureCombiners* combiners = ShaderLang::CreatePassTextureCombiners(Device(), &stage, 1, sheet);
        ASSERT_NE(nullptr, combiners);
        ShaderLang::SetPassTextureCombiners(Device(), combiners, &stage, 1, sheet);
        // The stage holds just a property name; the sheet resolves it to the texture that is now
        // in unit 0.
        EXPECT_EQ((int)texture.GetTextureID(), Device().GetState().textures[0].texture);
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        DrawTriangle();
        EXPECT_EQ(c.expected, ReadPixel(kWidth / 2, kHeight / 2));
        Device().DeleteTextureCombiners(combiners);
    }
    sheet->Release();
}

TEST_F(GLES20DrawTest, AlphaTestDiscardsInTheGeneratedProgram)
{
    GfxBlendState desc;
    desc.alphaTest = kFuncGreater;
    const DeviceBlendState* blend = Device().CreateBlendState(desc);
    const float translucent[4] = {1.0f, 1.0f, 1.0f, 0.25f};
    Device().SetColor(translucent);

    // A fragment passes when its alpha is greater than the reference. 0.25 > 0.5 is false, so the
    // red clear colour stays.
    Device().SetBlendState(blend, 0.5f);
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    DrawTriangle();
    EXPECT_EQ(kOpaqueRed, ReadPixel(kWidth / 2, kHeight / 2));

    // The reference is separate from the state object, so the same object serves again. No clear
    // comes between, so the pixel has to change from red.
    Device().SetBlendState(blend, 0.1f);
    DrawTriangle();
    // Immediate colours are truncated to bytes: 0.25 gives 63.
    EXPECT_EQ((Pixel{255, 255, 255, 63}), ReadPixel(kWidth / 2, kHeight / 2));
}
