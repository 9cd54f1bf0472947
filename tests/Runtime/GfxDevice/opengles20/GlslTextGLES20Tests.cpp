/*
 * Checks the pure text functions behind GLSL programs: splitting a source into stages, patching
 * fog into a stage pair and recognising array uniform names. They work on strings alone, so no GL
 * context is needed. The expected texts are compared exactly, line breaks included, so a change in
 * the generated whitespace fails here too.
 */
#include "Runtime/GfxDevice/opengles20/GlslTextGLES20.h"

#include <gtest/gtest.h>

#include <cstring>

// Shared pieces from before and between the blocks are joined in order and put in front of each
// stage's own block. The empty line in the results is the line break that ended the #ifdef line,
// which stays with the block.
TEST(GlslTextGLES20, SplitKeepsSharedTextInBothStages)
{
    const std::string text = "uniform vec4 shared;\n"
                             "#ifdef VERTEX\nvertex body\n#endif\n"
                             "varying vec2 uv;\n"
                             "#ifdef FRAGMENT\nfragment body\n#endif\n";
    std::string vertex, fragment;
    SplitGLSLSource(text, vertex, fragment);
    EXPECT_EQ("uniform vec4 shared;\nvarying vec2 uv;\n\nvertex body\n", vertex);
    EXPECT_EQ("uniform vec4 shared;\nvarying vec2 uv;\n\nfragment body\n", fragment);
}

// A block starts right after the directive and ends at the #endif of the same depth, so inner
// conditionals are kept whole. The closing #endif and its line break, if there is one, belong to
// neither result. Without a matching #endif nothing is cut out.
TEST(GlslTextGLES20, BlockExtractionEdgeCases)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* block;
        const char* rest;
    } cases[] = {
        {"no vertex block", "shared\n#ifdef FRAGMENT\nf\n#endif\n", "", "shared\n#ifdef FRAGMENT\nf\n#endif\n"},
        {"nested blocks stay inside", "#ifdef VERTEX\n#if A\na\n#else\nb\n#endif\nc\n#endif\nrest",
         "\n#if A\na\n#else\nb\n#endif\nc\n", "rest"},
        {"ifdef and ifndef nest too", "#ifdef VERTEX\n#ifndef B\nx\n#endif\n#endif\n", "\n#ifndef B\nx\n#endif\n", ""},
        {"missing endif", "#ifdef VERTEX\nv\n", "", "#ifdef VERTEX\nv\n"},
        {"endif at the very end", "a#ifdef VERTEX\nv\n#endif", "\nv\n", "a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Filled on failure as well, with the unchanged text, so a caller can go on with it in
        // both cases.
        std::string rest;
        EXPECT_EQ(c.block, ExtractShaderBlock(c.text, "VERTEX", rest));
        EXPECT_EQ(c.rest, rest);
    }
}

// Mode 1 is linear fog. The factor line goes after the gl_Position line, because it reads the
// finished depth. In the fragment stage both writes are renamed to a local variable, while the mix
// and the copy to gl_FragColor are inserted once, after the first write. A factor of 1 keeps the
// surface colour and 0 gives pure fog.
TEST(GlslTextGLES20, FogPatchRenamesEveryWriteAndMixesAfterTheFirst)
{
    std::string vertex = "attribute vec4 v;\nvoid main() {\n  gl_Position = v;\n}\n";
    std::string fragment = "void main() {\n  gl_FragColor = vec4(1.0);\n  gl_FragColor.a = 0.5;\n}\n";
    ASSERT_TRUE(PatchGLSLFog(vertex, fragment, 1));
    EXPECT_EQ("uniform highp vec4 _orrex_FogParams;\nvarying lowp float _orrex_FogVar;\n"
              "attribute vec4 v;\nvoid main() {\n  gl_Position = v;\n"
              "  _orrex_FogVar = clamp (_orrex_FogParams.z * gl_Position.z + _orrex_FogParams.w, 0.0, 1.0);\n}\n",
              vertex);
    EXPECT_EQ("uniform lowp vec4 _orrex_FogColor;\nvarying lowp float _orrex_FogVar;\n"
              "void main() {\n  lowp vec4 _patchFragColor;\n_patchFragColor = vec4(1.0);\n"
              "  _patchFragColor.rgb = mix (_orrex_FogColor.rgb, _patchFragColor.rgb, _orrex_FogVar); "
              "gl_FragColor = _patchFragColor;\n"
              "  _patchFragColor.a = 0.5;\n}\n",
              fragment);
}

// Modes 2 and 3 are the exponential ones and read different parameters. In mode 2, y = 0.5 at
// depth 2 gives exp2(-1) = 0.5. Mode 3 squares first: x = 0.5 at depth 4 gives 2, then 4, then
// exp2(-4) = 0.0625.
TEST(GlslTextGLES20, FogPatchPerModeAndOutput)
{
    struct Case
    {
        int mode;
        const char* vertexLine;
    } cases[] = {
        {2, "  float _patchFog = _orrex_FogParams.y * gl_Position.z;\n"
            "  _orrex_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n"},
        {3, "  float _patchFog = _orrex_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n"
            "  _orrex_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // With a Windows line ending the new lines must follow the complete \r\n and not split it.
        std::string vertex = "void main() { gl_Position = vec4(0.0);\r\n}\n";
        std::string fragment = "void main() { gl_FragData[0] = vec4(1.0); gl_FragColor = vec4(0.0); }\n";
        ASSERT_TRUE(PatchGLSLFog(vertex, fragment, c.mode));
        EXPECT_NE(std::string::npos, vertex.find(std::string("vec4(0.0);\r\n") + c.vertexLine + "}\n"));
        // gl_FragData[0] wins over gl_FragColor and only it is renamed.
        EXPECT_NE(std::string::npos, fragment.find("gl_FragData[0] = _patchFragColor;\n"));
        EXPECT_NE(std::string::npos, fragment.find("gl_FragColor = vec4(0.0)"));
    }
}

// Fog needs a position to take the depth from, a line break after that statement to insert behind,
// and a colour to mix. Only the result is checked, so callers should not count on the strings
// being unchanged after a refusal.
TEST(GlslTextGLES20, FogPatchRefusesSourcesItCannotPatch)
{
    struct Case
    {
        const char* name;
        const char* vertex;
        const char* fragment;
    } cases[] = {
        {"no gl_Position", "void main() {}\n", "void main() { gl_FragColor = vec4(1.0); }\n"},
        {"gl_Position statement ends the text", "void main() { gl_Position = vec4(0.0);", "void main() {}\n"},
        {"no colour output", "void main() { gl_Position = vec4(0.0); }\n", "void main() { discard; }\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string vertex = c.vertex, fragment = c.fragment;
        EXPECT_FALSE(PatchGLSLFog(vertex, fragment, 1));
    }
}

// A name counts as an array if it ends in [0] after at least one character, or if its size is
// above 1. The flag reports only the suffix, so "lights" with size 4 is accepted with the flag
// false. A bare "[0]" has no name left and is refused.
TEST(GlslTextGLES20, ArrayUniformNames)
{
    struct Case
    {
        const char* name;
        int size;
        bool result;
        bool isArray;
    } cases[] = {
        {"lights[0]", 1, true, true},
        {"lights", 4, true, false},
        {"[0]", 1, false, false},
        {"a[0]", 1, true, true},
        {"color", 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so the check passes only if the function
        // writes the flag, also when it returns false.
        bool isArray = !c.isArray;
        EXPECT_EQ(c.result, IsArrayUniformName(c.name, (int)std::strlen(c.name), c.size, isArray));
        EXPECT_EQ(c.isArray, isArray);
    }
}
