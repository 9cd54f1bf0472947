#pragma once
// Readers over memory: MemoryCacheReader over a byte array in blocks of 256,
// MemoryCacherReadBlocks over a caller's list of equal-sized blocks.

#include "Runtime/SerializeTransfer/CacheReaderBase.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class MemoryCacheReader : public CacheReaderBase
{
public:
    static const size_t kBlockSize = 256;

    // The array must outlive the reader and not change size while it reads.
    explicit MemoryCacheReader(dynamic_array<uint8_t>& data) : m_Data(data), m_LockCount(0) {}
    ~MemoryCacheReader() override {}

    void DirectRead(void* destination, size_t position, size_t size) override;
    // A block at or beyond the end of the data has a null begin.
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Data.size(); }
    uint8_t* GetAddressOfMemory() override { return m_Data.data(); }

    int GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Data;
    int m_LockCount;
};

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // blocks[i] holds bytes [i * blockSize, (i + 1) * blockSize) of length;
    // the list is copied, the blocks must outlive the reader.
    MemoryCacherReadBlocks(uint8_t* const* blocks, size_t length, size_t blockSize);
    ~MemoryCacherReadBlocks() override {}

    void DirectRead(void* destination, size_t position, size_t size) override
    {
        ReadFileCache(*this, destination, position, size);
    }
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_Length; }
    uint8_t* GetAddressOfMemory() override { return m_Blocks.empty() ? nullptr : m_Blocks[0]; }

private:
    dynamic_array<uint8_t*> m_Blocks;
    size_t m_Length;
    size_t m_BlockSize;
};
