#pragma once
// Allocator for node-based containers (maps, lists) whose nodes come from a
// MemoryPool owned by the container's owner. The pool is made by the first
// single-node allocation, with that node's size as its block size; anything
// else (a larger node type sharing the pool, an array) goes to the memory
// manager. Not thread-safe: the owner's lock covers every container that
// shares the pool.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/MemoryPool.h"

#include <cstddef>
#include <new>

class NodePool
{
public:
    // name must be static; chunkSize in bytes.
    NodePool(const char* name, int chunkSize, MemLabelId label)
        : m_Pool(nullptr), m_Name(name), m_ChunkSize(chunkSize), m_Label(label)
    {
    }
    ~NodePool() { ORREX_DELETE(m_Pool, m_Label); }
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    // Null when a node of this size does not fit the pool's blocks.
    MemoryPool* PoolFor(size_t nodeSize)
    {
        if (m_Pool == nullptr)
            m_Pool = ORREX_NEW(MemoryPool, m_Label)(false, m_Name, int(nodeSize), m_ChunkSize, m_Label);
        return nodeSize <= size_t(m_Pool->GetBlockSize()) ? m_Pool : nullptr;
    }
    MemLabelId GetLabel() const { return m_Label; }
    // Null until the first node was allocated.
    const MemoryPool* GetPool() const { return m_Pool; }

private:
    MemoryPool* m_Pool;
    const char* m_Name;
    int m_ChunkSize;
    MemLabelId m_Label;
};

template<class T>
class PoolNodeAllocator
{
public:
    typedef T value_type;

    template<class U>
    struct rebind
    {
        typedef PoolNodeAllocator<U> other;
    };

    explicit PoolNodeAllocator(NodePool& pool) noexcept : m_Pool(&pool) {}
    template<class U>
    PoolNodeAllocator(const PoolNodeAllocator<U>& other) noexcept : m_Pool(other.GetNodePool())
    {
    }

    T* allocate(size_t n)
    {
        MemoryPool* pool = n == 1 ? m_Pool->PoolFor(sizeof(T)) : nullptr;
        void* ptr = pool != nullptr ? pool->Allocate(sizeof(T))
                                    : MallocLabeled(n * sizeof(T), 16, m_Pool->GetLabel(), kAllocateOptionNone,
                                                    __FILE__, __LINE__);
        if (ptr == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(ptr);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        MemoryPool* pool = n == 1 ? m_Pool->PoolFor(sizeof(T)) : nullptr;
        if (pool != nullptr)
            pool->Deallocate(p);
        else
            FreeLabeled(p, m_Pool->GetLabel());
    }

    NodePool* GetNodePool() const noexcept { return m_Pool; }

    template<class U>
    bool operator==(const PoolNodeAllocator<U>& other) const noexcept
    {
        return m_Pool == other.GetNodePool();
    }
    template<class U>
    bool operator!=(const PoolNodeAllocator<U>& other) const noexcept
    {
        return m_Pool != other.GetNodePool();
    }

private:
    NodePool* m_Pool;
};
