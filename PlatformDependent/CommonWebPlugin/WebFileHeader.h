#pragma once
// The header of a web data file: the signature ("OrrexWeb" for an
// LZMA-compressed data block, "OrrexRaw" for a stored one), big-endian
// numbers and NUL-terminated strings, then the data block at header size.
//
//   signature, format version, player version, engine version, an unused
//   number, header size, levels needed, level count, the level table,
//   complete file size (format 2 and above), one more number (format 3 and
//   above, dropped)

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <cstdint>
#include <string>

extern const char* const kWebDataCompressedSignature; // "OrrexWeb"
extern const char* const kWebDataRawSignature;        // "OrrexRaw"
// The signature field, its NUL included.
const size_t kWebDataSignatureSize = 9;

// What a level needs before it counts as complete; both counted from the
// start of the data block.
struct WebFileLevel
{
    uint32_t dataBytes;    // data-block bytes that must have arrived
    uint32_t decodedBytes; // decoded bytes that must exist
};

struct WebFileHeader
{
    uint32_t formatVersion = 0;
    std::string playerVersion;
    std::string engineVersion;
    uint32_t unused = 0;
    uint32_t headerSize = 0;
    // 0 below format 2.
    uint32_t completeFileSize = 0;
    uint32_t levelsNeeded = 0;
    vector_labeled<WebFileLevel, kMemFile> levels;
    bool parsed = false;
    bool compressed = false;
};

enum WebFileHeaderResult
{
    kWebFileHeaderParsed = 0,
    // The bytes end early, or fewer bytes than the header size are there.
    kWebFileHeaderIncomplete = 1,
    // Not a web data file: another signature, or fewer levels than needed.
    kWebFileHeaderInvalid = 2,
};

// Fills the header on kWebFileHeaderParsed; otherwise its contents are
// unspecified.
WebFileHeaderResult ParseWebFileHeader(WebFileHeader& header, const uint8_t* bytes, const uint8_t* end);
