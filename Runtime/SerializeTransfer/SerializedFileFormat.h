#pragma once
// The serialized file's fixed layout, shared by the reader and the writer.
// The 20-byte header is always big-endian; the metadata is in the byte order
// its endianness byte names; object data is always little-endian.

#include <cstdint>

const uint32_t kSerializedFileHeaderSize = 20;
// Versions read: 0 and 2 to 9. Version 9 keeps the metadata after the
// header; older files keep it, with the endianness byte first, at their end.
const uint32_t kSerializedFileVersion = 9;
const uint32_t kSerializedFileOldestLayoutVersion = 0;
const char* const kEngineVersionString = "3.5.7f6";
// This system's build target.
const int32_t kSerializedFileTargetPlatform = 9;

enum SerializedFileEndianness
{
    kLittleEndianMetadata = 0,
    kBigEndianMetadata = 1,
};

struct SerializedFileHeader
{
    uint32_t metadataSize;
    uint32_t fileSize;
    uint32_t version;
    uint32_t dataOffset;
    uint8_t endianness;
};

inline uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

inline void WriteBigEndian32(uint8_t* bytes, uint32_t value)
{
    bytes[0] = uint8_t(value >> 24);
    bytes[1] = uint8_t(value >> 16);
    bytes[2] = uint8_t(value >> 8);
    bytes[3] = uint8_t(value);
}
