#pragma once
// Scratch memory of one call of the skinned renderers: on the stack when the
// bytes and their alignment slack take less than 2000 bytes, else from the
// temporary skinning label; freed when the buffer goes out of scope.

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstddef>
#include <cstdint>

class SkinningScratchBuffer
{
public:
    enum
    {
        kStackBytes = 2000
    };

    // [Limit: align is a power of two, at most 64]
    SkinningScratchBuffer(size_t bytes, size_t align) : m_Heap(nullptr)
    {
        if (bytes + align - 1 < kStackBytes)
            m_Data = m_Stack;
        else
            m_Data = m_Heap = ORREX_MALLOC_ALIGNED(kMemSkinningTemp, bytes, align);
    }
    ~SkinningScratchBuffer()
    {
        if (m_Heap != nullptr)
            ORREX_FREE(kMemSkinningTemp, m_Heap);
    }
    SkinningScratchBuffer(const SkinningScratchBuffer&) = delete;
    SkinningScratchBuffer& operator=(const SkinningScratchBuffer&) = delete;

    template<class T>
    T* As() const
    {
        return static_cast<T*>(m_Data);
    }
    bool IsOnStack() const { return m_Heap == nullptr; }

private:
    alignas(64) unsigned char m_Stack[kStackBytes];
    void* m_Data;
    void* m_Heap;
};
