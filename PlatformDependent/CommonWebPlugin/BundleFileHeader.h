#pragma once
// The header of a plain asset-bundle file read from disk: the web data file
// header of a stored ("OrrexRaw") file, read the way the file loader reads
// it. Fields 1 to 8 come from the first 43 bytes, which they fill exactly when
// the two version strings take 14 bytes with their NULs; the level table is
// read from byte 43 whatever the strings' lengths, then the complete file
// size and the directory's byte length, both always present. The directory
// at header size lists the serialized files, their offsets counted from the
// header size.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <cstddef>
#include <cstdint>
#include <string>

const size_t kBundleFilePrefixSize = 43;

struct BundleFilePrefix
{
    std::string signature;
    uint32_t headerSize = 0;
    uint32_t levelCount = 0;
};

enum BundleFilePrefixResult
{
    kBundleFilePrefixRead,
    // The signature is not "OrrexRaw"; prefix->signature holds what was there.
    kBundleFileNotUncompressed,
    // Fields 2 to 8 do not fit the 43 bytes.
    kBundleFilePrefixShort,
};

// bytes holds kBundleFilePrefixSize bytes.
BundleFilePrefixResult ReadBundleFilePrefix(const uint8_t* bytes, BundleFilePrefix* prefix);
// header holds headerSize bytes from the start of the file. False when the
// level table or the two numbers after it do not fit.
bool ReadBundleFileDirectoryLength(const uint8_t* header, size_t headerSize, uint32_t levelCount,
                                   uint32_t* directoryLength);

// A serialized file inside the bundle file.
struct BundleFileEntry
{
    std::string name;
    // From the start of the bundle file: the directory's offset plus the
    // header size.
    uint32_t offset;
    uint32_t size;
};
typedef vector_labeled<BundleFileEntry, kMemFile> BundleFileEntries;

// False when the directory's bytes end inside it or an offset passes 4 GB.
bool ParseBundleFileDirectory(const uint8_t* bytes, size_t length, uint32_t headerSize, BundleFileEntries* entries);
