/*
 * Checks path searches, box queries, nearest points and height lookups on small meshes built from
 * Json polygon lists and loaded through TestNavMesh. A sliced search runs in a fixed order on one
 * query object: BeginPathSearch sets it up, ContinuePathSearch spends a budget of iterations, and
 * FinishPathSearch or FinishPartialPathSearch writes the polygons out. FindPath on the mesh does
 * the job in one call and serves as the reference for the sliced form. A status is a base value
 * with detail bits added, so the tests compare either the exact combination or a single bit.
 */
#include "NavMeshTestContext.h"

#include "External/Detour/Include/NavMeshInterfaces.h"

#include <algorithm>
#include <cmath>

namespace
{
// A grid of unit squares, tiles of 4 x 4 cells, with the listed cells left out.
Json GridSoup(int size, const std::vector<std::pair<int, int>>& holes)
{
    // Squares are added row by row, x running fastest. Each cell is looked up in the hole list:
    // size 12 with 12 distinct holes gives 144 - 12 = 132 squares.
    Json polygons = Json::array();
    for (int z = 0; z < size; ++z)
        for (int x = 0; x < size; ++x)
            if (std::find(holes.begin(), holes.end(), std::make_pair(x, z)) == holes.end())
                polygons.push_back(Square(float(x), float(z), 1));
    return Soup(4, 4, polygons);
}

// The polygon is taken by value, so the caller's Json keeps the flags it had.
Json WithFlags(Json polygon, uint32_t flags)
{
    polygon["flags"] = flags;
    return polygon;
}
} // namespace

TEST(NavMeshPathSearch, StartAndEndInOnePolygon)
{
    TestNavMesh mesh(CorridorSoup(3));
    const NavPolygonRef ref = mesh.PolygonAt(1.5f, 0, 0.5f);
    const float a[3] = {1.2f, 0, 0.5f}, b[3] = {1.8f, 0, 0.5f};
    // Equal start and end references leave nothing to expand, so the search is complete at once:
    // the status is success and not in progress. Continuing it is still allowed and reports
    // success again.
    EXPECT_EQ(kNavSuccess, mesh.Query().BeginPathSearch(ref, ref, a, b, &mesh.filter));
    EXPECT_EQ(kNavSuccess, mesh.Query().ContinuePathSearch(10, nullptr));
    NavPolygonRef path[4];
    int count = 0;
    // Finishing uses the search up. The path must be kept from this call, since a second one fails
    // and sets the count to 0.
    EXPECT_EQ(kNavSuccess, mesh.Query().FinishPathSearch(path, &count, 4));
    ASSERT_EQ(1, count);
    EXPECT_EQ(ref, path[0]);
    // Finishing again finds no search.
    EXPECT_EQ(kNavFailure, mesh.Query().FinishPathSearch(path, &count, 4));
    EXPECT_EQ(0, count);
}

TEST(NavMeshPathSearch, InvalidReferencesAreRefused)
{
    TestNavMesh mesh(CorridorSoup(3));
    const NavPolygonRef ref = mesh.PolygonAt(1.5f, 0, 0.5f);
    const float a[3] = {1.2f, 0, 0.5f};
    EXPECT_EQ(kNavFailure | kNavInvalidParam, mesh.Query().BeginPathSearch(0, ref, a, a, &mesh.filter));
    // A three-square corridor has no polygon at ref + 100, so a reference that is not 0 is also
    // looked up and refused.
    EXPECT_EQ(kNavFailure | kNavInvalidParam, mesh.Query().BeginPathSearch(ref, ref + 100, a, a, &mesh.filter));
    // A refused begin leaves no search behind, so continuing fails instead of picking up old
    // state.
    EXPECT_EQ(kNavFailure, mesh.Query().ContinuePathSearch(10, nullptr));

    // A query that never searched has no path to give.
    NavMeshPathQuery* fresh = CreateNavMeshPathQuery();
    ASSERT_EQ(kNavSuccess, fresh->Init(&mesh.TileSet(), 16));
    NavPolygonRef path[4];
    // Starts at 1 so that the 0 expected below proves that the failing call wrote the count.
    int count = 1;
    EXPECT_EQ(kNavFailure, fresh->ContinuePathSearch(10, nullptr));
    EXPECT_EQ(kNavFailure, fresh->FinishPathSearch(path, &count, 4));
    EXPECT_EQ(0, count);
    // This query was made by hand and not by the test mesh, so it has to be destroyed by hand.
    DestroyNavMeshPathQuery(fresh);
}

TEST(NavMeshPathSearch, AnExcludedGoalIsNeverEnteredAndThePathEndsClosest)
{
    // The third square carries flag 2 and the filter below excludes mask 2. As 2 & 2 is not 0, the
    // goal square is rejected while the other two stay open.
    TestNavMesh mesh(Soup(3, 1, Json::array({Square(0, 0, 1), Square(1, 0, 1), WithFlags(Square(2, 0, 1), 2)})));
    const NavPolygonRef start = mesh.PolygonAt(0.5f, 0, 0.5f);
    const NavPolygonRef middle = mesh.PolygonAt(1.5f, 0, 0.5f);
    const NavPolygonRef goal = mesh.PolygonAt(2.5f, 0, 0.5f);
    NavAreaFilter filter;
    filter.SetExcludeMask(2);
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {2.5f, 0, 0.5f};
    // Begin does not test the goal against the filter: an excluded goal still starts a search, and
    // only the result shows that it was not reached.
    ASSERT_EQ(kNavInProgress, mesh.Query().BeginPathSearch(start, goal, a, b, &filter));
    EXPECT_EQ(kNavSuccess, mesh.Query().ContinuePathSearch(65535, nullptr));
    NavPolygonRef path[8];
    int count = 0;
    // The search ran to its end without meeting the goal, so the status stays a success with the
    // partial bit added. The path leads to the middle square, the nearest to x 2.5 that can be
    // entered. Callers that need the goal itself must test that bit.
    EXPECT_EQ(kNavSuccess | kNavPartialResult, mesh.Query().FinishPathSearch(path, &count, 8));
    ASSERT_EQ(2, count);
    EXPECT_EQ(start, path[0]);
    EXPECT_EQ(middle, path[1]);
}

TEST(NavMeshPathSearch, AFullNodePoolIsReportedAndTheSearchGoesOn)
{
    // 256 squares against a pool of 64 nodes. The direct corner-to-corner route alone crosses 15 +
    // 15 + 1 = 31 squares, so a search that spreads sideways soon uses the pool up.
    TestNavMesh mesh(GridSoup(16, {}), 64);
    std::vector<NavPolygonRef> path;
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {15.5f, 0, 15.5f};
    const NavMeshStatus status = mesh.FindPath(a, b, &path);
    EXPECT_TRUE(NavStatusSucceeded(status));
    // Only the detail bit is tested, not the whole status, because the search may or may not get
    // to the goal with the nodes it has. What must hold is that the path is not empty and begins
    // at the start.
    EXPECT_TRUE(NavStatusHasDetail(status, kNavOutOfNodes));
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(mesh.PolygonAt(0.5f, 0, 0.5f), path[0]);
}

TEST(NavMeshPathSearch, ALongPathIsCutToTheBuffer)
{
    TestNavMesh mesh(CorridorSoup(300));
    std::vector<NavPolygonRef> path;
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {299.5f, 0, 0.5f};
    // The cut drops the goal end and keeps the start: entry 255 is the square at x 255.5, the
    // 256th of the 300. A caller can therefore walk the part it received and search again from
    // there.
    EXPECT_EQ(kNavSuccess | kNavBufferTooSmall, mesh.FindPath(a, b, &path, 256));
    ASSERT_EQ(256u, path.size());
    EXPECT_EQ(mesh.PolygonAt(0.5f, 0, 0.5f), path[0]);
    EXPECT_EQ(mesh.PolygonAt(255.5f, 0, 0.5f), path[255]);
    // The whole path fits 300.
    EXPECT_EQ(kNavSuccess, mesh.FindPath(a, b, &path, 300));
    EXPECT_EQ(300u, path.size());
}

TEST(NavMeshPathSearch, OneIterationSlicesFindTheSamePathAsOneCall)
{
    // Two walls force a detour: column 3 is closed for z 0 to 4 and column 7 for z 7 to 11, so the
    // route must climb to row 5 or 6 before it crosses both. From (0, 0) to (11, 11) that takes at
    // least 11 + 11 + 1 = 23 squares when each step crosses an edge, which is why more than 20 are
    // expected.
    TestNavMesh mesh(GridSoup(12, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {7, 11}, {7, 10}, {7, 9}, {7, 8}, {7, 7}, {8, 5}, {9, 5}}));
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {11.5f, 0, 11.2f};
    std::vector<NavPolygonRef> whole;
    ASSERT_EQ(kNavSuccess, mesh.FindPath(a, b, &whole));
    ASSERT_GT(whole.size(), 20u);

    NavMeshPathQuery& query = mesh.Query();
    const float extents[3] = {0.5f, 2, 0.5f};
    NavPolygonRef startRef, endRef;
    float startPoint[3], endPoint[3];
    // BeginPathSearch wants polygon references and points on them, so both ends are resolved
    // first, with the same filter that the search uses.
    query.FindNearestPolygon(a, extents, &mesh.filter, &startRef, startPoint);
    query.FindNearestPolygon(b, extents, &mesh.filter, &endRef, endPoint);
    NavMeshStatus status = query.BeginPathSearch(startRef, endRef, startPoint, endPoint, &mesh.filter);
    int slices = 0;
    while (NavStatusInProgress(status))
    {
        int done = 0;
        // A budget of 1 makes the search stop and resume after each single iteration, so anything
        // not kept between calls would change the path. The count of iterations done must be 1 in
        // each slice, the last one included.
        status = query.ContinuePathSearch(1, &done);
        EXPECT_EQ(1, done);
        ++slices;
    }
    EXPECT_GT(slices, 20);
    std::vector<NavPolygonRef> sliced(256);
    int count = 0;
    // The buffer holds 256 entries, more than the grid's 132 squares, so the path cannot be cut.
    // It is shrunk to the count afterwards, as comparing vectors also compares their sizes.
    EXPECT_EQ(kNavSuccess, query.FinishPathSearch(sliced.data(), &count, 256));
    sliced.resize(size_t(count));
    EXPECT_EQ(whole, sliced);
}

TEST(NavMeshPathSearch, FinishingPartlyLeadsToTheLastVisitedPolygonOfAnExistingPath)
{
    TestNavMesh mesh(CorridorSoup(10));
    std::vector<NavPolygonRef> existing;
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {9.5f, 0, 0.5f};
    ASSERT_EQ(kNavSuccess, mesh.FindPath(a, b, &existing));
    ASSERT_EQ(10u, existing.size());

    NavMeshPathQuery& query = mesh.Query();
    query.BeginPathSearch(existing[0], existing[9], a, b, &mesh.filter);
    // Three iterations cannot reach the tenth square, so the search is still unfinished when it is
    // asked for a path.
    query.ContinuePathSearch(3, nullptr);
    NavPolygonRef path[16];
    int count = 0;
    // An empty existing path gives nothing to match against and is a plain failure. It does not
    // discard the search: the next call, with the ten polygons, still succeeds.
    EXPECT_EQ(kNavFailure, query.FinishPartialPathSearch(existing.data(), 0, path, &count, 16));
    const NavMeshStatus status = query.FinishPartialPathSearch(existing.data(), 10, path, &count, 16);
    EXPECT_EQ(kNavSuccess | kNavPartialResult, status);
    // The exact length depends on how far three iterations get, so only bounds are checked: beyond
    // the start, short of the goal. The loop then requires the result to be a prefix of the
    // existing path.
    ASSERT_GE(count, 2);
    EXPECT_LT(count, 10);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(existing[size_t(i)], path[i]);
}

TEST(NavMeshPolygonQueries, CollectPolygonsReportsAnExactlyFullBuffer)
{
    TestNavMesh mesh(CorridorSoup(10));
    // The box spans x 2.1 to 4.9 and so touches the squares starting at 2, 3 and 4: three results.
    const float centre[3] = {3.5f, 0, 0.5f}, extents[3] = {1.4f, 1, 0.4f};
    NavPolygonRef refs[4];
    int count = 0;
    // Three results in three slots are still reported as too small, since a full buffer is not
    // told apart from an overflowing one. One spare slot, as in the next call, gives a plain
    // success.
    EXPECT_EQ(kNavSuccess | kNavBufferTooSmall, mesh.Query().CollectPolygons(centre, extents, &mesh.filter, refs, &count, 3));
    EXPECT_EQ(3, count);
    EXPECT_EQ(kNavSuccess, mesh.Query().CollectPolygons(centre, extents, &mesh.filter, refs, &count, 4));
    EXPECT_EQ(3, count);
    // A box beyond every tile, and a box of absurd size, find nothing more.
    const float far[3] = {1e30f, 0, 1e30f};
    EXPECT_EQ(kNavSuccess, mesh.Query().CollectPolygons(far, extents, &mesh.filter, refs, &count, 4));
    EXPECT_EQ(0, count);
    // 1e30 is far outside the range of an int, and converting such a float directly is undefined
    // in C++, so a tile index must not be taken from it unchecked. The box covers all ten squares,
    // of which four fit.
    const float huge[3] = {1e30f, 1e30f, 1e30f};
    EXPECT_EQ(kNavSuccess | kNavBufferTooSmall, mesh.Query().CollectPolygons(centre, huge, &mesh.filter, refs, &count, 4));
}

TEST(NavMeshPolygonQueries, AHugeBoxVisitsTheSameTilesInTheSameOrder)
{
    // Five tiles in a row and one above: a box over millions of cells walks
    // only the cells that hold tiles, rows first.
    TestNavMesh mesh(Soup(1, 1, Json::array({Square(0, 0, 1), Square(1, 0, 1), Square(2, 0, 1), Square(3, 0, 1), Square(4, 0, 1), Square(2, 1, 1)})));
    // The small box spans x 0 to 5 and z 0 to 2, just the area of the tiles. The huge one reaches
    // a million units to each side around the same centre.
    const float centre[3] = {2.5f, 0, 1}, small[3] = {2.5f, 1, 1}, huge[3] = {1e6f, 1, 1e6f};
    NavPolygonRef expected[8], refs[8];
    int expectedCount = 0, count = 0;
    ASSERT_EQ(kNavSuccess, mesh.Query().CollectPolygons(centre, small, &mesh.filter, expected, &expectedCount, 8));
    ASSERT_EQ(6, expectedCount);
    // The square in the second row comes last, after the five of the first row. The huge box must
    // return this same order, entry by entry.
    EXPECT_EQ(mesh.PolygonAt(2.5f, 0, 1.5f), expected[5]);
    ASSERT_EQ(kNavSuccess, mesh.Query().CollectPolygons(centre, huge, &mesh.filter, refs, &count, 8));
    ASSERT_EQ(expectedCount, count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(expected[i], refs[i]);
}

TEST(NavMeshPolygonQueries, NearestPolygonAndMasks)
{
    TestNavMesh mesh(Soup(2, 1, Json::array({Square(0, 0, 1), WithFlags(Square(1, 0, 1), 6)})));
    // The box also touches the first square, but the second is nearer. Its closest point to (1.9,
    // 0.5, 1.3) keeps x, drops to the floor and is clamped to the edge at z 1.
    const float point[3] = {1.9f, 0.5f, 1.3f}, extents[3] = {1, 1, 1};
    NavPolygonRef ref = 0;
    float nearest[3] = {-1, -1, -1};
    ASSERT_EQ(kNavSuccess, mesh.Query().FindNearestPolygon(point, extents, &mesh.filter, &ref, nearest));
    EXPECT_EQ(mesh.PolygonAt(1.5f, 0, 0.5f), ref);
    EXPECT_FLOAT_EQ(1.9f, nearest[0]);
    EXPECT_FLOAT_EQ(0, nearest[1]);
    EXPECT_FLOAT_EQ(1, nearest[2]);
    EXPECT_EQ(6u, mesh.Query().GetPolygonMask(ref));
    // An unknown reference yields all 16 bits set, not 0, and fails the filter test as well. A
    // mask of 0xFFFF therefore does not show that the polygon exists.
    EXPECT_EQ(0xFFFFu, mesh.Query().GetPolygonMask(0));
    EXPECT_EQ(0xFFFFu, mesh.Query().GetPolygonMask(ref + 1000));
    EXPECT_FALSE(mesh.Query().PolygonPassesFilter(ref + 1000, &mesh.filter));

    // Nothing within the box: ref 0 and the point untouched.
    const float away[3] = {10, 0, 10};
    // A marker value that no search here would produce. Finding nothing is still a success, so
    // callers must test the reference before they use the point.
    nearest[0] = 42;
    ASSERT_EQ(kNavSuccess, mesh.Query().FindNearestPolygon(away, extents, &mesh.filter, &ref, nearest));
    EXPECT_EQ(0u, ref);
    EXPECT_EQ(42, nearest[0]);
}

TEST(NavMeshPathSearch, OffMeshConnectionsFollowActivationAndCostOverrides)
{
    // The squares cover x 0 to 1 and 3 to 4 and do not touch, so the connection is the only way
    // across. A full path is start square, connection, end square.
    TestNavMesh mesh(Soup(4, 1, Json::array({Square(0, 0, 1), Square(3, 0, 1)}), Json::array({OffMeshLink({0.5f, 0, 0.5f}, {3.5f, 0, 0.5f})})));
    const NavPolygonRef connection = mesh.OffMeshConnections().at(0);
    const float a[3] = {0.5f, 0, 0.5f}, b[3] = {3.5f, 0, 0.5f};
    std::vector<NavPolygonRef> path;
    EXPECT_EQ(kNavSuccess, mesh.FindPath(a, b, &path));
    ASSERT_EQ(3u, path.size());
    EXPECT_EQ(connection, path[1]);
    EXPECT_TRUE(mesh.Query().PolygonPassesFilter(connection, &mesh.filter));

    // Deactivated, the connection fails every filter.
    ASSERT_EQ(kNavSuccess, mesh.TileSet().SetOffMeshConnectionActivated(connection, false));
    EXPECT_FALSE(mesh.Query().PolygonPassesFilter(connection, &mesh.filter));
    // Switching the connection off takes effect on the next search without loading the mesh again.
    // With the gap open the path is partial and holds just the start square.
    EXPECT_EQ(kNavSuccess | kNavPartialResult, mesh.FindPath(a, b, &path));
    EXPECT_EQ(1u, path.size());

    // An override of 3 prices a step of length 2 at 6, whatever the area costs.
    ASSERT_EQ(kNavSuccess, mesh.TileSet().SetOffMeshConnectionCostOverride(connection, 3));
    NavAreaFilter filter;
    filter.SetAreaCost(0, 10);
    const float p[3] = {0, 0, 0}, q[3] = {2, 0, 0};
    EXPECT_FLOAT_EQ(6, mesh.Query().StepCost(p, q, mesh.TileOf(connection), mesh.PolygonOf(connection), &filter));
    // The ground polygon has no override, so the area cost counts: length 2 x 10 = 20. Its
    // reference is the start square left in the path by the partial search above.
    EXPECT_FLOAT_EQ(20, mesh.Query().StepCost(p, q, mesh.TileOf(path[0]), mesh.PolygonOf(path[0]), &filter));
}

TEST(NavMeshHeights, DetailHeightIsTheFirstTriangleOrTheHighestOnAHeightMesh)
{
    // Two stacked detail triangles over the square, at heights 1 and 3.
    Json square = Square(0, 0, 2);
    // Triangle indices count the four polygon corners first, so 4 is the first detail vertex.
    // Triangle 4, 5, 6 lies at height 1 and triangle 7, 8, 9 at height 3, both covering the half
    // of the square where x + z is at most 2.
    square["detail"] = {{"vertices", {{0, 1, 0}, {2, 1, 0}, {0, 1, 2}, {0, 3, 0}, {2, 3, 0}, {0, 3, 2}}}, {"triangles", {{4, 5, 6}, {7, 8, 9}}}};
    for (bool heightMesh : {false, true})
    {
        SCOPED_TRACE(heightMesh);
        Json soup = Soup(2, 2, Json::array({square}));
        soup["heightMesh"] = heightMesh;
        TestNavMesh mesh(soup);
        const NavPolygonRef ref = mesh.PolygonAt(0.5f, 0, 0.5f);
        ASSERT_NE(0u, ref);
        // The point's own height of 10 does not decide: it is nearer to 3, yet without a height
        // mesh the first triangle answers with 1. With one, the highest wins. The corner further
        // down has x + z = 3.8 and misses both triangles.
        const float point[3] = {0.5f, 10, 0.5f};
        float height = 0;
        ASSERT_EQ(kNavSuccess, mesh.Query().GetHeightOnPolygon(ref, point, &height));
        EXPECT_FLOAT_EQ(heightMesh ? 3.0f : 1.0f, height);
        // Outside every detail triangle there is no detail height.
        const float corner[3] = {1.9f, 10, 1.9f};
        EXPECT_EQ(kNavFailure | kNavInvalidParam, mesh.Query().GetHeightOnPolygon(ref, corner, &height));
    }
}

TEST(NavMeshHeights, OnAHeightMeshThePolygonFanStandsInForMissingDetail)
{
    Json square = Square(0, 0, 2);
    // The only detail triangle covers the corner where x + z is at most 0.5, at height 5. The
    // point tested below, at (1.5, 1.5), lies on the polygon but far outside that triangle.
    square["detail"] = {{"vertices", {{0, 5, 0}, {0.5, 5, 0}, {0, 5, 0.5}}}, {"triangles", {{4, 5, 6}}}};
    for (bool heightMesh : {false, true})
    {
        SCOPED_TRACE(heightMesh);
        Json soup = Soup(2, 2, Json::array({square}));
        soup["heightMesh"] = heightMesh;
        TestNavMesh mesh(soup);
        const NavPolygonRef ref = mesh.PolygonAt(1, 0, 1);
        const float point[3] = {1.5f, 7, 1.5f};
        float nearest[3];
        ASSERT_EQ(kNavSuccess, mesh.Query().NearestPointOnPolygon(ref, point, nearest));
        // With a height mesh the missing detail is replaced by a height from the polygon's own
        // corners, which lie at 0. Without one the point keeps the height it came with, 7.
        EXPECT_FLOAT_EQ(heightMesh ? 0.0f : 7.0f, nearest[1]);
        float height;
        EXPECT_EQ(kNavSuccess, mesh.Query().GetFanHeight(mesh.TileOf(ref), mesh.PolygonOf(ref), point, &height));
        EXPECT_EQ(kNavFailure | kNavInvalidParam, mesh.Query().GetFanHeight(mesh.TileOf(ref), mesh.PolygonOf(ref), point, nullptr));
        const float outside[3] = {5, 0, 5};
        // A point outside the polygon is a plain failure, while a null output above also sets the
        // invalid parameter bit. Neither depends on the height mesh setting.
        EXPECT_EQ(kNavFailure, mesh.Query().GetFanHeight(mesh.TileOf(ref), mesh.PolygonOf(ref), outside, &height));
    }
}

TEST(NavMeshHeights, OffMeshHeightIsInterpolatedAndStartsAtAWhenBothEndsCoincide)
{
    TestNavMesh mesh(Soup(8, 1, Json::array({Square(0, 0, 1), Square(3, 0, 1, 2)}),
                          Json::array({OffMeshLink({0.5f, 0, 0.5f}, {3.5f, 2, 0.5f}), OffMeshLink({0.5f, 0, 0.5f}, {0.5f, 0, 0.5f})})));
    const std::vector<NavPolygonRef> connections = mesh.OffMeshConnections();
    ASSERT_EQ(2u, connections.size());
    const float middle[3] = {2, 1, 0.5f};
    float height = -1;
    ASSERT_EQ(kNavSuccess, mesh.Query().GetHeightOnPolygon(connections[0], middle, &height));
    // x = 2 is halfway between the ends at 0.5 and 3.5, so the height is halfway between 0 and 2.
    EXPECT_NEAR(1, height, 1e-5f);
    const float onBoth[3] = {0.5f, 0, 0.5f};
    ASSERT_EQ(kNavSuccess, mesh.Query().GetHeightOnPolygon(connections[1], onBoth, &height));
    // Both ends coincide, so the length to interpolate over is 0 and dividing by it would give no
    // usable number. The first end's height is the answer.
    EXPECT_EQ(0, height);
    // The nearest point of a connection is its nearer end.
    float nearest[3];
    ASSERT_EQ(kNavSuccess, mesh.Query().NearestPointOnPolygon(connections[0], middle, nearest));
    // The point is equally far from both ends, 1.5 along x and 1 in height, so this also fixes the
    // tie: the second end is chosen.
    EXPECT_FLOAT_EQ(3.5f, nearest[0]);
}

namespace
{
// Answers 42 whatever the polygon and point, a height that the flat corridor cannot give, so
// seeing it proves that the hook was asked.
class FixedHeight : public dtHeightQuery
{
public:
    NavMeshStatus GetHeight(NavPolygonRef, const float*, float* height) const override
    {
        *height = 42;
        return kNavSuccess;
    }
};
} // namespace

TEST(NavMeshHeights, AnInstalledHeightHookAnswersForGroundPolygons)
{
    TestNavMesh mesh(CorridorSoup(2));
    FixedHeight hook;
    mesh.Query().SetHeightQuery(&hook);
    const NavPolygonRef ref = mesh.PolygonAt(0.5f, 0, 0.5f);
    const float point[3] = {0.5f, 0, 0.5f};
    float nearest[3];
    ASSERT_EQ(kNavSuccess, mesh.Query().NearestPointOnPolygon(ref, point, nearest));
    EXPECT_EQ(42, nearest[1]);
    // The hook is a local declared after the mesh and is destroyed before it, so it is taken out
    // while it still exists. The query then goes back to the mesh's own height, 0.
    mesh.Query().SetHeightQuery(nullptr);
    ASSERT_EQ(kNavSuccess, mesh.Query().NearestPointOnPolygon(ref, point, nearest));
    EXPECT_EQ(0, nearest[1]);
}

TEST(NavMeshPathSearch, AQueryReusedAcrossGoalsAndPoolSizesFindsWhatAFreshOneFinds)
{
    const Json soup = GridSoup(12, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {7, 11}, {7, 10}, {7, 9}, {7, 8}, {7, 7}, {8, 5}, {9, 5}});
    TestNavMesh reused(soup);
    const float a[3] = {0.5f, 0, 0.5f};
    // A pool smaller than the last keeps the larger one; a larger one is made anew.
    const struct
    {
        int maxNodes;
        // The fourth case repeats the first after two other goals and a change of pool, so state
        // left over from an earlier search would show as a different path.
        float goal[3];
    } cases[] = {{2048, {11.5f, 0, 11.2f}}, {64, {11.5f, 0, 0.5f}}, {4096, {0.5f, 0, 11.5f}}, {2048, {11.5f, 0, 11.2f}}};
    int capacity = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.maxNodes);
        ASSERT_EQ(kNavSuccess, reused.Query().Init(&reused.TileSet(), c.maxNodes));
        // Tracks the pool that the reused query should hold: 2048, 2048, 4096, 4096 over the four
        // cases. The fresh mesh gets that size and not the requested one, as 64 nodes could run
        // out on 132 squares and change the status.
        capacity = std::max(capacity, c.maxNodes);
        TestNavMesh fresh(soup, capacity);
        std::vector<NavPolygonRef> expected, got;
        const NavMeshStatus status = fresh.FindPath(a, c.goal, &expected);
        EXPECT_EQ(status, reused.FindPath(a, c.goal, &got));
        EXPECT_FALSE(got.empty());
        EXPECT_EQ(expected, got);
    }
}
