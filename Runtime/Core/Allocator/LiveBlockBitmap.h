#pragma once
// One bit per live user pointer of a heap allocator, so that the allocator can
// answer exactly which blocks are its own.
//
// A four-level radix tree over the 48 bits of an x86_64 user-space address,
// at 8-byte granularity (user pointers are 8-byte aligned):
//   level 1 bits 47-38, level 2 bits 37-28, level 3 bits 27-18 (1024 children
//   each), leaf bits 17-9 (512 64-bit words), bit 8-3 within the word.
// Every node ends in one extra word counting its non-empty children (a leaf:
// its set bits). Nodes come from the low-level allocator, cleared. A leaf is
// unlinked once its count drops to 0; a few unlinked leaves are kept (they are
// all-zero already) and the rest go back to the system. Interior nodes stay
// once created: each spans at least 256 MB of address space, so a process
// needs only a handful, and keeping them saves a heap that hovers around one
// live block from rebuilding the whole path on every allocation.
// GetNodeBytes counts every node held, kept leaves included.
//
// Node words are 64-bit; child slots hold node addresses.
// Not thread-safe: the owning allocator serialises every call.

#include <cstddef>
#include <cstdint>

template<class LowLevel>
class LiveBlockBitmap
{
public:
    static constexpr int kInteriorChildren = 1024;
    static constexpr int kLeafWords = 512;
    static constexpr size_t kInteriorNodeBytes = (kInteriorChildren + 1) * sizeof(uint64_t);
    static constexpr size_t kLeafNodeBytes = (kLeafWords + 1) * sizeof(uint64_t);

    static constexpr int kKeptLeaves = 4;

    LiveBlockBitmap() : m_Root(nullptr), m_NodeBytes(0), m_KeptLeafCount(0) {}
    ~LiveBlockBitmap();
    LiveBlockBitmap(const LiveBlockBitmap&) = delete;
    LiveBlockBitmap& operator=(const LiveBlockBitmap&) = delete;

    // Sets the pointer's bit. False when the pointer cannot be represented
    // (unaligned, above 48 bits) or a node could not be allocated; nothing
    // changes then.
    bool Set(const void* ptr);
    // Clears the pointer's bit and unlinks its leaf when left empty.
    void Clear(const void* ptr);
    bool Test(const void* ptr) const;

    // Bytes of all nodes held.
    size_t GetNodeBytes() const { return m_NodeBytes; }

private:
    static bool IsRepresentable(uint64_t address);
    // The three nodes below the root on the address's path; null where absent.
    void FindPath(uint64_t address, uint64_t* path[3]) const;
    uint64_t* NewNode(bool leaf);
    void ReleaseLeaf(uint64_t* leaf);

    uint64_t* m_Root;
    size_t m_NodeBytes;
    uint64_t* m_KeptLeaves[kKeptLeaves];
    int m_KeptLeafCount;
};
