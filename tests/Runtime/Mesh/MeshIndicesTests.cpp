/*
 * Tests the index side of a mesh: replacing the triangles of one submesh, reading strips back as
 * lists, changing the submesh count, setting bounds and optimizing. Each test starts from the
 * four-vertex quad, whose buffer is 0 1 2 2 1 3, changes it through the mesh's own calls and then
 * compares what is stored with what the getters return. The raw 16-bit buffer and the triangle
 * list are read separately, because a strip stays a strip in the buffer and is expanded in the
 * list. Refused calls return false and log one error, which a LogCapture collects.
 */
#include "MeshTestContext.h"

#include "Support/LogCapture.h"

#include <vector>

using MeshTestContext::DeliveredMessages;

namespace
{
class MeshIndicesTest : public MeshTest
{
};

// Copies into a std::vector so that EXPECT_EQ can compare the result with a braced list and print
// both on failure.
std::vector<uint32_t> ToVector(const dynamic_array<uint32_t>& indices)
{
    return std::vector<uint32_t>(indices.begin(), indices.end());
}

// Takes the triangles of the whole mesh, submesh after submesh, with strips expanded to three
// indices a triangle.
std::vector<uint32_t> Triangles(const Mesh& mesh)
{
    dynamic_array<uint32_t> out(kMemGeometryTemp);
    mesh.GetTriangles(out);
    return ToVector(out);
}

// Views the stored bytes as 16-bit indices, the width the mesh keeps them in even when it was
// given 32-bit ones. The range covers the indices of all submeshes in storage order, with strips
// left as they are.
std::vector<uint16_t> IndexBuffer(const Mesh& mesh)
{
    const uint16_t* indices = (const uint16_t*)mesh.GetIndexBuffer().data();
    return std::vector<uint16_t>(indices, indices + mesh.GetIndexCount());
}
} // namespace

TEST_F(MeshIndicesTest, RefusalsComeInOrderAndChangeNothing)
{
    // One quad serves all the cases, so a refusal that changed anything would also show in the
    // cases after it.
    Mesh& mesh = NewQuad();
    const uint32_t list[3] = {0, 1, 2};
    const uint32_t four[4] = {0, 1, 2, 3};
    const uint32_t atCount[3] = {0, 1, 4};
    // Cut to 16 bits, 65536 becomes 0, a valid vertex. The case passes only if the range is
    // checked on the 32-bit value, before it is narrowed.
    const uint32_t wrapping[3] = {0, 1, 65536};
    struct Case
    {
        const char* name;
        const uint32_t* indices;
        uint32_t count;
        int subMesh;
        int flags;
        const char* error;
    };
    // The order of the messages shows the order of the checks: null source, submesh, multiple of
    // three, then index range. The null case also names submesh 1 of a one-submesh mesh, yet must
    // report the null; the second case also has a count of 4, yet must report the submesh.
    const Case cases[] = {
        // Each would also fail the checks after its own.
        {"no indices", nullptr, 3, 1, 0, "failed setting triangles. triangles is NULL"},
        {"submesh 1 of 1", four, 4, 1, 0, "Failed setting triangles. Submesh index is out of bounds."},
        {"negative submesh", list, 3, -1, 0, "Failed setting triangles. Submesh index is out of bounds."},
        {"4 as a list", atCount, 4, 0, 0,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {"index equal to the vertex count", atCount, 3, 0, 0,
         "Failed setting triangles. Some indices are referencing out of bounds vertices."},
        {"32-bit index of 65536", wrapping, 3, 0, 0,
         "Failed setting triangles. Some indices are referencing out of bounds vertices."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshTestContext::Deliveries().clear();
        // A new capture for each case, so the count of one below belongs to this call alone.
        LogCapture log;
        EXPECT_FALSE(mesh.ReplaceSubMeshIndices(c.indices, c.count, c.subMesh, c.flags));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(c.error, log.Entries()[0].message);
        EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), IndexBuffer(mesh));
        EXPECT_EQ(2u, mesh.GetSubMesh(0).triangleCount);
    }
    // Only sizing needs no source and checks no index: shrinking drops
    // indices from the range's start.
    EXPECT_TRUE(mesh.ReplaceSubMeshIndices(nullptr, 3, 0, kIndicesOnlyResize));
    EXPECT_EQ((std::vector<uint16_t>{2, 1, 3}), IndexBuffer(mesh));
    EXPECT_TRUE(mesh.ReplaceSubMeshIndices(nullptr, 6, 0, kIndicesOnlyResize));
    // Growing keeps the three indices at the front and fills the three new places with zero.
    EXPECT_EQ((std::vector<uint16_t>{2, 1, 3, 0, 0, 0}), IndexBuffer(mesh));
}

// 16-bit indices are checked eight at a time: a bad index is found in every
// lane and in the tail, and units of 32768 and up count as large.
TEST_F(MeshIndicesTest, EveryPlaceOfA16BitListIsChecked)
{
    Mesh& mesh = NewQuad();
    // 4 is the vertex count and so the smallest bad index. 32768 and 65535 read as signed 16-bit
    // values are -32768 and -1, which a signed "less than 4" comparison would let through.
    for (uint16_t bad : {uint16_t(4), uint16_t(32768), uint16_t(65535)})
        for (size_t at = 0; at < 21; ++at)
        {
            SCOPED_TRACE(testing::Message() << bad << " at " << at);
            // 21 is a multiple of three and makes two groups of eight plus a tail of five, so the
            // bad index visits both groups and the tail. The other places hold 3, the largest
            // valid index.
            std::vector<uint16_t> indices(21, 3);
            indices[at] = bad;
            LogCapture log;
            EXPECT_FALSE(mesh.ReplaceSubMeshIndices(indices.data(), 21, 0, kIndicesAre16Bit));
            EXPECT_EQ(1u, log.Count());
        }
    // 15 indices are one group of eight and a tail of seven, with vertices 0 to 3 all in use, so
    // the check must not refuse good values in either part.
    const std::vector<uint16_t> good = {3, 2, 1, 0, 1, 2, 3, 0, 1, 2, 3, 3, 0, 1, 2};
    EXPECT_TRUE(mesh.ReplaceSubMeshIndices(good.data(), 15, 0, kIndicesAre16Bit));
    EXPECT_EQ(good, IndexBuffer(mesh));
}

// Window i of a strip is the indices i, i + 1 and i + 2. A window with two equal indices is no
// triangle, and an odd window swaps its first two indices to keep the winding: in 0 1 2 3, window
// 1 is (1, 2, 3) and reads back as (2, 1, 3).
TEST_F(MeshIndicesTest, StripsCountTheirNonDegenerateWindows)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> strip;
        uint32_t triangles;
        std::vector<uint32_t> list;
    };
    const Case cases[] = {
        {"0 1 2 3", {0, 1, 2, 3}, 2, {0, 1, 2, 2, 1, 3}},
        {"0 1 2 2 3", {0, 1, 2, 2, 3}, 1, {0, 1, 2}},
        // Window 3 is odd: (3, 2, 0).
        {"0 1 2 2 3 0", {0, 1, 2, 2, 3, 0}, 2, {0, 1, 2, 3, 2, 0}},
        {"two indices", {0, 1}, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = NewQuad();
        // A strip need not have a multiple of three indices: the cases pass 4, 5, 6 and 2, and the
        // last is accepted with no triangles.
        ASSERT_TRUE(mesh.ReplaceSubMeshIndices(c.strip.data(), (uint32_t)c.strip.size(), 0, kIndicesAreStrip));
        EXPECT_EQ(1u, mesh.GetSubMesh(0).isTriStrip);
        EXPECT_EQ(c.triangles, mesh.GetSubMesh(0).triangleCount);
        EXPECT_EQ(c.triangles, mesh.GetTriangleCount());
        EXPECT_EQ(c.list, Triangles(mesh));
        dynamic_array<uint32_t> raw(kMemGeometryTemp);
        // The strip getter returns the indices as they were given, repeated ones included, unlike
        // the list above.
        mesh.GetSubMeshStripIndices(raw, 0);
        EXPECT_EQ(c.strip, ToVector(raw));
    }
}

TEST_F(MeshIndicesTest, ReplacingOneSubMeshMovesOnlyTheOnesAfterIt)
{
    Mesh& mesh = NewQuad();
    mesh.SetSubMeshCount(2);
    const uint32_t six[6] = {3, 2, 1, 1, 2, 0};
    ASSERT_TRUE(mesh.ReplaceSubMeshIndices(six, 6, 1, 0));
    // The quad's six indices at 2 bytes each come first, so submesh 1 starts at byte 12.
    EXPECT_EQ(12u, mesh.GetSubMesh(1).firstByte);
    const uint32_t nine[9] = {0, 1, 2, 2, 1, 3, 0, 2, 3};
    ASSERT_TRUE(mesh.ReplaceSubMeshIndices(nine, 9, 0, 0));
    // Submesh 0 grew from 6 to 9 indices, so submesh 1 moves to 9 * 2 = 18 with its own six
    // indices unchanged.
    EXPECT_EQ(18u, mesh.GetSubMesh(1).firstByte);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 0, 2, 3, 3, 2, 1, 1, 2, 0}), IndexBuffer(mesh));
    const uint32_t three[3] = {1, 2, 3};
    ASSERT_TRUE(mesh.ReplaceSubMeshIndices(three, 3, 0, 0));
    EXPECT_EQ(6u, mesh.GetSubMesh(1).firstByte);
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 3, 3, 2, 1, 1, 2, 0}), IndexBuffer(mesh));
    // The vertex range is taken from the indices: the lowest of 1, 2, 3 is 1, and the range up to
    // the highest holds three vertices.
    EXPECT_EQ(1u, mesh.GetSubMesh(0).firstVertex);
    EXPECT_EQ(3u, mesh.GetSubMesh(0).vertexCount);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 3, 2, 1, 1, 2, 0}), Triangles(mesh));
    // The submesh box covers the vertices its indices use.
    EXPECT_EQ(Vector3f(0, 0, 0), mesh.GetSubMesh(0).localAABB.m_Center);
    // Vertices 1 and 3 are (1, -1, 0) and (1, 1, 0), so the box is flat in x. Vertex 2 at x = -1
    // lies inside the range 1 to 3 but is not used; a box built from the range would be centred on
    // x = 0 instead.
    const uint32_t corner[3] = {1, 3, 1};
    ASSERT_TRUE(mesh.ReplaceSubMeshIndices(corner, 3, 0, 0));
    EXPECT_EQ(Vector3f(1, 0, 0), mesh.GetSubMesh(0).localAABB.m_Center);
    EXPECT_EQ(Vector3f(0, 1, 0), mesh.GetSubMesh(0).localAABB.m_Extent);
}

TEST_F(MeshIndicesTest, WholeMeshRangeTakesTheMeshBoundsAndEveryVertex)
{
    Mesh& mesh = NewQuad();
    const uint16_t indices[3] = {1, 2, 3};
    // Without the whole-mesh flag these indices would give firstVertex 1 and vertexCount 3, as in
    // the test above. With it the submesh takes vertices 0 to 3 and the mesh box, whatever its
    // indices use.
    ASSERT_TRUE(mesh.ReplaceSubMeshIndices(indices, 3, 0, kIndicesAre16Bit | kIndicesUseWholeMeshRange));
    EXPECT_EQ(0u, mesh.GetSubMesh(0).firstVertex);
    EXPECT_EQ(4u, mesh.GetSubMesh(0).vertexCount);
    EXPECT_EQ(mesh.GetBounds(), mesh.GetSubMesh(0).localAABB);
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 3}), IndexBuffer(mesh));
}

TEST_F(MeshIndicesTest, SubMeshCountAddsEmptyRangesAtTheEndAndCutsBack)
{
    Mesh& mesh = NewQuad();
    mesh.SetSubMeshCount(3);
    ASSERT_EQ(3, mesh.GetSubMeshCount());
    for (int s = 1; s < 3; ++s)
    {
        // An added submesh is empty and starts where the stored indices end: 6 * 2 = 12 for both.
        EXPECT_EQ(12u, mesh.GetSubMesh(s).firstByte);
        EXPECT_EQ(0u, mesh.GetSubMesh(s).indexCount);
    }
    mesh.SetSubMeshCount(1);
    EXPECT_EQ(1, mesh.GetSubMeshCount());
    EXPECT_EQ(6u, mesh.GetIndexCount());
    // Dropping the last submesh takes its six indices along; the two cut before it were empty, so
    // the count had stayed at 6.
    mesh.SetSubMeshCount(0);
    EXPECT_EQ(0, mesh.GetSubMeshCount());
    EXPECT_EQ(0u, mesh.GetIndexCount());
}

TEST_F(MeshIndicesTest, TriangleGettersAnswerOutOfRangeRequestsEmpty)
{
    Mesh& mesh = NewQuad();
    // Filled with 9, which is no vertex of the quad, so the values checked below must have been
    // written by the call.
    uint32_t triangle[3] = {9, 9, 9};
    EXPECT_TRUE(mesh.GetTriangle(1, triangle));
    EXPECT_EQ((std::vector<uint32_t>{2, 1, 3}), std::vector<uint32_t>(triangle, triangle + 3));
    // With two triangles the valid numbers are 0 and 1, so 2 is the first one refused.
    EXPECT_FALSE(mesh.GetTriangle(2, triangle));
    EXPECT_EQ(2u, mesh.GetTriangleCount());

    dynamic_array<uint32_t> out(kMemGeometryTemp);
    // The leftover 7 shows that a refused request also empties the caller's array.
    out.push_back(7);
    LogCapture log;
    mesh.GetSubMeshTriangles(out, 1);
    EXPECT_TRUE(out.empty());
    mesh.GetSubMeshStripIndices(out, -1);
    EXPECT_EQ(2u, log.CountContaining("Failed getting triangles. Submesh index is out of bounds."));
    // A list has no strip indices.
    mesh.GetSubMeshStripIndices(out, 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(MeshIndicesTest, SetBoundsKeepsTheSubMeshBoxesRecalculateRedoesBoth)
{
    Mesh& mesh = NewQuad();
    const AABB submesh = mesh.GetSubMesh(0).localAABB;
    MeshTestContext::Deliveries().clear();
    ListNode<Object> node;
    // Added after the quad is built, so the messages of its construction are not recorded.
    NewUser(mesh, node);
    mesh.SetBounds(AABB(Vector3f(5, 5, 5), Vector3f(1, 1, 1)));
    EXPECT_EQ(Vector3f(5, 5, 5), mesh.GetBounds().m_Center);
    EXPECT_EQ(submesh, mesh.GetSubMesh(0).localAABB);
    // Setting the bounds sends the bounds message alone, without "OnDidModifyMesh".
    EXPECT_EQ(std::vector<std::string>{"OnDidModifyMeshBounds"}, DeliveredMessages());

    const Vector3f moved[4] = {{0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {4, 2, 0}};
    mesh.SetVertices(moved, 4);
    // Same count: the bounds stay until they are recalculated.
    EXPECT_EQ(Vector3f(5, 5, 5), mesh.GetBounds().m_Center);
    mesh.RecalculateBounds();
    // The moved corners span (0, 0, 0) to (4, 2, 0), so centre and extent are both (2, 1, 0).
    EXPECT_EQ(AABB(Vector3f(2, 1, 0), Vector3f(2, 1, 0)), mesh.GetBounds());
    EXPECT_EQ(AABB(Vector3f(2, 1, 0), Vector3f(2, 1, 0)), mesh.GetSubMesh(0).localAABB);
}

TEST_F(MeshIndicesTest, OptimizeTurnsTheQuadIntoOneStrip)
{
    Mesh& mesh = NewQuad();
    mesh.Optimize();
    EXPECT_EQ(1u, mesh.GetSubMesh(0).isTriStrip);
    // Window 0 is (3, 2, 1), a rotation of the quad's (2, 1, 3); window 1 is odd and gives (1, 2,
    // 0), a rotation of (0, 1, 2). Both triangles keep their winding.
    EXPECT_EQ((std::vector<uint16_t>{3, 2, 1, 0}), IndexBuffer(mesh));
    EXPECT_EQ(2u, mesh.GetSubMesh(0).triangleCount);
    // The same two triangles, read back as a list.
    EXPECT_EQ((std::vector<uint32_t>{3, 2, 1, 1, 2, 0}), Triangles(mesh));

    // Three triangles on one edge cannot be one strip: the list stays.
    Mesh& fan = NewMesh();
    // All three triangles use vertices 0 and 1 and differ in the third corner: 2, 3 or 4.
    const Vector3f positions[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
    fan.SetVertices(positions, 5);
    const uint32_t indices[9] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    ASSERT_TRUE(fan.ReplaceSubMeshIndices(indices, 9, 0, 0));
    fan.Optimize();
    EXPECT_EQ(0u, fan.GetSubMesh(0).isTriStrip);
    EXPECT_EQ(9u, fan.GetIndexCount());
}
