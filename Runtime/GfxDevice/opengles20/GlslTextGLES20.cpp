/*
 * Edits GLSL source by plain substring search, so a match inside a GLSL comment counts like one in
 * code. SplitGLSLSource cuts out the VERTEX block, cuts the FRAGMENT block from what is left, and
 * puts the remaining shared text in front of both. PatchGLSLFog changes such a pair in place: the
 * vertex source computes a fog factor after its position statement, and the fragment source writes
 * to a local variable that is mixed with the fog colour. Positions are string offsets, so an
 * insert in front of one has to be added to it.
 */
#include "Runtime/GfxDevice/opengles20/GlslTextGLES20.h"

#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstring>

namespace
{
const char kEndif[] = "#endif";
const size_t kEndifLength = sizeof(kEndif) - 1;

// Position just past the statement that contains pos: past the next ";"
// and any line breaks after it. npos when the text ends first.
size_t EndOfStatement(const std::string& text, size_t pos)
{
    size_t semicolon = text.find(';', pos);
    if (semicolon == std::string::npos)
        return std::string::npos;
    size_t end = semicolon + 1;
    while (end < text.size() && (text[end] == '\r' || text[end] == '\n'))
        ++end;
    // A statement that ends the text also gives npos, so callers insert only where more text, such
    // as the closing brace, follows.
    return end < text.size() ? end : std::string::npos;
}

bool IsSpace(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// The factor is 1 for no fog and 0 for full fog. Where the scaled depth is 2, mode 2 gives
// exp2(-2) = 0.25, while mode 3 squares it first and gives exp2(-4) = 0.0625.
const char* FogStatement(int fogMode)
{
    switch (fogMode)
    {
    case 3:
        return "  float _patchFog = _orrex_FogParams.x * gl_Position.z;\n"
               "  _patchFog = _patchFog * _patchFog;\n"
               "  _orrex_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
    case 2:
        return "  float _patchFog = _orrex_FogParams.y * gl_Position.z;\n"
               "  _orrex_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
    case 1: return "  _orrex_FogVar = clamp (_orrex_FogParams.z * gl_Position.z + _orrex_FogParams.w, 0.0, 1.0);\n";
    default: return "";
    }
}
} // namespace

std::string ExtractShaderBlock(const std::string& text, const char* name, std::string& rest)
{
    rest = text;
    std::string directive = std::string("#ifdef ") + name;
    size_t start = text.find(directive);
    if (start == std::string::npos)
        return std::string();
    size_t blockStart = start + directive.size();
    size_t pos = blockStart;
    int depth = 1;
    while (true)
    {
        size_t endif = text.find(kEndif, pos);
        // "#if" also matches "#ifdef" and "#ifndef", but neither "#endif" nor "#elif", so depth
        // rises once for each nested block.
        size_t nestedIf = text.find("#if", pos);
        if (nestedIf != std::string::npos && (endif == std::string::npos || nestedIf < endif))
        {
            ++depth;
            pos = nestedIf + 3;
            continue;
        }
        if (endif == std::string::npos)
            return std::string();
        if (--depth == 0)
        {
            size_t after = endif + kEndifLength + 1;
            rest = text.substr(0, start) + (after < text.size() ? text.substr(after) : std::string());
            return text.substr(blockStart, endif - blockStart);
        }
        pos = endif + kEndifLength;
    }
}

void SplitGLSLSource(const std::string& text, std::string& vertexSource, std::string& fragmentSource)
{
    std::string rest, shared;
    std::string vertexBlock = ExtractShaderBlock(text, "VERTEX", rest);
    // The output must be a different string from the input here: rest is assigned before the block
    // is cut out of text.
    std::string fragmentBlock = ExtractShaderBlock(rest, "FRAGMENT", shared);
    vertexSource = shared + vertexBlock;
    fragmentSource = shared + fragmentBlock;
}

bool PatchGLSLFog(std::string& vertexSource, std::string& fragmentSource, int fogMode)
{
    vertexSource.insert(0, "uniform highp vec4 _orrex_FogParams;\nvarying lowp float _orrex_FogVar;\n");
    fragmentSource.insert(0, "uniform lowp vec4 _orrex_FogColor;\nvarying lowp float _orrex_FogVar;\n");

    size_t position = vertexSource.find("gl_Position");
    if (position == std::string::npos)
        return false;
    // The inserted code reads gl_Position.z, so it has to follow the statement that mentions
    // gl_Position first.
    size_t vertexInsert = EndOfStatement(vertexSource, position);
    if (vertexInsert == std::string::npos)
        return false;
    vertexSource.insert(vertexInsert, FogStatement(fogMode));

    const char* output = fragmentSource.find("gl_FragData[0]") != std::string::npos ? "gl_FragData[0]" : "gl_FragColor";
    size_t first = fragmentSource.find(output);
    if (first == std::string::npos)
        return false;
    // The text before the first match does not change, so first still marks the same statement
    // although the new name has another length.
    ReplaceAll(fragmentSource, output, "_patchFragColor");
    size_t statementEnd = EndOfStatement(fragmentSource, first);
    if (statementEnd == std::string::npos)
        return false;

    // The variable must be declared before its first use. Walking back to the previous ";" or "{"
    // also steps over an "if (x)" in front of the write, which keeps the declaration out of the
    // conditional.
    size_t declaration = first;
    while (declaration > 0 && fragmentSource[declaration - 1] != ';' && fragmentSource[declaration - 1] != '{')
        --declaration;
    while (declaration < fragmentSource.size() && IsSpace(fragmentSource[declaration]))
        ++declaration;
    static const char kDeclaration[] = "lowp vec4 _patchFragColor;\n";
    fragmentSource.insert(declaration, kDeclaration);
    // The declaration went in before statementEnd, which therefore moves by its 27 characters.
    statementEnd += sizeof(kDeclaration) - 1;

    std::string mix = "  _patchFragColor.rgb = mix (_orrex_FogColor.rgb, _patchFragColor.rgb, _orrex_FogVar); ";
    mix += output;
    mix += " = _patchFragColor;\n";
    fragmentSource.insert(statementEnd, mix);
    return true;
}

bool IsArrayUniformName(const char* name, int length, int arraySize, bool& isArray)
{
    // The length test keeps the pointer inside the name. "a[0]" with one element still counts as
    // an array.
    isArray = length >= 4 && std::strncmp(name + length - 3, "[0]", 3) == 0;
    return arraySize >= 2 || isArray;
}
