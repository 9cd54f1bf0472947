/*
 * Sends navigation memory requests through a pair of function pointers, which start out at the
 * engine's labelled allocator.
 */
#include "External/Detour/Include/DetourAlloc.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
typedef void* (*NavAllocHook)(size_t size);
typedef void (*NavFreeHook)(void* ptr);

NavAllocHook s_AllocHook = NavDefaultAlloc;
NavFreeHook s_FreeHook = NavDefaultFree;
} // namespace

void* NavAlloc(size_t size)
{
    return s_AllocHook(size);
}

void NavFree(void* ptr)
{
    // Null stops here, so a caller may pass a pointer it never filled, as the path query's
    // destructor may do.
    if (ptr != nullptr)
        s_FreeHook(ptr);
}

void* NavDefaultAlloc(size_t size)
{
    // The origin is the file's former path, as memory reports name it.
    return MallocLabeled(size, 16, kMemNavigation, kAllocateOptionNone, "External/Recast/Detour/Source/DetourAlloc", 61);
}

void NavDefaultFree(void* ptr)
{
    FreeLabeled(ptr, kMemNavigation);
}
