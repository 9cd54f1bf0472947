/*
 * Hands out equal-sized blocks cut from larger chunks. Allocate pops the head of the free list,
 * calling AllocNewChunk first when the list is empty, and Deallocate pushes the block back on the
 * head. A free block's first bytes hold the pointer to the next one, so writing to a block after
 * releasing it corrupts the list.
 */
#include "Runtime/Core/Utilities/MemoryPool.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstring>

namespace
{
// Links are stored with memcpy: a block size that is not a multiple of the
// pointer size leaves later blocks unaligned.
void* NextFree(void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

void SetNextFree(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}
} // namespace

// The block count relies on both sizes being raised first: blocks of 24 bytes in chunks of 100
// give 4 per chunk, with 4 bytes unused.
MemoryPool::MemoryPool(bool, const char*, int blockSize, int chunkSize, MemLabelId label)
    : m_BlockSize(blockSize < int(sizeof(void*)) ? int(sizeof(void*)) : blockSize)
    , m_ChunkSize(chunkSize < m_BlockSize ? m_BlockSize : chunkSize)
    , m_BlocksPerChunk(m_ChunkSize / m_BlockSize)
    , m_Chunks(label)
    , m_FreeList(nullptr)
    , m_CanGrow(true)
    , m_Label(label)
{
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > size_t(m_BlockSize))
    {
        ErrorString(FormatString("requested larger amount than block size! requested: %d, blocksize: %d", int(size), m_BlockSize));
        return nullptr;
    }
    if (m_FreeList == nullptr)
        AllocNewChunk();
    if (m_FreeList == nullptr)
        return nullptr;
    void* block = m_FreeList;
    m_FreeList = NextFree(block);
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    SetNextFree(block, m_FreeList);
    m_FreeList = block;
}

void MemoryPool::DeallocateAll()
{
    for (void* chunk : m_Chunks)
        FreeLabeled(chunk, m_Label);
    m_Chunks.clear_and_free();
    // The list runs through the freed chunks, so it must go with them; the next Allocate starts a
    // new chunk.
    m_FreeList = nullptr;
}

void MemoryPool::AllocNewChunk()
{
    if (!m_CanGrow)
        return;
    char* chunk = static_cast<char*>(MallocLabeled(m_ChunkSize, 16, m_Label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (chunk == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Chunks.push_back(chunk);
    // Three blocks of 24 bytes are linked 0 to 24 to 48, so they are handed out in address order.
    char* last = chunk + size_t(m_BlocksPerChunk - 1) * m_BlockSize;
    for (char* block = chunk; block < last; block += m_BlockSize)
        SetNextFree(block, block + m_BlockSize);
    SetNextFree(last, m_FreeList);
    m_FreeList = chunk;
}
