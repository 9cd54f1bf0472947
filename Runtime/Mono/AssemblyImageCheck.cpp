#include "Runtime/Mono/AssemblyImageCheck.h"

#include <cstdint>
#include <vector>

namespace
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

const char* const kTableNames[kTableCount] = {
    "Module", "TypeRef", "TypeDef", "FieldPtr", "Field", "MethodPtr", "MethodDef", "ParamPtr", "Param",
    "InterfaceImpl", "MemberRef", "Constant", "CustomAttribute", "FieldMarshal", "DeclSecurity", "ClassLayout",
    "FieldLayout", "StandAloneSig", "EventMap", "EventPtr", "Event", "PropertyMap", "PropertyPtr", "Property",
    "MethodSemantics", "MethodImpl", "ModuleRef", "TypeSpec", "ImplMap", "FieldRVA", "ENCLog", "ENCMap", "Assembly",
    "AssemblyProcessor", "AssemblyOS", "AssemblyRef", "AssemblyRefProcessor", "AssemblyRefOS", "File",
    "ExportedType", "ManifestResource", "NestedClass", "GenericParam", "MethodSpec", "GenericParamConstraint",
};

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

const CodedIndex kCodedIndices[] = {
    {2, 3, {kTypeDef, kTypeRef, kTypeSpec}},
    {2, 3, {kField, kParam, kProperty}},
    {5, 22, {kMethodDef, kField, kTypeRef, kTypeDef, kParam, kInterfaceImpl, kMemberRef, kModule, kDeclSecurity,
             kProperty, kEvent, kStandAloneSig, kModuleRef, kTypeSpec, kAssembly, kAssemblyRef, kFile, kExportedType,
             kManifestResource, kGenericParam, kGenericParamConstraint, kMethodSpec}},
    {1, 2, {kField, kParam}},
    {2, 3, {kTypeDef, kMethodDef, kAssembly}},
    {3, 5, {kTypeDef, kTypeRef, kModuleRef, kMethodDef, kTypeSpec}},
    {1, 2, {kEvent, kProperty}},
    {1, 2, {kMethodDef, kMemberRef}},
    {1, 2, {kField, kMethodDef}},
    {2, 3, {kFile, kAssemblyRef, kExportedType}},
    {3, 5, {kNoTable, kNoTable, kMethodDef, kMemberRef, kNoTable}},
    {2, 4, {kModule, kModuleRef, kAssemblyRef, kTypeRef}},
    {1, 2, {kTypeDef, kMethodDef}},
};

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

// What a blob column's signature starts with, when it must hold one.
enum Signature : uint8_t
{
    kAnyBlob,
    kFieldSignature,
    kMethodSignature,
    kMemberSignature, // a field's or a method's
    kLocalsSignature, // locals or a method's (a call site's)
    kPropertySignature,
    kTypeSignature,
    kInstantiationSignature,
};

struct Column
{
    const char* name;
    ColumnKind kind;
    uint8_t target = 0; // the table of kIndex and kList, the Coded of kCoded
    bool mayBeNull = false;
    Signature signature = kAnyBlob;
};

struct TableSchema
{
    std::vector<Column> columns;
};

Column U16(const char* name)
{
    return {name, kU16};
}
Column U32(const char* name)
{
    return {name, kU32};
}
Column Str(const char* name)
{
    return {name, kString};
}
Column Guid(const char* name)
{
    return {name, kGuid};
}
Column Blob(const char* name, Signature signature = kAnyBlob)
{
    return {name, kBlob, 0, false, signature};
}
Column Index(const char* name, Table table)
{
    return {name, kIndex, table};
}
Column List(const char* name, Table table)
{
    return {name, kList, table};
}
Column Coded(const char* name, CodedKind coded, bool mayBeNull = false)
{
    return {name, kCoded, coded, mayBeNull};
}

const std::vector<TableSchema>& Schemas()
{
    static const std::vector<TableSchema> schemas = {
        {{U16("Generation"), Str("Name"), Guid("Mvid"), Guid("EncId"), Guid("EncBaseId")}},
        // A type reference without a scope is looked up among the exported types.
        {{Coded("ResolutionScope", kResolutionScope, true), Str("TypeName"), Str("TypeNamespace")}},
        {{U32("Flags"), Str("TypeName"), Str("TypeNamespace"), Coded("Extends", kTypeDefOrRef, true),
          List("FieldList", kField), List("MethodList", kMethodDef)}},
        {{Index("Field", kField)}},
        {{U16("Flags"), Str("Name"), Blob("Signature", kFieldSignature)}},
        {{Index("Method", kMethodDef)}},
        {{U32("RVA"), U16("ImplFlags"), U16("Flags"), Str("Name"), Blob("Signature", kMethodSignature),
          List("ParamList", kParam)}},
        {{Index("Param", kParam)}},
        {{U16("Flags"), U16("Sequence"), Str("Name")}},
        {{Index("Class", kTypeDef), Coded("Interface", kTypeDefOrRef)}},
        {{Coded("Class", kMemberRefParent), Str("Name"), Blob("Signature", kMemberSignature)}},
        {{U16("Type"), Coded("Parent", kHasConstant), Blob("Value")}},
        {{Coded("Parent", kHasCustomAttribute), Coded("Type", kCustomAttributeType), Blob("Value")}},
        {{Coded("Parent", kHasFieldMarshal), Blob("NativeType")}},
        {{U16("Action"), Coded("Parent", kHasDeclSecurity), Blob("PermissionSet")}},
        {{U16("PackingSize"), U32("ClassSize"), Index("Parent", kTypeDef)}},
        {{U32("Offset"), Index("Field", kField)}},
        {{Blob("Signature", kLocalsSignature)}},
        {{Index("Parent", kTypeDef), List("EventList", kEvent)}},
        {{Index("Event", kEvent)}},
        {{U16("EventFlags"), Str("Name"), Coded("EventType", kTypeDefOrRef, true)}},
        {{Index("Parent", kTypeDef), List("PropertyList", kProperty)}},
        {{Index("Property", kProperty)}},
        {{U16("Flags"), Str("Name"), Blob("Type", kPropertySignature)}},
        {{U16("Semantics"), Index("Method", kMethodDef), Coded("Association", kHasSemantics)}},
        {{Index("Class", kTypeDef), Coded("MethodBody", kMethodDefOrRef), Coded("MethodDeclaration", kMethodDefOrRef)}},
        {{Str("Name")}},
        {{Blob("Signature", kTypeSignature)}},
        {{U16("MappingFlags"), Coded("MemberForwarded", kMemberForwarded), Str("ImportName"),
          Index("ImportScope", kModuleRef)}},
        {{U32("RVA"), Index("Field", kField)}},
        {{U32("Token"), U32("FuncCode")}},
        {{U32("Token")}},
        {{U32("HashAlgId"), U16("MajorVersion"), U16("MinorVersion"), U16("BuildNumber"), U16("RevisionNumber"),
          U32("Flags"), Blob("PublicKey"), Str("Name"), Str("Culture")}},
        {{U32("Processor")}},
        {{U32("OSPlatformID"), U32("OSMajorVersion"), U32("OSMinorVersion")}},
        {{U16("MajorVersion"), U16("MinorVersion"), U16("BuildNumber"), U16("RevisionNumber"), U32("Flags"),
          Blob("PublicKeyOrToken"), Str("Name"), Str("Culture"), Blob("HashValue")}},
        {{U32("Processor"), Index("AssemblyRef", kAssemblyRef)}},
        {{U32("OSPlatformId"), U32("OSMajorVersion"), U32("OSMinorVersion"), Index("AssemblyRef", kAssemblyRef)}},
        {{U32("Flags"), Str("Name"), Blob("HashValue")}},
        {{U32("Flags"), U32("TypeDefId"), Str("TypeName"), Str("TypeNamespace"), Coded("Implementation", kImplementation)}},
        // A resource without an implementation is in this file.
        {{U32("Offset"), U32("Flags"), Str("Name"), Coded("Implementation", kImplementation, true)}},
        {{Index("NestedClass", kTypeDef), Index("EnclosingClass", kTypeDef)}},
        {{U16("Number"), U16("Flags"), Coded("Owner", kTypeOrMethodDef), Str("Name")}},
        {{Coded("Method", kMethodDefOrRef), Blob("Instantiation", kInstantiationSignature)}},
        {{Index("Owner", kGenericParam), Coded("Constraint", kTypeDefOrRef)}},
    };
    return schemas;
}

std::string Quoted(const char* table)
{
    return std::string("the ") + table + " table";
}

std::string RowText(int table, uint32_t row)
{
    return Quoted(kTableNames[table]) + "'s row " + std::to_string(row);
}

class ImageReader
{
public:
    ImageReader(const char* bytes, size_t size) : m_Bytes(reinterpret_cast<const uint8_t*>(bytes)), m_Size(size) {}

    std::string Check();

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
        size_t offset = 0; // in the file
        uint32_t size = 0;
        bool present = false;
    };

    bool Fits(size_t offset, size_t length) const { return offset <= m_Size && length <= m_Size - offset; }
    uint32_t U8At(size_t offset) const { return m_Bytes[offset]; }
    uint32_t U16At(size_t offset) const { return uint32_t(m_Bytes[offset]) | uint32_t(m_Bytes[offset + 1]) << 8; }
    uint32_t U32At(size_t offset) const { return U16At(offset) | U16At(offset + 2) << 16; }

    // The file offset of [rva, rva + length), all in one section's bytes.
    bool MapRva(uint32_t rva, uint32_t length, size_t* offset, size_t* available = nullptr) const;

    std::string CheckHeaders();
    std::string CheckStreams(size_t metadataOffset, uint32_t metadataSize);
    std::string CheckTables();
    std::string CheckRow(int table, uint32_t row, size_t offset);
    std::string CheckBlob(uint32_t index, Signature signature) const;
    std::string CheckLists();
    std::string CheckChains();
    std::string CheckMethodBodies();
    std::string CheckMethodBody(uint32_t row, uint32_t rva);
    std::string CheckResources();

    size_t IndexSize(int table) const { return m_Rows[table] < 0x10000 ? 2 : 4; }
    size_t CodedSize(int coded) const;
    size_t ColumnSize(const Column& column) const;
    uint32_t ReadColumn(size_t offset, size_t size) const { return size == 2 ? U16At(offset) : U32At(offset); }
    // The value of the table's row (1-based) at the column.
    uint32_t Cell(int table, uint32_t row, int column) const;

    const uint8_t* m_Bytes;
    size_t m_Size;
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

bool ImageReader::MapRva(uint32_t rva, uint32_t length, size_t* offset, size_t* available) const
{
    for (const Section& section : m_Sections)
    {
        if (rva < section.virtualAddress || rva - section.virtualAddress >= section.rawSize)
            continue;
        const uint32_t into = rva - section.virtualAddress;
        const size_t left = section.rawSize - into;
        if (length > left)
            return false;
        *offset = size_t(section.rawOffset) + into;
        if (available != nullptr)
            *available = left;
        return true;
    }
    return false;
}

std::string ImageReader::Check()
{
    std::string fault = CheckHeaders();
    if (fault.empty())
        fault = CheckTables();
    if (fault.empty())
        fault = CheckLists();
    if (fault.empty())
        fault = CheckChains();
    if (fault.empty())
        fault = CheckMethodBodies();
    if (fault.empty())
        fault = CheckResources();
    return fault;
}

std::string ImageReader::CheckHeaders()
{
    if (!Fits(0, 0x40) || m_Bytes[0] != 'M' || m_Bytes[1] != 'Z')
        return "it does not start as a program image does";
    const size_t pe = U32At(0x3C);
    if (!Fits(pe, 24) || U32At(pe) != 0x00004550)
        return "its program header is missing or out of the file";
    const uint32_t sectionCount = U16At(pe + 6);
    const uint32_t optionalSize = U16At(pe + 20);
    const size_t optional = pe + 24;
    if (!Fits(optional, optionalSize) || optionalSize < 2)
        return "its optional header is out of the file";
    const uint32_t magic = U16At(optional);
    if (magic != 0x10B && magic != 0x20B)
        return "its optional header is of no known kind";
    const size_t directoryCountAt = optional + (magic == 0x10B ? 92 : 108);
    const size_t directories = directoryCountAt + 4;
    // The runtime's header is the fifteenth data directory.
    if (directories + 15 * 8 > optional + optionalSize || U32At(directoryCountAt) < 15)
        return "its optional header has no runtime header directory";
    const size_t sectionTable = optional + optionalSize;
    if (sectionCount == 0 || !Fits(sectionTable, size_t(sectionCount) * 40))
        return "its section table is empty or out of the file";
    for (uint32_t i = 0; i < sectionCount; ++i)
    {
        const size_t at = sectionTable + i * 40;
        Section section = {U32At(at + 12), U32At(at + 8), U32At(at + 16), U32At(at + 20)};
        if (section.rawSize != 0 && !Fits(section.rawOffset, section.rawSize))
            return "its section " + std::to_string(i + 1) + " lies out of the file";
        m_Sections.push_back(section);
    }

    size_t cli = 0;
    const uint32_t cliRva = U32At(directories + 14 * 8);
    if (!MapRva(cliRva, 72, &cli) || U32At(cli) < 72)
        return "its runtime header is missing or out of the file";
    size_t metadata = 0;
    const uint32_t metadataSize = U32At(cli + 12);
    if (metadataSize < 20 || !MapRva(U32At(cli + 8), metadataSize, &metadata))
        return "its metadata lie out of the file";
    m_EntryPoint = U32At(cli + 20);
    m_ResourcesSize = U32At(cli + 28);
    if (m_ResourcesSize != 0 && !MapRva(U32At(cli + 24), m_ResourcesSize, &m_ResourcesOffset))
        return "its resources lie out of the file";
    const uint32_t strongNameSize = U32At(cli + 36);
    size_t strongName = 0;
    if (strongNameSize != 0 && !MapRva(U32At(cli + 32), strongNameSize, &strongName))
        return "its strong name signature lies out of the file";
    return CheckStreams(metadata, metadataSize);
}

std::string ImageReader::CheckStreams(size_t metadata, uint32_t metadataSize)
{
    if (U32At(metadata) != 0x424A5342)
        return "its metadata do not start with the metadata signature";
    const uint32_t versionLength = U32At(metadata + 12);
    const size_t streamsAt = 16 + ((size_t(versionLength) + 3) & ~size_t(3));
    if (versionLength > 255 || streamsAt + 4 > metadataSize)
        return "its metadata version is longer than the metadata";
    size_t at = metadata + streamsAt;
    const size_t end = metadata + metadataSize;
    const uint32_t streamCount = U16At(at + 2);
    at += 4;
    for (uint32_t i = 0; i < streamCount; ++i)
    {
        if (at + 8 > end)
            return "its metadata stream headers run past the metadata";
        const uint32_t offset = U32At(at);
        const uint32_t size = U32At(at + 4);
        at += 8;
        std::string name;
        while (at < end && m_Bytes[at] != 0 && name.size() < 32)
            name += char(m_Bytes[at++]);
        if (at >= end || m_Bytes[at] != 0)
            return "its metadata stream " + std::to_string(i + 1) + " has no name";
        at = metadata + ((at + 1 - metadata + 3) & ~size_t(3));
        if (offset > metadataSize || size > metadataSize - offset)
            return "its metadata stream '" + name + "' runs past the metadata";
        Stream stream;
        stream.offset = metadata + offset;
        stream.size = size;
        stream.present = true;
        if (name == "#~" || name == "#-")
            m_TablesStream = stream;
        else if (name == "#Strings")
            m_Strings = stream;
        else if (name == "#Blob")
            m_Blob = stream;
        else if (name == "#GUID")
            m_Guid = stream;
        else if (name == "#US")
            m_UserStrings = stream;
    }
    if (!m_TablesStream.present || !m_Strings.present || !m_Blob.present)
        return "its metadata lack the tables, the strings or the blobs";
    // A name runs up to a zero byte, which must come before the heap ends.
    if (m_Strings.size == 0 || m_Bytes[m_Strings.offset + m_Strings.size - 1] != 0)
        return "its string heap does not end with a string's end";
    if (m_Blob.size == 0)
        return "its blob heap is empty";
    return std::string();
}

size_t ImageReader::CodedSize(int coded) const
{
    const CodedIndex& index = kCodedIndices[coded];
    uint32_t largest = 0;
    for (int i = 0; i < index.count; ++i)
    {
        if (index.tables[i] != kNoTable && m_Rows[index.tables[i]] > largest)
            largest = m_Rows[index.tables[i]];
    }
    return largest < (1u << (16 - index.tagBits)) ? 2 : 4;
}

size_t ImageReader::ColumnSize(const Column& column) const
{
    switch (column.kind)
    {
    case kU16: return 2;
    case kU32: return 4;
    case kString: return (m_HeapSizes & 0x01) ? 4 : 2;
    case kGuid: return (m_HeapSizes & 0x02) ? 4 : 2;
    case kBlob: return (m_HeapSizes & 0x04) ? 4 : 2;
    case kIndex:
    case kList: return IndexSize(column.target);
    case kCoded: return CodedSize(column.target);
    }
    return 0;
}

uint32_t ImageReader::Cell(int table, uint32_t row, int column) const
{
    const size_t offset = m_TableOffsets[table] + (row - 1) * m_RowSizes[table] + m_ColumnOffsets[table][column];
    const size_t size = (column + 1 < int(m_ColumnOffsets[table].size()) ? m_ColumnOffsets[table][column + 1]
                                                                           : m_RowSizes[table]) -
                        m_ColumnOffsets[table][column];
    return ReadColumn(offset, size);
}

std::string ImageReader::CheckTables()
{
    const size_t start = m_TablesStream.offset;
    const size_t end = start + m_TablesStream.size;
    if (m_TablesStream.size < 24)
        return "its metadata table header is cut short";
    m_HeapSizes = uint8_t(U8At(start + 6));
    const uint64_t valid = uint64_t(U32At(start + 8)) | uint64_t(U32At(start + 12)) << 32;
    size_t at = start + 24;
    for (int table = 0; table < 64; ++table)
    {
        if (!(valid & (uint64_t(1) << table)))
            continue;
        if (table >= kTableCount)
            return "its metadata have a table of no known kind (" + std::to_string(table) + ")";
        if (at + 4 > end)
            return "its metadata table sizes run past the tables";
        m_Rows[table] = U32At(at);
        // A token holds a row in 24 bits.
        if (m_Rows[table] > 0xFFFFFF)
            return Quoted(kTableNames[table]) + " has more rows than a token can name";
        at += 4;
    }
    // The runtime skips four bytes of extra data here when the flag says so.
    if (m_HeapSizes & 0x40)
        at += 4;
    if (m_Rows[kModule] != 1)
        return "its metadata have " + std::to_string(m_Rows[kModule]) + " module rows, not one";
    if (m_Rows[kAssembly] > 1)
        return "its metadata have more than one assembly row";
    const std::vector<TableSchema>& schemas = Schemas();
    for (int table = 0; table < kTableCount; ++table)
    {
        size_t rowSize = 0;
        for (const Column& column : schemas[table].columns)
        {
            m_ColumnOffsets[table].push_back(rowSize);
            rowSize += ColumnSize(column);
        }
        m_RowSizes[table] = rowSize;
        m_TableOffsets[table] = at;
        const uint64_t bytes = uint64_t(rowSize) * m_Rows[table];
        if (at > end || bytes > end - at)
            return Quoted(kTableNames[table]) + " runs past the metadata tables";
        at += size_t(bytes);
    }
    for (int table = 0; table < kTableCount; ++table)
    {
        for (uint32_t row = 1; row <= m_Rows[table]; ++row)
        {
            const std::string fault = CheckRow(table, row, m_TableOffsets[table] + (row - 1) * m_RowSizes[table]);
            if (!fault.empty())
                return fault;
        }
    }
    return std::string();
}

std::string ImageReader::CheckRow(int table, uint32_t row, size_t offset)
{
    const std::vector<Column>& columns = Schemas()[table].columns;
    for (size_t c = 0; c < columns.size(); ++c)
    {
        const Column& column = columns[c];
        const size_t size = (c + 1 < columns.size() ? m_ColumnOffsets[table][c + 1] : m_RowSizes[table]) -
                            m_ColumnOffsets[table][c];
        const uint32_t value = ReadColumn(offset + m_ColumnOffsets[table][c], size);
        const std::string where = RowText(table, row) + " (" + column.name + ")";
        switch (column.kind)
        {
        case kU16:
        case kU32: break;
        case kString:
            if (value >= m_Strings.size)
                return where + " names a string past the string heap";
            break;
        case kGuid:
            if (value > m_Guid.size / 16 || (table == kModule && c == 2 && value == 0))
                return where + " names a GUID the GUID heap does not hold";
            break;
        case kBlob:
        {
            const std::string fault = CheckBlob(value, column.signature);
            if (!fault.empty())
                return where + " " + fault;
            break;
        }
        case kIndex:
            if (value == 0 || value > m_Rows[column.target])
                return where + " names row " + std::to_string(value) + " of " + Quoted(kTableNames[column.target]) +
                       ", which has " + std::to_string(m_Rows[column.target]);
            break;
        case kList:
            if (value == 0 || value > m_Rows[column.target] + 1)
                return where + " starts its run at row " + std::to_string(value) + " of " +
                       Quoted(kTableNames[column.target]) + ", which has " + std::to_string(m_Rows[column.target]);
            break;
        case kCoded:
        {
            const CodedIndex& coded = kCodedIndices[column.target];
            const uint32_t tag = value & ((1u << coded.tagBits) - 1);
            const uint32_t target = value >> coded.tagBits;
            if (tag >= coded.count || coded.tables[tag] == kNoTable)
                return where + " names no table";
            if (target == 0 && column.mayBeNull)
                break;
            const int targetTable = coded.tables[tag];
            if (target == 0 || target > m_Rows[targetTable])
                return where + " names row " + std::to_string(target) + " of " + Quoted(kTableNames[targetTable]) +
                       ", which has " + std::to_string(m_Rows[targetTable]);
            break;
        }
        }
    }
    return std::string();
}

std::string ImageReader::CheckBlob(uint32_t index, Signature signature) const
{
    if (index >= m_Blob.size)
        return "names a blob past the blob heap";
    const size_t at = m_Blob.offset + index;
    const size_t left = m_Blob.size - index;
    // The length in front of the blob: 1, 2 or 4 bytes.
    const uint32_t first = m_Bytes[at];
    uint32_t length = 0;
    size_t header = 0;
    if ((first & 0x80) == 0)
    {
        length = first;
        header = 1;
    }
    else if ((first & 0xC0) == 0x80 && left >= 2)
    {
        length = (first & 0x3F) << 8 | m_Bytes[at + 1];
        header = 2;
    }
    else if ((first & 0xE0) == 0xC0 && left >= 4)
    {
        length = (first & 0x1F) << 24 | uint32_t(m_Bytes[at + 1]) << 16 | uint32_t(m_Bytes[at + 2]) << 8 | m_Bytes[at + 3];
        header = 4;
    }
    else
        return "names a blob whose length cannot be read";
    if (length > left - header)
        return "names a blob that runs past the blob heap";
    if (signature == kAnyBlob)
        return std::string();
    if (length == 0)
        return "has an empty signature";
    const uint32_t kind = m_Bytes[at + header];
    const uint32_t convention = kind & 0x0F;
    bool fits = true;
    switch (signature)
    {
    case kAnyBlob: break;
    case kFieldSignature: fits = convention == 0x06; break;
    case kMethodSignature: fits = convention <= 0x05; break;
    case kMemberSignature: fits = convention == 0x06 || convention <= 0x05; break;
    case kLocalsSignature: fits = convention == 0x07 || convention <= 0x05; break;
    case kPropertySignature: fits = convention == 0x08; break;
    case kTypeSignature: fits = kind != 0; break;
    case kInstantiationSignature: fits = kind == 0x0A; break;
    }
    if (!fits)
        return "has a signature of the wrong kind";
    return std::string();
}

// A row's run of rows ends where the next row's starts, so the starts only grow.
std::string ImageReader::CheckLists()
{
    const std::vector<TableSchema>& schemas = Schemas();
    for (int table = 0; table < kTableCount; ++table)
    {
        const std::vector<Column>& columns = schemas[table].columns;
        for (size_t c = 0; c < columns.size(); ++c)
        {
            if (columns[c].kind != kList)
                continue;
            for (uint32_t row = 2; row <= m_Rows[table]; ++row)
            {
                if (Cell(table, row, int(c)) < Cell(table, row - 1, int(c)))
                    return RowText(table, row) + " (" + columns[c].name + ") starts its run before the row above's";
            }
        }
    }
    return std::string();
}

// A type is neither its own base nor nested in itself, through however many others.
std::string ImageReader::CheckChains()
{
    const uint32_t types = m_Rows[kTypeDef];
    for (uint32_t row = 1; row <= types; ++row)
    {
        uint32_t type = row;
        for (uint32_t step = 0; step <= types; ++step)
        {
            const uint32_t extends = Cell(kTypeDef, type, 3);
            if ((extends & 3) != 0 || (extends >> 2) == 0)
                break;
            type = extends >> 2;
            if (type == row || step == types)
                return RowText(kTypeDef, row) + " is its own base type";
        }
    }
    std::vector<uint32_t> enclosingOf(types + 1, 0);
    for (uint32_t row = 1; row <= m_Rows[kNestedClass]; ++row)
        enclosingOf[Cell(kNestedClass, row, 0)] = Cell(kNestedClass, row, 1);
    for (uint32_t row = 1; row <= types; ++row)
    {
        uint32_t type = row;
        for (uint32_t step = 0; enclosingOf[type] != 0; ++step)
        {
            type = enclosingOf[type];
            if (type == row || step == types)
                return RowText(kTypeDef, row) + " is nested in itself";
        }
    }
    if (m_EntryPoint != 0)
    {
        const uint32_t table = m_EntryPoint >> 24;
        const uint32_t entryRow = m_EntryPoint & 0xFFFFFF;
        if ((table != kMethodDef && table != kFile) || entryRow == 0 || entryRow > m_Rows[table])
            return "its entry point names no method";
    }
    return std::string();
}

std::string ImageReader::CheckMethodBodies()
{
    for (uint32_t row = 1; row <= m_Rows[kMethodDef]; ++row)
    {
        const uint32_t rva = Cell(kMethodDef, row, 0);
        if (rva == 0)
            continue;
        const std::string fault = CheckMethodBody(row, rva);
        if (!fault.empty())
            return fault;
    }
    for (uint32_t row = 1; row <= m_Rows[kFieldRVA]; ++row)
    {
        size_t offset = 0;
        if (!MapRva(Cell(kFieldRVA, row, 0), 1, &offset))
            return RowText(kFieldRVA, row) + " places the field's data out of the file";
    }
    return std::string();
}

std::string ImageReader::CheckMethodBody(uint32_t row, uint32_t rva)
{
    const std::string where = RowText(kMethodDef, row) + "'s body";
    size_t at = 0;
    size_t left = 0;
    if (!MapRva(rva, 1, &at, &left))
        return where + " lies out of the file";
    const uint32_t first = m_Bytes[at];
    if ((first & 3) == 2)
    {
        if ((first >> 2) + 1 > left)
            return where + " runs past its section";
        return std::string();
    }
    if ((first & 3) != 3)
        return where + " starts with no known header";
    if (left < 12)
        return where + " header runs past its section";
    const uint32_t flags = U16At(at);
    if ((flags >> 12) != 3)
        return where + " header is of no known size";
    const uint32_t codeSize = U32At(at + 4);
    const uint32_t locals = U32At(at + 8);
    if (locals != 0 && ((locals >> 24) != kStandAloneSig || (locals & 0xFFFFFF) == 0 ||
                        (locals & 0xFFFFFF) > m_Rows[kStandAloneSig]))
        return where + " names locals the StandAloneSig table does not hold";
    if (codeSize > left - 12)
        return where + " runs past its section";
    if (!(flags & 0x08))
        return std::string();
    // Data sections (the exception clauses) follow the code, four-byte aligned.
    size_t section = (12 + size_t(codeSize) + 3) & ~size_t(3);
    for (bool more = true; more;)
    {
        if (section + 4 > left)
            return where + " has exception clauses past its section";
        const uint32_t kind = m_Bytes[at + section];
        const bool fat = (kind & 0x40) != 0;
        const uint32_t size = fat ? (U32At(at + section) >> 8) : m_Bytes[at + section + 1];
        if (size < 4 || size > left - section)
            return where + " has exception clauses past its section";
        if (kind & 0x01)
        {
            const size_t clauseSize = fat ? 24 : 12;
            for (size_t clause = section + 4; clause + clauseSize <= section + size; clause += clauseSize)
            {
                const uint64_t tryOffset = fat ? U32At(at + clause + 4) : U16At(at + clause + 2);
                const uint64_t tryLength = fat ? U32At(at + clause + 8) : U8At(at + clause + 4);
                const uint64_t handlerOffset = fat ? U32At(at + clause + 12) : U16At(at + clause + 5);
                const uint64_t handlerLength = fat ? U32At(at + clause + 16) : U8At(at + clause + 7);
                if (tryOffset + tryLength > codeSize || handlerOffset + handlerLength > codeSize)
                    return where + " has an exception clause outside its code";
            }
        }
        more = (kind & 0x80) != 0;
        section = (section + size + 3) & ~size_t(3);
    }
    return std::string();
}

std::string ImageReader::CheckResources()
{
    for (uint32_t row = 1; row <= m_Rows[kManifestResource]; ++row)
    {
        if (Cell(kManifestResource, row, 3) >> 2 != 0)
            continue;
        // In this file: a length and the bytes, at the offset into the resources.
        const uint64_t offset = Cell(kManifestResource, row, 0);
        if (offset + 4 > m_ResourcesSize ||
            U32At(m_ResourcesOffset + size_t(offset)) > m_ResourcesSize - offset - 4)
            return RowText(kManifestResource, row) + " places the resource out of the resources";
    }
    return std::string();
}
} // namespace

std::string FindAssemblyImageDamage(const char* bytes, size_t size)
{
    return ImageReader(bytes, size).Check();
}
