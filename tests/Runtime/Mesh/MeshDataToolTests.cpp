// Meshes and mesh filters built and dumped by the data tool through their own
// transfers.

#include "MeshTestContext.h"

#include "Support/LogCapture.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/data-builder/DataBuilder.h"
#include "tools/data-builder/SerializedFileDump.h"

#include <string>

namespace
{
// The quad as a description: positions and uv0 for four vertices (the
// vertex bytes as stored), six indices in one submesh, and a filter naming it.
const char* const kQuadDescription = R"({"files": [{"name": "level0", "objects": [
  {"class": "Mesh", "localID": 1, "fields": {
    "m_Name": "Quad",
    "m_SubMeshes": [{"firstByte": 0, "indexCount": 6, "isTriStrip": 0, "triangleCount": 2, "firstVertex": 0,
                     "vertexCount": 4,
                     "localAABB": {"m_Center": {"x": 0, "y": 0, "z": 0}, "m_Extent": {"x": 1, "y": 1, "z": 0}}}],
    "m_IndexBuffer": [0, 0, 1, 0, 2, 0, 2, 0, 1, 0, 3, 0],
    "m_VertexData": {"m_CurrentChannels": 9, "m_VertexCount": 4,
                     "m_Streams[0]": {"channelMask": 9, "offset": 0, "stride": 20, "align": 16},
                     "m_DataSize": [0, 0, 128, 191, 0, 0, 128, 191, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 128, 63, 0, 0, 128, 191, 0, 0, 0, 0, 0, 0, 128, 63, 0, 0, 0, 0,
                                    0, 0, 128, 191, 0, 0, 128, 63, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 63,
                                    0, 0, 128, 63, 0, 0, 128, 63, 0, 0, 0, 0, 0, 0, 128, 63, 0, 0, 128, 63]},
    "m_LocalAABB": {"m_Center": {"x": 0, "y": 0, "z": 0}, "m_Extent": {"x": 1, "y": 1, "z": 0}}}},
  {"class": "MeshFilter", "localID": 2, "fields": {"m_Mesh": {"localID": 1}}}]}]})";

// A compressed quad over [0, 1]: indices 0 1 2 2 1 3 at 2 bits (0xA4 0x0D),
// positions and uv0 at 1 bit. Its plain index buffer is ignored.
std::string CompressedQuad(int triangleItems)
{
    // Only the item count of the triangles varies. Their two bytes have room for eight items of 2
    // bits, so 6 items fit with 12 bits and 9 would need 18.
    return R"({"files": [{"name": "level0", "objects": [
  {"class": "Mesh", "localID": 1, "fields": {
    "m_Name": "Packed",
    "m_SubMeshes": [{"firstByte": 0, "indexCount": 6, "isTriStrip": 0, "triangleCount": 2, "firstVertex": 0,
                     "vertexCount": 4,
                     "localAABB": {"m_Center": {"x": 0.5, "y": 0.5, "z": 0}, "m_Extent": {"x": 0.5, "y": 0.5, "z": 0}}}],
    "m_MeshCompression": 1,
    "m_IndexBuffer": [9, 9, 9, 9],
    "m_CompressedMesh": {
      "m_Vertices": {"m_NumItems": 12, "m_Range": 1, "m_Start": 0, "m_Data": [136, 6], "m_BitSize": 1},
      "m_UV": {"m_NumItems": 8, "m_Range": 1, "m_Start": 0, "m_Data": [228], "m_BitSize": 1},
      "m_Triangles": {"m_NumItems": )" +
           std::to_string(triangleItems) + R"(, "m_Data": [164, 13], "m_BitSize": 2}}}}]}]})";
}

// Takes a description through the whole chain: the builder reads it into objects and writes those
// to a file, and the dump reads the file back. What a test sees has therefore passed through the
// mesh's own transfer more than once.
class MeshDataToolTest : public MeshTest
{
protected:
    // The description has to name its file level0, as that is the one dumped. A failed step is
    // reported with its error text, but the function still returns, so the checks that follow may
    // then fail as well.
    DataJSON BuildAndDump(const std::string& description)
    {
        std::string error;
        EXPECT_TRUE(BuildDataFilesFromText(description, "mesh.json", m_Folder.Path(), &error)) << error;
        DataJSON dump;
        EXPECT_TRUE(DumpSerializedFile(m_Folder / "level0", true, &dump, &error)) << error;
        return dump;
    }

    TemporaryFolder m_Folder;
};
} // namespace

// Fields that the description leaves out, such as m_Skin and m_MeshUsageFlags, are dumped too,
// because the object's transfer decides what is stored and not the text it was built from.
TEST_F(MeshDataToolTest, QuadAndItsFilterDumpTheirFieldsInStoredOrder)
{
    DataJSON dump = BuildAndDump(kQuadDescription);
    // The two described, then the level managers the build adds to a level.
    ASSERT_EQ(2u + 5u, dump["objects"].size());
    const DataJSON& mesh = dump["objects"][0];
    EXPECT_EQ("Mesh", mesh["class"]);
    std::vector<std::string> names;
    // The order matters as much as the names, so this relies on the dump keeping its keys as they
    // were written. Sorted keys would put m_BindPose first.
    for (auto it = mesh["fields"].begin(); it != mesh["fields"].end(); ++it)
        names.push_back(it.key());
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_SubMeshes", "m_MeshCompression", "m_IndexBuffer", "m_Skin",
                                         "m_BindPose", "m_VertexData", "m_CompressedMesh", "m_LocalAABB",
                                         "m_MeshUsageFlags"}),
              names);
    const DataJSON& fields = mesh["fields"];
    EXPECT_EQ("Quad", fields["m_Name"]);
    EXPECT_EQ(6, fields["m_SubMeshes"][0]["indexCount"]);
    // Compared as bytes: six 16-bit indices make twelve entries, low byte first.
    EXPECT_EQ(DataJSON::parse("[0, 0, 1, 0, 2, 0, 2, 0, 1, 0, 3, 0]"), fields["m_IndexBuffer"]);
    EXPECT_EQ(9, fields["m_VertexData"]["m_CurrentChannels"]);
    // Four vertices at a stride of 20, which is 12 bytes of position and 8 of uv0.
    EXPECT_EQ(80u, fields["m_VertexData"]["m_DataSize"].size());
    EXPECT_EQ(1.0, fields["m_LocalAABB"]["m_Extent"]["y"]);
    // A mesh stored without compression still writes its compressed form, with zero items in each
    // of the packed fields.
    for (auto it = fields["m_CompressedMesh"].begin(); it != fields["m_CompressedMesh"].end(); ++it)
    {
        SCOPED_TRACE(it.key());
        EXPECT_EQ(0, it.value()["m_NumItems"]);
    }

    const DataJSON& filter = dump["objects"][1];
    EXPECT_EQ("MeshFilter", filter["class"]);
    // Compares the whole object, so a further key beside localID would fail the test. The target
    // is in the same file and needs nothing more.
    EXPECT_EQ(DataJSON::parse(R"({"localID": 1})"), filter["fields"]["m_Mesh"]);
}

// The builder expands the packed data into a real mesh and packs that again when it writes. The
// input is therefore not simply copied through, which the changed bit size of the positions shows.
TEST_F(MeshDataToolTest, HandFilledCompressedMeshIsExpandedAndPackedAgain)
{
    LogCapture log;
    DataJSON dump = BuildAndDump(CompressedQuad(6));
    EXPECT_EQ(0u, log.Count());
    const DataJSON& fields = dump["objects"][0]["fields"];
    EXPECT_EQ(1, fields["m_MeshCompression"]);
    // Stored only in the compressed form.
    EXPECT_TRUE(fields["m_IndexBuffer"].empty());
    // The vertices are left out of the plain form just as the indices are; the packed vectors
    // below hold them.
    EXPECT_EQ(0, fields["m_VertexData"]["m_VertexCount"]);
    const DataJSON& packed = fields["m_CompressedMesh"];
    EXPECT_EQ(6, packed["m_Triangles"]["m_NumItems"]);
    EXPECT_EQ(2, packed["m_Triangles"]["m_BitSize"]);
    // The same bytes as given: the highest index is 3, which fits in 2 bits again, and the order
    // of the triangles is kept.
    EXPECT_EQ(DataJSON::parse("[164, 13]"), packed["m_Triangles"]["m_Data"]);
    // Four vertices with three coordinates each; the uv count below is four times two.
    EXPECT_EQ(12, packed["m_Vertices"]["m_NumItems"]);
    // The description used 1 bit for a coordinate. Packing picks its own precision for positions.
    EXPECT_EQ(20, packed["m_Vertices"]["m_BitSize"]);
    EXPECT_EQ(8, packed["m_UV"]["m_NumItems"]);
    // The description has no normals, and expanding the mesh does not add them to what is stored.
    EXPECT_EQ(0, packed["m_Normals"]["m_NumItems"]);
}

// Nine items of 2 bits need three bytes and the description supplies two. The mesh is emptied with
// a message instead of being read past its data, and both the build and the dump still succeed.
TEST_F(MeshDataToolTest, TrianglesClaimingMoreThanTheirBytesDumpAsAnEmptyMesh)
{
    LogCapture log;
    DataJSON dump = BuildAndDump(CompressedQuad(9));
    // When the builder reads it; what it writes and the dump reads is the
    // empty mesh.
    EXPECT_EQ(1u, log.CountContaining("Mesh 'Packed': its compressed form cannot be expanded (m_Triangles claims 9"));
    const DataJSON& fields = dump["objects"][0]["fields"];
    // The submesh itself stays, but without indices, so the number of submeshes does not change.
    ASSERT_EQ(1u, fields["m_SubMeshes"].size());
    EXPECT_EQ(0, fields["m_SubMeshes"][0]["indexCount"]);
    EXPECT_EQ(0, fields["m_CompressedMesh"]["m_Triangles"]["m_NumItems"]);
    // The vertices go too, although their own item count was in order.
    EXPECT_EQ(0, fields["m_CompressedMesh"]["m_Vertices"]["m_NumItems"]);
}
