#pragma once
// A data source that hands out fixed-size blocks. Every read of serialized
// data goes through one, by locking blocks (CachedBlockReader) or by copying
// ranges (DirectRead, ReadFileCache). Not thread-safe.

#include <cstddef>
#include <cstdint>
#include <string>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}

    // Copies [position, position + size) without going through the blocks.
    virtual void DirectRead(void* destination, size_t position, size_t size) = 0;
    // [*begin, *end) is the block's data; shorter than the block size only
    // for the last block. Every lock is matched by an unlock.
    virtual void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    // Block size in bytes.
    virtual size_t GetCacheSize() const = 0;
    // Names the source in messages.
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // The whole data when it is contiguous in memory; the base logs and
    // returns null.
    virtual uint8_t* GetAddressOfMemory();
};

// Copies [position, position + size) block by block through the reader's
// cache. The range must lie within the reader's length.
void ReadFileCache(CacheReaderBase& reader, void* destination, size_t position, size_t size);
