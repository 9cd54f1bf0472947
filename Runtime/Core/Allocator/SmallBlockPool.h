#pragma once
// The small blocks of one heap allocator: requests of up to 512 bytes with an
// alignment of up to 16, rounded up to a multiple of 16 (the size class) and
// carved from 64 KB chunks of one class each. Objects of one class all have
// one size, so they share a class. Chunks stay with the pool until it goes.
//
// Every block's requested size is kept in its chunk's table, 0 while the
// block is free. That makes the ownership test exact and lock-free: a pointer
// is a live block of this pool when its 64 KB-aligned chunk is one of the
// pool's (a two-level table read without a lock) and it starts a block whose
// size is not 0. Each block's size entry is written only by the thread that
// allocates or frees that block, so no two threads share one.
//
// Free blocks are linked through their first word. The pool hands them out
// and takes them back in runs under its owner's mutex, kept as runs so that
// handing one out touches no block (a block freed long ago is a cache miss;
// SerializedFileReadBench); single blocks pass through the calling thread's
// cache (ThreadBlockCache.h).

#include <atomic>
#include <cstddef>
#include <cstdint>

struct SmallBlockChunk
{
    uint32_t stride;     // the class's block size
    uint32_t reciprocal; // ceil(2^32 / stride): offset * reciprocal >> 32 is offset / stride
    uint32_t firstOffset;
    uint32_t blockCount;
    uint32_t carved; // blocks handed out once so far (owner's mutex)
    int32_t sizeClass;

    uint16_t* Sizes() { return reinterpret_cast<uint16_t*>(this + 1); }
    const uint16_t* Sizes() const { return reinterpret_cast<const uint16_t*>(this + 1); }
    char* Block(uint32_t index) { return reinterpret_cast<char*>(this) + firstOffset + size_t(index) * stride; }
    // The block starting at ptr, or -1 when ptr starts none (an interior
    // pointer, the chunk's header).
    int BlockIndex(const void* ptr) const
    {
        const uint64_t offset = uint64_t(reinterpret_cast<uintptr_t>(ptr) - reinterpret_cast<uintptr_t>(this)) - firstOffset;
        if (offset >= uint64_t(blockCount) * stride)
            return -1;
        const uint32_t index = uint32_t((offset * reciprocal) >> 32);
        return uint64_t(index) * stride == offset ? int(index) : -1;
    }
};

class SmallBlockPool
{
public:
    static constexpr size_t kChunkSize = 64 * 1024;
    static constexpr size_t kGranularity = 16;
    static constexpr size_t kMaxBlockSize = 512;
    static constexpr int kClassCount = int(kMaxBlockSize / kGranularity);

    static bool Serves(size_t size, size_t alignment)
    {
        return size != 0 && size <= kMaxBlockSize && alignment <= kGranularity;
    }
    static int ClassOf(size_t size) { return int((size - 1) / kGranularity); }
    static SmallBlockChunk* ChunkOf(const void* block)
    {
        return reinterpret_cast<SmallBlockChunk*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kChunkSize - 1));
    }
    static size_t ClassSize(int sizeClass) { return size_t(sizeClass + 1) * kGranularity; }

    SmallBlockPool() = default;
    // Frees every chunk and the table; blocks still out are gone with them.
    ~SmallBlockPool();
    SmallBlockPool(const SmallBlockPool&) = delete;
    SmallBlockPool& operator=(const SmallBlockPool&) = delete;

    // Any thread, no lock: the chunk when ptr starts one of its blocks, free
    // or live, and the block's index; null for every other pointer.
    SmallBlockChunk* FindBlock(const void* ptr, int* index) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        if ((address >> kAddressBits) != 0)
            return nullptr;
        const Leaf* root = m_Root.load(std::memory_order_acquire);
        if (root == nullptr)
            return nullptr;
        const Slot* leaf = root[address >> kLeafShift].load(std::memory_order_acquire);
        if (leaf == nullptr)
            return nullptr;
        SmallBlockChunk* chunk = leaf[(address >> kChunkShift) & kLeafMask].load(std::memory_order_acquire);
        if (chunk == nullptr)
            return nullptr;
        *index = chunk->BlockIndex(ptr);
        return *index >= 0 ? chunk : nullptr;
    }

    // --- The owner's mutex held ---

    // Free blocks of the class, linked through their first word (the last
    // links to null) into *head; how many. One when count is 1, else a run
    // given back earlier (however long) or up to count new ones. 0 when no
    // memory is left.
    size_t Take(int sizeClass, size_t count, void** head);
    // Gives back count free blocks linked from head to tail (whose link is
    // overwritten). Short runs join the last one given, up to kRunLength.
    void Give(int sizeClass, void* head, void* tail, size_t count);

    static constexpr size_t kRunLength = 32;

    // Bytes of every chunk held, of their headers (the size tables) and of
    // the chunk table (virtual memory that fills in as chunks arrive).
    size_t GetChunkBytes() const { return m_ChunkBytes; }
    size_t GetHeaderBytes() const { return m_HeaderBytes; }
    size_t GetTableBytes() const { return m_TableBytes; }

private:
    typedef std::atomic<SmallBlockChunk*> Slot;
    typedef std::atomic<Slot*> Leaf;
    static constexpr int kAddressBits = 48;
    static constexpr int kChunkShift = 16;
    static constexpr int kLeafShift = 32;
    static constexpr uintptr_t kLeafMask = 0xFFFF;
    static constexpr size_t kRootEntries = size_t(1) << (kAddressBits - kLeafShift);
    static constexpr size_t kLeafEntries = size_t(1) << (kLeafShift - kChunkShift);

    SmallBlockChunk* NewChunk(int sizeClass);
    bool Register(SmallBlockChunk* chunk);

    struct Run
    {
        void* head;
        size_t count;
    };
    struct RunStack
    {
        Run* runs = nullptr;
        size_t count = 0;
        size_t capacity = 0;
    };

    std::atomic<Leaf*> m_Root{nullptr};
    // Per class, the runs given back, the last on top.
    RunStack m_Free[kClassCount];
    // The chunk each class carves next; null when it has no room left.
    SmallBlockChunk* m_Carving[kClassCount] = {};
    // Every chunk, for the destructor.
    SmallBlockChunk** m_Chunks = nullptr;
    size_t m_ChunkCount = 0;
    size_t m_ChunkCapacity = 0;
    size_t m_ChunkBytes = 0;
    size_t m_HeaderBytes = 0;
    size_t m_TableBytes = 0;
};

// Whether the allocators pool small blocks: not when AddressSanitizer is in
// the process (built in or linked by a fuzz target), which must see every
// block on its own to find overruns and use after free.
bool SmallBlockPoolsEnabled();
