/*
 * Gives liblzma an allocate and free pair that keeps one dictionary-sized block between decoders.
 * Allocation sets the lent flag and freeing clears it, recognising the block by its address. One
 * mutex covers the block, the flag and both counters.
 */
#include "PlatformDependent/CommonWebPlugin/LzmaDecoderMemory.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"


namespace
{
Mutex& DictionaryMutex()
{
    static Mutex mutex;
    return mutex;
}

void* g_CachedDictionary = nullptr;
bool g_CachedDictionaryLent = false;
uint32_t g_CachedBlocksAllocated = 0;
uint32_t g_SeparateBlocksAllocated = 0;

void* AllocateDecoderMemory(void*, size_t count, size_t size)
{
    // The product could wrap around to a small size; testing size first also avoids a division by
    // zero.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    const size_t bytes = count * size;
    if (bytes == kLzmaCachedDictionarySize)
    {
        MutexAutoLock lock(DictionaryMutex());
        if (!g_CachedDictionaryLent)
        {
            if (g_CachedDictionary == nullptr)
            {
                g_CachedDictionary = MallocLabeled(bytes, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory,
                                                   __FILE__, __LINE__);
                // The lent flag is still false here, so a later request of this size tries the
                // allocation again.
                if (g_CachedDictionary == nullptr)
                    return nullptr;
                ++g_CachedBlocksAllocated;
            }
            g_CachedDictionaryLent = true;
            return g_CachedDictionary;
        }
        ++g_SeparateBlocksAllocated;
    }
    // liblzma reports a null answer as its own memory error.
    return MallocLabeled(bytes, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void FreeDecoderMemory(void*, void* pointer)
{
    if (pointer == nullptr)
        return;
    {
        MutexAutoLock lock(DictionaryMutex());
        if (pointer == g_CachedDictionary)
        {
            // Only the flag changes: the memory stays allocated, with its old contents, for the
            // next request of this size.
            g_CachedDictionaryLent = false;
            return;
        }
    }
    ORREX_FREE(kMemFile, pointer);
}

const lzma_allocator g_Allocator = {&AllocateDecoderMemory, &FreeDecoderMemory, nullptr};
} // namespace

const lzma_allocator* GetLzmaDecoderAllocator()
{
    return &g_Allocator;
}

LzmaDictionaryStatistics GetLzmaDictionaryStatistics()
{
    MutexAutoLock lock(DictionaryMutex());
    return {g_CachedBlocksAllocated, g_SeparateBlocksAllocated, g_CachedDictionaryLent};
}
