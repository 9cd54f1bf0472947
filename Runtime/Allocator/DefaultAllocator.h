#pragma once
// General heap allocator: blocks from the low-level layer with an 8-byte header
// in front of the user pointer, and a live-block bitmap that makes Contains
// exact. One mutex guards every operation, so any thread may use it. The
// bitmap's nodes count as overhead.
//
// Block layout: [low-level block][padding][header][user data]. The header is
// four 16-bit words: word 0 bit 0 = padded, bits 1-15 = size bits 0-14;
// word 1 = size bits 15-30; word 2 = the owner's allocator identifier;
// word 3 bits 0-3 = log2 of the alignment, bits 4-11 = 0xDF. A non-zero
// padding stores its byte count in the 16-bit word before the header.
//
// [Limit: size < 2 GiB, alignment a power of two <= 32768]

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LiveBlockBitmap.h"
#include "Runtime/Threads/Mutex.h"

template<class LowLevel>
class OrrexDefaultAllocator final : public BaseAllocator
{
public:
    static constexpr size_t kMaxBlockSize = 0x7FFFFFFF;
    static constexpr size_t kMaxAlignment = 32768;

    explicit OrrexDefaultAllocator(const char* name);

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    size_t GetBlockSize(const void* ptr) override;

    size_t GetAllocatedBytes() const override;
    size_t GetUsedBytesWithOverhead() const override;
    size_t GetReservedBytes() const override;
    size_t GetPeakAllocatedBytes() const override;

private:
    struct BlockInfo
    {
        size_t size;
        size_t alignment;
        size_t padding;
        char* raw;
    };
    static BlockInfo ReadHeader(const void* ptr);
    // Writes the header for a raw block and returns the user pointer.
    void* WriteHeader(char* raw, size_t size, size_t alignment);
    // Under the mutex: the bit and the counters. False when the bitmap could
    // not take the block.
    bool Register(void* ptr, size_t size, size_t alignment);
    void Unregister(void* ptr, size_t size, size_t alignment);

    mutable Mutex m_Mutex;
    LiveBlockBitmap<LowLevel> m_LiveBlocks;
};
