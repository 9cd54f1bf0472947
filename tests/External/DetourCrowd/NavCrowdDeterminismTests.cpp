/*
 * Runs whole crowds and checks two things about them: that a set scenario gives the same position
 * and velocity bits each time it is run, and that the navigation allocator gets its memory back.
 * The first test folds the agents' state after each update into one running hash, so the order of
 * agents and fields is part of the expected value. The second compares allocator readings taken
 * around creation, Init, Purge and destruction, in that order.
 */
#include "NavCrowdTestContext.h"

#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace
{
// Ten agents down each side of a 10 x 10 room with a pillar in the middle,
// each bound for the opposite side.
void PlaceCrossingAgents(TestCrowd& t)
{
    // Set 4 as the engine fills it: its highest avoidance quality.
    t.crowd->SetAvoidanceSettings(4, Rings(7, 3, 3));
    const uint8_t flags = kNavCrowdAvoidance | kNavCrowdSeparation | kNavCrowdVisibilityShortcuts | kNavCrowdTopologyReplan;
    const NavCrowdAgentSettings settings = AgentSettings(0.3f, 2, flags, 4);
    for (int i = 0; i < 20; ++i)
    {
        const bool left = i < 10;
        const float z = 0.5f + float(i % 10);
        // Agent 3 goes from (0.5, 3.5) to (9.5, 6.5) and agent 13 from (9.5, 3.5) to (0.5, 6.5),
        // so their ways cross near the pillar.
        const int agent = t.Place(left ? 0.5f : 9.5f, z, settings);
        ASSERT_EQ(i, agent);
        ASSERT_TRUE(t.RequestGoal(agent, left ? 9.5f : 0.5f, 9.5f - float(i % 10)));
    }
}

// FNV-1a over the floats' bytes, low byte first whatever the host's byte order. Hashing bits and
// not values makes even 0 and -0 differ. The running hash goes in and comes out, so calls can be
// chained.
uint64_t HashBits(uint64_t hash, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof(bits));
        for (int b = 0; b < 4; ++b)
        {
            hash ^= (bits >> (8 * b)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}
} // namespace

TEST(NavCrowdDeterminism, TwentyAgents)
{
    // Changes only on purpose, with the reason in the commit.
    const uint64_t kExpectedHash = 0x7562dca0b3321c49ull;
    TestCrowd t(RoomWithPillarSoup(10));
    PlaceCrossingAgents(t);
    uint64_t hash = 14695981039346656037ull;
    for (int update = 0; update < 300; ++update)
    {
        t.crowd->Update(1.0f / 30, nullptr);
        for (int i = 0; i < 20; ++i)
        {
            hash = HashBits(hash, t.Agent(i).position, 3);
            hash = HashBits(hash, t.Agent(i).velocity, 3);
        }
    }
    std::printf("crowd trace hash: %016" PRIx64 "\n", hash);
    EXPECT_EQ(kExpectedHash, hash);
    // And they got across.
    int across = 0;
    for (int i = 0; i < 20; ++i)
        across += (i < 10) == (t.Agent(i).position[0] > 5) ? 1 : 0;
    EXPECT_GE(across, 18);
}

TEST(NavCrowd, AllOfItIsNavigationMemoryAndPurgeGivesItBack)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemNavigation);
    ASSERT_NE(nullptr, allocator);
    TestNavMesh mesh(RoomWithPillarSoup(10));
    // Read after the mesh is built, so that the mesh's own memory is part of the baseline.
    const size_t bytesBefore = allocator->GetAllocatedBytes();
    const unsigned blocksBefore = allocator->GetNumberOfAllocations();
    NavCrowd* crowd = CreateNavCrowd();
    ASSERT_TRUE(allocator->Contains(crowd));
    const size_t bytesCreated = allocator->GetAllocatedBytes();
    ASSERT_TRUE(crowd->Init(4, 0.5f, &mesh.TileSet(), 100));
    EXPECT_TRUE(allocator->Contains(crowd->AgentAt(0)));
    EXPECT_TRUE(allocator->Contains(crowd->GetQuery()));
    const NavCrowdAgentSettings settings = AgentSettings(0.3f, 2, kNavCrowdAvoidance | kNavCrowdSeparation);
    for (int i = 0; i < 6; ++i)
    {
        // Six agents in a crowd of capacity 4 make its arrays grow, so the memory check covers the
        // growth too.
        const float point[3] = {0.5f, 0, 0.5f + float(i)};
        ASSERT_EQ(i, crowd->PlaceAgent(point, settings));
        const float goal[3] = {9.5f, 0, 0.5f + float(i)};
        const float extents[3] = {0.1f, 1, 0.1f};
        NavPolygonRef ref = 0;
        crowd->GetQuery()->FindNearestPolygon(goal, extents, crowd->AgentFilter(crowd->AgentAt(i)), &ref, nullptr);
        ASSERT_TRUE(crowd->RequestAgentGoal(i, ref, goal));
    }
    for (int i = 0; i < 30; ++i)
        crowd->Update(0.1f, nullptr);
    EXPECT_TRUE(allocator->Contains(crowd->AgentAt(5)->corridor.GetPath()));
    crowd->RetireAgent(2);
    crowd->Purge();
    // After the purge just the crowd object is left: the bytes it had when created, and one block
    // more than before it.
    EXPECT_EQ(bytesCreated, allocator->GetAllocatedBytes());
    EXPECT_EQ(blocksBefore + 1, allocator->GetNumberOfAllocations());
    // Init again after a purge works from scratch.
    ASSERT_TRUE(crowd->Init(4, 0.5f, &mesh.TileSet(), 100));
    // No purge comes before this one: destroying must release by itself what the second Init took.
    DestroyNavCrowd(crowd);
    EXPECT_EQ(bytesBefore, allocator->GetAllocatedBytes());
    EXPECT_EQ(blocksBefore, allocator->GetNumberOfAllocations());
}
