#pragma once
// Parsing a shader text into its parse tree (ParserShader.h). Every problem
// the parse finds becomes an entry of the message list; nothing is printed.
// One parse runs at a time, on the main thread.

#include <cstddef>
#include <string>

class ShaderErrors;

namespace ShaderLang
{
struct ParserShader;

// Graphics platforms a SUBPROGRAM string names.
enum ShaderPlatform
{
    kShaderPlatformOpenGL = 0,
    kShaderPlatformD3D9 = 1,
    kShaderPlatformD3D11 = 2,
    kShaderPlatformPS3 = 3,
    kShaderPlatformNone = 5, // every sub-program that names a platform is skipped
    kShaderPlatformXbox360 = 6,
    kShaderPlatformGLES = 8,
    kShaderPlatformFlash = 9,
    kShaderPlatformGLESDesktop = 10,
};

// Parses text[0, length) for the platform (the device's renderer kind) and
// adds its messages to the list (which it does not empty). Returns the
// parse tree, which the caller deletes with ORREX_DELETE on kMemRenderer,
// or null when the text does not parse.
ParserShader* RunShaderParser(const char* text, size_t length, int platform, ShaderErrors& errors);

// Whether a SUBPROGRAM with this platform string is left out on the
// platform: the string does not contain the platform's word ("gles " for 8,
// "opengl" for 0, ...). Platforms without a word skip nothing.
bool IsSubProgramSkipped(int platform, const std::string& platforms);

// The name of the shader the parser read last (from its Shader line).
// A lookup that parses another shader in the middle keeps it unchanged.
const std::string& GetCurrentShaderName();
void SetCurrentShaderName(const std::string& name);
} // namespace ShaderLang
