/*
 * Scans short shader texts and compares the result, written out as one readable line of tokens,
 * with an expected line. Scan opens the scanner on a text, pulls tokens until 0 and closes it,
 * reading a token's value from the global shadergrammar_lval before asking for the next. Messages
 * travel through the parser globals to the fixture's list. That list outlives a single scan, so a
 * table of cases either checks it once at the end or clears it for each case.
 */
#include "External/shaderlang/ShaderParserGlobals.h"
#include "External/shaderlang/ShaderScanner.h"
#include "ShaderGrammar.h"
#include "ShaderLangTestContext.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{
// Maps token codes to the names used in the expected lines. Scan prints a code missing here as a
// character, so a new named token needs an entry.
const std::map<int, const char*>& TokenNames()
{
// The # and ## operators take the argument unexpanded, so T(LOD) becomes {TOK_LOD, "LOD"} even if
// a header defines LOD as a macro.
#define T(name) {TOK_##name, #name}
    static const std::map<int, const char*> names = {
        T(PROPERTIES), T(RANGE), T(BIND), T(BINDCHANNELS), T(TAGS), T(LOD), T(SHADER), T(SUBSHADER),
        T(CATEGORY), T(FALLBACK), T(DEPENDENCY), T(ON), T(OFF), T(SEPARATESPECULAR), T(OFFSET), T(NAME),
        T(ZWRITE), T(ZTEST), T(ALPHATEST), T(FOG), T(COLORMASK), T(ALPHATOMASK), T(CULL), T(MATERIAL),
        T(AMBIENT), T(DIFFUSE), T(SPECULAR), T(EMISSION), T(SHININESS), T(BLEND), T(BLENDOP),
        T(COLORMATERIAL), T(COLOR), T(LIGHTING), T(PASS), T(GRABPASS), T(USEPASS), T(SETTEXTURE),
        T(PROGRAM), T(SUBPROGRAM), T(FLOAT), T(VECTOR), T(MATRIX), T(KEYWORDS), T(CONSTBUFFER), T(BINDCB),
        T(MODE), T(DENSITY), T(STAGE_CONSTANT_COLOR), T(COMBINE), T(STAGE_ONE), T(QUAD), T(DOUBLE), T(LERP),
        T(DOT3), T(DOT3RGBA), T(LIGHTMAPMODE), T(TEXGEN), T(CULL_MODE), T(BLEND_FACTOR), T(BLEND_OPERATION),
        T(TEXTURE_DIMENSION), T(COMPARE_FUNCTION), T(COLOR_MASK), T(FOG_MODE), T(COLOR_MATERIAL_MODE),
        T(COMBINER_SOURCE), T(TEXGEN_MODE), T(CHANNEL), T(NUMBER), T(STRING), T(IDENTIFIER),
        T(BRACKETED_NAME),
    };
#undef T
    return names;
}

// %g drops trailing zeros, so 7. is shown as 7, where std::to_string would give 7.000000.
std::string FormatNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Tells which tokens carry their value in intValue. Without its entry here a token would be
// printed bare and a wrong value would go unnoticed.
bool HasIntValue(int token)
{
    switch (token)
    {
    case TOK_CULL_MODE:
    case TOK_BLEND_FACTOR:
    case TOK_BLEND_OPERATION:
    case TOK_TEXTURE_DIMENSION:
    case TOK_COMPARE_FUNCTION:
    case TOK_COLOR_MASK:
    case TOK_FOG_MODE:
    case TOK_COLOR_MATERIAL_MODE:
    case TOK_COMBINER_SOURCE:
    case TOK_TEXGEN_MODE:
    case TOK_CHANNEL: return true;
    default: return false;
    }
}

// The tokens of a text, space separated: names, values in parentheses,
// character tokens as themselves; with lines, "@line" after each token.
std::string Scan(const std::string& text, bool withLines = false)
{
    using namespace ShaderLang;
    std::string result;
    BeginScan(text.data(), text.size());
    for (int token; (token = NextToken()) != 0;)
    {
        if (!result.empty())
            result += ' ';
        auto name = TokenNames().find(token);
        // Punctuation and other single bytes come as their own code, and the cast brings back the
        // byte itself, 0x80 included.
        if (name == TokenNames().end())
            result += (char)token;
        else
            result += name->second;
        if (HasIntValue(token))
            result += "(" + std::to_string(shadergrammar_lval.intValue) + ")";
        else if (token == TOK_NUMBER)
            result += "(" + FormatNumber(shadergrammar_lval.floatValue) + ")";
        else if (token == TOK_STRING || token == TOK_IDENTIFIER || token == TOK_BRACKETED_NAME)
        {
            // The text is allocated for whoever receives the token, so it is copied into the
            // result first and then freed here.
            result += "(" + std::string(shadergrammar_lval.text) + ")";
            std::free(shadergrammar_lval.text);
        }
        if (withLines)
            result += "@" + std::to_string(CurrentLine());
    }
    EndScan();
    return result;
}
} // namespace

// Messages of the scanner go to the message list of the running parse; the
// tests stand in for the parse.
class ShaderScannerTest : public ShaderLangTest
{
protected:
    void SetUp() override
    {
        ShaderLangTest::SetUp();
        ShaderLang::GetShaderParserGlobals().errors = &errors;
    }
    void TearDown() override
    {
        // The globals outlive the test, so the pointer is taken back before the fixture and its
        // list go away.
        ShaderLang::GetShaderParserGlobals().errors = nullptr;
        ShaderLangTest::TearDown();
    }
};

struct ScanCase
{
    const char* name;
    const char* text;
    const char* tokens;
};

// The same word can give different tokens depending on what came before it: On is a keyword after
// ZWrite but an identifier after ZTest, and TexGen is a keyword inside a SetTexture block but an
// identifier after its closing brace. Many cases therefore also fix where the scanner returns to
// its main words.
TEST_F(ShaderScannerTest, TokensAndValues)
{
    // Some values follow from one another. In a colour mask A is 1 and BA is 3, so B adds 2, and
    // RGB at 14 leaves 12 for R and G. TEXCOORD0 is channel 5, so texcoord7 is 5 + 7 = 12, while
    // the bare texcoord is 4. Block comments nest, so an inner close leaves the outer comment
    // open. Numbers have no exponent: 1e5 is the number 1 and the identifier e5.
    const ScanCase cases[] = {
        {"keywords in any case", "zwrite ON ZWrite on ZWRITE On", "ZWRITE ON ZWRITE ON ZWRITE ON"},
        {"keywords are whole tokens", "SHADERX Shader", "IDENTIFIER(SHADERX) SHADER"},
        {"ztest true", "ZTest True", "ZTEST COMPARE_FUNCTION(4)"},
        {"ztest off", "ZTest Off", "ZTEST OFF"},
        {"ztest on is no comparison", "ZTest On", "ZTEST IDENTIFIER(On)"},
        {"compare words return to main", "ZTest LEqual ZTest Greater On", "ZTEST COMPARE_FUNCTION(4) ZTEST "
                                                                          "COMPARE_FUNCTION(5) ON"},
        {"alpha test", "AlphaTest Greater [_Cutoff]", "ALPHATEST COMPARE_FUNCTION(5) BRACKETED_NAME(_Cutoff)"},
        {"color mask rgb", "ColorMask RGB", "COLORMASK COLOR_MASK(14)"},
        {"color mask zero", "ColorMask 0", "COLORMASK COLOR_MASK(0)"},
        {"color mask lower case", "ColorMask ba", "COLORMASK COLOR_MASK(3)"},
        {"color mask other word stays", "ColorMask RGBX A", "COLORMASK IDENTIFIER(RGBX) COLOR_MASK(1)"},
        {"cull modes", "Cull Front Cull Back Cull Off", "CULL CULL_MODE(1) CULL CULL_MODE(2) CULL OFF"},
        {"blend factors", "Blend SrcAlpha OneMinusSrcAlpha, DstColor SrcAlphaSaturate",
         "BLEND BLEND_FACTOR(5) BLEND_FACTOR(10) , BLEND_FACTOR(2) BLEND_FACTOR(9)"},
        {"constant-colour factors", "Blend ConstantColor OneMinusConstantColor ConstantAlpha OneMinusConstantAlpha",
         "BLEND BLEND_FACTOR(1) BLEND_FACTOR(0) BLEND_FACTOR(1) BLEND_FACTOR(0)"},
        {"blend operations", "BlendOp Add, RevSub Min Max Sub",
         "BLENDOP BLEND_OPERATION(0) , BLEND_OPERATION(2) BLEND_OPERATION(3) BLEND_OPERATION(4) "
         "BLEND_OPERATION(1)"},
        {"combiner source with one space", "SetTexture [_T] { combine Previous Alpha }",
         "SETTEXTURE BRACKETED_NAME(_T) { COMBINE COMBINER_SOURCE(4) }"},
        {"combiner source with two spaces", "SetTexture [_T] { combine Previous  Alpha }",
         "SETTEXTURE BRACKETED_NAME(_T) { COMBINE COMBINER_SOURCE(0) IDENTIFIER(Alpha) }"},
        {"combiner source with a tab", "SetTexture [_T] { combine texture\tALPHA }",
         "SETTEXTURE BRACKETED_NAME(_T) { COMBINE COMBINER_SOURCE(1) IDENTIFIER(ALPHA) }"},
        {"stage words", "SetTexture [_T] { constantColor (1,0,1,1) combine one - texture * primary quad }",
         "SETTEXTURE BRACKETED_NAME(_T) { STAGE_CONSTANT_COLOR ( NUMBER(1) , NUMBER(0) , NUMBER(1) , NUMBER(1) ) "
         "COMBINE STAGE_ONE - COMBINER_SOURCE(1) * COMBINER_SOURCE(3) QUAD }"},
        {"stage texgen", "SetTexture [_T] { TexGen CubeNormal Matrix [_M] } TexGen",
         "SETTEXTURE BRACKETED_NAME(_T) { TEXGEN TEXGEN_MODE(5) MATRIX BRACKETED_NAME(_M) } IDENTIFIER(TexGen)"},
        {"texture property without options stays in the stage words",
         "_T (\"t\", 2D) = \"white\" _C (\"c\", Color) = (1,1,1,1)",
         "IDENTIFIER(_T) ( STRING(t) , TEXTURE_DIMENSION(2) ) = STRING(white) IDENTIFIER(_C) ( STRING(c) , "
         "IDENTIFIER(Color) ) = ( NUMBER(1) , NUMBER(1) , NUMBER(1) , NUMBER(1) )"},
        {"texture dimensions", "2D 3D Cube Rect Any }", "TEXTURE_DIMENSION(2) TEXTURE_DIMENSION(3) "
                                                        "TEXTURE_DIMENSION(4) TEXTURE_DIMENSION(2) "
                                                        "TEXTURE_DIMENSION(5) }"},
        {"fog words", "Fog { Mode Exp2 Density 0.5 Range 1, 9 Color (1,1,1) Mode Global } Color",
         "FOG { MODE FOG_MODE(3) DENSITY NUMBER(0.5) RANGE NUMBER(1) , NUMBER(9) COLOR ( NUMBER(1) , NUMBER(1) , "
         "NUMBER(1) ) MODE FOG_MODE(-1) } COLOR"},
        {"colour material skips other bytes", "ColorMaterial (x) AmbientAndDiffuse ColorMaterial Emission y",
         "COLORMATERIAL COLOR_MATERIAL_MODE(2) COLORMATERIAL COLOR_MATERIAL_MODE(1) IDENTIFIER(y)"},
        {"channel words", "Bind \"v\", vertex Bind \"c\", Color Bind \"t\", texcoord Bind \"t\", TEXCOORD0",
         "BIND STRING(v) , CHANNEL(1) BIND STRING(c) , CHANNEL(2) BIND STRING(t) , CHANNEL(4) BIND STRING(t) , "
         "CHANNEL(5)"},
        {"channel words at the ends", "Bind \"t\", texcoord7 Bind \"a\", ATTR15 Bind \"a\", attr16",
         "BIND STRING(t) , CHANNEL(12) BIND STRING(a) , CHANNEL(28) BIND STRING(a) , IDENTIFIER(attr16)"},
        {"bind after settexture in a sub-program", "SubProgram { SetTexture [_T] 2D Bind \"v\" vertex } Bind \"v\" vertex",
         "SUBPROGRAM { SETTEXTURE BRACKETED_NAME(_T) TEXTURE_DIMENSION(2) BIND STRING(v) IDENTIFIER(vertex) } BIND "
         "STRING(v) CHANNEL(1)"},
        {"sub-program words", "Keywords { \"SPOT\" } Float 3 [_X] ConstBuffer \"cb\" 16 BindCB \"cb\" 0",
         "KEYWORDS { STRING(SPOT) } FLOAT NUMBER(3) BRACKETED_NAME(_X) CONSTBUFFER STRING(cb) NUMBER(16) BINDCB "
         "STRING(cb) NUMBER(0)"},
        {"bracketed names", "[_Main#1] [1a] [a b]", "BRACKETED_NAME(_Main#1) [ NUMBER(1) IDENTIFIER(a) ] [ "
                                                    "IDENTIFIER(a) IDENTIFIER(b) ]"},
        {"numbers", "-.5 - .5 1e5 3.25 7. -2", "NUMBER(-0.5) - NUMBER(0.5) NUMBER(1) IDENTIFIER(e5) NUMBER(3.25) "
                                               "NUMBER(7) NUMBER(-2)"},
        {"line directive needs a blank", "#line42 #LINEx", "IDENTIFIER(#line42) IDENTIFIER(#LINEx)"},
        {"comments", "a /* b /* c */ d */ e // f\ng", "IDENTIFIER(a) IDENTIFIER(e) IDENTIFIER(g)"},
        {"comment ends at the first close", "/* x */*/", "* /"},
        {"other bytes", "{ } ( ) , = * + - \x80", "{ } ( ) , = * + - \x80"},
    };
    for (const ScanCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tokens, Scan(c.text));
    }
    // The list has not been cleared since the table began, so this one check covers all its cases.
    EXPECT_EQ("", Messages());
    // The null byte ends the text although the length is 3. The tables hold plain C strings, which
    // would already stop at that byte before reaching the scanner.
    EXPECT_EQ("IDENTIFIER(a)", Scan(std::string("a\0b", 3)));
}

TEST_F(ShaderScannerTest, LinesFollowLineEndsStringsCommentsAndDirectives)
{
    // Some constructs count in their own way. Line feeds skipped after ColorMaterial do not
    // advance the line, and in a block comment a carriage return takes the next byte with it, so a
    // star there does not help to close the comment.
    const ScanCase cases[] = {
        {"line ends, pairs once", "a\r\nb\n\rc\rd\n\ne", "IDENTIFIER(a)@1 IDENTIFIER(b)@2 IDENTIFIER(c)@3 "
                                                         "IDENTIFIER(d)@4 IDENTIFIER(e)@6"},
        {"line directive", "a\n#line 42\nb\nc", "IDENTIFIER(a)@1 IDENTIFIER(b)@42 IDENTIFIER(c)@43"},
        {"line directive with blanks between digits", "#line\t1 2 x y", "IDENTIFIER(y)@12"},
        {"line directive without digits", "#line\nx", "IDENTIFIER(x)@0"},
        {"string across three lines", "\"a\nb\nc\" x\ny", "STRING(a\nb\nc)@3 IDENTIFIER(x)@3 IDENTIFIER(y)@4"},
        {"comment lines count", "/* \n\n */ x", "IDENTIFIER(x)@3"},
        {"line feed after a star is not counted", "/* *\n */ x\ny", "IDENTIFIER(x)@1 IDENTIFIER(y)@2"},
        {"cr in a comment drops the next byte", "/* \r*/ x */ y", "IDENTIFIER(y)@2"},
        {"two crs in a comment", "/* \r\r */ y", "IDENTIFIER(y)@3"},
        {"colour material does not count lines", "ColorMaterial\n\nEmission x\ny",
         "COLORMATERIAL@1 COLOR_MATERIAL_MODE(1)@1 IDENTIFIER(x)@1 IDENTIFIER(y)@2"},
        {"warning keeps its line feed", "#warning look here\nx\ny", "IDENTIFIER(x)@1 IDENTIFIER(y)@2"},
        {"error after cr lf", "#error bad\r\nx", "IDENTIFIER(x)@2"},
    };
    for (const ScanCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tokens, Scan(c.text, true));
    }
    // Messages gives the error first although the table scans the warning first, so this text does
    // not follow the order of the cases.
    EXPECT_EQ("1: bad\n1: warning: look here\n", Messages());
}

// An unclosed comment or an incomplete directive adds one parse error and stops the scan: the a
// before it is still returned, the b after it is not. A #warning needs both words and a line end,
// so one that runs into the end of the text fails too.
TEST_F(ShaderScannerTest, FailedDirectivesAndCommentsEndTheText)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* tokens;
        const char* messages;
    } cases[] = {
        {"warning at the end of a line", "a #warning\nb", "IDENTIFIER(a)", "1: Parse error: #warning not terminated\n"},
        {"warning with blanks only", "a #warning  \t", "IDENTIFIER(a)", "1: Parse error: #warning not terminated\n"},
        {"warning at the end of the text", "#warning text", "", "1: Parse error: #warning not terminated\n"},
        {"error at the end of a line", "\n#error\r\nb", "", "2: Parse error: #error not terminated\n"},
        {"unclosed comment", "a /* b /* c */ \n", "IDENTIFIER(a)",
         "2: Parse error: Block comment not closed (EOF in comment)\n"},
        {"unclosed after stars", "/* **", "", "1: Parse error: Block comment not closed (EOF in comment)\n"},
        {"unclosed after a slash", "/* /", "", "1: Parse error: Block comment not closed (EOF in comment)\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this the messages of earlier cases would still be in the list.
        errors.Clear();
        EXPECT_EQ(c.tokens, Scan(c.text));
        EXPECT_EQ(c.messages, Messages());
    }
}

TEST_F(ShaderScannerTest, LinesSaturateAtTheLargestInteger)
{
    // The number is far beyond an int and is held at 2147483647; the line ends between x and y
    // leave it there instead of overflowing.
    EXPECT_EQ("IDENTIFIER(x)@2147483647 IDENTIFIER(y)@2147483647",
              Scan("#line 99999999999999999999999999\nx\n\ny", true));
    // The line feed right after the digits is not counted. Of the other three, the first reaches
    // 2147483647 and the last two change nothing.
    EXPECT_EQ("IDENTIFIER(x)@2147483647", Scan("#line 2147483646\n\n\n\nx", true));
    EXPECT_EQ("IDENTIFIER(z)@7", Scan("#line 7\nz", true));
}

TEST_F(ShaderScannerTest, EachScanStartsAfresh)
{
    // A scan that stopped in the fog words or after a failed directive
    // leaves nothing behind.
    EXPECT_EQ("FOG {", Scan("Fog {"));
    EXPECT_EQ("COLOR", Scan("Color"));
    EXPECT_EQ("", Scan("/* open"));
    // The scan before stopped inside an open comment, yet x is a token again and the count is back
    // at 1.
    EXPECT_EQ("IDENTIFIER(x)@1", Scan("x", true));
    EXPECT_EQ("IDENTIFIER(a)", Scan(std::string("a\0b", 3)));
}
