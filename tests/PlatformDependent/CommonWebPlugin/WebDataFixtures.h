#pragma once
// Web data files for the tests, written with the same writer as
// `orrex-data pack`, and helpers to look at what a file stream decoded.

#include "PlatformDependent/CommonWebPlugin/FileStreamBlocks.h"
#include "PlatformDependent/CommonWebPlugin/WebFileHeader.h"
#include "tools/web-data-writer/WebDataWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Bytes LZMA cannot shrink, the same for the same seed.
inline std::vector<uint8_t> NoiseBytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& byte : bytes)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = uint8_t(state >> 24);
    }
    return bytes;
}

// Text-like bytes that compress well.
inline std::vector<uint8_t> TextBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t("the quick brown fox jumps over the lazy dog "[i % 44] + (i / 4096) % 3);
    return bytes;
}

inline std::vector<uint8_t> WebFile(const std::vector<WebDataEntry>& entries, const WebDataWriteOptions& options = {})
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(WriteWebData(entries, options, &bytes, &error)) << error;
    return bytes;
}

inline WebFileHeader HeaderOf(const std::vector<uint8_t>& file)
{
    WebFileHeader header;
    EXPECT_EQ(ParseWebFileHeader(header, file.data(), file.data() + file.size()), kWebFileHeaderParsed);
    return header;
}

// The bytes from the header size on.
inline std::vector<uint8_t> DataBlockOf(const std::vector<uint8_t>& file)
{
    const WebFileHeader header = HeaderOf(file);
    return std::vector<uint8_t>(file.begin() + header.headerSize, file.end());
}

inline std::vector<uint8_t> BlockBytes(const FileStreamBlocks& blocks, size_t size)
{
    std::vector<uint8_t> bytes(size);
    if (size != 0)
        blocks.Read(0, bytes.data(), size);
    return bytes;
}

// The decoded data block the writer compresses: directory, then the files.
inline std::vector<uint8_t> DecodedBlockOf(const std::vector<WebDataEntry>& entries)
{
    WebDataWriteOptions raw;
    raw.compressed = false;
    return DataBlockOf(WebFile(entries, raw));
}
