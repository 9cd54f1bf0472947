/*
 * Checks mesh compression in both directions: a small mesh is packed into bit arrays whose counts,
 * widths and values are compared, and such arrays are expanded into a second mesh. The expected
 * numbers for the quad follow from its 4 vertices and 6 indices. The refusal test compresses a
 * good quad, spoils the packed copy and expands it into a mesh that already has contents, so that
 * it can see them being cleared. Only the packed arrays pass from one mesh to the other.
 */
#include "MeshTestContext.h"

#include "Runtime/Mesh/CompressedMesh.h"
#include "Support/LogCapture.h"

#include <functional>

namespace
{
// Compressing at one fixed level is what lets the tests expect fixed widths for the float arrays.
class CompressedMeshTest : public MeshTest
{
protected:
    // The quad, compressed at level 1.
    CompressedMesh CompressQuad(Mesh& quad)
    {
        CompressedMesh compressed;
        compressed.Compress(quad, 1);
        return compressed;
    }
};

BoneInfluence Influence(float w0, float w1, float w2, float w3, int b0, int b1, int b2, int b3)
{
    BoneInfluence influence;
    const float weights[4] = {w0, w1, w2, w3};
    const int bones[4] = {b0, b1, b2, b3};
    for (int i = 0; i < 4; ++i)
    {
        influence.weight[i] = weights[i];
        influence.boneIndex[i] = bones[i];
    }
    return influence;
}

std::vector<uint32_t> Unpacked(const PackedBitVectorInt& packed)
{
    // Needs its full size first, since Unpack fills it through a raw pointer.
    std::vector<uint32_t> values(packed.m_NumItems);
    packed.Unpack(values.data());
    return values;
}
} // namespace

// Weights are whole thirty-firsts, and a vertex ends once they sum to 31. 0.4, 0.3 and 0.2 become
// 12, 9 and 6; the fourth weight is not stored but is the rest, 31 - 27 = 4, while its bone index
// is stored. Two halves become 15 and 16, not 15 twice, so that they reach 31 and need no third
// entry.
TEST_F(CompressedMeshTest, SkinWeightsAreStoredInThirtyFirsts)
{
    struct Case
    {
        const char* name;
        BoneInfluence influence;
        // A vertex without any weight is stored as 31 on its first bone and comes back fully bound
        // to it.
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
        float decoded[4];
    };
    const Case cases[] = {
        {"two halves", Influence(0.5f, 0.5f, 0, 0, 4, 5, 6, 7), {15, 16}, {4, 5}, {15 / 31.f, 16 / 31.f, 0, 0}},
        {"four weights", Influence(0.4f, 0.3f, 0.2f, 0.1f, 4, 5, 6, 7), {12, 9, 6}, {4, 5, 6, 7},
         {12 / 31.f, 9 / 31.f, 6 / 31.f, 4 / 31.f}},
        {"no weight", Influence(0, 0, 0, 0, 4, 5, 6, 7), {31}, {4}, {1, 0, 0, 0}},
        {"one bone", Influence(1, 0, 0, 0, 3, 0, 0, 0), {31}, {3}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = NewQuad();
        // Vertices take differing numbers of items with no separators between them, so vertex 3,
        // checked below, comes out right only if the three before it used up the right number.
        const BoneInfluence skin[4] = {c.influence, c.influence, c.influence, c.influence};
        ASSERT_TRUE(mesh.SetBoneWeights(skin, 4));
        CompressedMesh compressed = CompressQuad(mesh);
        std::vector<uint32_t> weights, bones;
        for (int v = 0; v < 4; ++v)
        {
            weights.insert(weights.end(), c.weights.begin(), c.weights.end());
            bones.insert(bones.end(), c.bones.begin(), c.bones.end());
        }
        EXPECT_EQ(weights, Unpacked(compressed.m_Weights));
        EXPECT_EQ(bones, Unpacked(compressed.m_BoneIndices));

        Mesh& out = NewMesh("Out");
        ASSERT_TRUE(compressed.Decompress(out));
        ASSERT_EQ(4u, out.GetSkin().size());
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(c.decoded[i], out.GetSkin()[3].weight[i]);
        EXPECT_EQ(c.bones[0], (uint32_t)out.GetSkin()[3].boneIndex[0]);
        // Bones without weight are not stored: with two halves, the last index comes back as 0 and
        // not as 7.
        if (c.bones.size() == 4)
            EXPECT_EQ(c.bones[3], (uint32_t)out.GetSkin()[3].boneIndex[3]);
        else
            EXPECT_EQ(0, out.GetSkin()[3].boneIndex[3]);
    }
}

TEST_F(CompressedMeshTest, WidthsAndContentsFollowTheChannels)
{
    Mesh& mesh = NewQuad();
    // Unit vectors, so storing x and y is enough: the size of z follows from them and only its
    // sign needs an extra bit. That gives 2 items per normal and the signs 1, 0, 1, 0, with 1 for
    // a positive z.
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, -1}, {0.6f, 0, 0.8f}, {0, 0.6f, -0.8f}};
    mesh.SetNormals(normals, 4);
    CompressedMesh compressed = CompressQuad(mesh);
    EXPECT_EQ(12u, compressed.m_Vertices.m_NumItems);
    EXPECT_EQ(20, compressed.m_Vertices.m_BitSize);
    EXPECT_EQ(8u, compressed.m_UV.m_NumItems);
    EXPECT_EQ(16, compressed.m_UV.m_BitSize); // range 1
    EXPECT_EQ(8u, compressed.m_Normals.m_NumItems);
    EXPECT_EQ(8, compressed.m_Normals.m_BitSize);
    EXPECT_EQ((std::vector<uint32_t>{1, 0, 1, 0}), Unpacked(compressed.m_NormalSigns));
    EXPECT_EQ(6u, compressed.m_Triangles.m_NumItems);
    // The largest index is 3, which takes 2 bits.
    EXPECT_EQ(2, compressed.m_Triangles.m_BitSize);
    EXPECT_EQ(0u, compressed.m_Colors.m_NumItems);
    EXPECT_EQ(0u, compressed.m_BindPoses.m_NumItems);

    // Any other level packs the floats at width 0.
    CompressedMesh zero;
    zero.Compress(mesh, 4);
    EXPECT_EQ(0, zero.m_Vertices.m_BitSize);
    // The index width comes from the values and not from the level.
    EXPECT_EQ(2, zero.m_Triangles.m_BitSize);
}

TEST_F(CompressedMeshTest, UV1WithoutUV0IsDroppedWithTheError)
{
    Mesh& mesh = NewMesh();
    mesh.SetVertices(kQuadPositions, 4);
    mesh.SetUV(1, kQuadUVs, 4);
    LogCapture log;
    CompressedMesh compressed;
    compressed.Compress(mesh, 1);
    EXPECT_TRUE(log.Contains("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 "
                             "channel. UVs will be dropped."));
    EXPECT_EQ(0u, compressed.m_UV.m_NumItems);
    // Only the UVs are lost; the positions are packed as usual.
    EXPECT_EQ(12u, compressed.m_Vertices.m_NumItems);
}

TEST_F(CompressedMeshTest, StoredBindPosesAreRead)
{
    Mesh& mesh = NewQuad();
    CompressedMesh compressed = CompressQuad(mesh);
    float pose[16];
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(0.5f, 0, 0));
    for (int i = 0; i < 16; ++i)
        pose[i] = translate.m_Data[i];
    // One matrix of 16 floats at 32 bits each, wide enough for 0.5 to come back within float
    // precision.
    compressed.m_BindPoses.Pack(pose, 16, 16 * sizeof(float), 1, 32, false);
    Mesh& out = NewMesh();
    ASSERT_TRUE(compressed.Decompress(out));
    ASSERT_EQ(1u, out.GetBindposes().size());
    // The translation sits in the last column of row 0, so finding it there also shows that rows
    // and columns were not exchanged.
    EXPECT_FLOAT_EQ(0.5f, out.GetBindposes()[0].Get(0, 3));
    EXPECT_FLOAT_EQ(1.0f, out.GetBindposes()[0].Get(1, 1));
}

TEST_F(CompressedMeshTest, CountsThatDoNotFitAreRefusedAndLeaveTheMeshEmpty)
{
    struct Case
    {
        const char* name;
        std::function<void(CompressedMesh&)> spoil;
        const char* problem;
    };
    const Case cases[] = {
        {"width 33", [](CompressedMesh& c) { c.m_Triangles.m_BitSize = 33; }, "m_Triangles claims 6 items of 33 bits"},
        {"too few bytes", [](CompressedMesh& c) { c.m_Triangles.m_NumItems = 7 * 4 + 1; }, "m_Triangles claims 29"},
        {"positions not 3n", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 11; }, "not three per vertex"},
        {"normals not 2n",
         [](CompressedMesh& c) {
             const float xy[6] = {0, 0, 0, 0, 0, 0};
             // Three pairs of floats, 8 bytes apart: 6 items, where 4 vertices need 8.
             c.m_Normals.Pack(xy, 2, 8, 3, 8, false);
         },
         "m_Normals holds 6 items"},
        {"signs not n",
         [](CompressedMesh& c) {
             const uint32_t signs[3] = {1, 1, 1};
             c.m_NormalSigns.Pack(signs, 3);
         },
         "m_NormalSigns holds 3 items"},
        {"tangent signs not 2n",
         [](CompressedMesh& c) {
             const float xy[8] = {};
             // 8 tangent values fit 4 vertices, but no signs come with them and two per vertex are
             // due.
             c.m_Tangents.Pack(xy, 2, 8, 4, 8, false);
         },
         "m_TangentSigns holds 0 items"},
        {"colours not n",
         [](CompressedMesh& c) {
             const uint32_t words[2] = {1, 2};
             c.m_Colors.Pack(words, 2);
         },
         "m_Colors holds 2 items"},
        {"uv 3n",
         [](CompressedMesh& c) {
             const float uv[12] = {};
             // Six pairs make 12 items, while 4 vertices take 8 for one UV channel or 16 for two.
             c.m_UV.Pack(uv, 2, 8, 6, 16, true);
         },
         "m_UV holds 12 items"},
        {"weights for three vertices",
         [](CompressedMesh& c) {
             // A weight of 31 completes a vertex at once, so these make three skin entries.
             const uint32_t weights[3] = {31, 31, 31}, bones[3] = {0, 0, 0};
             c.m_Weights.Pack(weights, 3);
             c.m_BoneIndices.Pack(bones, 3);
         },
         "m_Weights make 3 skin entries for 4 vertices"},
        {"weights without their bones",
         [](CompressedMesh& c) {
             // Four complete vertices take one bone index each, one more than there are.
             const uint32_t weights[4] = {31, 31, 31, 31}, bones[3] = {0, 0, 0};
             c.m_Weights.Pack(weights, 4);
             c.m_BoneIndices.Pack(bones, 3);
         },
         "take 4 bone indices but m_BoneIndices holds 3"},
        {"weights ending inside a vertex",
         [](CompressedMesh& c) {
             // The last vertex has reached only 10 of its 31 when the weights run out.
             const uint32_t weights[4] = {31, 31, 31, 10}, bones[4] = {0, 0, 0, 0};
             c.m_Weights.Pack(weights, 4);
             c.m_BoneIndices.Pack(bones, 4);
         },
         "end inside a vertex"},
        {"bind poses not 16 each",
         [](CompressedMesh& c) {
             const float values[15] = {};
             c.m_BindPoses.Pack(values, 15, 60, 1, 8, false);
         },
         "m_BindPoses holds 15 items"},
        {"width 0 claiming millions",
         [](CompressedMesh& c) {
             // At width 0 items take no bytes, so comparing the claim with the size of the data
             // cannot catch it.
             c.m_Triangles.m_BitSize = 0;
             c.m_Triangles.m_NumItems = 1u << 30;
         },
         "m_Triangles claims 1073741824 items"},
        // Width-0 arrays claim their items in no bytes: a 624-byte mesh could
        // otherwise expand into 64 MB of bind poses.
        {"constant bind poses claiming a million matrices",
         [](CompressedMesh& c) {
             c.m_BindPoses.m_BitSize = 0;
             // 2 to the power 24 items are 1048576 matrices of 16.
             c.m_BindPoses.m_NumItems = 1u << 24;
         },
         "m_BindPoses claims 1048576 matrices, more than 65536"},
        {"constant bind poses past the skin's bones",
         [](CompressedMesh& c) {
             // The highest bone index is 1, so two matrices are in reach. The three claimed are
             // refused although they are far below the general limit of 65536.
             const uint32_t weights[4] = {31, 31, 31, 31}, bones[4] = {0, 1, 0, 1};
             c.m_Weights.Pack(weights, 4);
             c.m_BoneIndices.Pack(bones, 4);
             c.m_BindPoses.m_BitSize = 0;
             c.m_BindPoses.m_NumItems = 3 * 16;
         },
         "m_BindPoses claims 3 matrices, more than the 2 its bone indices reach"},
        {"constant weights past the vertices",
         [](CompressedMesh& c) {
             c.m_Weights.m_BitSize = 0;
             // A vertex stores at most three weights, so 4 vertices take no more than 12.
             c.m_Weights.m_NumItems = 1u << 20;
         },
         "m_Weights holds 1048576 items, more than 4 vertices take"},
        {"constant bone indices past the vertices",
         [](CompressedMesh& c) {
             c.m_BoneIndices.m_BitSize = 0;
             // One more than 4 vertices with 4 bones each can take.
             c.m_BoneIndices.m_NumItems = 17;
         },
         "m_BoneIndices holds 17 items, more than 4 vertices take"},
        {"more vertices than indices reach",
         [](CompressedMesh& c) {
             c.m_Vertices.m_BitSize = 0;
             // 16-bit indices reach vertices 0 to 65535, that is 65536 of them, so this is one too
             // many.
             c.m_Vertices.m_NumItems = 3 * 65537;
             // Emptied because its 8 items no longer match the vertex count and could be refused
             // first.
             c.m_UV = PackedBitVectorFloat();
         },
         "more than 16-bit indices reach"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& quad = NewQuad();
        CompressedMesh compressed = CompressQuad(quad);
        c.spoil(compressed);
        // Filled beforehand, so the zero counts below show that the refusal cleared it.
        Mesh& out = NewQuad("Spoilt");
        LogCapture log;
        EXPECT_FALSE(compressed.Decompress(out));
        // ASSERT, because the next lines read the first message.
        ASSERT_EQ(1u, log.Count());
        EXPECT_TRUE(log.Contains("Mesh 'Spoilt': its compressed form cannot be expanded")) << log.Messages()[0];
        EXPECT_TRUE(log.Contains(c.problem)) << log.Messages()[0];
        EXPECT_EQ(0u, out.GetVertexCount());
        EXPECT_EQ(0u, out.GetAvailableChannels());
        EXPECT_EQ(0u, out.GetIndexCount());
        // A cleared mesh still has one submesh, without indices.
        EXPECT_EQ(1, out.GetSubMeshCount());
        EXPECT_TRUE(out.GetSkin().empty());
    }
}
