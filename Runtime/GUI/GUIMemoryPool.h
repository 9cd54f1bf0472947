#pragma once
// The GUI's shared fixed-block pool "mempoolalloc" (32768-byte chunks) and
// an STL allocator over it: single nodes up to the block size come from the
// pool, everything else from the memory manager. The block is one node of
// the GUI element registry's set on this machine. Main thread only.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/MemoryPool.h"

#include <cstddef>
#include <new>
#include <set>

constexpr int kGUIMemoryPoolBlockSize = int(sizeof(std::_Rb_tree_node<int>));
constexpr int kGUIMemoryPoolChunkSize = 32768;
static_assert(kGUIMemoryPoolBlockSize == 40, "the registry's set node is 40 bytes on x86_64 with libstdc++");

// Created on first use, never destroyed: containers with static lifetime may
// free their nodes late.
MemoryPool& GetGUIMemoryPool();

template<class T>
class GUIPoolAllocator
{
public:
    typedef T value_type;
    template<class U>
    struct rebind
    {
        typedef GUIPoolAllocator<U> other;
    };

    GUIPoolAllocator() noexcept {}
    template<class U>
    GUIPoolAllocator(const GUIPoolAllocator<U>&) noexcept
    {
    }

    static constexpr bool kFromPool = sizeof(T) <= size_t(kGUIMemoryPoolBlockSize);

    T* allocate(size_t n)
    {
        void* ptr = n == 1 && kFromPool ? GetGUIMemoryPool().Allocate(sizeof(T))
                                        : ORREX_MALLOC(kMemPoolAlloc, n * sizeof(T));
        if (ptr == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(ptr);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (n == 1 && kFromPool)
            GetGUIMemoryPool().Deallocate(p);
        else
            ORREX_FREE(kMemPoolAlloc, p);
    }
    template<class U>
    bool operator==(const GUIPoolAllocator<U>&) const noexcept
    {
        return true;
    }
    template<class U>
    bool operator!=(const GUIPoolAllocator<U>&) const noexcept
    {
        return false;
    }
};
