#pragma once
// The bodies of an assembly's methods: the header, the locals and the
// exception clauses, each in its section.

#include "Runtime/Mono/AssemblyMetadata.h"

#include <string>

namespace AssemblyMetadata
{
// "" or what is wrong with the body at the rva of the MethodDef table's row.
// The tables' rows must have been checked first.
std::string CheckMethodBody(const Reader& reader, uint32_t row, uint32_t rva);
} // namespace AssemblyMetadata
