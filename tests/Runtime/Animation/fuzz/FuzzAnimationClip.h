#pragma once
// What the clip fuzz target and its seed maker share: the process set-up
// (console to /dev/null, main thread, temp allocator) and a clip made
// without the class registry.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Threads/CurrentThread.h"

#include <cstdio>

inline int InitializeAnimationClipFuzzing()
{
    // Every ill-formed input logs; the console would be the bottleneck.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    return 0;
}

inline AnimationClip* NewFuzzAnimationClip()
{
    return ORREX_NEW(AnimationClip, kMemDefault)(kMemDefault, kCreateObjectDefault);
}
