#pragma once
// The stored data block ("OrrexRaw"): its bytes are the decoded bytes, copied
// into memory blocks as they arrive. The front end sets the total size from
// the header (complete file size - header size) before the first Feed.

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/FileStreamBlocks.h"

class UncompressedFileStream : public FileStream
{
public:
    UncompressedFileStream() : m_TotalSize(0), m_Processed(0) {}

    // Records the entry only when its end is within the bytes stored so far.
    void AddFile(const std::string& name, uint32_t start, uint32_t end) override;
    // Input that would pass the total size is dropped, with the error "Processing
    // more than expected, %d < %d" logged.
    void Feed(const uint8_t* bytes, size_t length) override;
    int GetKind() const override { return kUncompressedMemoryStream; }
    uint32_t GetTotalSize() const override { return m_TotalSize; }
    uint32_t GetProcessedSize() const override;

    void SetTotalSize(uint32_t totalSize) { m_TotalSize = totalSize; }
    // Reads the directory again; see FileStream::ParseDirectoryFromBlocks.
    bool ParseDirectory(bool clearNewError);
    const FileStreamBlocks& GetBlocks() const { return m_Blocks; }

private:
    uint32_t m_TotalSize;
    // Published with an atomic store after the bytes are written.
    uint32_t m_Processed;
    FileStreamBlocks m_Blocks;
};
