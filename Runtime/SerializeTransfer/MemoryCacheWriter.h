#pragma once
// Writers into memory: MemoryCacheWriter appends to a byte array,
// BlockMemoryCacheWriter fills a list of 256-byte blocks that it owns.

#include "Runtime/SerializeTransfer/CacheWriterBase.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    static const size_t kBlockSize = 256;

    // The array must outlive the writer; its contents are replaced.
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) : m_Data(data) {}
    ~MemoryCacheWriter() override {}

    // Sets the array's size; owned storage shrinks to exactly that size.
    bool CompleteWriting(size_t size) override;
    // Grows the array to cover the block.
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override {}
    size_t GetFileLength() const override { return m_Data.size(); }
    uint8_t* GetAddressOfMemory() override { return m_Data.data(); }
    bool HasContiguousBlocks() const override { return true; }

private:
    dynamic_array<uint8_t>& m_Data;
};

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static const size_t kBlockSize = 256;

    // label is the blocks' label; the block list itself is labelled File.
    explicit BlockMemoryCacheWriter(MemLabelId label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Records the size; exactly size / 256 + 1 blocks exist afterwards, so a
    // writer reused from position 0 keeps only what the last write needed.
    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override { --m_LockCount; }
    size_t GetFileLength() const override { return m_Size; }

    // The blocks, for reading back with MemoryCacherReadBlocks.
    uint8_t* const* GetBlocks() const { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    // Blocks locked and not unlocked yet.
    int GetLockCount() const { return m_LockCount; }

private:
    // Frees the blocks from count on, last first, or adds new ones.
    void ResizeBlocks(size_t count);

    dynamic_array<uint8_t*> m_Blocks;
    size_t m_Size;
    int m_LockCount;
    MemLabelId m_Label;
};
