/*
 * Steps through one channel of interleaved vertices by adding a byte stride to a raw pointer and
 * reading the result as T. It neither owns the memory nor knows its length, so the caller keeps it
 * in bounds.
 */
#pragma once
// Walks one vertex channel: a typed pointer that steps by the channel's
// stride. A null iterator (stride 0) stands for an absent channel.

#include <cstddef>
#include <cstdint>

template<class T>
class StrideIterator
{
public:
    StrideIterator() : m_Pointer(nullptr), m_Stride(0) {}
    StrideIterator(void* pointer, int stride) : m_Pointer((uint8_t*)pointer), m_Stride(stride) {}

    T& operator*() const { return *reinterpret_cast<T*>(m_Pointer); }
    T* operator->() const { return reinterpret_cast<T*>(m_Pointer); }
    // The index is scaled by the stride, not by the size of T: index 3 at stride 32 is 96 bytes
    // on.
    T& operator[](size_t index) const { return *reinterpret_cast<T*>(m_Pointer + index * m_Stride); }
    StrideIterator& operator++()
    {
        m_Pointer += m_Stride;
        return *this;
    }
    StrideIterator operator+(size_t count) const { return StrideIterator(m_Pointer + count * m_Stride, m_Stride); }
    // Only the addresses are compared; the strides play no part, so begin + count works as an end
    // marker.
    bool operator==(const StrideIterator& other) const { return m_Pointer == other.m_Pointer; }
    bool operator!=(const StrideIterator& other) const { return m_Pointer != other.m_Pointer; }

    void* GetPointer() const { return m_Pointer; }
    int GetStride() const { return m_Stride; }
    bool IsNull() const { return m_Pointer == nullptr; }

private:
    uint8_t* m_Pointer;
    int m_Stride;
};
