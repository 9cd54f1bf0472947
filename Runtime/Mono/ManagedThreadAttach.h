#pragma once
// Native threads that call managed code (sound and platform callbacks)
// attach to the runtime first and detach afterwards. At most four such
// threads are attached at a time; nested attach calls on one thread are
// counted. Thread-safe: the table has a mutex of its own.

#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Core/Threads/CurrentThread.h"

const int kMaxAttachedManagedThreads = 4;

// The calling thread's identifier, or 0 when four other threads hold the
// slots (the caller then must not call managed code).
ThreadID AttachCurrentThreadToMono(MonoDomain* domain);
// True when the calling thread was in the table. The last detach of a thread
// detaches it from the runtime, unless the runtime knew the thread before its
// first attach (the main thread), which stays attached.
bool DetachCurrentThreadFromMono();
