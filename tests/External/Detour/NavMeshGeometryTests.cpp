/*
 * Checks the navigation mesh's geometry helpers on small shapes whose answers can be worked out by
 * hand. Points are x, y, z triples with y as the height, and polygons are packed arrays of such
 * triples with a vertex count. The planar calls measure in x and z, return whether there is a hit,
 * and hand back fractions, distances or edge numbers through pointers. Many cases sit just either
 * side of a tolerance, so changing one in the helpers shows up here.
 */
#include "External/Detour/Include/NavMeshGeometry.h"
#include "Runtime/Math/ScalarMath.h"

#include <gtest/gtest.h>

#include <cfloat>

TEST(NavMeshGeometry, SegmentDistanceOfADegenerateSegmentIsThePointDistance)
{
    // The height 7 must not count: 3² + 4² = 25. A segment of no length has no direction to
    // project on, so t is 0.
    const float p[3] = {3, 7, 4};
    const float a[3] = {0, 0, 0};
    float t = -1;
    EXPECT_FLOAT_EQ(25.0f, DistancePointSegmentSquared2D(p, a, a, &t));
    EXPECT_EQ(0.0f, t);
    // The projection falls at 3 / 2 = 1.5 and is clamped to the end, leaving 1 across and 4 along
    // z.
    const float b[3] = {2, 0, 0};
    EXPECT_FLOAT_EQ(1.0f + 16.0f, DistancePointSegmentSquared2D(p, a, b, &t));
    EXPECT_EQ(1.0f, t);
    EXPECT_EQ(1.0f, SegmentFraction2D(p, a, b));
}

// The triangle lies in the plane y = 1 + 2x, which gives the expected height. The tolerance lets
// points on a seam between triangles find a height; it lies between 0.00005 and 0.001.
TEST(NavMeshGeometry, HeightInTriangleAcceptsPointsJustOutsideAnEdge)
{
    const float a[3] = {0, 1, 0};
    const float b[3] = {0, 1, 1};
    const float c[3] = {1, 3, 0};
    struct Case
    {
        const char* name;
        float x, z;
        bool inside;
    };
    const Case cases[] = {
        {"inside", 0.25f, 0.25f, true},
        {"on the hypotenuse", 0.5f, 0.5f, true},
        {"0.00005 beyond an edge", -0.00005f, 0.5f, true},
        {"0.001 beyond an edge", -0.001f, 0.5f, false},
        {"far outside", 2, 2, false},
    };
    for (const Case& c0 : cases)
    {
        SCOPED_TRACE(c0.name);
        const float p[3] = {c0.x, 0, c0.z};
        float h = -100;
        EXPECT_EQ(c0.inside, HeightInTriangle(p, a, b, c, &h));
        if (c0.inside)
        {
            EXPECT_NEAR(1 + 2 * c0.x, h, 1e-4f);
        }
    }
}

TEST(NavMeshGeometry, ClipSegmentParallelToAnEdge)
{
    // A unit square in the winding the inside test expects.
    const float square[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
    float tmin, tmax;
    int entry, exit;
    // Parallel to the edge at z = 0 and outside it: there is no crossing to compute, so the
    // segment is rejected outright.
    const float outsideA[3] = {-1, 0, -0.5f}, outsideB[3] = {2, 0, -0.5f};
    EXPECT_FALSE(ClipSegmentByPolygon2D(outsideA, outsideB, square, 4, &tmin, &tmax, &entry, &exit));

    // Now inside both parallel edges, which then set no limit. The segment is 3 long from x = -1,
    // so it enters x = 0 at 1/3 and leaves x = 1 at 2/3.
    const float insideA[3] = {-1, 0, 0.5f}, insideB[3] = {2, 0, 0.5f};
    ASSERT_TRUE(ClipSegmentByPolygon2D(insideA, insideB, square, 4, &tmin, &tmax, &entry, &exit));
    EXPECT_NEAR(1.0f / 3, tmin, 1e-6f);
    EXPECT_NEAR(2.0f / 3, tmax, 1e-6f);
    EXPECT_EQ(0, entry); // edge 0 runs along x = 0
    EXPECT_EQ(2, exit);

    const float endsInsideA[3] = {0.5f, 0, 0.5f}, endsInsideB[3] = {0.6f, 0, 0.5f};
    ASSERT_TRUE(ClipSegmentByPolygon2D(endsInsideA, endsInsideB, square, 4, &tmin, &tmax, &entry, &exit));
    // No edge is crossed on the way out, which -1 reports.
    EXPECT_EQ(-1, exit);
}

TEST(NavMeshGeometry, InsideTestsCountTheRimAsInside)
{
    const float square[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
    const float onEdge[3] = {0, 0, 0.5f};
    const float outside[3] = {-0.01f, 0, 0.5f};
    const float inside[3] = {0.5f, 0, 0.5f};
    EXPECT_TRUE(PointInConvexPolygon(onEdge, square, 4));
    EXPECT_FALSE(PointInConvexPolygon(outside, square, 4));
    float distances[4], fractions[4];
    EXPECT_TRUE(PointInPolygonCrossing(inside, square, 4, distances, fractions));
    EXPECT_FALSE(PointInPolygonCrossing(outside, square, 4, distances, fractions));
    // The arrays hold the results of the last call, the point outside, so they are filled even
    // when the answer is false. Distances are squared: 0.01² = 0.0001 to edge 0.
    EXPECT_NEAR(0.0001f, distances[0], 1e-6f);
    EXPECT_FLOAT_EQ(0.5f, fractions[0]);
}

// Touching at x = 1 is an overlap of zero width, which doesn't count, so neighbouring tiles are
// not taken as overlapping.
TEST(NavMeshGeometry, PolygonsThatOnlyShareAnEdgeDoNotOverlap)
{
    const float a[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
    const float touching[] = {1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 0};
    const float overlapping[] = {0.5f, 0, 0, 0.5f, 0, 1, 1.5f, 0, 1, 1.5f, 0, 0};
    EXPECT_FALSE(PolygonsOverlap2D(a, 4, touching, 4));
    EXPECT_TRUE(PolygonsOverlap2D(a, 4, overlapping, 4));
}

// Each slab end is a position along the border and a height. The limit is 2 x 0.2 = 0.4, so a gap
// of 0.3 passes and 0.5 does not.
TEST(NavMeshGeometry, SlabsOverlapWithinTwiceTheClimb)
{
    const float climb = 0.2f;
    const float amin[2] = {0, 0}, amax[2] = {1, 0};
    const float near0[2] = {0, 0.3f}, near1[2] = {1, 0.3f};
    const float far0[2] = {0, 0.5f}, far1[2] = {1, 0.5f};
    EXPECT_TRUE(SlabsOverlap(amin, amax, near0, near1, 0.01f, climb));
    EXPECT_FALSE(SlabsOverlap(amin, amax, far0, far1, 0.01f, climb));
    // Crossing slabs overlap whatever their distance at the ends.
    const float cross0[2] = {0, -1}, cross1[2] = {1, 1};
    // Both ends are 1 apart, over the limit, but the height difference changes sign between them.
    EXPECT_TRUE(SlabsOverlap(amin, amax, cross0, cross1, 0.01f, climb));
    // Disjoint ranges along the border.
    const float apart0[2] = {2, 0}, apart1[2] = {3, 0};
    EXPECT_FALSE(SlabsOverlap(amin, amax, apart0, apart1, 0.01f, climb));
}

// Side 0 runs along z, so b with z = 1 comes before a with z = 3, each paired with its height.
// Side 2 runs along x. Side 1 is diagonal and has no such axis: the ends are zeroed, not left from
// the call before.
TEST(NavMeshGeometry, SlabEndPointsOrderAlongTheBorderAxis)
{
    const float a[3] = {4, 1, 3}, b[3] = {4, 2, 1};
    float first[2], second[2];
    SlabEndPoints(a, b, 0, first, second);
    EXPECT_EQ(1, first[0]);
    EXPECT_EQ(2, first[1]);
    EXPECT_EQ(3, second[0]);
    SlabEndPoints(a, b, 2, first, second);
    EXPECT_EQ(4, first[0]);
    SlabEndPoints(a, b, 1, first, second);
    EXPECT_EQ(0, first[0] + first[1] + second[0] + second[1]);
    EXPECT_EQ(4, SlabCoordinate(a, 4));
    EXPECT_EQ(3, SlabCoordinate(a, 6));
    EXPECT_EQ(0, SlabCoordinate(a, 3));
}

// Zero has no power or logarithm to give, and both functions return 0 for it. The logarithm rounds
// down: 15 gives 3, as 8 does.
TEST(NavMeshGeometry, PowersOfTwoAndLogarithms)
{
    EXPECT_EQ(1u, NextPowerOfTwo(1));
    EXPECT_EQ(8u, NextPowerOfTwo(5));
    EXPECT_EQ(0u, NextPowerOfTwo(0));
    EXPECT_EQ(3u, IntegerLog2(8));
    EXPECT_EQ(3u, IntegerLog2(15));
    EXPECT_EQ(0u, IntegerLog2(0));
    EXPECT_EQ(31u, IntegerLog2(0x80000000u));
}

// The two offsets are half and twice 1/16384.
TEST(NavMeshGeometry, PointsCoincideBelowOneSixteenThousandth)
{
    const float a[3] = {1, 1, 1};
    const float close[3] = {1 + 1.0f / 32768, 1, 1};
    const float apart[3] = {1 + 1.0f / 8192, 1, 1};
    EXPECT_TRUE(PointsCoincide(a, close));
    EXPECT_FALSE(PointsCoincide(a, apart));
}

// t is a fraction of v, not a distance: the wall at x = 1 is halfway along a ray of 2. The short
// ray would need t = 2 and so misses.
TEST(NavMeshGeometry, RayAgainstWall)
{
    const float p[3] = {0, 0, 0}, v[3] = {2, 0, 0};
    const float a[3] = {1, 0, -1}, b[3] = {1, 0, 1};
    float t = -1;
    ASSERT_TRUE(IntersectRayWall(p, v, a, b, &t));
    EXPECT_FLOAT_EQ(0.5f, t);
    const float parallel[3] = {0, 0, 2};
    EXPECT_FALSE(IntersectRayWall(p, parallel, a, b, &t));
    const float shortRay[3] = {0.5f, 0, 0};
    EXPECT_FALSE(IntersectRayWall(p, shortRay, a, b, &t));
}

TEST(NavMeshGeometry, MovingDiscsAgainstWalls)
{
    const float a[3] = {2, 0, -1}, b[3] = {2, 0, 1};
    const float p[3] = {0, 0, 0}, v[3] = {4, 0, 0};
    float t = -1;
    // The disc of radius 0.5 touches the wall at x = 1.5: t = 1.5 / 4.
    ASSERT_TRUE(SweepDiscAgainstWall(p, v, a, b, 0.5f, &t));
    EXPECT_NEAR(0.375f, t, 1e-5f);
    // Only 0.2 from the wall, the disc already overlaps it. The sweep reports no hit, whereas
    // DiscContactTime below reports contact at t = 0; the two are not interchangeable.
    const float touching[3] = {1.8f, 0, 0};
    EXPECT_FALSE(SweepDiscAgainstWall(touching, v, a, b, 0.5f, &t));
    // Past the end of the segment the disc meets its end point.
    const float passing[3] = {0, 0, 1.3f};
    // The centre passes 0.3 beyond the end point, so they touch when it is √(0.25 - 0.09) = 0.4
    // short of x = 2: at x = 1.6, t = 0.4.
    ASSERT_TRUE(SweepDiscAgainstWall(passing, v, a, b, 0.5f, &t));
    EXPECT_GT(t, 0.375f);
    EXPECT_LT(t, 0.5f);

    const float end[3] = {4, 0, 0};
    ASSERT_TRUE(DiscContactTime(a, b, p, end, 0.5f, &t));
    EXPECT_NEAR(0.375f, t, 1e-5f);
    ASSERT_TRUE(DiscContactTime(a, b, touching, end, 0.5f, &t));
    EXPECT_EQ(0.0f, t);
    // Moving away never makes contact, and a wall of no length is refused.
    const float away[3] = {-4, 0, 0};
    EXPECT_FALSE(DiscContactTime(a, b, p, away, 0.5f, &t));
    EXPECT_FALSE(DiscContactTime(a, a, p, end, 0.5f, &t));
}
