#pragma once
// The system layer under the heap allocators: each block carries its
// requested size in a 16-byte prefix, which keeps the caller's pointer
// 16-byte aligned.

#include <cstddef>

struct LowLevelAllocator
{
    static constexpr size_t kPrefixSize = 16;

    // Null when the system has no memory (or the size overflows).
    static void* Malloc(size_t size);
    // count * size bytes, all cleared.
    static void* Calloc(size_t count, size_t size);
    // Null when the system refuses; the old block then stays valid.
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
    // The size the block was last requested with.
    static size_t GetSize(const void* ptr);
};
