#pragma once
// LIFO arena for short-lived temp memory, one per thread (see TLSAllocator).
// Allocation is a pointer bump; a block freed out of order is only flagged and
// goes away together with the blocks above it. A request the arena cannot
// hold is served from the heap under "TempOverflow" and still released here.
//
// Each block has a 24-byte header right before the user pointer: the size
// shifted left by one with bit 0 = freed out of order, the previous newest
// block (a chain through all blocks, newest first), and the start of the
// block's raw memory (in the arena, or the heap block of an overflow).
//
// Not thread-safe: the owning thread alone uses it.

#include "Runtime/Allocator/BaseAllocator.h"

class StackAllocator : public BaseAllocator
{
public:
    static const size_t kHeaderSize = 24;

    // The arena comes from the low-level allocator; reserved bytes = its size.
    StackAllocator(size_t arenaSize, const char* name);
    ~StackAllocator() override;

    // Alignments below 8 are served with 8, so that headers stay aligned.
    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetBlockSize(const void* ptr) override;

private:
    struct Header
    {
        size_t sizeAndFlag;
        char* previous;
        char* raw;
    };
    static_assert(sizeof(Header) == kHeaderSize, "header is three words");

    static Header* HeaderOf(const void* ptr);
    bool InArena(const void* ptr) const;
    char* ArenaEnd() const { return m_Arena + m_ArenaSize; }
    // Pops the newest block and every flagged block below it.
    void PopLast();

    char* m_Arena;
    size_t m_ArenaSize;
    char* m_LastAllocation;
};
