#include "Runtime/Core/Allocator/IphoneNewLabelAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace
{
const size_t kPrefixSize = 16;
const uint64_t kTagKey = 0x9E3779B97F4A7C15ull;

struct Prefix
{
    uint64_t size;
    uint64_t tag;
};
static_assert(sizeof(Prefix) == kPrefixSize, "the prefix keeps malloc's 16-byte alignment");

inline uint64_t TagFor(const void* ptr, uint64_t size)
{
    return (reinterpret_cast<uintptr_t>(ptr) ^ size ^ kTagKey) * 0xFF51AFD7ED558CCDull;
}

void* Stamp(void* raw, size_t size)
{
    if (raw == nullptr)
        return nullptr;
    char* ptr = static_cast<char*>(raw) + kPrefixSize;
    Prefix prefix = {size, TagFor(ptr, size)};
    memcpy(raw, &prefix, sizeof(prefix));
    return ptr;
}

// The 16 bytes before a foreign heap pointer are the system allocator's chunk
// header or another engine allocator's header: mapped and readable, and only
// compared. AddressSanitizer poisons them, so it is asked first;
// ThreadSanitizer would report the neighbouring chunk's freed bytes, so the
// read is a plain, uninstrumented load.
__attribute__((no_sanitize("thread"))) bool ReadPrefix(const void* ptr, Prefix& prefix)
{
    const uint64_t* start = reinterpret_cast<const uint64_t*>(static_cast<const char*>(ptr) - kPrefixSize);
#if defined(__SANITIZE_ADDRESS__)
    if (__asan_region_is_poisoned(const_cast<uint64_t*>(start), kPrefixSize) != nullptr)
        return false;
#endif
    prefix.size = start[0];
    prefix.tag = start[1];
    return true;
}
} // namespace

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name)
{
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t)
{
    if (size > SIZE_MAX - kPrefixSize)
        return nullptr;
    return Stamp(malloc(size + kPrefixSize), size);
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    if (size > SIZE_MAX - kPrefixSize)
        return nullptr;
    // Cleared first, so that a block realloc moves leaves no valid tag behind
    // in freed memory; restored when realloc fails.
    char* raw = static_cast<char*>(ptr) - kPrefixSize;
    Prefix old;
    memcpy(&old, raw, sizeof(old));
    memset(raw, 0, kPrefixSize);
    void* moved = realloc(raw, size + kPrefixSize);
    if (moved == nullptr)
    {
        memcpy(raw, &old, sizeof(old));
        return nullptr;
    }
    return Stamp(moved, size);
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    char* raw = static_cast<char*>(ptr) - kPrefixSize;
    // A stale tag must not make a later foreign block at this address look owned.
    memset(raw, 0, kPrefixSize);
    free(raw);
}

bool IphoneNewLabelAllocator::Contains(const void* ptr)
{
    if (ptr == nullptr || (reinterpret_cast<uintptr_t>(ptr) & 7) != 0)
        return false;
    Prefix prefix;
    return ReadPrefix(ptr, prefix) && prefix.tag == TagFor(ptr, prefix.size);
}

size_t IphoneNewLabelAllocator::GetBlockSize(const void* ptr)
{
    Prefix prefix;
    if (ptr == nullptr || !ReadPrefix(ptr, prefix))
        return 0;
    return (size_t)prefix.size;
}
