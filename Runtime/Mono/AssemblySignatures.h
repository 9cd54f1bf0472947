#pragma once
// The signatures of an assembly's blob heap read whole, as the runtime's
// loader parses them: every element a known one, every type token naming
// a row of its table, nothing cut short or left over. The loader asserts
// on a token it cannot decode, so a damaged signature must be found first.

#include "Runtime/Mono/AssemblyMetadata.h"

#include <string>

namespace AssemblyMetadata
{
// Element types of signatures.
enum ElementType : uint8_t
{
    kElementVoid = 0x01,
    kElementBoolean = 0x02,
    kElementString = 0x0E,
    kElementPointer = 0x0F,
    kElementByRef = 0x10,
    kElementValueType = 0x11,
    kElementClass = 0x12,
    kElementVar = 0x13,
    kElementArray = 0x14,
    kElementGenericInstance = 0x15,
    kElementTypedByRef = 0x16,
    kElementIntPtr = 0x18,
    kElementUIntPtr = 0x19,
    kElementFunctionPointer = 0x1B,
    kElementObject = 0x1C,
    kElementSingleArray = 0x1D,
    kElementMethodVar = 0x1E,
    kElementRequiredModifier = 0x1F,
    kElementOptionalModifier = 0x20,
    kElementSentinel = 0x41,
    kElementPinned = 0x45,
};

// The first byte of a signature, beside a method's calling convention.
const uint8_t kSignatureField = 0x06;
const uint8_t kSignatureLocals = 0x07;
const uint8_t kSignatureProperty = 0x08;
const uint8_t kSignatureInstantiation = 0x0A;
const uint8_t kSignatureVarArg = 0x05;
const uint8_t kSignatureGeneric = 0x10;
const uint8_t kSignatureHasThis = 0x20;
const uint8_t kSignatureExplicitThis = 0x40;

// "" when the blob at the index is one and, unless the kind is kAnyBlob,
// holds a signature of the kind read whole; else what is wrong, to follow
// "the Field table's row 3 (Signature) ".
std::string CheckSignatureBlob(const Reader& reader, uint32_t index, Signature kind);

// True when the signature's first byte is a field's.
inline bool IsFieldSignature(uint8_t first)
{
    return first == kSignatureField;
}
} // namespace AssemblyMetadata
