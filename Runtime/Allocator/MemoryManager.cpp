// Placeholder dispatch until the labelled allocators land: every label goes to
// the C library.
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>

void* MallocLabeled(size_t size, size_t alignment, MemLabelId, int, const char*, int)
{
    // A request for zero bytes yields null, which here does not mean failure.
    if (size == 0)
        return nullptr;
    if (alignment < 16)
        alignment = 16;
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at
    // alignment 16 become (20 + 15) / 16 * 16 = 32.
    return aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* MallocLabeled16(size_t size, MemLabelId label, const char* file, int line)
{
    return MallocLabeled(size, 16, label, 0, file, line);
}

void* ReallocLabeled(void* ptr, size_t size, size_t, MemLabelId, int, const char*, int)
{
    return realloc(ptr, size);
}

void FreeLabeled(void* ptr, MemLabelId)
{
    free(ptr);
}

void FreeLabeled(void* ptr, MemLabelId label, const char*, int)
{
    FreeLabeled(ptr, label);
}
