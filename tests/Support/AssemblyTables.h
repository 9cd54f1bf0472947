#pragma once
// Where an assembly's metadata tables lie, for fixtures that damage them:
// the offset of the table stream (found by the stream headers after the
// metadata signature) and of its first row, after the row counts.

#include <cstdint>
#include <cstring>
#include <string>

inline uint32_t AssemblyU32At(const std::string& image, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, image.data() + at, sizeof value);
    return value;
}

// 0 when the image has no table stream.
inline size_t AssemblyTablesStreamAt(const std::string& image)
{
    const size_t metadata = image.find("BSJB");
    if (metadata == std::string::npos)
        return 0;
    size_t at = metadata + 16 + ((AssemblyU32At(image, metadata + 12) + 3) & ~3u);
    const uint32_t streams = uint32_t(uint8_t(image[at + 2])) | uint32_t(uint8_t(image[at + 3])) << 8;
    at += 4;
    for (uint32_t i = 0; i < streams; ++i)
    {
        const uint32_t offset = AssemblyU32At(image, at);
        const std::string name = image.c_str() + at + 8;
        if (name == "#~")
            return metadata + offset;
        at += 8 + ((name.size() + 4) & ~size_t(3));
    }
    return 0;
}

// The first row of the first table (the module's); 0 without a table stream.
inline size_t AssemblyTableRowsAt(const std::string& image)
{
    const size_t tables = AssemblyTablesStreamAt(image);
    if (tables == 0)
        return 0;
    const uint64_t valid = uint64_t(AssemblyU32At(image, tables + 8)) | uint64_t(AssemblyU32At(image, tables + 12)) << 32;
    return tables + 24 + 4 * size_t(__builtin_popcountll(valid));
}
