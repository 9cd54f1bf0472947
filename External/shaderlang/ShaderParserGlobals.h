#pragma once
// What one parse shares between the driver, the scanner and the grammar's
// actions. One parse runs at a time; main thread only. Internal to the
// shader-language library.

#include "External/shaderlang/ParserShader.h"

#include <deque>

class ShaderErrors;

namespace ShaderLang
{
struct ShaderParserGlobals
{
    ParserShader* shader = nullptr; // being built
    ShaderErrors* errors = nullptr; // the parse's message list
    int platform = 0;
    // The inherited states; the root at the bottom.
    std::deque<ParserState> states;
    // The program slots of the pass being parsed.
    ParserSubProgramList* programSlots[ParserPass::kProgramSlotCount] = {nullptr, nullptr, nullptr};
    // The SUBPROGRAM being parsed is for another platform.
    bool skipSubProgram = false;
};

ShaderParserGlobals& GetShaderParserGlobals();

// The grammar (ShaderGrammar.y): 0 accepted, 1 syntax error, 2 stack
// exhausted.
int Parse();
} // namespace ShaderLang
