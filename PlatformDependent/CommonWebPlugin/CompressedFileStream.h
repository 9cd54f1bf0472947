#pragma once
// The LZMA-compressed data block ("OrrexWeb"): the stand-alone LZMA header
// (5 property bytes, the decoded size), then the LZMA stream, decoded step by
// step into a 256 KB step buffer and handed on with WriteDecoded.
// CompressedFileStreamMemory keeps the decoded bytes in memory blocks; the
// download cache's kind writes them into its files.

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/FileStreamBlocks.h"

#include <memory>

class LzmaStepDecoder;

class CompressedFileStream : public FileStream
{
public:
    CompressedFileStream();
    ~CompressedFileStream() override;

    // Frees the step buffer and the decoder.
    void Finish() override;
    // Errors: "Invalid Orrex Web File (LZMA header to short, got %d, needed
    // %d).", "Invalid Orrex Web File (Couldn't Decode LZMA Header, Error %d,
    // props: %02x%02x%02x%02x%02x)" with liblzma's code, and "Invalid Orrex
    // Web File (Decompression Failure)." for a corrupt stream or one that
    // ends short of its size while input remains. Input after the declared
    // size is ignored.
    void Feed(const uint8_t* bytes, size_t length) override;
    uint32_t GetTotalSize() const override { return m_TotalSize; }
    uint32_t GetProcessedSize() const override;

    // Takes the first length bytes of the step buffer, which belong at the
    // current decoded count. Setting the error stops the stream.
    virtual void WriteDecoded(size_t length);

protected:
    const uint8_t* GetStepBuffer() const { return m_StepBuffer; }
    uint32_t GetDecodedUnlocked() const { return m_Decoded; }

private:
    bool StartDecoder(const uint8_t* bytes, size_t length);

    bool m_DecoderReady;
    std::unique_ptr<LzmaStepDecoder> m_Decoder;
    uint32_t m_TotalSize;
    // Published with an atomic store after the bytes are written.
    uint32_t m_Decoded;
    uint8_t* m_StepBuffer;
};

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    CompressedFileStreamMemory() {}

    // Records the entry only when its end is within the bytes decoded so far.
    void AddFile(const std::string& name, uint32_t start, uint32_t end) override;
    int GetKind() const override { return kCompressedMemoryStream; }
    void WriteDecoded(size_t length) override;

    // Reads the directory again; see FileStream::ParseDirectoryFromBlocks.
    bool ParseDirectory(bool clearNewError);
    const FileStreamBlocks& GetBlocks() const { return m_Blocks; }

private:
    FileStreamBlocks m_Blocks;
};
