/*
 * Tests the shader grammar by parsing short texts and checking the resulting tree, the logged
 * messages, or both. Most texts come from PassText, which wraps a pass body in a shader, and the
 * tests then reach the result through NormalPass. The fixture sets the shader runtime up anew for
 * each test, which matters because keywords and tags live in shared tables. A syntax error gives
 * no tree, while a mistake in meaning is logged and the tree is kept.
 */
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "ShaderLangTestContext.h"

#include <climits>

using namespace ShaderLang;

namespace
{
std::string PassText(const std::string& passBody)
{
    return "Shader \"T\" { SubShader { Pass { " + passBody + " } } }";
}
} // namespace

class ShaderGrammarTest : public ShaderLangTest
{
};

TEST_F(ShaderGrammarTest, TheErrorShaderParsesIntoOneMagentaPass)
{
    ParsedShader shader = Parse(kErrorShaderText);
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ("", Messages());
    EXPECT_EQ("Default", shader->name);
    EXPECT_EQ("Default", GetCurrentShaderName());
    ASSERT_EQ(1u, shader->subShaders.size());
    const ParserSubShader& subShader = *shader->subShaders[0];
    ASSERT_EQ(1u, subShader.tags.size());
    EXPECT_EQ("ForceSupported", GetShaderTagName(subShader.tags.begin()->first));
    EXPECT_EQ("True", GetShaderTagName(subShader.tags.begin()->second));
    ASSERT_EQ(1u, subShader.passes.size());
    const ParserPass& pass = NormalPass(*shader, 0, 0);
    // Cull Off is stored as 0; Cull Front is 1, as the nesting test shows.
    EXPECT_EQ(0, pass.state.cullMode);
    ASSERT_EQ(1u, pass.stages.size());
    const ParserTextureStage& stage = pass.stages[0];
    EXPECT_STREQ("_Dummy", stage.texture.GetName());
    EXPECT_TRUE(stage.hasConstantColor);
    const float magenta[4] = {1, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
    {
        // The colour is written as plain numbers, so no component refers to a property by name.
        EXPECT_FALSE(stage.constantColor.components[i].name.IsValid());
        EXPECT_EQ(magenta[i], stage.constantColor.components[i].value);
    }
    // Scale 1 in the top byte, then constant (2) as the first source, with no operation and no
    // second source. Without a comma in the combine command the alpha word is the same as the
    // colour word.
    EXPECT_EQ(0x01020000u, stage.colorCombiner);
    EXPECT_EQ(0x01020000u, stage.alphaCombiner);
}

// From the top byte down, a word holds the scale, the first source, the operation and the second
// source. Sources are previous 0, texture 1, constant 2 and primary 3, plus 4 for alpha and 8 for
// "one -". So "texture * primary double" is 02 01 01 03, and "one - primary alpha" is 8 + 4 + 3 =
// 0F.
TEST_F(ShaderGrammarTest, CombinerWords)
{
    // With three sources the operation byte also carries the middle one: lerp is 80, multiply-add
    // A0, add-negated C0 and subtract E0. So "texture * constant alpha - previous" gives E0 + 2 +
    // 4 = E6 there, between texture (01) and previous (00).
    struct Case
    {
        const char* stage;
        uint32_t color;
        // A part after the comma gets the alpha bit by itself: "texture * previous" becomes 05 01
        // 04. A lone "previous" gives 04 00 04, because the unused second source is previous with
        // its alpha bit. A stage without a combine command takes the texture for colour and its
        // alpha for alpha.
        uint32_t alpha;
    } cases[] = {
        {"combine texture * primary double", 0x02010103, 0x02010103},
        {"combine previous lerp(texture) constant", 0x01008102, 0x01008102},
        {"combine texture, previous", 0x01010000, 0x01040004},
        {"combine one - texture", 0x01090000, 0x01090000},
        {"combine texture + primary quad", 0x04010203, 0x04010203},
        {"combine texture + - primary", 0x01010303, 0x01010303},
        {"combine texture - primary", 0x01010403, 0x01010403},
        {"combine texture dot3 primary", 0x01010603, 0x01010603},
        {"combine texture dot3rgba one - primary alpha", 0x0101070F, 0x0101070F},
        {"combine texture * constant + previous", 0x0101A200, 0x0101A200},
        {"combine texture * constant + - previous double", 0x0201C200, 0x0201C200},
        {"combine texture * constant alpha - previous", 0x0101E600, 0x0101E600},
        {"combine primary, texture * previous", 0x01030000, 0x01050104},
        {"constantColor (1, 1, 1, 1)", 0x01010000, 0x01050004},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stage);
        ParsedShader shader = Parse(PassText(std::string("SetTexture [_T] { ") + c.stage + " }"));
        ASSERT_NE(nullptr, shader) << Messages();
        const ParserTextureStage& stage = NormalPass(*shader, 0, 0).stages.at(0);
        EXPECT_EQ(c.color, stage.colorCombiner);
        EXPECT_EQ(c.alpha, stage.alphaCombiner);
    }
}

TEST_F(ShaderGrammarTest, ErrorsCarryTheirMessagesAndLines)
{
    struct Case
    {
        const char* name;
        const char* text;
        // False means that Parse returns null. Unknown program types, a second program of the same
        // type, refused bindings and #warning with a text are logged but still leave a tree.
        bool parses;
        // The two numbers of a binding message are source and target: an unknown source name is -1
        // and texcoord0 is target 5, while vertex is source 0 and color is target 2. A #warning
        // without a text logs two errors for the same line.
        const char* messages;
    } cases[] = {
        {"subshader without a pass", "Shader \"A\" {\nSubShader {\n}\n}", false, "3: Parse error: syntax error\n"},
        {"one-line subshader without a pass", "Shader \"Broken\" { SubShader { } }", false,
         "1: Parse error: syntax error\n"},
        // What the failed parse leaves on its stack is freed once.
        {"properties then a syntax error", "Shader \"A\" { Properties { _X (\"x\", Float) = 1 } SubShader { } }", false,
         "1: Parse error: syntax error\n"},
        {"error inside a sub-program", "Shader \"A\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { "
         "Vector } } } } }", false, "1: Parse error: syntax error\n"},
        {"no subshader at all parses", "Shader \"A\" { }", true, ""},
        {"program of an unknown type", "Shader \"A\" {\nSubShader { Pass {\nProgram \"xp\" { SubProgram { \"x\" } }\n} }\n}",
         true, "3: Shader program had errors\n"},
        {"two vertex programs", "Shader \"A\" { SubShader { Pass {\nProgram \"vp\" { }\nProgram \"vp\" { }\n} } }", true,
         "3: Shader program of type 'vp' already exists\n"},
        {"invalid channel binding", "Shader \"A\" {\nSubShader { Pass {\nBindChannels { Bind \"texcoord0\", texcoord0 }\n} } }",
         true, "0: Invalid channel binding (-1 to 5)\n"},
        {"position into the colour input", "Shader \"A\" { SubShader { BindChannels { Bind \"vertex\", color } Pass { } } }",
         true, "0: Invalid channel binding (0 to 2)\n"},
        {"state after a texture stage", "Shader \"A\" {\nSubShader { Pass {\nSetTexture [_T]\nCull Off\n} } }", false,
         "4: Parse error: syntax error\n"},
        {"state command inside a material block", "Shader \"A\" { SubShader { Pass { Material { Cull Off } } } }", false,
         "1: Parse error: syntax error\n"},
        {"ztest on", "Shader \"A\" { SubShader { Pass { ZTest On } } }", false, "1: Parse error: syntax error\n"},
        {"unterminated warning", "Shader \"A\" { SubShader { Pass { } }\n#warning\n}", false,
         "2: Parse error: #warning not terminated\n2: Parse error: syntax error\n"},
        {"warning directive in a shader", "Shader \"A\" { SubShader { Pass { } }\n#warning careful\n}", true,
         "2: warning: careful\n"},
        {"texture property without options before a colour",
         "Shader \"A\" { Properties { _T (\"t\", 2D) = \"white\" _C (\"c\", Color) = (1,1,1,1) } }", false,
         "1: Parse error: syntax error\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParsedShader shader = Parse(c.text);
        EXPECT_EQ(c.parses, shader != nullptr);
        // Parse clears the log before it starts, so these messages belong to this case alone.
        EXPECT_EQ(c.messages, Messages());
    }
}

// A second "vp" program is reported as already existing, yet it replaces the first, so callers see
// the last one written.
TEST_F(ShaderGrammarTest, TheLaterProgramOfASlotWins)
{
    ParsedShader shader = Parse(PassText("Program \"vp\" { SubProgram { \"first\" } } "
                                         "Program \"vp\" { SubProgram { \"second\" } } "
                                         "Program \"fp\" { SubProgram { \"fragment\" } }"));
    ASSERT_NE(nullptr, shader);
    const ParserPass& pass = NormalPass(*shader, 0, 0);
    // Vertex and fragment programs are stored under their own slot constants, and slot 0 stays
    // empty here.
    EXPECT_EQ(nullptr, pass.programs[0]);
    ASSERT_NE(nullptr, pass.programs[ParserPass::kVertexProgramSlot]);
    ASSERT_EQ(1u, pass.programs[ParserPass::kVertexProgramSlot]->subPrograms.size());
    EXPECT_EQ("second", pass.programs[ParserPass::kVertexProgramSlot]->subPrograms[0]->source);
    EXPECT_EQ("fragment", pass.programs[ParserPass::kFragmentProgramSlot]->subPrograms[0]->source);
}

// A sub-program may name its platforms in a string; one without such a string is kept for each
// platform tried here, including kShaderPlatformNone.
TEST_F(ShaderGrammarTest, SubProgramsOfOtherPlatformsAreLeftOut)
{
    struct Case
    {
        int platform;
        // For GLES the name counts with the space after it. "gles " matches, but "d3d9 flash gles"
        // does not because the name ends the string, and "glesdesktop " does not because other
        // letters follow. Direct3D 9 is found at the end of "opengl d3d9" without a space.
        // Platforms 4 and 7 skip nothing here.
        const char* platforms;
        bool skipped;
    } cases[] = {
        {kShaderPlatformGLES, "gles ", false},
        {kShaderPlatformGLES, "opengl ", true},
        {kShaderPlatformGLES, "glesdesktop ", true},
        {kShaderPlatformGLES, "d3d9 flash gles", true},
        {kShaderPlatformGLESDesktop, "glesdesktop ", false},
        {kShaderPlatformOpenGL, "opengl ", false},
        {kShaderPlatformD3D9, "opengl d3d9", false},
        {kShaderPlatformNone, "gles ", true},
        {kShaderPlatformNone, "", true},
        {7, "opengl ", false},
        {4, "anything", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.platform) + " " + c.platforms);
        // Checks the decision itself first, then its effect on the parsed list.
        EXPECT_EQ(c.skipped, IsSubProgramSkipped(c.platform, c.platforms));
        ParsedShader shader = Parse(PassText(std::string("Program \"vp\" { SubProgram \"") + c.platforms +
                                             "\" { Vector 0 [_V] \"text\" } SubProgram { \"always\" } }"),
                                    c.platform);
        ASSERT_NE(nullptr, shader);
        const ParserSubProgramList& list = *NormalPass(*shader, 0, 0).programs[ParserPass::kVertexProgramSlot];
        // A skipped sub-program still has to parse, but its entry is left out of the list, so the
        // sub-program without a platform string is the last one in both cases.
        ASSERT_EQ(c.skipped ? 1u : 2u, list.subPrograms.size());
        EXPECT_EQ("always", list.subPrograms.back()->source);
    }
}

// A ConstBuffer command has no closing mark: it takes the vectors and matrices that follow until
// the next one opens. _Before comes ahead of both and stays with the program, _InA goes to A, and
// _InB and _M go to B.
TEST_F(ShaderGrammarTest, ParametersGoToTheLastConstantBuffer)
{
    ParsedShader shader = Parse(PassText("Program \"vp\" { SubProgram { Vector 0 [_Before] "
                                         "ConstBuffer \"A\" 32 Vector 1 [_InA] ConstBuffer \"B\" 16 Vector 2 [_InB] "
                                         "Matrix 3 [_M] SetTexture [_T] 2D \"x\" } }"));
    ASSERT_NE(nullptr, shader);
    const ParserSubProgram& program =
        *NormalPass(*shader, 0, 0).programs[ParserPass::kVertexProgramSlot]->subPrograms.at(0);
    ASSERT_EQ(1u, program.valueParams.size());
    EXPECT_EQ("_Before", program.valueParams[0].name);
    ASSERT_EQ(2u, program.constantBuffers.size());
    EXPECT_EQ("_InA", program.constantBuffers[0].valueParams.at(0).name);
    EXPECT_EQ(32, program.constantBuffers[0].size);
    EXPECT_EQ("_InB", program.constantBuffers[1].valueParams.at(0).name);
    EXPECT_EQ("_M", program.constantBuffers[1].matrixParams.at(0).name);
    EXPECT_TRUE(program.matrixParams.empty());
    // Textures stay with the program even after a ConstBuffer. This one is written without a
    // number and gets index 0.
    ASSERT_EQ(1u, program.textureParams.size());
    EXPECT_EQ(0, program.textureParams[0].index);
}

// Fractions are cut towards zero, so 3.9 gives 3 and -3.9 gives -3, and values outside the int
// range stop at its ends. The same text is used as a LOD, a parameter index and a buffer size to
// show that the three convert alike.
TEST_F(ShaderGrammarTest, NumbersBecomeSaturatedIntegers)
{
    struct Case
    {
        const char* number;
        int value;
    } cases[] = {
        {"3.9", 3}, {"-3.9", -3}, {"2147483647", INT_MAX}, {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN}, {"0.5", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.number);
        ParsedShader shader = Parse(std::string("Shader \"A\" { SubShader { LOD ") + c.number +
                                    " Pass { } Pass { Program \"vp\" { SubProgram { Vector " + c.number +
                                    " [_V] ConstBuffer \"b\" " + c.number + " \"x\" } } } } }");
        ASSERT_NE(nullptr, shader);
        EXPECT_EQ(c.value, shader->subShaders[0]->lod);
        // The program is in the second pass, hence index 1; the first pass is empty.
        const ParserSubProgram& program =
            *NormalPass(*shader, 0, 1).programs[ParserPass::kVertexProgramSlot]->subPrograms.at(0);
        EXPECT_EQ(c.value, program.valueParams.at(0).index);
        EXPECT_EQ(c.value, program.constantBuffers.at(0).size);
    }
}

// Keywords are numbered in the order in which they are first asked for, and a set has one bit for
// each of the first 64 numbers.
TEST_F(ShaderGrammarTest, KeywordsBeyondTheSixtyFourthSetNoBit)
{
    // Stops one short of the limit, so a single number is left. LAST comes first in the text and
    // gets 63, and BEYOND finds the table full. This relies on a fresh table from SetUp.
    for (int i = kBuiltinShaderKeywordCount; i < kMaxShaderKeywords - 1; ++i)
        ASSERT_EQ(i, GetShaderKeyword("FILL_" + std::to_string(i)));
    ParsedShader shader = Parse(PassText("Program \"vp\" { SubProgram { Keywords { \"SPOT\" \"LAST\" \"BEYOND\" } "
                                         "\"x\" } SubProgram { Keywords { \"POINT\" } Keywords { \"SPOT\" } \"y\" } }"));
    ASSERT_NE(nullptr, shader);
    const ParserSubProgramList& list = *NormalPass(*shader, 0, 0).programs[ParserPass::kVertexProgramSlot];
    // The limit itself is returned for a keyword that found no room, so it must not be used as a
    // bit position.
    EXPECT_EQ(kMaxShaderKeywords, GetShaderKeyword("BEYOND"));
    // SPOT is bit 0 and LAST is bit 63; BEYOND adds nothing. The cast comes before the shift
    // because a plain int 1 cannot be shifted by 63.
    EXPECT_EQ((ShaderKeywordSet)1 | ((ShaderKeywordSet)1 << 63), list.subPrograms[0]->keywords);
    // A later Keywords block replaces the earlier one.
    EXPECT_EQ((ShaderKeywordSet)1, list.subPrograms[1]->keywords);
}

// Bindings inside a sub-program go straight to their target. An unknown name such as "nothing" is
// skipped, so the vertex target stays unbound.
TEST_F(ShaderGrammarTest, SubProgramBindingsSkipUnknownChannelNames)
{
    ParsedShader shader = Parse(PassText("Program \"vp\" { SubProgram { Bind \"vertex\" texcoord3 "
                                         "Bind \"nothing\" vertex Bind \"Tangent\" ATTR0 \"x\" } }"));
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ("", Messages());
    const ParserChannelBindings& channels =
        NormalPass(*shader, 0, 0).programs[ParserPass::kVertexProgramSlot]->subPrograms.at(0)->channels;
    // No validity check inside sub-programs.
    EXPECT_EQ(kShaderChannelVertex, channels.GetSourceForTarget((VertexComponent)8));
    // Target numbers follow the component order: texcoord3 is 8 and ATTR0 is 13, so the map has
    // the bits 0x100 and 0x2000.
    EXPECT_EQ(kShaderChannelTangent, channels.GetSourceForTarget((VertexComponent)13));
    EXPECT_EQ(kShaderChannelNone, channels.GetSourceForTarget(kVertexCompVertex));
    EXPECT_EQ((1u << 8) | (1u << 13), channels.GetTargetMap());
}

// In a BindChannels block an unknown source is refused for texcoord0 but let through for ATTR2. It
// still sets no bit in the map, so a missing message does not prove that the binding exists.
TEST_F(ShaderGrammarTest, AnUnknownChannelNamePassesTheCheckForAttributesButBindsNothing)
{
    ParsedShader shader = Parse(PassText("BindChannels { Bind \"nothing\", ATTR2 Bind \"normal\", ATTR3 }"));
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ("", Messages());
    const ParserChannelBindings& channels = NormalPass(*shader, 0, 0).state.channels;
    EXPECT_EQ(kShaderChannelNone, channels.GetSourceForTarget((VertexComponent)15));
    // ATTR3 is target 16, three after ATTR0 at 13.
    EXPECT_EQ(kShaderChannelNormal, channels.GetSourceForTarget((VertexComponent)16));
    EXPECT_EQ(1u << 16, channels.GetTargetMap());
}

TEST_F(ShaderGrammarTest, NestingIsBoundedByTheParserStack)
{
    // Builds depth Category blocks around one SubShader on a single line. Each open block keeps
    // entries on the parser stack until its closing brace is read.
    auto nested = [](int depth) {
        std::string text = "Shader \"Deep\" { ";
        for (int i = 0; i < depth; ++i)
            text += "Category { Cull Front ";
        text += "SubShader { Pass { } } ";
        for (int i = 0; i < depth; ++i)
            text += "} ";
        return text + "}";
    };
    // Deeper than the first 200 stack entries: the stack grows.
    ParsedShader deep = Parse(nested(150));
    ASSERT_NE(nullptr, deep) << Messages();
    // The cull mode set in the categories reaches the pass, which sets none itself.
    EXPECT_EQ(1, NormalPass(*deep, 0, 0).state.cullMode);
    // At 5000 levels the stack reaches its limit, and the parse ends with an error and no tree
    // instead of growing further.
    EXPECT_EQ(nullptr, Parse(nested(5000)));
    // Must be read before the next Parse, which clears the log.
    EXPECT_EQ("1: Parse error: memory exhausted\n", Messages());
    // The parser is usable again afterwards.
    EXPECT_NE(nullptr, Parse(kErrorShaderText));
}
