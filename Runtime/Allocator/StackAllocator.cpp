/*
 * Serves temporary memory by moving a top position through one arena, and falls back to the
 * labelled heap when the arena has no room. The newest block, m_LastAllocation, heads a chain
 * through the block headers, and the top is worked out from its address and size instead of being
 * stored. Deallocate pops that block or flags an older one, and PopLast removes flagged blocks
 * once they reach the top. The newest block is therefore never a flagged one, and Reallocate has
 * to repair the chain when it moves an overflow block.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdint>
#include <cstring>

namespace
{
const size_t kFreedFlag = 1;
// Keeps every size computation below far from overflow.
const size_t kMaxRequest = SIZE_MAX / 4;

inline size_t NormalizeAlignment(size_t alignment)
{
    return alignment < 8 ? 8 : alignment;
}

// Needs a power of two: with alignment 16, 100 becomes 115 & ~15 = 112.
inline uintptr_t AlignUp(uintptr_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(uintptr_t)(alignment - 1);
}

inline size_t SizeOf(size_t sizeAndFlag)
{
    return sizeAndFlag >> 1;
}
} // namespace

StackAllocator::StackAllocator(size_t arenaSize, const char* name)
    : BaseAllocator(name), m_Arena(static_cast<char*>(LowLevelAllocator::Malloc(arenaSize))), m_ArenaSize(0), m_LastAllocation(nullptr)
{
    // If the arena could not be obtained, its size stays 0 and requests go to the heap.
    if (m_Arena != nullptr)
        m_ArenaSize = arenaSize;
    m_ReservedBytes = m_ArenaSize;
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Arena);
}

StackAllocator::Header* StackAllocator::HeaderOf(const void* ptr)
{
    return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(ptr)) - kHeaderSize);
}

bool StackAllocator::InArena(const void* ptr) const
{
    const char* p = static_cast<const char*>(ptr);
    return m_Arena != nullptr && p >= m_Arena && p < ArenaEnd();
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    alignment = NormalizeAlignment(alignment);
    if (size > kMaxRequest || alignment > kMaxRequest)
        return nullptr;

    uintptr_t top = m_LastAllocation != nullptr ? reinterpret_cast<uintptr_t>(m_LastAllocation) + SizeOf(HeaderOf(m_LastAllocation)->sizeAndFlag)
                                                : reinterpret_cast<uintptr_t>(m_Arena);
    uintptr_t start = AlignUp(top, alignment);
    // The room ahead of the user pointer is a multiple of the alignment, so ptr is aligned when
    // raw is, and the header fills its last 24 bytes. At alignment 16 a 100-byte request has 32
    // bytes of room and a total of 132 rounded up to 144.
    size_t headerRoom = AlignUp(kHeaderSize, alignment);
    size_t total = AlignUp(size + headerRoom, alignment);

    uintptr_t arenaStart = reinterpret_cast<uintptr_t>(m_Arena);
    uintptr_t arenaEnd = reinterpret_cast<uintptr_t>(ArenaEnd());
    char* raw;
    // A start outside the arena, as when an overflow block is the newest, sends the request to the
    // heap too. The >= leaves at least one byte free at the end, so even a zero-size block has a
    // user pointer below ArenaEnd and passes InArena.
    if (m_Arena == nullptr || start < arenaStart || start > arenaEnd || total >= arenaEnd - start)
    {
        raw = static_cast<char*>(MallocLabeled(total, alignment, kMemTempOverflow, kAllocateOptionNone, __FILE__, __LINE__));
        if (raw == nullptr)
            return nullptr;
    }
    else
        raw = reinterpret_cast<char*>(start);

    char* ptr = raw + headerRoom;
    Header* header = HeaderOf(ptr);
    // The cap at kMaxRequest guarantees that the shift loses no bits.
    header->sizeAndFlag = size << 1;
    header->previous = m_LastAllocation;
    header->raw = raw;
    m_LastAllocation = ptr;
    AccountAllocation(size, kHeaderSize);
    return ptr;
}

void StackAllocator::PopLast()
{
    for (;;)
    {
        char* ptr = m_LastAllocation;
        Header* header = HeaderOf(ptr);
        // Read before the block is freed, because the header lives inside it.
        m_LastAllocation = header->previous;
        if (!InArena(ptr))
            FreeLabeled(header->raw, kMemTempOverflow);
        if (m_LastAllocation == nullptr || (HeaderOf(m_LastAllocation)->sizeAndFlag & kFreedFlag) == 0)
            return;
    }
}

void StackAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    Header* header = HeaderOf(ptr);
    // Accounting is done at the time of the free, so PopLast does not repeat it for flagged
    // blocks.
    if ((header->sizeAndFlag & kFreedFlag) == 0)
        AccountDeallocation(SizeOf(header->sizeAndFlag), kHeaderSize);
    if (ptr != m_LastAllocation)
    {
        header->sizeAndFlag |= kFreedFlag;
        return;
    }
    PopLast();
}

void* StackAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    alignment = NormalizeAlignment(alignment);
    if (size > kMaxRequest || alignment > kMaxRequest)
        return nullptr;

    Header* header = HeaderOf(ptr);
    size_t oldSize = SizeOf(header->sizeAndFlag);
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);

    if (ptr == m_LastAllocation && InArena(ptr) && address % alignment == 0)
    {
        uintptr_t oldEnd = AlignUp(address + oldSize, alignment);
        uintptr_t arenaEnd = reinterpret_cast<uintptr_t>(ArenaEnd());
        // Rounding the old end up makes this limit slightly strict. At offset 32 of a 16-aligned
        // 1024-byte arena, 100 old bytes end at 144, so the new size must be below 100 + 880 =
        // 980.
        if (oldEnd <= arenaEnd && size < oldSize + (arenaEnd - oldEnd))
        {
            header->sizeAndFlag = size << 1;
            AccountDeallocation(oldSize, kHeaderSize);
            AccountAllocation(size, kHeaderSize);
            return ptr;
        }
    }

    size_t headerRoom = AlignUp(kHeaderSize, alignment);
    bool sameHeaderRoom = static_cast<size_t>(static_cast<char*>(ptr) - header->raw) == headerRoom;
    // realloc keeps bytes at their offset from raw, so a changed header room would misplace the
    // data, and such a block is copied instead. So is an arena block, which is not a heap block of
    // its own.
    if (InArena(ptr) || !sameHeaderRoom)
    {
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, ptr, size < oldSize ? size : oldSize);
        // The copy is the newest block by now, so the old one is just flagged and its space
        // returns when the blocks above it are popped.
        Deallocate(ptr);
        return moved;
    }

    // An overflow block: resize it on the heap and relink the chain.
    size_t total = AlignUp(size + headerRoom, alignment);
    char* raw = static_cast<char*>(ReallocLabeled(header->raw, total, alignment, kMemTempOverflow, kAllocateOptionNone, __FILE__, __LINE__));
    if (raw == nullptr)
        return nullptr;
    char* moved = raw + headerRoom;
    Header* movedHeader = HeaderOf(moved);
    // realloc carried the old header along, so previous is still right, while raw and the size
    // need new values.
    movedHeader->raw = raw;
    movedHeader->sizeAndFlag = size << 1;
    if (ptr == m_LastAllocation)
        m_LastAllocation = moved;
    else
    {
        char* newer = m_LastAllocation;
        // The search stops at the block above the moved one, so the old address is compared but
        // not dereferenced.
        while (newer != nullptr && HeaderOf(newer)->previous != ptr)
            newer = HeaderOf(newer)->previous;
        if (newer != nullptr)
            HeaderOf(newer)->previous = moved;
        else
            FatalErrorString("Allocation no found in temp allocation list");
    }
    AccountDeallocation(oldSize, kHeaderSize);
    AccountAllocation(size, kHeaderSize);
    return moved;
}

bool StackAllocator::Contains(const void* ptr)
{
    if (m_LastAllocation == nullptr)
        return false;
    // This is a range test: an arena address counts as contained whether or not a block starts
    // there.
    if (InArena(ptr))
        return true;
    // Overflow blocks only ever sit on top of the chain.
    for (char* block = m_LastAllocation; block != nullptr && !InArena(block); block = HeaderOf(block)->previous)
        if (block == ptr)
            return true;
    return false;
}

size_t StackAllocator::GetBlockSize(const void* ptr)
{
    return SizeOf(HeaderOf(ptr)->sizeAndFlag);
}
