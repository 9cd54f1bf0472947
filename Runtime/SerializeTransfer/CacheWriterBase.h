#pragma once
// A sink that hands out fixed-size blocks for CachedBlockWriter to fill.
// Not thread-safe.

#include <cstddef>
#include <cstdint>
#include <string>

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}

    // Called once with the number of bytes written.
    virtual bool CompleteWriting(size_t size) = 0;
    // [*begin, *end) is the whole block, GetCacheSize() bytes.
    virtual void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    virtual size_t GetCacheSize() const { return 256; }
    virtual std::string GetPathName() const { return "MemoryStream"; }
    virtual size_t GetFileLength() const = 0;
    // The base logs and returns null.
    virtual uint8_t* GetAddressOfMemory();
    // Whether the blocks lie one after another in GetAddressOfMemory(), so
    // that a long write may fill many of them with one copy.
    virtual bool HasContiguousBlocks() const { return false; }
};
