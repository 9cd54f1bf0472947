#pragma once
// A growable array in fixed blocks of BlockSize elements: growing never
// moves an element, so references into it stay valid. Not thread-safe.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/STLAllocator.h"

#include <new>
#include <utility>

template<class T, size_t BlockSize, MemLabelId Label = kMemSerialization>
class BlockVector
{
public:
    BlockVector() : m_Size(0) {}
    ~BlockVector()
    {
        resize(0);
        for (T* block : m_Blocks)
            FreeLabeled(block, Label);
    }
    BlockVector(const BlockVector&) = delete;
    BlockVector& operator=(const BlockVector&) = delete;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    T& operator[](size_t i) { return m_Blocks[i / BlockSize][i % BlockSize]; }
    const T& operator[](size_t i) const { return m_Blocks[i / BlockSize][i % BlockSize]; }

    void push_back(const T& value)
    {
        T copy = value;
        new (Slot(m_Size)) T(std::move(copy));
        ++m_Size;
    }

    // New elements are default-constructed.
    void resize(size_t size)
    {
        while (m_Size > size)
            (*this)[--m_Size].~T();
        while (m_Size < size)
        {
            new (Slot(m_Size)) T();
            ++m_Size;
        }
    }

private:
    // Storage for element i, allocating its block when needed.
    void* Slot(size_t i)
    {
        while (m_Blocks.size() <= i / BlockSize)
            m_Blocks.push_back(static_cast<T*>(ORREX_MALLOC_ALIGNED(Label, sizeof(T) * BlockSize, alignof(T) > 16 ? alignof(T) : 16)));
        return &m_Blocks[i / BlockSize][i % BlockSize];
    }

    vector_labeled<T*, Label> m_Blocks;
    size_t m_Size;
};
