/*
 * Spreads one growing run of decoded bytes over separately allocated blocks, reached through a
 * single pointer array. Allocate has to succeed before Write or Read, since neither tests the
 * array. Write adds blocks as positions reach them, and Read follows the same position arithmetic
 * back.
 */
#include "PlatformDependent/CommonWebPlugin/FileStreamBlocks.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstring>

FileStreamBlocks::~FileStreamBlocks()
{
    if (m_Blocks == nullptr)
        return;
    for (size_t i = 0; i < m_BlockCount; ++i)
        ORREX_FREE(kMemFile, m_Blocks[i]);
    ORREX_FREE(kMemFile, m_Blocks);
}

bool FileStreamBlocks::Allocate(uint32_t totalSize)
{
    // The extra block covers the remainder of the division and keeps the count above zero: 0 bytes
    // give 1 block, 250000 give 3, and 204800 also give 3, the last of which stays unused.
    const size_t count = totalSize / kBlockSize + 1;
    uint8_t** blocks = static_cast<uint8_t**>(
        MallocLabeled(count * sizeof(uint8_t*), 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (blocks == nullptr)
    {
        ConsolePrintf("Could not allocate decompress buffer blocks array (size %d)\n", int(totalSize));
        return false;
    }
    // Write takes a null entry to mean that the block is not allocated yet, so the array must
    // start zeroed.
    std::memset(blocks, 0, count * sizeof(uint8_t*));
    m_BlockCount = count;
    // Readers on other threads test the array before they read from it.
    AtomicStore(&m_Blocks, blocks);
    return true;
}

uint8_t* const* FileStreamBlocks::GetBlocks() const
{
    return AtomicLoad(&m_Blocks);
}

bool FileStreamBlocks::Write(size_t position, const uint8_t* bytes, size_t length)
{
    while (length != 0)
    {
        const size_t block = position / kBlockSize;
        const size_t offset = position % kBlockSize;
        // At position 102300 with 300 bytes, the first pass puts 100 at the end of block 0 and the
        // second puts 200 at the start of block 1.
        const size_t count = length < kBlockSize - offset ? length : kBlockSize - offset;
        if (m_Blocks[block] == nullptr)
        {
            m_Blocks[block] = static_cast<uint8_t*>(
                MallocLabeled(kBlockSize, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
            if (m_Blocks[block] == nullptr)
            {
                ConsolePrintf("Could not allocate small decompress buffer block (size %d)\n", int(kBlockSize));
                return false;
            }
        }
        std::memcpy(m_Blocks[block] + offset, bytes, count);
        position += count;
        bytes += count;
        length -= count;
    }
    return true;
}

void FileStreamBlocks::Read(size_t position, uint8_t* out, size_t length) const
{
    while (length != 0)
    {
        const size_t block = position / kBlockSize;
        const size_t offset = position % kBlockSize;
        const size_t count = length < kBlockSize - offset ? length : kBlockSize - offset;
        std::memcpy(out, m_Blocks[block] + offset, count);
        position += count;
        out += count;
        length -= count;
    }
}
