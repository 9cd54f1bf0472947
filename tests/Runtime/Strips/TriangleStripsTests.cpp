#include "Runtime/Strips/RadixSorter.h"
#include "Runtime/Strips/TriangleStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
std::vector<uint32_t> Stripified(const std::vector<uint32_t>& list, bool* ok = nullptr)
{
    dynamic_array<uint32_t> out(kMemGeometryTemp);
    out.push_back(12345);
    bool result = Stripify(list.data(), (int)list.size(), out);
    if (ok != nullptr)
        *ok = result;
    return std::vector<uint32_t>(out.begin(), out.end());
}

std::vector<uint16_t> To16(const std::vector<uint32_t>& indices)
{
    return std::vector<uint16_t>(indices.begin(), indices.end());
}

// A triangle up to rotation, so that winding is kept and compared.
std::array<uint32_t, 3> Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::vector<std::array<uint32_t, 3>> SortedTriangles(const std::vector<uint32_t>& list)
{
    std::vector<std::array<uint32_t, 3>> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// The strip draws exactly the list's triangles, each wound as in the list.
void ExpectSameTriangles(const std::vector<uint32_t>& list, const std::vector<uint32_t>& strip)
{
    std::vector<uint16_t> strip16 = To16(strip);
    std::vector<uint32_t> back(3 * CountTrianglesInStrip(strip16.data(), (int)strip16.size()));
    ConvertStripToTriangles32(strip16.data(), (int)strip16.size(), back.data());
    EXPECT_EQ(SortedTriangles(list), SortedTriangles(back));
}

// A grid of w x h quads over (w + 1) x (h + 1) vertices, two triangles each.
std::vector<uint32_t> Grid(uint32_t w, uint32_t h)
{
    std::vector<uint32_t> list;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
        {
            uint32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
            list.insert(list.end(), {a, b, c, c, b, d});
        }
    return list;
}

// The closed cube over its 8 corners, faces wound outwards.
const std::vector<uint32_t> kCube = {0, 2, 1, 1, 2, 3, 4, 5, 6, 6, 5, 7, 0, 1, 4, 4, 1, 5,
                                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 5, 3, 7};
} // namespace

TEST(TriangleStrips, WindowsBecomeTrianglesWithOddOnesReversed)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> strip;
        int triangles;
        std::vector<uint32_t> list;
    };
    const Case cases[] = {
        {"0 1 2 2 3 4", {0, 1, 2, 2, 3, 4}, 2, {0, 1, 2, 3, 2, 4}},
        {"0 1 2 3", {0, 1, 2, 3}, 2, {0, 1, 2, 2, 1, 3}},
        {"two indices", {0, 1}, 0, {}},
        {"nothing", {}, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.triangles, CountTrianglesInStrip(c.strip.data(), (int)c.strip.size()));
        dynamic_array<uint32_t> appended(kMemGeometryTemp);
        appended.push_back(99);
        AppendStripAsTriangles(c.strip.data(), (int)c.strip.size(), appended);
        std::vector<uint32_t> expected = {99};
        expected.insert(expected.end(), c.list.begin(), c.list.end());
        EXPECT_EQ(expected, std::vector<uint32_t>(appended.begin(), appended.end()));
        std::vector<uint16_t> out16(c.list.size());
        ConvertStripToTriangles(c.strip.data(), (int)c.strip.size(), out16.data());
        EXPECT_EQ(To16(c.list), out16);
    }
}

TEST(TriangleStrips, StripifyGivesOneStripForAQuadAGridAndACube)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> list;
        std::vector<uint32_t> golden;
    };
    const Case cases[] = {
        {"quad", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
        {"grid of 2 x 2 quads", Grid(2, 2), {7, 6, 4, 3, 1, 0, 0, 1, 1, 2, 4, 5, 7, 8}},
        {"cube", kCube, {5, 5, 1, 4, 0, 2, 1, 3, 5, 7, 6, 3, 2, 2, 5, 5, 5, 6, 4, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool ok = false;
        std::vector<uint32_t> strip = Stripified(c.list, &ok);
        ASSERT_TRUE(ok);
        ExpectSameTriangles(c.list, strip);
        // Pinned: the builder's choices must not drift.
        EXPECT_EQ(c.golden, strip);
    }
}

TEST(TriangleStrips, SeparateTrianglesAreJoinedByADegeneratePair)
{
    const std::vector<uint32_t> list = {0, 1, 2, 3, 4, 5};
    std::vector<uint32_t> strip = Stripified(list);
    ExpectSameTriangles(list, strip);
    // Strip one, its last index and strip two's first, one more copy of
    // that for the odd running length, then strip two.
    ASSERT_EQ(9u, strip.size());
    EXPECT_EQ(strip[2], strip[3]);
    EXPECT_EQ(strip[4], strip[5]);
    EXPECT_EQ(strip[5], strip[6]);
}

TEST(TriangleStrips, ANeighbourWoundTheOtherWayEndsTheStrip)
{
    // The second triangle shares edge 1-2 but runs it the same way round.
    const std::vector<uint32_t> list = {0, 1, 2, 1, 2, 3};
    std::vector<uint32_t> strip = Stripified(list);
    ExpectSameTriangles(list, strip);
    EXPECT_EQ(9u, strip.size());
}

TEST(TriangleStrips, StripifyRefusesEmptyAndNonManifoldLists)
{
    bool ok = true;
    // Three triangles on the edge 0-1.
    EXPECT_EQ(std::vector<uint32_t>{12345}, Stripified({0, 1, 2, 1, 0, 3, 0, 1, 4}, &ok));
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(std::vector<uint32_t>{12345}, Stripified({}, &ok));
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(std::vector<uint32_t>{12345}, Stripified({0, 1}, &ok));
    EXPECT_FALSE(ok);
}

TEST(RadixSorter, OrdersSignedKeysStablyAndKeepsTheOrderBetweenSorts)
{
    RadixSorter sorter;
    const int32_t keys[6] = {5, -1, 300000, 5, -70000, 0};
    ASSERT_TRUE(sorter.Sort(keys, 6));
    const uint32_t* ranks = sorter.GetRanks();
    EXPECT_EQ((std::vector<uint32_t>{4, 1, 5, 0, 3, 2}), std::vector<uint32_t>(ranks, ranks + 6));
    // A second key of equal values keeps the first order (stable).
    const int32_t same[6] = {1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(sorter.Sort(same, 6));
    EXPECT_EQ((std::vector<uint32_t>{4, 1, 5, 0, 3, 2}), std::vector<uint32_t>(ranks, ranks + 6));
    // Sorting by a, then b, orders by (b, a).
    const int32_t b[6] = {1, 0, 1, 0, 0, 1};
    ASSERT_TRUE(sorter.Sort(b, 6));
    ranks = sorter.GetRanks();
    EXPECT_EQ((std::vector<uint32_t>{4, 1, 3, 5, 0, 2}), std::vector<uint32_t>(ranks, ranks + 6));
}
