#pragma once
// FileStream: the decoded side of a web data file. Fed the data block's bytes
// in arrival order, it decodes them (or stores them as they are) and, once the
// first decoded bytes hold it, reads the directory of the files inside: a
// big-endian file count, then per file its name (NUL-terminated), the offset
// of its first byte in the decoded data block and its size.
//
// Threads: Feed, WriteDecoded and Finish run on the web stream's processing
// thread; ReadDirectory, ParseDirectory and AddFile on the main thread (or a
// thread that holds the web-stream lock). The processed and total sizes and
// the error text may be read from any thread.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <string>

class FileStreamBlocks;

enum FileStreamKind
{
    kCompressedMemoryStream = 0,
    kCompressedDiskCacheStream = 1,
    kUncompressedMemoryStream = 2,
    kUncompressedDiskCacheStream = 3,
};

inline bool IsMemoryFileStreamKind(int kind)
{
    return kind == kCompressedMemoryStream || kind == kUncompressedMemoryStream;
}

// One file of the directory: the decoded bytes [start, end).
struct FileStreamEntry
{
    std::string name;
    uint32_t start;
    uint32_t end;
    // The stream's blocks (block i holds bytes [i * 102400, ...)); null for
    // the kinds that write into the download cache.
    uint8_t* const* blocks;
};

class FileStream
{
public:
    typedef vector_labeled<FileStreamEntry, kMemFile> Directory;

    FileStream() {}
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Virtual operations, in slot order.
    // Records one directory entry.
    virtual void AddFile(const std::string& name, uint32_t start, uint32_t end);
    virtual ~FileStream() {}
    // No more input will come: the end of the download, or abandonment after
    // an error.
    virtual void Finish() {}
    // Data-block bytes, in arrival order.
    virtual void Feed(const uint8_t* bytes, size_t length);
    virtual int GetKind() const = 0;
    // Size of the decoded data block.
    virtual uint32_t GetTotalSize() const = 0;
    // Decoded bytes produced so far.
    virtual uint32_t GetProcessedSize() const = 0;

    // Reads the directory from the first decoded bytes, handing each entry to
    // AddFile. False, with the error "Invalid Orrex Web File (Can't read
    // Directory).", when the bytes end inside it.
    bool ReadDirectory(const uint8_t* bytes, size_t length);
    const Directory& GetDirectory() const { return m_Directory; }

    // Empty while there is no error. Once set, Feed ignores further input.
    std::string GetError() const;
    bool HasError() const;
    void SetError(const std::string& error);

protected:
    // The memory kinds' ParseDirectory: true while no blocks exist. Otherwise
    // reads the directory from block 0 up to min(produced, 102400) bytes;
    // with clearNewError a failure that comes on top of no earlier error is
    // not kept, so that a directory still arriving is no error.
    bool ParseDirectoryFromBlocks(const FileStreamBlocks& blocks, uint32_t produced, bool clearNewError);
    // The memory kinds' AddFile rule: only entries whose bytes exist already.
    void AddFileWithin(const std::string& name, uint32_t start, uint32_t end, uint32_t produced,
                       uint8_t* const* blocks);

    Directory m_Directory;

private:
    bool ReadDirectory(const uint8_t* bytes, size_t length, std::string* error);

    mutable Mutex m_ErrorMutex;
    std::string m_Error;
};

// The memory kinds' ParseDirectory (CompressedFileStreamMemory,
// UncompressedFileStream); true for the kinds that write into the download
// cache, whose directory their own commit fills.
bool ParseFileStreamDirectory(FileStream& stream, bool clearNewError);
// The memory kinds' blocks; null for the others.
const FileStreamBlocks* GetFileStreamBlocks(const FileStream& stream);
