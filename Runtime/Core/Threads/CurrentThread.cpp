/*
 * Identifies threads by their pthread handles; until SetMainThreadID is called, the main thread is
 * whichever one ran the static initialisation here.
 */
#include "Runtime/Core/Threads/CurrentThread.h"

namespace
{
ThreadID g_MainThreadID = pthread_self();
}

ThreadID GetCurrentThreadID()
{
    return pthread_self();
}

bool EqualsCurrentThreadID(ThreadID id)
{
    return pthread_equal(id, pthread_self()) != 0;
}

void SetMainThreadID(ThreadID id)
{
    g_MainThreadID = id;
}

ThreadID GetMainThreadID()
{
    return g_MainThreadID;
}

bool CurrentThreadIsMainThread()
{
    return EqualsCurrentThreadID(g_MainThreadID);
}
