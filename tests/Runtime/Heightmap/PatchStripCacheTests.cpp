/*
 * Checks the index lists and strips used to draw a 17 x 17 vertex patch, for each of the 16 masks
 * saying which sides keep all their border vertices. Vertices are numbered x * 17 + y, and the
 * helpers decode them back to grid positions. Lists are tested geometrically for area, winding,
 * coverage and border use; strips are then compared with the lists. Triangles are first rotated to
 * a common form, so the starting corner does not matter but the winding still does.
 */
#include "Runtime/Strips/TriangleStrips.h"
#include "Runtime/Heightmap/PatchStripCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <set>

namespace
{
typedef std::array<uint32_t, 3> Triangle;

// The triangle rotated so its smallest index comes first: the winding stays.
Triangle Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    // Rotates rather than sorts: (5, 2, 9) becomes (2, 9, 5), whereas sorting could turn a flipped
    // triangle into a matching one.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

// The sign tells the winding, and zero means a degenerate triangle.
double SignedArea(const Triangle& t)
{
    auto x = [](uint32_t v) { return double(v / 17); };
    auto y = [](uint32_t v) { return double(v % 17); };
    return 0.5 * ((x(t[1]) - x(t[0])) * (y(t[2]) - y(t[0])) - (x(t[2]) - x(t[0])) * (y(t[1]) - y(t[0])));
}

bool Contains(const Triangle& t, double px, double py)
{
    auto edge = [&](uint32_t a, uint32_t b) {
        const double ax = a / 17, ay = a % 17, bx = b / 17, by = b % 17;
        return (bx - ax) * (py - ay) - (px - ax) * (by - ay);
    };
    const double e0 = edge(t[0], t[1]), e1 = edge(t[1], t[2]), e2 = edge(t[2], t[0]);
    // Accepts either winding. The comparisons are strict, so a point on an edge counts as in
    // neither triangle, and test points must avoid edges.
    return (e0 > 0 && e1 > 0 && e2 > 0) || (e0 < 0 && e1 < 0 && e2 < 0);
}

std::vector<Triangle> ListOf(int mask)
{
    dynamic_array<uint32_t> list(kMemTerrainTemp);
    PatchStripCache::BuildTriangleList(mask, list);
    std::vector<Triangle> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    return triangles;
}
} // namespace

TEST(PatchStripCacheTest, EveryMaskCoversThePatchOnceWithOneWinding)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE("mask " + std::to_string(mask));
        const std::vector<Triangle> triangles = ListOf(mask);
        const int setBits = (int)std::bitset<4>(mask).count();
        // From 480 with every side stitched to 512 with none: each set bit adds 8.
        ASSERT_EQ(triangles.size(), size_t(480 + 8 * setBits));

        double area = 0.0;
        // The first triangle only sets the reference; the test asks for one common winding, not a
        // particular one.
        const double firstSign = SignedArea(triangles[0]);
        for (const Triangle& t : triangles)
        {
            const double a = SignedArea(t);
            EXPECT_NE(a, 0.0);
            EXPECT_EQ(a > 0, firstSign > 0) << "winding of " << t[0] << " " << t[1] << " " << t[2];
            area += std::fabs(a);
        }
        // The patch is 16 x 16 cells. Triangles on grid points have areas in multiples of 0.5, so
        // the sum is exact.
        EXPECT_DOUBLE_EQ(area, 256.0);

        // Points off every edge inside each cell: each in exactly one triangle.
        for (int cx = 0; cx < 16; ++cx)
            for (int cy = 0; cy < 16; ++cy)
                for (const double offset : {0.13, 0.61, 0.87})
                {
                    // The offsets give points such as (0.13, 0.90) and (0.87, 0.33) within a cell,
                    // on both sides of its diagonals. Area alone would miss a gap balanced by an
                    // overlap.
                    const double px = cx + offset, py = cy + 1.0 - offset * 0.77;
                    const int hits = (int)std::count_if(triangles.begin(), triangles.end(),
                                                        [&](const Triangle& t) { return Contains(t, px, py); });
                    ASSERT_EQ(hits, 1) << "point " << px << ", " << py;
                }

        // A clear side never touches its odd border vertices.
        for (const Triangle& t : triangles)
            for (uint32_t v : t)
            {
                const uint32_t x = v / 17, y = v % 17;
                // Bit 1 stands for side x = 0, 2 for x = 16, 4 for y = 16 and 8 for y = 0.
                if ((mask & 1) == 0 && x == 0)
                {
                    EXPECT_EQ(y % 2, 0u);
                }
                if ((mask & 2) == 0 && x == 16)
                {
                    EXPECT_EQ(y % 2, 0u);
                }
                if ((mask & 4) == 0 && y == 16)
                {
                    EXPECT_EQ(x % 2, 0u);
                }
                if ((mask & 8) == 0 && y == 0)
                {
                    EXPECT_EQ(x % 2, 0u);
                }
            }
    }
}

TEST(PatchStripCacheTest, StripsHoldExactlyTheListsTriangles)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE("mask " + std::to_string(mask));
        int count = 0;
        bool isStrip = false;
        const uint16_t* strip = PatchStripCache::GetStrip(mask, &count, &isStrip);
        ASSERT_TRUE(isStrip);
        ASSERT_GT(count, 0);
        const int triangleCount = CountTrianglesInStrip(strip, count);
        // The conversion is given no capacity, so the buffer is sized from the triangle count
        // beforehand.
        std::vector<uint32_t> converted((size_t)triangleCount * 3);
        ConvertStripToTriangles32(strip, count, converted.data());
        // A multiset ignores the strip's order but still catches a triangle drawn twice.
        std::multiset<Triangle> fromStrip;
        for (int i = 0; i < triangleCount; ++i)
            fromStrip.insert(Canonical(converted[3 * i], converted[3 * i + 1], converted[3 * i + 2]));
        const std::vector<Triangle> list = ListOf(mask);
        EXPECT_EQ(fromStrip, std::multiset<Triangle>(list.begin(), list.end()));
    }
}

TEST(PatchStripCacheTest, PlainGridAndCornersFollowTheMask)
{
    // Mask 15: 512 plain triangles; mask 5 adds corners B, C and D but not A.
    EXPECT_EQ(ListOf(15).size(), 512u);
    // Mask 5 sets bits 1 and 4, keeping sides x = 0 and y = 16 full. Corner A is the only corner
    // lying between two full sides.
    const std::vector<Triangle> mask5 = ListOf(5);
    const std::vector<Triangle> mask15 = ListOf(15);
    auto uses = [](const std::vector<Triangle>& list, uint32_t vertex) {
        return std::any_of(list.begin(), list.end(), [&](const Triangle& t) {
            return std::find(t.begin(), t.end(), vertex) != t.end();
        });
    };
    // Corner A (x = 0, y = 16) stays plain: its cell triangle is in the list.
    EXPECT_NE(std::find(mask5.begin(), mask5.end(), Canonical(17 * 0 + 15, 17 * 0 + 16, 17 * 1 + 16)), mask5.end());
    // Corner B, C and D vertices (1, 1), (15, 1), (15, 15) are fan centres.
    EXPECT_TRUE(uses(mask5, 17 * 15 + 15));
    EXPECT_TRUE(uses(mask15, 17 * 15 + 15));
    // Odd vertices of the stitched sides x = 16 (bit 1) and y = 0 (bit 3) unused.
    EXPECT_FALSE(uses(mask5, 17 * 16 + 1));
    EXPECT_FALSE(uses(mask5, 17 * 1 + 0));
}

TEST(PatchStripCacheTest, HighBitsPickTheCachedStripOfTheLowBits)
{
    int count3 = 0, count19 = 0, again = 0;
    const uint16_t* strip3 = PatchStripCache::GetStrip(3, &count3);
    const uint16_t* strip19 = PatchStripCache::GetStrip(16 + 3, &count19);
    const uint16_t* strip19Again = PatchStripCache::GetStrip(16 + 3, &again);
    // 19 & 15 is 3, so the same pointer must come back; equal contents in a second copy would not
    // pass. The pointer also has to stay valid across later calls.
    EXPECT_EQ(strip19, strip3);
    EXPECT_EQ(strip19Again, strip3);
    EXPECT_EQ(count19, count3);
}
