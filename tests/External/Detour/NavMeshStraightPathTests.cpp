/*
 * Checks how a polygon path is turned into the corner points of the shortest line through it.
 * Straighten wraps BuildStraightPath, supplies the buffers and copies the filled part into a
 * Corners value that the tests compare. The flags mark the role of a corner: 1 for the start, 2
 * for the end, 4 for the start of an off-mesh connection and 0 for a plain turn. Most paths come
 * from FindPath, while some are put together by hand to reach cases that a search would not
 * produce.
 */
#include "NavMeshTestContext.h"

#include <string>

namespace
{
// The three vectors run in parallel: entry i of each describes the same corner. They hold only the
// entries that the query counted, so their size is the corner count.
struct Corners
{
    NavMeshStatus status;
    std::vector<std::vector<float>> points;
    std::vector<int> flags;
    std::vector<NavPolygonRef> refs;
};

Corners Straighten(TestNavMesh& mesh, const float* start, const float* end, const std::vector<NavPolygonRef>& path, int max = 32)
{
    // One slot more than the query is told about, so that the pointers stay valid when max is 0.
    // The refusal expected in that case then comes from the size and not from a null buffer.
    std::vector<float> points(size_t(max) * 3 + 3);
    std::vector<unsigned char> flags(size_t(max) + 1);
    std::vector<NavPolygonRef> refs(size_t(max) + 1);
    int count = 0;
    Corners corners;
    corners.status = mesh.Query().BuildStraightPath(start, end, path.data(), int(path.size()), 0, points.data(), flags.data(),
                                                    refs.data(), &count, max);
    for (int i = 0; i < count; ++i)
    {
        corners.points.push_back({points[i * 3], points[i * 3 + 1], points[i * 3 + 2]});
        // Widened from unsigned char to int, so the flags compare with plain int lists and print
        // as numbers.
        corners.flags.push_back(flags[size_t(i)]);
        corners.refs.push_back(refs[size_t(i)]);
    }
    return corners;
}

void ExpectPoint(const std::vector<float>& point, float x, float y, float z)
{
    EXPECT_NEAR(x, point[0], 1e-4f);
    EXPECT_NEAR(y, point[1], 1e-4f);
    EXPECT_NEAR(z, point[2], 1e-4f);
}

// Eight 2 x 2 squares around an empty centre cell.
Json RingSoup()
{
    Json polygons = Json::array();
    // Skipping the middle cell leaves a hole from (2, 2) to (4, 4) in a 6 x 6 area.
    for (int cy = 0; cy < 3; ++cy)
        for (int cx = 0; cx < 3; ++cx)
            if (cx != 1 || cy != 1)
                polygons.push_back(Square(cx * 2.0f, cy * 2.0f, 2));
    return Soup(2, 2, polygons);
}
} // namespace

TEST(NavMeshStraightPath, StartOnTheEndGivesOnePointFlaggedEnd)
{
    TestNavMesh mesh(CorridorSoup(2));
    const float point[3] = {0.5f, 0, 0.5f};
    const Corners corners = Straighten(mesh, point, point, {mesh.PolygonAt(0.5f, 0, 0.5f)});
    EXPECT_EQ(kNavSuccess, corners.status);
    ASSERT_EQ(1u, corners.points.size());
    // The start merges into the end, so the single point carries flag 2 and not 1. As elsewhere,
    // the end has reference 0 because no polygon follows it.
    EXPECT_EQ(2, corners.flags[0]);
    EXPECT_EQ(0u, corners.refs[0]);
}

TEST(NavMeshStraightPath, CornersAroundAHole)
{
    TestNavMesh mesh(RingSoup());
    // Both points lie at z 3.5, nearer to the hole's side at z 4 than to the one at z 2. The way
    // round by z 4 is about 4.24 long, the other about 5.61, though both cross five squares.
    const float start[3] = {1, 0, 3.5f}, end[3] = {5, 0, 3.5f};
    std::vector<NavPolygonRef> path;
    ASSERT_EQ(kNavSuccess, mesh.FindPath(start, end, &path));
    ASSERT_EQ(5u, path.size());
    EXPECT_EQ(mesh.PolygonAt(1, 0, 5), path[1]);
    const Corners corners = Straighten(mesh, start, end, path);
    EXPECT_EQ(kNavSuccess, corners.status);
    ASSERT_EQ(4u, corners.points.size());
    ExpectPoint(corners.points[0], 1, 0, 3.5f);
    // The line bends exactly on the hole's corners (2, 4) and (4, 4), and such turns carry no
    // flag.
    ExpectPoint(corners.points[1], 2, 0, 4);
    ExpectPoint(corners.points[2], 4, 0, 4);
    ExpectPoint(corners.points[3], 5, 0, 3.5f);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 2}), corners.flags);
    EXPECT_EQ(path[0], corners.refs[0]);
    EXPECT_EQ(0u, corners.refs[3]);

    // Cut to the buffer.
    const Corners two = Straighten(mesh, start, end, path, 2);
    // A cut keeps the corners nearest the start and adds a detail bit to the success. Having no
    // room at all, or a path that begins with reference 0, is refused as an invalid parameter.
    EXPECT_EQ(kNavSuccess | kNavBufferTooSmall, two.status);
    EXPECT_EQ(2u, two.points.size());
    const Corners one = Straighten(mesh, start, end, path, 1);
    EXPECT_EQ(kNavSuccess | kNavBufferTooSmall, one.status);
    EXPECT_EQ(1u, one.points.size());
    EXPECT_EQ(kNavFailure | kNavInvalidParam, Straighten(mesh, start, end, path, 0).status);
    EXPECT_EQ(kNavFailure | kNavInvalidParam, Straighten(mesh, start, end, {0}).status);
}

TEST(NavMeshStraightPath, AnOffMeshConnectionGivesACornerFlaggedFourThenItsFarEnd)
{
    TestNavMesh mesh(Soup(8, 2, Json::array({Square(0, 0, 2), Square(5, 0, 2, 1)}), Json::array({OffMeshLink({1.5f, 0, 1}, {5.5f, 1, 1})})));
    const float start[3] = {0.5f, 0, 0.5f}, end[3] = {6.5f, 1, 1.5f};
    std::vector<NavPolygonRef> path;
    ASSERT_EQ(kNavSuccess, mesh.FindPath(start, end, &path));
    ASSERT_EQ(3u, path.size());
    const Corners corners = Straighten(mesh, start, end, path);
    EXPECT_EQ(kNavSuccess, corners.status);
    ASSERT_EQ(4u, corners.points.size());
    // The connection adds two corners: its near end, flagged 4 and carrying the connection's
    // reference, then its far end, unflagged and carrying the landing polygon's. A follower can
    // tell from the 4 that the next stretch leaves the ground.
    EXPECT_EQ((std::vector<int>{1, 4, 0, 2}), corners.flags);
    ExpectPoint(corners.points[1], 1.5f, 0, 1);
    EXPECT_EQ(path[1], corners.refs[1]);
    ExpectPoint(corners.points[2], 5.5f, 1, 1);
    EXPECT_EQ(path[2], corners.refs[2]);
    ExpectPoint(corners.points[3], 6.5f, 1, 1.5f);
}

TEST(NavMeshStraightPath, ABrokenPathEndsAtTheRimPointNearestTheGoal)
{
    TestNavMesh mesh(CorridorSoup(4));
    const NavPolygonRef first = mesh.PolygonAt(0.5f, 0, 0.5f);
    const NavPolygonRef third = mesh.PolygonAt(2.5f, 0, 0.5f);
    const float start[3] = {0.5f, 0, 0.5f}, end[3] = {2.5f, 0, 0.7f};
    // The first and third squares share no edge, so the line cannot leave the first one. The goal
    // (2.5, 0.7) is clamped to that square, which gives (1, 0.7).
    const Corners corners = Straighten(mesh, start, end, {first, third});
    EXPECT_EQ(kNavSuccess, corners.status);
    ASSERT_EQ(2u, corners.points.size());
    ExpectPoint(corners.points[1], 1, 0, 0.7f);
    // The status is a plain success, so the missing end flag is what shows that the line stops
    // short of the goal. The reference is the last polygon that was reached.
    EXPECT_EQ(0, corners.flags[1]);
    EXPECT_EQ(first, corners.refs[1]);
}

TEST(NavMeshStraightPath, AStraightCorridorHasOnlyItsEnds)
{
    TestNavMesh mesh(CorridorSoup(6));
    const float start[3] = {0.5f, 0, 0.5f}, end[3] = {5.5f, 0, 0.5f};
    std::vector<NavPolygonRef> path;
    ASSERT_EQ(kNavSuccess, mesh.FindPath(start, end, &path));
    const Corners corners = Straighten(mesh, start, end, path);
    // The shared edges all span the line z 0.5, so nothing makes it bend and the six squares add
    // no points of their own.
    ASSERT_EQ(2u, corners.points.size());
    EXPECT_EQ((std::vector<int>{1, 2}), corners.flags);
}
