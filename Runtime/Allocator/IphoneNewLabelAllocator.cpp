/*
 * Wraps malloc so that a block can be recognised later: the 16 bytes ahead of the user pointer
 * hold the requested size and a tag derived from the block's address and that size. Allocate and
 * Reallocate write this prefix through Stamp, Contains recomputes the tag and compares,
 * GetBlockSize reads the size back, and Deallocate wipes the prefix before freeing. No list of
 * blocks is kept, so the prefix is the sole record of ownership.
 */
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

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

// Mixing in the address ties the tag to one place: the same bytes copied elsewhere do not match
// there.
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
// header or another engine allocator's header: readable, but poisoned under
// AddressSanitizer, which is asked first.
bool ReadPrefix(const void* ptr, Prefix& prefix)
{
    const char* start = static_cast<const char*>(ptr) - kPrefixSize;
#if defined(__SANITIZE_ADDRESS__)
    if (__asan_region_is_poisoned(const_cast<char*>(start), kPrefixSize) != nullptr)
        return false;
#endif
    memcpy(&prefix, start, sizeof(prefix));
    return true;
}
} // namespace

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name)
{
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t)
{
    // Without this check, adding the prefix could wrap a huge size around to a tiny request.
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
    // The tag depends on the address, so a block that realloc moved has to be stamped again. If
    // realloc fails, the old block and its prefix stay valid.
    return Stamp(realloc(static_cast<char*>(ptr) - kPrefixSize, size + kPrefixSize), size);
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
    // The tag is not compared here, so ptr must be a block of this allocator for the size to mean
    // anything.
    Prefix prefix;
    if (ptr == nullptr || !ReadPrefix(ptr, prefix))
        return 0;
    return (size_t)prefix.size;
}
