#pragma once
// What the texture fuzz targets share: the process set-up (console to
// /dev/null, main thread, temp allocator, a recording device) and a Texture2D
// made without the class registry.

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Core/Threads/CurrentThread.h"

#include <cstdio>

inline RecordingGfxDevice& FuzzDevice()
{
    static RecordingGfxDevice device;
    return device;
}

inline int InitializeTextureFuzzing()
{
    // Every refused input logs; the console would be the bottleneck.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    SetGfxDevice(&FuzzDevice());
    return 0;
}

inline Texture2D* NewFuzzTexture()
{
    Texture2D* texture = ORREX_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
    texture->Reset();
    return texture;
}

inline void DeleteFuzzTexture(Texture2D* texture)
{
    DeleteObject(texture);
    // The device records every call; one input's worth is enough.
    FuzzDevice().ClearCalls();
}
