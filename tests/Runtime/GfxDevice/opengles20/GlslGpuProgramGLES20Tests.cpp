/*
 * Builds GLSL sub-programs from short in-memory sources on a GLES 2.0 test device and checks what
 * the driver received, what was recorded about the program and which pixels come out. The
 * fixture's Make turns a source into a sub-program and keeps it until tear-down. Tests then either
 * set it as a pass on the device and draw, or call ApplyWithSheet, which resolves values against
 * the fixture's property sheet and applies the program directly. Program index 0 is the build
 * without fog, and higher indices are fog variants selected by the device's fog mode. The device,
 * the sheet and the global caps are shared state, so the order of setting values, setting the pass
 * and drawing decides the result.
 */
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"

#include "Runtime/GfxDevice/GpuProgramValues.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/PropertyNames/MaterialPropertyBlock.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Support/LogCapture.h"
#include "Support/TestTexture.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

#include <memory>

namespace
{
// The varying is declared outside both blocks and after the vertex block that uses it. That
// compiles because shared text is placed in front of the block of each stage. For uv.x below 2 the
// step gives 0, so the output is plain _Color, yet the lights and the three samplers still take
// part in the expression. Without that use the linker could drop them, and the tests would find no
// uniforms to look up.
const char kColorProgram[] = "!!GLES\n"
                             "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "attribute vec4 _glesMultiTexCoord0;\n"
                             "uniform mat4 glstate_matrix_mvp;\n"
                             "void main() {\n"
                             "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                             "  uv = _glesMultiTexCoord0.xy;\n"
                             "}\n"
                             "#endif\n"
                             "varying vec2 uv;\n"
                             "#ifdef FRAGMENT\n"
                             "uniform vec4 _Color;\n"
                             "uniform vec4 lights[3];\n"
                             "uniform sampler2D _MainTex;\n"
                             "uniform sampler2D _Detail;\n"
                             "uniform sampler2D _Third;\n"
                             "void main() {\n"
                             "  vec4 t = texture2D(_MainTex, uv) + texture2D(_Detail, uv) + texture2D(_Third, uv);\n"
                             "  gl_FragColor = _Color + step(2.0, uv.x) * (lights[0] + lights[1] + lights[2] + t);\n"
                             "}\n"
                             "#endif\n";

// The attribute text must declare _glesVertex, because main reads it. The body follows the
// assignment to gl_Position, so it can add to the position with += and so keep an extra attribute
// in use.
std::string VertexProgram(const char* attributes, const char* body)
{
    return std::string("!!GLES\n#ifdef VERTEX\n") + attributes +
           "void main() {\n  gl_Position = _glesVertex;\n" + body +
           "}\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
}

// Fixture that owns one property sheet and the sub-programs built during a test. GL calls and
// drawing go through the device of the base fixture.
class GlslProgramTest : public GLES20DeviceTest
{
protected:
    // The base fixture sets up the device first, and TearDown goes the opposite way.
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        m_Sheet = ORREX_NEW(ShaderLang::PropertySheet, kMemRenderer)();
    }
    void TearDown() override
    {
        // Sub-programs and sheet are given up while the base fixture's device still exists.
        // Leaving them to the member destructors would run their clean-up after the device was
        // torn down.
        m_SubPrograms.clear();
        m_Sheet->Release();
        GLES20DeviceTest::TearDown();
    }

    // Objects made with ORREX_NEW must go back through ORREX_DELETE with the same memory label, so
    // the default deleter of unique_ptr would not match.
    struct SubProgramDeleter
    {
        void operator()(ShaderLang::SubProgram* p) const { ORREX_DELETE(p, kMemRenderer); }
    };

    // Builds a sub-program, capturing what the build printed.
    ShaderLang::SubProgram& Make(const std::string& source, std::string* output = nullptr)
    {
        // The capture runs even when the caller passes no output, which keeps expected build
        // reports out of the test log. Google Test allows one stdout capture at a time, so Make
        // must not be called inside another one.
        testing::internal::CaptureStdout();
        ShaderLang::SubProgram* sub = ORREX_NEW(ShaderLang::SubProgram, kMemRenderer)(source, m_Errors);
        std::string printed = testing::internal::GetCapturedStdout();
        if (output != nullptr)
            *output = printed;
        // The vector takes ownership. The returned reference stays valid when later calls grow the
        // vector, since only the pointers move and not the objects.
        m_SubPrograms.emplace_back(sub);
        return *sub;
    }
    // ApplyGpuProgram with the program's values resolved against the sheet,
    // as setting a pass resolves them.
    int ApplyWithSheet(GlslGpuProgramGLES20& program)
    {
        // The result is the index of the program that was applied. The fog test gets 0 without fog
        // and 1 with linear fog, and a program that failed to build gives 0 as well.
        GpuProgramValues values;
        ShaderLang::ResolveProgramValues(&program.GetOwner(), m_Sheet, values);
        return ApplyGpuProgram(program, values);
    }
    // The cast is unchecked and the pointer is dereferenced, so the sub-program must hold a GLSL
    // program. A source with a refused prefix has a null one and must be tested before coming
    // here.
    static GlslGpuProgramGLES20& Glsl(ShaderLang::SubProgram& sub)
    {
        return static_cast<GlslGpuProgramGLES20&>(*sub.GetGpuProgram());
    }

    // One oversized triangle covers the whole clip square: its long edge is x + y = 2, which just
    // touches the corner (1, 1). With positions passed through unchanged, a pixel such as (10, 10)
    // is therefore hit without a seam.
    void DrawTriangle()
    {
        Device().ImmediateBegin(kPrimitiveTriangles);
        Device().ImmediateVertex(-1.0f, -1.0f, 0.0f);
        Device().ImmediateVertex(3.0f, -1.0f, 0.0f);
        Device().ImmediateVertex(-1.0f, 3.0f, 0.0f);
        Device().ImmediateEnd();
    }

    // Shared by the Make calls of one test, so errors from several builds end up in the same
    // object.
    ShaderErrors m_Errors;
    ShaderLang::PropertySheet* m_Sheet = nullptr;
    std::vector<std::unique_ptr<ShaderLang::SubProgram, SubProgramDeleter>> m_SubPrograms;
};
} // namespace

// Follows one source through the build: the GL program, the recorded uniforms, the sampler units
// and the vertex inputs. Recorded locations are compared with what the driver itself answers, not
// with fixed numbers, because the driver is free to choose them.
TEST_F(GlslProgramTest, BuildsRecordsUniformsAndBindsChannels)
{
    ShaderLang::SubProgram& sub = Make(kColorProgram);
    ASSERT_NE(nullptr, sub.GetGpuProgram());
    GlslGpuProgramGLES20& program = Glsl(sub);
    EXPECT_EQ(kGpuProgramGLSL, program.GetKind());
    EXPECT_TRUE(program.IsSupported());
    GLuint gl = program.GetGLProgram(0);
    ASSERT_NE(0u, gl);
    EXPECT_TRUE(sub.HasFogVariants());
    // The fragment source is kept for fog variants, without the precision
    // line: the shared text (from the line break after the kind prefix) and
    // the fragment block.
    EXPECT_EQ(0u, program.GetSource().find("\nvarying vec2 uv;\n\nuniform vec4 _Color;"));

    GpuProgramParameters& params = sub.GetParams(0);
    // The matrix is looked up among the built-in parameters by its enum, and -1 would mean that
    // the program does not use it.
    EXPECT_NE(-1, params.GetBuiltinMatrixParams().entries[kGLStateMatrixMVP].location);
    const GpuProgramParameters::ValueParameter* color = params.FindVectorParam(FastPropertyName("_Color"));
    ASSERT_NE(nullptr, color);
    EXPECT_EQ(4, color->cols);
    EXPECT_EQ(glGetUniformLocation(gl, "_Color"), color->location);
    // An array is recorded as separate vectors whose names have the index appended without
    // brackets: lights[2] in GLSL becomes "lights2". The bare name "lights" finds nothing.
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        std::string name = "lights" + std::to_string(i);
        const GpuProgramParameters::ValueParameter* light = params.FindVectorParam(FastPropertyName(name.c_str()));
        ASSERT_NE(nullptr, light);
        std::string element = "lights[" + std::to_string(i) + "]";
        EXPECT_EQ(glGetUniformLocation(gl, element.c_str()), light->location);
    }
    EXPECT_EQ(nullptr, params.FindVectorParam(FastPropertyName("lights")));

    // Sampler n reads texture unit n.
    const GpuProgramParameters::TextureParameters& textures = params.GetTextureParams();
    // The order of the list is not assumed. What must hold is that the entry at position n has
    // unit n and that the sampler uniform in the linked program stores the same n.
    ASSERT_EQ(3u, textures.size());
    for (size_t n = 0; n < textures.size(); ++n)
    {
        SCOPED_TRACE(textures[n].name.GetName());
        EXPECT_EQ((int)n, textures[n].unit);
        EXPECT_EQ(kTexDim2D, textures[n].dimension);
        // Starting from -1 keeps a query that writes nothing from passing as unit 0.
        GLint unit = -1;
        glGetUniformiv(gl, glGetUniformLocation(gl, textures[n].name.GetName()), &unit);
        EXPECT_EQ((int)n, unit);
    }

    // Channels tell which mesh data feeds which input. The source declares no colour attribute, so
    // that input has no source. Attribute locations are fixed by the build: position is at 0 and
    // texture coordinate 0 at 3.
    const ChannelAssigns& channels = sub.GetChannels();
    EXPECT_EQ(kShaderChannelVertex, channels.GetSourceForTarget(kVertexCompVertex));
    EXPECT_EQ(kShaderChannelTexCoord0, channels.GetSourceForTarget(kVertexCompTexCoord0));
    EXPECT_EQ(kShaderChannelNone, channels.GetSourceForTarget(kVertexCompColor));
    EXPECT_EQ(0, glGetAttribLocation(gl, "_glesVertex"));
    EXPECT_EQ(3, glGetAttribLocation(gl, "_glesMultiTexCoord0"));
}

// A tangent has no input of its own and borrows a texture coordinate, searched from number 2
// upwards even when 0 and 1 are unused. Coordinate n sits at location 3 + n, so input 2 gives
// location 5. If the shader already uses coordinate 2, the tangent moves to input 3 and location
// 6. The last case has the word only in a GLSL comment, and no input may be bound for it.
TEST_F(GlslProgramTest, TangentsTakeTheFirstFreeTexCoordInput)
{
    struct Case
    {
        const char* name;
        std::string source;
        int input;    // -1: no tangent
        int location;
    } cases[] = {
        {"after texcoord 1", VertexProgram("attribute vec4 _glesVertex;\nattribute vec4 _glesTANGENT;\n",
                                           "  gl_Position += _glesTANGENT;\n"),
         kVertexCompTexCoord0 + 2, 5},
        {"texcoord 2 taken",
         VertexProgram("attribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord2;\nattribute vec4 _glesTANGENT;\n",
                       "  gl_Position += _glesTANGENT + _glesMultiTexCoord2;\n"),
         kVertexCompTexCoord0 + 3, 6},
        {"named once", VertexProgram("attribute vec4 _glesVertex;\n", "  // TANGENT\n"), -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShaderLang::SubProgram& sub = Make(c.source);
        ASSERT_TRUE(sub.GetGpuProgram()->IsSupported());
        const ChannelAssigns& channels = sub.GetChannels();
        // Stays -1 when none of the inputs 2 to 6 is fed by tangents, which is the value the last
        // case expects.
        int bound = -1;
        for (int input = kVertexCompTexCoord0 + 2; input <= kVertexCompTexCoord0 + 6; ++input)
            if (channels.GetSourceForTarget((VertexComponent)input) == kShaderChannelTangent)
                bound = input;
        EXPECT_EQ(c.input, bound);
        if (c.location >= 0)
        {
            EXPECT_EQ(c.location, glGetAttribLocation(Glsl(sub).GetGLProgram(0), "_glesTANGENT"));
        }
    }
}

// Each case breaks a different build step. A compile failure prints the source, then the driver's
// error, then the failing stage with its text. A link failure prints the error followed by both
// shader texts and no source heading. The link case reads a varying that its vertex stage does not
// declare, so both stages compile alone and fail together. The fragment text is reported with the
// precision line the build puts in front of it.
TEST_F(GlslProgramTest, CompileAndLinkFailuresPrintTheirReports)
{
    struct Case
    {
        const char* name;
        std::string source;
        std::vector<const char*> expected;
        std::vector<const char*> absent;
    } cases[] = {
        {"vertex compile error", VertexProgram("attribute vec4 _glesVertex;\n", "  this is not glsl;\n"),
         {"-------- GLSL source: \n", "-------- GLSL error: ", "GLES20: failed to compile vertex shader:\n"},
         {"GLES20: failed to compile fragment shader"}},
        {"fragment compile error",
         "!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
         "#ifdef FRAGMENT\nvoid main() { gl_FragColor = undefinedThing; }\n#endif\n",
         {"-------- GLSL source: \n", "-------- GLSL error: ",
          "GLES20: failed to compile fragment shader:\nprecision mediump float;\n"},
         {"failed to compile vertex shader"}},
        {"link error",
         "!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
         "#ifdef FRAGMENT\nvarying vec4 onlyHere;\nvoid main() { gl_FragColor = onlyHere; }\n#endif\n",
         {"-------- GLSL error: ", "Vertex Shader:\n", "Fragment Shader:\nprecision mediump float;\n"},
         {"-------- GLSL source: ", "failed to compile"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string output;
        ShaderLang::SubProgram& sub = Make(c.source, &output);
        // A failed build still leaves a program object, marked unsupported and with GL name 0.
        // Callers have to ask IsSupported, as a null check is not enough.
        ASSERT_NE(nullptr, sub.GetGpuProgram());
        EXPECT_FALSE(sub.GetGpuProgram()->IsSupported());
        EXPECT_EQ(0u, Glsl(sub).GetGLProgram(0));
        // Each search starts where the previous text was found, so the order is checked as well as
        // the presence. After a miss the position stays put, and the remaining texts are still
        // looked for and reported.
        size_t last = 0;
        for (const char* line : c.expected)
        {
            size_t at = output.find(line, last);
            EXPECT_NE(std::string::npos, at) << line << "\n" << output;
            last = at == std::string::npos ? last : at;
        }
        for (const char* line : c.absent)
            EXPECT_EQ(std::string::npos, output.find(line)) << line;
        // A failed program draws nothing and is not retried.
        EXPECT_EQ(0, ApplyWithSheet(Glsl(sub)));
    }
}

// The source has just two attributes, yet it breaks a limit of 4: locations 0 to 3 exist, and
// texture coordinate 1 needs 3 + 1 = 4. The fixed location counts, not the number of attributes.
TEST_F(GlslProgramTest, AttributesBeyondTheDriverLimitMakeTheProgramUnsupported)
{
    int saved = gGraphicsCaps.gles20.maxAttributes;
    gGraphicsCaps.gles20.maxAttributes = 4;
    LogCapture log;
    ShaderLang::SubProgram& sub =
        Make(VertexProgram("attribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord1;\n",
                           "  gl_Position += _glesMultiTexCoord1;\n"));
    // The caps are global, so the real limit is put back right after the build and before a check
    // can end the test early.
    gGraphicsCaps.gles20.maxAttributes = saved;
    EXPECT_FALSE(sub.GetGpuProgram()->IsSupported());
    EXPECT_EQ(1u, log.CountContaining("Shader uses too many vertex attributes for this platform"));
}

// Indexing with a value known only at run time keeps the compiler from trimming the array to the
// elements used. Of the 120 elements the first 99 are recorded, "big0" to "big98". The program
// stays usable, and the message appears once instead of once for each dropped element.
TEST_F(GlslProgramTest, ArraysAboveNinetyNineElementsAreCut)
{
    LogCapture log;
    ShaderLang::SubProgram& sub =
        Make("!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform vec4 big[120];\n"
             "void main() { gl_Position = _glesVertex + big[int(_glesVertex.x)]; }\n#endif\n"
             "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported());
    EXPECT_EQ(1u, log.CountContaining("GLSL: array sizes larger than 99 not supported"));
    GpuProgramParameters& params = sub.GetParams(0);
    EXPECT_NE(nullptr, params.FindVectorParam(FastPropertyName("big98")));
    EXPECT_EQ(nullptr, params.FindVectorParam(FastPropertyName("big99")));
}

// Checks where a colour comes from, in order of precedence: a property block for a single draw,
// then the sheet given with the pass, then the global sheet.
TEST_F(GlslProgramTest, DrawsWithSheetValuesAndOneDrawOverrides)
{
    ShaderLang::SubProgram& sub = Make(kColorProgram);
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported());
    m_Sheet->SetVector(FastPropertyName("_Color"), Vector4f(0.0f, 1.0f, 0.0f, 1.0f));

    // One GLSL sub-program contains both stages, so the other shader argument is null.
    ShaderLang::SetPassShaders(Device(), &sub, nullptr, m_Sheet);
    EXPECT_TRUE(Device().IsShaderActive());
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    DrawTriangle();
    EXPECT_EQ((Pixel{0, 255, 0, 255}), ReadPixel(10, 10));

    // The block is handed over after the pass was set and replaces _Color without touching the
    // sheet: the next draw is magenta, and the one after it is green again.
    MaterialPropertyBlock block;
    block.AddVector(FastPropertyName("_Color"), Vector4f(1.0f, 0.0f, 1.0f, 1.0f));
    Device().SetMaterialProperties(block);
    DrawTriangle();
    EXPECT_EQ((Pixel{255, 0, 255, 255}), ReadPixel(10, 10));
    // The override lasted one draw.
    DrawTriangle();
    EXPECT_EQ((Pixel{0, 255, 0, 255}), ReadPixel(10, 10));

    // Values missing from the sheet come from the global sheet.
    ShaderLang::PropertySheet* empty = ORREX_NEW(ShaderLang::PropertySheet, kMemRenderer)();
    // The global value has to be in place before the pass is set, because that is when missing
    // values are looked up.
    ShaderLang::GetGlobalProperties()->SetVector(FastPropertyName("_Color"), Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
    ShaderLang::SetPassShaders(Device(), &sub, nullptr, empty);
    DrawTriangle();
    EXPECT_EQ((Pixel{0, 0, 255, 255}), ReadPixel(10, 10));
    empty->Release();
}

// The sheet is read once when the pass is set; built-in values, which the
// renderers change per object, are read in every draw, also by a fog
// variant, whose parameter list is another one with the same names.
TEST_F(GlslProgramTest, SheetValuesAreTakenPerPassAndBuiltinsPerDraw)
{
    ShaderLang::SubProgram& sub = Make("!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                                       "void main() { gl_Position = _glesVertex; }\n#endif\n"
                                       "#ifdef FRAGMENT\nuniform vec4 _Color;\nuniform vec4 orrex_LightColor0;\n"
                                       "uniform float _Bright;\nuniform mat4 _Tint;\n"
                                       "void main() { gl_FragColor = _Tint * (_Bright * _Color) + orrex_LightColor0; }\n"
                                       "#endif\n");
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported());
    Matrix4x4f swapRedGreen;
    swapRedGreen.SetZero();
    // Swaps red and green and keeps blue and alpha. The matrix is symmetric, so the result does
    // not depend on row or column order.
    swapRedGreen.Get(0, 1) = swapRedGreen.Get(1, 0) = swapRedGreen.Get(2, 2) = swapRedGreen.Get(3, 3) = 1.0f;
    m_Sheet->SetVector(FastPropertyName("_Color"), Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
    m_Sheet->SetFloat(FastPropertyName("_Bright"), 1.0f);
    m_Sheet->SetMatrix(FastPropertyName("_Tint"), swapRedGreen);
    // This is a reference into the device's own values, so assigning to it later changes what the
    // next draw reads without setting the pass again.
    Vector4f& light = Device().GetBuiltinParamValues().vectorParams[kShaderVecLightColor0];
    light = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);

    ShaderLang::SetPassShaders(Device(), &sub, nullptr, m_Sheet);
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    DrawTriangle();
    // Green (0, 1, 0, 1) times brightness 1 becomes red through the matrix, and the light adds
    // nothing yet.
    EXPECT_EQ((Pixel{255, 0, 0, 255}), ReadPixel(10, 10));

    // The sheet turns black behind the back of the active pass while the light turns blue. The
    // draw must still use the old colour: red plus blue is magenta. Reading the sheet again would
    // give plain blue. The light has alpha 0 so that the sum keeps alpha 1.
    m_Sheet->SetVector(FastPropertyName("_Color"), Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    light = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    DrawTriangle();
    EXPECT_EQ((Pixel{255, 0, 255, 255}), ReadPixel(10, 10));

    // Exp2 fog with density 0 leaves the colour as it is.
    FogParams fog = {};
    fog.mode = kFogExp2;
    Device().EnableFog(fog);
    DrawTriangle();
    // Makes sure that a variant was really built. If the draw had fallen back to program 0, the
    // colour check would pass without testing the variant's parameter list.
    ASSERT_NE(0u, Glsl(sub).GetGLProgram(kFogExp2));
    EXPECT_EQ((Pixel{255, 0, 255, 255}), ReadPixel(10, 10));
    Device().DisableFog();

    // Only setting the pass again picks up the black colour, which leaves the blue light alone.
    ShaderLang::SetPassShaders(Device(), &sub, nullptr, m_Sheet);
    DrawTriangle();
    EXPECT_EQ((Pixel{0, 0, 255, 255}), ReadPixel(10, 10));
}

// Sampler order is up to the driver, so units are matched by property name. The sheet has no value
// for _Third, and its unit is expected to hold texture 0.
TEST_F(GlslProgramTest, TexturePropertiesBindOnTheirSamplersUnits)
{
    ShaderLang::SubProgram& sub = Make(kColorProgram);
    TestTexture main, detail;
    m_Sheet->SetTexture(FastPropertyName("_MainTex"), &main);
    m_Sheet->SetTexture(FastPropertyName("_Detail"), &detail);
    // Applying is enough to bind the textures, so nothing is drawn and the returned index is not
    // needed. The checks below read the state the device tracks.
    ApplyWithSheet(Glsl(sub));

    const GpuProgramParameters::TextureParameters& textures = sub.GetParams(0).GetTextureParams();
    for (size_t n = 0; n < textures.size(); ++n)
    {
        SCOPED_TRACE(textures[n].name.GetName());
        const TextureUnitStateGLES20& unit = Device().GetState().textures[n];
        if (textures[n].name == FastPropertyName("_MainTex"))
            EXPECT_EQ(main.GetTextureID(), unit.texture);
        else if (textures[n].name == FastPropertyName("_Detail"))
            EXPECT_EQ(detail.GetTextureID(), unit.texture);
        else
            EXPECT_EQ(0, unit.texture);
    }
}

// Variants are built on first use: index 1 is empty until linear fog is enabled and a program is
// applied. A second apply must give the same GL name, which shows that it was not built again.
TEST_F(GlslProgramTest, FogVariantsAreBuiltOnceAndFailuresAreNotRetried)
{
    ShaderLang::SubProgram& sub = Make(kColorProgram);
    GlslGpuProgramGLES20& program = Glsl(sub);
    EXPECT_EQ(0, ApplyWithSheet(program));
    EXPECT_EQ(0u, program.GetGLProgram(1));

    FogParams fog = {kFogLinear, {0.25f, 0.5f, 0.75f, 1.0f}, 10.0f, 30.0f, 0.5f};
    Device().EnableFog(fog);
    EXPECT_EQ(1, ApplyWithSheet(program));
    GLuint variant = program.GetGLProgram(1);
    ASSERT_NE(0u, variant);
    EXPECT_NE(program.GetGLProgram(0), variant);
    EXPECT_EQ(1, ApplyWithSheet(program));
    EXPECT_EQ(variant, program.GetGLProgram(1));

    GLint current = 0;
    // Asks GL itself, since the returned index alone does not prove that the variant is the
    // program in use.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ((GLint)variant, current);
    // For linear fog from 10 to 30, z is -1 / (30 - 10) = -0.05 and w is 30 / 20 = 1.5. Depth 10
    // then gives -0.5 + 1.5 = 1, no fog, and depth 30 gives 0, full fog. The x and y values carry
    // the density of 0.5, scaled for the two exponential modes.
    float values[4] = {};
    glGetUniformfv(variant, program.GetFogParamsLocation(1), values);
    EXPECT_FLOAT_EQ(0.5f * 1.2011224f, values[0]);
    EXPECT_FLOAT_EQ(0.5f * 1.442695f, values[1]);
    EXPECT_FLOAT_EQ(-1.0f / 20.0f, values[2]);
    EXPECT_FLOAT_EQ(1.5f, values[3]);
    glGetUniformfv(variant, program.GetFogColorLocation(1), values);
    EXPECT_FLOAT_EQ(0.75f, values[2]);
    // The variant has its own parameter list, recorded from its own program.
    EXPECT_NE(nullptr, sub.GetParams(1).FindVectorParam(FastPropertyName("_Color")));

    // This fragment stage writes no colour, so there is nothing to mix fog into. Fog is still
    // enabled here, which means that a result of 0 is the fallback to the plain program. The
    // failure is remembered for the index, and the second apply takes the fallback again.
    ShaderLang::SubProgram& unpatchable =
        Make("!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n"
             "#endif\n#ifdef FRAGMENT\nvoid main() { discard; }\n#endif\n");
    EXPECT_EQ(0, ApplyWithSheet(Glsl(unpatchable)));
    EXPECT_TRUE(Glsl(unpatchable).HasFogVariantFailed(1));
    EXPECT_EQ(0, ApplyWithSheet(Glsl(unpatchable)));
}

// A source with another prefix yields a sub-program without a GPU program, and setting it leaves
// no shader active.
TEST_F(GlslProgramTest, SetShadersTakesOnlyGlslPrograms)
{
    ShaderErrors errors;
    testing::internal::CaptureStdout();
    // Made without Make, because the device destroys this one at the end and the fixture must not
    // delete it a second time.
    ShaderLang::SubProgram* refused = ORREX_NEW(ShaderLang::SubProgram, kMemRenderer)("!!ARBvp1.0 stuff", errors);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, refused->GetGpuProgram());
    ShaderLang::SetPassShaders(Device(), refused, nullptr, m_Sheet);
    EXPECT_FALSE(Device().IsShaderActive());

    ShaderLang::SubProgram& sub = Make(kColorProgram);
    ShaderLang::SetPassShaders(Device(), &sub, nullptr, m_Sheet);
    EXPECT_TRUE(Device().IsShaderActive());
    // Destroying the active variant leaves the device drawing fixed function.
    Device().DestroySubProgram(m_SubPrograms.back().release());
    // The pointer was released to the device just before, so the entry left here is empty. The
    // reference sub is dangling from that point on.
    m_SubPrograms.pop_back();
    EXPECT_FALSE(Device().IsShaderActive());
    // Null is accepted, and so is a sub-program that has no GPU program.
    Device().DestroySubProgram(nullptr);
    Device().DestroySubProgram(refused);
}
