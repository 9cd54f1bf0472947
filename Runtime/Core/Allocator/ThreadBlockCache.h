#pragma once
// Per-thread caches of free small blocks in front of a heap allocator's pool
// (SmallBlockPool.h), so that allocating and freeing a small block takes no
// lock. A thread keeps up to a few dozen blocks per size class for each
// allocator that has a cache slot and moves runs of them to and from the pool
// under the allocator's mutex when it runs dry or over. A thread finds its
// cache for an allocator in a constant-initialised thread-local table, so the
// lookup is one load (bench/Runtime/Core/Allocator); when the thread ends, its
// caches go back to their allocators.

#include "Runtime/Core/Allocator/SmallBlockPool.h"

#include <atomic>
#include <cstdint>

struct ThreadBlockCache
{
    void* heads[SmallBlockPool::kClassCount];
    uint32_t counts[SmallBlockPool::kClassCount];
    // Changes to the owner's counters not yet added to them. Only the cache's
    // thread writes them; the owner reads them under its mutex.
    std::atomic<int64_t> allocatedBytes;
    std::atomic<int64_t> overheadBytes;
    std::atomic<int64_t> allocations;
    // The owner's list of its caches, under its mutex.
    ThreadBlockCache* next;
    ThreadBlockCache* previous;

    // Only the cache's thread writes the counters: no read-modify-write.
    void Account(int64_t size, int64_t overhead, int64_t count)
    {
        allocatedBytes.store(allocatedBytes.load(std::memory_order_relaxed) + size, std::memory_order_relaxed);
        overheadBytes.store(overheadBytes.load(std::memory_order_relaxed) + overhead, std::memory_order_relaxed);
        allocations.store(allocations.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
    }
};

struct ThreadCacheSlot
{
    int ownerIdentifier; // the allocator the cache belongs to; 0 when none
    ThreadBlockCache* cache;
};

constexpr int kThreadCacheSlots = 8;
// Initial-exec for the reason TLSAllocator.h gives.
extern thread_local ThreadCacheSlot t_ThreadCacheSlots[kThreadCacheSlots] __attribute__((tls_model("initial-exec")));

// What the end of a thread does with one of its caches: the owner takes it
// back (its blocks and counters) and frees it.
typedef void (*ThreadCacheRelease)(void* owner, ThreadBlockCache* cache);

// A slot of the table for the owner, or -1 when every slot is taken.
// ownerIdentifier: the allocator's unique identifier, never 0.
int AcquireThreadCacheSlot(void* owner, int ownerIdentifier, ThreadCacheRelease release);
// The owner is going: no thread hands a cache of the slot back to it.
void ReleaseThreadCacheSlot(int slot);
// Before a thread's first cache is made: its end then hands every cache
// back. False once the thread has begun to end: it makes no caches then.
bool WatchThreadEnd();
