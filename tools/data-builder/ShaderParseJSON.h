#pragma once
// The parse of a shader text as JSON, for "orrex-data shader", the parser's
// golden files and its fuzzer: the parse tree (when the text parsed) with
// property IDs as their names, and the message list.

#include "TypeTreeJSON.h"

class ShaderErrors;
namespace ShaderLang
{
struct ParserShader;
}

// shader may be null (the text did not parse); then only "messages".
DataJSON ShaderParseToJSON(const ShaderLang::ParserShader* shader, const ShaderErrors& errors);

// "shader FILE [--platform N]": parses the file for platform N (8 unless
// given) and prints the JSON to out. Returns 0 without error messages, 1
// with (the JSON is still printed) or when the file cannot be read, 2 for
// wrong arguments.
int RunShaderCommand(int argc, const char* const* argv, FILE* out);
