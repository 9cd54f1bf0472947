// Pass state and program variants on the engine's OpenGL ES 2.0 device over
// Mesa: the GL state a parsed pass asks for, read back with glGet*, and the
// variant the current keywords choose, seen in the drawn colour.
#include "Runtime/Shaders/PassState.h"

#include "External/shaderlang/ParserShader.h"
#include "External/shaderlang/ShaderParser.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/Shaders/ProgramVariants.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

#include <GLES2/gl2.h>

#include <memory>

using namespace ShaderLang;

namespace
{
// The tree has to be freed through the engine's allocator with the renderer label, so the default
// deleter of unique_ptr would not do.
struct ShaderDeleter
{
    void operator()(ParserShader* shader) const { ORREX_DELETE(shader, kMemRenderer); }
};
typedef std::unique_ptr<ParserShader, ShaderDeleter> ParsedShader;

GLint GetInt(GLenum name)
{
    // A query that GL rejects leaves the variable untouched, so -1 comes back, which equals none
    // of the enum values the tests compare with.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

float GetFloat(GLenum name)
{
    GLfloat value = -1.0f;
    glGetFloatv(name, &value);
    return value;
}

// A program text whose fragment stage draws one colour.
std::string ColorProgram(const char* color)
{
    // Both stages share one source, and the VERTEX or FRAGMENT define selects the half to compile.
    // The colour is pasted straight into vec4, so it has to be four components separated by
    // commas.
    return std::string("!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                       "void main() { gl_Position = _glesVertex; }\n#endif\n"
                       "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(") +
           color + "); }\n#endif\n";
}
} // namespace

class PassStateGLES20Test : public GLES20DeviceTest
{
protected:
    void TearDown() override
    {
        // The keyword set is global, so it is emptied here to keep SPOT from choosing variants in
        // a later test. The base class tears down last, after the parse tree is freed.
        SetShaderKeywordSet(0);
        m_Shader.reset();
        GLES20DeviceTest::TearDown();
    }

    // The result points into the tree held by m_Shader. The next call replaces that tree, so a
    // pass from an earlier call must not be used afterwards. Any parser message fails the test.
    const ParserPass& ParsePass(const std::string& text)
    {
        ShaderErrors errors;
        m_Shader.reset(RunShaderParser(text.data(), text.size(), kShaderPlatformGLES, errors));
        EXPECT_EQ(0u, errors.GetEntries().size());
        return static_cast<const ParserPass&>(*m_Shader->subShaders.at(0)->passes.at(0));
    }

    // The pass's vertex program, every parsed variant made by the device.
    Program* BuildVertexProgram(const ParserPass& pass)
    {
        // The pass must have a vertex program, since the slot is dereferenced unchecked. The
        // caller receives the program with a reference of its own and has to release it.
        const ParserSubProgramList& list = *pass.programs[ParserPass::kVertexProgramSlot];
        Program* program = ORREX_NEW(Program, kMemRenderer)((int)list.subPrograms.size());
        for (const ParserSubProgram* parsed : list.subPrograms)
        {
            SubProgram* variant = ORREX_NEW(SubProgram, kMemRenderer)(parsed->source, m_Errors);
            program->AddSubProgram(variant, parsed->keywords);
        }
        return program;
    }

    void DrawFullScreen()
    {
        // One oversized triangle covers the whole view: the edge from (3, -1) to (-1, 3) runs
        // through (1, 1), so the square from -1 to 1 lies inside it.
        Device().ImmediateBegin(kPrimitiveTriangles);
        Device().ImmediateVertex(-1.0f, -1.0f, 0.0f);
        Device().ImmediateVertex(3.0f, -1.0f, 0.0f);
        Device().ImmediateVertex(-1.0f, 3.0f, 0.0f);
        Device().ImmediateEnd();
    }

    ParsedShader m_Shader;
    ShaderErrors m_Errors;
};

TEST_F(PassStateGLES20Test, ApplySetsTheGLStateTheTextAsks)
{
    const ParserPass& pass = ParsePass("Shader \"T\" { SubShader { Pass { Blend SrcAlpha OneMinusSrcAlpha "
                                       "ZTest Greater ZWrite Off Cull Front ColorMask RGB Offset -1, -1 } } }");
    PassState state;
    UsedPropertyList used;
    BuildPassState(state, pass.state, used);
    ApplyPassState(state, nullptr);

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GL_SRC_ALPHA, GetInt(GL_BLEND_SRC_RGB));
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, GetInt(GL_BLEND_DST_RGB));
    // Blend was given one pair of factors, and the same pair is expected for alpha as for colour.
    EXPECT_EQ(GL_SRC_ALPHA, GetInt(GL_BLEND_SRC_ALPHA));
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, GetInt(GL_BLEND_DST_ALPHA));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GL_GREATER, GetInt(GL_DEPTH_FUNC));
    // Starts at the opposite of the expected value, so a read that wrote nothing would fail the
    // check.
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(GL_FALSE, depthWrite);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GL_FRONT, GetInt(GL_CULL_FACE_MODE));
    GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(GL_TRUE, mask[0]);
    EXPECT_EQ(GL_TRUE, mask[1]);
    EXPECT_EQ(GL_TRUE, mask[2]);
    EXPECT_EQ(GL_FALSE, mask[3]);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_EQ(-1.0f, GetFloat(GL_POLYGON_OFFSET_FACTOR));
    EXPECT_EQ(-1.0f, GetFloat(GL_POLYGON_OFFSET_UNITS));

    // The error shader's pass: cull off, no blending, depth test less-equal.
    const ParserPass& plain = ParsePass("Shader \"T\" { SubShader { Pass { Cull Off } } }");
    // Applied on top of the first state without a reset in between. Blending, culling, depth
    // function and polygon offset therefore have to be set back by the second pass, even though
    // its text mentions only Cull.
    PassState second;
    BuildPassState(second, plain.state, used);
    ApplyPassState(second, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GL_LEQUAL, GetInt(GL_DEPTH_FUNC));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

TEST_F(PassStateGLES20Test, TheKeywordsChooseTheVariantThatDraws)
{
    // With culling off and ZTest Always, neither the triangle's winding nor the depth of earlier
    // draws can hide a draw, so each new one replaces the colour of the last. The first variant
    // has no keywords and draws red, the second needs SPOT and draws green.
    const std::string text = "Shader \"T\" { SubShader { Pass { Cull Off ZTest Always Program \"vp\" { "
                             "SubProgram \"gles \" { Keywords { } \"" + ColorProgram("1.0, 0.0, 0.0, 1.0") + "\" } "
                             "SubProgram \"gles \" { Keywords { \"SPOT\" } \"" + ColorProgram("0.0, 1.0, 0.0, 1.0") +
                             "\" } } } } }";
    const ParserPass& pass = ParsePass(text);
    PassState state;
    UsedPropertyList used;
    BuildPassState(state, pass.state, used);
    Program* program = BuildVertexProgram(pass);
    ASSERT_EQ(2, program->GetSubProgramCount());
    SetPassProgram(state, PassState::kVertexProgramSlot, program);
    // The state holds its own reference after SetPassProgram, so the test can give up its one and
    // go on drawing.
    program->Release();
    ASSERT_TRUE(IsPassStateSupported(state));

    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    const ChannelAssigns* channels = ApplyPassState(state, nullptr);
    ASSERT_NE(nullptr, channels);
    EXPECT_EQ(kShaderChannelVertex, channels->GetSourceForTarget(kVertexCompVertex));
    DrawFullScreen();
    EXPECT_EQ((Pixel{255, 0, 0, 255}), ReadPixel(100, 100));

    // Changing the keyword touches only the global set; the variant is chosen again at the next
    // ApplyPassState.
    EnableShaderKeyword(GetShaderKeyword("SPOT"));
    ApplyPassState(state, nullptr);
    DrawFullScreen();
    EXPECT_EQ((Pixel{0, 255, 0, 255}), ReadPixel(100, 100));

    // A sixty-fifth keyword has no bit: switching it on changes nothing.
    for (int i = kBuiltinShaderKeywordCount; i < kMaxShaderKeywords; ++i)
        GetShaderKeyword("FILL_" + std::to_string(i));
    // The loop has used up the indices that were left, so one more new name gets
    // kMaxShaderKeywords, one past the last valid index. Enabling it has to leave the set alone,
    // and the draw stays green.
    int beyond = GetShaderKeyword("BEYOND");
    EXPECT_EQ(kMaxShaderKeywords, beyond);
    ShaderKeywordSet before = GetShaderKeywordSet();
    EnableShaderKeyword(beyond);
    EXPECT_EQ(before, GetShaderKeywordSet());
    ApplyPassState(state, nullptr);
    DrawFullScreen();
    EXPECT_EQ((Pixel{0, 255, 0, 255}), ReadPixel(100, 100));

    // Back to red: the choice follows the current set at each apply and does not stick to the last
    // variant used.
    DisableShaderKeyword(GetShaderKeyword("SPOT"));
    ApplyPassState(state, nullptr);
    DrawFullScreen();
    EXPECT_EQ((Pixel{255, 0, 0, 255}), ReadPixel(100, 100));
}

TEST_F(PassStateGLES20Test, AVariantThatDoesNotCompileMakesThePassUnsupported)
{
    const ParserPass& pass = ParsePass(
        "Shader \"T\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\n"
        "void main() { not glsl }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" } "
        "} } } }");
    PassState state;
    UsedPropertyList used;
    BuildPassState(state, pass.state, used);
    // Output is captured around the build because the variants are compiled while the program is
    // being put together.
    testing::internal::CaptureStdout();
    Program* program = BuildVertexProgram(pass);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, printed.find("failed to compile vertex shader"));
    EXPECT_FALSE(program->IsSupported());
    // The program object exists although its only variant failed. Attaching it gives an empty
    // channel mask, and the state remembers the failure, so the pass stays unsupported after the
    // test's reference is released.
    EXPECT_EQ(0u, SetPassProgram(state, PassState::kVertexProgramSlot, program));
    program->Release();
    EXPECT_FALSE(IsPassStateSupported(state));
}
