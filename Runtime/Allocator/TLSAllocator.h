/*
 * Routes the BaseAllocator interface to an allocator installed per thread, so that threads do not
 * share one and need no lock here. A thread calls SetThreadAllocator before it allocates; from
 * then on its calls look the pointer up under the key and forward to it. Without one, Allocate and
 * Reallocate return null and Deallocate does nothing. A block must be resized and freed on the
 * thread that got it, since another thread would pass the pointer to its own allocator.
 */
#pragma once
// Per-thread wrapper: one pthread key whose value is the calling thread's own
// allocator (or none). Allocation calls go to the calling thread's allocator;
// queries answer false or 0 on a thread that has none. GetPeakAllocatedBytes
// is the wrapper's own counter, which stays 0.

#include "Runtime/Allocator/BaseAllocator.h"

#include <pthread.h>

template<class Allocator>
class TLSAllocator : public BaseAllocator
{
public:
    // No destructor callback is given, so a thread's exit does not delete its allocator; that is
    // left to whoever installed it.
    explicit TLSAllocator(const char* name) : BaseAllocator(name) { pthread_key_create(&m_Key, nullptr); }
    ~TLSAllocator() override { pthread_key_delete(m_Key); }

    Allocator* GetThreadAllocator() const { return static_cast<Allocator*>(pthread_getspecific(m_Key)); }
    // Passing null takes the thread's allocator out of use without deleting it.
    void SetThreadAllocator(Allocator* allocator) { pthread_setspecific(m_Key, allocator); }
    bool HasThreadAllocator() const { return GetThreadAllocator() != nullptr; }

    void* Allocate(size_t size, size_t alignment) override
    {
        Allocator* allocator = GetThreadAllocator();
        return allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
    }
    void* Reallocate(void* ptr, size_t size, size_t alignment) override
    {
        Allocator* allocator = GetThreadAllocator();
        return allocator != nullptr ? allocator->Reallocate(ptr, size, alignment) : nullptr;
    }
    void Deallocate(void* ptr) override
    {
        if (Allocator* allocator = GetThreadAllocator())
            allocator->Deallocate(ptr);
    }
    // Asks the calling thread's allocator alone, so a block held by another thread's allocator is
    // not found from here.
    bool Contains(const void* ptr) override
    {
        Allocator* allocator = GetThreadAllocator();
        return allocator != nullptr && allocator->Contains(ptr);
    }
    size_t GetBlockSize(const void* ptr) override
    {
        Allocator* allocator = GetThreadAllocator();
        return allocator != nullptr ? allocator->GetBlockSize(ptr) : 0;
    }
    size_t GetAllocatedBytes() const override
    {
        Allocator* allocator = GetThreadAllocator();
        return allocator != nullptr ? allocator->GetAllocatedBytes() : 0;
    }
    size_t GetUsedBytesWithOverhead() const override
    {
        Allocator* allocator = GetThreadAllocator();
        return allocator != nullptr ? allocator->GetUsedBytesWithOverhead() : 0;
    }
    size_t GetReservedBytes() const override
    {
        Allocator* allocator = GetThreadAllocator();
        return allocator != nullptr ? allocator->GetReservedBytes() : 0;
    }

private:
    pthread_key_t m_Key;
};
