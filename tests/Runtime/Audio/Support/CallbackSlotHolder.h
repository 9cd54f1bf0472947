#pragma once
// Holds one of the managed runtime's callback-thread slots from a thread of
// its own until released, so tests can fill all four.

#include "Runtime/Mono/ManagedThreadAttach.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

struct CallbackSlotHolder
{
    MonoDomain* domain = nullptr;
    Semaphore attached;
    Semaphore release;
    Thread thread;

    void Hold(MonoDomain* runtimeDomain)
    {
        domain = runtimeDomain;
        thread.Run(&CallbackSlotHolder::Run, this);
        attached.WaitForSignal();
    }
    void Release()
    {
        release.Signal();
        thread.WaitForExit();
    }

private:
    static void* Run(void* userData)
    {
        CallbackSlotHolder& holder = *static_cast<CallbackSlotHolder*>(userData);
        AttachCurrentThreadToMono(holder.domain);
        holder.attached.Signal();
        holder.release.WaitForSignal();
        DetachCurrentThreadFromMono();
        return nullptr;
    }
};
