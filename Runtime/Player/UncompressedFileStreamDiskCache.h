#pragma once
// The stored data block written straight into the download cache, in pieces
// of at most 256 KB; the complete download is committed as the cache entry
// of its address and version. Processing thread.

#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"
#include "Runtime/Player/CacheEntryWriter.h"

#include <atomic>
#include <vector>

const size_t kDiskCachePieceSize = 262144;

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    UncompressedFileStreamDiskCache(const std::string& address, int version);

    // Every entry is recorded; the writer keeps to each one's range.
    void AddFile(const std::string& name, uint32_t start, uint32_t end) override;
    int GetKind() const override { return kUncompressedDiskCacheStream; }
    // Input past the total size is ignored. The first piece reads the
    // directory, which must lie within it, and checks the room.
    void Feed(const uint8_t* bytes, size_t length) override;
    uint32_t GetProcessedSize() const override { return m_Processed.load(); }
    // Commits only a download stored to its full size without an error.
    void Finish() override;

private:
    CacheEntryWriter m_Writer;
    bool m_CommittedDirectory;
    std::vector<uint8_t> m_Piece;
    std::atomic<uint32_t> m_Processed;
    bool m_Finished;
};
