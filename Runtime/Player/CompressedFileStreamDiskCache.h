#pragma once
// The LZMA data block decoded straight into the download cache: each decode
// step goes to the entry's files; the complete download is committed as the
// cache entry of its address and version. Processing thread.

#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "Runtime/Player/CacheEntryWriter.h"

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const std::string& address, int version);

    // Every entry is recorded; the writer keeps to each one's range.
    void AddFile(const std::string& name, uint32_t start, uint32_t end) override
    {
        m_Directory.push_back(FileStreamEntry{name, start, end, nullptr});
    }
    int GetKind() const override { return kCompressedDiskCacheStream; }
    // The first step checks the room and reads the directory, which must lie
    // within it.
    void WriteDecoded(size_t length) override;
    // Commits only a download decoded to its full size without an error.
    void Finish() override;

private:
    CacheEntryWriter m_Writer;
    bool m_Finished;
};
