#pragma once
// Identity of the calling thread and of the main thread.

#include <pthread.h>

typedef pthread_t ThreadID;

ThreadID GetCurrentThreadID();
bool EqualsCurrentThreadID(ThreadID id);

// The main thread's ID is captured during static initialisation and again by
// engine initialisation.
void SetMainThreadID(ThreadID id);
ThreadID GetMainThreadID();
bool CurrentThreadIsMainThread();
