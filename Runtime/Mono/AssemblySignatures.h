#pragma once
// The signatures of an assembly's blob heap: each blob a column names lies
// in the heap and starts as the column's kind of signature does.

#include "Runtime/Mono/AssemblyMetadata.h"

#include <string>

namespace AssemblyMetadata
{
// "" when the blob at the index is one and, unless the kind is kAnyBlob,
// starts as a signature of the kind; else what is wrong, to follow "the
// Field table's row 3 (Signature) ".
std::string CheckSignatureBlob(const Reader& reader, uint32_t index, Signature kind);

} // namespace AssemblyMetadata
