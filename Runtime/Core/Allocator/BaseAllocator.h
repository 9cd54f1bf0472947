#pragma once
// The allocator interface the MemoryManager dispatches to by label.

#include <cstddef>

class BaseAllocator
{
public:
    // Takes the next allocator identifier from a process-wide counter that
    // starts at 16, so the manager's six allocators get 16 to 21.
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() {}
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // alignment: a power of two. Null when the memory cannot be had.
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    // Null when the block cannot be resized; the old block then stays valid.
    virtual void* Reallocate(void* ptr, size_t size, size_t alignment);
    virtual void Deallocate(void* ptr) = 0;
    // Exact: true only for live blocks of this allocator.
    virtual bool Contains(const void* ptr) = 0;
    // Contains, then Deallocate when it does; answers whether it did. Heap
    // allocators do both under one lock.
    virtual bool TryDeallocate(void* ptr)
    {
        if (!Contains(ptr))
            return false;
        Deallocate(ptr);
        return true;
    }

    virtual size_t GetAllocatedBytes() const { return m_AllocatedBytes; }
    virtual size_t GetUsedBytesWithOverhead() const { return m_AllocatedBytes + m_OverheadBytes; }
    virtual size_t GetReservedBytes() const { return m_ReservedBytes; }
    virtual size_t GetPeakAllocatedBytes() const { return m_PeakAllocatedBytes; }
    // Counts per power-of-two size class; no allocator keeps them.
    virtual void FillUsedSizeHistogram(int* counts, int count);
    virtual void FillFreeSizeHistogram(int* counts, int count);
    virtual size_t GetBlockSize(const void* ptr);
    virtual const char* GetName() const { return m_Name; }

    // Live allocations.
    virtual unsigned GetNumberOfAllocations() const { return m_NumAllocations; }
    int GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    void AccountAllocation(size_t size, size_t overhead)
    {
        m_AllocatedBytes += size;
        m_OverheadBytes += overhead;
        if (m_AllocatedBytes > m_PeakAllocatedBytes)
            m_PeakAllocatedBytes = m_AllocatedBytes;
        ++m_NumAllocations;
    }
    // The reverse, leaving the peak alone.
    void AccountDeallocation(size_t size, size_t overhead)
    {
        m_AllocatedBytes -= size;
        m_OverheadBytes -= overhead;
        --m_NumAllocations;
    }

    const char* m_Name;
    int m_AllocatorIdentifier;
    size_t m_AllocatedBytes;
    size_t m_ReservedBytes;
    size_t m_OverheadBytes;
    size_t m_PeakAllocatedBytes;
    unsigned m_NumAllocations;
};
