/*
 * Parses the metadata of a managed assembly in memory and gives access to its tables and heaps
 * without copying them. ReadImage goes from the program headers through the section table to the
 * metadata, while ReadMetadata starts at bare metadata; both then locate the streams and lay out
 * the tables. The layout is computed from the schemas here together with the heap size flags and
 * row counts of the image, so nearly every accessor needs a successful read first. The bytes stay
 * the caller's and must outlive the Reader.
 */
#include "Runtime/Mono/AssemblyMetadata.h"

namespace AssemblyMetadata
{
namespace
{
// The position is the table's number in the metadata, the same that a token carries in its top
// byte; the schemas follow the same order.
const char* const kTableNames[kTableCount] = {
    "Module", "TypeRef", "TypeDef", "FieldPtr", "Field", "MethodPtr", "MethodDef", "ParamPtr", "Param",
    "InterfaceImpl", "MemberRef", "Constant", "CustomAttribute", "FieldMarshal", "DeclSecurity", "ClassLayout",
    "FieldLayout", "StandAloneSig", "EventMap", "EventPtr", "Event", "PropertyMap", "PropertyPtr", "Property",
    "MethodSemantics", "MethodImpl", "ModuleRef", "TypeSpec", "ImplMap", "FieldRVA", "ENCLog", "ENCMap", "Assembly",
    "AssemblyProcessor", "AssemblyOS", "AssemblyRef", "AssemblyRefProcessor", "AssemblyRefOS", "File",
    "ExportedType", "ManifestResource", "NestedClass", "GenericParam", "MethodSpec", "GenericParamConstraint",
};

// One entry for each CodedKind, in its order: tag bits, number of tags, and the tables by tag.
// Reordering the tables would change what stored values mean. Where a tag is unused, kNoTable
// keeps the place, as for the tags 0, 1 and 4 of the custom attribute type.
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

// This and the helpers below keep the schema table readable. The second member, the kind, decides
// what the third one holds.
Column U16(const char* name)
{
    return {name, kU16};
}
Column U32(const char* name)
{
    return {name, kU32};
}
// Unlike Name, this permits an empty string, for example for a type without a namespace.
Column Str(const char* name)
{
    return {name, kString};
}
// A name the loader finds a type, a member or an assembly by.
Column Name(const char* name)
{
    Column column = {name, kString};
    column.nameMustNotBeEmpty = true;
    return column;
}
Column Guid(const char* name)
{
    return {name, kGuid};
}
// Without an explicit signature kind the blob is marked kAnyBlob.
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
// Here the target is a CodedKind and not a Table, so it must be looked up with CodedIndexOf; Index
// and List store a table number in the same member.
Column Coded(const char* name, CodedKind coded, bool mayBeNull = false)
{
    return {name, kCoded, coded, mayBeNull};
}

// One list of columns for each table, in the order of kTableNames, empty tables included. The
// order and kinds of the columns give the byte layout of a row, so a column left out or misplaced
// would shift all that follow it, in this table and in those behind it. Built on first use.
const std::vector<std::vector<Column>>& Schemas()
{
    static const std::vector<std::vector<Column>> schemas = {
        {U16("Generation"), Str("Name"), Guid("Mvid"), Guid("EncId"), Guid("EncBaseId")},
        // A type reference without a scope is looked up among the exported types.
        {Coded("ResolutionScope", kResolutionScope, true), Name("TypeName"), Str("TypeNamespace")},
        {U32("Flags"), Name("TypeName"), Str("TypeNamespace"), Coded("Extends", kTypeDefOrRef, true),
         List("FieldList", kField), List("MethodList", kMethodDef)},
        {Index("Field", kField)},
        {U16("Flags"), Name("Name"), Blob("Signature", kFieldSignature)},
        {Index("Method", kMethodDef)},
        {U32("RVA"), U16("ImplFlags"), U16("Flags"), Name("Name"), Blob("Signature", kMethodSignature),
         List("ParamList", kParam)},
        {Index("Param", kParam)},
        {U16("Flags"), U16("Sequence"), Str("Name")},
        {Index("Class", kTypeDef), Coded("Interface", kTypeDefOrRef)},
        {Coded("Class", kMemberRefParent), Name("Name"), Blob("Signature", kMemberSignature)},
        {U16("Type"), Coded("Parent", kHasConstant), Blob("Value")},
        {Coded("Parent", kHasCustomAttribute), Coded("Type", kCustomAttributeType), Blob("Value")},
        {Coded("Parent", kHasFieldMarshal), Blob("NativeType")},
        {U16("Action"), Coded("Parent", kHasDeclSecurity), Blob("PermissionSet")},
        {U16("PackingSize"), U32("ClassSize"), Index("Parent", kTypeDef)},
        {U32("Offset"), Index("Field", kField)},
        {Blob("Signature", kLocalsSignature)},
        {Index("Parent", kTypeDef), List("EventList", kEvent)},
        {Index("Event", kEvent)},
        {U16("EventFlags"), Str("Name"), Coded("EventType", kTypeDefOrRef, true)},
        {Index("Parent", kTypeDef), List("PropertyList", kProperty)},
        {Index("Property", kProperty)},
        {U16("Flags"), Str("Name"), Blob("Type", kPropertySignature)},
        {U16("Semantics"), Index("Method", kMethodDef), Coded("Association", kHasSemantics)},
        {Index("Class", kTypeDef), Coded("MethodBody", kMethodDefOrRef), Coded("MethodDeclaration", kMethodDefOrRef)},
        {Str("Name")},
        {Blob("Signature", kTypeSignature)},
        {U16("MappingFlags"), Coded("MemberForwarded", kMemberForwarded), Str("ImportName"),
         Index("ImportScope", kModuleRef)},
        {U32("RVA"), Index("Field", kField)},
        {U32("Token"), U32("FuncCode")},
        {U32("Token")},
        {U32("HashAlgId"), U16("MajorVersion"), U16("MinorVersion"), U16("BuildNumber"), U16("RevisionNumber"),
         U32("Flags"), Blob("PublicKey"), Name("Name"), Str("Culture")},
        {U32("Processor")},
        {U32("OSPlatformID"), U32("OSMajorVersion"), U32("OSMinorVersion")},
        {U16("MajorVersion"), U16("MinorVersion"), U16("BuildNumber"), U16("RevisionNumber"), U32("Flags"),
         Blob("PublicKeyOrToken"), Name("Name"), Str("Culture"), Blob("HashValue")},
        {U32("Processor"), Index("AssemblyRef", kAssemblyRef)},
        {U32("OSPlatformId"), U32("OSMajorVersion"), U32("OSMinorVersion"), Index("AssemblyRef", kAssemblyRef)},
        {U32("Flags"), Str("Name"), Blob("HashValue")},
        {U32("Flags"), U32("TypeDefId"), Str("TypeName"), Str("TypeNamespace"), Coded("Implementation", kImplementation)},
        // A resource without an implementation is in this file.
        {U32("Offset"), U32("Flags"), Str("Name"), Coded("Implementation", kImplementation, true)},
        {Index("NestedClass", kTypeDef), Index("EnclosingClass", kTypeDef)},
        {U16("Number"), U16("Flags"), Coded("Owner", kTypeOrMethodDef), Str("Name")},
        {Coded("Method", kMethodDefOrRef), Blob("Instantiation", kInstantiationSignature)},
        {Index("Owner", kGenericParam), Coded("Constraint", kTypeDefOrRef)},
    };
    return schemas;
}

std::string Quoted(const char* table)
{
    return std::string("the ") + table + " table";
}

// The length in front of a blob or a user string: 1, 2 or 4 bytes.
bool ReadHeapEntry(const uint8_t* heap, uint32_t heapSize, uint32_t index, const uint8_t** data, uint32_t* length)
{
    if (index >= heapSize)
        return false;
    const uint8_t* at = heap + index;
    // ReadCompressed moves past the length, so the entry has to fit into what is left behind it.
    // With a heap of 10 bytes, an entry at index 4 with a one-byte length can hold at most 5
    // bytes.
    if (!ReadCompressed(&at, heap + heapSize, length) || *length > heapSize - uint32_t(at - heap))
        return false;
    *data = at;
    return true;
}
} // namespace

const char* TableName(int table)
{
    // Any number is accepted here, so that a message can be made even for a table that does not
    // exist.
    return table >= 0 && table < kTableCount ? kTableNames[table] : "unknown";
}

const CodedIndex& CodedIndexOf(int coded)
{
    return kCodedIndices[coded];
}

// The number is not tested; it must lie between 0 and kTableCount - 1.
const std::vector<Column>& TableColumns(int table)
{
    return Schemas()[size_t(table)];
}

// Turns an address in the loaded image into an offset in the file. With a section at address
// 0x2000 holding 0x400 bytes at file offset 0x200, the address 0x2050 becomes 0x250, with 0x3B0
// bytes available. It fails when no section holds the address or when length bytes do not fit
// before that section's end.
bool Reader::MapRva(uint32_t rva, uint32_t length, size_t* offset, size_t* available) const
{
    for (const Section& section : m_Sections)
    {
        // The first comparison keeps the unsigned subtraction from wrapping. The size is that of
        // the data in the file, so an address in a part that exists only in memory is not found.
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

std::string Reader::ReadImage(const char* bytes, size_t size)
{
    m_Bytes = reinterpret_cast<const uint8_t*>(bytes);
    m_Size = size;
    std::string fault = ReadHeaders();
    if (fault.empty())
        fault = ReadTables();
    return fault;
}

// For metadata that stand alone, without program headers around them. No sections are read on this
// path, so it adds nothing that MapRva could search.
std::string Reader::ReadMetadata(const char* bytes, size_t size)
{
    m_Bytes = reinterpret_cast<const uint8_t*>(bytes);
    m_Size = size;
    // The fixed part takes 20 bytes even with an empty version text: 16 in front of it and 4
    // behind it. The upper limit exists because the sizes passed on have 32 bits.
    if (size < 20 || size > 0xFFFFFFFFu)
        return "its metadata lie out of the file";
    std::string fault = ReadStreams(0, uint32_t(size));
    if (fault.empty())
        fault = ReadTables();
    return fault;
}

// Follows the chain of headers, each found through the one before, and tests that a part lies in
// the file before reading from it. The sections have to be collected before the runtime header is
// looked up, since MapRva searches them.
std::string Reader::ReadHeaders()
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
    // The two kinds of header differ by 16 bytes ahead of the directory count. Fifteen directories
    // of 8 bytes therefore need an optional header of at least 96 + 120 = 216 bytes in the one
    // kind and 112 + 120 = 232 in the other.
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
        // A section without data in the file may carry any offset, so only those with a size are
        // tested.
        if (section.rawSize != 0 && !Fits(section.rawOffset, section.rawSize))
            return "its section " + std::to_string(i + 1) + " lies out of the file";
        m_Sections.push_back(section);
    }

    size_t cli = 0;
    // Directories count from 0 here, which puts the fifteenth at 14 * 8 bytes.
    const uint32_t cliRva = U32At(directories + 14 * 8);
    // The header states its own size in its first field; 72 bytes cover all the fields read below.
    if (!MapRva(cliRva, 72, &cli) || U32At(cli) < 72)
        return "its runtime header is missing or out of the file";
    size_t metadata = 0;
    const uint32_t metadataSize = U32At(cli + 12);
    if (metadataSize < 20 || !MapRva(U32At(cli + 8), metadataSize, &metadata))
        return "its metadata lie out of the file";
    m_EntryPoint = U32At(cli + 20);
    m_ResourcesSize = U32At(cli + 28);
    // A size of 0 means that there are no resources, and their address is then not looked at. The
    // strong name below is treated alike.
    if (m_ResourcesSize != 0 && !MapRva(U32At(cli + 24), m_ResourcesSize, &m_ResourcesOffset))
        return "its resources lie out of the file";
    const uint32_t strongNameSize = U32At(cli + 36);
    size_t strongName = 0;
    if (strongNameSize != 0 && !MapRva(U32At(cli + 32), strongNameSize, &strongName))
        return "its strong name signature lies out of the file";
    return ReadStreams(metadata, metadataSize);
}

// Finds the heaps and the table stream by name. The caller must have made sure that at least 20
// bytes lie at the start, because the signature and the version length are read without a test.
std::string Reader::ReadStreams(size_t metadata, uint32_t metadataSize)
{
    if (U32At(metadata) != 0x424A5342)
        return "its metadata do not start with the metadata signature";
    const uint32_t versionLength = U32At(metadata + 12);
    // The version text is padded to a multiple of four: a length of 10 counts as 12 and puts the
    // stream flags and count at offset 28.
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
        // The limit of 32 characters keeps a missing zero byte from dragging the rest of the
        // metadata into the name.
        while (at < end && m_Bytes[at] != 0 && name.size() < 32)
            name += char(m_Bytes[at++]);
        if (at >= end || m_Bytes[at] != 0)
            return "its metadata stream " + std::to_string(i + 1) + " has no name";
        // A name and its zero byte are padded to four, counted from the start of the metadata and
        // not of the file: "#~" takes 3 bytes and is followed by one of padding.
        at = metadata + ((at + 1 - metadata + 3) & ~size_t(3));
        // Tested in this order, the subtraction cannot wrap, as a plain sum of offset and size
        // could.
        if (offset > metadataSize || size > metadataSize - offset)
            return "its metadata stream '" + name + "' runs past the metadata";
        Stream stream;
        stream.offset = metadata + offset;
        stream.size = size;
        stream.present = true;
        // Both names lead to the same table layout. Streams with other names are passed over, and
        // of two with the same name the later one counts.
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

// A coded index takes 2 bytes as long as each table it can name has rows that fit beside the tag.
// With two tag bits 14 remain, so 16383 rows still fit and 16384 need 4 bytes.
size_t Reader::CodedSize(int coded) const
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

// Depends on m_HeapSizes and, for indices, on m_Rows, so both have to be filled before the layout
// is computed.
size_t Reader::ColumnSize(const Column& column) const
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

size_t Reader::ColumnSize(int table, int column) const
{
    const std::vector<size_t>& offsets = m_ColumnOffsets[table];
    // The size is the distance to the next column's start; the last column ends with the row.
    return (size_t(column) + 1 < offsets.size() ? offsets[size_t(column) + 1] : m_RowSizes[table]) -
           offsets[size_t(column)];
}

// Neither the row nor the column is tested. Rows run from 1 to Rows(table), and a value taken from
// another cell must have been tested before it is used as a row.
uint32_t Reader::Cell(int table, uint32_t row, int column) const
{
    return ReadColumn(RowOffset(table, row) + ColumnOffset(table, column), ColumnSize(table, column));
}

// Works in two passes, because the width of an index depends on the row counts of other tables,
// including later ones: first all the counts are read, then sizes and offsets are worked out.
std::string Reader::ReadTables()
{
    const size_t start = m_TablesStream.offset;
    const size_t end = start + m_TablesStream.size;
    if (m_TablesStream.size < 24)
        return "its metadata table header is cut short";
    m_HeapSizes = m_Bytes[start + 6];
    // A mask of 64 bits, one for each table. Only tables whose bit is set have a count in the
    // header, in ascending order, so a mask with bits 0 and 2 is followed by the counts of Module
    // and TypeDef.
    const uint64_t valid = uint64_t(U32At(start + 8)) | uint64_t(U32At(start + 12)) << 32;
    size_t at = start + 24;
    for (int table = 0; table < 64; ++table)
    {
        if (!(valid & (uint64_t(1) << table)))
            continue;
        // The width of an unknown table's rows cannot be worked out, so the tables behind it could
        // not be found.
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
    for (int table = 0; table < kTableCount; ++table)
    {
        size_t rowSize = 0;
        m_ColumnOffsets[table].clear();
        for (const Column& column : TableColumns(table))
        {
            m_ColumnOffsets[table].push_back(rowSize);
            rowSize += ColumnSize(column);
        }
        m_RowSizes[table] = rowSize;
        // The tables lie one after another without gaps; an absent one has no rows and takes no
        // room.
        m_TableOffsets[table] = at;
        // Multiplied in 64 bits, so that a large count cannot wrap to a small size and pass the
        // test.
        const uint64_t bytes = uint64_t(rowSize) * m_Rows[table];
        if (at > end || bytes > end - at)
            return Quoted(kTableNames[table]) + " runs past the metadata tables";
        at += size_t(bytes);
    }
    return std::string();
}

const char* Reader::String(uint32_t index) const
{
    // An index past the heap yields an empty string. One inside it ends in time because
    // ReadStreams insists on a zero as the heap's last byte.
    if (index >= m_Strings.size)
        return "";
    return reinterpret_cast<const char*>(m_Bytes + m_Strings.offset + index);
}

bool Reader::Blob(uint32_t index, const uint8_t** data, uint32_t* length) const
{
    return ReadHeapEntry(m_Bytes + m_Blob.offset, m_Blob.size, index, data, length);
}

// Tells only whether a well-formed entry is there. Index 0 is refused, and a string of 3
// characters has a length of 7.
bool Reader::UserString(uint32_t index) const
{
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    // Two bytes a character and a last byte that says whether any is wide;
    // the runtime reads the characters only.
    return index != 0 && ReadHeapEntry(m_Bytes + m_UserStrings.offset, m_UserStrings.size, index, &data, &length) &&
           length % 2 == 1;
}

// Reads a number of 1, 2 or 4 bytes whose leading bits tell its size, high byte first, and moves
// the position past it. On failure neither the position nor the value is changed.
bool ReadCompressed(const uint8_t** at, const uint8_t* end, uint32_t* value)
{
    const uint8_t* p = *at;
    if (p >= end)
        return false;
    const uint32_t first = p[0];
    if ((first & 0x80) == 0)
    {
        *value = first;
        *at = p + 1;
        return true;
    }
    // Leading bits 10: 14 bits remain in two bytes, so 0x81 0x02 reads as 0x102, or 258.
    if ((first & 0xC0) == 0x80)
    {
        if (end - p < 2)
            return false;
        *value = (first & 0x3F) << 8 | p[1];
        *at = p + 2;
        return true;
    }
    // Leading bits 110: 29 bits remain in four bytes. A first byte that starts with 111 fits none
    // of the forms and fails.
    if ((first & 0xE0) == 0xC0)
    {
        if (end - p < 4)
            return false;
        *value = (first & 0x1F) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        *at = p + 4;
        return true;
    }
    return false;
}

// Finds the last type whose run of methods starts at or before the method, by binary search; 0
// when there is none.
uint32_t OwnerOfMethod(const Reader& reader, uint32_t method)
{
    // The runs' starts only grow (the image check makes sure of it).
    uint32_t low = 1, high = reader.Rows(kTypeDef), owner = 0;
    while (low <= high && high != 0)
    {
        const uint32_t middle = low + (high - low) / 2;
        if (reader.Cell(kTypeDef, middle, kTypeDefMethodsColumn) <= method)
        {
            // A candidate, but a later type may also start early enough, so the search goes on to
            // the right. With runs starting at 1, 1, 4 and 6, method 3 belongs to type 2, because
            // the run of type 1 is empty, and method 5 to type 3.
            owner = middle;
            low = middle + 1;
        }
        else
            high = middle - 1;
    }
    return owner;
}

// Splits the form in which signatures name a type: 0x49 has tag 1 and row 18, so it is row 18 of
// TypeRef. The row is not compared with the table's size, and 0 comes through as well, so the
// caller has to test it.
bool DecodeTypeToken(uint32_t encoded, int* table, uint32_t* row)
{
    static const uint8_t kTables[4] = {kTypeDef, kTypeRef, kTypeSpec, kNoTable};
    if (kTables[encoded & 3] == kNoTable)
        return false;
    *table = kTables[encoded & 3];
    *row = encoded >> 2;
    return true;
}
} // namespace AssemblyMetadata
