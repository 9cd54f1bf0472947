#pragma once
// A growing byte buffer that records are appended to and addressed by
// offset: the buffer moves when it grows, so callers keep offsets, never
// pointers, across appends. Setting the size back rewinds it; memory is
// only freed with the block. Not thread-safe.

#include <cstddef>
#include <cstdlib>
#include <cstring>

class MemoryBlock
{
public:
    explicit MemoryBlock(size_t initialCapacity = 0) : m_Data(nullptr), m_Capacity(0), m_Size(0)
    {
        if (initialCapacity != 0)
            Grow(initialCapacity);
    }
    ~MemoryBlock() { std::free(m_Data); }
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    // n more bytes at the end, uninitialised; the block grows to
    // max(2 x capacity, 2 x (size + n)) when they do not fit.
    void* Append(size_t n)
    {
        if (m_Size + n > m_Capacity)
        {
            const size_t doubled = 2 * m_Capacity;
            const size_t needed = 2 * (m_Size + n);
            Grow(doubled > needed ? doubled : needed);
        }
        void* p = m_Data + m_Size;
        m_Size += n;
        return p;
    }
    // Pads the size up to a multiple of alignment (a power of two).
    void AlignSize(size_t alignment)
    {
        const size_t padded = (m_Size + alignment - 1) & ~(alignment - 1);
        if (padded != m_Size)
            Append(padded - m_Size);
    }

    size_t GetSize() const { return m_Size; }
    // [Limit: size <= current size] Rewinds.
    void SetSize(size_t size) { m_Size = size; }
    size_t GetCapacity() const { return m_Capacity; }
    char* GetData() { return m_Data; }
    const char* GetData() const { return m_Data; }
    template<class T>
    T* At(size_t offset) { return reinterpret_cast<T*>(m_Data + offset); }
    template<class T>
    const T* At(size_t offset) const { return reinterpret_cast<const T*>(m_Data + offset); }

private:
    void Grow(size_t capacity)
    {
        // 16-byte aligned storage, so records of any alignment up to 16 sit
        // right at aligned offsets.
        const size_t rounded = (capacity + 15) & ~size_t(15);
        char* data = static_cast<char*>(std::aligned_alloc(16, rounded));
        if (m_Data != nullptr)
        {
            std::memcpy(data, m_Data, m_Size);
            std::free(m_Data);
        }
        m_Data = data;
        m_Capacity = rounded;
    }

    char* m_Data;
    size_t m_Capacity;
    size_t m_Size;
};
