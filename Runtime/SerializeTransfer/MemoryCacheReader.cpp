/*
 * Serves reads from bytes already in memory: locking a block hands out pointers into the caller's
 * storage, with the last block cut to the data's length. Blocks past the end come back as a null
 * range.
 */
#include "Runtime/SerializeTransfer/MemoryCacheReader.h"

#include <cstring>

void MemoryCacheReader::DirectRead(void* destination, size_t position, size_t size)
{
    // Testing the position first keeps the subtraction from wrapping; the part of a read past the
    // end is filled with zeros.
    size_t available = position < m_Data.size() ? m_Data.size() - position : 0;
    size_t copied = available < size ? available : size;
    if (copied > 0)
        std::memcpy(destination, m_Data.data() + position, copied);
    if (copied < size)
        std::memset(static_cast<uint8_t*>(destination) + copied, 0, size - copied);
}

void MemoryCacheReader::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    // Counted even for a block past the end, so that each lock pairs with one unlock.
    ++m_LockCount;
    size_t start = block * kBlockSize;
    if (start >= m_Data.size())
    {
        *begin = nullptr;
        *end = nullptr;
        return;
    }
    size_t left = m_Data.size() - start;
    *begin = m_Data.data() + start;
    *end = *begin + (left < kBlockSize ? left : kBlockSize);
}

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t* const* blocks, size_t length, size_t blockSize)
    : m_Blocks(kMemSerialization), m_Length(length), m_BlockSize(blockSize == 0 ? 1 : blockSize)
{
    // Rounds up: 600 bytes in blocks of 256 take 3 entries, the last one holding 88 bytes.
    size_t count = (length + m_BlockSize - 1) / m_BlockSize;
    m_Blocks.assign(blocks, blocks + count);
}

void MemoryCacherReadBlocks::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    if (block >= m_Blocks.size())
    {
        *begin = nullptr;
        *end = nullptr;
        return;
    }
    size_t left = m_Length - block * m_BlockSize;
    *begin = m_Blocks[block];
    *end = *begin + (left < m_BlockSize ? left : m_BlockSize);
}
