#pragma once
// The shader parser's back end: a shader text parsed and turned into its
// runtime shader (IntShader.h). UsePass references are resolved through the
// shader lookup (ShaderLookup.h), sub-programs of other platforms are left
// out, and passes and subshaders the device cannot run are dropped. Every
// problem becomes an entry of the message list; nothing is printed. One
// parse at a time, on the main thread.

#include "External/shaderlang/IntShader.h"

#include <cstddef>
#include <string>

class ShaderErrors;

namespace ShaderLang
{
struct ParserShader;
struct ParserSubShader;
struct ParserPass;
struct ParserGrabPass;
struct ParserSubProgram;
struct ParserSubProgramList;
class Program;
class SubProgram;

// Empties the list, parses for the platform and builds. The parse tree goes
// to parsed (the caller deletes it with ORREX_DELETE on kMemRenderer); the
// result, owned by the caller, is null when the text does not parse, has
// errors, or no subshader can run ("No subshaders can run on this graphics
// card", a warning unless the text says FALLBACK Off).
IntShader* ParseShaderSource(const char* text, size_t length, ParserShader** parsed, ShaderErrors& errors,
                             int platform);

IntShader* BuildIntShader(const ParserShader& parsed, ShaderErrors& errors);
// Null when a UsePass adds no pass (the subshader is dropped).
SubShader* BuildSubShader(const ParserSubShader& parsed, vector_labeled<int, kMemRenderer>& usedShaders,
                          ShaderErrors& errors);
Pass* BuildPass(const ParserPass& parsed, ShaderErrors& errors, UsedPropertyList& used);
Pass* BuildGrabPass(const ParserGrabPass& parsed);
// One reference for the caller.
Program* BuildProgram(const ParserSubProgramList& parsed, ShaderErrors& errors);
// Null when the device's renderer cannot run the text.
SubProgram* BuildSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors);
} // namespace ShaderLang
