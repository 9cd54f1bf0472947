#pragma once
// Fixed-size block allocator: carves blocks out of larger chunks and keeps
// the free blocks in a singly linked list threaded through their first word.
// Allocation and release are one list operation; chunks are only returned by
// DeallocateAll. Not thread-safe: the owner locks around it.

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class MemoryPool
{
public:
    // threadCheck and name have no effect. blockSize is raised to the size of
    // a pointer (the free-list link); chunkSize is raised to one block.
    MemoryPool(bool threadCheck, const char* name, int blockSize, int chunkSize, MemLabelId label);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block of the pool's block size, or null (logged) for a larger request
    // or when no chunk could be added.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(m_BlockSize); }
    // The block becomes the next one handed out; null does nothing.
    void Deallocate(void* block);
    // Frees every chunk; outstanding blocks become invalid.
    void DeallocateAll();

    int GetBlockSize() const { return m_BlockSize; }
    int GetBlocksPerChunk() const { return m_BlocksPerChunk; }
    size_t GetChunkCount() const { return m_Chunks.size(); }

private:
    void AllocNewChunk();

    int m_BlockSize;
    int m_ChunkSize;
    int m_BlocksPerChunk;
    dynamic_array<void*> m_Chunks;
    void* m_FreeList;
    bool m_CanGrow;
    MemLabelId m_Label;
};
