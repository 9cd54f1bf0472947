/*
 * Tests a grid that finds agents near a point by the cells their boxes touch. Insert stores one
 * item for each covered cell, and QueryNear gathers indices from the cell of the point and from
 * neighbours within reach, listing an agent once even if several cells hold it. The tests fix the
 * order of the results, what happens when the items run out, and where large queries get their
 * scratch memory.
 */
#include "External/DetourCrowd/Include/NavProximityGrid.h"

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
void InsertDisc(NavProximityGrid& grid, uint16_t index, float x, float z, float radius)
{
    grid.Insert(index, x - radius, z - radius, x + radius, z + radius);
}

// Passes max as the buffer size and then cuts the vector to the returned count, so comparisons see
// the indices in the order in which the grid listed them.
std::vector<uint16_t> Query(const NavProximityGrid& grid, float x, float z, float reach, int max = 8)
{
    std::vector<uint16_t> indices(static_cast<size_t>(max));
    indices.resize(size_t(grid.QueryNear(x, z, reach, indices.data(), max)));
    return indices;
}
} // namespace

TEST(NavProximityGrid, AnAgentOnACellCornerIsInFourCellsAndFoundOnce)
{
    NavProximityGrid grid;
    ASSERT_TRUE(grid.Init(16, 1));
    // The disc spans 0.75 to 1.25 on both axes, so it covers cells 0 and 1 in x and in z.
    InsertDisc(grid, 7, 1, 1, 0.25f);
    EXPECT_EQ(4, grid.GetItemCount());
    EXPECT_EQ(0, grid.GetBounds()[0]);
    EXPECT_EQ(0, grid.GetBounds()[1]);
    EXPECT_EQ(1, grid.GetBounds()[2]);
    EXPECT_EQ(1, grid.GetBounds()[3]);
    const float points[4][2] = {{0.9f, 0.9f}, {1.1f, 0.9f}, {0.9f, 1.1f}, {1.1f, 1.1f}};
    for (const auto& p : points)
    {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
        // Each point reaches across x = 1 and z = 1, for example 0.9 + 0.3 = 1.2, so the query
        // meets index 7 in more than one cell.
        EXPECT_EQ(std::vector<uint16_t>{7}, Query(grid, p[0], p[1], 0.3f));
    }
}

TEST(NavProximityGrid, ExtraCellsNearerBorderFirstThenTheDiagonal)
{
    NavProximityGrid grid;
    ASSERT_TRUE(grid.Init(32, 1));
    InsertDisc(grid, 0, 5.5f, 5.5f, 0.1f); // home cell (5, 5)
    InsertDisc(grid, 1, 4.5f, 5.5f, 0.1f); // left
    InsertDisc(grid, 2, 5.5f, 4.5f, 0.1f); // below
    InsertDisc(grid, 3, 4.5f, 4.5f, 0.1f); // diagonal
    InsertDisc(grid, 4, 6.05f, 5.5f, 0.01f); // just across the right border
    const struct
    {
        const char* name;
        float x, z;
        int max;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"nearer the bottom border", 5.3f, 5.2f, 8, {0, 2, 1, 3}},
        {"nearer the left border", 5.2f, 5.3f, 8, {0, 1, 2, 3}},
        {"near the left border only", 5.2f, 5.5f, 8, {0, 1}},
        {"near the right border only", 5.8f, 5.5f, 8, {0, 4}},
        {"far from every border", 5.5f, 5.5f, 8, {0}},
        {"cut at max", 5.3f, 5.2f, 2, {0, 2}},
    };
    // At (5.3, 5.2) the left border is 0.3 away and the bottom one 0.2, both within 0.4, which
    // gives home, below, left, diagonal. At z = 5.5 the bottom border is 0.5 away and its cells
    // are skipped. Agents are not filtered by distance: agent 3 is more than one unit from (5.3,
    // 5.2) and is still listed.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Query(grid, c.x, c.z, 0.4f, c.max));
    }
}

TEST(NavProximityGrid, AFullGridMissesLaterAgentsUntilCleared)
{
    NavProximityGrid grid;
    ASSERT_TRUE(grid.Init(4, 1));
    InsertDisc(grid, 0, 1, 1, 0.25f);
    // The first disc took the four items, so nothing is stored for this one. The query then finds
    // agent 0, whose box also touches cell (0, 0).
    InsertDisc(grid, 1, 0.5f, 0.5f, 0.1f);
    EXPECT_EQ(4, grid.GetItemCount());
    EXPECT_EQ(std::vector<uint16_t>{0}, Query(grid, 0.5f, 0.5f, 0.1f));
    grid.Clear();
    // Empty bounds have the minimum far above the maximum, so the first disc inserted can set
    // both.
    EXPECT_EQ(0xFFFF, grid.GetBounds()[0]);
    EXPECT_EQ(-0xFFFF, grid.GetBounds()[2]);
    InsertDisc(grid, 1, 0.5f, 0.5f, 0.1f);
    EXPECT_EQ(std::vector<uint16_t>{1}, Query(grid, 0.5f, 0.5f, 0.1f));

    // The 16-bit links hold at most 65,534 items.
    NavProximityGrid large;
    ASSERT_TRUE(large.Init(70000, 1));
    EXPECT_EQ(65534, large.GetItemCapacity());
    EXPECT_EQ(65536, large.GetBucketCount());
    // A cell size of zero is refused.
    EXPECT_FALSE(large.Init(16, 0));
}

TEST(NavProximityGrid, LargeQueriesTakeTheirScratchListFromNavigationTemp)
{
    // On a thread of its own, whose fresh temp allocator has no history.
    size_t smallPeak = 1, largePeak = 0, after = 1;
    int found = 0;
    std::thread worker([&] {
        GetMemoryManager().InitializeThreadTempAllocator(kThreadTempAllocatorSize);
        // The label's allocator is the per-thread wrapper; the peak is the
        // thread's own stack allocator's.
        BaseAllocator* wrapper = GetMemoryManager().GetAllocator(kMemNavigationTemp);
        StackAllocator* temp = TLSAllocator<StackAllocator>::CurrentThreadAllocator();
        NavProximityGrid grid;
        if (wrapper != nullptr && wrapper == GetMemoryManager().GetAllocatorAt(0) && temp != nullptr && grid.Init(2048, 1))
        {
            // The two remainders put 250 agents in each of the cells (1, 1), (2, 1), (1, 2) and
            // (2, 2). A query at 1.9 with reach 0.3 extends to 2.2 and touches all four.
            for (int i = 0; i < 1000; ++i)
                InsertDisc(grid, uint16_t(i), 1.5f + float(i % 2), 1.5f + float(i / 2 % 2), 0.01f);
            std::vector<uint16_t> indices(1000);
            grid.QueryNear(1.9f, 1.9f, 0.3f, indices.data(), 64);
            // A peak does not fall again, so the small query must run and be read before the large
            // one.
            smallPeak = temp->GetPeakAllocatedBytes();
            found = grid.QueryNear(1.9f, 1.9f, 0.3f, indices.data(), 1000);
            largePeak = temp->GetPeakAllocatedBytes();
            after = temp->GetAllocatedBytes();
        }
        // Runs on the worker itself and outside the guard, so the allocator is released even if
        // the guard fails.
        GetMemoryManager().ReleaseThreadTempAllocator();
    });
    worker.join();
    EXPECT_EQ(1000, found);
    EXPECT_EQ(0u, smallPeak);
    EXPECT_GE(largePeak, size_t(1000 * 2 + 15));
    EXPECT_EQ(0u, after);
}
