/*
 * Looks through a parsed assembly image for the first inconsistency and returns it as text, an
 * empty text meaning that none was found. FindAssemblyImageDamage lets a Reader take in the
 * headers and table layout, then runs ImageCheck over the tables. The first pass tests each cell
 * on its own; the later ones follow indices from table to table without testing them again, so
 * they depend on the first having passed. Each step stops at its first fault, and a non-empty text
 * ends the whole run.
 */
#include "Runtime/Mono/AssemblyImageCheck.h"

#include "Runtime/Mono/AssemblyMetadata.h"
#include "Runtime/Mono/AssemblyMethodBodies.h"
#include "Runtime/Mono/AssemblySignatures.h"

#include <cstdint>
#include <vector>

using namespace AssemblyMetadata;

namespace
{
std::string Quoted(const char* table)
{
    return std::string("the ") + table + " table";
}

// For example, row 3 of TypeDef becomes "the TypeDef table's row 3"; rows count from 1, as in the
// metadata.
std::string RowText(int table, uint32_t row)
{
    return Quoted(TableName(table)) + "'s row " + std::to_string(row);
}

// The texts are made only for a value found wrong: a start-up checks every
// cell of every assembly and finds none.
class ImageCheck
{
public:
    explicit ImageCheck(const Reader& reader) : m_Reader(reader) {}

    std::string Check();

private:
    std::string CheckRows();
    std::string CheckRow(int table, uint32_t row);
    std::string CheckLists();
    std::string CheckInstantiations();
    std::string CheckConstants();
    // The first byte of the blob at the index, and what follows it; false for an empty one.
    bool SignatureStart(uint32_t blob, const uint8_t** data, const uint8_t** end) const;
    std::string CheckChains();
    std::string CheckMethodBodies();
    std::string CheckMethodKind(uint32_t row, uint32_t rva);
    std::string CheckResources();

    // Borrowed, not owned: the reader, and the bytes it reads from, must outlive the check.
    const Reader& m_Reader;
};

// CheckRows has to stay first. The passes after it use row numbers out of cells to read other
// cells and to index vectors, and would read out of bounds if those numbers had not been tested.
std::string ImageCheck::Check()
{
    std::string fault = CheckRows();
    if (fault.empty())
        fault = CheckLists();
    if (fault.empty())
        fault = CheckInstantiations();
    if (fault.empty())
        fault = CheckConstants();
    if (fault.empty())
        fault = CheckChains();
    if (fault.empty())
        fault = CheckMethodBodies();
    if (fault.empty())
        fault = CheckResources();
    return fault;
}

std::string ImageCheck::CheckRows()
{
    for (int table = 0; table < kTableCount; ++table)
    {
        // Row 0 means "no row" in the metadata, so the loop runs from 1 up to and including the
        // row count.
        for (uint32_t row = 1; row <= m_Reader.Rows(table); ++row)
        {
            std::string fault = CheckRow(table, row);
            if (!fault.empty())
                return fault;
        }
    }
    return std::string();
}

std::string ImageCheck::CheckRow(int table, uint32_t row)
{
    const std::vector<Column>& columns = TableColumns(table);
    const size_t offset = m_Reader.RowOffset(table, row);
    for (size_t c = 0; c < columns.size(); ++c)
    {
        const Column& column = columns[c];
        const uint32_t value =
            m_Reader.ReadColumn(offset + m_Reader.ColumnOffset(table, int(c)), m_Reader.ColumnSize(table, int(c)));
        // A lambda, so that the place is put into words only on the failing paths.
        auto where = [&]() { return RowText(table, row) + " (" + column.name + ")"; };
        switch (column.kind)
        {
        // Plain numbers have no bounds here; those that matter, such as flags, are examined by the
        // later passes.
        case kU16:
        case kU32: break;
        case kString:
            if (value >= m_Reader.StringHeapSize())
                return where() + " names a string past the string heap";
            // The bounds test above must come first, since this reads the string's first
            // character.
            if (column.nameMustNotBeEmpty && m_Reader.String(value)[0] == '\0')
                return where() + " names an empty string";
            break;
        case kGuid:
            // GUIDs are numbered from 1 and take 16 bytes each, so a heap of 16 bytes allows the
            // values 0 and 1. Zero stands for none and is refused only in the Module table's third
            // column, Mvid.
            if (value > m_Reader.GuidHeapSize() / 16 || (table == kModule && c == 2 && value == 0))
                return where() + " names a GUID the GUID heap does not hold";
            break;
        case kBlob:
        {
            std::string fault = CheckSignatureBlob(m_Reader, value, column.signature);
            if (!fault.empty())
                return where() + " " + fault;
            break;
        }
        case kIndex:
            if (value == 0 || value > m_Reader.Rows(column.target))
                return where() + " names row " + std::to_string(value) + " of " + Quoted(TableName(column.target)) +
                       ", which has " + std::to_string(m_Reader.Rows(column.target));
            break;
        case kList:
            // One past the last row is allowed: it is how an empty run at the end of the target
            // table is written. With 5 target rows the values 1 to 6 pass.
            if (value == 0 || value > m_Reader.Rows(column.target) + 1)
                return where() + " starts its run at row " + std::to_string(value) + " of " +
                       Quoted(TableName(column.target)) + ", which has " + std::to_string(m_Reader.Rows(column.target));
            break;
        case kCoded:
        {
            const CodedIndex& coded = CodedIndexOf(column.target);
            // The low bits select the table and the rest is the row. With two tag bits in a
            // TypeDefOrRef cell, 0x0D splits into tag 1, which is TypeRef, and row 3.
            const uint32_t tag = value & ((1u << coded.tagBits) - 1);
            const uint32_t target = value >> coded.tagBits;
            // Two tag bits can express four values where only three tables are listed, and some
            // listed tags are unused, so both cases are tested before the tag picks a table.
            if (tag >= coded.count || coded.tables[tag] == kNoTable)
                return where() + " names no table";
            // A null reference still needs a tag that names a table; only its row may be 0.
            if (target == 0 && column.mayBeNull)
                break;
            const int targetTable = coded.tables[tag];
            if (target == 0 || target > m_Reader.Rows(targetTable))
                return where() + " names row " + std::to_string(target) + " of " + Quoted(TableName(targetTable)) +
                       ", which has " + std::to_string(m_Reader.Rows(targetTable));
            break;
        }
        }
    }
    return std::string();
}

// A row's run of rows ends where the next row's starts, so the starts only grow.
std::string ImageCheck::CheckLists()
{
    for (int table = 0; table < kTableCount; ++table)
    {
        const std::vector<Column>& columns = TableColumns(table);
        for (size_t c = 0; c < columns.size(); ++c)
        {
            if (columns[c].kind != kList)
                continue;
            for (uint32_t row = 2; row <= m_Reader.Rows(table); ++row)
            {
                // Equal starts are fine and mean that the row above has an empty run.
                // OwnerOfMethod's binary search relies on this order.
                if (m_Reader.Cell(table, row, int(c)) < m_Reader.Cell(table, row - 1, int(c)))
                    return RowText(table, row) + " (" + columns[c].name + ") starts its run before the row above's";
            }
        }
    }
    return std::string();
}

bool ImageCheck::SignatureStart(uint32_t blob, const uint8_t** data, const uint8_t** end) const
{
    uint32_t length = 0;
    if (!m_Reader.Blob(blob, data, &length) || length == 0)
        return false;
    *end = *data + length;
    return true;
}

// An instantiation gives a generic method as many type arguments as it has
// type parameters: the loader takes any other method for a platform call.
std::string ImageCheck::CheckInstantiations()
{
    for (uint32_t row = 1; row <= m_Reader.Rows(kMethodSpec); ++row)
    {
        // CheckRows has already made sure that the tag and the row behind it are valid, so the
        // shifted value can be used as a row at once.
        const uint32_t method = m_Reader.Cell(kMethodSpec, row, kMethodSpecMethodColumn);
        // MethodDefOrRef: a definition's tag is 0, a reference's 1.
        const uint32_t signature = (method & 1) == 0
                                       ? m_Reader.Cell(kMethodDef, method >> 1, kMethodSignatureColumn)
                                       : m_Reader.Cell(kMemberRef, method >> 1, kMemberRefSignatureColumn);
        const uint8_t *data = nullptr, *end = nullptr, *arguments = nullptr, *argumentsEnd = nullptr;
        uint32_t parameters = 0, given = 0;
        // Without a first byte on both sides there is nothing to compare, and the row is passed
        // over.
        if (!SignatureStart(signature, &data, &end) || !SignatureStart(m_Reader.Cell(kMethodSpec, row, kMethodSpecInstantiationColumn), &arguments, &argumentsEnd))
            continue;
        // The first byte of a signature tells its kind. A field's is excluded explicitly, since a
        // MemberRef may name a field as well as a method.
        const bool generic = (*data & kSignatureGeneric) != 0 && !IsFieldSignature(*data);
        ++data;
        ++arguments;
        if (!generic)
            return RowText(kMethodSpec, row) + " instantiates a method that is not generic";
        // In both blobs the count follows the first byte. A method of two type parameters that is
        // given one argument is reported; a count that cannot be decoded is not reported here.
        if (ReadCompressed(&data, end, &parameters) && ReadCompressed(&arguments, argumentsEnd, &given) &&
            parameters != given)
            return RowText(kMethodSpec, row) + " gives " + std::to_string(given) +
                   " type arguments to a method of " + std::to_string(parameters) + " type parameters";
    }
    return std::string();
}

// A field, parameter or property has one default value when its flags say
// it has one, and none else; the value is of a constant's type and size.
// The loader reads a value by its owner's type and the flag.
std::string ImageCheck::CheckConstants()
{
    // The three arrays run in step and follow the order of the HasConstant tags, so that a tag is
    // directly the index of its owner table, flags column and flag.
    const int owners[3] = {kField, kParam, kProperty};
    const int flagColumns[3] = {kFieldFlagsColumn, kParamFlagsColumn, kPropertyFlagsColumn};
    const uint32_t defaultFlags[3] = {0x8000, 0x1000, 0x1000};
    std::vector<uint8_t> values[3];
    // One counter for each row, with an unused element 0 because rows count from 1.
    for (int i = 0; i < 3; ++i)
        values[i].assign(m_Reader.Rows(owners[i]) + 1, 0);
    for (uint32_t row = 1; row <= m_Reader.Rows(kConstant); ++row)
    {
        // Only the low byte of the two-byte cell holds the element type.
        const uint32_t type = m_Reader.Cell(kConstant, row, kConstantTypeColumn) & 0xFF;
        // HasConstant: a field's tag is 0, a parameter's 1, a property's 2.
        const uint32_t parent = m_Reader.Cell(kConstant, row, kConstantParentColumn);
        // The tag can be 0, 1 or 2 only, since CheckRows refuses a fourth value; the arrays of
        // three would otherwise be overrun.
        const int owner = int(parent & 3);
        const uint32_t ownerRow = parent >> 2;
        // Bytes taken by a value, indexed by element type: a Boolean (2) takes 1, a 32-bit integer
        // (8) takes 4 and a double (13) takes 8. A string's entry is not used for the comparison.
        static const uint8_t kSizes[0x0F] = {0, 0, 1, 2, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 0};
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        m_Reader.Blob(m_Reader.Cell(kConstant, row, kConstantValueColumn), &data, &length);
        // This must precede the lookup in kSizes, which ends at the string type; the class type
        // lies beyond it and is handled apart.
        const bool known = (type >= kElementBoolean && type <= kElementString) || type == kElementClass;
        if (!known)
            return RowText(kConstant, row) + " holds a value of no constant type";
        const uint32_t size = type == kElementClass ? 4 : kSizes[type];
        // A string is stored as two-byte characters, so any even length will do, zero included. A
        // class constant is a null reference, written as four bytes.
        if (type == kElementString ? length % 2 != 0 : length != size)
            return RowText(kConstant, row) + " (Value) holds " + std::to_string(length) + " bytes for a value of " +
                   std::to_string(size);
        if ((m_Reader.Cell(owners[owner], ownerRow, flagColumns[owner]) & defaultFlags[owner]) == 0)
            return RowText(kConstant, row) + " gives a value to " + RowText(owners[owner], ownerRow) +
                   ", whose flags say it has none";
        // The counter is raised in the test itself, so the second Constant row for the same owner
        // finds 1 and is reported.
        if (values[owner][ownerRow]++ != 0)
            return RowText(kConstant, row) + " gives a second value to " + RowText(owners[owner], ownerRow);
    }
    for (int i = 0; i < 3; ++i)
    {
        for (uint32_t row = 1; row <= m_Reader.Rows(owners[i]); ++row)
        {
            // The reverse direction: the loop above can find only values without a flag, this one
            // finds flags without a value.
            if ((m_Reader.Cell(owners[i], row, flagColumns[i]) & defaultFlags[i]) != 0 && values[i][row] == 0)
                return RowText(owners[i], row) + " has a default value by its flags but none in the Constant table";
        }
    }
    return std::string();
}

// A type is neither its own base nor nested in itself, through however many others.
std::string ImageCheck::CheckChains()
{
    const uint32_t types = m_Reader.Rows(kTypeDef);
    for (uint32_t row = 1; row <= types; ++row)
    {
        uint32_t type = row;
        // A chain without a loop has at most as many links as there are types. The step limit
        // therefore also ends a walk that enters a loop further up which never comes back to the
        // starting row.
        for (uint32_t step = 0; step <= types; ++step)
        {
            const uint32_t extends = m_Reader.Cell(kTypeDef, type, kTypeDefExtendsColumn);
            // A tag other than 0 names a TypeRef or a TypeSpec, and row 0 means no base; in both
            // cases the chain through this table ends.
            if ((extends & 3) != 0 || (extends >> 2) == 0)
                break;
            type = extends >> 2;
            if (type == row || step == types)
                return RowText(kTypeDef, row) + " is its own base type";
        }
    }
    // Holds the enclosing type's row for each type, 0 for a type that is not nested; the two loops
    // further down read it.
    std::vector<uint32_t> enclosingOf(types + 1, 0);
    for (uint32_t row = 1; row <= m_Reader.Rows(kNestedClass); ++row)
    {
        const uint32_t nested = m_Reader.Cell(kNestedClass, row, kNestedClassNestedColumn);
        if (enclosingOf[nested] != 0)
            return RowText(kNestedClass, row) + " nests " + RowText(kTypeDef, nested) + " a second time";
        enclosingOf[nested] = m_Reader.Cell(kNestedClass, row, kNestedClassEnclosingColumn);
    }
    // The loader takes a type's enclosing one from the table, its access
    // from its flags (a nested visibility is 2 to 7): they agree.
    for (uint32_t row = 1; row <= types; ++row)
    {
        const bool nestedByFlags = (m_Reader.Cell(kTypeDef, row, kTypeDefFlagsColumn) & 0x07) >= 2;
        if (nestedByFlags != (enclosingOf[row] != 0))
            return RowText(kTypeDef, row) + (nestedByFlags ? " is nested by its flags but in no type"
                                                           : " is nested in a type but not by its flags");
    }
    for (uint32_t row = 1; row <= types; ++row)
    {
        uint32_t type = row;
        for (uint32_t step = 0; enclosingOf[type] != 0; ++step)
        {
            type = enclosingOf[type];
            // The same limit as for base types: with 3 types, a fourth step proves that some type
            // has been visited twice.
            if (type == row || step == types)
                return RowText(kTypeDef, row) + " is nested in itself";
        }
    }
    const uint32_t entryPoint = m_Reader.EntryPoint();
    // Zero means that the image has no entry point, as is usual for a library.
    if (entryPoint != 0)
    {
        // A token holds the table in its top 8 bits and the row in the lower 24: 0x06000001 is row
        // 1 of table 6, MethodDef. A File row is accepted too, for an entry point kept in another
        // file of the assembly.
        const uint32_t table = entryPoint >> 24;
        const uint32_t entryRow = entryPoint & 0xFFFFFF;
        if ((table != kMethodDef && table != kFile) || entryRow == 0 || entryRow > m_Reader.Rows(int(table)))
            return "its entry point names no method";
    }
    return std::string();
}

// A method has a body unless its flags say it is abstract, a platform
// call, the runtime's or an internal call, and it takes an instance unless
// its flags say it is static: the loader goes by the one, the compiler by
// the other.
std::string ImageCheck::CheckMethodKind(uint32_t row, uint32_t rva)
{
    const uint32_t flags = m_Reader.Cell(kMethodDef, row, kMethodFlagsColumn);
    const uint32_t implementation = m_Reader.Cell(kMethodDef, row, kMethodImplFlagsColumn);
    const bool abstract = (flags & 0x0400) != 0;
    const bool platformCall = (flags & 0x2000) != 0;
    const bool runtimeMade = (implementation & 0x0003) == 0x0003;
    const bool internalCall = (implementation & 0x1000) != 0;
    const bool bodiless = abstract || platformCall || runtimeMade || internalCall;
    // The two must be opposites, so equality is the fault: bodiless with an address, or not
    // bodiless without one.
    if (bodiless == (rva != 0))
        return RowText(kMethodDef, row) + (rva != 0 ? " has a body, which its flags say it has not"
                                                    : " has no body, which its flags say it has");
    const uint8_t* signature = nullptr;
    uint32_t length = 0;
    const bool isStatic = (flags & 0x0010) != 0;
    if (m_Reader.Blob(m_Reader.Cell(kMethodDef, row, kMethodSignatureColumn), &signature, &length) && length != 0 &&
        isStatic == ((signature[0] & kSignatureHasThis) != 0))
        return RowText(kMethodDef, row) + (isStatic ? " is static, but its signature takes an instance"
                                                    : " takes an instance, but its signature does not");
    return std::string();
}

std::string ImageCheck::CheckMethodBodies()
{
    for (uint32_t row = 1; row <= m_Reader.Rows(kMethodDef); ++row)
    {
        const uint32_t rva = m_Reader.Cell(kMethodDef, row, kMethodRvaColumn);
        std::string fault = CheckMethodKind(row, rva);
        if (!fault.empty())
            return fault;
        // CheckMethodKind has just confirmed that a method without an address is meant to have
        // none.
        if (rva == 0)
            continue;
        fault = CheckMethodBody(m_Reader, row, rva);
        if (!fault.empty())
            return fault;
    }
    for (uint32_t row = 1; row <= m_Reader.Rows(kFieldRVA); ++row)
    {
        size_t offset = 0;
        // Only the first byte's place is tested, because the row itself does not record how long
        // the data are.
        if (!m_Reader.MapRva(m_Reader.Cell(kFieldRVA, row, kFieldRvaRvaColumn), 1, &offset))
            return RowText(kFieldRVA, row) + " places the field's data out of the file";
    }
    return std::string();
}

std::string ImageCheck::CheckResources()
{
    const uint32_t size = m_Reader.ResourcesSize();
    for (uint32_t row = 1; row <= m_Reader.Rows(kManifestResource); ++row)
    {
        // The shift drops the two tag bits. A row that is not 0 names another file, assembly or
        // exported type, where the data are to be found.
        if (m_Reader.Cell(kManifestResource, row, kManifestResourceImplementationColumn) >> 2 != 0)
            continue;
        // In this file: a length and the bytes, at the offset into the resources.
        const uint64_t offset = m_Reader.Cell(kManifestResource, row, kManifestResourceOffsetColumn);
        // The first test guarantees room for the length field, so that it can be read and the
        // subtraction cannot go below zero. The offset is 64 bits wide, which keeps the addition
        // from wrapping. With 100 bytes of resources and offset 80, a length of up to 16 fits.
        if (offset + 4 > size || m_Reader.U32At(m_Reader.ResourcesOffset() + size_t(offset)) > size - offset - 4)
            return RowText(kManifestResource, row) + " places the resource out of the resources";
    }
    return std::string();
}
} // namespace

std::string FindAssemblyImageDamage(const char* bytes, size_t size)
{
    Reader reader;
    // A failed read may leave the table layout incomplete, so the rows are looked at only after a
    // successful one.
    const std::string fault = reader.ReadImage(bytes, size);
    if (!fault.empty())
        return fault;
    return ImageCheck(reader).Check();
}
