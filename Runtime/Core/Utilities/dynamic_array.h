#pragma once
// The engine's growable array. It carries the memory label of its owner and
// may wrap memory it does not own ("borrowed"): the top bit of the capacity
// marks such storage, which the array never frees or reallocates. The first
// growth past a borrowed block copies it into an owned block.
//
// Elements are moved with memcpy and the block is reallocated in place, so
// only trivially copyable types are allowed. Storage is 16-byte aligned.
// Not thread-safe: an array belongs to one thread at a time.

#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

template<class T>
class dynamic_array
{
    static_assert(std::is_trivially_copyable<T>::value, "dynamic_array moves its elements with memcpy");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef size_t size_type;

    static const size_t kAlignment = 16;

    explicit dynamic_array(MemLabelId label = kMemDynamicArray)
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
    }

    // n elements left uninitialised.
    dynamic_array(size_t n, MemLabelId label)
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
        resize_uninitialized(n);
    }

    dynamic_array(size_t n, const T& value, MemLabelId label)
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
        resize_filled(n, value);
    }

    // Wraps [data, data + size) without owning it; the memory must outlive
    // the array or its first growth.
    dynamic_array(T* data, size_t size, MemLabelId label)
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
        assign_external(data, data + size);
    }

    dynamic_array(const dynamic_array& other)
        : m_Data(nullptr), m_Label(other.m_Label), m_Size(0), m_Capacity(0)
    {
        assign(other.begin(), other.end());
    }

    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }

    ~dynamic_array() { free_owned(); }

    // A copy always owns its storage, even when this array wrapped borrowed
    // memory large enough for it.
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this == &other)
            return *this;
        if (!owns_data())
            clear_and_free();
        assign(other.begin(), other.end());
        return *this;
    }

    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            free_owned();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity & ~kBorrowedBit; }
    bool empty() const { return m_Size == 0; }
    // False while the array wraps borrowed memory.
    bool owns_data() const { return (m_Capacity & kBorrowedBit) == 0; }
    MemLabelId get_memory_label() const { return m_Label; }
    void set_memory_label(MemLabelId label) { m_Label = label; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    // False when the memory manager could not provide the block (it has
    // already reported it); the array then keeps its old block and contents.
    bool reserve(size_t n)
    {
        if (capacity() >= n)
            return true;
        if (!owns_data())
        {
            T* block = static_cast<T*>(allocate(n));
            if (block == nullptr)
                return false;
            if (m_Size != 0)
                std::memcpy(static_cast<void*>(block), m_Data, m_Size * sizeof(T));
            m_Data = block;
            m_Capacity = n;
            return true;
        }
        T* block = static_cast<T*>(reallocate(m_Data, n));
        if (block == nullptr)
            return false;
        m_Data = block;
        m_Capacity = n;
        return true;
    }

    void push_back(const T& value)
    {
        // Copy first: value may live inside the block that reserve moves.
        T copy = value;
        if (m_Size + 1 > capacity() && !reserve(capacity() == 0 ? 1 : capacity() * 2))
            return;
        m_Data[m_Size++] = copy;
    }

    // Appends one uninitialised element and returns it. Out of memory here
    // leaves no element to hand out, so it ends the process after the report.
    T& push_back()
    {
        if (m_Size + 1 > capacity() && !reserve(capacity() == 0 ? 1 : capacity() * 2))
            std::abort();
        return m_Data[m_Size++];
    }

    void pop_back() { --m_Size; }

    // doubleCapacity: grow to twice the capacity when that is enough for n,
    // so that repeated small resizes stay amortised constant time.
    void resize_uninitialized(size_t n, bool doubleCapacity = false)
    {
        if (grow_for(n, doubleCapacity))
            m_Size = n;
    }

    void resize_filled(size_t n, const T& value, bool doubleCapacity = false)
    {
        T copy = value;
        if (!grow_for(n, doubleCapacity))
            return;
        for (size_t i = m_Size; i < n; ++i)
            m_Data[i] = copy;
        m_Size = n;
    }

    // Replaces the contents with a copy of [first, last); the range must not
    // lie inside this array.
    void assign(const T* first, const T* last)
    {
        size_t n = static_cast<size_t>(last - first);
        if (!reserve(n))
            return;
        m_Size = 0;
        if (n != 0)
            std::memcpy(static_cast<void*>(m_Data), first, n * sizeof(T));
        m_Size = n;
    }

    // Wraps [first, last) as borrowed storage, releasing any owned block.
    void assign_external(T* first, T* last)
    {
        free_owned();
        m_Data = first;
        m_Size = static_cast<size_t>(last - first);
        m_Capacity = m_Size | kBorrowedBit;
    }

    iterator insert(iterator position, const T& value)
    {
        size_t index = static_cast<size_t>(position - m_Data);
        T copy = value;
        push_back();
        std::memmove(static_cast<void*>(m_Data + index + 1), m_Data + index, (m_Size - 1 - index) * sizeof(T));
        m_Data[index] = copy;
        return m_Data + index;
    }

    iterator erase(iterator first, iterator last)
    {
        size_t tail = static_cast<size_t>(end() - last);
        std::memmove(static_cast<void*>(first), last, tail * sizeof(T));
        m_Size -= static_cast<size_t>(last - first);
        return first;
    }
    iterator erase(iterator position) { return erase(position, position + 1); }

    // Size 0; the storage stays.
    void clear() { m_Size = 0; }

    void clear_and_free()
    {
        free_owned();
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    // Owned storage shrinks to exactly the size (freed when empty); borrowed
    // storage is left alone.
    void shrink_to_fit()
    {
        if (!owns_data() || m_Capacity == m_Size)
            return;
        if (m_Size == 0)
        {
            clear_and_free();
            return;
        }
        m_Data = static_cast<T*>(reallocate(m_Data, m_Size));
        m_Capacity = m_Size;
    }

private:
    static const size_t kBorrowedBit = size_t(1) << (sizeof(size_t) * 8 - 1);

    bool grow_for(size_t n, bool doubleCapacity)
    {
        size_t cap = capacity();
        if (cap >= n)
            return true;
        return reserve(doubleCapacity && n < cap * 2 ? cap * 2 : n);
    }

    void* allocate(size_t n) const
    {
        return MallocLabeled(bytes_for(n), kAlignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
    }

    void* reallocate(void* block, size_t n) const
    {
        if (block == nullptr)
            return allocate(n);
        return ReallocLabeled(block, bytes_for(n), kAlignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
    }

    // An impossible element count asks for an impossible size, which the
    // memory manager reports as out of memory.
    static size_t bytes_for(size_t n)
    {
        return n > SIZE_MAX / sizeof(T) ? SIZE_MAX : n * sizeof(T);
    }

    void free_owned()
    {
        if (m_Data != nullptr && owns_data())
            FreeLabeled(m_Data, m_Label);
    }

    T* m_Data;
    MemLabelId m_Label;
    size_t m_Size;
    size_t m_Capacity;
};
