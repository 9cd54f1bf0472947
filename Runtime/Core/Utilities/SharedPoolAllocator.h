#pragma once
// An STL allocator for node containers whose nodes come from one
// process-wide MemoryPool. Source supplies the pool:
//   static constexpr int kBlockSize;  // the node size the pool is made for
//   static MemoryPool& Get();         // made on first use
//   static MemoryPool* Find();        // null before first use or after release
// Single nodes that fit the block come from the pool; arrays and larger
// nodes from the memory manager. A node freed after the pool was released
// went with the pool's chunks. Not thread-safe: the users share one thread.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/MemoryPool.h"

#include <cstddef>
#include <new>

template<class T, class Source>
class SharedPoolAllocator
{
public:
    typedef T value_type;
    template<class U>
    struct rebind
    {
        typedef SharedPoolAllocator<U, Source> other;
    };

    SharedPoolAllocator() noexcept {}
    template<class U>
    SharedPoolAllocator(const SharedPoolAllocator<U, Source>&) noexcept
    {
    }

    static constexpr bool kFromPool = sizeof(T) <= size_t(Source::kBlockSize);

    T* allocate(size_t n)
    {
        void* ptr = n == 1 && kFromPool ? Source::Get().Allocate(sizeof(T)) : ORREX_MALLOC(kMemPoolAlloc, n * sizeof(T));
        if (ptr == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(ptr);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (n == 1 && kFromPool)
        {
            if (MemoryPool* pool = Source::Find())
                pool->Deallocate(p);
        }
        else
            ORREX_FREE(kMemPoolAlloc, p);
    }
    template<class U>
    bool operator==(const SharedPoolAllocator<U, Source>&) const noexcept
    {
        return true;
    }
    template<class U>
    bool operator!=(const SharedPoolAllocator<U, Source>&) const noexcept
    {
        return false;
    }
};
