/*
 * Exercises the heap allocator built over LowLevelAllocator through its public calls: allocation,
 * reallocation, release, ownership queries and counters. Each test builds its own allocator, so
 * the counters start at zero and exact totals can be expected. Fill writes a seeded byte pattern
 * into a block and Holds checks it later, which shows whether the contents survived a reallocation
 * or the work of other threads. The overhead expectations count the bitmap's nodes as well as the
 * blocks.
 */
#include "Runtime/Allocator/DefaultAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"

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

// What the first block adds for the bitmap: three interior nodes and one leaf. A change in the
// depth of the bitmap must be followed here, or the exact overhead check fails.
const size_t kFullPathBytes = 3 * Bitmap::kInteriorNodeBytes + Bitmap::kLeafNodeBytes;

// Byte i becomes seed + i * 7 modulo 256, so seed 3 gives 3, 10, 17. Neighbouring bytes differ,
// and the pattern repeats only after 256 bytes.
void Fill(void* ptr, size_t size, unsigned char seed)
{
    unsigned char* bytes = static_cast<unsigned char*>(ptr);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (unsigned char)(seed + i * 7);
}

// Recomputes Fill's pattern, so the seed must be the one given to Fill; size may be shorter than
// what was filled.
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
    // One allocator serves all the combinations, so each must return the counters to zero before
    // the next begins.
    DefaultAllocator allocator("Test");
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
            EXPECT_EQ(size, allocator.GetAllocatedBytes());
            Fill(ptr, size, 3);
            allocator.Deallocate(ptr);
            EXPECT_EQ(0u, allocator.GetAllocatedBytes());
            EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
        }
    // Only one block is live at a time, so the peak is the largest single size, not a sum, and
    // releasing blocks does not lower it.
    EXPECT_EQ(70000u, allocator.GetPeakAllocatedBytes());
}

TEST(DefaultAllocator, OverheadIsTheBlockSlackPlusTheBitmapNodes)
{
    DefaultAllocator allocator("Test");
    EXPECT_EQ(0u, allocator.GetUsedBytesWithOverhead());
    void* a = allocator.Allocate(40, 16);
    ASSERT_NE(nullptr, a);
    // The slack of a block is its alignment plus 7: 40 + 23 bytes here, and 24 + 71 for the
    // 64-aligned block below.
    EXPECT_EQ(40u + (16 + 7) + kFullPathBytes, allocator.GetUsedBytesWithOverhead());
    void* b = allocator.Allocate(24, 64);
    ASSERT_NE(nullptr, b);
    // Only a lower bound, because the second block's address decides whether it shares the first
    // one's nodes or needs more.
    EXPECT_GE(allocator.GetUsedBytesWithOverhead(), (40u + 23u) + (24u + 71u) + kFullPathBytes);
    EXPECT_EQ(2u, allocator.GetNumberOfAllocations());
    allocator.Deallocate(a);
    allocator.Deallocate(b);
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    // With both blocks gone, what remains is bitmap nodes alone.
    size_t idle = allocator.GetUsedBytesWithOverhead();
    EXPECT_GE(idle, kFullPathBytes) << "the nodes stay for reuse";

    // A steady pattern does not grow the structure.
    for (int round = 0; round < 100; ++round)
        allocator.Deallocate(allocator.Allocate(40, 16));
    EXPECT_EQ(idle, allocator.GetUsedBytesWithOverhead());
}

TEST(DefaultAllocator, ContainsOnlyItsOwnLiveBlocks)
{
    DefaultAllocator allocator("Test");
    DefaultAllocator other("Other");
    void* mine = allocator.Allocate(64, 16);
    void* theirs = other.Allocate(64, 16);
    // A block from malloc was never handed out by either allocator, yet asking about it must
    // simply answer false.
    void* system = malloc(64);

    EXPECT_TRUE(allocator.Contains(mine));
    EXPECT_FALSE(allocator.Contains(static_cast<char*>(mine) + 8)) << "interior pointers are not blocks";
    EXPECT_FALSE(allocator.Contains(static_cast<char*>(mine) - 8));
    EXPECT_FALSE(allocator.Contains(theirs));
    EXPECT_FALSE(allocator.Contains(system));
    EXPECT_FALSE(allocator.Contains(nullptr));

    allocator.Deallocate(mine);
    EXPECT_FALSE(allocator.Contains(mine));
    other.Deallocate(theirs);
    free(system);
}

// The sizes are zero, 2^31 (one more than 31 bits hold) and SIZE_MAX, where adding the 23 bytes of
// slack would wrap round to 22. The alignments are zero, 24, which is no power of two, and 65536,
// twice the largest one served above. The final check shows that a refused request leaves no
// bitmap nodes behind.
TEST(DefaultAllocator, RefusesWhatTheHeaderCannotDescribe)
{
    DefaultAllocator allocator("Test");
    EXPECT_EQ(nullptr, allocator.Allocate(0, 16));
    EXPECT_EQ(nullptr, allocator.Allocate(size_t(1) << 31, 16)) << "sizes are stored in 31 bits";
    EXPECT_EQ(nullptr, allocator.Allocate(SIZE_MAX, 16));
    EXPECT_EQ(nullptr, allocator.Allocate(16, 0));
    EXPECT_EQ(nullptr, allocator.Allocate(16, 24));
    EXPECT_EQ(nullptr, allocator.Allocate(16, 65536));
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
        // Only the common prefix is kept: growing from 24 to 200000 bytes preserves 24, shrinking
        // from 5000 to 10 preserves 10.
        EXPECT_TRUE(Holds(moved, c.size < c.newSize ? c.size : c.newSize, 9));
        EXPECT_TRUE(allocator.Contains(moved));
        // A reallocation may stay in place, and then the old pointer is still the live block; only
        // after a move must it be disowned.
        if (moved != ptr)
        {
            EXPECT_FALSE(allocator.Contains(ptr));
        }
        EXPECT_EQ(c.newSize, allocator.GetBlockSize(moved));
        EXPECT_EQ(c.newSize, allocator.GetAllocatedBytes());
        EXPECT_EQ(1u, allocator.GetNumberOfAllocations());
        allocator.Deallocate(moved);
        EXPECT_EQ(0u, allocator.GetAllocatedBytes());
        EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    }
}

// As with realloc, a null result means the caller still owns the old block, with contents and
// counters unchanged, and has to free it.
TEST(DefaultAllocator, AFailedReallocateLeavesTheBlockOwned)
{
    DefaultAllocator allocator("Test");
    void* ptr = allocator.Allocate(64, 16);
    ASSERT_NE(nullptr, ptr);
    Fill(ptr, 64, 1);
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
    DefaultAllocator allocator("Test");
    const int kThreads = 8;
    const int kRounds = 4000;
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so no lock is needed; the main thread reads them
    // after the joins.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            void* live[16] = {};
            for (int i = 0; i < kRounds; ++i)
            {
                // 7 and 16 share no factor, so any 16 successive rounds visit every slot once;
                // thread 0 goes 0, 7, 14, 5. From round 16 on, each step therefore checks and
                // frees an older block before replacing it. Sizes run from 8 to 368 bytes by slot.
                int slot = (i * 7 + t) % 16;
                if (live[slot] != nullptr)
                {
                    if (!allocator.Contains(live[slot]) || !Holds(live[slot], 8 + slot * 24, (unsigned char)t))
                        ++failures[t];
                    allocator.Deallocate(live[slot]);
                }
                live[slot] = allocator.Allocate(8 + slot * 24, 16);
                Fill(live[slot], 8 + slot * 24, (unsigned char)t);
            }
            for (void* ptr : live)
                allocator.Deallocate(ptr);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(0, failures[t]) << "thread " << t;
    // Exact zeros after the joins show that no counter update was lost between threads.
    EXPECT_EQ(0u, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedBytes());
}
