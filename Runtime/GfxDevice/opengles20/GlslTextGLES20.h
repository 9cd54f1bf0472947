#pragma once
// Text tools for GLSL program sources of OpenGL ES 2.0: splitting a combined
// program text into its vertex and fragment sources, the fog patch that
// turns a user program into a fogged variant, and the array-uniform test.

#include <string>

// The text between "#ifdef <name>" and its matching "#endif" (nested #if
// blocks stay inside). rest receives the text without the block, its two
// directives and the character after the "#endif". Without the directive,
// or without a matching "#endif", the block is empty and rest is the text.
std::string ExtractShaderBlock(const std::string& text, const char* name, std::string& rest);

// The vertex and fragment sources of a combined text: the text outside both
// blocks followed by the block of each stage.
void SplitGLSLSource(const std::string& text, std::string& vertexSource, std::string& fragmentSource);

// Rewrites a vertex and fragment pair so the fragment output is mixed with
// the fog colour by the fog mode (1 linear, 2 exponential, 3 exponential
// squared). False, with the sources partly patched, when the vertex source
// has no gl_Position statement or the fragment source writes no colour.
bool PatchGLSLFog(std::string& vertexSource, std::string& fragmentSource, int fogMode);

// isArray: the name is at least four characters and ends in "[0]". True
// when the uniform has two or more elements or isArray.
bool IsArrayUniformName(const char* name, int length, int arraySize, bool& isArray);
