/*
 * Serves requests along two routes. Small ones take a block from a size-class pool, through the
 * calling thread's cache when there is one; the others get a low-level block with a header and a
 * bit in the live-block bitmap. Calls that receive a pointer ask the pool first and turn to the
 * bitmap or header only when it does not own the address. A pooled block is live while its entry
 * in the chunk's size table is non-zero. Counters are split between the allocator's fields and the
 * thread caches, so totals add both under the mutex.
 */
#include "Runtime/Core/Allocator/DefaultAllocator.h"

#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/ThreadBlockCache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
const size_t kHeaderSize = 8;
const uint16_t kHeaderTag = 0xDF;

inline bool IsValidAlignment(size_t alignment, size_t maxAlignment)
{
    // Zero needs its own test: 0 & (0 - 1) is 0 and would pass as a power of two.
    return alignment != 0 && alignment <= maxAlignment && (alignment & (alignment - 1)) == 0;
}

// Of a power of two.
inline unsigned Log2(size_t value)
{
    return (unsigned)__builtin_ctzll(value);
}

// Header room plus the worst-case padding.
inline size_t BlockOverhead(size_t alignment)
{
    // For alignment 16 this is 23: at most 15 bytes of padding plus the 8 of the header.
    // Accounting uses this worst case too, so a free subtracts what the allocation added, whatever
    // the real padding was.
    return alignment + kHeaderSize - 1;
}

// (alignment - (raw + 8) mod alignment) mod alignment, for a power of two.
inline size_t PaddingFor(const char* raw, size_t alignment)
{
    // With alignment 32 and raw ending in 0x10, raw + 8 is 24 past a boundary, so the padding is 8
    // and the user data starts at raw + 16, a multiple of 32.
    return (size_t)(0 - (reinterpret_cast<uintptr_t>(raw) + kHeaderSize)) & (alignment - 1);
}
} // namespace

template<class LowLevel>
OrrexDefaultAllocator<LowLevel>::OrrexDefaultAllocator(const char* name)
    : BaseAllocator(name), m_PoolsEnabled(SmallBlockPoolsEnabled()), m_CacheSlot(-1), m_Caches(nullptr)
{
}

template<class LowLevel>
OrrexDefaultAllocator<LowLevel>::~OrrexDefaultAllocator()
{
    if (m_CacheSlot >= 0)
        ReleaseThreadCacheSlot(m_CacheSlot);
    MutexAutoLock lock(m_Mutex);
    // Blocks still in the caches are not handed back one by one; they lie in the pool's chunks,
    // which go with the pool.
    while (ThreadBlockCache* cache = m_Caches)
    {
        m_Caches = cache->next;
        cache->~ThreadBlockCache();
        free(cache);
    }
}

template<class LowLevel>
void OrrexDefaultAllocator<LowLevel>::EnableThreadCaches()
{
    // A second call keeps the slot already held. With pools off none is taken, since only pooled
    // blocks pass through caches.
    if (m_PoolsEnabled && m_CacheSlot < 0)
        m_CacheSlot = AcquireThreadCacheSlot(this, m_AllocatorIdentifier, &ReleaseThreadCache);
}

template<class LowLevel>
ThreadBlockCache* OrrexDefaultAllocator<LowLevel>::ThreadCache()
{
    if (m_CacheSlot < 0)
        return nullptr;
    const ThreadCacheSlot& slot = t_ThreadCacheSlots[m_CacheSlot];
    // A slot index can pass from a dead allocator to a new one while this thread's entry still
    // names the old owner. Identifiers come from a rising counter, so the comparison exposes such
    // an entry.
    if (slot.ownerIdentifier == m_AllocatorIdentifier)
        return slot.cache;
    return MakeThreadCache();
}

template<class LowLevel>
ThreadBlockCache* OrrexDefaultAllocator<LowLevel>::MakeThreadCache()
{
    // Null here, as after a failed calloc, is no error: callers then work on the pool directly
    // under the mutex.
    if (!WatchThreadEnd())
        return nullptr;
    // Taken from the C heap, so making a cache neither re-enters Allocate nor shows in this
    // allocator's counters.
    void* memory = calloc(1, sizeof(ThreadBlockCache));
    if (memory == nullptr)
        return nullptr;
    ThreadBlockCache* cache = new (memory) ThreadBlockCache();
    {
        MutexAutoLock lock(m_Mutex);
        cache->next = m_Caches;
        cache->previous = nullptr;
        if (m_Caches != nullptr)
            m_Caches->previous = cache;
        m_Caches = cache;
    }
    // A slot left by a dead allocator held a cache it has freed already.
    ThreadCacheSlot& slot = t_ThreadCacheSlots[m_CacheSlot];
    slot.ownerIdentifier = m_AllocatorIdentifier;
    slot.cache = cache;
    return cache;
}

// Handed to AcquireThreadCacheSlot as a callback, hence static with an untyped owner. Returning
// the blocks, adding the cache's counters to the allocator's and unlinking it happen under one
// lock; otherwise a concurrent total could miss the cache's share or count it twice.
template<class LowLevel>
void OrrexDefaultAllocator<LowLevel>::ReleaseThreadCache(void* owner, ThreadBlockCache* cache)
{
    OrrexDefaultAllocator& allocator = *static_cast<OrrexDefaultAllocator*>(owner);
    MutexAutoLock lock(allocator.m_Mutex);
    for (int sizeClass = 0; sizeClass < SmallBlockPool::kClassCount; ++sizeClass)
        allocator.ReturnCachedBlocks(*cache, sizeClass, cache->counts[sizeClass]);
    allocator.m_AllocatedBytes += size_t(cache->allocatedBytes.load(std::memory_order_relaxed));
    allocator.m_OverheadBytes += size_t(cache->overheadBytes.load(std::memory_order_relaxed));
    allocator.m_NumAllocations += unsigned(cache->allocations.load(std::memory_order_relaxed));
    if (cache->previous != nullptr)
        cache->previous->next = cache->next;
    else
        allocator.m_Caches = cache->next;
    if (cache->next != nullptr)
        cache->next->previous = cache->previous;
    cache->~ThreadBlockCache();
    free(cache);
}

// Mutex held. The first count blocks of the class's list go to the pool.
template<class LowLevel>
void OrrexDefaultAllocator<LowLevel>::ReturnCachedBlocks(ThreadBlockCache& cache, int sizeClass, uint32_t count)
{
    if (count == 0)
        return;
    void* head = cache.heads[sizeClass];
    void* tail = head;
    // The list must hold at least count blocks, or the walk runs off its end. For A, B, C, D and a
    // count of 2, tail stops at B, C becomes the new head and the pool gets A to B.
    for (uint32_t i = 1; i < count; ++i)
        tail = *static_cast<void**>(tail);
    cache.heads[sizeClass] = *static_cast<void**>(tail);
    cache.counts[sizeClass] -= count;
    m_Pool.Give(sizeClass, head, tail, count);
}

template<class LowLevel>
void OrrexDefaultAllocator<LowLevel>::AccountSmall(ThreadBlockCache* cache, int64_t size, int64_t overhead,
                                                   int64_t allocations)
{
    if (cache != nullptr)
    {
        cache->Account(size, overhead, allocations);
        return;
    }
    MutexAutoLock lock(m_Mutex);
    // Frees pass negative amounts. The casts wrap, and the unsigned sum still comes out right: 100
    // + size_t(-40) is 60.
    m_AllocatedBytes += size_t(size);
    m_OverheadBytes += size_t(overhead);
    m_NumAllocations += unsigned(allocations);
    UpdatePeakLocked();
}

template<class LowLevel>
typename OrrexDefaultAllocator<LowLevel>::Totals OrrexDefaultAllocator<LowLevel>::TotalsLocked() const
{
    Totals totals{m_AllocatedBytes, m_OverheadBytes, m_NumAllocations};
    for (const ThreadBlockCache* cache = m_Caches; cache != nullptr; cache = cache->next)
    {
        // Owning threads change these counters without the mutex, hence the atomic loads. One
        // cache's share can be negative, when its thread frees blocks that another allocated; only
        // the sum over all parts is meaningful.
        totals.allocated += size_t(cache->allocatedBytes.load(std::memory_order_relaxed));
        totals.overhead += size_t(cache->overheadBytes.load(std::memory_order_relaxed));
        totals.allocations += unsigned(cache->allocations.load(std::memory_order_relaxed));
    }
    return totals;
}

template<class LowLevel>
void OrrexDefaultAllocator<LowLevel>::UpdatePeakLocked()
{
    const size_t allocated = TotalsLocked().allocated;
    if (allocated > m_PeakAllocatedBytes)
        m_PeakAllocatedBytes = allocated;
}

template<class LowLevel>
void* OrrexDefaultAllocator<LowLevel>::AllocateSmall(size_t size)
{
    const int sizeClass = SmallBlockPool::ClassOf(size);
    ThreadBlockCache* cache = ThreadCache();
    void* block;
    if (cache != nullptr && cache->heads[sizeClass] != nullptr)
    {
        block = cache->heads[sizeClass];
        cache->heads[sizeClass] = *static_cast<void**>(block);
        --cache->counts[sizeClass];
    }
    else
    {
        MutexAutoLock lock(m_Mutex);
        // With a cache, a whole run is fetched so that the next allocations of this class need no
        // lock; without one there is nowhere to keep spare blocks.
        const uint32_t wanted = cache != nullptr ? kCacheRun : 1;
        void* run = nullptr;
        const uint32_t taken = uint32_t(m_Pool.Take(sizeClass, wanted, &run));
        if (taken == 0)
            return nullptr;
        block = run;
        if (cache != nullptr)
        {
            // The cache's list for this class is empty on this path, so overwriting its head loses
            // nothing. The first block goes to the caller and the rest stay: a run of 8 would
            // leave 7.
            cache->heads[sizeClass] = *static_cast<void**>(run);
            cache->counts[sizeClass] = taken - 1;
        }
        UpdatePeakLocked();
    }
    SmallBlockChunk* chunk = SmallBlockPool::ChunkOf(block);
    // This entry marks the block as live, which is why Allocate must turn away size 0 beforehand.
    chunk->Sizes()[chunk->BlockIndex(block)] = uint16_t(size);
    AccountSmall(cache, int64_t(size), int64_t(chunk->stride - size), 1);
    return block;
}

template<class LowLevel>
void OrrexDefaultAllocator<LowLevel>::DeallocateSmall(SmallBlockChunk& chunk, int index)
{
    uint16_t& size = chunk.Sizes()[index];
    const int64_t bytes = size;
    // The size is copied out first because the reference points into the table. From here on
    // Contains answers false and a repeated Deallocate does nothing.
    size = 0;
    void* block = chunk.Block(uint32_t(index));
    const int sizeClass = chunk.sizeClass;
    ThreadBlockCache* cache = ThreadCache();
    AccountSmall(cache, -bytes, -(int64_t(chunk.stride) - bytes), -1);
    if (cache == nullptr)
    {
        MutexAutoLock lock(m_Mutex);
        m_Pool.Give(sizeClass, block, block, 1);
        return;
    }
    *static_cast<void**>(block) = cache->heads[sizeClass];
    // The free list runs through the blocks themselves, so the first bytes of the user's data are
    // gone now. The block joins the freeing thread's cache, whichever thread allocated it.
    cache->heads[sizeClass] = block;
    // DeallocateToThreadCache refuses once a list holds 64 blocks, so the 65th arrives here and
    // sends a run back to the pool.
    if (++cache->counts[sizeClass] > kCacheLimit)
    {
        MutexAutoLock lock(m_Mutex);
        ReturnCachedBlocks(*cache, sizeClass, kCacheRun);
        UpdatePeakLocked();
    }
}

template<class LowLevel>
void* OrrexDefaultAllocator<LowLevel>::ReallocateSmall(SmallBlockChunk& chunk, int index, void* ptr, size_t size,
                                                       size_t alignment)
{
    if (size > kMaxBlockSize || !IsValidAlignment(alignment, kMaxAlignment))
        return nullptr;
    uint16_t& stored = chunk.Sizes()[index];
    const size_t oldSize = stored;
    // The same size class keeps the block.
    if (SmallBlockPool::Serves(size, alignment) && SmallBlockPool::ClassOf(size) == chunk.sizeClass)
    {
        stored = uint16_t(size);
        // Within one class the slack shrinks by what the size gains: growing from 20 to 30 bytes
        // adds 10 allocated bytes, takes 10 from the overhead and leaves the block count alone.
        const int64_t change = int64_t(size) - int64_t(oldSize);
        AccountSmall(ThreadCache(), change, -change, 0);
        return ptr;
    }
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    // Copy before freeing: DeallocateSmall writes a list link into the old block. If Allocate
    // failed above, the old block is still untouched.
    memcpy(moved, ptr, size < oldSize ? size : oldSize);
    DeallocateSmall(chunk, index);
    return moved;
}

template<class LowLevel>
typename OrrexDefaultAllocator<LowLevel>::BlockInfo OrrexDefaultAllocator<LowLevel>::ReadHeader(const void* ptr)
{
    const char* header = static_cast<const char*>(ptr) - kHeaderSize;
    uint16_t words[4];
    memcpy(words, header, sizeof(words));
    BlockInfo info;
    // Reverses the split made in WriteHeader: words of 3 and 3392 give 3 * 32768 + 1696 = 100000.
    info.size = (size_t)words[1] << 15 | (size_t)(words[0] >> 1);
    info.alignment = size_t(1) << (words[3] & 0xF);
    info.padding = 0;
    // Without the flag the header sits at the very start of the low-level block, and the bytes
    // before it are not ours to read.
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
    // The size takes 15 bits here and 16 in the next word, 31 in all, which sets kMaxBlockSize.
    // For 100000 the low part is 1696, stored as 3392 or, when padded, 3393; the high part is 3.
    words[0] = (uint16_t)((size & 0x7FFF) << 1 | (padding != 0 ? 1 : 0));
    words[1] = (uint16_t)(size >> 15);
    words[2] = (uint16_t)m_AllocatorIdentifier;
    // Four bits hold a log2 of up to 15, hence the alignment limit of 32768. Alignment 16 gives
    // 0xDF4.
    words[3] = (uint16_t)(Log2(alignment) | kHeaderTag << 4);
    memcpy(header, words, sizeof(words));
    if (padding != 0)
    {
        // The count needs two bytes of padding, so raw must be at least 2-byte aligned; any
        // non-zero padding is then 2 or more.
        uint16_t count = (uint16_t)padding;
        memcpy(header - sizeof(count), &count, sizeof(count));
    }
    return header + kHeaderSize;
}

template<class LowLevel>
bool OrrexDefaultAllocator<LowLevel>::Register(void* ptr, size_t size, size_t alignment)
{
    MutexAutoLock lock(m_Mutex);
    if (!m_LiveBlocks.Set(ptr))
        return false;
    AccountAllocation(size, BlockOverhead(alignment));
    if (m_Caches != nullptr)
        UpdatePeakLocked();
    return true;
}

template<class LowLevel>
void OrrexDefaultAllocator<LowLevel>::Unregister(void* ptr, size_t size, size_t alignment)
{
    // Callers must do this before giving the memory back. Otherwise another thread could receive
    // the same address and set its bit, only for this call to clear it.
    MutexAutoLock lock(m_Mutex);
    AccountDeallocation(size, BlockOverhead(alignment));
    m_LiveBlocks.Clear(ptr);
}

template<class LowLevel>
void* OrrexDefaultAllocator<LowLevel>::Allocate(size_t size, size_t alignment)
{
    if (size == 0 || size > kMaxBlockSize || !IsValidAlignment(alignment, kMaxAlignment))
        return nullptr;
    // A null from the pools is final; there is no second try on the low-level route.
    if (m_PoolsEnabled && SmallBlockPool::Serves(size, alignment))
        return AllocateSmall(size);
    char* raw = static_cast<char*>(LowLevel::Malloc(size + BlockOverhead(alignment)));
    if (raw == nullptr)
        return nullptr;
    void* ptr = WriteHeader(raw, size, alignment);
    // A block missing from the bitmap would be unknown to Contains and TryDeallocate, so it is
    // given back and the request fails.
    if (!Register(ptr, size, alignment))
    {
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
    int index;
    // Pooled blocks carry no header; reading one would interpret a neighbouring block's bytes as
    // size and padding.
    if (SmallBlockChunk* chunk = m_Pool.FindBlock(ptr, &index))
    {
        if (chunk->Sizes()[index] != 0)
            DeallocateSmall(*chunk, index);
        return;
    }
    // The bitmap is not consulted, so ptr must be a live block of this allocator. For a pointer of
    // unknown origin use TryDeallocate.
    BlockInfo info = ReadHeader(ptr);
    Unregister(ptr, info.size, info.alignment);
    LowLevel::Free(info.raw);
}

template<class LowLevel>
bool OrrexDefaultAllocator<LowLevel>::TryDeallocate(void* ptr)
{
    int index;
    if (SmallBlockChunk* chunk = m_Pool.FindBlock(ptr, &index))
    {
        if (chunk->Sizes()[index] == 0)
            return false;
        DeallocateSmall(*chunk, index);
        return true;
    }
    BlockInfo info;
    {
        // Test, header read and clearing share one lock, so of two threads freeing the same block
        // only one succeeds. The header is read after the test because a foreign pointer need not
        // have one.
        MutexAutoLock lock(m_Mutex);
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
    int index;
    if (SmallBlockChunk* chunk = m_Pool.FindBlock(ptr, &index))
        return ReallocateSmall(*chunk, index, ptr, size, alignment);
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
        // A failed realloc leaves the old block valid, so its bit and counters are put back.
        Register(ptr, old.size, alignment);
        return nullptr;
    }
    // The data kept its offset from raw, but the new address may need another padding. With
    // alignment 32, moving from a raw ending in 0x10 to one ending in 0x00 changes it from 8 to
    // 24, so the data shifts from raw + 16 to raw + 32. The ranges can overlap, hence memmove, and
    // the shift must precede WriteHeader, whose header would land on the old data.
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
    int index;
    if (const SmallBlockChunk* chunk = m_Pool.FindBlock(ptr, &index))
        return chunk->Sizes()[index] != 0;
    MutexAutoLock lock(m_Mutex);
    return m_LiveBlocks.Test(ptr);
}

template<class LowLevel>
size_t OrrexDefaultAllocator<LowLevel>::GetBlockSize(const void* ptr)
{
    // Yields the size asked for, not the stride of the pooled block. A pointer outside the pools
    // must be a live block, since its header is read unchecked.
    int index;
    if (const SmallBlockChunk* chunk = m_Pool.FindBlock(ptr, &index))
        return chunk->Sizes()[index];
    return ReadHeader(ptr).size;
}

template<class LowLevel>
size_t OrrexDefaultAllocator<LowLevel>::GetAllocatedBytes() const
{
    MutexAutoLock lock(m_Mutex);
    return TotalsLocked().allocated;
}

template<class LowLevel>
size_t OrrexDefaultAllocator<LowLevel>::GetUsedBytesWithOverhead() const
{
    MutexAutoLock lock(m_Mutex);
    const Totals totals = TotalsLocked();
    // Adds the bookkeeping that belongs to no single block, the bitmap's nodes and the pool's
    // headers, to the slack and header room counted per block.
    return totals.allocated + totals.overhead + m_LiveBlocks.GetNodeBytes() + m_Pool.GetHeaderBytes();
}

template<class LowLevel>
size_t OrrexDefaultAllocator<LowLevel>::GetReservedBytes() const
{
    MutexAutoLock lock(m_Mutex);
    // Nothing in this class changes m_ReservedBytes from 0, so the result covers the pools' chunks
    // and tables but not low-level blocks.
    return m_ReservedBytes + m_Pool.GetChunkBytes() + m_Pool.GetTableBytes();
}

template<class LowLevel>
size_t OrrexDefaultAllocator<LowLevel>::GetPeakAllocatedBytes() const
{
    MutexAutoLock lock(m_Mutex);
    // The peak is the largest total seen, and a read is one of those times.
    const_cast<OrrexDefaultAllocator*>(this)->UpdatePeakLocked();
    return m_PeakAllocatedBytes;
}

template<class LowLevel>
unsigned OrrexDefaultAllocator<LowLevel>::GetNumberOfAllocations() const
{
    MutexAutoLock lock(m_Mutex);
    return TotalsLocked().allocations;
}

// The member bodies live here rather than in the header, so another low-level layer needs its own
// instantiation line.
template class OrrexDefaultAllocator<LowLevelAllocator>;
