// The asset's queries and the script entry points over the scene's mesh:
// rays, nearest points and edges, polygon paths with the layers' costs, and
// their corners.

#include "NavMeshEngineTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshScriptQueries.h"

#include <cstring>
#include <limits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();
// The position reported when a search finds nothing.
const Vector3f kNowhere(kInfinity, kInfinity, kInfinity);

// A ring of eight unit squares around a hole at (1..2, 1..2); the bottom
// middle square is area 5 and layer mask 2, the rest area 0 and mask 1.
Json RingSoup()
{
    Json polygons = Json::array();
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x)
        {
            // Leaving out the centre square makes the hole, so the left and right columns connect
            // only along the bottom or the top row.
            if (x == 1 && z == 1)
                continue;
            Json square = Square(float(x), float(z), 1);
            if (x == 1 && z == 0)
            {
                // The area selects the cost and the flags are what a layer mask is tested against.
                // Both single out the same square, so one soup serves the cost tests and the mask
                // tests.
                square["area"] = 5;
                square["flags"] = 2;
            }
            polygons.push_back(square);
        }
    return Soup(3, 3, polygons);
}

// Every field gets a value of its own that the queries below do not produce, so a field that was
// left unwritten can be told from one that was set.
NavMeshHit Sentinel()
{
    NavMeshHit hit;
    hit.position = Vector3f(7, 7, 7);
    hit.normal = Vector3f(8, 8, 8);
    hit.distance = 9;
    hit.mask = 10;
    hit.hit = 11;
    return hit;
}

bool SameBytes(const NavMeshHit& a, const NavMeshHit& b)
{
    // Comparing the whole struct catches a write to any one field.
    return std::memcmp(&a, &b, sizeof(NavMeshHit)) == 0;
}

class NavMeshQueryTest : public NavMeshEngineTest
{
protected:
    void SetUp() override
    {
        NavMeshEngineTest::SetUp();
        // Path costs are read from the installed layers, so they have to be in their slot before a
        // test asks for a path.
        InstallLayers();
    }

    // A 10 x 4 floor as the scene's mesh.
    NavMesh& LoadFloor()
    {
        NavMesh& mesh = NewNavMesh(Soup(10, 4, Json::array({Rectangle(0, 0, 10, 4)})));
        LoadSettings(&mesh);
        return mesh;
    }
};
} // namespace

TEST_F(NavMeshQueryTest, SamplePositionFindsOnlyPointsWithinTheDistance)
{
    NavMesh& mesh = LoadFloor();
    const NavAreaFilter filter;
    NavMeshHit hit = Sentinel();
    // The floor's nearest point is 1.5 away.
    EXPECT_FALSE(mesh.SamplePosition(Vector3f(5, 0, 5.5f), hit, filter, 1.0f));
    // A failed sample overwrites the sentinel. Raycast and FindClosestEdge differ: they leave the
    // hit alone when their start is off the mesh.
    EXPECT_EQ(kNowhere, hit.position);
    EXPECT_EQ(kInfinity, hit.distance);
    EXPECT_EQ(0, hit.hit);
    EXPECT_EQ(0, hit.mask);

    EXPECT_TRUE(mesh.SamplePosition(Vector3f(5, 0, 5.5f), hit, filter, 2.0f));
    // z = 5.5 is pulled back to the rim at z = 4, a distance of 1.5, which is inside 2 but was
    // outside 1. No wall is involved, so the normal is zero.
    EXPECT_EQ(Vector3f(5, 0, 4), hit.position);
    EXPECT_FLOAT_EQ(1.5f, hit.distance);
    EXPECT_EQ(Vector3f(0, 0, 0), hit.normal);
    EXPECT_EQ(1, hit.mask);
    EXPECT_EQ(1, hit.hit);
}

TEST_F(NavMeshQueryTest, RaycastsStopAtTheRimAndOffTheMeshLeaveTheHit)
{
    NavMesh& mesh = LoadFloor();
    const NavAreaFilter filter;
    NavMeshHit hit = Sentinel();
    // The start is far off the floor, so there is no polygon to begin the ray from.
    EXPECT_FALSE(mesh.Raycast(Vector3f(50, 0, 50), Vector3f(1, 0, 1), hit, filter));
    EXPECT_TRUE(SameBytes(Sentinel(), hit));

    // Across the z = 4 wall.
    EXPECT_TRUE(mesh.Raycast(Vector3f(1, 0, 2), Vector3f(1, 0, 8), hit, filter));
    // From z = 2 to the wall at z = 4 is a distance of 2, and the normal points back into the
    // floor, towards negative z.
    EXPECT_NEAR(4.0f, hit.position.z, 1e-4f);
    EXPECT_NEAR(2.0f, hit.distance, 1e-4f);
    EXPECT_NEAR(-1.0f, hit.normal.z, 1e-4f);
    EXPECT_EQ(1, hit.hit);

    // Inside the floor: the target, not hit.
    EXPECT_FALSE(mesh.Raycast(Vector3f(1, 0, 2), Vector3f(9, 0, 3), hit, filter));
    EXPECT_EQ(Vector3f(9, 0, 3), hit.position);
    // For an open ray the distance is the full length to the target, here the root of 64 + 1,
    // about 8.06.
    EXPECT_FLOAT_EQ(Magnitude(Vector3f(8, 0, 1)), hit.distance);
    EXPECT_EQ(0, hit.mask);
    EXPECT_EQ(0, hit.hit);

    // With a clearance radius the disc is swept; an open way has no normal.
    NavAreaFilter wide;
    wide.SetClearanceRadius(0.5f);
    EXPECT_TRUE(mesh.Raycast(Vector3f(1, 0, 2), Vector3f(1, 0, 8), hit, wide));
    // The disc's centre stops one radius short of the wall, at 4 - 0.5 = 3.5.
    EXPECT_NEAR(3.5f, hit.position.z, 1e-3f);
    EXPECT_FALSE(mesh.Raycast(Vector3f(1, 0, 2), Vector3f(9, 0, 2), hit, wide));
    EXPECT_EQ(Vector3f(0, 0, 0), hit.normal);
}

TEST_F(NavMeshQueryTest, TheClosestEdgeIsTheNearestWall)
{
    NavMesh& mesh = LoadFloor();
    NavMeshHit hit = Sentinel();
    // The wall at z = 4 is 4 - 3.25 = 0.75 away, while the one at z = 0 is 3.25 away.
    EXPECT_TRUE(mesh.FindClosestEdge(Vector3f(5, 0, 3.25f), hit, NavAreaFilter()));
    EXPECT_NEAR(4.0f, hit.position.z, 1e-4f);
    EXPECT_NEAR(5.0f, hit.position.x, 1e-4f);
    EXPECT_NEAR(0.75f, hit.distance, 1e-4f);
    EXPECT_NEAR(-1.0f, hit.normal.z, 1e-4f);
    EXPECT_EQ(1, hit.hit);
    hit = Sentinel();
    EXPECT_FALSE(mesh.FindClosestEdge(Vector3f(50, 0, 50), hit, NavAreaFilter()));
    EXPECT_TRUE(SameBytes(Sentinel(), hit));
}

TEST_F(NavMeshQueryTest, APathOnOnePolygonIsCompleteAndItsCornersAreTheSnappedEnds)
{
    NavMesh& mesh = LoadFloor();
    NavMeshPath path;
    // The ends lie 0.3 above and 0.2 below the floor, and the path stores them snapped to y = 0.
    // The return value is the number of polygons.
    EXPECT_EQ(1, mesh.CalculatePolygonPath(Vector3f(1, 0.3f, 1), Vector3f(8, -0.2f, 3), NavAreaFilter(), path));
    EXPECT_EQ(1, path.polygonCount);
    EXPECT_EQ(kNavMeshPathComplete, path.status);
    EXPECT_EQ(Vector3f(1, 0, 1), path.source);
    EXPECT_EQ(Vector3f(8, 0, 3), path.target);
    Vector3f corners[3];
    ASSERT_EQ(2, mesh.CalculateCorners(path, corners, 3));
    EXPECT_EQ(path.source, corners[0]);
    EXPECT_EQ(path.target, corners[1]);
    // Too little room is no result.
    EXPECT_EQ(0, mesh.CalculateCorners(path, corners, 1));

    // A missing end leaves the path as it was.
    NavMeshPath untouched;
    // The target is off the mesh, so the call returns 0 and the fresh path keeps its invalid
    // status and its count of 0.
    EXPECT_EQ(0, mesh.CalculatePolygonPath(Vector3f(1, 0, 1), Vector3f(50, 0, 50), NavAreaFilter(), untouched));
    EXPECT_EQ(kNavMeshPathInvalid, untouched.status);
    EXPECT_EQ(0, untouched.polygonCount);
}

TEST_F(NavMeshQueryTest, PathsPriceTheLayersAsTheProjectSetsThem)
{
    NavMesh& mesh = NewNavMesh(RingSoup());
    const Vector3f west(0.5f, 0, 0.5f), east(2.5f, 0, 0.5f);
    NavMeshPath path;
    // Through the bottom square: three polygons; round the top: seven.
    EXPECT_EQ(3, mesh.CalculatePolygonPath(west, east, NavAreaFilter(), path));
    // One unit across the bottom square now costs 100, far more than the few extra units round the
    // top at cost 1, so the longer way wins.
    m_Layers->SetLayerCost(5, 100.0f);
    EXPECT_EQ(7, mesh.CalculatePolygonPath(west, east, NavAreaFilter(), path));
    EXPECT_EQ(kNavMeshPathComplete, path.status);
    // The table goes back to 1 and the caller's own filter says 100 instead. If the filter's cost
    // counted, the result would be seven again.
    m_Layers->SetLayerCost(5, 1.0f);
    NavAreaFilter dear;
    dear.SetAreaCost(5, 100.0f);
    EXPECT_EQ(3, mesh.CalculatePolygonPath(west, east, dear, path)) << "the caller's costs are not used";

    // Up the left side and round the hole's corner.
    EXPECT_EQ(4, mesh.CalculatePolygonPath(west, Vector3f(1.5f, 0, 2.5f), NavAreaFilter(0x1), path));
    Vector3f corners[5];
    // The straight line to the target would reach x = 1 at z = 1.5, on the hole's side, so the
    // path has to bend at (1, 2). That gives start, bend and end.
    ASSERT_EQ(3, mesh.CalculateCorners(path, corners, 5));
    EXPECT_NEAR(1.0f, corners[1].x, 1e-4f);
    EXPECT_NEAR(2.0f, corners[1].z, 1e-4f);
}

TEST_F(NavMeshQueryTest, AnUnreachableTargetGivesAPartialPath)
{
    // The squares cover x from 0 to 1 and from 3 to 4, so nothing joins them across the gap.
    NavMesh& mesh = NewNavMesh(Soup(4, 1, Json::array({Square(0, 0, 1), Square(3, 0, 1)})));
    NavMeshPath path;
    EXPECT_EQ(1, mesh.CalculatePolygonPath(Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.5f), NavAreaFilter(), path));
    EXPECT_EQ(kNavMeshPathPartial, path.status);
    // The path keeps the target that was asked for, although its single polygon is the one it
    // starts on.
    EXPECT_EQ(Vector3f(3.5f, 0, 0.5f), path.target);
}

TEST_F(NavMeshQueryTest, ScriptEntryPointsWithoutASceneMeshGiveTheEmptyResults)
{
    // No settings, then settings naming an unbuilt mesh.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // Empty data still gives a mesh object for the settings to name, but SceneNavMesh does not
        // report it.
        if (round == 1)
            LoadSettings(&NewNavMeshFromBytes({}));
        EXPECT_EQ(nullptr, NavMeshScripts::SceneNavMesh());
        NavMeshHit hit = Sentinel();
        EXPECT_FALSE(NavMeshScripts::Raycast(Vector3f(1, 0, 1), Vector3f(4, 0, 5), hit, ~0u));
        EXPECT_EQ(Vector3f(4, 0, 5), hit.position);
        EXPECT_EQ(Vector3f(0, 0, 0), hit.normal);
        // Without a mesh the ray counts as open all the way: steps of 3 and 4 give a distance of
        // 5.
        EXPECT_EQ(5.0f, hit.distance);
        EXPECT_EQ(0, hit.hit);

        hit = Sentinel();
        EXPECT_FALSE(NavMeshScripts::SamplePosition(Vector3f(1, 0, 1), hit, 5, ~0u));
        EXPECT_EQ(kNowhere, hit.position);
        EXPECT_EQ(kInfinity, hit.distance);
        EXPECT_EQ(0, hit.hit);
        hit = Sentinel();
        EXPECT_FALSE(NavMeshScripts::FindClosestEdge(Vector3f(1, 0, 1), hit, ~0u));
        // Here the hit is overwritten, whereas the mesh's own FindClosestEdge leaves it alone when
        // the start is off the mesh.
        EXPECT_EQ(kNowhere, hit.position);
        EXPECT_EQ(Vector3f(0, 0, 0), hit.normal);

        NavMeshPath path;
        EXPECT_FALSE(NavMeshScripts::CalculatePathInternal(Vector3f(1, 0, 1), Vector3f(2, 0, 2), ~0u, path));
        // A made-up polygon count and a corner already in the array show that the call empties its
        // output when there is no mesh, and does not just return.
        path.polygonCount = 1;
        dynamic_array<Vector3f> corners;
        corners.push_back(Vector3f(1, 2, 3));
        NavMeshScripts::CalculateCornersInternal(path, corners);
        EXPECT_TRUE(corners.empty());
    }
}

TEST_F(NavMeshQueryTest, ScriptEntryPointsFilterByTheLayerMask)
{
    LoadSettings(&NewNavMesh(RingSoup()));
    NavMeshHit hit;
    // Only the bottom middle square has layer mask 2.
    EXPECT_TRUE(NavMeshScripts::SamplePosition(Vector3f(0.5f, 0, 0.5f), hit, 2, 0x2));
    EXPECT_NEAR(1.0f, hit.position.x, 1e-4f);
    EXPECT_EQ(2, hit.mask);

    // The caller owns this path and has to hand it back to DestroyNavMeshPath.
    NavMeshPath* path = NavMeshScripts::CreateNavMeshPath();
    EXPECT_EQ(kNavMeshPathInvalid, NavMeshScripts::GetStatus(*path));
    EXPECT_EQ(0, path->polygonCount);
    // Mask 1 keeps the way off the bottom square: round the top.
    ASSERT_TRUE(NavMeshScripts::CalculatePathInternal(Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), 0x1, *path));
    EXPECT_EQ(7, path->polygonCount);
    EXPECT_EQ(kNavMeshPathComplete, NavMeshScripts::GetStatus(*path));
    dynamic_array<Vector3f> corners;
    NavMeshScripts::CalculateCornersInternal(*path, corners);
    // Start, the two upper corners of the hole, both at z = 2, and the end.
    ASSERT_EQ(4u, corners.size());
    EXPECT_EQ(Vector3f(0.5f, 0, 0.5f), corners[0]);
    EXPECT_NEAR(2.0f, corners[1].z, 1e-4f);
    EXPECT_NEAR(2.0f, corners[2].z, 1e-4f);
    EXPECT_EQ(Vector3f(2.5f, 0, 0.5f), corners[3]);
    NavMeshScripts::DestroyNavMeshPath(path);
    // Destroying a null path has to be accepted.
    NavMeshScripts::DestroyNavMeshPath(nullptr);
}
