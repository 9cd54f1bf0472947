#include "Runtime/Mesh/NormalCalculation.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<Vector3f> Normals(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices)
{
    std::vector<Vector3f> normals(positions.size(), Vector3f(9, 9, 9));
    CalculateNormals(StrideIterator<Vector3f>((void*)positions.data(), sizeof(Vector3f)), indices.data(),
                     (int)positions.size(), (int)(indices.size() / 3),
                     StrideIterator<Vector3f>(normals.data(), sizeof(Vector3f)));
    return normals;
}
} // namespace

TEST(CalculateNormals, FlatQuadFacesOneWayAndFlipsWithTheWinding)
{
    const std::vector<Vector3f> quad = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}};
    std::vector<Vector3f> normals = Normals(quad, {0, 1, 2, 2, 1, 3});
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(Vector3f(0, 0, 1), normals[v]);
    // No triangle uses vertex 4: it stays zero, not a unit vector.
    EXPECT_EQ(Vector3f(0, 0, 0), normals[4]);
    normals = Normals(quad, {0, 2, 1, 2, 3, 1});
    EXPECT_EQ(Vector3f(0, 0, -1), normals[3]);
}

TEST(CalculateNormals, LargerFacesWeighMoreAndDegenerateOnesNothing)
{
    // Vertex 0 is shared by a triangle facing +z of area 0.5 and one facing
    // +x of area 2 (four times as large).
    const std::vector<Vector3f> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 0, 2}, {1, 0, 0}};
    std::vector<Vector3f> normals = Normals(positions, {0, 1, 2, 0, 3, 4, 0, 1, 5});
    const Vector3f expected = NormalizeSafe(Vector3f(4, 0, 1));
    EXPECT_NEAR(expected.x, normals[0].x, 1e-6f);
    EXPECT_NEAR(expected.z, normals[0].z, 1e-6f);
    // Only the degenerate triangle uses vertex 5.
    EXPECT_EQ(Vector3f(0, 0, 0), normals[5]);
    // No triangles: all zero.
    normals = Normals(positions, {});
    EXPECT_EQ(Vector3f(0, 0, 0), normals[1]);
}
