/*
 * Exercises the default allocator through its public calls and checks its bookkeeping after each
 * step. Blocks are filled with a seeded byte pattern and compared later, so lost, moved or
 * overwritten contents are noticed, while the counters for bytes, blocks, overhead and reserved
 * memory are compared with exact sums wherever these can be known. Small requests are served from
 * pools and the others as separate blocks recorded in a bitmap of live addresses, so sizes and
 * alignments are picked on both sides of that border. Thread caches are off until a test enables
 * them, which it does right after constructing the allocator.
 */
#include "Runtime/Core/Allocator/DefaultAllocator.h"
#include "Runtime/Core/Allocator/LowLevelAllocator.h"
#include "Runtime/Core/Allocator/SmallBlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
typedef OrrexDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef LiveBlockBitmap<LowLevelAllocator> Bitmap;

// What the first recorded block costs in an empty bitmap: the nodes on the path from the root down
// to one leaf.
const size_t kFullPathBytes = 3 * Bitmap::kInteriorNodeBytes + Bitmap::kLeafNodeBytes;

// Writes seed + 7 * i, cut to a byte; seed 3 gives 3, 10, 17 and so on. As 7 is odd the pattern
// repeats only after 256 bytes, so contents shifted by a few bytes do not match.
void Fill(void* ptr, size_t size, unsigned char seed)
{
    unsigned char* bytes = static_cast<unsigned char*>(ptr);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (unsigned char)(seed + i * 7);
}

// Succeeds only with the seed the block was filled with. The size may be smaller than the one
// filled, which lets a shrunken block be checked by its beginning.
bool Holds(const void* ptr, size_t size, unsigned char seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(ptr);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != (unsigned char)(seed + i * 7))
            return false;
    return true;
}
} // namespace

TEST(DefaultAllocator, ServesEveryAlignmentWithItsSizeAndOverhead)
{
    DefaultAllocator allocator("Test");
    // These run up to 32768, the widest alignment the tests expect to be served; 65536 is refused
    // in a later test.
    const size_t alignments[] = {1, 4, 8, 16, 32, 64, 256, 4096, 32768};
    const size_t sizes[] = {1, 13, 100, 70000};
    for (size_t alignment : alignments)
        for (size_t size : sizes)
        {
            SCOPED_TRACE(testing::Message() << "alignment " << alignment << " size " << size);
            void* ptr = allocator.Allocate(size, alignment);
            ASSERT_NE(nullptr, ptr);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(ptr) % alignment);
            EXPECT_EQ(size, allocator.GetBlockSize(ptr));
            EXPECT_TRUE(allocator.Contains(ptr));
            // Equality holds because every block is freed before the next is requested. The
            // requested size is counted here, without padding.
            EXPECT_EQ(size, allocator.GetAllocatedBytes());
            Fill(ptr, size, 3);
            allocator.Deallocate(ptr);
            EXPECT_EQ(0u, allocator.GetAllocatedBytes());
            EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
        }
    // Blocks never overlap in time, so the peak is the largest single request and not a sum.
    EXPECT_EQ(70000u, allocator.GetPeakAllocatedBytes());
}

TEST(DefaultAllocator, OverheadIsTheBlockSlackPlusTheBitmapNodes)
{
    // Blocks past the pools: over 512 bytes, or aligned to more than 16.
    DefaultAllocator allocator("Test");
    EXPECT_EQ(0u, allocator.GetUsedBytesWithOverhead());
    void* a = allocator.Allocate(600, 16);
    ASSERT_NE(nullptr, a);
    // The slack is the alignment plus 7 bytes, so the block takes 600 + 23 = 623 bytes, and the
    // rest is the bitmap's first path.
    EXPECT_EQ(600u + (16 + 7) + kFullPathBytes, allocator.GetUsedBytesWithOverhead());
    void* b = allocator.Allocate(24, 64);
    ASSERT_NE(nullptr, b);
    // The second block's slack is 64 + 7 = 71 bytes. Only a lower bound can be given, because the
    // block may lie far enough from the first to need further bitmap nodes.
    EXPECT_GE(allocator.GetUsedBytesWithOverhead(), (600u + 23u) + (24u + 71u) + kFullPathBytes);
    EXPECT_EQ(2u, allocator.GetNumberOfAllocations());
    allocator.Deallocate(a);
    allocator.Deallocate(b);
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    // With no block alive, whatever is still counted belongs to the bitmap. It serves as the
    // baseline for the loop below.
    size_t idle = allocator.GetUsedBytesWithOverhead();
    EXPECT_GE(idle, kFullPathBytes) << "the nodes stay for reuse";

    // A steady pattern does not grow the structure.
    for (int round = 0; round < 100; ++round)
        allocator.Deallocate(allocator.Allocate(600, 16));
    EXPECT_EQ(idle, allocator.GetUsedBytesWithOverhead());
}

TEST(DefaultAllocator, PooledBlocksCountTheirClassSlackAndTheChunkHeader)
{
    if (!SmallBlockPoolsEnabled())
        GTEST_SKIP() << "AddressSanitizer is in the process: nothing is pooled";
    DefaultAllocator allocator("Test");
    void* block = allocator.Allocate(40, 16);
    ASSERT_NE(nullptr, block);
    // Taken while the block is live and compared below with the figure after its release, so the
    // difference is the cost of the block alone.
    const size_t used = allocator.GetUsedBytesWithOverhead();
    EXPECT_EQ(40u, allocator.GetAllocatedBytes());
    EXPECT_GE(allocator.GetReservedBytes(), SmallBlockPool::kChunkSize);
    allocator.Deallocate(block);
    const size_t header = allocator.GetUsedBytesWithOverhead();
    // The 40 bytes requested are rounded up to a 48-byte block, hence 8 bytes of slack. The header
    // remains counted after the block is gone.
    EXPECT_EQ(used, 40u + 8u + header) << "a 48-byte block, and the chunk's size table";
    EXPECT_GT(header, 0u);
    EXPECT_LT(header, 4096u);
    for (int round = 0; round < 100; ++round)
        allocator.Deallocate(allocator.Allocate(40, 16));
    EXPECT_EQ(header, allocator.GetUsedBytesWithOverhead());
    // The peak counts requested bytes, and the loop had one block at a time, so neither the slack
    // nor the number of rounds raises it.
    EXPECT_EQ(40u, allocator.GetPeakAllocatedBytes());
}

TEST(DefaultAllocator, ContainsOnlyItsOwnLiveBlocks)
{
    // A pooled size, one past the pools, and one beyond them by alignment;
    // with and without thread caches.
    struct Case
    {
        size_t size;
        size_t alignment;
        bool threadCaches;
    };
    // The pools take up to 512 bytes aligned to at most 16. So 64 at 16 is pooled, 513 is one byte
    // too large, and 64 at 32 is too strictly aligned.
    for (const Case& c : {Case{64, 16, false}, Case{64, 16, true}, Case{513, 16, false}, Case{64, 32, true}})
    {
        SCOPED_TRACE(testing::Message() << c.size << " bytes aligned to " << c.alignment
                                        << (c.threadCaches ? " with thread caches" : ""));
        DefaultAllocator allocator("Test");
        DefaultAllocator other("Other");
        if (c.threadCaches)
            allocator.EnableThreadCaches();
        void* mine = allocator.Allocate(c.size, c.alignment);
        // A second live block shows later that freeing the first one leaves others of the same
        // size untouched.
        void* neighbour = allocator.Allocate(c.size, c.alignment);
        void* theirs = other.Allocate(c.size, c.alignment);
        void* system = malloc(c.size);

        EXPECT_TRUE(allocator.Contains(mine));
        EXPECT_FALSE(allocator.Contains(static_cast<char*>(mine) + 8)) << "interior pointers are not blocks";
        EXPECT_FALSE(allocator.Contains(static_cast<char*>(mine) + 16));
        EXPECT_FALSE(allocator.Contains(static_cast<char*>(mine) - 8));
        EXPECT_FALSE(allocator.Contains(theirs));
        EXPECT_FALSE(allocator.Contains(system));
        EXPECT_FALSE(allocator.Contains(nullptr));

        allocator.Deallocate(mine);
        EXPECT_FALSE(allocator.Contains(mine)) << "a freed block, even one a cache keeps";
        // Trying to free the block again must report failure and not release it twice.
        EXPECT_FALSE(allocator.TryDeallocate(mine));
        EXPECT_TRUE(allocator.Contains(neighbour));
        // The new block may get the address just freed, so ownership has to come back with it.
        void* again = allocator.Allocate(c.size, c.alignment);
        EXPECT_TRUE(allocator.Contains(again));
        EXPECT_EQ(c.size, allocator.GetBlockSize(again));
        allocator.Deallocate(again);
        allocator.Deallocate(neighbour);
        EXPECT_EQ(0u, allocator.GetAllocatedBytes());
        other.Deallocate(theirs);
        free(system);
    }
}

TEST(DefaultAllocator, RefusesWhatTheHeaderCannotDescribe)
{
    DefaultAllocator allocator("Test");
    EXPECT_EQ(nullptr, allocator.Allocate(0, 16));
    // The largest size that fits 31 bits is 2147483647, one less than this request.
    EXPECT_EQ(nullptr, allocator.Allocate(size_t(1) << 31, 16)) << "sizes are stored in 31 bits";
    // Adding any slack to this size would wrap around to a small number, so it has to be refused
    // before such a sum is trusted.
    EXPECT_EQ(nullptr, allocator.Allocate(SIZE_MAX, 16));
    EXPECT_EQ(nullptr, allocator.Allocate(16, 0));
    // 24 is not a power of two, and neither is the 0 above. The next request is a power of two but
    // too wide.
    EXPECT_EQ(nullptr, allocator.Allocate(16, 24));
    EXPECT_EQ(nullptr, allocator.Allocate(16, 65536));
    // Refused requests leave no trace, not even a bitmap node.
    EXPECT_EQ(0u, allocator.GetUsedBytesWithOverhead());
}

TEST(DefaultAllocator, ReallocateKeepsContentsAlignmentAndOwnership)
{
    struct Case
    {
        const char* name;
        size_t alignment;
        size_t newAlignment;
        size_t size;
        size_t newSize;
    };
    const Case cases[] = {
        {"grow", 16, 16, 24, 200000},
        {"shrink", 16, 16, 5000, 10},
        {"grow with wide alignment", 256, 256, 100, 100000},
        {"alignment widens", 16, 4096, 300, 600},
        {"alignment narrows", 4096, 16, 300, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DefaultAllocator allocator("Test");
        void* ptr = allocator.Allocate(c.size, c.alignment);
        ASSERT_NE(nullptr, ptr);
        Fill(ptr, c.size, 9);
        void* moved = allocator.Reallocate(ptr, c.newSize, c.newAlignment);
        ASSERT_NE(nullptr, moved);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(moved) % c.newAlignment);
        // Only the bytes common to both sizes can survive: 24 when growing from 24 to 200000, 10
        // when shrinking from 5000 to 10.
        EXPECT_TRUE(Holds(moved, c.size < c.newSize ? c.size : c.newSize, 9));
        EXPECT_TRUE(allocator.Contains(moved));
        // Resizing in place is allowed. If the block did move, the old address must no longer
        // count as a block.
        if (moved != ptr)
        {
            EXPECT_FALSE(allocator.Contains(ptr));
        }
        // The counters must follow the new size and still show one block, so the old one may not
        // be counted alongside it.
        EXPECT_EQ(c.newSize, allocator.GetBlockSize(moved));
        EXPECT_EQ(c.newSize, allocator.GetAllocatedBytes());
        EXPECT_EQ(1u, allocator.GetNumberOfAllocations());
        allocator.Deallocate(moved);
        EXPECT_EQ(0u, allocator.GetAllocatedBytes());
        EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    }
}

TEST(DefaultAllocator, AFailedReallocateLeavesTheBlockOwned)
{
    DefaultAllocator allocator("Test");
    void* ptr = allocator.Allocate(64, 16);
    ASSERT_NE(nullptr, ptr);
    Fill(ptr, 64, 1);
    // The size is beyond the 31-bit limit, so the call fails. The caller still owns the old block,
    // with its contents and counters unchanged, and has to free it.
    EXPECT_EQ(nullptr, allocator.Reallocate(ptr, size_t(1) << 31, 16));
    EXPECT_TRUE(allocator.Contains(ptr));
    EXPECT_TRUE(Holds(ptr, 64, 1));
    EXPECT_EQ(64u, allocator.GetAllocatedBytes());
    EXPECT_EQ(1u, allocator.GetNumberOfAllocations());
    allocator.Deallocate(ptr);
    EXPECT_FALSE(allocator.Contains(ptr));
}

TEST(DefaultAllocator, ManyThreadsShareOneAllocator)
{
    for (bool threadCaches : {false, true})
    {
        SCOPED_TRACE(threadCaches ? "thread caches" : "no thread caches");
        DefaultAllocator allocator("Test");
        if (threadCaches)
            allocator.EnableThreadCaches();
        const int kThreads = 8;
        const int kRounds = 4000;
        std::vector<std::thread> threads;
        // Each thread counts in its own element, so no lock is needed, and the totals are read
        // only after every thread has been joined.
        std::vector<int> failures(kThreads, 0);
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                void* live[16] = {};
                for (int i = 0; i < kRounds; ++i)
                {
                    // As 7 and 16 share no factor, 16 rounds in a row visit each slot once; thread
                    // 0 goes 0, 7, 14, 5 and so on. From then on each round frees an old block
                    // before making a new one.
                    int slot = (i * 7 + t) % 16;
                    if (live[slot] != nullptr)
                    {
                        // Blocks carry the thread's number as their seed, so memory handed to two
                        // threads at once shows up as a wrong pattern. Sizes depend on the slot
                        // alone, from 8 to 368 bytes, and so can be recomputed here.
                        if (!allocator.Contains(live[slot]) || !Holds(live[slot], 8 + slot * 24, (unsigned char)t))
                            ++failures[t];
                        allocator.Deallocate(live[slot]);
                    }
                    live[slot] = allocator.Allocate(8 + slot * 24, 16);
                    Fill(live[slot], 8 + slot * 24, (unsigned char)t);
                }
                // With far more than 16 rounds every slot holds a block by now, so no null pointer
                // is passed on.
                for (void* ptr : live)
                    allocator.Deallocate(ptr);
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(0, failures[t]) << "thread " << t;
        EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
        EXPECT_EQ(0u, allocator.GetAllocatedBytes());
    }
}

TEST(DefaultAllocator, BlocksCrossThreadsAndEndingThreadsHandTheirCachesBack)
{
    if (!SmallBlockPoolsEnabled())
        GTEST_SKIP() << "AddressSanitizer is in the process: nothing is pooled";
    DefaultAllocator allocator("Test");
    allocator.EnableThreadCaches();
    const int kBlocks = 5000;
    // Made on one thread, freed on another: each thread's counters move
    // apart, their sum stays exact.
    std::vector<void*> blocks(kBlocks);
    std::thread maker([&] {
        // Sizes cycle through 16, 32 and so on up to 512, all within what the pools accept.
        for (int i = 0; i < kBlocks; ++i)
            blocks[i] = allocator.Allocate(16 + (i % 32) * 16, 16);
    });
    maker.join();
    // The thread that made the blocks has ended, yet its share of the count must not be lost.
    EXPECT_EQ(unsigned(kBlocks), allocator.GetNumberOfAllocations());
    std::thread freer([&] {
        for (void* block : blocks)
            allocator.Deallocate(block);
    });
    freer.join();
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedBytes());
    // Every block is back in the pool: more threads doing the same take no
    // new chunk.
    const size_t reserved = allocator.GetReservedBytes();
    for (int round = 0; round < 3; ++round)
    {
        // Each round uses a new thread, which starts without a cache and hands back what it
        // gathered when it ends. Blocks stranded in an ended thread's cache would force the pool
        // to reserve more, and the comparison after the loop would fail.
        std::thread again([&] {
            for (int i = 0; i < kBlocks; ++i)
                blocks[i] = allocator.Allocate(16 + (i % 32) * 16, 16);
            for (void* block : blocks)
                allocator.Deallocate(block);
        });
        again.join();
    }
    EXPECT_EQ(reserved, allocator.GetReservedBytes());
    EXPECT_EQ(0u, allocator.GetAllocatedBytes());
}

TEST(DefaultAllocator, AThreadOutlivingAnAllocatorIgnoresItsOldCache)
{
    // This thread keeps a cache of the first allocator in a slot the second
    // one may take; the first one's end freed that cache.
    for (int round = 0; round < 3; ++round)
    {
        // The allocator is destroyed at the end of each round while the thread lives on, so from
        // the second round the thread may still remember a cache that no longer exists. The
        // allocation below must not be served from it.
        DefaultAllocator allocator("Test");
        allocator.EnableThreadCaches();
        void* block = allocator.Allocate(32, 16);
        ASSERT_NE(nullptr, block);
        Fill(block, 32, 5);
        EXPECT_TRUE(Holds(block, 32, 5));
        allocator.Deallocate(block);
        EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    }
}
