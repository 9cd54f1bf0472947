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

#include "Runtime/Core/Allocator/BaseAllocator.h"

#include <cstdint>

class StackAllocator final : public BaseAllocator
{
public:
    static constexpr size_t kHeaderSize = 24;

    // The arena comes from the low-level allocator; reserved bytes = its size.
    StackAllocator(size_t arenaSize, const char* name);
    ~StackAllocator() override;

    // Alignments below 8 are served with 8, so that headers stay aligned.
    void* Allocate(size_t size, size_t alignment) override;
    // The two common cases alone, with no call in them, for the memory
    // manager's hot path (bench/Runtime/Core/Allocator): a block that fits the
    // arena (else null), and freeing the newest block when the one below it
    // is not waiting to go (else false, nothing done).
    void* AllocateInArena(size_t size, size_t alignment);
    bool DeallocateNewest(void* ptr);
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetBlockSize(const void* ptr) override { return HeaderOf(ptr)->sizeAndFlag >> 1; }

private:
    struct Header
    {
        size_t sizeAndFlag;
        char* previous;
        char* raw;
    };
    static_assert(sizeof(Header) == kHeaderSize, "header is three words");
    static constexpr size_t kFreedFlag = 1;
    // Keeps every size computation far from overflow.
    static constexpr size_t kMaxRequest = SIZE_MAX / 4;

    static Header* HeaderOf(const void* ptr)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - kHeaderSize);
    }
    static uintptr_t AlignUp(uintptr_t value, size_t alignment) { return (value + alignment - 1) & ~(uintptr_t)(alignment - 1); }
    bool InArena(const void* ptr) const
    {
        return reinterpret_cast<uintptr_t>(ptr) - reinterpret_cast<uintptr_t>(m_Arena) < m_ArenaSize;
    }
    char* ArenaEnd() const { return m_Arena + m_ArenaSize; }
    // A block at the arena's top; when it does not fit, an overflow block
    // from the heap, or null when overflow is false.
    void* AllocateBlock(size_t size, size_t alignment, bool overflow);
    void* AllocateOverflow(size_t total, size_t alignment);
    // Pops the newest block and every flagged block below it.
    void PopLast();
    void* ReallocateOverflow(void* ptr, size_t size, size_t alignment);
    // Makes ptr (null: none) the newest block and sets the top from it.
    void SetNewest(char* ptr)
    {
        m_LastAllocation = ptr;
        m_Top = ptr != nullptr ? reinterpret_cast<uintptr_t>(ptr) + (HeaderOf(ptr)->sizeAndFlag >> 1)
                               : reinterpret_cast<uintptr_t>(m_Arena);
    }

    char* m_Arena;
    size_t m_ArenaSize;
    char* m_LastAllocation;
    // Where the newest block's bytes end (the arena's start when there is
    // none), kept so that an allocation does not read the newest header.
    uintptr_t m_Top;
};

// The common paths are inline: temp memory is taken and given back on hot
// paths all over the engine (see bench/Runtime/Core/Allocator). Always inlined, so
// that the arena-only path keeps no call to the overflow.
inline __attribute__((always_inline)) void* StackAllocator::AllocateBlock(size_t size, size_t alignment, bool overflow)
{
    if (alignment < 8)
        alignment = 8;
    if (size > kMaxRequest || alignment > kMaxRequest)
        return nullptr;
    uintptr_t start = AlignUp(m_Top, alignment);
    size_t headerRoom = AlignUp(kHeaderSize, alignment);
    size_t total = AlignUp(size + headerRoom, alignment);
    uintptr_t arenaEnd = reinterpret_cast<uintptr_t>(ArenaEnd());
    char* raw;
    if (start >= reinterpret_cast<uintptr_t>(m_Arena) && start <= arenaEnd && total < arenaEnd - start)
        raw = reinterpret_cast<char*>(start);
    else
    {
        if (!overflow)
            return nullptr;
        raw = static_cast<char*>(AllocateOverflow(total, alignment));
        if (raw == nullptr)
            return nullptr;
    }
    char* ptr = raw + headerRoom;
    Header* header = HeaderOf(ptr);
    header->sizeAndFlag = size << 1;
    header->previous = m_LastAllocation;
    header->raw = raw;
    m_LastAllocation = ptr;
    m_Top = reinterpret_cast<uintptr_t>(ptr) + size;
    AccountAllocation(size, kHeaderSize);
    return ptr;
}

inline void* StackAllocator::AllocateInArena(size_t size, size_t alignment)
{
    return AllocateBlock(size, alignment, false);
}

inline bool StackAllocator::DeallocateNewest(void* ptr)
{
    if (ptr != m_LastAllocation || ptr == nullptr || !InArena(ptr))
        return false;
    Header* header = HeaderOf(ptr);
    char* previous = header->previous;
    if ((header->sizeAndFlag & kFreedFlag) != 0 ||
        (previous != nullptr && (HeaderOf(previous)->sizeAndFlag & kFreedFlag) != 0))
        return false;
    AccountDeallocation(header->sizeAndFlag >> 1, kHeaderSize);
    SetNewest(previous);
    return true;
}

inline void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    return AllocateBlock(size, alignment, true);
}

inline void StackAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    Header* header = HeaderOf(ptr);
    if ((header->sizeAndFlag & kFreedFlag) == 0)
        AccountDeallocation(header->sizeAndFlag >> 1, kHeaderSize);
    if (ptr != m_LastAllocation)
    {
        header->sizeAndFlag |= kFreedFlag;
        return;
    }
    char* previous = header->previous;
    if (InArena(ptr) && (previous == nullptr || (HeaderOf(previous)->sizeAndFlag & kFreedFlag) == 0))
    {
        SetNewest(previous);
        return;
    }
    PopLast();
}

inline bool StackAllocator::Contains(const void* ptr)
{
    if (m_LastAllocation == nullptr)
        return false;
    if (InArena(ptr))
        return true;
    // Overflow blocks only ever sit on top of the chain.
    for (char* block = m_LastAllocation; block != nullptr && !InArena(block); block = HeaderOf(block)->previous)
        if (block == ptr)
            return true;
    return false;
}
