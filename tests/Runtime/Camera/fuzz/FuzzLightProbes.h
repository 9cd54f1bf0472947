#pragma once
// What the light-probe fuzz target and its seed maker share: the process
// set-up (console to /dev/null, main thread, temp allocator) and an asset
// made without the class registry.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Core/Threads/CurrentThread.h"

#include <cstdio>

inline int InitializeLightProbesFuzzing()
{
    // Every ill-formed input logs; the console would be the bottleneck.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    return 0;
}

inline LightProbes* NewFuzzLightProbes()
{
    return ORREX_NEW(LightProbes, kMemDefault)(kMemDefault, kCreateObjectDefault);
}
