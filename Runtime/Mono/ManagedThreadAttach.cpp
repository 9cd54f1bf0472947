/*
 * Keeps a fixed table of native threads attached to Mono, one slot per thread with a nesting
 * count. Attaching reuses the thread's slot or claims a free one; detaching counts down and clears
 * the slot at zero. A thread ID of 0 marks a free slot, and both functions hold the table's mutex
 * throughout.
 */
#include "Runtime/Mono/ManagedThreadAttach.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace
{
struct AttachedThread
{
    ThreadID thread;
    MonoThread* managedThread;
    int count;
    bool attachedBefore;
};

AttachedThread g_Slots[kMaxAttachedManagedThreads];

Mutex& SlotMutex()
{
    static Mutex* mutex = ORREX_NEW(Mutex, kMemMono)();
    return *mutex;
}
} // namespace

ThreadID AttachCurrentThreadToMono(MonoDomain* domain)
{
    ThreadID self = GetCurrentThreadID();
    MutexAutoLock lock(SlotMutex());
    // The whole table is searched for the caller's own slot before a free one is claimed, or a
    // nested attach could take a second slot.
    for (AttachedThread& slot : g_Slots)
    {
        if (slot.thread != 0 && EqualsCurrentThreadID(slot.thread))
        {
            ++slot.count;
            return self;
        }
    }
    for (AttachedThread& slot : g_Slots)
    {
        if (slot.thread == 0)
        {
            // attachedBefore must be read before mono_thread_attach, which gives the thread a
            // current domain.
            slot.thread = self;
            // A thread the runtime already knows has a current domain.
            slot.attachedBefore = mono_domain_get() != nullptr;
            slot.managedThread = mono_thread_attach(domain);
            slot.count = 1;
            return self;
        }
    }
    return 0;
}

bool DetachCurrentThreadFromMono()
{
    MutexAutoLock lock(SlotMutex());
    for (AttachedThread& slot : g_Slots)
    {
        if (slot.thread == 0 || !EqualsCurrentThreadID(slot.thread))
            continue;
        if (--slot.count == 0)
        {
            if (!slot.attachedBefore)
                mono_thread_detach(slot.managedThread);
            slot = AttachedThread();
        }
        return true;
    }
    return false;
}
