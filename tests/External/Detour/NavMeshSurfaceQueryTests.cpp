/*
 * Checks rays, wall queries and walks over the surface against meshes small enough to work the
 * answers out by hand. Polygons come from Json, a filter decides which can be entered, and a
 * polygon that the filter rejects acts as a wall. Hits are given as a fraction t of the way from
 * start to end, with a normal that points from the wall back into the open area. The value for a
 * miss differs: CastRay and CastWideRay give FLT_MAX, CastCostRay and SweepDisc give 1. Several
 * outputs are preset to values such as 99, so that an expected 0 proves a write.
 */
#include "NavMeshTestContext.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Sets the area, which selects the filter's cost, and the flags, which its masks test. The polygon
// is taken by value, so the caller's copy is unchanged.
Json WithArea(Json polygon, int area, uint32_t flags = 1)
{
    polygon["area"] = area;
    polygon["flags"] = flags;
    return polygon;
}

// A 10 x 2 corridor of one polygon.
Json CorridorPolygonSoup()
{
    return Soup(16, 16, Json::array({Rectangle(0, 0, 10, 2)}));
}
} // namespace

TEST(NavMeshRays, ARayThatEndsInsideTheStartPolygonHitsNothing)
{
    TestNavMesh mesh(CorridorSoup(3));
    const NavPolygonRef ref = mesh.PolygonAt(0.5f, 0, 0.5f);
    const float start[3] = {0.2f, 0, 0.5f}, end[3] = {0.8f, 0, 0.5f};
    float t = 0, hitPoint[3], hitNormal[3];
    NavPolygonRef path[8];
    int count = 0;
    ASSERT_EQ(kNavSuccess, mesh.Query().CastRay(ref, start, end, &mesh.filter, &t, hitPoint, hitNormal, path, &count, 8));
    // FLT_MAX stands for no hit. A test such as t < 1 then works for hits and misses alike.
    EXPECT_EQ(FLT_MAX, t);
    ASSERT_EQ(1, count);
    EXPECT_EQ(ref, path[0]);
    EXPECT_EQ(kNavFailure | kNavInvalidParam, mesh.Query().CastRay(0, start, end, &mesh.filter, &t, hitPoint, hitNormal, path, &count, 8));

    // Across the corridor into the third polygon, still no wall.
    const float far[3] = {2.5f, 0, 0.5f};
    ASSERT_EQ(kNavSuccess, mesh.Query().CastRay(ref, start, far, &mesh.filter, &t, hitPoint, hitNormal, path, &count, 8));
    EXPECT_EQ(FLT_MAX, t);
    // The list holds the polygons crossed, start included: x 0.2 to 2.5 passes through three
    // squares. A shorter list only cuts the output and adds a detail bit; the cast itself still
    // succeeds.
    EXPECT_EQ(3, count);
    // With room for two, the list is cut.
    EXPECT_EQ(kNavSuccess | kNavBufferTooSmall,
              mesh.Query().CastRay(ref, start, far, &mesh.filter, &t, hitPoint, hitNormal, path, &count, 2));
    EXPECT_EQ(2, count);
}

TEST(NavMeshRays, AHitOnASlopedWallTakesItsHeightFromTheWall)
{
    // A ramp whose edge at x = 2 rises from height 0 at z 0 to 1 at z 2.
    TestNavMesh mesh(Soup(4, 4, Json::array({Json{{"vertices", {{0, 0, 0}, {2, 0, 0}, {2, 1, 2}, {0, 1, 2}}}}})));
    const NavPolygonRef ref = mesh.PolygonAt(1, 0.25f, 0.5f);
    ASSERT_NE(0u, ref);
    // The ray runs at height 5, well above the ramp, and still hits: walls are tested in the
    // ground plane only. It covers x 1 to 3 and meets the edge at x 2, so t is 0.5.
    const float start[3] = {1, 5, 0.5f}, end[3] = {3, 5, 0.5f};
    float t = 0, hitPoint[3], hitNormal[3];
    int count = 0;
    NavPolygonRef path[4];
    ASSERT_EQ(kNavSuccess, mesh.Query().CastRay(ref, start, end, &mesh.filter, &t, hitPoint, hitNormal, path, &count, 4));
    EXPECT_NEAR(0.5f, t, 1e-5f);
    EXPECT_NEAR(2, hitPoint[0], 1e-5f);
    // The wall rises by 1 over z 0 to 2, so at z 0.5 its height is 0.25. The ray's own height of 5
    // does not enter the result.
    EXPECT_NEAR(0.25f, hitPoint[1], 1e-5f);
    EXPECT_NEAR(0.5f, hitPoint[2], 1e-5f);
    EXPECT_NEAR(-1, hitNormal[0], 1e-5f);
}

TEST(NavMeshRays, ACostRaySumsTheAreasItCrosses)
{
    TestNavMesh mesh(Soup(8, 1, Json::array({Rectangle(0, 0, 3, 1), WithArea(Rectangle(3, 0, 5, 1), 1)})));
    NavAreaFilter filter;
    filter.SetAreaCost(1, 5);
    const NavPolygonRef ref = mesh.PolygonAt(1, 0, 0.5f);
    const float start[3] = {0, 0, 0.5f}, end[3] = {5, 0, 0.5f};
    float t = 0, hitNormal[3], cost = 0;
    uint32_t mask = 99;
    ASSERT_EQ(kNavSuccess, mesh.Query().CastCostRay(ref, start, end, &filter, &t, hitNormal, &mask, &cost));
    EXPECT_FLOAT_EQ(1, t);
    // 3 units at cost 1 and 2 units at cost 5 give 3 + 10 = 13. The ray reaches its end, which is
    // reported here as t = 1.
    EXPECT_NEAR(13, cost, 1e-4f);
    EXPECT_EQ(0u, mask);

    // Beyond the mesh the ray stops at the wall.
    const float beyond[3] = {10, 0, 0.5f};
    ASSERT_EQ(kNavSuccess, mesh.Query().CastCostRay(ref, start, beyond, &filter, &t, hitNormal, &mask, &cost));
    // The ray is 10 long and the mesh ends at x 5, so t is 0.5.
    EXPECT_NEAR(0.5f, t, 1e-5f);
    EXPECT_NEAR(-1, hitNormal[0], 1e-5f);
}

TEST(NavMeshRays, ACostRayStopsAtTheEntryOfAnExcludedPolygon)
{
    // The second rectangle has flags 6 and the filter excludes 2. One shared bit is enough: 6 & 2
    // is 2, so it cannot be entered.
    TestNavMesh mesh(Soup(8, 1, Json::array({Rectangle(0, 0, 3, 1), WithArea(Rectangle(3, 0, 5, 1), 0, 6)})));
    NavAreaFilter filter;
    filter.SetExcludeMask(2);
    const NavPolygonRef ref = mesh.PolygonAt(1, 0, 0.5f);
    const float start[3] = {0, 0, 0.5f}, end[3] = {5, 0, 0.5f};
    float t = 0, hitNormal[3], cost = 0;
    uint32_t mask = 0;
    ASSERT_EQ(kNavSuccess, mesh.Query().CastCostRay(ref, start, end, &filter, &t, hitNormal, &mask, &cost));
    // The ray stops at x 3 of 5, so t is 0.6. The mask gives all flags of the blocking polygon, 6
    // and not just the excluded bit 2, and the cost covers only the 3 units travelled.
    EXPECT_NEAR(0.6f, t, 1e-5f);
    EXPECT_EQ(6u, mask);
    EXPECT_NEAR(3, cost, 1e-4f);
}

TEST(NavMeshRays, AWideRayIsStoppedByWallsItsCentreMisses)
{
    // A corridor 2 wide turning at x 4; the ray's centre ends 0.5 short of the far wall.
    TestNavMesh mesh(Soup(8, 8, Json::array({Rectangle(0, 0, 4, 2), Rectangle(4, 0, 6, 2), Rectangle(4, 2, 6, 6)})));
    const NavPolygonRef ref = mesh.PolygonAt(1, 0, 1);
    const float start[3] = {1, 0, 1}, end[3] = {5.5f, 0, 1};
    float t = 0, hitPoint[3], hitNormal[3];
    NavPolygonRef path[8];
    int count = 0;
    // With radius 0 this is the same as a thin ray: the centre ends at x 5.5, before the wall at x
    // 6.
    ASSERT_EQ(kNavSuccess, mesh.Query().CastWideRay(ref, start, end, &mesh.filter, 0, &t, hitPoint, hitNormal, path, &count, 8));
    EXPECT_EQ(FLT_MAX, t);
    ASSERT_EQ(kNavSuccess, mesh.Query().CastWideRay(ref, start, end, &mesh.filter, 0.6f, &t, hitPoint, hitNormal, path, &count, 8));
    // Now 5.5 + 0.6 = 6.1 passes the wall at x 6. The side walls are 1 away from the centre line
    // and stay clear of the radius. Only the range of t is checked, not its exact value.
    EXPECT_LT(t, 1);
    EXPECT_GT(t, 0);
    EXPECT_NEAR(-1, hitNormal[0], 1e-5f);
    ASSERT_GE(count, 1);
    EXPECT_EQ(ref, path[0]);
    // Away from the walls the wide ray passes.
    const float shortEnd[3] = {2, 0, 1};
    ASSERT_EQ(kNavSuccess, mesh.Query().CastWideRay(ref, start, shortEnd, &mesh.filter, 0.6f, &t, hitPoint, hitNormal, path, &count, 8));
    EXPECT_EQ(FLT_MAX, t);
}

TEST(NavMeshRays, ADiscSweepStopsWhereTheDiscTouchesAWall)
{
    TestNavMesh mesh(CorridorPolygonSoup());
    const NavPolygonRef ref = mesh.PolygonAt(1, 0, 1);
    const float start[3] = {1, 0, 1}, end[3] = {12, 0, 1};
    float t = 0, normal[3];
    uint32_t mask = 99;
    ASSERT_EQ(kNavSuccess, mesh.Query().SweepDisc(ref, start, end, 0.5f, &mesh.filter, &mask, normal, &t));
    // The disc touches the wall at x 10 when its centre is at 9.5. That is 8.5 of the 11 units
    // from x 1 to 12.
    EXPECT_NEAR(8.5f / 11, t, 1e-4f);
    EXPECT_EQ(0u, mask);
    EXPECT_NEAR(-1, normal[0], 1e-5f);
    // A short sweep touches nothing.
    const float near[3] = {3, 0, 1};
    ASSERT_EQ(kNavSuccess, mesh.Query().SweepDisc(ref, start, near, 0.5f, &mesh.filter, &mask, normal, &t));
    EXPECT_EQ(1, t);
    // A reference of 0 gives a bare failure here, without the invalid parameter bit that CastRay
    // adds.
    EXPECT_EQ(kNavFailure, mesh.Query().SweepDisc(0, start, near, 0.5f, &mesh.filter, &mask, normal, &t));
}

TEST(NavMeshWalls, TheNearestEdgeOfACorridor)
{
    TestNavMesh mesh(CorridorPolygonSoup());
    const NavPolygonRef ref = mesh.PolygonAt(5, 0, 0.5f);
    const float point[3] = {5, 0, 0.5f};
    uint32_t mask = 99;
    float normal[3], hit[3];
    ASSERT_EQ(kNavSuccess, mesh.Query().FindNearestEdge(ref, point, &mesh.filter, &mask, normal, hit));
    // A mask of 0 means the edge is the rim of the mesh, with no polygon behind it. The side at z
    // 0 is 0.5 away and the one at z 2 is 1.5 away, so the hit is (5, 0) and the normal points
    // toward positive z.
    EXPECT_EQ(0u, mask);
    EXPECT_NEAR(5, hit[0], 1e-5f);
    EXPECT_NEAR(0, hit[2], 1e-5f);
    EXPECT_NEAR(0, normal[0], 1e-5f);
    EXPECT_NEAR(1, normal[2], 1e-5f);
    EXPECT_EQ(kNavFailure, mesh.Query().FindNearestEdge(0, point, &mesh.filter, &mask, normal, hit));
}

TEST(NavMeshWalls, TheNearestEdgeMayBeARejectedPolygon)
{
    TestNavMesh mesh(Soup(16, 16, Json::array({Rectangle(0, 0, 4, 4), WithArea(Rectangle(4, 0, 5, 4), 0, 2)})));
    NavAreaFilter filter;
    filter.SetExcludeMask(2);
    const float point[3] = {3.8f, 0, 2};
    uint32_t mask = 0;
    float normal[3], hit[3];
    ASSERT_EQ(kNavSuccess, mesh.Query().FindNearestEdge(mesh.PolygonAt(2, 0, 2), point, &filter, &mask, normal, hit));
    // The edge at x 4 has a polygon behind it, but the filter excludes flag 2, so it counts as a
    // wall. The mask names the flags of the rejected polygon, which tells this case from the rim.
    EXPECT_EQ(2u, mask);
    EXPECT_NEAR(4, hit[0], 1e-5f);
    EXPECT_NEAR(-1, normal[0], 1e-5f);
}

TEST(NavMeshWalls, WallDistanceAndPushingAwayWithClearance)
{
    TestNavMesh mesh(CorridorPolygonSoup());
    const NavPolygonRef ref = mesh.PolygonAt(5, 0, 1);
    const float centre[3] = {5, 0, 0.3f};
    float distance = 0, hit[3], normal[3];
    ASSERT_EQ(kNavSuccess, mesh.Query().MeasureWallDistance(ref, centre, 1, &mesh.filter, &distance, hit, normal));
    EXPECT_NEAR(0.3f, distance, 1e-5f);
    EXPECT_NEAR(0, hit[2], 1e-5f);
    EXPECT_NEAR(1, normal[2], 1e-5f);
    // Nothing within the radius: the radius itself.
    const float middle[3] = {5, 0, 1};
    ASSERT_EQ(kNavSuccess, mesh.Query().MeasureWallDistance(ref, middle, 0.5f, &mesh.filter, &distance, hit, normal));
    // The walls are 1 away and the search radius is 0.5. A distance equal to the radius therefore
    // means that nothing was found, and not that a wall stands there.
    EXPECT_FLOAT_EQ(0.5f, distance);
    EXPECT_EQ(kNavFailure | kNavInvalidParam, mesh.Query().MeasureWallDistance(0, middle, 0.5f, &mesh.filter, &distance, hit, normal));

    NavAreaFilter filter;
    filter.SetClearanceRadius(0.5f);
    const float nearWall[3] = {5, 0, 0.2f};
    NavPolygonRef pushedRef = 0;
    float pushed[3];
    ASSERT_EQ(kNavSuccess, mesh.Query().PushAwayFromWalls(nearWall, ref, &filter, nearWall, &pushedRef, pushed));
    EXPECT_EQ(ref, pushedRef);
    // The point moves 0.55 away from the wall, slightly more than the clearance of 0.5, counted
    // from where it stood: 0.2 + 0.55 = 0.75.
    EXPECT_NEAR(0.75f, pushed[2], 1e-4f);

    const float extents[3] = {1, 1, 1};
    const float below[3] = {5, 0.5f, 0.1f};
    ASSERT_EQ(kNavSuccess, mesh.Query().FindNearestPolygonWithClearance(below, extents, &filter, &pushedRef, pushed));
    EXPECT_EQ(ref, pushedRef);
    // The same push from the nearest point: 0.1 + 0.55 = 0.65.
    EXPECT_NEAR(0.65f, pushed[2], 1e-4f);
    // Without clearance: the nearest point.
    ASSERT_EQ(kNavSuccess, mesh.Query().FindNearestPolygonWithClearance(below, extents, &mesh.filter, &pushedRef, pushed));
    EXPECT_NEAR(0.1f, pushed[2], 1e-5f);
    // A corridor narrower than the clearance cannot be escaped: the ray hits the far wall.
    filter.SetClearanceRadius(2);
    EXPECT_EQ(kNavFailure, mesh.Query().PushAwayFromWalls(nearWall, ref, &filter, nearWall, &pushedRef, pushed));
}

TEST(NavMeshSurfaceWalk, SlidingTowardAPointBeyondAWallStopsOnTheBoundary)
{
    TestNavMesh mesh(Soup(4, 4, Json::array({Square(0, 0, 1), Square(1, 0, 1)})));
    const NavPolygonRef a = mesh.PolygonAt(0.5f, 0, 0.5f);
    const NavPolygonRef b = mesh.PolygonAt(1.5f, 0, 0.5f);
    // The end lies at z 2, beyond the mesh, which stops at z 1. The walk slides along that edge
    // until x matches, which gives (1.5, 1).
    const float start[3] = {0.5f, 0, 0.5f}, end[3] = {1.5f, 0, 2};
    float point[3];
    NavPolygonRef visited[8];
    int count = 0;
    ASSERT_EQ(kNavSuccess, mesh.Query().SlideAlongSurface(a, start, end, &mesh.filter, point, visited, &count, 8));
    EXPECT_NEAR(1.5f, point[0], 1e-5f);
    EXPECT_NEAR(1, point[2], 1e-5f);
    // The second square is listed because the slide ends in it, so the list leads from the start
    // polygon to the one under the result.
    ASSERT_EQ(2, count);
    EXPECT_EQ(a, visited[0]);
    EXPECT_EQ(b, visited[1]);
    // Exactly full is reported as cut.
    EXPECT_EQ(kNavSuccess | kNavBufferTooSmall, mesh.Query().SlideAlongSurface(a, start, end, &mesh.filter, point, visited, &count, 2));
    EXPECT_EQ(2, count);
    // A reachable end is the result itself.
    const float inside[3] = {1.8f, 0, 0.2f};
    ASSERT_EQ(kNavSuccess, mesh.Query().SlideAlongSurface(a, start, inside, &mesh.filter, point, visited, &count, 8));
    EXPECT_FLOAT_EQ(1.8f, point[0]);
    EXPECT_FLOAT_EQ(0.2f, point[2]);
}

TEST(NavMeshSurfaceWalk, OfTwoOverlappingLayersOnlyTheFirstReachedIsCollected)
{
    // A floor square, a ramp up from its edge, and a deck above the floor at
    // the ramp's top.
    Json ramp = {{"vertices", {{1, 0, 0}, {2, 2, 0}, {2, 2, 1}, {1, 0, 1}}}};
    // The ramp joins the floor at x 1 and the deck at x 2. Seen from above the deck covers both,
    // so floor and deck are linked but lie on top of each other.
    TestNavMesh mesh(Soup(4, 4, Json::array({Square(0, 0, 1), ramp, Rectangle(0, 0, 2, 1, 2)})));
    ASSERT_EQ(kNavSuccess, mesh.LoadStatus());
    const NavPolygonRef floor = mesh.PolygonAt(0.5f, 0, 0.5f);
    const NavPolygonRef rampRef = mesh.PolygonAt(1.5f, 1, 0.5f);
    const NavPolygonRef deck = mesh.PolygonAt(0.5f, 2, 0.5f);
    ASSERT_NE(0u, deck);
    ASSERT_NE(floor, deck);
    const float centre[3] = {0.5f, 0, 0.5f};
    NavPolygonRef refs[8], parents[8];
    int count = 0;
    ASSERT_EQ(kNavSuccess, mesh.Query().CollectLocalPolygons(floor, centre, 5, &mesh.filter, refs, parents, &count, 8));
    // The radius of 5 takes in the whole mesh, so distance excludes nothing. The deck is reached
    // through the ramp but overlaps the floor collected before it, and is dropped.
    ASSERT_EQ(2, count);
    EXPECT_EQ(floor, refs[0]);
    // The start polygon has no parent, which is given as 0. Other entries name the polygon they
    // were reached from.
    EXPECT_EQ(0u, parents[0]);
    EXPECT_EQ(rampRef, refs[1]);
    EXPECT_EQ(floor, parents[1]);
    // From the deck, the ramp below it is left out.
    ASSERT_EQ(kNavSuccess, mesh.Query().CollectLocalPolygons(deck, centre, 5, &mesh.filter, refs, nullptr, &count, 8));
    ASSERT_EQ(1, count);
    EXPECT_EQ(deck, refs[0]);
    // A size of 0 is not refused here: the call succeeds, reports the cut and writes a count of 0.
    EXPECT_EQ(kNavSuccess | kNavBufferTooSmall, mesh.Query().CollectLocalPolygons(deck, centre, 5, &mesh.filter, refs, nullptr, &count, 0));
    EXPECT_EQ(0, count);
}

TEST(NavMeshSurfaceWalk, AHalfCoveredBorderEdgeGivesOnePortalAndOneWall)
{
    // The rectangles meet at x 4, the first spanning z 0 to 2 and the second z 1 to 3. Only z 1 to
    // 2 is shared, so the edge must be split there.
    TestNavMesh mesh(Soup(4, 4, Json::array({Rectangle(2, 0, 4, 2), Rectangle(4, 1, 6, 3)})));
    const NavPolygonRef a = mesh.PolygonAt(3, 0, 1);
    const NavPolygonRef b = mesh.PolygonAt(5, 0, 2);
    float segments[16 * 6];
    NavPolygonRef refs[16];
    int count = 0;
    ASSERT_EQ(kNavSuccess, mesh.Query().CollectWallSegments(a, &mesh.filter, segments, refs, &count, 16));
    int portals = 0, bordersWalls = 0;
    for (int i = 0; i < count; ++i)
    {
        const float* s = &segments[i * 6];
        // A segment is six floats, two points of x, y, z. Only those with both ends at x 4 lie on
        // the shared border; the other edges are skipped.
        if (std::fabs(s[0] - 4) > 1e-5f || std::fabs(s[3] - 4) > 1e-5f)
            continue;
        // The two ends may come in either order along z, so they are sorted before comparing.
        const float lo = std::min(s[2], s[5]), hi = std::max(s[2], s[5]);
        if (refs[i] == b)
        {
            ++portals;
            EXPECT_NEAR(1, lo, 0.01f);
            EXPECT_NEAR(2, hi, 0.01f);
        }
        else
        {
            ++bordersWalls;
            // Reference 0 marks a wall, while a portal carries the polygon behind it.
            EXPECT_EQ(0u, refs[i]);
            EXPECT_NEAR(0, lo, 0.01f);
            EXPECT_NEAR(1, hi, 0.01f);
        }
    }
    EXPECT_EQ(1, portals);
    EXPECT_EQ(1, bordersWalls);
    // Without portals: the same wall and the three other edges.
    ASSERT_EQ(kNavSuccess, mesh.Query().CollectWallSegments(a, &mesh.filter, segments, nullptr, &count, 16));
    // A null reference list asks for walls only, so the portal is left out: the wall from z 0 to 1
    // and three whole edges make four.
    EXPECT_EQ(4, count);
    EXPECT_EQ(kNavSuccess | kNavBufferTooSmall, mesh.Query().CollectWallSegments(a, &mesh.filter, segments, nullptr, &count, 2));
    EXPECT_EQ(2, count);
}
