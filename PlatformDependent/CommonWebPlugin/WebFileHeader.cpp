/*
 * Decodes the header from the bytes that have arrived so far, starting afresh on each call, so a
 * caller can try again with a longer range after an incomplete result. ReadSignature settles the
 * kind first, then one bounded cursor reads the fields in file order. A field cut short is
 * incomplete, while a wrong signature or too few levels is invalid.
 */
#include "PlatformDependent/CommonWebPlugin/WebFileHeader.h"

#include "PlatformDependent/CommonWebPlugin/WebDataCursor.h"

#include <cstring>

const char* const kWebDataCompressedSignature = "OrrexWeb";
const char* const kWebDataRawSignature = "OrrexRaw";

namespace
{
// Of the bytes there are, those of the signature field; a cut signature is
// incomplete only while it still could become one of the two.
WebFileHeaderResult ReadSignature(WebDataCursor& cursor, bool* compressed)
{
    const size_t available = cursor.Remaining() < kWebDataSignatureSize ? cursor.Remaining() : kWebDataSignatureSize;
    if (available == 0)
        return kWebFileHeaderIncomplete;
    // Only the bytes present are compared: "Orrex" fits both signatures and stays incomplete,
    // while "OrrexX" fits neither and is invalid at once. With all 9 bytes the NUL counts too, so
    // at most one can match.
    const bool web = std::memcmp(cursor.Position(), kWebDataCompressedSignature, available) == 0;
    const bool raw = std::memcmp(cursor.Position(), kWebDataRawSignature, available) == 0;
    if (!web && !raw)
        return kWebFileHeaderInvalid;
    std::string signature;
    if (available < kWebDataSignatureSize || !cursor.ReadString(&signature))
        return kWebFileHeaderIncomplete;
    *compressed = web;
    return kWebFileHeaderParsed;
}
} // namespace

WebFileHeaderResult ParseWebFileHeader(WebFileHeader& header, const uint8_t* bytes, const uint8_t* end)
{
    // Stays false on every early return, as it is set again only after the last field.
    header.parsed = false;
    WebDataCursor cursor(bytes, end);
    const WebFileHeaderResult signature = ReadSignature(cursor, &header.compressed);
    if (signature != kWebFileHeaderParsed)
        return signature;

    uint32_t levelCount = 0;
    if (!cursor.ReadU32(&header.formatVersion) || !cursor.ReadString(&header.playerVersion) ||
        !cursor.ReadString(&header.engineVersion) || !cursor.ReadU32(&header.unused) ||
        !cursor.ReadU32(&header.headerSize))
        return kWebFileHeaderIncomplete;
    if (size_t(end - bytes) < header.headerSize)
        return kWebFileHeaderIncomplete;
    if (!cursor.ReadU32(&header.levelsNeeded) || !cursor.ReadU32(&levelCount))
        return kWebFileHeaderIncomplete;
    if (levelCount < header.levelsNeeded)
        return kWebFileHeaderInvalid;
    // The table is sized only for levels the bytes can hold.
    if (cursor.Remaining() / 8 < levelCount)
        return kWebFileHeaderIncomplete;
    // Reached only when 8 bytes per level remain, so 20 bytes allow 2 levels and a huge count
    // cannot force a huge allocation.
    header.levels.resize(levelCount);
    for (WebFileLevel& level : header.levels)
        if (!cursor.ReadU32(&level.dataBytes) || !cursor.ReadU32(&level.decodedBytes))
            return kWebFileHeaderIncomplete;

    // Cleared first because a reused header could still hold an older value.
    header.completeFileSize = 0;
    if (header.formatVersion >= 2 && !cursor.ReadU32(&header.completeFileSize))
        return kWebFileHeaderIncomplete;
    uint32_t dropped = 0;
    if (header.formatVersion >= 3 && !cursor.ReadU32(&dropped))
        return kWebFileHeaderIncomplete;

    header.parsed = true;
    return kWebFileHeaderParsed;
}
