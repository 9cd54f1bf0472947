/*
 * Combines small hand-made meshes and compares the result with indices, vertices and bounds worked
 * out by hand. CombineMeshes appends the vertices of its inputs in order, so an input's indices
 * move up by the vertex counts before it, and the submeshes either become one or stay apart.
 * CombineMeshVertices and CombineMeshIndices split that work for static batches, the second taking
 * its vertex offsets from the caller. Source vertices mostly lie at x = 0, 1, 2 and so on, so a
 * position in the result tells which vertex it came from. Refused input is tried too, and must
 * leave the destination as it was.
 */
#include "MeshTestContext.h"

#include "Runtime/Mesh/MeshCombiner.h"
#include "Support/LogCapture.h"

#include <vector>

namespace
{
// Holds the builders for source meshes and instance lists, so that a test states little more than
// its indices and the expected result.
class MeshCombinerTest : public MeshTest
{
protected:
    // A mesh of count vertices on the x axis (x = 0, 1, ...) whose one
    // submesh is the given strip or list.
    Mesh& NewLine(uint32_t count, const std::vector<uint32_t>& indices, bool strip)
    {
        Mesh& mesh = NewMesh("Line");
        std::vector<Vector3f> positions;
        for (uint32_t v = 0; v < count; ++v)
            positions.push_back(Vector3f((float)v, 0, 0));
        mesh.SetVertices(positions.data(), count);
        // An ASSERT cannot be used in a function that returns a value, so a refused index list is
        // reported here and the test goes on with the mesh.
        EXPECT_TRUE(mesh.ReplaceSubMeshIndices(indices.data(), (uint32_t)indices.size(), 0,
                                               strip ? kIndicesAreStrip : 0));
        return mesh;
    }

    // A null mesh is allowed, since the combiner has to cope with such an instance.
    static CombineInstance Instance(Mesh* mesh, int subMesh = 0, const Matrix4x4f& transform = Matrix4x4f::identity)
    {
        CombineInstance instance;
        instance.mesh = mesh;
        instance.subMeshIndex = subMesh;
        instance.transform = transform;
        return instance;
    }

    static dynamic_array<CombineInstance> List(std::initializer_list<CombineInstance> instances)
    {
        dynamic_array<CombineInstance> list(kMemGeometryTemp);
        for (const CombineInstance& instance : instances)
            list.push_back(instance);
        return list;
    }
};

// Copies the stored 16-bit indices of one submesh into a vector, which can be compared with a
// braced list and is printed in full when it differs.
std::vector<uint16_t> IndicesOf(const Mesh& mesh, int subMesh)
{
    const uint16_t* indices = mesh.GetSubMeshIndices(subMesh);
    return std::vector<uint16_t>(indices, indices + mesh.GetSubMesh(subMesh).indexCount);
}
} // namespace

// A strip's winding alternates by position, so the second strip has to start at an even position
// to keep its facing. The join repeats the last index of the first strip and the first of the
// second. After 4 indices that is 3, 5 and the second strip starts at position 6; after 5 indices
// one more 5 is needed, and it starts at position 8.
TEST_F(MeshCombinerTest, MergedStripsAreJoinedByDegenerateTriangles)
{
    struct Case
    {
        const char* name;
        // Inputs are given as 32-bit indices, while the result is compared as the 16-bit ones the
        // mesh stores.
        std::vector<uint32_t> first, second;
        std::vector<uint16_t> merged;
    };
    const Case cases[] = {
        {"4 then 5", {0, 1, 2, 3}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 3, 5, 5, 6, 7, 8, 9}},
        {"5 then 4", {0, 1, 2, 3, 4}, {0, 1, 2, 3}, {0, 1, 2, 3, 4, 4, 5, 5, 5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both meshes have five vertices even when their strip names four, so the second base is
        // 5: it comes from the vertex count and not from the highest index used.
        Mesh& a = NewLine(5, c.first, true);
        Mesh& b = NewLine(5, c.second, true);
        Mesh& dest = NewMesh("Dest");
        CombineMeshes(List({Instance(&a), Instance(&b)}), dest, true, false);
        ASSERT_EQ(1, dest.GetSubMeshCount());
        EXPECT_EQ(1u, dest.GetSubMesh(0).isTriStrip);
        EXPECT_EQ(c.merged, IndicesOf(dest, 0));
        EXPECT_EQ(10u, dest.GetVertexCount());
        EXPECT_EQ(10u, dest.GetSubMesh(0).vertexCount);
        // The degenerate triangles of the join are left out of the count: 4 and 5 indices give 2 +
        // 3 = 5 triangles.
        EXPECT_EQ((uint32_t)(c.first.size() - 2 + c.second.size() - 2), dest.GetSubMesh(0).triangleCount);
        // Vertex 9 is vertex 4 of the second mesh, as 5 + 4 = 9.
        EXPECT_EQ(Vector3f(4, 0, 0), dest.GetVertexData().GetPositions()[9]);
    }
}

// One list among the inputs makes the whole result a list. The strip's second triangle (1, 2, 3)
// has odd parity and is written as 2, 1, 3 to keep its facing; the list's own indices then move up
// by the strip's 4 vertices.
TEST_F(MeshCombinerTest, AStripAmongListsIsConverted)
{
    Mesh& strip = NewLine(4, {0, 1, 2, 3}, true);
    Mesh& list = NewLine(3, {0, 1, 2}, false);
    Mesh& dest = NewMesh("Dest");
    CombineMeshes(List({Instance(&strip), Instance(&list)}), dest, true, false);
    EXPECT_EQ(0u, dest.GetSubMesh(0).isTriStrip);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6}), IndicesOf(dest, 0));
    EXPECT_EQ(3u, dest.GetSubMesh(0).triangleCount);
}

// Without merging, an instance that has a mesh gets its own submesh. The null one in the middle
// adds neither vertices nor a submesh, so b becomes submesh 1 with its vertices starting at 3.
TEST_F(MeshCombinerTest, UnmergedInstancesEachGetASubMeshAtTheirVertexBase)
{
    Mesh& a = NewLine(3, {0, 1, 2}, false);
    Mesh& b = NewLine(4, {3, 2, 1}, false);
    Mesh& dest = NewMesh("Dest");
    CombineMeshes(List({Instance(&a), Instance(nullptr), Instance(&b)}), dest, false, false);
    ASSERT_EQ(2, dest.GetSubMeshCount());
    EXPECT_EQ(7u, dest.GetVertexCount());
    // Offsets into the index buffer are in bytes: three 16-bit indices come before.
    EXPECT_EQ(6u, dest.GetSubMesh(1).firstByte);
    EXPECT_EQ(3u, dest.GetSubMesh(1).firstVertex);
    EXPECT_EQ(4u, dest.GetSubMesh(1).vertexCount);
    EXPECT_EQ((std::vector<uint16_t>{6, 5, 4}), IndicesOf(dest, 1));
    EXPECT_EQ(1u, dest.GetSubMesh(1).triangleCount);
    // Bounds are recalculated, the submeshes' too.
    EXPECT_EQ(Vector3f(2, 0, 0), dest.GetSubMesh(1).localAABB.m_Center);
}

TEST_F(MeshCombinerTest, MissingChannelsGetTheirDefaultsAndMatricesRotateWithoutScale)
{
    Mesh& plain = NewLine(3, {0, 1, 2}, false);
    Mesh& lit = NewLine(3, {0, 1, 2}, false);
    const Vector3f normals[3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    lit.SetNormals(normals, 3);
    const Vector4f tangents[3] = {{0, 1, 0, -1}, {0, 1, 0, -1}, {0, 1, 0, -1}};
    lit.SetTangents(tangents, 3);
    // A quarter turn about z with a scale of 2 and a move of (0, 0, 5).
    Matrix4x4f transform;
    // Turns x into y. Vertex 1 of lit goes from (1, 0, 0) to (2, 0, 0) by the scale, to (0, 2, 0)
    // by the turn and to (0, 2, 5) by the move.
    transform.SetTRS(Vector3f(0, 0, 5), Quaternionf(0, 0, 0.70710677f, 0.70710677f), Vector3f(2, 2, 2));
    Mesh& dest = NewMesh("Dest");
    CombineMeshes(List({Instance(&plain), Instance(&lit, 0, transform)}), dest, true, true);
    const VertexData& data = dest.GetVertexData();
    // The plain mesh has neither channel, but the result needs them for lit, so its vertices are
    // filled with fixed values.
    EXPECT_EQ(Vector3f(0, 1, 0), data.GetNormals()[0]);
    EXPECT_EQ(Vector4f(1, 0, 0, 1), data.GetTangents()[1]);
    const Vector3f moved = data.GetPositions()[4];
    EXPECT_NEAR(0.0f, moved.x, 1e-5f);
    EXPECT_NEAR(2.0f, moved.y, 1e-5f);
    EXPECT_NEAR(5.0f, moved.z, 1e-5f);
    // Unit length in spite of the scale of 2. The tangent turns the same way, from y to -x, and
    // keeps the sign in w.
    EXPECT_NEAR(1.0f, data.GetNormals()[3].y, 1e-5f);
    EXPECT_NEAR(-1.0f, data.GetTangents()[3].x, 1e-5f);
    EXPECT_EQ(-1.0f, data.GetTangents()[3].w);

    // With the last argument false the matrices are ignored, and the earlier contents of dest are
    // replaced.
    CombineMeshes(List({Instance(&plain), Instance(&lit, 0, transform)}), dest, true, false);
    EXPECT_EQ(Vector3f(1, 0, 0), dest.GetVertexData().GetPositions()[4]);
    EXPECT_EQ(Vector3f(1, 0, 0), dest.GetVertexData().GetNormals()[4]);
}

// The bind poses of all inputs are put one after another, so a bone index grows by the number of
// poses before its mesh. The second skinned mesh follows 3 poses, which turns its bone 1 into 4.
TEST_F(MeshCombinerTest, BoneIndicesMoveByTheBindPosesBeforeThem)
{
    auto skinned = [&](int poses, int bone) -> Mesh& {
        Mesh& mesh = NewLine(3, {0, 1, 2}, false);
        BoneInfluence influence;
        influence.weight[0] = 1;
        influence.boneIndex[0] = bone;
        const BoneInfluence skin[3] = {influence, influence, influence};
        mesh.SetBoneWeights(skin, 3);
        std::vector<Matrix4x4f> matrices(poses, Matrix4x4f::identity);
        mesh.SetBindposes(matrices.data(), (uint32_t)poses);
        return mesh;
    };
    Mesh& first = skinned(3, 2);
    Mesh& plain = NewLine(3, {0, 1, 2}, false);
    Mesh& second = skinned(2, 1);
    Mesh& dest = NewMesh("Dest");
    CombineMeshes(List({Instance(&first), Instance(&plain), Instance(&second)}), dest, true, false);
    ASSERT_EQ(9u, dest.GetSkin().size());
    EXPECT_EQ(5u, dest.GetBindposes().size());
    EXPECT_EQ(2, dest.GetSkin()[0].boneIndex[0]);
    // A mesh without a skin still takes up its place in the combined skin, with zero weights, so
    // that there is one entry for each of the 9 vertices.
    EXPECT_EQ(0.0f, dest.GetSkin()[4].weight[0]);
    EXPECT_EQ(0, dest.GetSkin()[4].boneIndex[0]);
    EXPECT_EQ(4, dest.GetSkin()[7].boneIndex[0]);
    // The slots without a weight are moved as well: 0 + 3.
    EXPECT_EQ(3, dest.GetSkin()[7].boneIndex[1]);
}

TEST_F(MeshCombinerTest, RefusalsLeaveTheDestinationAlone)
{
    Mesh& strip = NewLine(4, {0, 1, 2, 3}, true);
    Mesh& list = NewLine(3, {0, 1, 2}, false);
    std::vector<Vector3f> many(40000, Vector3f(0, 0, 0));
    Mesh& big = NewMesh("Big");
    // One such mesh fits 16-bit indices, but two make 80000 vertices, beyond the 65536 they can
    // address.
    big.SetVertices(many.data(), 40000);
    const uint32_t triangle[3] = {0, 1, 2};
    big.ReplaceSubMeshIndices(triangle, 3, 0, 0);
    // Reversed, so that it can be told from the list mesh, which has the same number of vertices.
    Mesh& dest = NewLine(3, {2, 1, 0}, false);
    struct Case
    {
        const char* name;
        dynamic_array<CombineInstance> instances;
        const char* error;
    };
    // The two range cases differ in their message: inputs that are all strips report the index,
    // while those with a list among them do not.
    const Case cases[] = {
        {"dest among the inputs", List({Instance(&list), Instance(&dest)}),
         "Output mesh can't be the same as one of the input meshes!"},
        {"strip submesh out of range", List({Instance(&strip), Instance(&strip, 2)}), "Submesh index out of range: 2!"},
        {"list submesh out of range", List({Instance(&list), Instance(&strip, -1)}), "Submesh index out of range!"},
        {"more vertices than 16-bit indices reach", List({Instance(&big), Instance(&big)}),
         "16-bit indices reach 65536"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the count of one covers that case alone.
        LogCapture log;
        CombineMeshes(c.instances, dest, true, false);
        ASSERT_EQ(1u, log.Count());
        EXPECT_TRUE(log.Contains(c.error)) << log.Messages()[0];
        EXPECT_EQ(3u, dest.GetVertexCount());
        EXPECT_EQ((std::vector<uint16_t>{2, 1, 0}), IndicesOf(dest, 0));
    }
}

// A channel is present in the result when an input has it, and texcoord1 is made for the lightmap.
// The instance's vector scales by its first two values and offsets by the last two: (1, 1) becomes
// (1 * 0.5 + 0.25, 1 * 0.5 + 0) = (0.75, 0.5).
TEST_F(MeshCombinerTest, StaticBatchVerticesTakeEveryChannelAndTheLightmapTiling)
{
    Mesh& plain = NewLine(3, {0, 1, 2}, false);
    Mesh& textured = NewQuad();
    const Vector2f uv[4] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    textured.SetUV(0, uv, 4);
    const Vector3f normals[4] = {{0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}};
    textured.SetNormals(normals, 4);
    dynamic_array<StaticBatchMeshInstance> instances(kMemGeometryTemp);
    StaticBatchMeshInstance first = {&plain, nullptr, Matrix4x4f::identity, Vector4f(1, 1, 0, 0)};
    Matrix4x4f scale;
    scale.SetScale(Vector3f(1, 1, 4));
    StaticBatchMeshInstance second = {&textured, nullptr, scale, Vector4f(0.5f, 0.5f, 0.25f, 0)};
    instances.push_back(first);
    instances.push_back(second);
    Mesh& dest = NewMesh("Old");
    CombineMeshVertices(instances, "Combined Mesh", dest);
    EXPECT_STREQ("Combined Mesh", dest.GetName());
    EXPECT_EQ(7u, dest.GetVertexCount());
    EXPECT_EQ(0, dest.GetSubMeshCount());
    const VertexData& data = dest.GetVertexData();
    EXPECT_TRUE(data.HasChannel(kShaderChannelTexCoord1));
    EXPECT_FALSE(data.HasChannel(kShaderChannelTangent));
    EXPECT_EQ(Vector2f(0.75f, 0.5f), data.GetUVs(1)[3]);
    EXPECT_EQ(Vector2f(0, 0), data.GetUVs(1)[0]);
    EXPECT_EQ(Vector3f(0, 1, 0), data.GetNormals()[1]);
    // The inverse transpose of the scale, then normalised.
    EXPECT_EQ(Vector3f(0, 0, 1), data.GetNormals()[4]);
    EXPECT_FALSE(data.HasChannel(kShaderChannelColor));

    Mesh& tangents = NewQuad();
    const Vector4f t[4] = {{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}};
    tangents.SetTangents(t, 4);
    StaticBatchMeshInstance third = {&tangents, nullptr, Matrix4x4f::identity, Vector4f(1, 1, 0, 0)};
    instances.push_back(third);
    CombineMeshVertices(instances, "Combined Mesh", dest);
    // The tangent default here differs from the (1, 0, 0, 1) that CombineMeshes fills in.
    EXPECT_EQ(Vector4f(0, 0, 1, 0), dest.GetVertexData().GetTangents()[0]);
    EXPECT_EQ(Vector4f(1, 0, 0, -1), dest.GetVertexData().GetTangents()[8]);

    LogCapture log;
    std::vector<Vector3f> many(65536 - 7, Vector3f(0, 0, 0));
    Mesh& big = NewMesh("Big");
    big.SetVertices(many.data(), (uint32_t)many.size());
    StaticBatchMeshInstance fourth = {&big, nullptr, Matrix4x4f::identity, Vector4f(1, 1, 0, 0)};
    // Drops the third instance. The two that stay have 7 vertices, so the big one brings the total
    // to 65536, one more than allowed.
    instances.resize_uninitialized(2);
    instances.push_back(fourth);
    CombineMeshVertices(instances, "Too Big", dest);
    EXPECT_TRUE(log.Contains("a mesh holds at most 65535"));
    // Still the 3 + 4 + 4 vertices of the call before.
    EXPECT_EQ(11u, dest.GetVertexCount());
}

TEST_F(MeshCombinerTest, StaticBatchIndicesMoveByTheOffsetAndInvertWinding)
{
    Mesh& strip = NewLine(4, {0, 1, 2, 3}, true);
    Mesh& list = NewLine(3, {0, 1, 2}, false);
    // Has 20 vertices so that the highest moved index, 13, lies within it.
    Mesh& dest = NewLine(20, {0, 1, 2}, false);
    auto instance = [](Mesh* mesh, int offset, bool invert) {
        StaticBatchSubMeshInstance i = {mesh, offset, nullptr, 0, invert};
        return i;
    };
    dynamic_array<StaticBatchSubMeshInstance> strips(kMemGeometryTemp);
    strips.push_back(instance(&strip, 10, false));
    strips.push_back(instance(&strip, 4, true));
    CombineMeshIndices(strips, true, dest);
    ASSERT_EQ(2, dest.GetSubMeshCount());
    EXPECT_EQ(1u, dest.GetSubMesh(0).isTriStrip);
    EXPECT_EQ((std::vector<uint16_t>{10, 11, 12, 13}), IndicesOf(dest, 0));
    // Repeating the first index shifts the triangles by one position, which flips the facing of
    // the whole strip.
    EXPECT_EQ((std::vector<uint16_t>{4, 4, 5, 6, 7}), IndicesOf(dest, 1));

    dynamic_array<StaticBatchSubMeshInstance> mixed(kMemGeometryTemp);
    mixed.push_back(instance(&strip, 10, true));
    mixed.push_back(instance(&list, 2, false));
    mixed.push_back(instance(nullptr, 0, false));
    CombineMeshIndices(mixed, true, dest);
    // The null mesh keeps its place as an empty submesh, so submesh numbers go on matching
    // instance numbers. CombineMeshes skips such an instance instead.
    ASSERT_EQ(3, dest.GetSubMeshCount());
    EXPECT_EQ(0u, dest.GetSubMesh(0).isTriStrip);
    // The strip becomes the list 10, 11, 12, 12, 11, 13, which is then reversed from end to end to
    // invert it.
    EXPECT_EQ((std::vector<uint16_t>{13, 11, 12, 12, 11, 10}), IndicesOf(dest, 0));
    EXPECT_EQ((std::vector<uint16_t>{2, 3, 4}), IndicesOf(dest, 1));
    EXPECT_EQ(0u, dest.GetSubMesh(2).indexCount);

    LogCapture log;
    mixed.push_back(instance(&list, 0, false));
    mixed.back().subMeshIndex = 1;
    CombineMeshIndices(mixed, false, dest);
    EXPECT_TRUE(log.Contains("Submesh index out of range!"));
    EXPECT_EQ(3, dest.GetSubMeshCount());
}
