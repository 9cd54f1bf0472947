/*
 * Walks one signature blob of an assembly's metadata byte by byte, without building anything from
 * it, and returns the first fault as a phrase or an empty string when it holds. CheckSignatureBlob
 * finds the blob's bounds in the heap and hands them to a SignatureCheck, whose Signature picks
 * the grammar by kind and first byte. From there Method, Parameters and Type descend into one
 * another, all moving one shared cursor, so each must consume exactly its own bytes. A false
 * result stops the whole descent.
 */
#include "Runtime/Mono/AssemblySignatures.h"

#include <cstdio>

namespace AssemblyMetadata
{
namespace
{
// A signature nests a type in a type at each pointer, array or argument; a
// real one is a few levels deep, and the bound keeps a damaged run of such
// bytes from taking the stack.
const int kMaxSignatureDepth = 64;

// What a type may be where it stands.
enum TypePlace : uint8_t
{
    kPlaceInner = 0,          // inside another type, a field's or a property's type
    kPlaceReturn = 1 << 0,    // void and byref allowed
    kPlaceParameter = 1 << 1, // byref allowed
    kPlaceLocal = 1 << 2,     // byref and pinned allowed
};

// Serves for one blob and one call of Signature, since neither the cursor nor the fault is ever
// reset. It borrows the reader and the bytes, which must outlive it.
class SignatureCheck
{
public:
    SignatureCheck(const Reader& reader, const uint8_t* data, uint32_t length)
        : m_Reader(reader), m_At(data), m_End(data + length)
    {
    }

    bool Signature(AssemblyMetadata::Signature kind);
    const std::string& Fault() const { return m_Fault; }

private:
    bool Fail(std::string fault)
    {
        // The first fault is kept, so the innermost cause is what gets reported. Returning false
        // lets callers write return Fail(...).
        if (m_Fault.empty())
            m_Fault = std::move(fault);
        return false;
    }
    bool Byte(uint8_t* value)
    {
        if (m_At >= m_End)
            return Fail("has a signature that runs past its blob");
        *value = *m_At++;
        return true;
    }
    bool Peek(uint8_t* value)
    {
        if (m_At >= m_End)
            return Fail("has a signature that runs past its blob");
        *value = *m_At;
        return true;
    }
    bool Compressed(uint32_t* value)
    {
        return ReadCompressed(&m_At, m_End, value) || Fail("has a signature that runs past its blob");
    }
    bool TypeToken(bool definitionOrReference);
    bool Modifiers();
    bool Type(int place, int depth);
    bool Method(bool callSite, int depth);
    bool Parameters(uint32_t count, bool sentinelAllowed, int depth);

    const Reader& m_Reader;
    // Each direct increment of this cursor follows a check that a byte is there (Peek, or the test
    // for an empty signature); keep that when adding a case.
    const uint8_t* m_At;
    const uint8_t* m_End;
    std::string m_Fault;
};

bool SignatureCheck::TypeToken(bool definitionOrReference)
{
    uint32_t encoded = 0;
    if (!Compressed(&encoded))
        return false;
    int table = 0;
    uint32_t row = 0;
    if (!DecodeTypeToken(encoded, &table, &row) || (definitionOrReference && table == kTypeSpec))
        return Fail("has a signature whose type token names no table it may");
    // Rows count from 1, so in a table of 12 rows 1 to 12 pass, while 0 names no row.
    if (row == 0 || row > m_Reader.Rows(table))
        return Fail(std::string("has a signature that names row ") + std::to_string(row) + " of the " +
                    TableName(table) + " table, which has " + std::to_string(m_Reader.Rows(table)));
    return true;
}

// Skips any run of custom modifiers, each an element byte and a type token, and leaves the cursor
// on the first byte that is neither. A blob that ends here fails, because a type must still
// follow.
bool SignatureCheck::Modifiers()
{
    for (;;)
    {
        uint8_t next = 0;
        if (!Peek(&next))
            return false;
        if (next != kElementRequiredModifier && next != kElementOptionalModifier)
            return true;
        ++m_At;
        if (!TypeToken(false))
            return false;
    }
}

// Reads one type with all that nests in it. The place holds the TypePlace flags of the spot;
// nested types get kPlaceInner, which has no flag set, so void, byref and pinned are refused
// inside them. The depth grows by one at each nesting.
bool SignatureCheck::Type(int place, int depth)
{
    if (depth > kMaxSignatureDepth)
        return Fail("has a signature nested too deeply");
    if (!Modifiers())
        return false;
    uint8_t element = 0;
    if (!Byte(&element))
        return false;
    // Passing kPlaceParameter on lets a byref follow the pinned mark but not a second pinned one.
    if (element == kElementPinned && (place & kPlaceLocal))
        return Type(kPlaceParameter, depth + 1);
    if (element == kElementByRef && (place & (kPlaceReturn | kPlaceParameter | kPlaceLocal)))
        return Type(kPlaceInner, depth + 1);
    // The primitive types and string are a single byte with nothing after it.
    if (element >= kElementBoolean && element <= kElementString)
        return true;
    switch (element)
    {
    case kElementVoid:
        if (place & kPlaceReturn)
            return true;
        break;
    case kElementTypedByRef:
    case kElementIntPtr:
    case kElementUIntPtr:
    case kElementObject: return true;
    case kElementPointer:
    {
        // Modifiers are read here as well because void must be looked for behind them: a pointer
        // may point to void, which Type would refuse at kPlaceInner.
        if (!Modifiers())
            return false;
        uint8_t next = 0;
        if (!Peek(&next))
            return false;
        if (next == kElementVoid)
        {
            ++m_At;
            return true;
        }
        return Type(kPlaceInner, depth + 1);
    }
    case kElementValueType:
    case kElementClass: return TypeToken(false);
    case kElementVar:
    case kElementMethodVar:
    {
        uint32_t number = 0;
        // The blob does not say which type or method owns it, so the number is read but not
        // compared with a count of generic parameters.
        return Compressed(&number);
    }
    case kElementArray:
    {
        // The element type comes first, then the rank, the sizes and the lower bounds, each list
        // led by its count. A two-dimensional int array without either is 0x14 0x08 0x02 0x00
        // 0x00. The sizes and bounds themselves are read only to step over them.
        uint32_t rank = 0, sizes = 0, bounds = 0, value = 0;
        if (!Type(kPlaceInner, depth + 1) || !Compressed(&rank))
            return false;
        if (rank == 0)
            return Fail("has a signature with an array of rank 0");
        if (!Compressed(&sizes))
            return false;
        if (sizes > rank)
            return Fail("has a signature with an array of more sizes than ranks");
        for (uint32_t i = 0; i < sizes; ++i)
        {
            if (!Compressed(&value))
                return false;
        }
        if (!Compressed(&bounds))
            return false;
        if (bounds > rank)
            return Fail("has a signature with an array of more bounds than ranks");
        for (uint32_t i = 0; i < bounds; ++i)
        {
            if (!Compressed(&value))
                return false;
        }
        return true;
    }
    case kElementGenericInstance:
    {
        uint8_t kind = 0;
        uint32_t count = 0;
        if (!Byte(&kind))
            return false;
        if (kind != kElementClass && kind != kElementValueType)
            return Fail("has a signature whose generic instance is of no class");
        // A generic instance must name its open type directly, so a TypeSpec token is refused
        // here, unlike after a plain class or value type.
        if (!TypeToken(true) || !Compressed(&count))
            return false;
        if (count == 0)
            return Fail("has a signature whose generic instance has no arguments");
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!Type(kPlaceInner, depth + 1))
                return false;
        }
        return true;
    }
    case kElementFunctionPointer: return Method(true, depth + 1);
    case kElementSingleArray: return Type(kPlaceInner, depth + 1);
    default: break;
    }
    // Reached by unknown elements and by known ones in the wrong place, such as void as a
    // parameter. The text takes 67 characters, so it fits.
    char text[80];
    std::snprintf(text, sizeof text, "has a signature with an element of no kind it may have there (0x%02x)", element);
    return Fail(text);
}

bool SignatureCheck::Parameters(uint32_t count, bool sentinelAllowed, int depth)
{
    // Each parameter takes a byte at least, so a damaged count ends at the blob's end.
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t next = 0;
        if (!Peek(&next))
            return false;
        // The mark stands before a parameter's type and is not counted as a parameter itself.
        // Clearing sentinelAllowed makes a second one fail.
        if (next == kElementSentinel)
        {
            if (!sentinelAllowed)
                return Fail("has a signature with a variable-argument mark where none may be");
            sentinelAllowed = false;
            ++m_At;
        }
        if (!Type(kPlaceParameter, depth))
            return false;
    }
    return true;
}

// Reads the convention byte, the count of generic parameters if flagged, the parameter count, the
// return type and the parameters. For 0x20 0x01 0x01 0x08 that is an instance method with one
// parameter, returning void and taking an int. callSite tells whether a variable-argument mark may
// appear.
bool SignatureCheck::Method(bool callSite, int depth)
{
    uint8_t first = 0;
    uint32_t count = 0;
    if (!Byte(&first))
        return false;
    if ((first & 0x0F) > kSignatureVarArg || (first & 0x80) != 0)
        return Fail("has a signature of the wrong kind");
    if (first & kSignatureGeneric)
    {
        uint32_t generics = 0;
        if (!Compressed(&generics))
            return false;
        if (generics == 0)
            return Fail("has a generic method signature without parameters of its own");
    }
    if (!Compressed(&count) || !Type(kPlaceReturn, depth))
        return false;
    return Parameters(count, callSite && (first & 0x0F) == kSignatureVarArg, depth);
}

bool SignatureCheck::Signature(AssemblyMetadata::Signature kind)
{
    if (m_At == m_End)
        return Fail("has an empty signature");
    // Looked at without moving the cursor: Method reads this byte again, and in a kTypeSignature
    // it is already the type's first element.
    const uint8_t first = *m_At;
    const uint32_t convention = first & 0x0F;
    bool fits = true;
    switch (kind)
    {
    case kAnyBlob: return true;
    // The loader asserts on a field's or a property's first byte with other bits set.
    case kFieldSignature: fits = first == kSignatureField; break;
    case kMethodSignature: fits = convention <= kSignatureVarArg; break;
    case kMemberSignature: fits = first == kSignatureField || convention <= kSignatureVarArg; break;
    case kLocalsSignature: fits = first == kSignatureLocals || convention <= kSignatureVarArg; break;
    // The instance bit is masked off, so both 0x08 and 0x28 pass.
    case kPropertySignature: fits = (first & ~kSignatureHasThis) == kSignatureProperty; break;
    case kTypeSignature: fits = first != 0; break;
    case kInstantiationSignature: fits = first == kSignatureInstantiation; break;
    }
    if (!fits)
        return Fail("has a signature of the wrong kind");

    bool read = false;
    uint32_t count = 0;
    switch (kind)
    {
    case kAnyBlob: break;
    case kTypeSignature: read = Type(kPlaceInner, 0); break;
    case kInstantiationSignature:
        ++m_At;
        read = Compressed(&count);
        if (read && count == 0)
            return Fail("has an instantiation without arguments");
        for (uint32_t i = 0; read && i < count; ++i)
            read = Type(kPlaceInner, 0);
        break;
    case kPropertySignature:
        ++m_At;
        // The parameter count stands before the property's type; the parameters after it are those
        // of an indexer.
        read = Compressed(&count) && Type(kPlaceParameter, 0) && Parameters(count, false, 0);
        break;
    case kFieldSignature:
    case kMemberSignature:
    case kLocalsSignature:
    case kMethodSignature:
        if (first == kSignatureField)
        {
            ++m_At;
            read = Type(kPlaceInner, 0);
        }
        else if (first == kSignatureLocals)
        {
            ++m_At;
            read = Compressed(&count);
            for (uint32_t i = 0; read && i < count; ++i)
                read = Type(kPlaceLocal, 0);
        }
        else
            read = Method(kind != kMethodSignature, 0);
        break;
    }
    if (!read)
        return false;
    // Leftover bytes mean the blob and its contents disagree: 0x06 0x08 0x08 is an int field with
    // one byte too many.
    if (m_At != m_End)
        return Fail("has a signature that ends before its blob does");
    return true;
}
} // namespace

std::string CheckSignatureBlob(const Reader& reader, uint32_t index, Signature kind)
{
    if (index >= reader.BlobHeapSize())
        return "names a blob past the blob heap";
    const uint8_t* data = reader.BlobHeap() + index;
    const uint8_t* heapEnd = reader.BlobHeap() + reader.BlobHeapSize();
    uint32_t length = 0;
    if (!ReadCompressed(&data, heapEnd, &length))
        return "names a blob whose length cannot be read";
    // Compares with the bytes left after the length prefix, rather than adding the length to the
    // pointer, which could pass the heap's end. In a heap of 100 bytes, a blob at 90 with a
    // one-byte prefix saying 12 has 9 left and is refused.
    if (length > uint32_t(heapEnd - data))
        return "names a blob that runs past the blob heap";
    // For a blob of no particular grammar, lying inside the heap is all that is checked; it may be
    // empty.
    if (kind == kAnyBlob)
        return std::string();
    SignatureCheck check(reader, data, length);
    if (!check.Signature(kind))
        return check.Fault();
    return std::string();
}
} // namespace AssemblyMetadata
