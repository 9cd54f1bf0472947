/*
 * Tracks which allocator owns each cache slot, while each thread holds its own table of caches.
 * The two meet when a thread ends: a cache is released only if its identifier still matches the
 * slot's owner, so an allocator can give up its slot while other threads keep stale entries.
 */
#include "Runtime/Core/Allocator/ThreadBlockCache.h"

#include "Runtime/Core/Threads/Mutex.h"

thread_local ThreadCacheSlot t_ThreadCacheSlots[kThreadCacheSlots] = {};

namespace
{
struct SlotOwner
{
    void* owner;
    int identifier;
    ThreadCacheRelease release;
};

// The allocators that own the slots; under SlotMutex.
SlotOwner g_SlotOwners[kThreadCacheSlots];

Mutex& SlotMutex()
{
    // Built on first use, so an allocator set up during static initialisation can already lock it.
    static Mutex mutex;
    return mutex;
}

thread_local bool t_ThreadEnding = false;

struct ThreadEndWatch
{
    ~ThreadEndWatch()
    {
        t_ThreadEnding = true;
        for (int i = 0; i < kThreadCacheSlots; ++i)
        {
            ThreadCacheSlot& slot = t_ThreadCacheSlots[i];
            if (slot.cache == nullptr)
                continue;
            {
                // Held across the release call, so ReleaseThreadCacheSlot cannot return while an
                // owner is still taking a cache back.
                MutexAutoLock lock(SlotMutex());
                // A slot whose allocator went (or was taken by another since)
                // has freed the cache already.
                if (g_SlotOwners[i].identifier == slot.ownerIdentifier && slot.ownerIdentifier != 0)
                    g_SlotOwners[i].release(g_SlotOwners[i].owner, slot.cache);
            }
            slot.ownerIdentifier = 0;
            slot.cache = nullptr;
        }
    }
};
} // namespace

int AcquireThreadCacheSlot(void* owner, int ownerIdentifier, ThreadCacheRelease release)
{
    MutexAutoLock lock(SlotMutex());
    for (int i = 0; i < kThreadCacheSlots; ++i)
    {
        if (g_SlotOwners[i].identifier == 0)
        {
            g_SlotOwners[i] = SlotOwner{owner, ownerIdentifier, release};
            return i;
        }
    }
    return -1;
}

void ReleaseThreadCacheSlot(int slot)
{
    MutexAutoLock lock(SlotMutex());
    g_SlotOwners[slot] = SlotOwner{nullptr, 0, nullptr};
}

bool WatchThreadEnd()
{
    if (t_ThreadEnding)
        return false;
    // The first pass on a thread registers the destructor that runs at its end; later passes
    // change nothing.
    static thread_local ThreadEndWatch watch;
    (void)&watch;
    return true;
}
