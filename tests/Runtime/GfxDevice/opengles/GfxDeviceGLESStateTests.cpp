/*
 * Drives the OpenGL ES 1.1 device through its state setters, then asks GL itself whether the state
 * arrived in the form GL needs. Other tests watch the device's cache: a GLCallRecorder opened
 * after a first request shows that repeating it issues no call, or only the one for what changed.
 * After InvalidateState, DeleteTexture or a new render loop the same request has to reach GL
 * again. What the device cannot express shows as a LogCapture message or a null result. Recorders
 * and captures see only what happens after their creation, so their place in a test matters.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/TextureStage.h"
#include "Runtime/Shaders/PassState.h"
#include "Support/LogCapture.h"
#include "Support/TestTexture.h"
#include "opengles/Support/GLESDeviceTestContext.h"
#include "opengles20/Support/GLCallRecorder.h"

#include <cmath>
#include <cstring>

namespace
{
// Adds short readers for GL state to the device fixture. They query the context directly, so they
// see what GL holds and not what the device believes it has set.
class GLESStateTest : public GLESDeviceTest
{
protected:
    void TearDown() override
    {
        // The capabilities are global and outlive the test, so a workaround left on would change
        // the alpha test in whatever runs next.
        gGraphicsCaps.gles20.buggyAlphaTest = false;
        GLESDeviceTest::TearDown();
    }
    // Uses the same factors for colour and alpha, so a test names only one pair; the alpha test
    // stays off unless asked for.
    const DeviceBlendState* Blend(BlendMode source, BlendMode destination, CompareFunction alphaTest = kFuncDisabled)
    {
        GfxBlendState desc;
        desc.srcBlend = source;
        desc.dstBlend = destination;
        desc.srcBlendAlpha = source;
        desc.dstBlendAlpha = destination;
        desc.alphaTest = alphaTest;
        return Device().CreateBlendState(desc);
    }
    static bool Enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }
    static GLint TexEnv(GLenum name)
    {
        // GL leaves the value untouched when it rejects a query, and -1 matches none of the
        // constants compared. The answer belongs to the texture unit active at the time.
        GLint value = -1;
        glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
        return value;
    }
    static void ExpectMatrixNear(const Matrix4x4f& expected, const float actual[16])
    {
        // Both sides are compared in storage order, column by column, as glGetFloatv returns a
        // matrix.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(expected[i], actual[i], 1e-5f) << "element " << i;
    }
};
} // namespace

TEST_F(GLESStateTest, TheFactoryMakesTheDeviceForA11Context)
{
    EXPECT_NE(std::string::npos, DeviceCreationOutput().find("Creating OpenGLES1.x graphics device\n"));
    EXPECT_EQ(kGfxRendererOpenGLES, Device().GetRenderer());
    EXPECT_FALSE(Device().IsInsideFrame());
    EXPECT_TRUE(Device().UsesOpenGLTextureCoords());
    EXPECT_FALSE(Device().UsesHalfTexelOffset());
    EXPECT_FALSE(Device().IsShaderActive());
}

TEST_F(GLESStateTest, BlendFactorsWithoutAGLFormLogAndTurnBlendingOff)
{
    // ES 1.1 takes no source colour as a source factor and no destination colour as a destination
    // factor. The third case is wrong on both sides and must still give a single message, the one
    // for the destination.
    struct Case
    {
        const char* name;
        BlendMode source, destination;
        const char* message; // null: blending on
    } cases[] = {
        {"source SrcColor", kBlendSrcColor, kBlendOne, "Check source factor"},
        {"destination DstColor", kBlendOne, kBlendDstColor, "Check destination factor"},
        {"both: the destination is tested first", kBlendOneMinusSrcColor, kBlendSrcAlphaSaturate,
         "Check destination factor"},
        {"alpha blending", kBlendSrcAlpha, kBlendOneMinusSrcAlpha, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Blending on first, so that "off" is a change.
        Device().SetBlendState(Blend(kBlendOne, kBlendOne), 0.0f);
        ASSERT_TRUE(Enabled(GL_BLEND));
        // Opened after the setup call above, so that the counts below belong to the tested pair
        // alone.
        LogCapture log;
        Device().SetBlendState(Blend(c.source, c.destination), 0.0f);
        if (c.message == nullptr)
        {
            EXPECT_EQ(0u, log.Count());
            EXPECT_TRUE(Enabled(GL_BLEND));
            GLint source = 0, destination = 0;
            glGetIntegerv(GL_BLEND_SRC, &source);
            glGetIntegerv(GL_BLEND_DST, &destination);
            EXPECT_EQ(GL_SRC_ALPHA, source);
            EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, destination);
            continue;
        }
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("Blend mode not supported by OpenGLES! ") + c.message, log.Messages()[0]);
        EXPECT_FALSE(Enabled(GL_BLEND));
    }
}

TEST_F(GLESStateTest, OneZeroTurnsBlendingOffAndTheSameStateTwiceIsNoCall)
{
    Device().SetBlendState(Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha), 0.0f);
    ASSERT_TRUE(Enabled(GL_BLEND));
    // One and zero give source x 1 + destination x 0, which is plain replacement, so blending can
    // be off.
    Device().SetBlendState(Blend(kBlendOne, kBlendZero), 0.0f);
    EXPECT_FALSE(Enabled(GL_BLEND));
    GLCallRecorder recorder;
    // The state is created anew from an equal description, and still no GL call of any kind may
    // follow.
    Device().SetBlendState(Blend(kBlendOne, kBlendZero), 0.0f);
    EXPECT_EQ(0u, recorder.Calls().size());
}

TEST_F(GLESStateTest, AlphaTestWorkaroundDropsTinyGreaterReferences)
{
    // With the workaround, a "greater" test is dropped for references up to and including 0.01;
    // the second row pins that border. Without it even 0.005 keeps its test.
    struct Case
    {
        const char* name;
        bool workaround;
        float reference;
        bool expectTest;
    } cases[] = {
        {"workaround, 0.005", true, 0.005f, false},
        {"workaround, 0.01", true, 0.01f, false},
        {"workaround, 0.2", true, 0.2f, true},
        {"no workaround, 0.005", false, 0.005f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gGraphicsCaps.gles20.buggyAlphaTest = c.workaround;
        // Makes the device forget the case before, so that each row is applied from scratch and
        // not compared with a cached state.
        Device().InvalidateState();
        Device().SetBlendState(Blend(kBlendOne, kBlendZero, kFuncGreater), c.reference);
        EXPECT_EQ(c.expectTest, Enabled(GL_ALPHA_TEST));
        // With the test off, the function and reference held by GL have no effect and are not
        // checked.
        if (!c.expectTest)
            continue;
        GLint function = 0;
        GLfloat reference = 0.0f;
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
        glGetFloatv(GL_ALPHA_TEST_REF, &reference);
        EXPECT_EQ(GL_GREATER, function);
        EXPECT_NEAR(c.reference, reference, 1e-3f);
    }
}

TEST_F(GLESStateTest, LightsReachGLAsDirectionsTowardsThemAndSpotCones)
{
    GfxVertexLight directional = {};
    // For a directional light the position field holds the way the light travels. GL wants the
    // direction towards the light with w = 0, so (0, 1, 0) has to arrive as (0, -1, 0, 0).
    directional.position[1] = 1.0f;
    directional.color[0] = directional.color[1] = directional.color[2] = directional.color[3] = 1.0f;
    directional.type = kLightDirectional;
    Device().SetLight(0, directional);
    float position[4] = {};
    // GL stores a light position multiplied by the model-view matrix current when it is set, so
    // the plain numbers expected here rely on a matrix that leaves them unchanged.
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(0.0f, position[0]);
    EXPECT_FLOAT_EQ(-1.0f, position[1]);
    EXPECT_FLOAT_EQ(0.0f, position[2]);
    EXPECT_FLOAT_EQ(0.0f, position[3]);
    float cutoff = 0.0f;
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
    // In GL a cutoff of 180 degrees means no cone at all.
    EXPECT_FLOAT_EQ(180.0f, cutoff);
    EXPECT_TRUE(Enabled(GL_LIGHT0));

    // The copy keeps y = 1 and the white colour; what follows turns it into a spot light.
    GfxVertexLight spot = directional;
    spot.type = kLightSpot;
    spot.position[0] = 2.0f;
    spot.spotDirection[2] = -1.0f;
    spot.spotAngle = 60.0f;
    spot.quadAtten = 0.25f;
    Device().SetLight(1, spot);
    float exponent = 0.0f, quadratic = 0.0f, constant = 0.0f;
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, &cutoff);
    glGetLightfv(GL_LIGHT1, GL_SPOT_EXPONENT, &exponent);
    glGetLightfv(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, &quadratic);
    glGetLightfv(GL_LIGHT1, GL_CONSTANT_ATTENUATION, &constant);
    EXPECT_FLOAT_EQ(2.0f, position[0]);
    // With w = 1 GL takes the vector as a place and not a direction, so this time it is not
    // negated.
    EXPECT_FLOAT_EQ(1.0f, position[3]);
    // The light carries the full cone angle while GL wants the angle from the axis to the edge: 60
    // / 2 = 30.
    EXPECT_FLOAT_EQ(30.0f, cutoff);
    EXPECT_FLOAT_EQ(12.0f, exponent);
    EXPECT_FLOAT_EQ(0.25f, quadratic);
    // Together these give 1 / (1 + 0.25 x d x d), so the light falls to half at a distance of 2.
    EXPECT_FLOAT_EQ(1.0f, constant);

    // The argument is the number of lights to keep: light 0 stays on, and those from 1 upwards go
    // off.
    Device().DisableLights(1);
    EXPECT_TRUE(Enabled(GL_LIGHT0));
    EXPECT_FALSE(Enabled(GL_LIGHT1));
    // Starts at one, so that the zero below must come from GL. The light had a white diffuse
    // colour, so turning it off has to clear the colour too.
    float diffuse[4] = {1, 1, 1, 1};
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(0.0f, diffuse[0]);
}

TEST_F(GLESStateTest, MaterialShininessIsClampedAndScaledAndColoursAreOpaqueButDiffuse)
{
    // No alpha here is 1, so an opaque value read back later must have been put there by the
    // device.
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.5f};
    const float diffuse[4] = {0.4f, 0.5f, 0.6f, 0.5f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.25f};
    // Shininess is clamped to 0 to 1 and then scaled to GL's range of 0 to 128: 0.5 gives 64, 2 is
    // cut to 1 and gives 128, and -1 gives 0.
    struct Case
    {
        float shininess;
        float sent;
    } cases[] = {{0.5f, 64.0f}, {2.0f, 128.0f}, {-1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shininess);
        Device().SetMaterial(ambient, diffuse, black, black, c.shininess);
        float shininess = -1.0f;
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
        EXPECT_FLOAT_EQ(c.sent, shininess);
    }
    float value[4] = {};
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, value);
    EXPECT_FLOAT_EQ(1.0f, value[3]);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, value);
    // Diffuse is the exception that keeps its alpha: with lighting on, GL takes the alpha of a lit
    // vertex from the diffuse material.
    EXPECT_FLOAT_EQ(0.5f, value[3]);
    glGetMaterialfv(GL_FRONT, GL_EMISSION, value);
    EXPECT_FLOAT_EQ(1.0f, value[3]);
}

TEST_F(GLESStateTest, CachedColoursCompareExactlyAndNaNAlwaysReachesGL)
{
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    Device().SetColor(color);
    GLCallRecorder recorder;
    Device().SetColor(color);
    EXPECT_EQ(0u, recorder.Count("glColor4f"));
    // The nearest float below 1 differs only in the last bit, so a comparison with any tolerance
    // would wrongly skip this call.
    const float nudged[4] = {0.25f, 0.5f, 0.75f, std::nextafter(1.0f, 0.0f)};
    Device().SetColor(nudged);
    EXPECT_EQ(1u, recorder.Count("glColor4f"));
    // NaN is unequal even to itself, so a cached NaN never matches and both calls go through. The
    // recorder keeps counting, hence 1 + 2 = 3.
    const float withNaN[4] = {NAN, 0.5f, 0.75f, 1.0f};
    Device().SetColor(withNaN);
    Device().SetColor(withNaN);
    EXPECT_EQ(3u, recorder.Count("glColor4f"));
}

TEST_F(GLESStateTest, RefusedRequestsLogTheirMessages)
{
    // The requests are lambdas without captures, which convert to plain function pointers. The
    // shader row passes the device's own address merely as a pointer that is not null.
    struct Case
    {
        const char* name;
        void (*request)(GfxDeviceGLES& device);
        const char* message;
    } cases[] = {
        {"shaders",
         [](GfxDeviceGLES& d) { d.SetShaders(reinterpret_cast<ShaderLang::SubProgram*>(&d), nullptr, nullptr); },
         "Shaders are not supported by OpenGLES!"},
        {"colour material emission",
         [](GfxDeviceGLES& d) { d.SetFFLighting(true, false, kColorMatEmission); },
         "Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!"},
        {"cube upload", [](GfxDeviceGLES& d) { d.UploadTextureCube(1, nullptr, 0, 4, kTexFormatRGBA32, 1); },
         "Cube textures are not supported by OpenGLES!"},
        {"3D upload", [](GfxDeviceGLES& d) { d.UploadTexture3D(1, nullptr, 4, 4, 4, kTexFormatRGBA32, 1); },
         "3D textures are not supported by OpenGLES!"},
        {"cube texgen",
         [](GfxDeviceGLES& d) {
             // Generated coordinates are worked out only before a draw, for units with a texture,
             // so this row needs all three calls; together they may log just once.
             d.SetTexture(0, 1, kTexDim2D);
             d.SetTextureTransform(0, kTexDim2D, kTexGenCubeReflect, true, nullptr);
             d.BeforeDrawCall(false);
         },
         "TexGen cube modes are not supported by OpenGLES!"},
        {"texcoord unit 8", [](GfxDeviceGLES& d) { d.ImmediateTexCoord(8, 0, 0, 0); }, "Invalid unit for texcoord"},
        {"texcoord unit -1", [](GfxDeviceGLES& d) { d.ImmediateTexCoord(-1, 0, 0, 0); }, "Invalid unit for texcoord"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each row keeps an earlier message from being counted again.
        LogCapture log;
        c.request(Device());
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(c.message, log.Messages()[0]);
    }
    // Colour material other than off stays on regardless.
    EXPECT_TRUE(Enabled(GL_COLOR_MATERIAL));
    // The refused cube mode must leave the unit with an identity texture matrix and not with a
    // half-built one.
    float matrix[16] = {};
    glMatrixMode(GL_TEXTURE);
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    // The model-view mode is put back because the device leaves it selected between calls and
    // relies on that.
    glMatrixMode(GL_MODELVIEW);
    Matrix4x4f identity;
    identity.SetIdentity();
    ExpectMatrixNear(identity, matrix);
}

TEST_F(GLESStateTest, SameCombinersInsideARenderLoopIssueNoCallUntilTheLoopBegins)
{
    TestTexture texture(kTexDim2D, 4, 4);
    texture.UploadToDevice(false);
    ShaderLang::PropertySheet* sheet = ORREX_NEW(ShaderLang::PropertySheet, kMemRenderer)();
    ShaderLang::TextureStage stage;
    stage.texture = FastPropertyName("_MainTex");
    stage.colorCombiner = 0x01010103; // texture * primary
    sheet->SetTexture(stage.texture, &texture);
    TextureCombiners* combiners = ShaderLang::CreatePassTextureCombiners(Device(), &stage, 1, sheet);
    ASSERT_NE(nullptr, combiners);

    // Only inside a render loop may the device skip a whole set of combiners because the same one
    // was applied last.
    SetInsideRenderLoop(true);
    ShaderLang::SetPassTextureCombiners(Device(), combiners, &stage, 1, sheet);
    {
        GLCallRecorder recorder;
        ShaderLang::SetPassTextureCombiners(Device(), combiners, &stage, 1, sheet);
        // Checks for no call of any kind, since an unneeded bind or change of unit would count as
        // well.
        EXPECT_EQ(0u, recorder.Calls().size());
    }
    Device().OnRenderLoopBegin(nullptr, false);
    // Units forgotten by a state reset show that the pair is applied again.
    Device().InvalidateState();
    Device().OnRenderLoopBegin(nullptr, false);
    {
        GLCallRecorder recorder;
        ShaderLang::SetPassTextureCombiners(Device(), combiners, &stage, 1, sheet);
        // The number of environment calls depends on how many settings one stage needs, so only
        // their presence is checked, while the bind must happen exactly once.
        EXPECT_LT(0u, recorder.Count("glTexEnvi"));
        EXPECT_EQ(1u, recorder.Count("glBindTexture"));
    }
    SetInsideRenderLoop(false);
    // The word 0x01010103 has become GL_COMBINE with modulation of the texture by the primary
    // colour.
    EXPECT_EQ(GL_COMBINE, TexEnv(GL_TEXTURE_ENV_MODE));
    EXPECT_EQ(GL_MODULATE, TexEnv(GL_COMBINE_RGB));
    EXPECT_EQ(GL_TEXTURE, TexEnv(GL_SRC0_RGB));
    EXPECT_EQ(GL_PRIMARY_COLOR, TexEnv(GL_SRC1_RGB));
    Device().DeleteTextureCombiners(combiners);
    sheet->Release();
}

TEST_F(GLESStateTest, SameCombinersInsideARenderLoopBindATextureTheSheetChangedTo)
{
    TestTexture first(kTexDim2D, 4, 4);
    TestTexture second(kTexDim2D, 4, 4);
    first.UploadToDevice(false);
    second.UploadToDevice(false);
    ShaderLang::PropertySheet* sheet = ORREX_NEW(ShaderLang::PropertySheet, kMemRenderer)();
    ShaderLang::TextureStage stage;
    stage.texture = FastPropertyName("_MainTex");
    sheet->SetTexture(stage.texture, &first);
    TextureCombiners* combiners = ShaderLang::CreatePassTextureCombiners(Device(), &stage, 1, sheet);
    ASSERT_NE(nullptr, combiners);

    SetInsideRenderLoop(true);
    ShaderLang::SetPassTextureCombiners(Device(), combiners, &stage, 1, sheet);
    // Combiners and sheet remain the same objects and only the texture behind the name changes. A
    // shortcut that compared just the two pointers would go on drawing with the first texture.
    sheet->SetTexture(stage.texture, &second);
    {
        GLCallRecorder recorder;
        ShaderLang::SetPassTextureCombiners(Device(), combiners, &stage, 1, sheet);
        EXPECT_EQ(1u, recorder.Count("glBindTexture"));
    }
    SetInsideRenderLoop(false);
    Device().DeleteTextureCombiners(combiners);
    sheet->Release();
}

TEST_F(GLESStateTest, CombinerWordsReachTheTextureEnvironment)
{
    TestTexture texture(kTexDim2D, 4, 4);
    texture.UploadToDevice(false);
    ShaderLang::PropertySheet* sheet = ORREX_NEW(ShaderLang::PropertySheet, kMemRenderer)();
    sheet->SetTexture(FastPropertyName("_MainTex"), &texture);
    // The combiners are deleted straight after use. That is fine for the checks, as GL keeps the
    // environment of the unit until something else sets it. A failed assertion leaves only the
    // lambda, not the test.
    const auto apply = [&](uint32_t color, uint32_t alpha) {
        ShaderLang::TextureStage stage;
        stage.texture = FastPropertyName("_MainTex");
        stage.colorCombiner = color;
        stage.alphaCombiner = alpha;
        TextureCombiners* combiners = ShaderLang::CreatePassTextureCombiners(Device(), &stage, 1, sheet);
        ASSERT_NE(nullptr, combiners);
        ShaderLang::SetPassTextureCombiners(Device(), combiners, &stage, 1, sheet);
        Device().DeleteTextureCombiners(combiners);
    };

    // Alpha: one minus texture colour (taken as alpha) added to the constant, scale 2.
    apply(0x01010000, 0x02090202);
    EXPECT_EQ(GL_ADD, TexEnv(GL_COMBINE_ALPHA));
    // GL allows only the two alpha forms as operands of the alpha combine, so a word that asks for
    // a colour has to be turned into its alpha counterpart.
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, TexEnv(GL_OPERAND0_ALPHA));
    EXPECT_EQ(GL_TEXTURE, TexEnv(GL_SRC0_ALPHA));
    EXPECT_EQ(GL_CONSTANT, TexEnv(GL_SRC1_ALPHA));
    GLfloat scale = 0.0f;
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_ALPHA_SCALE, &scale);
    // The top byte of a word is the scale: 0x02 gives 2 here, and 0x04 gives 4 for the dot3 stage
    // below.
    EXPECT_FLOAT_EQ(2.0f, scale);

    // Dot3 RGB with another alpha word: the alpha combine stays as it was.
    apply(0x04010603, 0x01050004);
    EXPECT_EQ(GL_DOT3_RGB, TexEnv(GL_COMBINE_RGB));
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
    EXPECT_FLOAT_EQ(4.0f, scale);
    // These are still the values of the first stage. Had the new alpha word been sent, GL_REPLACE
    // would be read here, as it is at the end of the test.
    EXPECT_EQ(GL_ADD, TexEnv(GL_COMBINE_ALPHA));
    EXPECT_EQ(GL_CONSTANT, TexEnv(GL_SRC1_ALPHA));

    // The same dot3 stage again still leaves it alone.
    apply(0x04010603, 0x01050004);
    EXPECT_EQ(GL_ADD, TexEnv(GL_COMBINE_ALPHA));

    // Interpolation: source C (primary colour) with its operand in alpha
    // form; the alpha word the dot3 stages did not send reaches GL now.
    apply(0x01010000 | 0x8000 | (3 << 8) | (0 << 10) | 0x03, 0x01050004);
    // Bit 0x8000 selects interpolation, and the 3 shifted by 8 names source C with the same number
    // that means primary colour in the low digits.
    EXPECT_EQ(GL_INTERPOLATE, TexEnv(GL_COMBINE_RGB));
    EXPECT_EQ(GL_PRIMARY_COLOR, TexEnv(GL_SRC2_RGB));
    EXPECT_EQ(GL_SRC_ALPHA, TexEnv(GL_OPERAND2_RGB));
    // The alpha word equals that of the two dot3 stages. If the device had noted it as sent back
    // then, it would skip it now and leave GL_ADD in place.
    EXPECT_EQ(GL_REPLACE, TexEnv(GL_COMBINE_ALPHA));
    sheet->Release();
}

TEST_F(GLESStateTest, CombinersTheDeviceCannotExpressAreRefused)
{
    // Nine stages are enough to go one past the limit as long as the device reports at most eight
    // units.
    ShaderLang::TextureStage stages[9];
    EXPECT_EQ(nullptr, ShaderLang::CreatePassTextureCombiners(Device(), stages, gGraphicsCaps.maxTexImageUnits + 1, nullptr));
    ShaderLang::TextureStage interpolate;
    // On an interpolating word, bits 0x2000 and 0x4000 each cause a refusal. The last word sets
    // every bit from 0x0100 to 0x1000 instead and is accepted, which marks the border between the
    // two groups.
    interpolate.colorCombiner = 0x01010000 | 0x8000 | 0x2000;
    EXPECT_EQ(nullptr, ShaderLang::CreatePassTextureCombiners(Device(), &interpolate, 1, nullptr));
    interpolate.colorCombiner = 0x01010000 | 0x8000 | 0x4000;
    EXPECT_EQ(nullptr, ShaderLang::CreatePassTextureCombiners(Device(), &interpolate, 1, nullptr));
    interpolate.colorCombiner = 0x01010000 | 0x8000 | 0x1F00;
    TextureCombiners* allowed = ShaderLang::CreatePassTextureCombiners(Device(), &interpolate, 1, nullptr);
    EXPECT_NE(nullptr, allowed);
    Device().DeleteTextureCombiners(allowed);
    // Deleting also clears the caller's pointer.
    EXPECT_EQ(nullptr, allowed);
}

TEST_F(GLESStateTest, DeleteTextureResetsEveryUnitThatHeldIt)
{
    // Name 5 sits on two units, so a deletion that stopped at the first match would be caught;
    // name 6 must survive.
    Device().SetTexture(0, 5, kTexDim2D);
    Device().SetTexture(1, 5, kTexDim2D);
    Device().SetTexture(2, 6, kTexDim2D);
    Device().SetTextureTransform(1, kTexDim2D, kTexGenEyeLinear, true, nullptr);
    ASSERT_TRUE(Device().IsPositionRequiredForAnyTexGen());
    Device().DeleteTexture(5);
    for (int unit : {0, 1})
    {
        SCOPED_TRACE(unit);
        // Here -1 means unknown and not "no texture". It equals no real name, so the next bind
        // cannot be mistaken for a repeat.
        EXPECT_EQ(-1, Device().GetState().textures[unit].texture);
        EXPECT_FALSE(Device().GetState().textures[unit].enabled);
        EXPECT_EQ(-1, Device().GetState().textures[unit].texGen);
    }
    EXPECT_EQ(6, Device().GetState().textures[2].texture);
    // Only unit 1 generated coordinates from the position, so resetting it must also clear the
    // summary for all units.
    EXPECT_FALSE(Device().IsPositionRequiredForAnyTexGen());
    // The next bind of the name reaches GL again.
    GLCallRecorder recorder;
    Device().SetTexture(0, 5, kTexDim2D);
    // GL may hand out a deleted name again for a new texture, so a bind skipped because of the old
    // entry would leave the unit without it.
    EXPECT_EQ(1u, recorder.Count("glBindTexture"));
}

TEST_F(GLESStateTest, GeneratedCoordinatesLoadTheirTextureMatrices)
{
    Matrix4x4f view, world, unitMatrix;
    view.SetTranslate(Vector3f(1.0f, 2.0f, -5.0f));
    world.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    world.SetPosition(Vector3f(0.5f, 0.0f, 0.0f));
    unitMatrix.SetScale(Vector3f(1.0f, 3.0f, 1.0f));
    Device().SetViewMatrix(view);
    Device().SetWorldMatrix(world);
    Device().SetTexture(0, 1, kTexDim2D);
    Device().SetTexture(1, 1, kTexDim2D);
    // Both units get the same matrix, so any difference between the two results comes from the way
    // their coordinates are generated.
    Device().SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, false, unitMatrix.GetPtr());
    Device().SetTextureTransform(1, kTexDim2D, kTexGenEyeLinear, false, unitMatrix.GetPtr());
    EXPECT_TRUE(Device().IsNormalRequiredForTexGen(0));
    EXPECT_TRUE(Device().IsPositionRequiredForTexGen(1));
    Device().BeforeDrawCall(false);

    // Sphere map: unit x S x M, M = view x world without translation,
    // S = scale (0.5 / |M column 0|, same, 0) then translation (0.5, 0.5, 0).
    Matrix4x4f m;
    MultiplyMatrices4x4(&view, &world, &m);
    // Copied before the translation is cleared, because eye-linear coordinates need the full
    // matrix: the object point (1, 1, 1) goes to (3.5, 4, -3), and the unit matrix then makes it
    // (3.5, 12, -3).
    const Matrix4x4f worldView = m;
    // Elements 12 to 14 are the translation in column order. Sphere mapping transforms normals,
    // which must not move with the object.
    m[12] = m[13] = m[14] = 0.0f;
    // The world scale makes column 0 of M two units long, so 0.5 / 2 = 0.25. The normal (0, 1, 0)
    // becomes (0, 2, 0), then (0.5, 1, 0) with scale and offset, and the unit matrix stretches it
    // to (0.5, 3, 0).
    const float s = 0.5f / 2.0f;
    Matrix4x4f sphere;
    sphere.SetIdentity();
    sphere.Get(0, 0) = s;
    sphere.Get(1, 1) = s;
    sphere.Get(2, 2) = 0.0f;
    sphere.Get(0, 3) = 0.5f;
    sphere.Get(1, 3) = 0.5f;
    Matrix4x4f sm, expectedSphere, expectedEye;
    MultiplyMatrices4x4(&sphere, &m, &sm);
    MultiplyMatrices4x4(&unitMatrix, &sm, &expectedSphere);
    MultiplyMatrices4x4(&unitMatrix, &worldView, &expectedEye);

    float matrix[16] = {};
    glMatrixMode(GL_TEXTURE);
    // The texture matrix is read from the active unit, so each unit has to be selected before its
    // query; unit 0 is selected again at the end.
    glActiveTexture(GL_TEXTURE0);
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    ExpectMatrixNear(expectedSphere, matrix);
    glActiveTexture(GL_TEXTURE1);
    glGetFloatv(GL_TEXTURE_MATRIX, matrix);
    ExpectMatrixNear(expectedEye, matrix);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(GL_TEXTURE, mode); // the test switched it itself
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(GLESStateTest, BeforeDrawCallLeavesTheModelViewModeAndSkipsLoadedIdentities)
{
    Device().SetTexture(0, 1, kTexDim2D);
    Device().SetTextureTransform(0, kTexDim2D, kTexGenDisabled, true, nullptr);
    Device().BeforeDrawCall(false);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(GL_MODELVIEW, mode);
    GLCallRecorder recorder;
    Device().BeforeDrawCall(false);
    // The first call already brought the identity to GL; loading it before each draw would be
    // wasted work.
    EXPECT_EQ(0u, recorder.Count("glLoadMatrixf"));
}

TEST_F(GLESStateTest, ImmediateModeFlushesAfter252VerticesAndDrawsWholeQuads)
{
    {
        GLCallRecorder recorder;
        Device().ImmediateBegin(kPrimitiveTriangles);
        for (int i = 0; i < 300; ++i)
            Device().ImmediateVertex(float(i % 3) * 0.1f, float(i % 2) * 0.1f, 0.0f);
        // The queue is sent when it reaches 252 vertices, so 300 - 252 = 48 remain. 252 divides by
        // both 3 and 4, so a flush splits no triangle and no quad.
        EXPECT_EQ(48u, Device().GetQueuedImmediateVertices());
        Device().ImmediateEnd();
        const std::vector<RecordedGLCall> draws = recorder.Find("glDrawArrays");
        ASSERT_EQ(2u, draws.size());
        // The recorder stores arguments as doubles; the third one of glDrawArrays is the vertex
        // count.
        EXPECT_EQ(252.0, draws[0].args[2]);
        EXPECT_EQ(48.0, draws[1].args[2]);
    }
    {
        // Ten vertices: two whole quads, the two extra vertices are dropped.
        GLCallRecorder recorder;
        Device().ImmediateBegin(kPrimitiveQuads);
        for (int i = 0; i < 10; ++i)
            Device().ImmediateVertex(float(i), 0.0f, 0.0f);
        Device().ImmediateEnd();
        const std::vector<RecordedGLCall> draws = recorder.Find("glDrawElements");
        ASSERT_EQ(1u, draws.size());
        EXPECT_EQ(double(GL_TRIANGLES), draws[0].args[0]);
        // Quads are drawn as two triangles each through indices: 2 x 6 = 12.
        EXPECT_EQ(12.0, draws[0].args[1]);
    }
    // The two vertices left over must not stay queued, or they would become the start of the next
    // primitive.
    EXPECT_EQ(0u, Device().GetQueuedImmediateVertices());
}

TEST_F(GLESStateTest, InvalidateStateMakesTheSameRequestsReachGLAgain)
{
    const DeviceBlendState* blend = Blend(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    Device().SetBlendState(blend, 0.0f);
    Device().SetColor(color);
    Device().SetAmbient(color);
    Device().InvalidateState();
    // Invalidating does more than forget: it also puts GL into a known state with fog, lighting
    // and texturing off.
    EXPECT_FALSE(Enabled(GL_FOG));
    EXPECT_FALSE(Enabled(GL_LIGHTING));
    EXPECT_FALSE(Enabled(GL_TEXTURE_2D));
    GLCallRecorder recorder;
    Device().SetBlendState(blend, 0.0f);
    Device().SetColor(color);
    // Both requests equal those made before, so without the invalidation the cache would have
    // swallowed them.
    EXPECT_EQ(1u, recorder.Count("glBlendFunc"));
    EXPECT_EQ(1u, recorder.Count("glColor4f"));
}

TEST_F(GLESStateTest, FrontFaceFollowsEitherFlipAndCullingIsResent)
{
    GfxRasterState desc;
    desc.cullMode = kCullBack;
    Device().SetRasterState(Device().CreateRasterState(desc));
    GLint face = 0;
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(GL_CW, face);
    GLCallRecorder recorder;
    // The flip changes only which winding counts as front; the cull mode is the same as before,
    // yet glCullFace has to be sent once more.
    Device().SetUserBackfaceMode(true);
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(GL_CCW, face);
    EXPECT_EQ(1u, recorder.Count("glCullFace"));
    // The two flips cancel each other, so with both on the front face is clockwise again, as with
    // neither.
    Device().SetNormalizationBackface(kNormalizationScale, true);
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(GL_CW, face);
    EXPECT_TRUE(Enabled(GL_RESCALE_NORMAL));
    EXPECT_FALSE(Enabled(GL_NORMALIZE));
    // The two ways of fixing normals exclude each other: turning on full normalization has to turn
    // the rescaling off.
    Device().SetNormalizationBackface(kNormalizationFull, true);
    EXPECT_TRUE(Enabled(GL_NORMALIZE));
    EXPECT_FALSE(Enabled(GL_RESCALE_NORMAL));
}

TEST_F(GLESStateTest, FogSendsOnlyChangedValuesAndOffResetsTheDensity)
{
    FogParams fog = {kFogLinear, {0.5f, 0.5f, 0.5f, 1.0f}, 1.0f, 10.0f, 0.0f};
    Device().EnableFog(fog);
    EXPECT_TRUE(Enabled(GL_FOG));
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_EQ(GL_LINEAR, mode);
    float end = 0.0f;
    glGetFloatv(GL_FOG_END, &end);
    EXPECT_FLOAT_EQ(10.0f, end);
    {
        GLCallRecorder recorder;
        // Only the end distance differs from the fog already set, so start, density, mode and
        // colour must not be sent again.
        fog.end = 20.0f;
        Device().EnableFog(fog);
        ASSERT_EQ(1u, recorder.Count("glFogf"));
        EXPECT_EQ(double(GL_FOG_END), recorder.Find("glFogf")[0].args[0]);
    }
    Device().DisableFog();
    EXPECT_FALSE(Enabled(GL_FOG));
    EXPECT_EQ(kFogDisabled, Device().GetFogParams().mode);
    GLCallRecorder recorder;
    Device().DisableFog();
    // Fog is already off, so the second request finds nothing to change.
    EXPECT_EQ(0u, recorder.Calls().size());
}
