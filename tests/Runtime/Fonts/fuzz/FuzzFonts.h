#pragma once
// What the font fuzz targets and their seed maker share: the process set-up
// (console to /dev/null, main thread, temp allocator) and a font made
// without the class registry.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Core/Threads/CurrentThread.h"

#include <cstdio>

inline int InitializeFontFuzzing()
{
    // Every ill-formed input logs; the console would be the bottleneck.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    return 0;
}

inline Font* NewFuzzFont()
{
    return ORREX_NEW(Font, kMemDefault)(kMemDefault, kCreateObjectDefault);
}
