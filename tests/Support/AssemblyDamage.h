#pragma once
// A targeted damager of built assemblies for fixtures: finds a table's row
// by the names it holds and the bytes of one of its cells, of a name in the
// string heap or of a signature in the blob heap, through the assembly
// metadata reader (so the places follow the assembly as built, not
// offsets of today's files). The including target links orrex_Mono.

#include "Runtime/Mono/AssemblyMetadata.h"

#include <cstdint>
#include <cstring>
#include <string>

class AssemblyDamage
{
public:
    // False from Good() when the bytes are not an assembly the reader reads.
    explicit AssemblyDamage(const std::string& image) : m_Image(image)
    {
        m_Good = m_Reader.ReadImage(m_Image.data(), m_Image.size()).empty();
    }

    AssemblyDamage(const AssemblyDamage&) = delete;
    AssemblyDamage& operator=(const AssemblyDamage&) = delete;

    bool Good() const { return m_Good; }
    const std::string& Bytes() const { return m_Image; }
    const AssemblyMetadata::Reader& Reader() const { return m_Reader; }

    // The file offset of the cell and its size in bytes.
    size_t CellAt(int table, uint32_t row, int column) const
    {
        return m_Reader.RowOffset(table, row) + m_Reader.ColumnOffset(table, column);
    }
    size_t CellSize(int table, int column) const { return m_Reader.ColumnSize(table, column); }
    uint32_t Cell(int table, uint32_t row, int column) const { return m_Reader.Cell(table, row, column); }
    void SetCell(int table, uint32_t row, int column, uint32_t value)
    {
        const size_t at = CellAt(table, row, column);
        for (size_t i = 0; i < CellSize(table, column); ++i)
            m_Image[at + i] = char((value >> (8 * i)) & 0xFF);
    }

    // The file offset of the name at the string heap's index.
    size_t StringAt(uint32_t index) const
    {
        return size_t(reinterpret_cast<const uint8_t*>(m_Reader.String(index)) - m_Reader.Bytes());
    }
    // The file offset of the first byte of the blob at the blob heap's index.
    size_t BlobAt(uint32_t index) const
    {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        m_Reader.Blob(index, &data, &length);
        return size_t(data - m_Reader.Bytes());
    }
    uint32_t BlobLength(uint32_t index) const
    {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        m_Reader.Blob(index, &data, &length);
        return length;
    }

    // The file offset of the MethodDef row's code, and its size; 0 for a
    // method without a body.
    size_t CodeAt(uint32_t method, uint32_t* size) const
    {
        size_t at = 0;
        const uint32_t rva = m_Reader.Cell(AssemblyMetadata::kMethodDef, method, AssemblyMetadata::kMethodRvaColumn);
        if (rva == 0 || !m_Reader.MapRva(rva, 1, &at))
            return 0;
        const uint8_t first = uint8_t(m_Image[at]);
        if ((first & 3) == 2)
        {
            *size = first >> 2;
            return at + 1;
        }
        *size = m_Reader.U32At(at + 4);
        return at + 12;
    }

    void FlipBit(size_t at, int bit) { m_Image[at] = char(m_Image[at] ^ (1 << bit)); }
    void SetByte(size_t at, uint8_t value) { m_Image[at] = char(value); }

    // Rows by what they name; 0 when none does.
    uint32_t TypeRef(const char* space, const char* name) const
    {
        return FindRow(AssemblyMetadata::kTypeRef, AssemblyMetadata::kTypeRefNamespaceColumn, space,
                       AssemblyMetadata::kTypeRefNameColumn, name);
    }
    uint32_t TypeDef(const char* space, const char* name) const
    {
        return FindRow(AssemblyMetadata::kTypeDef, AssemblyMetadata::kTypeDefNamespaceColumn, space,
                       AssemblyMetadata::kTypeDefNameColumn, name);
    }
    uint32_t AssemblyRef(const char* name) const
    {
        return FindRow(AssemblyMetadata::kAssemblyRef, -1, nullptr, AssemblyMetadata::kAssemblyRefNameColumn, name);
    }
    uint32_t MethodDef(const char* name) const
    {
        return FindRow(AssemblyMetadata::kMethodDef, -1, nullptr, AssemblyMetadata::kMethodNameColumn, name);
    }
    // The first member reference of that name whose parent is the type
    // reference (a MemberRefParent of tag 1).
    uint32_t MemberRef(uint32_t typeRef, const char* name) const
    {
        using namespace AssemblyMetadata;
        for (uint32_t row = 1; row <= m_Reader.Rows(kMemberRef); ++row)
        {
            if (m_Reader.Cell(kMemberRef, row, kMemberRefClassColumn) == (typeRef << 3 | 1) &&
                std::strcmp(m_Reader.String(m_Reader.Cell(kMemberRef, row, kMemberRefNameColumn)), name) == 0)
                return row;
        }
        return 0;
    }

private:
    uint32_t FindRow(int table, int spaceColumn, const char* space, int nameColumn, const char* name) const
    {
        for (uint32_t row = 1; row <= m_Reader.Rows(table); ++row)
        {
            if (std::strcmp(m_Reader.String(m_Reader.Cell(table, row, nameColumn)), name) == 0 &&
                (spaceColumn < 0 || std::strcmp(m_Reader.String(m_Reader.Cell(table, row, spaceColumn)), space) == 0))
                return row;
        }
        return 0;
    }

    std::string m_Image;
    AssemblyMetadata::Reader m_Reader;
    bool m_Good = false;
};
