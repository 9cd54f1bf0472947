/*
 * Checks the stored form of a mesh in both directions, against bytes spelled out by hand. The
 * pieces of hex are joined by QuadFixture into one complete quad, which is compared with what the
 * mesh writes and also read back into an empty mesh. Changed pieces give data whose parts do not
 * fit together, and a changed count gives a corrupt read. The last tests cover the compressed
 * form, which takes the place of the plain arrays and is empty when compression is off.
 */
#include "MeshTestContext.h"

#include "Runtime/Mesh/CompressedMesh.h"
#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"

#include <cmath>

namespace
{
// NewFixtureQuad builds in code the same mesh that QuadFixture spells out in bytes, so a change to
// one needs the same change in the other.
class MeshTransferTest : public MeshTest
{
protected:
    // The quad of the fixture below: positions and uv0, six indices in one
    // submesh, a skin entry per vertex and one bind pose.
    Mesh& NewFixtureQuad()
    {
        Mesh& mesh = NewQuad("Quad");
        BoneInfluence influence;
        influence.weight[0] = 0.75f;
        influence.weight[1] = 0.25f;
        influence.boneIndex[1] = 1;
        const BoneInfluence skin[4] = {influence, influence, influence, influence};
        EXPECT_TRUE(mesh.SetBoneWeights(skin, 4));
        Matrix4x4f pose;
        pose.SetTranslate(Vector3f(0.0f, 0.0f, -2.0f));
        mesh.SetBindposes(&pose, 1);
        return mesh;
    }
};

// Written by hand from the stored form: every field in order, little-endian.
const std::string kQuadHead =
    "04000000 51756164"                            // m_Name "Quad"
    "01000000"                                     // m_SubMeshes: 1
    "00000000 06000000 00000000 02000000"          //   firstByte, indexCount, isTriStrip, triangleCount
    "00000000 04000000"                            //   firstVertex, vertexCount
    "00000000 00000000 00000000"                   //   localAABB.m_Center
    "0000803F 0000803F 00000000"                   //   localAABB.m_Extent
    "00 000000";                                   // m_MeshCompression, padding
// The byte count comes first, then 0 1 2 2 1 3 as 16-bit values, two to a group: 00000100 is 0
// followed by 1. Twelve bytes end on a 4-byte boundary, so no padding follows.
const std::string kQuadIndexBytes =
    "0C000000 00000100 02000200 01000300";         // m_IndexBuffer: 12 bytes
// One vertex takes 32 bytes: four float weights, then four 32-bit bone indices.
const std::string kQuadSkinEntry =
    "0000403F 0000803E 00000000 00000000"          //   weights 0.75, 0.25, 0, 0
    "00000000 01000000 00000000 00000000";         //   bones 0, 1, 0, 0
// The stride of 20 is 12 bytes of position and 8 of uv, and four vertices make the 80 bytes (0x50)
// of m_DataSize. With the matrix stored row by row, the z translation of -2 ends the third row.
const std::string kQuadBindPoseAndVertices =
    "01000000"                                     // m_BindPose: 1, row by row
    "0000803F 00000000 00000000 00000000"          //   e00 e01 e02 e03
    "00000000 0000803F 00000000 00000000"          //   e10 ...
    "00000000 00000000 0000803F 000000C0"          //   e20 e21 e22 e23 = -2
    "00000000 00000000 00000000 0000803F"          //   e30 ...
    "09000000 04000000"                            // m_VertexData: position + uv0, 4 vertices
    "09000000 00000000 14000000 10000000"          //   m_Streams[0]: stride 20
    "00000000 00000000 00000000 10000000"          //   m_Streams[1]
    "00000000 00000000 00000000 10000000"          //   m_Streams[2]
    "00000000 00000000 00000000 10000000"          //   m_Streams[3]
    "50000000"                                     //   m_DataSize: 80 bytes
    "000080BF 000080BF 00000000 00000000 00000000" //   (-1, -1, 0) (0, 0)
    "0000803F 000080BF 00000000 0000803F 00000000" //   (1, -1, 0) (1, 0)
    "000080BF 0000803F 00000000 00000000 0000803F" //   (-1, 1, 0) (0, 1)
    "0000803F 0000803F 00000000 0000803F 0000803F";//   (1, 1, 0) (1, 1)
const std::string kEmptyFloatVector = "00000000 00000000 00000000 00000000 00 000000";
const std::string kEmptyIntVector = "00000000 00000000 00 000000";
// Kept apart from the vertices because the compressed mesh is stored between them.
const std::string kQuadTail =
    "00000000 00000000 00000000"                   // m_LocalAABB.m_Center
    "0000803F 0000803F 00000000"                   // m_LocalAABB.m_Extent
    "00000000";                                    // m_MeshUsageFlags

// Five float vectors of 20 bytes and six int vectors of 12 make 172 bytes.
std::string EmptyCompressedMesh()
{
    // m_Vertices, m_UV, m_BindPoses, m_Normals, m_Tangents; then m_Weights,
    // m_NormalSigns, m_TangentSigns, m_BoneIndices, m_Triangles, m_Colors.
    std::string hex;
    for (int i = 0; i < 5; ++i)
        hex += kEmptyFloatVector;
    for (int i = 0; i < 6; ++i)
        hex += kEmptyIntVector;
    return hex;
}

// Joins the pieces in stored order. The parameters let a test swap the head or the indices, or
// change the number of skin entries, and leave the rest as it is.
std::string QuadFixture(const std::string& head = kQuadHead, const std::string& indices = kQuadIndexBytes,
                        int skinEntries = 4)
{
    // The count is written as a little-endian 32-bit number with a single digit, 4 giving
    // 04000000, so skinEntries must stay between 0 and 9.
    std::string hex = head + indices + "0" + std::to_string(skinEntries) + "000000";
    for (int i = 0; i < skinEntries; ++i)
        hex += kQuadSkinEntry;
    return hex + kQuadBindPoseAndVertices + EmptyCompressedMesh() + kQuadTail;
}

// Goes through bytes and back, so the spaces in the hand-written text do not matter when it is
// compared with written output.
std::string Normalised(const std::string& hex)
{
    return ToHex(FromHex(hex));
}
} // namespace

TEST_F(MeshTransferTest, WritesTheStoredFormByteForByte)
{
    Mesh& mesh = NewFixtureQuad();
    EXPECT_EQ(Normalised(QuadFixture()), WriteObjectHex(mesh));
}

TEST_F(MeshTransferTest, ReadingTheFixtureGivesTheMeshBack)
{
    Mesh& mesh = NewMesh();
    ASSERT_TRUE(ReadObjectHex(mesh, QuadFixture()));
    EXPECT_STREQ("Quad", mesh.GetName());
    ASSERT_EQ(1, mesh.GetSubMeshCount());
    EXPECT_EQ(2u, mesh.GetSubMesh(0).triangleCount);
    EXPECT_EQ(6u, mesh.GetIndexCount());
    EXPECT_EQ(3, mesh.GetSubMeshIndices(0)[5]);
    ASSERT_EQ(4u, mesh.GetSkin().size());
    EXPECT_EQ(0.25f, mesh.GetSkin()[3].weight[1]);
    EXPECT_EQ(1, mesh.GetSkin()[3].boneIndex[1]);
    ASSERT_EQ(1u, mesh.GetBindposes().size());
    // Row 2, column 3 holds the z translation.
    EXPECT_EQ(-2.0f, mesh.GetBindposes()[0].Get(2, 3));
    EXPECT_EQ(kQuadUVs[2], mesh.GetVertexData().GetUVs(0)[2]);
    EXPECT_EQ(Vector3f(1, 1, 0), mesh.GetBounds().m_Extent);
    // Writing the mesh again gives the same bytes, so the read has kept every stored field.
    EXPECT_EQ(Normalised(QuadFixture()), WriteObjectHex(mesh));

    // What was read is uploaded at the next request.
    uint32_t missing = 0;
    // Forgets the calls made so far, so the counts below come from this one request.
    Device().ClearCalls();
    mesh.GetSharedVBO(kShaderChannelMaskVertex, missing);
    EXPECT_EQ(1, Device().CountCalls("VBO::SetVertexData"));
    EXPECT_EQ(1, Device().CountCalls("VBO::SetIndexData"));
}

TEST_F(MeshTransferTest, FieldsAreLaidOutInStoredOrder)
{
    Mesh& mesh = NewMesh();
    const std::vector<std::string> layout = FieldLayout(mesh);
    std::vector<std::string> names;
    // Cuts a layout line at its second space, leaving the field name and its type. A line without
    // a second space is kept whole.
    for (const std::string& line : layout)
        names.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
    EXPECT_EQ((std::vector<std::string>{"version 6", "m_Name string", "m_SubMeshes vector", "m_MeshCompression UInt8",
                                         "m_IndexBuffer vector", "m_Skin vector", "m_BindPose vector",
                                         "m_VertexData VertexData", "m_CompressedMesh CompressedMesh",
                                         "m_LocalAABB AABB", "m_MeshUsageFlags int"}),
              names);
}

TEST_F(MeshTransferTest, ReadDataThatDoesNotFitTogetherIsDroppedWithAnError)
{
    struct Case
    {
        const char* name;
        std::string hex;
        const char* error;
        uint32_t indices;
        size_t skin;
    };
    std::string pastTheBuffer = kQuadHead;
    // The first 06000000 in the head is indexCount. Seven indices need 14 bytes, and the buffer
    // has 12.
    pastTheBuffer.replace(pastTheBuffer.find("06000000"), 8, "07000000");
    std::string notFromTheStart = kQuadHead;
    // The first 01000000 is the submesh count. The literals join without a space, so the eight
    // characters after it are firstByte, which becomes 2.
    notFromTheStart.replace(notFromTheStart.find("01000000") + 8, 8, "02000000");
    // The last two columns are what must remain. Bad triangles cost the indices but leave the four
    // skin entries; a bad skin leaves the six indices. In the third case the last index is 4,
    // equal to the vertex count.
    const Case cases[] = {
        {"a submesh past the index buffer", QuadFixture(pastTheBuffer), "its triangles are dropped", 0, 4},
        {"a submesh not starting the buffer", QuadFixture(notFromTheStart), "its triangles are dropped", 0, 4},
        {"an index past the vertices", QuadFixture(kQuadHead, "0C000000 00000100 02000200 01000400"),
         "its triangles are dropped", 0, 4},
        {"one skin entry for four vertices", QuadFixture(kQuadHead, kQuadIndexBytes, 1), "its skin is dropped", 6, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = NewMesh();
        LogCapture log;
        // The read itself succeeds: the misfit is reported once, with the mesh's name, and the
        // part concerned is left out.
        ASSERT_TRUE(ReadObjectHex(mesh, c.hex));
        ASSERT_EQ(1u, log.Count());
        EXPECT_NE(std::string::npos, log.Entries()[0].message.find("Mesh 'Quad'"));
        EXPECT_NE(std::string::npos, log.Entries()[0].message.find(c.error));
        EXPECT_EQ(c.indices, mesh.GetIndexCount());
        // The submesh stays even when its triangles are dropped.
        EXPECT_EQ(1, mesh.GetSubMeshCount());
        EXPECT_EQ(c.skin, mesh.GetSkin().size());
        EXPECT_EQ(4u, mesh.GetVertexCount());
    }
}

TEST_F(MeshTransferTest, CountsPastTheBytesAreCorruptionNotAllocations)
{
    // The skin claims 0x40000004 entries: refused before anything is
    // allocated, as the corruption of the read.
    std::vector<uint8_t> bytes = FromHex(QuadFixture());
    // The skin count follows the head and the index bytes, whose own count is part of the piece.
    const size_t skinCount = FromHex(kQuadHead).size() + FromHex(kQuadIndexBytes).size();
    // The highest byte of a little-endian count: 04 00 00 00 becomes 04 00 00 40. At 32 bytes an
    // entry the claimed size is 2^35 + 128 bytes, which cut to 32 bits would be 128, exactly the
    // size of the four real entries.
    bytes[skinCount + 3] = 0x40;
    Mesh& mesh = NewMesh();
    LogCapture log;
    ObjectReadResult result = ReadObjectBytes(mesh, bytes);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(mesh.GetSkin().empty());
    EXPECT_GE(log.Count(), 1u);
}

TEST_F(MeshTransferTest, WritingUncompressedStoresAnEmptyCompressedMesh)
{
    Mesh& mesh = NewFixtureQuad();
    std::vector<uint8_t> bytes = WriteObjectBytes(mesh);
    const std::vector<uint8_t> empty = FromHex(EmptyCompressedMesh() + kQuadTail);
    ASSERT_GE(bytes.size(), empty.size());
    // Compared from the end backwards, because the compressed mesh and the tail come last: 172 +
    // 28 = 200 bytes.
    EXPECT_TRUE(std::equal(empty.begin(), empty.end(), bytes.end() - empty.size()));
}

TEST_F(MeshTransferTest, CompressedRoundTripRebuildsTheMeshFromItsPackedForm)
{
    Mesh& source = NewFixtureQuad();
    // Unit vectors with z of both signs, so a sign lost in packing would show.
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0.6f, 0.8f}, {0.6f, 0, -0.8f}, {0, 0, -1}};
    source.SetNormals(normals, 4);
    const Vector2f uv1[4] = {{0.5f, 0.5f}, {0.25f, 0.5f}, {0.5f, 0.25f}, {0.75f, 0.75f}};
    source.SetUV(1, uv1, 4);
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {1, 2, 3, 4}};
    source.SetColors(colors, 4);
    const Vector4f tangents[4] = {{1, 0, 0, 1}, {0, 1, 0, -1}, {0, 0, 1, 1}, {0.6f, 0, -0.8f, -1}};
    source.SetTangents(tangents, 4);
    source.SetMeshCompression(2);
    std::vector<uint8_t> bytes = WriteObjectBytes(source);
    // The plain arrays are stored empty: no index bytes, no skin.
    const size_t indexCount = FromHex(kQuadHead).size();
    ASSERT_GT(bytes.size(), indexCount + 8);
    // The head keeps its length whatever the compression, so the next eight bytes are two 32-bit
    // counts: index bytes and skin entries, both 0.
    EXPECT_EQ(std::vector<uint8_t>(8, 0), std::vector<uint8_t>(bytes.begin() + indexCount, bytes.begin() + indexCount + 8));

    Mesh& read = NewMesh();
    ASSERT_TRUE(ReadObjectBytes(read, bytes));
    EXPECT_EQ(2, read.GetMeshCompression());
    EXPECT_EQ(source.GetAvailableChannels(), read.GetAvailableChannels());
    // Checked with ASSERT because the loops below read four vertices and six indices.
    ASSERT_EQ(4u, read.GetVertexCount());
    ASSERT_EQ(6u, read.GetIndexCount());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(source.GetSubMeshIndices(0)[i], read.GetSubMeshIndices(0)[i]);
    const VertexData& a = source.GetVertexData();
    const VertexData& b = read.GetVertexData();
    for (uint32_t v = 0; v < 4; ++v)
    {
        SCOPED_TRACE(v);
        // Packing loses precision, so the comparison allows an error. The quad is 2 wide, and the
        // position tolerance is that width divided by 2^20; normals are allowed a much coarser
        // 0.02.
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(a.GetPositions()[v][k], b.GetPositions()[v][k], 2.0f / (1 << 20));
            EXPECT_NEAR(a.GetNormals()[v][k], b.GetNormals()[v][k], 0.02f);
        }
        EXPECT_NEAR(a.GetUVs(0)[v].x, b.GetUVs(0)[v].x, 1.0f / (1 << 15));
        EXPECT_NEAR(a.GetUVs(1)[v].y, b.GetUVs(1)[v].y, 1.0f / (1 << 14));
        // Colours, and the sign in a tangent's w below, must come back exactly.
        EXPECT_EQ(a.GetColors()[v], b.GetColors()[v]);
        EXPECT_NEAR(a.GetTangents()[v].x, b.GetTangents()[v].x, 0.02f);
        EXPECT_NEAR(a.GetTangents()[v].z, b.GetTangents()[v].z, 0.02f);
        EXPECT_EQ(a.GetTangents()[v].w, b.GetTangents()[v].w);
        // 0.75 and 0.25 in 31sts: 23 and 8 (the remainder goes to the last).
        EXPECT_FLOAT_EQ(23.0f / 31.0f, read.GetSkin()[v].weight[0]);
        // 0.75 * 31 is 23.25 and is kept as 23; the second weight is the rest, 31 - 23 = 8, so the
        // two still sum to 1.
        EXPECT_FLOAT_EQ(8.0f / 31.0f, read.GetSkin()[v].weight[1]);
        EXPECT_EQ(1, read.GetSkin()[v].boneIndex[1]);
    }
    EXPECT_EQ(-2.0f, read.GetBindposes()[0].Get(2, 3));
    EXPECT_EQ(source.GetSubMesh(0).triangleCount, read.GetSubMesh(0).triangleCount);
}
