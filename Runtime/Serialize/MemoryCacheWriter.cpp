/*
 * Two in-memory targets for block-wise writing: one grows a single contiguous buffer, the other a
 * list of separately allocated blocks.
 */
#include "Runtime/Serialize/MemoryCacheWriter.h"

#include "Runtime/Allocator/MemoryManager.h"

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Data.resize_uninitialized(size);
    m_Data.shrink_to_fit();
    return true;
}

void MemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    size_t needed = kBlockSize * (block + 1);
    // Growing can move the buffer, so pointers from an earlier lock must not be used after a
    // higher block is locked.
    if (m_Data.size() < needed)
        m_Data.resize_uninitialized(needed, true);
    *begin = m_Data.data() + kBlockSize * block;
    *end = *begin + kBlockSize;
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (uint8_t* block : m_Blocks)
        FreeLabeled(block, m_Label);
}

void BlockMemoryCacheWriter::EnsureBlocks(size_t count)
{
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<uint8_t*>(ORREX_MALLOC(m_Label, kBlockSize)));
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Size = size;
    // Exactly two blocks' worth of data gives 2 + 1 = 3 blocks.
    EnsureBlocks(size / kBlockSize + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    EnsureBlocks(block + 1);
    *begin = m_Blocks[block];
    *end = *begin + kBlockSize;
}
