/*
 * Holds the fallback for sources without contiguous memory, and a range copy that locks each block
 * it touches, copies the overlap and unlocks it before going on.
 */
#include "Runtime/SerializeTransfer/CacheReaderBase.h"

#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

uint8_t* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void ReadFileCache(CacheReaderBase& reader, void* destination, size_t position, size_t size)
{
    if (size == 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t blockSize = reader.GetCacheSize();
    // The last block is found from the last byte, not from the end. With 256-byte blocks, 10 bytes
    // at 250 end at byte 259, so block 0 gives 6 bytes and block 1 gives 4.
    size_t last = (position + size - 1) / blockSize;
    for (size_t block = position / blockSize; block <= last; ++block)
    {
        uint8_t* begin;
        uint8_t* end;
        reader.LockCacheBlock(block, &begin, &end);
        size_t blockStart = block * blockSize;
        size_t from = std::max(position, blockStart);
        size_t to = std::min(position + size, blockStart + size_t(end - begin));
        if (to > from)
            std::memcpy(out + (from - position), begin + (from - blockStart), to - from);
        reader.UnlockCacheBlock(block);
    }
}
