#pragma once
// Per-thread wrapper: each thread may own one allocator of its own (or none).
// Allocation calls go to the calling thread's allocator; queries answer false
// or 0 on a thread that has none. GetPeakAllocatedBytes is the wrapper's own
// counter, which stays 0.
//
// The per-thread slot is a constant-initialised thread_local rather than a
// pthread key: it is read on every temp allocation and free (see
// bench/Runtime/Core/Allocator). One wrapper per Allocator type per process.
// The engine is linked into executables only, so the slot uses the
// initial-exec model: a read is one load from the thread pointer, where the
// default model's call (even when the linker relaxes it) makes the hot paths
// save their registers around it.

#include "Runtime/Core/Allocator/BaseAllocator.h"

template<class Allocator>
class TLSAllocator final : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name) : BaseAllocator(name) {}

    Allocator* GetThreadAllocator() const { return t_ThreadAllocator; }
    // The same without the wrapper, for the memory manager's hot path.
    static Allocator* CurrentThreadAllocator() { return t_ThreadAllocator; }
    void SetThreadAllocator(Allocator* allocator) { t_ThreadAllocator = allocator; }
    bool HasThreadAllocator() const { return t_ThreadAllocator != nullptr; }

    void* Allocate(size_t size, size_t alignment) override
    {
        Allocator* allocator = t_ThreadAllocator;
        return allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
    }
    void* Reallocate(void* ptr, size_t size, size_t alignment) override
    {
        Allocator* allocator = t_ThreadAllocator;
        return allocator != nullptr ? allocator->Reallocate(ptr, size, alignment) : nullptr;
    }
    void Deallocate(void* ptr) override
    {
        if (Allocator* allocator = t_ThreadAllocator)
            allocator->Deallocate(ptr);
    }
    bool Contains(const void* ptr) override
    {
        Allocator* allocator = t_ThreadAllocator;
        return allocator != nullptr && allocator->Contains(ptr);
    }
    size_t GetBlockSize(const void* ptr) override
    {
        Allocator* allocator = t_ThreadAllocator;
        return allocator != nullptr ? allocator->GetBlockSize(ptr) : 0;
    }
    size_t GetAllocatedBytes() const override
    {
        Allocator* allocator = t_ThreadAllocator;
        return allocator != nullptr ? allocator->GetAllocatedBytes() : 0;
    }
    size_t GetUsedBytesWithOverhead() const override
    {
        Allocator* allocator = t_ThreadAllocator;
        return allocator != nullptr ? allocator->GetUsedBytesWithOverhead() : 0;
    }
    size_t GetReservedBytes() const override
    {
        Allocator* allocator = t_ThreadAllocator;
        return allocator != nullptr ? allocator->GetReservedBytes() : 0;
    }

private:
    static thread_local Allocator* t_ThreadAllocator __attribute__((tls_model("initial-exec")));
};

template<class Allocator>
thread_local Allocator* TLSAllocator<Allocator>::t_ThreadAllocator = nullptr;
