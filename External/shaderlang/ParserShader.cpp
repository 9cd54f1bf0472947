/*
 * Parameter lists get room up front, and the destructors release the parse tree from the top down,
 * each one deleting the nodes directly below it under the kMemRenderer label.
 */
#include "External/shaderlang/ParserShader.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace ShaderLang
{
ParserSubProgram::ParserSubProgram()
{
    valueParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
}

ParserSubProgramList::~ParserSubProgramList()
{
    for (ParserSubProgram* subProgram : subPrograms)
        ORREX_DELETE(subProgram, kMemRenderer);
}

ParserPass::ParserPass(const ParserState& state) : ParserBasePass(kParserPassNormal), state(state) {}

ParserPass::~ParserPass()
{
    for (ParserSubProgramList*& list : programs)
        ORREX_DELETE(list, kMemRenderer);
}

ParserSubShader::~ParserSubShader()
{
    // Passes of all three kinds go through the base pointer, so ParserBasePass must keep its
    // virtual destructor.
    for (ParserBasePass* pass : passes)
        ORREX_DELETE(pass, kMemRenderer);
}

ParserShader::~ParserShader()
{
    for (ParserSubShader* subShader : subShaders)
        ORREX_DELETE(subShader, kMemRenderer);
}
} // namespace ShaderLang
