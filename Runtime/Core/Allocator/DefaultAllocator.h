#pragma once
// General heap allocator: blocks from the low-level layer with an 8-byte header
// in front of the user pointer, and a live-block bitmap that makes Contains
// exact. One mutex guards these operations, so any thread may use it. The
// bitmap's nodes count as overhead.
//
// Small blocks (up to 512 bytes, alignment up to 16) come from pools of one
// size each instead (SmallBlockPool.h), through the calling thread's cache
// once EnableThreadCaches has given the allocator a cache slot: that pair of
// calls takes no lock. Contains stays exact for them. The counters are
// exact whenever they are read; the peak is the largest total seen at a read
// or at any operation that took the mutex. A pooled block's overhead is its
// size class's slack; the pools' chunks count as reserved bytes. A process
// with AddressSanitizer pools nothing (SmallBlockPoolsEnabled).
//
// Block layout: [low-level block][padding][header][user data]. The header is
// four 16-bit words: word 0 bit 0 = padded, bits 1-15 = size bits 0-14;
// word 1 = size bits 15-30; word 2 = the owner's allocator identifier;
// word 3 bits 0-3 = log2 of the alignment, bits 4-11 = 0xDF. A non-zero
// padding stores its byte count in the 16-bit word before the header.
//
// [Limit: size < 2 GiB, alignment a power of two <= 32768]

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/LiveBlockBitmap.h"
#include "Runtime/Core/Allocator/SmallBlockPool.h"
#include "Runtime/Core/Allocator/ThreadBlockCache.h"
#include "Runtime/Core/Threads/Mutex.h"

template<class LowLevel>
class OrrexDefaultAllocator final : public BaseAllocator
{
public:
    static constexpr size_t kMaxBlockSize = 0x7FFFFFFF;
    static constexpr size_t kMaxAlignment = 32768;

    explicit OrrexDefaultAllocator(const char* name);
    // Frees every pooled chunk and every thread's cache.
    ~OrrexDefaultAllocator() override;

    // Small blocks pass through per-thread caches from now on, when one of
    // the process's few cache slots is free. The memory manager's heap
    // allocators take one each.
    void EnableThreadCaches();

    // The lock-free common case, inline for the memory manager's hot path
    // (bench/Runtime/Core/Allocator): a small block from the calling thread's
    // cache, or null when that needs more (then Allocate does it all).
    void* AllocateFromThreadCache(size_t size, size_t alignment)
    {
        if (m_CacheSlot < 0 || !SmallBlockPool::Serves(size, alignment))
            return nullptr;
        const ThreadCacheSlot& slot = t_ThreadCacheSlots[m_CacheSlot];
        if (slot.ownerIdentifier != m_AllocatorIdentifier)
            return nullptr;
        ThreadBlockCache* cache = slot.cache;
        const int sizeClass = SmallBlockPool::ClassOf(size);
        void* block = cache->heads[sizeClass];
        if (block == nullptr)
            return nullptr;
        void* next = *static_cast<void**>(block);
        cache->heads[sizeClass] = next;
        // The next block's link is read by the next allocation of this class:
        // without this, runs of allocations (a file's objects) chase the free
        // list one cache miss at a time (SerializedFileReadBench).
        if (next != nullptr)
            __builtin_prefetch(next, 1);
        --cache->counts[sizeClass];
        SmallBlockChunk* chunk = SmallBlockPool::ChunkOf(block);
        chunk->Sizes()[chunk->BlockIndex(block)] = uint16_t(size);
        cache->Account(int64_t(size), int64_t(chunk->stride - size), 1);
        return block;
    }
    // The same for a free: true when ptr was a live small block of this
    // allocator and went into the thread's cache; false leaves it as it was.
    bool DeallocateToThreadCache(void* ptr)
    {
        if (m_CacheSlot < 0)
            return false;
        const ThreadCacheSlot& slot = t_ThreadCacheSlots[m_CacheSlot];
        if (slot.ownerIdentifier != m_AllocatorIdentifier)
            return false;
        int index;
        SmallBlockChunk* chunk = m_Pool.FindBlock(ptr, &index);
        if (chunk == nullptr)
            return false;
        uint16_t& size = chunk->Sizes()[index];
        ThreadBlockCache* cache = slot.cache;
        const int sizeClass = chunk->sizeClass;
        if (size == 0 || cache->counts[sizeClass] >= kCacheLimit)
            return false;
        cache->Account(-int64_t(size), -int64_t(chunk->stride - size), -1);
        size = 0;
        *static_cast<void**>(ptr) = cache->heads[sizeClass];
        cache->heads[sizeClass] = ptr;
        ++cache->counts[sizeClass];
        return true;
    }

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    size_t GetBlockSize(const void* ptr) override;

    size_t GetAllocatedBytes() const override;
    size_t GetUsedBytesWithOverhead() const override;
    size_t GetReservedBytes() const override;
    size_t GetPeakAllocatedBytes() const override;
    unsigned GetNumberOfAllocations() const override;

private:
    // Blocks moved between a thread's cache and the pool at a time, and the
    // most a cache keeps of one size class.
    static constexpr uint32_t kCacheRun = uint32_t(SmallBlockPool::kRunLength);
    static constexpr uint32_t kCacheLimit = 64;

    struct Totals
    {
        size_t allocated;
        size_t overhead;
        unsigned allocations;
    };

    struct BlockInfo
    {
        size_t size;
        size_t alignment;
        size_t padding;
        char* raw;
    };
    static BlockInfo ReadHeader(const void* ptr);
    // Writes the header for a raw block and returns the user pointer.
    void* WriteHeader(char* raw, size_t size, size_t alignment);
    // Under the mutex: the bit and the counters. False when the bitmap could
    // not take the block.
    bool Register(void* ptr, size_t size, size_t alignment);
    void Unregister(void* ptr, size_t size, size_t alignment);

    // Pooled blocks (SmallBlockPool.h).
    void* AllocateSmall(size_t size);
    // The block was live (its size entry non-zero); frees it.
    void DeallocateSmall(SmallBlockChunk& chunk, int index);
    void* ReallocateSmall(SmallBlockChunk& chunk, int index, void* ptr, size_t size, size_t alignment);
    // The calling thread's cache, made on first use; null without a slot or
    // while the thread ends.
    ThreadBlockCache* ThreadCache();
    ThreadBlockCache* MakeThreadCache();
    static void ReleaseThreadCache(void* allocator, ThreadBlockCache* cache);
    void ReturnCachedBlocks(ThreadBlockCache& cache, int sizeClass, uint32_t count);
    // Counter changes of a pooled block: in the cache when there is one, else
    // under the mutex.
    void AccountSmall(ThreadBlockCache* cache, int64_t size, int64_t overhead, int64_t allocations);
    // Mutex held.
    Totals TotalsLocked() const;
    void UpdatePeakLocked();

    mutable Mutex m_Mutex;
    LiveBlockBitmap<LowLevel> m_LiveBlocks;
    SmallBlockPool m_Pool;
    bool m_PoolsEnabled;
    int m_CacheSlot;
    // Every thread's cache of this allocator; mutex held.
    ThreadBlockCache* m_Caches;
};
