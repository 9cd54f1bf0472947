/*
 * Hands out heap blocks that describe themselves, so the user pointer alone leads back to the
 * low-level block. Allocate gets raw memory, places the header and registers the block; Deallocate
 * reads the header, unregisters and frees. Calls that obtain or free the blocks run outside the
 * mutex, which covers the live-block bitmap and the counters. The order of registering and freeing
 * therefore matters, as an address can be reused as soon as it is freed.
 */
#include "Runtime/Allocator/DefaultAllocator.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

#include <cstdint>
#include <cstring>

namespace
{
const size_t kHeaderSize = 8;
const uint16_t kHeaderTag = 0xDF;

inline bool IsValidAlignment(size_t alignment, size_t maxAlignment)
{
    // Clearing the lowest set bit of a power of two leaves 0: 16 & 15 is 0, but 24 & 23 is 16.
    // Zero would pass that test, so it is refused apart.
    return alignment != 0 && alignment <= maxAlignment && (alignment & (alignment - 1)) == 0;
}

// Of a power of two.
inline unsigned Log2(size_t value)
{
    // The builtin is undefined for 0, so alignments are validated before they get here.
    return (unsigned)__builtin_ctzll(value);
}

// Header room plus the worst-case padding.
inline size_t BlockOverhead(size_t alignment)
{
    // For alignment 16 that is 23 bytes: up to 15 of padding and 8 of header.
    return alignment + kHeaderSize - 1;
}

// (alignment - (raw + 8) mod alignment) mod alignment, for a power of two.
inline size_t PaddingFor(const char* raw, size_t alignment)
{
    // With alignment 16, raw 0x1008 needs none, as the data lands on 0x1010; raw 0x1000 needs 8 to
    // reach the same address.
    return (size_t)(0 - (reinterpret_cast<uintptr_t>(raw) + kHeaderSize)) & (alignment - 1);
}
} // namespace

template<class LowLevel>
OrrexDefaultAllocator<LowLevel>::OrrexDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

template<class LowLevel>
typename OrrexDefaultAllocator<LowLevel>::BlockInfo OrrexDefaultAllocator<LowLevel>::ReadHeader(const void* ptr)
{
    const char* header = static_cast<const char*>(ptr) - kHeaderSize;
    uint16_t words[4];
    memcpy(words, header, sizeof(words));
    BlockInfo info;
    // A size of 100000 is 3 * 32768 + 1696: word 1 holds 3, and word 0 holds 1696 shifted left by
    // one, 3392, plus the padded bit.
    info.size = (size_t)words[1] << 15 | (size_t)(words[0] >> 1);
    info.alignment = size_t(1) << (words[3] & 0xF);
    info.padding = 0;
    if (words[0] & 1)
    {
        uint16_t padding;
        memcpy(&padding, header - sizeof(padding), sizeof(padding));
        info.padding = padding;
    }
    info.raw = const_cast<char*>(header) - info.padding;
    return info;
}

template<class LowLevel>
void* OrrexDefaultAllocator<LowLevel>::WriteHeader(char* raw, size_t size, size_t alignment)
{
    size_t padding = PaddingFor(raw, alignment);
    char* header = raw + padding;
    uint16_t words[4];
    words[0] = (uint16_t)((size & 0x7FFF) << 1 | (padding != 0 ? 1 : 0));
    // kMaxBlockSize just fits: 0x7FFFFFFF >> 15 is 0xFFFF.
    words[1] = (uint16_t)(size >> 15);
    words[2] = (uint16_t)m_AllocatorIdentifier;
    words[3] = (uint16_t)(Log2(alignment) | kHeaderTag << 4);
    memcpy(header, words, sizeof(words));
    // The count takes two bytes of the padding, so a non-zero padding must be at least 2, as it is
    // for any even raw address.
    if (padding != 0)
    {
        uint16_t count = (uint16_t)padding;
        memcpy(header - sizeof(count), &count, sizeof(count));
    }
    return header + kHeaderSize;
}

template<class LowLevel>
bool OrrexDefaultAllocator<LowLevel>::Register(void* ptr, size_t size, size_t alignment)
{
    MutexAutoLock lock(m_Mutex);
    // The bit comes first, so a failure leaves the counters untouched.
    if (!m_LiveBlocks.Set(ptr))
        return false;
    AccountAllocation(size, BlockOverhead(alignment));
    return true;
}

template<class LowLevel>
void OrrexDefaultAllocator<LowLevel>::Unregister(void* ptr, size_t size, size_t alignment)
{
    MutexAutoLock lock(m_Mutex);
    AccountDeallocation(size, BlockOverhead(alignment));
    m_LiveBlocks.Clear(ptr);
}

template<class LowLevel>
void* OrrexDefaultAllocator<LowLevel>::Allocate(size_t size, size_t alignment)
{
    // The size limit also keeps the sum below from overflowing, as the overhead is at most 32775.
    if (size == 0 || size > kMaxBlockSize || !IsValidAlignment(alignment, kMaxAlignment))
        return nullptr;
    char* raw = static_cast<char*>(LowLevel::Malloc(size + BlockOverhead(alignment)));
    if (raw == nullptr)
        return nullptr;
    void* ptr = WriteHeader(raw, size, alignment);
    if (!Register(ptr, size, alignment))
    {
        // Without its bit the block would be unknown to Contains and TryDeallocate, so it is given
        // back.
        LowLevel::Free(raw);
        return nullptr;
    }
    return ptr;
}

template<class LowLevel>
void OrrexDefaultAllocator<LowLevel>::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    // ptr must be a live block of this allocator, as the header is read without asking the bitmap.
    // Unregistering comes before the free: afterwards another thread could get the same address,
    // and a late clear would wipe its bit.
    BlockInfo info = ReadHeader(ptr);
    Unregister(ptr, info.size, info.alignment);
    LowLevel::Free(info.raw);
}

template<class LowLevel>
bool OrrexDefaultAllocator<LowLevel>::TryDeallocate(void* ptr)
{
    BlockInfo info;
    {
        MutexAutoLock lock(m_Mutex);
        // Tested before the header is read, since the bytes before a foreign pointer need not be
        // one. Test and clear share one hold of the lock, so of two racing calls only one frees
        // the block.
        if (!m_LiveBlocks.Test(ptr))
            return false;
        info = ReadHeader(ptr);
        AccountDeallocation(info.size, BlockOverhead(info.alignment));
        m_LiveBlocks.Clear(ptr);
    }
    LowLevel::Free(info.raw);
    return true;
}

template<class LowLevel>
void* OrrexDefaultAllocator<LowLevel>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    if (size > kMaxBlockSize || !IsValidAlignment(alignment, kMaxAlignment))
        return nullptr;

    BlockInfo old = ReadHeader(ptr);
    if (old.alignment != alignment)
    {
        // The padding rule differs, so the data cannot stay where realloc
        // would leave it: move it by hand.
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, ptr, size < old.size ? size : old.size);
        Deallocate(ptr);
        return moved;
    }

    // Unregistered first, so that this allocator handing out the old address
    // again cannot collide with the old bit.
    Unregister(ptr, old.size, alignment);
    char* raw = static_cast<char*>(LowLevel::Realloc(old.raw, size + BlockOverhead(alignment)));
    if (raw == nullptr)
    {
        // The old block survives a failed realloc, so its bit and counters are put back.
        Register(ptr, old.size, alignment);
        return nullptr;
    }
    // The new address may need other padding: going from 8 to 0 moves the data down 8 bytes, with
    // overlap, hence memmove. This must precede WriteHeader, which could overwrite data still at
    // its old place.
    size_t padding = PaddingFor(raw, alignment);
    if (padding != old.padding)
        memmove(raw + padding + kHeaderSize, raw + old.padding + kHeaderSize, size < old.size ? size : old.size);
    void* moved = WriteHeader(raw, size, alignment);
    // Only fails when the bitmap cannot get a node; the block then stays
    // usable but unowned.
    Register(moved, size, alignment);
    return moved;
}

template<class LowLevel>
bool OrrexDefaultAllocator<LowLevel>::Contains(const void* ptr)
{
    MutexAutoLock lock(m_Mutex);
    return m_LiveBlocks.Test(ptr);
}

template<class LowLevel>
size_t OrrexDefaultAllocator<LowLevel>::GetBlockSize(const void* ptr)
{
    // Takes no lock, so the caller must keep the block alive and not reallocate it meanwhile.
    return ReadHeader(ptr).size;
}

template<class LowLevel>
size_t OrrexDefaultAllocator<LowLevel>::GetAllocatedBytes() const
{
    MutexAutoLock lock(m_Mutex);
    return m_AllocatedBytes;
}

template<class LowLevel>
size_t OrrexDefaultAllocator<LowLevel>::GetUsedBytesWithOverhead() const
{
    MutexAutoLock lock(m_Mutex);
    return m_AllocatedBytes + m_OverheadBytes + m_LiveBlocks.GetNodeBytes();
}

template<class LowLevel>
size_t OrrexDefaultAllocator<LowLevel>::GetReservedBytes() const
{
    MutexAutoLock lock(m_Mutex);
    return m_ReservedBytes;
}

template<class LowLevel>
size_t OrrexDefaultAllocator<LowLevel>::GetPeakAllocatedBytes() const
{
    MutexAutoLock lock(m_Mutex);
    return m_PeakAllocatedBytes;
}

// The method bodies are in this .cpp, so another low-level layer needs its own instantiation here
// to link.
template class OrrexDefaultAllocator<LowLevelAllocator>;
