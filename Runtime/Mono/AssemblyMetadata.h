#pragma once
// A managed assembly's metadata as the runtime's loader lays them out: the
// program headers and sections, the metadata streams, the tables' row
// counts and the place of every cell, with bounded reads of cells, names
// and blobs. Shared by the assembly checks (AssemblyImageCheck.h,
// AssemblyReferenceCheck.h); pure bytes, any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace AssemblyMetadata
{
// The metadata tables the runtime knows (through GenericParamConstraint).
const int kTableCount = 0x2D;

enum Table : uint8_t
{
    kModule = 0x00,
    kTypeRef = 0x01,
    kTypeDef = 0x02,
    kFieldPtr = 0x03,
    kField = 0x04,
    kMethodPtr = 0x05,
    kMethodDef = 0x06,
    kParamPtr = 0x07,
    kParam = 0x08,
    kInterfaceImpl = 0x09,
    kMemberRef = 0x0A,
    kConstant = 0x0B,
    kCustomAttribute = 0x0C,
    kFieldMarshal = 0x0D,
    kDeclSecurity = 0x0E,
    kClassLayout = 0x0F,
    kFieldLayout = 0x10,
    kStandAloneSig = 0x11,
    kEventMap = 0x12,
    kEventPtr = 0x13,
    kEvent = 0x14,
    kPropertyMap = 0x15,
    kPropertyPtr = 0x16,
    kProperty = 0x17,
    kMethodSemantics = 0x18,
    kMethodImpl = 0x19,
    kModuleRef = 0x1A,
    kTypeSpec = 0x1B,
    kImplMap = 0x1C,
    kFieldRVA = 0x1D,
    kENCLog = 0x1E,
    kENCMap = 0x1F,
    kAssembly = 0x20,
    kAssemblyProcessor = 0x21,
    kAssemblyOS = 0x22,
    kAssemblyRef = 0x23,
    kAssemblyRefProcessor = 0x24,
    kAssemblyRefOS = 0x25,
    kFile = 0x26,
    kExportedType = 0x27,
    kManifestResource = 0x28,
    kNestedClass = 0x29,
    kGenericParam = 0x2A,
    kMethodSpec = 0x2B,
    kGenericParamConstraint = 0x2C,
    kNoTable = 0xFF,
};

const char* TableName(int table);

// A coded index: a tag in its low bits picks the table.
struct CodedIndex
{
    uint8_t tagBits;
    uint8_t count;
    uint8_t tables[22]; // kNoTable for a tag no table has
};

enum CodedKind : uint8_t
{
    kTypeDefOrRef,
    kHasConstant,
    kHasCustomAttribute,
    kHasFieldMarshal,
    kHasDeclSecurity,
    kMemberRefParent,
    kHasSemantics,
    kMethodDefOrRef,
    kMemberForwarded,
    kImplementation,
    kCustomAttributeType,
    kResolutionScope,
    kTypeOrMethodDef,
};

const CodedIndex& CodedIndexOf(int coded);

enum ColumnKind : uint8_t
{
    kU16,
    kU32,
    kString,
    kGuid,
    kBlob,
    kIndex, // a row of one table
    kList,  // the first of a run of rows of one table, up to the next row's
    kCoded,
};

// What a blob column holds, when it must hold a signature.
enum Signature : uint8_t
{
    kAnyBlob,
    kFieldSignature,
    kMethodSignature,
    kMemberSignature, // a field's or a method's (a call site's)
    kLocalsSignature, // locals or a method's (a call site's)
    kPropertySignature,
    kTypeSignature,
    kInstantiationSignature,
};

struct Column
{
    const char* name;
    ColumnKind kind;
    uint8_t target = 0; // the table of kIndex and kList, the CodedKind of kCoded
    bool mayBeNull = false;
    Signature signature = kAnyBlob;
    bool nameMustNotBeEmpty = false; // a kString the loader looks things up by
};

// The columns of each table, in row order.
const std::vector<Column>& TableColumns(int table);

// The columns of single cells the checks read, by table.
const int kTypeRefScopeColumn = 0, kTypeRefNameColumn = 1, kTypeRefNamespaceColumn = 2;
const int kTypeDefFlagsColumn = 0, kTypeDefNameColumn = 1, kTypeDefNamespaceColumn = 2, kTypeDefExtendsColumn = 3,
          kTypeDefFieldsColumn = 4, kTypeDefMethodsColumn = 5;
const int kFieldNameColumn = 1, kFieldSignatureColumn = 2;
const int kMethodRvaColumn = 0, kMethodImplFlagsColumn = 1, kMethodFlagsColumn = 2, kMethodNameColumn = 3,
          kMethodSignatureColumn = 4;
const int kMemberRefClassColumn = 0, kMemberRefNameColumn = 1, kMemberRefSignatureColumn = 2;
const int kAssemblyNameColumn = 7;
const int kAssemblyRefNameColumn = 6;
const int kExportedTypeNameColumn = 2, kExportedTypeNamespaceColumn = 3, kExportedTypeImplementationColumn = 4;
const int kNestedClassNestedColumn = 0, kNestedClassEnclosingColumn = 1;
const int kGenericParamOwnerColumn = 2;
const int kTypeSpecSignatureColumn = 0;
const int kStandAloneSigSignatureColumn = 0;
const int kMethodSpecMethodColumn = 0;
const int kManifestResourceOffsetColumn = 0, kManifestResourceImplementationColumn = 3;
const int kFieldRvaRvaColumn = 0;
const int kInterfaceImplClassColumn = 0, kInterfaceImplInterfaceColumn = 1;
const int kMethodImplClassColumn = 0, kMethodImplBodyColumn = 1, kMethodImplDeclarationColumn = 2;
const int kConstantTypeColumn = 0, kConstantParentColumn = 1, kConstantValueColumn = 2;
const int kFieldFlagsColumn = 0;
const int kParamFlagsColumn = 0;
const int kPropertyFlagsColumn = 0;
const int kMethodSpecInstantiationColumn = 1;


class Reader
{
public:
    // Reads a whole image: its program headers, its sections and the
    // metadata they point at. "" or what is wrong, as the image check says it.
    std::string ReadImage(const char* bytes, size_t size);
    // Reads metadata alone, from their signature on (a class library's,
    // read without the rest of its file).
    std::string ReadMetadata(const char* bytes, size_t size);

    uint32_t Rows(int table) const { return m_Rows[table]; }
    // The value of the table's row (1-based, at most Rows) at the column.
    uint32_t Cell(int table, uint32_t row, int column) const;
    // The bytes of a row, for checks that read all its columns.
    size_t RowOffset(int table, uint32_t row) const { return m_TableOffsets[table] + (row - 1) * m_RowSizes[table]; }
    size_t ColumnOffset(int table, int column) const { return m_ColumnOffsets[table][size_t(column)]; }
    size_t ColumnSize(int table, int column) const;
    uint32_t ReadColumn(size_t offset, size_t size) const { return size == 2 ? U16At(offset) : U32At(offset); }

    // The name at the string heap's index; "" past the heap.
    const char* String(uint32_t index) const;
    uint32_t StringHeapSize() const { return m_Strings.size; }
    // The bytes of the blob at the index; false when it is not one.
    bool Blob(uint32_t index, const uint8_t** data, uint32_t* length) const;
    const uint8_t* BlobHeap() const { return m_Bytes + m_Blob.offset; }
    uint32_t BlobHeapSize() const { return m_Blob.size; }
    uint32_t GuidHeapSize() const { return m_Guid.size; }
    // A user string (what a method's code loads) at the index; false when
    // it is not one.
    bool UserString(uint32_t index) const;

    // The file offset of [rva, rva + length), all in one section's bytes,
    // and how much of that section is left from there.
    bool MapRva(uint32_t rva, uint32_t length, size_t* offset, size_t* available = nullptr) const;
    uint32_t EntryPoint() const { return m_EntryPoint; }
    size_t ResourcesOffset() const { return m_ResourcesOffset; }
    uint32_t ResourcesSize() const { return m_ResourcesSize; }

    const uint8_t* Bytes() const { return m_Bytes; }
    size_t Size() const { return m_Size; }
    uint32_t U16At(size_t offset) const { return uint32_t(m_Bytes[offset]) | uint32_t(m_Bytes[offset + 1]) << 8; }
    uint32_t U32At(size_t offset) const { return U16At(offset) | U16At(offset + 2) << 16; }

private:
    struct Section
    {
        uint32_t virtualAddress;
        uint32_t virtualSize;
        uint32_t rawSize;
        uint32_t rawOffset;
    };
    struct Stream
    {
        size_t offset = 0; // in the bytes
        uint32_t size = 0;
        bool present = false;
    };

    bool Fits(size_t offset, size_t length) const { return offset <= m_Size && length <= m_Size - offset; }
    std::string ReadHeaders();
    std::string ReadStreams(size_t metadataOffset, uint32_t metadataSize);
    std::string ReadTables();
    size_t IndexSize(int table) const { return m_Rows[table] < 0x10000 ? 2 : 4; }
    size_t CodedSize(int coded) const;
    size_t ColumnSize(const Column& column) const;

    const uint8_t* m_Bytes = nullptr;
    size_t m_Size = 0;
    std::vector<Section> m_Sections;
    size_t m_ResourcesOffset = 0;
    uint32_t m_ResourcesSize = 0;
    uint32_t m_EntryPoint = 0;
    Stream m_TablesStream, m_Strings, m_Blob, m_Guid, m_UserStrings;
    uint8_t m_HeapSizes = 0;
    uint32_t m_Rows[kTableCount] = {};
    size_t m_TableOffsets[kTableCount] = {};
    size_t m_RowSizes[kTableCount] = {};
    std::vector<size_t> m_ColumnOffsets[kTableCount];
};

// A compressed unsigned integer of a signature (1, 2 or 4 bytes) at *at,
// before end; false when none can be read there.
bool ReadCompressed(const uint8_t** at, const uint8_t* end, uint32_t* value);

// The type whose run of methods holds the MethodDef row; 0 for none.
uint32_t OwnerOfMethod(const Reader& reader, uint32_t method);

// A TypeDefOrRef token of a signature (its tag in the low two bits) as a
// table and a row; false for the tag no table has.
bool DecodeTypeToken(uint32_t encoded, int* table, uint32_t* row);
} // namespace AssemblyMetadata
