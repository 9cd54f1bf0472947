/*
 * Checks a stack allocator on a small arena of its own, apart from the ones the manager hands out.
 * Blocks leave from the top: freeing a lower one only flags it, and its room returns once those
 * above are gone. What the arena cannot hold goes to the heap behind kMemTempOverflow but stays in
 * the same chain, so the order of release spans both. The tests read this from returned addresses,
 * the stack's byte counts and the heap's block count, taken as a difference because other code
 * uses that heap too.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
// Small enough to overflow on purpose: 8000 bytes never fit, and neither do 3000 followed by 2000.
const size_t kArenaSize = 4096;

// gtest builds a new fixture for each test, so the arena starts empty every time. m_Heap belongs
// to the manager and carries its counts over from test to test.
class StackAllocatorTest : public testing::Test
{
protected:
    StackAllocatorTest() : m_Stack(kArenaSize, "ALLOC_TEMP_THREAD"), m_Heap(GetMemoryManager().GetAllocator(kMemTempOverflow)) {}

    // Overflow blocks come from the heap that serves "TempOverflow".
    size_t HeapAllocations() const { return m_Heap->GetNumberOfAllocations(); }

    StackAllocator m_Stack;
    BaseAllocator* m_Heap;
};
} // namespace

TEST_F(StackAllocatorTest, ReleasesStrictlyInReverseOrder)
{
    char* a = static_cast<char*>(m_Stack.Allocate(100, 16));
    char* b = static_cast<char*>(m_Stack.Allocate(200, 16));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_GT(b, a);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % 16);
    EXPECT_EQ(300u, m_Stack.GetAllocatedBytes());
    // The allocated count covers requested bytes only, 100 + 200; the second figure adds one
    // header per block.
    EXPECT_EQ(300u + 2 * StackAllocator::kHeaderSize, m_Stack.GetUsedBytesWithOverhead());
    EXPECT_EQ(kArenaSize, m_Stack.GetReservedBytes());

    m_Stack.Deallocate(b);
    m_Stack.Deallocate(a);
    EXPECT_EQ(0u, m_Stack.GetAllocatedBytes());
    // Getting the address of A again shows that the top went back to the start, which the byte
    // count alone would not prove.
    EXPECT_EQ(a, m_Stack.Allocate(100, 16)) << "the arena is empty again";
}

TEST_F(StackAllocatorTest, AnOutOfOrderFreeWaitsForTheBlocksAboveIt)
{
    char* a = static_cast<char*>(m_Stack.Allocate(100, 16));
    char* b = static_cast<char*>(m_Stack.Allocate(100, 16));

    m_Stack.Deallocate(a);
    EXPECT_EQ(100u, m_Stack.GetAllocatedBytes()) << "counted as freed at once";
    char* c = static_cast<char*>(m_Stack.Allocate(16, 16));
    EXPECT_GT(c, b) << "A's room is still held under B";
    // C has to go first so that B is the top block again and its free can pop A too.
    m_Stack.Deallocate(c);

    m_Stack.Deallocate(b);
    EXPECT_EQ(0u, m_Stack.GetAllocatedBytes());
    EXPECT_EQ(a, m_Stack.Allocate(100, 16)) << "B's free popped A as well";
}

TEST_F(StackAllocatorTest, SeveralFlaggedBlocksPopTogether)
{
    void* blocks[5];
    for (void*& block : blocks)
        block = m_Stack.Allocate(64, 16);
    // Blocks 1, 3 and 2 are all below block 4, so these frees only set flags. Freeing block 4 then
    // unwinds down to block 0, the one still in use, which accounts for the remaining 64 bytes.
    m_Stack.Deallocate(blocks[1]);
    m_Stack.Deallocate(blocks[3]);
    m_Stack.Deallocate(blocks[2]);
    m_Stack.Deallocate(blocks[4]);
    EXPECT_EQ(64u, m_Stack.GetAllocatedBytes());
    EXPECT_EQ(blocks[1], m_Stack.Allocate(64, 16)) << "blocks 4, 3, 2 and 1 left together";
}

TEST_F(StackAllocatorTest, ARequestTooLargeForTheArenaGoesToTheHeapAndIsReleasedHere)
{
    size_t heapBefore = HeapAllocations();
    char* inArena = static_cast<char*>(m_Stack.Allocate(1000, 16));
    // 8000 bytes exceed the whole arena of 4096, so the block comes from the heap while the stack
    // still answers for it.
    char* overflow = static_cast<char*>(m_Stack.Allocate(8000, 16));
    ASSERT_NE(nullptr, overflow);
    EXPECT_EQ(heapBefore + 1, HeapAllocations());
    EXPECT_TRUE(m_Stack.Contains(overflow));
    EXPECT_EQ(8000u, m_Stack.GetBlockSize(overflow));
    memset(overflow, 0xAB, 8000);

    // Once the top is on the heap, later blocks go there too.
    char* above = static_cast<char*>(m_Stack.Allocate(16, 16));
    EXPECT_EQ(heapBefore + 2, HeapAllocations());
    EXPECT_TRUE(m_Stack.Contains(above));

    m_Stack.Deallocate(overflow);
    EXPECT_EQ(heapBefore + 2, HeapAllocations()) << "freed out of order: kept until the block above goes";
    // Pops this block and the flagged one beneath it, so the heap count falls by two at once.
    m_Stack.Deallocate(above);
    EXPECT_EQ(heapBefore, HeapAllocations());
    EXPECT_FALSE(m_Stack.Contains(overflow));
    m_Stack.Deallocate(inArena);
    EXPECT_EQ(0u, m_Stack.GetAllocatedBytes());
}

TEST_F(StackAllocatorTest, GrowingTheNewestBlockKeepsItsAddress)
{
    char* a = static_cast<char*>(m_Stack.Allocate(64, 16));
    char* b = static_cast<char*>(m_Stack.Allocate(64, 16));
    memset(b, 7, 64);
    // B is the top block and 1024 bytes still fit, so only its size changes; the total becomes 64
    // + 1024.
    EXPECT_EQ(b, m_Stack.Reallocate(b, 1024, 16));
    EXPECT_EQ(1024u, m_Stack.GetBlockSize(b));
    EXPECT_EQ(64u + 1024u, m_Stack.GetAllocatedBytes());
    // After shrinking to 32 bytes, b[31] is the last byte kept.
    EXPECT_EQ(b, m_Stack.Reallocate(b, 32, 16)) << "shrinking stays in place as well";
    EXPECT_EQ(7, b[31]);

    // An older block moves; its contents come along and its room is flagged.
    memset(a, 5, 64);
    char* moved = static_cast<char*>(m_Stack.Reallocate(a, 128, 16));
    EXPECT_GT(moved, b);
    EXPECT_EQ(5, moved[63]);
    // The old 64 bytes of A no longer count although their room is still held under B: 32 + 128
    // are left.
    EXPECT_EQ(32u + 128u, m_Stack.GetAllocatedBytes());
    m_Stack.Deallocate(moved);
    // Popping B also pops the flagged old block of A, so the next request gets A's address.
    m_Stack.Deallocate(b);
    EXPECT_EQ(0u, m_Stack.GetAllocatedBytes());
    EXPECT_EQ(a, m_Stack.Allocate(8, 16));
}

TEST_F(StackAllocatorTest, GrowingPastTheArenaMovesTheBlockToTheHeap)
{
    size_t heapBefore = HeapAllocations();
    char* a = static_cast<char*>(m_Stack.Allocate(64, 16));
    memset(a, 3, 64);
    // Even the newest block cannot grow in place here, as 10000 bytes exceed the arena. The
    // contents are copied, and the old block in the arena must be released as well for the count
    // to end at 0.
    char* moved = static_cast<char*>(m_Stack.Reallocate(a, 10000, 16));
    ASSERT_NE(nullptr, moved);
    EXPECT_NE(a, moved);
    EXPECT_EQ(3, moved[63]);
    EXPECT_EQ(heapBefore + 1, HeapAllocations());
    m_Stack.Deallocate(moved);
    EXPECT_EQ(heapBefore, HeapAllocations());
    EXPECT_EQ(0u, m_Stack.GetAllocatedBytes());
}

TEST_F(StackAllocatorTest, ReallocatingAnOverflowBlockRelinksTheChain)
{
    LogCapture log;
    size_t heapBefore = HeapAllocations();
    // Leaves less than 1096 of the 4096 bytes, so both blocks of 2000 go to the heap.
    char* inArena = static_cast<char*>(m_Stack.Allocate(3000, 16));
    char* lower = static_cast<char*>(m_Stack.Allocate(2000, 16));
    char* upper = static_cast<char*>(m_Stack.Allocate(2000, 16));
    ASSERT_EQ(heapBefore + 2, HeapAllocations());
    memset(lower, 1, 2000);

    // This block sits in the middle of the chain. If the heap moves it, the link from the block
    // above must be updated, or later frees would follow a stale address.
    char* moved = static_cast<char*>(m_Stack.Reallocate(lower, 300000, 16));
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(1, moved[1999]);
    EXPECT_EQ(300000u, m_Stack.GetBlockSize(moved));
    EXPECT_TRUE(m_Stack.Contains(moved));
    EXPECT_EQ(3000u + 300000u + 2000u, m_Stack.GetAllocatedBytes());

    // Popping walks the chain through the moved block.
    m_Stack.Deallocate(upper);
    m_Stack.Deallocate(moved);
    m_Stack.Deallocate(inArena);
    EXPECT_EQ(heapBefore, HeapAllocations());
    EXPECT_EQ(0u, m_Stack.GetAllocatedBytes());
    EXPECT_EQ(0u, log.Count());
}

TEST_F(StackAllocatorTest, ContainsAnswersForTheArenaAndItsOverflowBlocks)
{
    int onStack = 0;
    EXPECT_FALSE(m_Stack.Contains(&onStack));
    void* a = m_Stack.Allocate(64, 16);
    EXPECT_FALSE(m_Stack.Contains(&onStack));
    EXPECT_TRUE(m_Stack.Contains(a));
    void* heapBlock = MallocLabeled(64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    EXPECT_FALSE(m_Stack.Contains(heapBlock));
    FreeLabeled(heapBlock, kMemDefault);
    m_Stack.Deallocate(a);
    // The address still lies inside the arena, so a plain range test would give the wrong answer.
    EXPECT_FALSE(m_Stack.Contains(a)) << "an empty allocator holds nothing";
}

TEST_F(StackAllocatorTest, HonoursWideAlignments)
{
    // Covers alignments below and above the usual 16. Blocks of 10 bytes end on uneven addresses,
    // so the next one needs padding that release has to step back over.
    const size_t alignments[] = {1, 8, 32, 128};
    void* blocks[4];
    for (int i = 0; i < 4; ++i)
    {
        blocks[i] = m_Stack.Allocate(10, alignments[i]);
        ASSERT_NE(nullptr, blocks[i]);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(blocks[i]) % alignments[i]);
    }
    for (int i = 3; i >= 0; --i)
        m_Stack.Deallocate(blocks[i]);
    EXPECT_EQ(0u, m_Stack.GetAllocatedBytes());
}
