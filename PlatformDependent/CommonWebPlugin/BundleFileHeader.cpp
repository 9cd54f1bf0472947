/*
 * Reads the header of an uncompressed bundle file in three stages. ReadBundleFilePrefix takes the
 * fixed-size start and yields the header size and level count; ReadBundleFileDirectoryLength uses
 * both to step over the level table to the directory's length; ParseBundleFileDirectory then lists
 * the files.
 */
#include "PlatformDependent/CommonWebPlugin/BundleFileHeader.h"

#include "PlatformDependent/CommonWebPlugin/WebDataCursor.h"
#include "PlatformDependent/CommonWebPlugin/WebFileHeader.h"

#include <cstring>

BundleFilePrefixResult ReadBundleFilePrefix(const uint8_t* bytes, BundleFilePrefix* prefix)
{
    // The cursor ends at 43 bytes: 9 for the signature with its NUL, 4 for the format version, 14
    // for both version strings and 16 for four numbers.
    WebDataCursor cursor(bytes, bytes + kBundleFilePrefixSize);
    if (!cursor.ReadString(&prefix->signature))
    {
        prefix->signature.assign(reinterpret_cast<const char*>(bytes), kBundleFilePrefixSize);
        return kBundleFileNotUncompressed;
    }
    if (prefix->signature != kWebDataRawSignature)
        return kBundleFileNotUncompressed;
    uint32_t formatVersion = 0;
    uint32_t unused = 0;
    uint32_t levelsNeeded = 0;
    std::string playerVersion;
    std::string engineVersion;
    if (!cursor.ReadU32(&formatVersion) || !cursor.ReadString(&playerVersion) || !cursor.ReadString(&engineVersion) ||
        !cursor.ReadU32(&unused) || !cursor.ReadU32(&prefix->headerSize) || !cursor.ReadU32(&levelsNeeded) ||
        !cursor.ReadU32(&prefix->levelCount))
        return kBundleFilePrefixShort;
    return kBundleFilePrefixRead;
}

bool ReadBundleFileDirectoryLength(const uint8_t* header, size_t headerSize, uint32_t levelCount,
                                   uint32_t* directoryLength)
{
    if (headerSize < kBundleFilePrefixSize)
        return false;
    WebDataCursor cursor(header + kBundleFilePrefixSize, header + headerSize);
    // Dividing avoids overflow in levelCount * 8. Two levels take bytes 43 to 58, so the two
    // numbers after them need a header of at least 67 bytes.
    if (cursor.Remaining() / 8 < levelCount)
        return false;
    for (uint32_t i = 0; i < levelCount; ++i)
    {
        uint32_t dataBytes = 0;
        uint32_t decodedBytes = 0;
        // These reads cannot fail after the check above; they only move the cursor.
        cursor.ReadU32(&dataBytes);
        cursor.ReadU32(&decodedBytes);
    }
    uint32_t completeFileSize = 0;
    return cursor.ReadU32(&completeFileSize) && cursor.ReadU32(directoryLength);
}

bool ParseBundleFileDirectory(const uint8_t* bytes, size_t length, uint32_t headerSize, BundleFileEntries* entries)
{
    entries->clear();
    WebDataCursor cursor(bytes, bytes + length);
    uint32_t count = 0;
    if (!cursor.ReadU32(&count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        BundleFileEntry entry;
        uint32_t offset = 0;
        if (!cursor.ReadString(&entry.name) || !cursor.ReadU32(&offset) || !cursor.ReadU32(&entry.size))
            return false;
        // Added in 64 bits so a sum past 4 GB is seen instead of wrapping. On failure the entries
        // already read stay in the list.
        const uint64_t absolute = uint64_t(offset) + headerSize;
        if (absolute > UINT32_MAX)
            return false;
        entry.offset = uint32_t(absolute);
        entries->push_back(entry);
    }
    return true;
}
