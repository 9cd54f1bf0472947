#pragma once
// The bodies of an assembly's methods as the runtime's compiler reads them:
// the header, the locals, every instruction of the code with the token it
// names, and the exception clauses with the types they catch. The compiler
// asserts on a token of the wrong table (a method's where a field's must
// be), so such damage is found before it compiles a byte.

#include "Runtime/Mono/AssemblyMetadata.h"

#include <string>

namespace AssemblyMetadata
{
// "" or what is wrong with the body at the rva of the MethodDef table's row.
// The tables' rows must have been checked first.
std::string CheckMethodBody(const Reader& reader, uint32_t row, uint32_t rva);
} // namespace AssemblyMetadata
