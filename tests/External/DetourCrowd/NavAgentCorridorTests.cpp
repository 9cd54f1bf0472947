/*
 * Exercises the path corridor of a crowd agent on tiny meshes, where a cell's centre such as (1.5,
 * 0, 0.5) is enough to look its polygon up. A corridor is first given a tile set and a capacity by
 * Init, then put on one polygon by Reset, and in most tests handed a polygon list and goal by
 * SetPath. After that, a test moves one end, shortens the path or reads corners from it, and
 * compares the polygon list left behind with the expected one. The merge functions at the end are
 * run on plain arrays, with no mesh or corridor.
 */
#include "NavCrowdTestContext.h"

#include "External/DetourCrowd/Include/NavAgentCorridor.h"

#include <vector>

namespace
{
// Copies the path out, so the result stays comparable after the corridor changes again. A count of
// 0 gives an empty vector.
std::vector<NavPolygonRef> PathOf(const NavAgentCorridor& corridor)
{
    return std::vector<NavPolygonRef>(corridor.GetPath(), corridor.GetPath() + corridor.GetCount());
}

// Searches start to end and sets the corridor on the path found, which it returns.
std::vector<NavPolygonRef> FollowPath(TestNavMesh& mesh, NavAgentCorridor& corridor, const float* start, const float* end,
                                      int capacity)
{
    std::vector<NavPolygonRef> path;
    // EXPECT is used because the ASSERT macros return without a value, which a function returning
    // a vector cannot do. Callers assert the size of the returned path before indexing it.
    EXPECT_TRUE(NavStatusSucceeded(mesh.FindPath(start, end, &path)));
    EXPECT_TRUE(corridor.Init(&mesh.TileSet(), capacity));
    // path[0] must not be read when the search found nothing. The corridor is then initialised but
    // has no path set.
    if (!path.empty())
    {
        // Reset comes first because SetPath takes only the goal and the polygons; the agent's own
        // position is given here.
        corridor.Reset(path[0], start);
        corridor.SetPath(end, path.data(), int(path.size()), false);
    }
    return path;
}
} // namespace

TEST(NavAgentCorridor, ConstructedInitialisedAndReset)
{
    TestNavMesh mesh(CorridorSoup(3));
    NavAgentCorridor corridor;
    EXPECT_EQ(0, corridor.GetCount());
    EXPECT_EQ(0, corridor.GetCapacity());
    EXPECT_EQ(kNavCorridorValid, corridor.GetFlags());
    EXPECT_EQ(0, corridor.GetChangeStamp());

    // A counter other than 0 lets the test tell a stamp taken over by Init from the 0 left by the
    // constructor.
    NavMeshTileSetTestAccess::SetChangeCounter(&mesh.TileSet(), 7);
    ASSERT_TRUE(corridor.Init(&mesh.TileSet(), 4));
    EXPECT_EQ(4, corridor.GetCapacity());
    EXPECT_EQ(7, corridor.GetChangeStamp());
    const NavPolygonRef a = mesh.PolygonAt(0.5f, 0, 0.5f), c = mesh.PolygonAt(2.5f, 0, 0.5f);
    const float point[3] = {0.5f, 0, 0.5f};
    corridor.Reset(a, point);
    EXPECT_EQ(std::vector<NavPolygonRef>{a}, PathOf(corridor));

    const NavPolygonRef path[3] = {a, mesh.PolygonAt(1.5f, 0, 0.5f), c};
    const float goal[3] = {2.5f, 0, 0.5f};
    // The last argument marks the path as partial, which adds a flag beside the valid one instead
    // of replacing it.
    corridor.SetPath(goal, path, 3, true);
    EXPECT_EQ(kNavCorridorValid | kNavCorridorPartial, corridor.GetFlags());
    // With true the stamp becomes 0, whatever the tile set's counter holds; with false it is taken
    // from that counter again, here 7.
    corridor.StampRevision(true);
    EXPECT_EQ(0, corridor.GetChangeStamp());
    corridor.StampRevision(false);
    EXPECT_EQ(7, corridor.GetChangeStamp());
    // Only the last polygon survives the jump, and the position moves from x 0.5 to the goal's
    // 2.5.
    corridor.JumpToGoal();
    EXPECT_EQ(std::vector<NavPolygonRef>{c}, PathOf(corridor));
    EXPECT_FLOAT_EQ(2.5f, corridor.GetPosition()[0]);
}

TEST(NavAgentCorridor, MoveFront)
{
    TestNavMesh mesh(CorridorSoup(4));
    // The path set below starts at p1, so p0 lies behind the agent and is not part of it.
    const NavPolygonRef p0 = mesh.PolygonAt(0.5f, 0, 0.5f), p1 = mesh.PolygonAt(1.5f, 0, 0.5f), p2 = mesh.PolygonAt(2.5f, 0, 0.5f),
                        p3 = mesh.PolygonAt(3.5f, 0, 0.5f);
    NavAgentCorridor corridor;
    ASSERT_TRUE(corridor.Init(&mesh.TileSet(), 8));
    // The start is 0.25 above the surface, so the checks can tell a kept height from one taken
    // from the mesh.
    const float start[3] = {1.5f, 0.25f, 0.5f};
    corridor.Reset(p1, start);
    const NavPolygonRef path[3] = {p1, p2, p3};
    const float goal[3] = {3.5f, 0, 0.5f};
    corridor.SetPath(goal, path, 3, false);

    // Same x and z at another height: not even the height changes.
    const float above[3] = {1.5f, 3, 0.5f};
    corridor.MoveFront(above, &mesh.Query(), &mesh.filter);
    EXPECT_FLOAT_EQ(0.25f, corridor.GetPosition()[1]);
    EXPECT_EQ((std::vector<NavPolygonRef>{p1, p2, p3}), PathOf(corridor));

    // Forward trims the walked polygon and takes the surface's height.
    const float ahead[3] = {2.4f, 0, 0.5f};
    // x 2.4 lies in p2, which spans 2 to 3, so p1 is behind the agent and is dropped. The height
    // goes from 0.25 to 0.
    corridor.MoveFront(ahead, &mesh.Query(), &mesh.filter);
    EXPECT_EQ((std::vector<NavPolygonRef>{p2, p3}), PathOf(corridor));
    EXPECT_FLOAT_EQ(2.4f, corridor.GetPosition()[0]);
    EXPECT_FLOAT_EQ(0, corridor.GetPosition()[1]);

    // Back over two passed polygons re-inserts them at the front.
    const float back[3] = {0.5f, 0, 0.5f};
    // The move runs from x 2.4 to 0.5 and crosses p2, p1 and p0. As p0 was never on the path, it
    // has to come from the polygons crossed, not from a memory of earlier ones.
    corridor.MoveFront(back, &mesh.Query(), &mesh.filter);
    EXPECT_EQ((std::vector<NavPolygonRef>{p0, p1, p2, p3}), PathOf(corridor));

    // Into a wall: the slide stops on the mesh, the path stays.
    const float wall[3] = {0.5f, 0, 3};
    // The target's z of 3 is far outside the cell, which ends at z 1.
    corridor.MoveFront(wall, &mesh.Query(), &mesh.filter);
    EXPECT_EQ((std::vector<NavPolygonRef>{p0, p1, p2, p3}), PathOf(corridor));
    // Only the upper bound is checked, because the exact point where the slide ends does not
    // matter here.
    EXPECT_LE(corridor.GetPosition()[2], 1.0f);
}

TEST(NavAgentCorridor, MoveGoalAppendsThePolygonsCrossedUpToTheCapacity)
{
    TestNavMesh mesh(CorridorSoup(5));
    std::vector<NavPolygonRef> all;
    // The fifth polygon is in neither expected path: the goal at x 3.5 lies in all[3], so
    // appending has to stop there even with capacity left.
    for (int i = 0; i < 5; ++i)
        all.push_back(mesh.PolygonAt(i + 0.5f, 0, 0.5f));
    const struct
    {
        const char* name;
        int capacity;
        std::vector<NavPolygonRef> expected;
    } cases[] = {
        {"room for all", 8, {all[0], all[1], all[2], all[3]}},
        {"capped", 3, {all[0], all[1], all[2]}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavAgentCorridor corridor;
        ASSERT_TRUE(corridor.Init(&mesh.TileSet(), c.capacity));
        const float start[3] = {0.5f, 0, 0.5f};
        // The path is just all[0] before the goal moves, so whatever follows it was appended by
        // MoveGoal.
        corridor.Reset(all[0], start);
        const float goal[3] = {3.5f, 0, 0.5f};
        corridor.MoveGoal(goal, &mesh.Query(), &mesh.filter);
        EXPECT_EQ(c.expected, PathOf(corridor));
        // This holds in the capped case too: the path ends on all[2], which spans x 2 to 3, yet
        // the goal is stored at 3.5. The goal can therefore lie beyond the last polygon of the
        // path.
        EXPECT_FLOAT_EQ(3.5f, corridor.GetGoal()[0]);
        EXPECT_FLOAT_EQ(0.5f, corridor.GetPosition()[0]);
    }
}

TEST(NavAgentCorridor, ShortcutAheadOnlyWhenTheRayGetsThrough)
{
    // 3 x 2 cells; the path takes a detour through the upper row.
    TestNavMesh mesh(GridSoup(3, 2));
    const NavPolygonRef a = mesh.PolygonAt(0.5f, 0, 0.5f), b = mesh.PolygonAt(1.5f, 0, 0.5f), c = mesh.PolygonAt(2.5f, 0, 0.5f),
                        d = mesh.PolygonAt(0.5f, 0, 1.5f), e = mesh.PolygonAt(1.5f, 0, 1.5f);
    // Both b and c are also reached by going straight along the lower row, so a, b, c is the
    // shorter way to the same end.
    const std::vector<NavPolygonRef> detour = {a, d, e, b, c};
    const struct
    {
        const char* name;
        // The corner aimed at is 2 away from the start, from x 0.5 to 2.5, so the first case's
        // range just reaches it and the second's goes far beyond.
        float range;
        std::vector<NavPolygonRef> expected;
    } cases[] = {
        // The ray ends on the corner itself.
        {"through", 2, {a, b, c}},
        // The ray runs past the mesh's end and is stopped at a fifth of it.
        {"stopped", 10, detour},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        NavAgentCorridor corridor;
        ASSERT_TRUE(corridor.Init(&mesh.TileSet(), 8));
        const float start[3] = {0.5f, 0, 0.5f}, goal[3] = {2.5f, 0, 0.5f};
        corridor.Reset(a, start);
        corridor.SetPath(goal, detour.data(), int(detour.size()), false);
        corridor.ShortcutAhead(goal, k.range, &mesh.Query(), &mesh.filter);
        // When the ray is stopped the path must come back unchanged, not cut at the place where
        // the ray ended.
        EXPECT_EQ(k.expected, PathOf(corridor));
    }
}

TEST(NavAgentCorridor, ReplanStartWithinEightIterations)
{
    TestNavMesh grid(GridSoup(3, 2));
    const NavPolygonRef a = grid.PolygonAt(0.5f, 0, 0.5f), b = grid.PolygonAt(1.5f, 0, 0.5f), c = grid.PolygonAt(2.5f, 0, 0.5f),
                        d = grid.PolygonAt(0.5f, 0, 1.5f), e = grid.PolygonAt(1.5f, 0, 1.5f);
    NavAgentCorridor corridor;
    ASSERT_TRUE(corridor.Init(&grid.TileSet(), 8));
    const float start[3] = {0.5f, 0, 0.5f}, goal[3] = {2.5f, 0, 0.5f};
    corridor.Reset(a, start);
    // Five polygons where three would do, so a successful replan shows up as a shorter path.
    const NavPolygonRef detour[5] = {a, d, e, b, c};
    corridor.SetPath(goal, detour, 5, false);
    EXPECT_TRUE(corridor.ReplanStart(&grid.Query(), &grid.filter));
    EXPECT_EQ((std::vector<NavPolygonRef>{a, b, c}), PathOf(corridor));

    // Two polygons are never re-planned.
    const NavPolygonRef pair[2] = {a, b};
    // Setting a new path replaces the replanned one; the corridor needs no new Reset, as the agent
    // still stands in a.
    corridor.SetPath(goal, pair, 2, false);
    EXPECT_FALSE(corridor.ReplanStart(&grid.Query(), &grid.filter));

    // A search needing more than 8 iterations gives up and changes nothing.
    TestNavMesh longMesh(CorridorSoup(20));
    const float from[3] = {0.5f, 0, 0.5f}, to[3] = {19.5f, 0, 0.5f};
    NavAgentCorridor longCorridor;
    // The capacity of 32 leaves room for all 20 polygons, so the comparison below is with the
    // whole path and not a cut one.
    const std::vector<NavPolygonRef> full = FollowPath(longMesh, longCorridor, from, to, 32);
    ASSERT_EQ(20u, full.size());
    EXPECT_FALSE(longCorridor.ReplanStart(&longMesh.Query(), &longMesh.filter));
    EXPECT_EQ(full, PathOf(longCorridor));
}

TEST(NavAgentCorridor, CollectCornersDropsTheNearestUnlessItStartsALink)
{
    // An L: the turn's inner corner is at (1, 1).
    TestNavMesh turn(Soup(2, 2, Json::array({Square(0, 0, 1), Square(1, 0, 1), Square(1, 1, 1)})));
    // The way from a to c has to turn at b, because a and c touch only at the corner (1, 1).
    const NavPolygonRef a = turn.PolygonAt(0.5f, 0, 0.5f), b = turn.PolygonAt(1.5f, 0, 0.5f), c = turn.PolygonAt(1.5f, 0, 1.5f);
    const NavPolygonRef path[3] = {a, b, c};
    const float goal[3] = {1.5f, 0, 1.5f};
    const struct
    {
        const char* name;
        // Both positions lie on the upper edge of a, at z 1, so the distance to the corner is the
        // difference in x alone: 1 - 0.995 = 0.005 and 1 - 0.9 = 0.1.
        float position[3];
        int expectedCount;
    } cases[] = {
        {"corner 0.005 away is dropped", {0.995f, 0, 1}, 1},
        {"corner 0.1 away is kept", {0.9f, 0, 1}, 2},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        NavAgentCorridor corridor;
        ASSERT_TRUE(corridor.Init(&turn.TileSet(), 8));
        corridor.Reset(a, k.position);
        corridor.SetPath(goal, path, 3, false);
        // Three floats for each of the four corners that may be returned.
        float points[4 * 3];
        unsigned char flags[4];
        NavPolygonRef refs[4];
        const int count = corridor.CollectCorners(points, flags, refs, 4, &turn.Query(), &turn.filter);
        // This has to be an ASSERT: the lines below index with count - 1, and a count of 0 would
        // read before the array.
        ASSERT_EQ(k.expectedCount, count);
        // The goal is the last corner in both cases, so dropping the near corner must not shorten
        // the list at its far end.
        EXPECT_FLOAT_EQ(1.5f, points[(count - 1) * 3 + 0]);
        EXPECT_FLOAT_EQ(1.5f, points[(count - 1) * 3 + 2]);
        if (count == 2)
        {
            EXPECT_FLOAT_EQ(1, points[0]);
            EXPECT_FLOAT_EQ(1, points[2]);
        }
    }

    // A link's start 0.005 away stays, and nothing past it is returned.
    TestNavMesh gap(GapSoup());
    // The link starts at x 0.9, so this start is 0.005 from it, the same distance at which the
    // ordinary corner above was dropped.
    const float start[3] = {0.895f, 0, 0.5f}, end[3] = {2.5f, 0, 0.5f};
    NavAgentCorridor corridor;
    const std::vector<NavPolygonRef> linked = FollowPath(gap, corridor, start, end, 8);
    // The three entries are the polygon before the link, the link itself and the polygon after it.
    ASSERT_EQ(3u, linked.size());
    float points[4 * 3];
    unsigned char flags[4];
    NavPolygonRef refs[4];
    ASSERT_EQ(1, corridor.CollectCorners(points, flags, refs, 4, &gap.Query(), &gap.filter));
    // Only the bit that marks a link's start is tested, so other flags may be set beside it.
    EXPECT_EQ(4, flags[0] & 4);
    EXPECT_EQ(linked[1], refs[0]);
    EXPECT_FLOAT_EQ(0.9f, points[0]);
}

TEST(NavAgentCorridor, EnterOffMeshConnectionCutsThePathAfterIt)
{
    TestNavMesh gap(GapSoup());
    const float start[3] = {0.5f, 0, 0.5f}, end[3] = {2.5f, 0, 0.5f};
    NavAgentCorridor corridor;
    const std::vector<NavPolygonRef> linked = FollowPath(gap, corridor, start, end, 8);
    ASSERT_EQ(3u, linked.size());

    NavPolygonRef refs[2] = {0, 0};
    float linkStart[3], linkEnd[3];
    // linked[2] is an ordinary polygon, so the call is refused. It must also leave the path
    // intact, since the next call needs linked[1] to be still on it.
    EXPECT_FALSE(corridor.EnterOffMeshConnection(linked[2], refs, linkStart, linkEnd, &gap.Query()));
    ASSERT_TRUE(corridor.EnterOffMeshConnection(linked[1], refs, linkStart, linkEnd, &gap.Query()));
    // The two references are the polygon the agent leaves and the link it enters, in that order.
    EXPECT_EQ(linked[0], refs[0]);
    EXPECT_EQ(linked[1], refs[1]);
    EXPECT_EQ(std::vector<NavPolygonRef>{linked[2]}, PathOf(corridor));
    EXPECT_FLOAT_EQ(0.9f, linkStart[0]);
    EXPECT_FLOAT_EQ(2.1f, linkEnd[0]);
    // The position is already at the link's far end, matching the path, which now starts with the
    // polygon there.
    EXPECT_FLOAT_EQ(2.1f, corridor.GetPosition()[0]);
}

TEST(NavAgentCorridor, Merges)
{
    // The three merges share one signature: path, its count, its capacity, the visited polygons
    // and their count. They change the path in place and return the new count.
    typedef int (*Merge)(NavPolygonRef*, int, int, const NavPolygonRef*, int);
    const struct
    {
        const char* name;
        Merge merge;
        // Small made-up numbers serve as references, because a merge is given no mesh to look them
        // up in.
        std::vector<NavPolygonRef> path;
        int capacity;
        // In the order walked. A front move therefore puts them in reversed: for path 2, 3 and
        // visited 2, 1, the common polygon is 2, and 1 goes before it, giving 1, 2, 3. A back move
        // or shortcut keeps the order.
        std::vector<NavPolygonRef> visited;
        // When the capacity is too small, the far end is lost: 3, 4, 5 with 3, 2, 1 visited would
        // become 1, 2, 3, 4, 5 and is cut to 1, 2, 3.
        std::vector<NavPolygonRef> expected;
    } cases[] = {
        {"front moved forward", MergePathFrontMoved, {1, 2, 3, 4}, 8, {1, 2, 3}, {3, 4}},
        {"front moved back", MergePathFrontMoved, {2, 3}, 8, {2, 1}, {1, 2, 3}},
        {"front moved, the latest common polygon wins", MergePathFrontMoved, {1, 2, 1, 3}, 8, {1, 5}, {5, 1, 3}},
        {"front moved, cut to the capacity", MergePathFrontMoved, {3, 4, 5}, 3, {3, 2, 1}, {1, 2, 3}},
        {"front moved, nothing common", MergePathFrontMoved, {1, 2}, 8, {7, 8}, {1, 2}},
        {"back moved", MergePathBackMoved, {1, 2, 3}, 8, {3, 4, 5}, {1, 2, 3, 4, 5}},
        {"back moved back", MergePathBackMoved, {1, 2, 3}, 8, {3, 2}, {1, 2}},
        {"back moved, capped", MergePathBackMoved, {1, 2}, 3, {2, 3, 4}, {1, 2, 3}},
        {"shortcut", MergePathFrontShortcut, {1, 2, 3, 4, 5}, 8, {1, 6, 4}, {1, 6, 4, 5}},
        {"shortcut from its own start only", MergePathFrontShortcut, {1, 2, 3}, 8, {3, 9}, {1, 2, 3}},
        {"shortcut, cut to the capacity", MergePathFrontShortcut, {1, 2, 3, 4}, 3, {1, 6, 7, 3}, {1, 6, 7}},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        std::vector<NavPolygonRef> path = k.path;
        // Gives a merge room to grow in place: "front moved back" starts with 2 entries and ends
        // with 3. The padding is not path, so the count passed on comes from k.path.
        path.resize(size_t(k.capacity));
        const int count = k.merge(path.data(), int(k.path.size()), k.capacity, k.visited.data(), int(k.visited.size()));
        // Removes whatever lies past the returned count, which would otherwise take part in the
        // comparison.
        path.resize(size_t(count));
        EXPECT_EQ(k.expected, path);
    }
}
