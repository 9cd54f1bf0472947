/*
 * Runs WeldVertices and VertexHash on small meshes and on one of 9000 vertices. WeldVertices
 * merges equal positions in place, rewrites the indices to match and fills remap with the new
 * number of each old vertex. It returns true when something was merged, and false when nothing was
 * or when the input is refused. Equal vertices have to hash alike to be found, so the hash is
 * tested by itself as well.
 */
#include "Runtime/Core/Utilities/VertexWelding.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// T has to be named at the call, as nested braces such as {0, 0, 0} give the compiler nothing to
// deduce it from.
template<class T>
dynamic_array<T> MakeArray(std::initializer_list<T> values)
{
    dynamic_array<T> array(kMemGeometry);
    for (const T& value : values)
        array.push_back(value);
    return array;
}
} // namespace

TEST(VertexWeldingTest, QuadOfSixVerticesWeldsToFour)
{
    dynamic_array<Vector3f> positions = MakeArray<Vector3f>({
        {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, // first triangle
        {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, // second triangle, sharing the diagonal
    });
    dynamic_array<uint16_t> indices = MakeArray<uint16_t>({0, 1, 2, 3, 4, 5});
    dynamic_array<uint16_t> remap(kMemGeometry);

    EXPECT_TRUE(WeldVertices(positions, indices, remap));
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(std::vector<Vector3f>(positions.begin(), positions.end()),
              (std::vector<Vector3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    // Old vertex 3 repeats 0 and old 4 repeats 2; old 5 is new and moves down to slot 3, the first
    // one freed.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST(VertexWeldingTest, DistinctVerticesChangeNothing)
{
    dynamic_array<Vector3f> positions = MakeArray<Vector3f>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    dynamic_array<uint16_t> indices = MakeArray<uint16_t>({3, 2, 1, 0, 1, 2});
    dynamic_array<uint16_t> remap(kMemGeometry);

    EXPECT_FALSE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions[3], Vector3f(0, 0, 1));
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{3, 2, 1, 0, 1, 2}));

    dynamic_array<Vector3f> none(kMemGeometry);
    dynamic_array<uint16_t> noIndices(kMemGeometry);
    EXPECT_FALSE(WeldVertices(none, noIndices, remap));
}

// -0.0f equals 0.0f but differs from it in the sign bit, 0x80000000. The hash drops the top bit of
// its sum, and the odd factors 11 and 17 carry a sign bit nowhere else, so both zeros hash alike.
TEST(VertexWeldingTest, NegativeZeroMergesWithZero)
{
    EXPECT_EQ(VertexHash(Vector3f(0, 0, 0)), VertexHash(Vector3f(-0.0f, 0, 0)));
    EXPECT_EQ(VertexHash(Vector3f(0, 0, 0)), VertexHash(Vector3f(0, -0.0f, -0.0f)));

    dynamic_array<Vector3f> positions = MakeArray<Vector3f>({{0, 0, 0}, {-0.0f, 0, 0}, {2, 0, 0}});
    dynamic_array<uint16_t> indices = MakeArray<uint16_t>({0, 1, 2});
    dynamic_array<uint16_t> remap(kMemGeometry);
    EXPECT_TRUE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 2u);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{0, 0, 1}));
}

TEST(VertexWeldingTest, HashFollowsItsFormula)
{
    // x = 1.0f (0x3F800000), y = 0, z = 0: a = 0x3F800000.
    uint32_t a = 0x3F800000u;
    EXPECT_EQ(VertexHash(Vector3f(1, 0, 0)), a ^ (a >> 12) ^ (a >> 22));
    // y and z enter as 11y - 17z with wrap-around, then the sign bit is masked.
    uint32_t b = (0x3F800000u * 11u - 0x40000000u * 17u) & 0x7FFFFFFFu;
    EXPECT_EQ(VertexHash(Vector3f(0, 1, 2)), b ^ (b >> 12) ^ (b >> 22));
}

TEST(VertexWeldingTest, LargeMeshWeldsEveryDuplicate)
{
    // Many vertices, each given three times, exercises long hash chains.
    dynamic_array<Vector3f> positions(kMemGeometry);
    dynamic_array<uint16_t> indices(kMemGeometry);
    for (int copy = 0; copy < 3; ++copy)
    {
        for (int i = 0; i < 3000; ++i)
        {
            indices.push_back(uint16_t(positions.size()));
            positions.push_back(Vector3f(float(i % 17), float(i / 17), 0.5f));
        }
    }
    dynamic_array<uint16_t> remap(kMemGeometry);
    EXPECT_TRUE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(positions.size(), 3000u);
    // i % 17 and i / 17 together name one i, so a copy holds 3000 different points. The first copy
    // is kept in order, hence old index k ends as k % 3000, for example 6005 as 5.
    for (size_t k = 0; k < indices.size(); ++k)
        ASSERT_EQ(indices[k], k % 3000);
}

TEST(VertexWeldingTest, IndexPastTheVerticesIsRefused)
{
    dynamic_array<Vector3f> positions = MakeArray<Vector3f>({{0, 0, 0}, {0, 0, 0}});
    dynamic_array<uint16_t> indices = MakeArray<uint16_t>({0, 1, 7});
    dynamic_array<uint16_t> remap(kMemGeometry);
    LogCapture log;
    EXPECT_FALSE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(log.Count(), 1u);
    // Vertices 0 and 1 are equal, yet the count stays 2: the index 7 against 2 vertices keeps the
    // merge from happening.
    EXPECT_EQ(positions.size(), 2u);
    EXPECT_EQ(indices[2], 7);
}
