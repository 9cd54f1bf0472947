/*
 * Follows the references in each bundle image's metadata to the definitions they name, in the
 * other images or in class libraries, and reports the first fault of each image. Run takes an
 * image through its type references, generic instances, member references and overrides, in that
 * order, since the last step reads the targets the member step stored. Lookups are cached in the
 * Assembly they belong to, and libraries are loaded when first named. SignatureMatch compares
 * signatures and calls back into the resolver for type tokens. A reference into something that is
 * not followed resolves to a null assembly, which callers test for before they use it.
 */
#include "Runtime/Mono/AssemblyReferenceCheck.h"

#include "Runtime/Core/Utilities/File.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Runtime/Mono/AssemblyMetadata.h"
#include "Runtime/Mono/AssemblySignatures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <strings.h>
#include <unordered_map>

using namespace AssemblyMetadata;

namespace
{
// Chains of references (a base's base, a forwarded type's forward, a
// nested reference's enclosing one) are a few links long; a damaged loop of
// them is cut here.
const int kMaxChain = 64;

struct Assembly;

// A type definition found; a null assembly for one the check does not
// follow (in a module or another file of a multi-file assembly), taken as
// found.
struct TypeAt
{
    Assembly* assembly = nullptr;
    uint32_t row = 0;
    // Identity is the Assembly object's address and the row, so one assembly must not be held in
    // two objects, nor an object be moved.
    bool operator==(const TypeAt& other) const { return assembly == other.assembly && row == other.row; }
};

// The state of one TypeRef row. kResolving marks a row whose enclosing references are still being
// followed, so meeting it again reveals a loop.
enum Resolution : uint8_t
{
    kUnresolved,
    kResolving,
    kResolved,
    kFailed,
};

// All three are negative, so an index is told by being 0 or more. Of these kAssemblyNotFound alone
// is a fault; kAssemblyNotChecked lets the reference pass, and kAssemblyNotLookedUp is the cache's
// starting value.
const int kAssemblyNotLookedUp = -2;
const int kAssemblyNotFound = -1;
const int kAssemblyNotChecked = -3;

// One bundle image or class library with its lookup tables and caches. Index fills the tables and
// sizes the caches; vectors kept by row have one element more than the table, because metadata
// rows count from 1.
struct Assembly
{
    std::string fileName;
    std::string shownPath; // as the messages name it
    // Owns the bytes the reader was given for a class library; null for a bundle image, whose
    // bytes belong to the caller.
    std::unique_ptr<char[]> libraryMetadata;
    Reader reader;
    std::string name; // the assembly's own, from its Assembly row
    bool pointerTables = false; // member lists through FieldPtr and MethodPtr
    bool unread = false;        // refused before: referred to by its file's name, not followed

    bool indexed = false;
    // The views point at the reader's own strings and copy nothing, so they live no longer than
    // the metadata bytes.
    std::vector<std::pair<std::string_view, uint32_t>> topLevelTypes; // by name, sorted
    std::unordered_multimap<uint32_t, uint32_t> nestedTypes; // enclosing row to nested rows
    std::vector<uint32_t> typeGenericCounts;                  // by TypeDef row
    // The cells are kept as encoded and resolved when CollectSupertypes walks them, so building
    // the index loads no other assembly.
    std::unordered_multimap<uint32_t, uint32_t> interfaces;   // TypeDef row to InterfaceImpl cells

    std::vector<int> assemblyRefs; // an index into the check's assemblies, or one of the values above
    // This and the next two vectors go together: a kResolved row has its answer in typeRefs, a
    // kFailed one its message in typeRefFaults.
    std::vector<Resolution> typeRefStates;
    std::vector<TypeAt> typeRefs;
    std::vector<std::string> typeRefFaults;
    // The row here is one of the Field or MethodDef table, not of TypeDef as in other TypeAt
    // values. CheckMemberRefs fills it and CheckInterfaces reads it; a null assembly means no
    // definition was matched.
    std::vector<TypeAt> memberRefTargets; // the definition each member reference names, when found
};

// Assembly names are compared without regard to case, while type and member names go through
// strcmp and must match exactly.
bool NamesEqualIgnoringCase(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// The metadata of a class library, read without the rest of its file (the
// code, the resources): its headers, its section table and the bytes the
// runtime header points at.
bool ReadLibraryMetadata(const std::string& path, std::unique_ptr<char[]>* metadata, size_t* size)
{
    File file;
    // Opening fails quietly because a library missing from one folder is ordinary: FindAssembly
    // goes on to the next.
    if (!file.Open(path, kReadPermission, kSilentReturnOnOpenFail))
        return false;
    // The headers and the whole section table have to lie within the first 4096 bytes; a table
    // that reaches beyond what was read is refused below.
    std::string headers(4096, '\0');
    headers.resize(file.Read(0, &headers[0], headers.size()));
    // Both readers take little-endian values and give 0 past the end, so a damaged offset leads to
    // a failed test and not to a read outside the buffer.
    auto u16 = [&](size_t at) { return at + 2 <= headers.size() ? uint32_t(uint8_t(headers[at])) | uint32_t(uint8_t(headers[at + 1])) << 8 : 0u; };
    auto u32 = [&](size_t at) { return at + 4 <= headers.size() ? u16(at) | u16(at + 2) << 16 : 0u; };
    // 0x40 bytes are needed for the four at 0x3C, which hold the offset of the PE header.
    if (headers.size() < 0x40 || headers[0] != 'M' || headers[1] != 'Z')
        return false;
    const size_t pe = u32(0x3C);
    if (u32(pe) != 0x00004550)
        return false;
    // The signature takes 4 bytes and the file header 20, which puts the optional header at 24.
    // Within the file header, offset 6 has the number of sections and offset 20 the optional
    // header's size.
    const uint32_t sections = u16(pe + 6);
    const size_t optional = pe + 24;
    const uint32_t magic = u16(optional);
    // The data directories begin 96 bytes into a PE32 optional header (magic 0x10B) and 112 into a
    // PE32+ one.
    const size_t directories = optional + (magic == 0x10B ? 96 : 112);
    const size_t sectionTable = optional + u16(pe + 20);
    // Turns a virtual address into a file offset through the section that holds it. With a section
    // at address 0x2000, raw size 0x400 and raw offset 0x200, rva 0x2010 gives 0x210. Testing rva
    // >= address first keeps the subtraction from wrapping.
    auto fileOffset = [&](uint32_t rva, size_t* offset) {
        for (uint32_t i = 0; i < sections; ++i)
        {
            const size_t at = sectionTable + size_t(i) * 40;
            const uint32_t address = u32(at + 12), rawSize = u32(at + 16), rawOffset = u32(at + 20);
            if (rva >= address && rva - address < rawSize)
            {
                *offset = size_t(rawOffset) + (rva - address);
                return true;
            }
        }
        return false;
    };
    size_t cli = 0;
    // Data directory 14, at 8 bytes each, points to the CLI header. A DLL without managed code has
    // 0 there, which normally falls in no section, so it is refused here.
    if (sectionTable + size_t(sections) * 40 > headers.size() || !fileOffset(u32(directories + 14 * 8), &cli))
        return false;
    // The first 16 bytes of the CLI header suffice: the metadata's address is at 8 and its size at
    // 12.
    char header[16];
    if (file.Read(int64_t(cli), header, sizeof header) != sizeof header)
        return false;
    uint32_t metadataRva = 0, metadataSize = 0;
    std::memcpy(&metadataRva, header + 8, 4);
    std::memcpy(&metadataSize, header + 12, 4);
    size_t at = 0;
    // The size comes from the file, so it is bounded to 20 bytes at least and 256 MB at most
    // before memory is allocated for it.
    if (metadataSize < 20 || metadataSize > (256u << 20) || !fileOffset(metadataRva, &at))
        return false;
    // A short read returns false with the buffer already set; FindAssembly then drops the library
    // that owns it.
    metadata->reset(new char[metadataSize]);
    *size = metadataSize;
    return file.Read(int64_t(at), metadata->get(), metadataSize) == metadataSize;
}

// Gives "Space.Name" for messages, or the bare name when the namespace is empty, as it is for
// nested types. Any table other than kTypeRef is read as TypeDef.
std::string TypeText(const Reader& reader, int table, uint32_t row)
{
    const int nameColumn = table == kTypeRef ? kTypeRefNameColumn : kTypeDefNameColumn;
    const int namespaceColumn = table == kTypeRef ? kTypeRefNamespaceColumn : kTypeDefNamespaceColumn;
    const std::string space = reader.String(reader.Cell(table, row, namespaceColumn));
    const std::string name = reader.String(reader.Cell(table, row, nameColumn));
    return space.empty() ? name : space + "." + name;
}

// Holds the assemblies and resolves references between them for one run. The folder list is kept
// by reference and the images' bytes are not copied here, so both must outlive the object.
class ReferenceCheck
{
public:
    ReferenceCheck(const std::vector<AssemblyImageBytes>& images, const std::vector<std::string>& folders);

    std::vector<AssemblyReferenceDamage> Run();

private:
    std::string CheckTypeRefs(Assembly& assembly);
    std::string CheckTypeSpecs(Assembly& assembly);
    std::string CheckMemberRefs(Assembly& assembly);
    std::string CheckInterfaces(Assembly& assembly);

    // The type a TypeDefOrRef cell names, a generic instance's type for a
    // specification; false when it names none the check follows.
    bool ResolveTypeCell(Assembly& assembly, uint32_t cell, TypeAt* type);
    // The type's bases and every interface they implement, as far as the
    // check follows them.
    void CollectSupertypes(const TypeAt& type, std::vector<TypeAt>* supertypes, int depth);
    // 0x20 is the interface flag of a type definition. The assembly must not be null, which
    // ResolveTypeCell ensures for the types it returns with true.
    bool IsInterface(const TypeAt& type) const
    {
        return (type.assembly->reader.Cell(kTypeDef, type.row, kTypeDefFlagsColumn) & 0x20) != 0;
    }

    int ResolveAssemblyRef(Assembly& assembly, uint32_t row, std::string* fault);
    int FindAssembly(const char* name);
    // False, with the fault, when the reference names what is not there.
    bool ResolveTypeRef(Assembly& assembly, uint32_t row, TypeAt* type, std::string* fault, int depth = 0);
    // A type token of a signature or a table: false when it does not resolve
    // or is a type specification (which the caller reads itself).
    bool ResolveTypeToken(Assembly& assembly, int table, uint32_t row, TypeAt* type, int depth);
    bool FindType(Assembly& assembly, const char* space, const char* name, TypeAt* type, int depth);
    bool FindNestedType(Assembly& assembly, uint32_t enclosing, const char* name, TypeAt* type);
    void Index(Assembly& assembly);
    // The base type of a definition; false when it has none the check follows.
    bool BaseType(const TypeAt& type, TypeAt* base, int depth);
    // The type a TypeSpec row names: a generic instance's generic type, or a
    // class or value type; false for others.
    bool TypeOfSpecification(Assembly& assembly, uint32_t row, TypeAt* type, int depth);
    // The generic type a GENERICINST signature at data names.
    bool GenericTypeOfSignature(Assembly& assembly, const uint8_t* data, uint32_t length, TypeAt* type,
                                uint32_t* arguments, int depth);
    uint32_t GenericParameterCount(const TypeAt& type);

    // SignatureMatch needs the private ResolveTypeToken for the type tokens it meets.
    friend class SignatureMatch;

    // The bundle's images come first, in the caller's order, and libraries are appended as they
    // are found. The pointers matter: methods hold Assembly references while a lookup appends, and
    // these must survive the vector's growth.
    std::vector<std::unique_ptr<Assembly>> m_Assemblies;
    // Indices below this are bundle images; it stays fixed while the vector grows.
    size_t m_BundleCount;
    const std::vector<std::string>& m_Folders;
    // A library that could not be read is kept as kAssemblyNotChecked, so its folders are not
    // searched again either.
    std::unordered_map<std::string, int> m_Libraries; // lower-case name to index, or kAssemblyNotFound
};

// Two signatures, of a reference and of the definition it names, walked
// together: the same elements, and type tokens that resolve to the same
// definitions, each in its own assembly.
class SignatureMatch
{
public:
    // The two sides are not interchangeable: a is the reference and b the definition, which
    // matters to Method when arguments are variable.
    SignatureMatch(ReferenceCheck& check, Assembly& a, const uint8_t* aData, uint32_t aLength, Assembly& b,
                   const uint8_t* bData, uint32_t bLength)
        : m_Check(check), m_A(a), m_B(b), m_PA(aData), m_EA(aData + aLength), m_PB(bData), m_EB(bData + bLength)
    {
    }

    // Compares a whole field or method signature. The first byte must be equal on both sides, so a
    // field never matches a method, nor one calling convention another.
    bool Member()
    {
        uint8_t a = 0, b = 0;
        if (!Peek(&a, &b) || a != b)
            return false;
        // The field's mark is stepped over here, while Method reads its first byte itself and
        // finds it still in place.
        if (IsFieldSignature(a))
        {
            ++m_PA;
            ++m_PB;
            return Type(0);
        }
        return Method(0);
    }
    bool Type(int depth);

private:
    // Looks at both current bytes without moving, and fails as soon as either side has run out.
    bool Peek(uint8_t* a, uint8_t* b) const
    {
        if (m_PA >= m_EA || m_PB >= m_EB)
            return false;
        *a = *m_PA;
        *b = *m_PB;
        return true;
    }
    // Both sides move on only when the bytes are equal; after a mismatch they stay where they
    // were.
    bool Byte(uint8_t* value)
    {
        uint8_t b = 0;
        if (!Peek(value, &b) || *value != b)
            return false;
        ++m_PA;
        ++m_PB;
        return true;
    }
    // Compares the decoded numbers. The first side may have moved on when this fails, which does
    // no harm because a failure ends the whole match.
    bool Compressed(uint32_t* value)
    {
        uint32_t b = 0;
        return ReadCompressed(&m_PA, m_EA, value) && ReadCompressed(&m_PB, m_EB, &b) && *value == b;
    }
    bool Token(int depth);
    bool Modifiers(int depth);
    bool Method(int depth);

    ReferenceCheck& m_Check;
    Assembly& m_A;
    Assembly& m_B;
    const uint8_t* m_PA;
    const uint8_t* m_EA;
    const uint8_t* m_PB;
    const uint8_t* m_EB;
};

// Tokens cannot be compared as numbers, since each counts rows of its own assembly's tables. Token
// 21 (TypeRef row 5) on one side matches 48 (TypeDef row 12) on the other when the reference
// resolves to that very definition.
bool SignatureMatch::Token(int depth)
{
    uint32_t a = 0, b = 0;
    if (!ReadCompressed(&m_PA, m_EA, &a) || !ReadCompressed(&m_PB, m_EB, &b))
        return false;
    int aTable = 0, bTable = 0;
    uint32_t aRow = 0, bRow = 0;
    if (!DecodeTypeToken(a, &aTable, &aRow) || !DecodeTypeToken(b, &bTable, &bRow))
        return false;
    if (aTable == kTypeSpec || bTable == kTypeSpec)
    {
        // A specification matches only another specification, and both rows must exist before
        // their cells are read.
        if (aTable != bTable || aRow == 0 || aRow > m_A.reader.Rows(kTypeSpec) || bRow == 0 ||
            bRow > m_B.reader.Rows(kTypeSpec))
            return false;
        const uint8_t *aData = nullptr, *bData = nullptr;
        uint32_t aLength = 0, bLength = 0;
        if (!m_A.reader.Blob(m_A.reader.Cell(kTypeSpec, aRow, kTypeSpecSignatureColumn), &aData, &aLength) ||
            !m_B.reader.Blob(m_B.reader.Cell(kTypeSpec, bRow, kTypeSpecSignatureColumn), &bData, &bLength))
            return false;
        // Specifications are compared by content with a new matcher on their blobs. The greater
        // depth ends a specification that contains itself.
        return SignatureMatch(m_Check, m_A, aData, aLength, m_B, bData, bLength).Type(depth + 1);
    }
    TypeAt aType, bType;
    if (!m_Check.ResolveTypeToken(m_A, aTable, aRow, &aType, depth) ||
        !m_Check.ResolveTypeToken(m_B, bTable, bRow, &bType, depth))
        return false;
    // A type that is not followed on either side counts as equal, since nothing is known that
    // speaks against it.
    return aType.assembly == nullptr || bType.assembly == nullptr || aType == bType;
}

// Custom modifiers must be the same ones in the same order on both sides. The loop stops in front
// of the element byte and leaves it unread; a signature that ends here fails, because a type has
// to follow.
bool SignatureMatch::Modifiers(int depth)
{
    for (;;)
    {
        uint8_t a = 0, b = 0;
        if (!Peek(&a, &b))
            return false;
        const bool aModifier = a == kElementRequiredModifier || a == kElementOptionalModifier;
        const bool bModifier = b == kElementRequiredModifier || b == kElementOptionalModifier;
        if (!aModifier && !bModifier)
            return true;
        // This also catches a modifier that only one side has.
        if (a != b)
            return false;
        ++m_PA;
        ++m_PB;
        if (!Token(depth))
            return false;
    }
}

// Matches one type and all it contains, moving both sides past it. The depth is tested first,
// since a damaged blob can nest pointers or arrays as deep as it is long.
bool SignatureMatch::Type(int depth)
{
    if (depth > kMaxChain || !Modifiers(depth))
        return false;
    uint8_t element = 0;
    if (!Byte(&element))
        return false;
    uint32_t value = 0;
    switch (element)
    {
    case kElementPointer:
    {
        if (!Modifiers(depth))
            return false;
        uint8_t a = 0, b = 0;
        if (Peek(&a, &b) && a == kElementVoid && b == kElementVoid)
            return Byte(&element);
        return Type(depth + 1);
    }
    // These marks wrap exactly one type, so what follows decides.
    case kElementByRef:
    case kElementPinned:
    case kElementSingleArray: return Type(depth + 1);
    case kElementValueType:
    case kElementClass: return Token(depth);
    // Parameters are compared by number and not replaced by arguments: a reference to a member of
    // a generic instance spells its signature with the type's own parameters, as the definition
    // does.
    case kElementVar:
    case kElementMethodVar: return Compressed(&value);
    case kElementArray:
    {
        // The shape after the element type is the rank, a counted list of sizes and a counted list
        // of lower bounds. All the numbers must be equal. A damaged huge count ends with the blob,
        // since each number read uses up at least a byte.
        uint32_t rank = 0, count = 0;
        if (!Type(depth + 1) || !Compressed(&rank) || !Compressed(&count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!Compressed(&value))
                return false;
        }
        if (!Compressed(&count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!Compressed(&value))
                return false;
        }
        return true;
    }
    case kElementGenericInstance:
    {
        uint32_t count = 0;
        // The byte after the mark says class or value type, then come the generic type's token,
        // the argument count and the arguments. A type with one int argument reads 15 12, token,
        // 01 08 in hex.
        if (!Byte(&element) || !Token(depth) || !Compressed(&count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!Type(depth + 1))
                return false;
        }
        return true;
    }
    // A function pointer carries a complete method signature, with its own convention, counts and
    // types.
    case kElementFunctionPointer: return Method(depth + 1);
    // Byte has already found both sides equal; this refuses elements outside the range, such as a
    // sentinel where a type belongs.
    default: return element >= kElementVoid && element <= kElementObject;
    }
}

// Reads in the order a method signature is laid out: convention, number of generic parameters if
// flagged, number of parameters, return type, parameters.
bool SignatureMatch::Method(int depth)
{
    uint8_t first = 0;
    uint32_t generics = 0, aCount = 0, bCount = 0;
    if (!Byte(&first))
        return false;
    if ((first & kSignatureGeneric) && !Compressed(&generics))
        return false;
    // The two counts are read separately and not through Compressed, because they may differ for
    // variable arguments.
    if (!ReadCompressed(&m_PA, m_EA, &aCount) || !ReadCompressed(&m_PB, m_EB, &bCount))
        return false;
    // A call site of a method of variable arguments adds its own after a
    // mark; the definition has the fixed ones.
    const bool varArgs = (first & 0x0F) == kSignatureVarArg;
    // If the definition has 1 fixed parameter and the call site passes 3 arguments, 3 >= 1 lets it
    // through and the loop below compares just the first. Other conventions need equal counts.
    if (varArgs ? aCount < bCount : aCount != bCount)
        return false;
    // The return type is stored ahead of the parameters and matched like one of them.
    if (!Type(depth + 1))
        return false;
    for (uint32_t i = 0; i < bCount; ++i)
    {
        uint8_t a = 0, b = 0;
        if (!Peek(&a, &b) || (varArgs && a == kElementSentinel))
            return varArgs;
        if (!Type(depth + 1))
            return false;
    }
    return true;
}

ReferenceCheck::ReferenceCheck(const std::vector<AssemblyImageBytes>& images, const std::vector<std::string>& folders)
    : m_BundleCount(images.size()), m_Folders(folders)
{
    for (const AssemblyImageBytes& image : images)
    {
        std::unique_ptr<Assembly> assembly(new Assembly);
        assembly->fileName = image.name;
        assembly->shownPath = "Data/Managed/" + image.name;
        // The images were checked whole before; one without bytes is only named.
        if (image.bytes != nullptr)
            assembly->reader.ReadImage(image.bytes, image.size);
        else
            assembly->unread = true;
        // Images without bytes are added too, so that their position agrees with m_BundleCount and
        // references to them are recognised by file name.
        m_Assemblies.push_back(std::move(assembly));
    }
}

// Builds the lookup tables on the first call and returns at once afterwards, so methods that need
// them call it freely. It has to run before the caches by row are touched, as they are empty until
// then.
void ReferenceCheck::Index(Assembly& assembly)
{
    if (assembly.indexed)
        return;
    assembly.indexed = true;
    const Reader& reader = assembly.reader;
    // Without exactly one Assembly row the name stays empty, and no reference with a name finds
    // this assembly.
    if (reader.Rows(kAssembly) == 1)
        assembly.name = reader.String(reader.Cell(kAssembly, 1, kAssemblyNameColumn));
    assembly.pointerTables = reader.Rows(kFieldPtr) != 0 || reader.Rows(kMethodPtr) != 0;
    const uint32_t types = reader.Rows(kTypeDef);
    std::vector<bool> nested(types + 1, false);
    for (uint32_t row = 1; row <= reader.Rows(kNestedClass); ++row)
    {
        const uint32_t inner = reader.Cell(kNestedClass, row, kNestedClassNestedColumn);
        const uint32_t outer = reader.Cell(kNestedClass, row, kNestedClassEnclosingColumn);
        // Rows that point outside the TypeDef table are passed over, which keeps the index into
        // nested within bounds.
        if (inner == 0 || inner > types || outer == 0 || outer > types)
            continue;
        nested[inner] = true;
        assembly.nestedTypes.emplace(outer, inner);
    }
    assembly.topLevelTypes.reserve(types);
    for (uint32_t row = 1; row <= types; ++row)
    {
        // Nested types are left out, so a bare name cannot find one; they are reached through
        // their enclosing type in FindNestedType.
        if (!nested[row])
            assembly.topLevelTypes.emplace_back(reader.String(reader.Cell(kTypeDef, row, kTypeDefNameColumn)), row);
    }
    // The order is by name and then by row, which the binary search in FindType relies on.
    std::sort(assembly.topLevelTypes.begin(), assembly.topLevelTypes.end());
    assembly.typeGenericCounts.assign(types + 1, 0);
    for (uint32_t row = 1; row <= reader.Rows(kGenericParam); ++row)
    {
        // The lowest bit is the tag and the rest the row: 0x0C is type row 6, 0x0D is method row 6
        // and is not counted.
        const uint32_t owner = reader.Cell(kGenericParam, row, kGenericParamOwnerColumn);
        // TypeOrMethodDef: a type's tag is 0.
        if ((owner & 1) == 0 && (owner >> 1) <= types)
            ++assembly.typeGenericCounts[owner >> 1];
    }
    for (uint32_t row = 1; row <= reader.Rows(kInterfaceImpl); ++row)
        assembly.interfaces.emplace(reader.Cell(kInterfaceImpl, row, kInterfaceImplClassColumn),
                                    reader.Cell(kInterfaceImpl, row, kInterfaceImplInterfaceColumn));
    // From here on the vectors keep their size, so references to their elements stay valid during
    // nested lookups.
    assembly.assemblyRefs.assign(reader.Rows(kAssemblyRef) + 1, kAssemblyNotLookedUp);
    assembly.typeRefStates.assign(reader.Rows(kTypeRef) + 1, kUnresolved);
    assembly.typeRefs.assign(reader.Rows(kTypeRef) + 1, TypeAt());
    assembly.typeRefFaults.assign(reader.Rows(kTypeRef) + 1, std::string());
    assembly.memberRefTargets.assign(reader.Rows(kMemberRef) + 1, TypeAt());
}

// Looks among the bundle's images first and then in the library folders, in the order given.
// Returns an index into m_Assemblies, kAssemblyNotFound, or kAssemblyNotChecked when a match
// cannot be judged.
int ReferenceCheck::FindAssembly(const char* name)
{
    for (size_t i = 0; i < m_BundleCount; ++i)
    {
        Assembly& image = *m_Assemblies[i];
        // An image that was not read has no name of its own, so its file name stands in for it.
        if (image.unread && NamesEqualIgnoringCase(image.fileName, (std::string(name) + ".dll").c_str()))
            return kAssemblyNotChecked;
        Index(image);
        // The name in the Assembly row decides here, not the file's; ResolveAssemblyRef words the
        // case where the two disagree.
        if (!image.unread && NamesEqualIgnoringCase(image.name, name))
            return int(i);
    }
    // Without library folders, a reference outside the bundle cannot be told from one to a class
    // library, so it is let pass.
    if (m_Folders.empty())
        return kAssemblyNotChecked;
    // The lower-case key lets spellings that differ in case share one entry; the path below still
    // uses the name as the reference spells it.
    std::string key = name;
    for (char& c : key)
        c = char(tolower(static_cast<unsigned char>(c)));
    const auto known = m_Libraries.find(key);
    if (known != m_Libraries.end())
        return known->second;
    int found = kAssemblyNotFound;
    for (const std::string& folder : m_Folders)
    {
        const std::string path = AppendPathComponent(folder, std::string(name) + ".dll");
        std::unique_ptr<Assembly> library(new Assembly);
        size_t size = 0;
        if (!ReadLibraryMetadata(path, &library->libraryMetadata, &size))
            continue;
        library->fileName = std::string(name) + ".dll";
        library->shownPath = path;
        // A class library the check cannot read is not held against the bundle.
        if (!library->reader.ReadMetadata(library->libraryMetadata.get(), size).empty())
        {
            // The search ends here even if a later folder has a file of the same name.
            found = kAssemblyNotChecked;
            break;
        }
        // The runtime passes over a file of the name that holds another assembly.
        Index(*library);
        if (!NamesEqualIgnoringCase(library->name, name))
            continue;
        m_Assemblies.push_back(std::move(library));
        found = int(m_Assemblies.size() - 1);
        break;
    }
    // Failures are stored as well, so each missing name costs one search of the folders.
    m_Libraries[key] = found;
    return found;
}

// The row must be within the AssemblyRef table. The fault is written only for kAssemblyNotFound
// and when the caller passes a string; kAssemblyNotChecked comes back without one.
int ReferenceCheck::ResolveAssemblyRef(Assembly& assembly, uint32_t row, std::string* fault)
{
    Index(assembly);
    // This reference stays good across FindAssembly: the vector has its final size, and the
    // Assembly does not move when m_Assemblies grows.
    int& resolved = assembly.assemblyRefs[row];
    if (resolved == kAssemblyNotLookedUp)
        resolved = FindAssembly(assembly.reader.String(assembly.reader.Cell(kAssemblyRef, row, kAssemblyRefNameColumn)));
    if (resolved != kAssemblyNotFound || fault == nullptr)
        return resolved;
    const std::string name = assembly.reader.String(assembly.reader.Cell(kAssemblyRef, row, kAssemblyRefNameColumn));
    // The bundle's file of that name holds another assembly: that one is damaged, or this name is.
    for (size_t i = 0; i < m_BundleCount; ++i)
    {
        if (NamesEqualIgnoringCase(m_Assemblies[i]->fileName, (name + ".dll").c_str()))
        {
            *fault = "the AssemblyRef table's row " + std::to_string(row) + " names the assembly " + name + ", but '" +
                     m_Assemblies[i]->shownPath + "' is the assembly " + m_Assemblies[i]->name;
            return resolved;
        }
    }
    *fault = "the AssemblyRef table's row " + std::to_string(row) + " names the assembly " + name +
             ", which neither the bundle's Managed folder nor the class libraries hold";
    return resolved;
}

// Compares names alone, among the types nested directly in the enclosing row; the namespace plays
// no part.
bool ReferenceCheck::FindNestedType(Assembly& assembly, uint32_t enclosing, const char* name, TypeAt* type)
{
    Index(assembly);
    const auto range = assembly.nestedTypes.equal_range(enclosing);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (std::strcmp(assembly.reader.String(assembly.reader.Cell(kTypeDef, it->second, kTypeDefNameColumn)), name) == 0)
        {
            *type = {&assembly, it->second};
            return true;
        }
    }
    return false;
}

// Finds a top-level type by its definition, or else by following the ExportedType table. True with
// a null assembly means the type is declared to be somewhere the check does not follow; the type
// found may belong to another assembly than the one asked.
bool ReferenceCheck::FindType(Assembly& assembly, const char* space, const char* name, TypeAt* type, int depth)
{
    Index(assembly);
    const Reader& reader = assembly.reader;
    // Rows count from 1, so a pair with row 0 sorts before every type of that name and lower_bound
    // lands on the first.
    const std::pair<std::string_view, uint32_t> first(name, 0);
    for (auto it = std::lower_bound(assembly.topLevelTypes.begin(), assembly.topLevelTypes.end(), first);
         it != assembly.topLevelTypes.end() && it->first == first.first; ++it)
    {
        // Types of one name in different namespaces lie side by side, so the loop runs through
        // them until the namespace fits as well.
        if (std::strcmp(reader.String(reader.Cell(kTypeDef, it->second, kTypeDefNamespaceColumn)), space) == 0)
        {
            *type = {&assembly, it->second};
            return true;
        }
    }
    // Forwarded to another assembly, or in another file of this one.
    for (uint32_t row = 1; row <= reader.Rows(kExportedType); ++row)
    {
        if (std::strcmp(reader.String(reader.Cell(kExportedType, row, kExportedTypeNameColumn)), name) != 0 ||
            std::strcmp(reader.String(reader.Cell(kExportedType, row, kExportedTypeNamespaceColumn)), space) != 0)
            continue;
        const uint32_t implementation = reader.Cell(kExportedType, row, kExportedTypeImplementationColumn);
        // Implementation: a file's tag is 0, an assembly reference's 1.
        const uint32_t target = implementation >> 2;
        // An implementation of 13 has tag 1 and target 3, the AssemblyRef table's row 3. Forwards
        // that go round in a circle reach the depth limit here and count as not followed.
        if ((implementation & 3) != 1 || target == 0 || target > reader.Rows(kAssemblyRef) || depth >= kMaxChain)
        {
            *type = TypeAt();
            return true;
        }
        // No message is asked for: if the assembly is not found, false goes back and the caller
        // words the fault for the reference it was resolving.
        const int forwarded = ResolveAssemblyRef(assembly, target, nullptr);
        if (forwarded < 0)
        {
            *type = TypeAt();
            return forwarded != kAssemblyNotFound;
        }
        return FindType(*m_Assemblies[size_t(forwarded)], space, name, type, depth + 1);
    }
    return false;
}

// Resolves a row once and answers later calls from the cache, message included. The row is not
// tested here, so it must lie within the TypeRef table. True may come with a null assembly.
bool ReferenceCheck::ResolveTypeRef(Assembly& assembly, uint32_t row, TypeAt* type, std::string* fault, int depth)
{
    Index(assembly);
    Resolution& state = assembly.typeRefStates[row];
    if (state == kResolved)
    {
        *type = assembly.typeRefs[row];
        return true;
    }
    if (state == kFailed)
    {
        if (fault != nullptr)
            *fault = assembly.typeRefFaults[row];
        return false;
    }
    const Reader& reader = assembly.reader;
    std::string failure;
    TypeAt found;
    bool resolved = true;
    // With row 7 enclosed by row 9 and row 9 by row 7, the second visit to row 7 finds kResolving
    // and fails, and the failure passes back through 9 to the first visit. The depth limit ends
    // very long chains the same way.
    if (state == kResolving || depth > kMaxChain)
    {
        failure = "the TypeRef table's row " + std::to_string(row) + " is nested in itself";
        resolved = false;
    }
    else
    {
        // The mark must be set before the enclosing reference is followed, or a loop would go
        // unnoticed until the depth limit.
        state = kResolving;
        const uint32_t scope = reader.Cell(kTypeRef, row, kTypeRefScopeColumn);
        // The low two bits give the kind of scope and the rest a row: 22 is kind 2, row 5, an
        // assembly reference.
        const uint32_t target = scope >> 2;
        const char* name = reader.String(reader.Cell(kTypeRef, row, kTypeRefNameColumn));
        const char* space = reader.String(reader.Cell(kTypeRef, row, kTypeRefNamespaceColumn));
        // ResolutionScope: a module, a module reference, an assembly reference, an enclosing type reference.
        switch (scope & 3)
        {
        case 0:
            // A scope of 0 names no place to look; the row then resolves to a null type.
            if (target != 0 && !FindType(assembly, space, name, &found, depth))
            {
                failure = "the TypeRef table's row " + std::to_string(row) + " names the type " +
                          TypeText(reader, kTypeRef, row) + " in its own module, which does not define it";
                resolved = false;
            }
            break;
        case 1: break; // in another module: not followed
        case 2:
        {
            if (target == 0 || target > reader.Rows(kAssemblyRef))
                break; // only a class library's own rows get here unchecked
            // When the assembly is not found, failure already holds the message.
            // kAssemblyNotChecked meets neither branch, so the type stays null and counts as
            // resolved.
            const int index = ResolveAssemblyRef(assembly, target, &failure);
            if (index == kAssemblyNotFound)
                resolved = false;
            else if (index >= 0 && !FindType(*m_Assemblies[size_t(index)], space, name, &found, depth))
            {
                failure = "the TypeRef table's row " + std::to_string(row) + " names the type " +
                          TypeText(reader, kTypeRef, row) + " in '" + m_Assemblies[size_t(index)]->shownPath +
                          "', which does not define it";
                resolved = false;
            }
            break;
        }
        case 3:
        {
            TypeAt enclosing;
            if (target == 0 || target > reader.Rows(kTypeRef))
                break;
            // The enclosing type has to be known first, as the nested name is looked up among its
            // types only. If it fails, its message becomes this row's; if it is not followed,
            // neither is this one.
            if (!ResolveTypeRef(assembly, target, &enclosing, &failure, depth + 1))
                resolved = false;
            else if (enclosing.assembly != nullptr && !FindNestedType(*enclosing.assembly, enclosing.row, name, &found))
            {
                failure = "the TypeRef table's row " + std::to_string(row) + " names the type " +
                          TypeText(enclosing.assembly->reader, kTypeDef, enclosing.row) + "/" + name + " in '" +
                          enclosing.assembly->shownPath + "', which does not define it";
                resolved = false;
            }
            break;
        }
        }
    }
    // Both outcomes replace kResolving, so later callers get the stored answer.
    state = resolved ? kResolved : kFailed;
    if (resolved)
        assembly.typeRefs[row] = found;
    else
        assembly.typeRefFaults[row] = failure;
    *type = found;
    if (!resolved && fault != nullptr)
        *fault = failure;
    return resolved;
}

// Tests the row before anything is indexed with it, which ResolveTypeRef leaves to its callers.
// True can still come with a null assembly, for a reference that is not followed.
bool ReferenceCheck::ResolveTypeToken(Assembly& assembly, int table, uint32_t row, TypeAt* type, int depth)
{
    if (row == 0 || row > assembly.reader.Rows(table))
        return false;
    if (table == kTypeDef)
    {
        *type = {&assembly, row};
        return true;
    }
    return table == kTypeRef && ResolveTypeRef(assembly, row, type, nullptr, depth + 1);
}

bool ReferenceCheck::TypeOfSpecification(Assembly& assembly, uint32_t row, TypeAt* type, int depth)
{
    const uint8_t* data = nullptr;
    uint32_t length = 0, arguments = 0;
    // Two bytes are the least that can hold an element and a token.
    if (row == 0 || row > assembly.reader.Rows(kTypeSpec) ||
        !assembly.reader.Blob(assembly.reader.Cell(kTypeSpec, row, kTypeSpecSignatureColumn), &data, &length) ||
        length < 2)
        return false;
    if (data[0] == kElementGenericInstance)
        return GenericTypeOfSignature(assembly, data, length, type, &arguments, depth);
    if (data[0] != kElementClass && data[0] != kElementValueType)
        return false; // arrays, pointers and type parameters: the runtime's own members
    const uint8_t* at = data + 1;
    uint32_t encoded = 0;
    int table = 0;
    uint32_t typeRow = 0;
    return ReadCompressed(&at, data + length, &encoded) && DecodeTypeToken(encoded, &table, &typeRow) &&
           ResolveTypeToken(assembly, table, typeRow, type, depth);
}

// Reads only as far as the argument count and leaves the arguments themselves alone. The bytes 15
// 12 31 02 in hex give token 0x31, TypeRef row 12, and 2 arguments.
bool ReferenceCheck::GenericTypeOfSignature(Assembly& assembly, const uint8_t* data, uint32_t length, TypeAt* type,
                                            uint32_t* arguments, int depth)
{
    const uint8_t* end = data + length;
    uint32_t encoded = 0;
    int table = 0;
    uint32_t row = 0;
    if (length < 3 || data[0] != kElementGenericInstance)
        return false;
    // Skips the instance mark and the class or value type byte after it, so that the token comes
    // next.
    data += 2;
    return ReadCompressed(&data, end, &encoded) && DecodeTypeToken(encoded, &table, &row) &&
           ResolveTypeToken(assembly, table, row, type, depth) && ReadCompressed(&data, end, arguments);
}

// The type's assembly must not be null. True promises a base with an assembly; a type that extends
// nothing, such as an interface, gives false, and so does a base that is not followed.
bool ReferenceCheck::BaseType(const TypeAt& type, TypeAt* base, int depth)
{
    Assembly& assembly = *type.assembly;
    const uint32_t extends = assembly.reader.Cell(kTypeDef, type.row, kTypeDefExtendsColumn);
    int table = 0;
    uint32_t row = 0;
    if (!DecodeTypeToken(extends, &table, &row) || row == 0)
        return false;
    if (table != kTypeSpec)
        return ResolveTypeToken(assembly, table, row, base, depth) && base->assembly != nullptr;
    const uint8_t* data = nullptr;
    uint32_t length = 0, arguments = 0;
    return row <= assembly.reader.Rows(kTypeSpec) &&
           assembly.reader.Blob(assembly.reader.Cell(kTypeSpec, row, kTypeSpecSignatureColumn), &data, &length) &&
           GenericTypeOfSignature(assembly, data, length, base, &arguments, depth) && base->assembly != nullptr;
}

// The count comes from the GenericParam rows tallied by Index, not from a number in the type's
// name.
uint32_t ReferenceCheck::GenericParameterCount(const TypeAt& type)
{
    Index(*type.assembly);
    return type.assembly->typeGenericCounts[type.row];
}

std::string ReferenceCheck::CheckTypeRefs(Assembly& assembly)
{
    Index(assembly);
    // Assembly references go first, so a missing assembly is named as such and not through one of
    // its types; this also covers references that no type uses.
    for (uint32_t row = 1; row <= assembly.reader.Rows(kAssemblyRef); ++row)
    {
        std::string fault;
        if (ResolveAssemblyRef(assembly, row, &fault) == kAssemblyNotFound)
            return fault;
    }
    for (uint32_t row = 1; row <= assembly.reader.Rows(kTypeRef); ++row)
    {
        TypeAt type;
        std::string fault;
        if (!ResolveTypeRef(assembly, row, &type, &fault))
            return fault;
    }
    return std::string();
}

// A generic instance has as many arguments as its type has parameters.
std::string ReferenceCheck::CheckTypeSpecs(Assembly& assembly)
{
    const Reader& reader = assembly.reader;
    for (uint32_t row = 1; row <= reader.Rows(kTypeSpec); ++row)
    {
        const uint8_t* data = nullptr;
        uint32_t length = 0, arguments = 0;
        TypeAt type;
        // Specifications that are no generic instance, and instances of a type that is not
        // followed, are passed over.
        if (!reader.Blob(reader.Cell(kTypeSpec, row, kTypeSpecSignatureColumn), &data, &length) ||
            !GenericTypeOfSignature(assembly, data, length, &type, &arguments, 0) || type.assembly == nullptr)
            continue;
        const uint32_t parameters = GenericParameterCount(type);
        // One argument given to a type with two GenericParam rows is reported as 1 against 2.
        if (parameters != arguments)
            return "the TypeSpec table's row " + std::to_string(row) + " gives " + std::to_string(arguments) +
                   " type arguments to " + TypeText(type.assembly->reader, kTypeDef, type.row) + " in '" +
                   type.assembly->shownPath + "', which has " + std::to_string(parameters) + " type parameters";
    }
    return std::string();
}

// Looks for the member each reference names, in the type it names and then up its bases, and
// stores the definition matched. Name and signature must both agree; a reference whose parent type
// does not resolve is passed over.
std::string ReferenceCheck::CheckMemberRefs(Assembly& assembly)
{
    const Reader& reader = assembly.reader;
    for (uint32_t row = 1; row <= reader.Rows(kMemberRef); ++row)
    {
        // The low three bits are the tag and the rest the row: 41 is tag 1, row 5, a type
        // reference.
        const uint32_t parent = reader.Cell(kMemberRef, row, kMemberRefClassColumn);
        const uint32_t parentRow = parent >> 3;
        TypeAt type;
        // MemberRefParent: a type definition, reference or specification
        // (tags 0, 1 and 4); a module's functions and call sites are not followed.
        switch (parent & 7)
        {
        case 0:
        case 1:
            if (!ResolveTypeToken(assembly, (parent & 7) == 0 ? kTypeDef : kTypeRef, parentRow, &type, 0))
                continue;
            break;
        case 4:
            if (!TypeOfSpecification(assembly, parentRow, &type, 0))
                continue;
            break;
        default: continue;
        }
        // With pointer tables, a type's member lists count rows of those tables and not of Field
        // or MethodDef, so the ranges used below would pick the wrong members.
        if (type.assembly == nullptr || type.assembly->pointerTables)
            continue;
        const char* name = reader.String(reader.Cell(kMemberRef, row, kMemberRefNameColumn));
        const uint8_t* signature = nullptr;
        uint32_t signatureLength = 0;
        reader.Blob(reader.Cell(kMemberRef, row, kMemberRefSignatureColumn), &signature, &signatureLength);
        // The signature's first byte tells a field from a method, and with it which table, list
        // and columns to search.
        const bool field = signatureLength > 0 && IsFieldSignature(signature[0]);
        bool named = false;
        bool found = false;
        // The loop moves type up to the bases; the message must still name the type the reference
        // was written for.
        const TypeAt declared = type;
        for (int depth = 0; !found && depth < kMaxChain; ++depth)
        {
            const Reader& target = type.assembly->reader;
            const int table = field ? kField : kMethodDef;
            const int listColumn = field ? kTypeDefFieldsColumn : kTypeDefMethodsColumn;
            const int nameColumn = field ? kFieldNameColumn : kMethodNameColumn;
            const int signatureColumn = field ? kFieldSignatureColumn : kMethodSignatureColumn;
            const uint32_t last = target.Rows(table) + 1;
            // A type's members run from its own list cell up to the next type's. If type 3 starts
            // at method 10 and type 4 at 14, rows 10 to 13 belong to type 3; the last type's run
            // goes to the table's end.
            uint32_t first = target.Cell(kTypeDef, type.row, listColumn);
            uint32_t end = type.row < target.Rows(kTypeDef) ? target.Cell(kTypeDef, type.row + 1, listColumn) : last;
            // Keeps a list cell that points past the table from leading the loop beyond its last
            // row.
            end = end > last ? last : end;
            for (uint32_t member = first == 0 ? 1 : first; member < end && !found; ++member)
            {
                if (std::strcmp(target.String(target.Cell(table, member, nameColumn)), name) != 0)
                    continue;
                // Serves the message only: a name found with another signature is told apart from
                // a name not found. The search goes on, since overloads share a name.
                named = true;
                const uint8_t* definition = nullptr;
                uint32_t definitionLength = 0;
                found = target.Blob(target.Cell(table, member, signatureColumn), &definition, &definitionLength) &&
                        SignatureMatch(*this, assembly, signature, signatureLength, *type.assembly, definition,
                                       definitionLength)
                            .Member();
                // Kept for CheckInterfaces, which needs to know which method an override's
                // declaration means.
                if (found)
                    assembly.memberRefTargets[row] = {type.assembly, member};
            }
            TypeAt base;
            // Without a base to go to, the search ends and the reference is reported.
            if (!found && !BaseType(type, &base, depth))
                break;
            type = base;
        }
        if (found)
            continue;
        return "the MemberRef table's row " + std::to_string(row) + " names the " + (field ? "field " : "method ") +
               TypeText(declared.assembly->reader, kTypeDef, declared.row) + "::" + name + " in '" +
               declared.assembly->shownPath + "', which " +
               (named ? "has no such member with that signature" : "neither it nor its bases define");
    }
    return std::string();
}

// Unlike TypeOfSpecification, this accepts a specification only if it is a generic instance, and
// true always comes with an assembly, so callers may read the type's cells directly.
bool ReferenceCheck::ResolveTypeCell(Assembly& assembly, uint32_t cell, TypeAt* type)
{
    int table = 0;
    uint32_t row = 0;
    if (!DecodeTypeToken(cell, &table, &row) || row == 0)
        return false;
    if (table != kTypeSpec)
        return ResolveTypeToken(assembly, table, row, type, 0) && type->assembly != nullptr;
    const uint8_t* data = nullptr;
    uint32_t length = 0, arguments = 0;
    return row <= assembly.reader.Rows(kTypeSpec) &&
           assembly.reader.Blob(assembly.reader.Cell(kTypeSpec, row, kTypeSpecSignatureColumn), &data, &length) &&
           GenericTypeOfSignature(assembly, data, length, type, &arguments, 0) && type->assembly != nullptr;
}

// Adds the type itself, then its interfaces and its base with all of theirs. Generic instances are
// entered as their generic type, so two instances of one interface make a single entry. The type
// must have an assembly.
void ReferenceCheck::CollectSupertypes(const TypeAt& type, std::vector<TypeAt>* supertypes, int depth)
{
    // A type already listed is not walked again, which keeps shared interfaces from repeating and
    // ends inheritance loops.
    if (depth > kMaxChain || std::find(supertypes->begin(), supertypes->end(), type) != supertypes->end())
        return;
    supertypes->push_back(type);
    Index(*type.assembly);
    const auto range = type.assembly->interfaces.equal_range(type.row);
    for (auto it = range.first; it != range.second; ++it)
    {
        TypeAt implemented;
        // The cell belongs to the tables of the type's own assembly, which may differ from the one
        // being checked.
        if (ResolveTypeCell(*type.assembly, it->second, &implemented))
            CollectSupertypes(implemented, supertypes, depth + 1);
    }
    TypeAt base;
    if (BaseType(type, &base, depth))
        CollectSupertypes(base, supertypes, depth + 1);
}

// What a type implements is an interface, and a method it overrides
// explicitly is one of a type it extends or implements: else the loader
// refuses the type ("Method overrides a class or interface that is not
// extended or implemented by this type").
std::string ReferenceCheck::CheckInterfaces(Assembly& assembly)
{
    const Reader& reader = assembly.reader;
    for (uint32_t row = 1; row <= reader.Rows(kInterfaceImpl); ++row)
    {
        TypeAt implemented;
        // An interface that does not resolve, or is not followed, passes here; only a type that
        // was found is judged by its flag.
        if (ResolveTypeCell(assembly, reader.Cell(kInterfaceImpl, row, kInterfaceImplInterfaceColumn), &implemented) &&
            !IsInterface(implemented))
            return "the InterfaceImpl table's row " + std::to_string(row) + " names " +
                   TypeText(implemented.assembly->reader, kTypeDef, implemented.row) + " in '" +
                   implemented.assembly->shownPath + "', which is no interface";
    }
    // 0x0040 is the virtual flag of a method. The row has to be one of the MethodDef table, as the
    // rows stored in memberRefTargets for methods are.
    auto isVirtual = [](const TypeAt& method) {
        return (method.assembly->reader.Cell(kMethodDef, method.row, kMethodFlagsColumn) & 0x0040) != 0;
    };
    for (uint32_t row = 1; row <= reader.Rows(kMethodImpl); ++row)
    {
        // The owner is a plain TypeDef row, while body and declaration carry a tag in the lowest
        // bit: 14 is the MethodDef table's row 7, 15 the MemberRef table's row 7.
        const uint32_t owner = reader.Cell(kMethodImpl, row, kMethodImplClassColumn);
        const uint32_t body = reader.Cell(kMethodImpl, row, kMethodImplBodyColumn);
        const uint32_t declaration = reader.Cell(kMethodImpl, row, kMethodImplDeclarationColumn);
        const std::string where = "the MethodImpl table's row " + std::to_string(row);
        // MethodDefOrRef: a definition's tag is 0, a reference's 1.
        if ((body & 1) == 0 && (OwnerOfMethod(reader, body >> 1) != owner || !isVirtual({&assembly, body >> 1})))
            return where + " overrides with a method that is no virtual one of " + TypeText(reader, kTypeDef, owner);
        // For a reference this relies on CheckMemberRefs having run on the assembly. An entry it
        // left null skips the test for a virtual method below.
        const TypeAt declared =
            (declaration & 1) == 0 ? TypeAt{&assembly, declaration >> 1} : assembly.memberRefTargets[declaration >> 1];
        if (declared.assembly != nullptr && !declared.assembly->pointerTables && !isVirtual(declared))
            return where + " overrides a method that is not virtual";
        TypeAt declaring;
        if ((declaration & 1) == 0)
            declaring = {&assembly, OwnerOfMethod(reader, declaration >> 1)};
        else
        {
            // MemberRefParent: a definition's tag is 0, a reference's 1, a
            // specification's 4; TypeDefOrRef's are 0, 1 and 2.
            const uint32_t parent = reader.Cell(kMemberRef, declaration >> 1, kMemberRefClassColumn);
            // The tag shrinks from three bits to two: a parent of 44 has tag 4 and row 5, and
            // becomes 5 << 2 | 2 = 22, the same TypeSpec row as a TypeDefOrRef cell.
            const uint32_t tag = parent & 7;
            if ((tag != 0 && tag != 1 && tag != 4) ||
                !ResolveTypeCell(assembly, (parent >> 3) << 2 | (tag == 4 ? 2 : tag), &declaring))
                continue;
        }
        // Row 0 names no type, so there is nothing to look for among the supertypes.
        if (declaring.assembly == nullptr || declaring.row == 0)
            continue;
        std::vector<TypeAt> supertypes;
        CollectSupertypes({&assembly, owner}, &supertypes, 0);
        // The list starts with the owner itself, so overriding a method of its own type passes.
        // What is sought is the type the declaration names, even if the method was matched in one
        // of that type's bases.
        if (std::find(supertypes.begin(), supertypes.end(), declaring) == supertypes.end())
            return where + " overrides a method of " +
                   TypeText(declaring.assembly->reader, kTypeDef, declaring.row) + " in '" +
                   declaring.assembly->shownPath + "', which " + TypeText(reader, kTypeDef, owner) +
                   " neither extends nor implements";
    }
    return std::string();
}

// Gives at most one entry per image, its first fault, in the order of the images. Libraries loaded
// along the way lie beyond m_BundleCount and are not checked themselves.
std::vector<AssemblyReferenceDamage> ReferenceCheck::Run()
{
    std::vector<AssemblyReferenceDamage> damage;
    for (size_t i = 0; i < m_BundleCount; ++i)
    {
        Assembly& assembly = *m_Assemblies[i];
        // Without bytes there are no tables to walk; the image still serves references by its file
        // name.
        if (assembly.unread)
            continue;
        std::string fault = CheckTypeRefs(assembly);
        // Each step runs only if those before it found nothing, so a broken type reference is
        // reported itself and not as a member that fails to match.
        if (fault.empty())
            fault = CheckTypeSpecs(assembly);
        if (fault.empty())
            fault = CheckMemberRefs(assembly);
        if (fault.empty())
            fault = CheckInterfaces(assembly);
        if (!fault.empty())
            damage.push_back({assembly.fileName, fault});
    }
    return damage;
}
} // namespace

// The check and the libraries it loads live for this one call, so the next call reads the
// libraries again. With an empty folder list, references to assemblies outside the bundle are not
// judged.
std::vector<AssemblyReferenceDamage> FindAssemblyReferenceDamage(const std::vector<AssemblyImageBytes>& images,
                                                                 const std::vector<std::string>& libraryFolders)
{
    return ReferenceCheck(images, libraryFolders).Run();
}
