#pragma once
// Allocator of the delayed-call queue. Its nodes come from one process-wide
// MemoryPool named "mempoolalloc", whose blocks are one node and whose chunks
// are 32768 bytes, created by the first node allocation; other requests go to
// the memory manager. Main thread only, like the queue.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/MemoryPool.h"

#include <cstddef>
#include <new>

const int kDelayedCallNodeChunkSize = 32768;

// The node pool; the first call creates it with the given block size.
MemoryPool& GetDelayedCallNodePool(int blockSize);
// Null until the first node has been allocated.
MemoryPool* FindDelayedCallNodePool();

template<class T>
class DelayedCallNodeAllocator
{
public:
    typedef T value_type;

    template<class U>
    struct rebind
    {
        typedef DelayedCallNodeAllocator<U> other;
    };

    DelayedCallNodeAllocator() noexcept {}
    template<class U>
    DelayedCallNodeAllocator(const DelayedCallNodeAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        void* ptr = n == 1 ? GetDelayedCallNodePool(int(sizeof(T))).Allocate(sizeof(T))
                           : MallocLabeled(n * sizeof(T), 16, kMemPoolAlloc, kAllocateOptionNone, __FILE__, __LINE__);
        if (ptr == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(ptr);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (n == 1)
            GetDelayedCallNodePool(int(sizeof(T))).Deallocate(p);
        else
            FreeLabeled(p, kMemPoolAlloc);
    }

    template<class U>
    bool operator==(const DelayedCallNodeAllocator<U>&) const noexcept
    {
        return true;
    }
    template<class U>
    bool operator!=(const DelayedCallNodeAllocator<U>&) const noexcept
    {
        return false;
    }
};
