/*
 * Holds the less common paths of the temp stack: set-up, overflow to the heap, popping of blocks
 * freed out of order, and resizing. Blocks in the arena and on the heap share one chain through
 * their headers, and m_Top follows the newest of them. Changes to the newest block therefore go
 * through SetNewest, after its header has been written.
 */
#include "Runtime/Core/Allocator/StackAllocator.h"

#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstring>

StackAllocator::StackAllocator(size_t arenaSize, const char* name)
    : BaseAllocator(name), m_Arena(static_cast<char*>(LowLevelAllocator::Malloc(arenaSize))), m_ArenaSize(0), m_LastAllocation(nullptr),
      m_Top(reinterpret_cast<uintptr_t>(m_Arena))
{
    // Without an arena the size stays 0, so InArena is false for all pointers and requests go to
    // the overflow heap.
    if (m_Arena != nullptr)
        m_ArenaSize = arenaSize;
    m_ReservedBytes = m_ArenaSize;
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Arena);
}

void* StackAllocator::AllocateOverflow(size_t total, size_t alignment)
{
    return MallocLabeled(total, alignment, kMemTempOverflow, kAllocateOptionNone, __FILE__, __LINE__);
}

// Needs at least one block in the chain. With A live, B flagged and C newest, it pops C and B and
// stops at A. The byte counts are left alone, as Deallocate adjusted them when each block was
// freed.
void StackAllocator::PopLast()
{
    for (;;)
    {
        char* ptr = m_LastAllocation;
        Header* header = HeaderOf(ptr);
        // Done before the release below, because the header lies in the memory being freed.
        SetNewest(header->previous);
        if (!InArena(ptr))
            FreeLabeled(header->raw, kMemTempOverflow);
        if (m_LastAllocation == nullptr || (HeaderOf(m_LastAllocation)->sizeAndFlag & kFreedFlag) == 0)
            return;
    }
}

void* StackAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    if (alignment < 8)
        alignment = 8;
    if (size > kMaxRequest || alignment > kMaxRequest)
        return nullptr;

    Header* header = HeaderOf(ptr);
    size_t oldSize = header->sizeAndFlag >> 1;
    uintptr_t address = reinterpret_cast<uintptr_t>(ptr);

    if (ptr == m_LastAllocation && InArena(ptr) && address % alignment == 0)
    {
        uintptr_t oldEnd = AlignUp(address + oldSize, alignment);
        uintptr_t arenaEnd = reinterpret_cast<uintptr_t>(ArenaEnd());
        // With oldSize 100, alignment 16 and an aligned address, the old end rounds up to 112. If
        // 1000 bytes follow it, sizes below 1100 are resized in place.
        if (oldEnd <= arenaEnd && size < oldSize + (arenaEnd - oldEnd))
        {
            header->sizeAndFlag = size << 1;
            // Same block, but its new size moves m_Top.
            SetNewest(m_LastAllocation);
            AccountDeallocation(oldSize, kHeaderSize);
            AccountAllocation(size, kHeaderSize);
            return ptr;
        }
    }

    size_t headerRoom = AlignUp(kHeaderSize, alignment);
    // A heap resize keeps bytes at their offset from raw, so the header room must not change.
    // Going from alignment 16 to 64 moves it from 32 to 64 bytes, which takes the copy below.
    bool sameHeaderRoom = static_cast<size_t>(static_cast<char*>(ptr) - header->raw) == headerRoom;
    if (!InArena(ptr) && sameHeaderRoom)
        return ReallocateOverflow(ptr, size, alignment);

    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, size < oldSize ? size : oldSize);
    // The new block is now the newest, so the old one is only flagged and keeps its space until
    // the blocks above it go.
    Deallocate(ptr);
    return moved;
}

// Resizes an overflow block on the heap and relinks the chain to it.
void* StackAllocator::ReallocateOverflow(void* ptr, size_t size, size_t alignment)
{
    Header* header = HeaderOf(ptr);
    size_t oldSize = header->sizeAndFlag >> 1;
    size_t headerRoom = AlignUp(kHeaderSize, alignment);
    size_t total = AlignUp(size + headerRoom, alignment);
    char* raw = static_cast<char*>(ReallocLabeled(header->raw, total, alignment, kMemTempOverflow, kAllocateOptionNone, __FILE__, __LINE__));
    if (raw == nullptr)
        return nullptr;
    char* moved = raw + headerRoom;
    Header* movedHeader = HeaderOf(moved);
    // The block may have moved, so raw is set again; previous came along with the copied bytes.
    movedHeader->raw = raw;
    movedHeader->sizeAndFlag = size << 1;
    if (ptr == m_LastAllocation)
        SetNewest(moved);
    else
    {
        // The chain links only downwards, so the block above is found by walking from the newest;
        // ptr is just compared here, as its memory may be gone.
        char* newer = m_LastAllocation;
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
