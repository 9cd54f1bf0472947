// libFuzzer target: arbitrary bytes read as a web data file (the header, then
// the data block fed to the matching memory file stream in pieces whose sizes
// come from the input, the directory read again after each) and as a plain
// asset-bundle file (its 43-byte prefix, the header after it, the
// directory). Built with clang, AddressSanitizer and UndefinedBehaviorSanitizer
// (tests/fuzz/README.md).

#include "PlatformDependent/CommonWebPlugin/BundleFileHeader.h"
#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/WebFileHeader.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/CurrentThread.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
// Inputs that ask for more than this are skipped: decoding gigabytes (or
// reserving a 4 GB dictionary) says nothing the smaller cases do not.
const uint32_t kLargestDecodedSize = 16u << 20;
const uint32_t kLargestDictionary = 64u << 20;

uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

void FuzzBundleFileHeader(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < kBundleFilePrefixSize)
        return;
    BundleFilePrefix prefix;
    if (ReadBundleFilePrefix(bytes.data(), &prefix) != kBundleFilePrefixRead || prefix.headerSize > bytes.size())
        return;
    uint32_t directoryLength = 0;
    if (!ReadBundleFileDirectoryLength(bytes.data(), prefix.headerSize, prefix.levelCount, &directoryLength) ||
        uint64_t(prefix.headerSize) + directoryLength > bytes.size())
        return;
    BundleFileEntries entries;
    ParseBundleFileDirectory(bytes.data() + prefix.headerSize, directoryLength, prefix.headerSize, &entries);
}

// Feeds the block in pieces and reads the directory after each; then reads
// every listed file's bytes.
template<class Stream>
void FeedInPieces(Stream& stream, const uint8_t* block, size_t length, uint8_t seed)
{
    size_t at = 0;
    size_t piece = 1 + seed;
    while (at < length)
    {
        const size_t count = piece < length - at ? piece : length - at;
        stream.Feed(block + at, count);
        stream.ParseDirectory(true);
        at += count;
        piece = piece * 5 % 9973 + 1;
    }
    stream.ParseDirectory(false);
    std::vector<uint8_t> file;
    for (const FileStreamEntry& entry : stream.GetDirectory())
    {
        file.resize(entry.end - entry.start);
        stream.GetBlocks().Read(entry.start, file.data(), file.size());
    }
    stream.Finish();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that any read past it is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    FuzzBundleFileHeader(bytes);

    WebFileHeader header;
    if (ParseWebFileHeader(header, bytes.data(), bytes.data() + bytes.size()) != kWebFileHeaderParsed)
        return 0;
    const uint8_t* block = bytes.data() + header.headerSize;
    const size_t length = bytes.size() - header.headerSize;
    const uint8_t seed = size != 0 ? bytes[size - 1] : 0;
    if (header.compressed)
    {
        if (length >= 13 && (ReadLittleEndian32(block + 1) > kLargestDictionary ||
                             ReadLittleEndian32(block + 5) > kLargestDecodedSize))
            return 0;
        CompressedFileStreamMemory stream;
        FeedInPieces(stream, block, length, seed);
        return 0;
    }
    if (header.completeFileSize <= header.headerSize ||
        header.completeFileSize - header.headerSize > kLargestDecodedSize)
        return 0;
    UncompressedFileStream stream;
    stream.SetTotalSize(header.completeFileSize - header.headerSize);
    FeedInPieces(stream, block, length, seed);
    return 0;
}
