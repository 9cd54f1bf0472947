#pragma once
// Serialized files put together field by field, independently of the
// engine's writer, so that the reader is checked against the format itself.

#include "Runtime/Serialize/SerializedFile.h"

#include <cstdint>
#include <string>
#include <vector>

class MetadataBytes
{
public:
    explicit MetadataBytes(bool bigEndian = false) : m_BigEndian(bigEndian) {}

    MetadataBytes& U16(uint16_t value)
    {
        if (m_BigEndian)
            Push(uint8_t(value >> 8)), Push(uint8_t(value));
        else
            Push(uint8_t(value)), Push(uint8_t(value >> 8));
        return *this;
    }
    MetadataBytes& U32(uint32_t value)
    {
        return m_BigEndian ? U16(uint16_t(value >> 16)).U16(uint16_t(value)) : U16(uint16_t(value)).U16(uint16_t(value >> 16));
    }
    // Big-endian: high half first.
    MetadataBytes& U64(uint32_t high, uint32_t low) { return m_BigEndian ? U32(high).U32(low) : U32(low).U32(high); }
    MetadataBytes& String(const std::string& text)
    {
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        Push(0);
        return *this;
    }
    MetadataBytes& Raw(const std::vector<uint8_t>& bytes)
    {
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // One object-table entry with a 32-bit local ID.
    MetadataBytes& Entry(int32_t localID, int32_t byteStart, int32_t byteSize, int16_t classID, int16_t isDestroyed = 0)
    {
        return U32(uint32_t(localID)).Entry64Rest(byteStart, byteSize, classID, isDestroyed);
    }
    MetadataBytes& Entry64Rest(int32_t byteStart, int32_t byteSize, int16_t classID, int16_t isDestroyed = 0)
    {
        return U32(uint32_t(byteStart)).U32(uint32_t(byteSize)).U32(uint32_t(classID)).U16(uint16_t(classID)).U16(uint16_t(isDestroyed));
    }
    // A version-6+ external reference.
    MetadataBytes& External(const std::string& pathName)
    {
        return String("").U32(1).U32(2).U32(3).U32(4).U32(0).String(pathName);
    }

    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    bool IsBigEndian() const { return m_BigEndian; }

private:
    void Push(uint8_t byte) { m_Bytes.push_back(byte); }

    bool m_BigEndian;
    std::vector<uint8_t> m_Bytes;
};

// Version-9 metadata around an object table: the engine version, platform 9,
// no type trees, 32-bit IDs, the table, the given externals and an empty
// user-information string.
struct TableEntry
{
    int32_t localID;
    int32_t byteStart;
    int32_t byteSize;
    int16_t classID;
};

inline MetadataBytes StandardMetadata(bool bigEndian, const std::vector<TableEntry>& entries,
                                      const std::vector<std::string>& externals = {},
                                      const std::string& engineVersion = "3.5.7f6")
{
    MetadataBytes meta(bigEndian);
    meta.String(engineVersion).U32(9).U32(0).U32(0).U32(uint32_t(entries.size()));
    for (const TableEntry& e : entries)
        meta.Entry(e.localID, e.byteStart, e.byteSize, e.classID);
    meta.U32(uint32_t(externals.size()));
    for (const std::string& path : externals)
        meta.External(path);
    meta.String("");
    return meta;
}

inline void PutBigEndian32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = uint8_t(value >> 24);
    bytes[at + 1] = uint8_t(value >> 16);
    bytes[at + 2] = uint8_t(value >> 8);
    bytes[at + 3] = uint8_t(value);
}

// Header, metadata, then the object data at dataOffset (the end of the
// metadata unless given).
inline std::vector<uint8_t> Version9File(const MetadataBytes& meta, const std::vector<uint8_t>& objectData = {},
                                         int64_t dataOffset = -1, uint32_t version = 9)
{
    std::vector<uint8_t> file(20, 0);
    file.insert(file.end(), meta.Bytes().begin(), meta.Bytes().end());
    uint32_t offset = dataOffset >= 0 ? uint32_t(dataOffset) : uint32_t(file.size());
    if (file.size() < offset)
        file.resize(offset, 0);
    file.insert(file.end(), objectData.begin(), objectData.end());
    PutBigEndian32(file, 0, uint32_t(meta.Bytes().size()));
    PutBigEndian32(file, 4, uint32_t(file.size()));
    PutBigEndian32(file, 8, version);
    PutBigEndian32(file, 12, offset);
    file[16] = meta.IsBigEndian() ? 1 : 0;
    return file;
}

// Older layout: object data from position 20, then the endianness byte and
// the metadata at the end of the file.
inline std::vector<uint8_t> OldLayoutFile(uint32_t version, const MetadataBytes& meta,
                                          const std::vector<uint8_t>& objectData = {})
{
    std::vector<uint8_t> file(20, 0);
    file.insert(file.end(), objectData.begin(), objectData.end());
    file.push_back(meta.IsBigEndian() ? 1 : 0);
    file.insert(file.end(), meta.Bytes().begin(), meta.Bytes().end());
    PutBigEndian32(file, 0, uint32_t(meta.Bytes().size() + 1));
    PutBigEndian32(file, 4, uint32_t(file.size()));
    PutBigEndian32(file, 8, version);
    return file;
}

// Opens the bytes as memory blocks of the reader's block size. The file reads
// them in place: they must outlive it.
inline bool OpenFromMemory(SerializedFile& file, const std::vector<uint8_t>& bytes, uint32_t options = 0)
{
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < bytes.size(); at += SerializedFile::kMemoryBlockSize)
        blocks.push_back(const_cast<uint8_t*>(bytes.data()) + at);
    return file.InitializeReadFromMemory(blocks.data(), bytes.size(), 0, options);
}
bool OpenFromMemory(SerializedFile& file, std::vector<uint8_t>&& bytes, uint32_t options = 0) = delete;
