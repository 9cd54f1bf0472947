#pragma once
// One bit per live user pointer of a heap allocator, so that the allocator can
// answer exactly which blocks are its own.
//
// A four-level radix tree over the 48 bits of an x86_64 user-space address,
// at 8-byte granularity (user pointers are 8-byte aligned):
//   level 1 bits 47-38, level 2 bits 37-28, level 3 bits 27-18 (1024 children
//   each), leaf bits 17-9 (512 64-bit words), bit 8-3 within the word.
// Every node ends in one extra word counting its non-empty children (a leaf:
// its set bits). Nodes come from the low-level allocator, cleared, and are
// freed again once their count drops to 0.
//
// Node words are 64-bit; child slots hold node addresses.
// Not thread-safe: the owning allocator serialises every call.

#include <cstddef>
#include <cstdint>

template<class LowLevel>
class LiveBlockBitmap
{
public:
    static const int kInteriorChildren = 1024;
    static const int kLeafWords = 512;
    static const size_t kInteriorNodeBytes = (kInteriorChildren + 1) * sizeof(uint64_t);
    static const size_t kLeafNodeBytes = (kLeafWords + 1) * sizeof(uint64_t);

    LiveBlockBitmap() : m_Root(nullptr) {}
    ~LiveBlockBitmap();
    LiveBlockBitmap(const LiveBlockBitmap&) = delete;
    LiveBlockBitmap& operator=(const LiveBlockBitmap&) = delete;

    // Sets the pointer's bit. False when the pointer cannot be represented
    // (unaligned, above 48 bits) or a node could not be allocated; nothing
    // changes then. nodeBytes grows by the size of any nodes created.
    bool Set(const void* ptr, size_t& nodeBytesAdded);
    // Clears the pointer's bit and frees nodes left empty; returns their size.
    size_t Clear(const void* ptr);
    bool Test(const void* ptr) const;

private:
    static bool IsRepresentable(uint64_t address);
    // The three nodes below the root on the address's path; null where absent.
    void FindPath(uint64_t address, uint64_t* path[3]) const;
    void ReleaseEmptyNodes(uint64_t address, size_t& nodeBytesFreed);

    uint64_t* m_Root;
};
