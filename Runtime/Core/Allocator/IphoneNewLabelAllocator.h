#pragma once
// The allocator behind operator new/delete: plain system malloc, alignment
// ignored (malloc's 16 bytes suffice for new). It keeps no counters.
//
// Each block carries a 16-byte prefix: the requested size and a tag derived
// from the block's own address and size. Contains checks that tag, so it
// answers false for memory from plain malloc (Mono, C libraries) and from the
// engine's other allocators without any shared registry or lock.

#include "Runtime/Core/Allocator/BaseAllocator.h"

class IphoneNewLabelAllocator final : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetBlockSize(const void* ptr) override;
};
