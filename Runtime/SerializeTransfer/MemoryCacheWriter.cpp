/*
 * Provides memory sinks that grow as blocks are locked and are cut to the written length by
 * CompleteWriting. One keeps a single array, the other separately allocated blocks.
 */
#include "Runtime/SerializeTransfer/MemoryCacheWriter.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Data.resize_uninitialized(size);
    m_Data.shrink_to_fit();
    return true;
}

void MemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    size_t needed = kBlockSize * (block + 1);
    // Growing may move the array, so pointers from an earlier lock must not be used after this.
    if (m_Data.size() < needed)
        m_Data.resize_uninitialized(needed, true);
    *begin = m_Data.data() + kBlockSize * block;
    *end = *begin + kBlockSize;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label)
    : m_Blocks(kMemFile), m_Size(0), m_LockCount(0), m_Label(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        FreeLabeled(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    // At least doubles the list's capacity: from 256, a count of 257 reserves 512. Only the list
    // of pointers can move; the blocks stay where they are.
    if (m_Blocks.size() < count && m_Blocks.capacity() < count)
        m_Blocks.reserve(count > m_Blocks.capacity() * 2 ? count : m_Blocks.capacity() * 2);
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<uint8_t*>(ORREX_MALLOC(m_Label, kBlockSize)));
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Size = size;
    // A size of 512 keeps 3 blocks, the last one empty, matching the block a cursor at 512 has
    // locked.
    ResizeBlocks(size / kBlockSize + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    if (m_Blocks.size() < block + 1)
        ResizeBlocks(block + 1);
    *begin = m_Blocks[block];
    *end = *begin + kBlockSize;
    ++m_LockCount;
}
