/*
 * Wraps the C heap so that a block's requested size sits in front of the pointer the caller holds.
 * FromRaw writes the size and steps over the prefix, and ToRaw steps back, so blocks from here
 * must also be resized and freed here.
 */
#include "Runtime/Core/Allocator/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void* FromRaw(void* raw, size_t size)
{
    if (raw == nullptr)
        return nullptr;
    *static_cast<size_t*>(raw) = size;
    return static_cast<char*>(raw) + LowLevelAllocator::kPrefixSize;
}

void* ToRaw(const void* ptr)
{
    return const_cast<char*>(static_cast<const char*>(ptr)) - LowLevelAllocator::kPrefixSize;
}
} // namespace

void* LowLevelAllocator::Malloc(size_t size)
{
    if (size > SIZE_MAX - kPrefixSize)
        return nullptr;
    return FromRaw(malloc(size + kPrefixSize), size);
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    // Dividing avoids an overflow in the test itself; the check for 0 avoids dividing by zero.
    if (size != 0 && count > (SIZE_MAX - kPrefixSize) / size)
        return nullptr;
    size_t bytes = count * size;
    return FromRaw(calloc(1, bytes + kPrefixSize), bytes);
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return Malloc(size);
    if (size > SIZE_MAX - kPrefixSize)
        return nullptr;
    // When realloc fails, FromRaw writes nothing and the old block keeps its recorded size.
    return FromRaw(realloc(ToRaw(ptr), size + kPrefixSize), size);
}

void LowLevelAllocator::Free(void* ptr)
{
    if (ptr != nullptr)
        free(ToRaw(ptr));
}

size_t LowLevelAllocator::GetSize(const void* ptr)
{
    return *static_cast<const size_t*>(ToRaw(ptr));
}
