/*
 * These tests check how a mesh hands its vertices and indices to the graphics device. A request
 * names the channels it needs as a bit mask, and the mesh answers with a record that points into
 * its own memory, with its shared buffer, or with an upload into a buffer the caller owns. Whether
 * an upload took place is judged from the calls that the recording device has counted. Those
 * counts grow through a test until ClearCalls, so the order of the steps matters and the expected
 * numbers are running totals.
 */
#include "MeshTestContext.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
class MeshUploadTest : public MeshTest
{
protected:
    // Counts since the last ClearCalls, so a step that should upload nothing is checked by the
    // same number appearing twice in a row.
    int VertexUploads() const { return m_Device.CountCalls("VBO::SetVertexData"); }
    int IndexUploads() const { return m_Device.CountCalls("VBO::SetIndexData"); }
    // The device of MeshTest, for counting.
    const TokenRecordingGfxDevice& m_Device = const_cast<MeshUploadTest*>(this)->Device();
};
} // namespace

TEST_F(MeshUploadTest, RecordsPointIntoTheMeshAndReportMissingChannels)
{
    Mesh& mesh = NewQuad();
    const Vector3f normals[4] = {};
    mesh.SetNormals(normals, 4);
    VertexBufferData record;
    uint32_t missing = 0;
    // The quad has no tangents, so asking for them gives the call something to report in missing.
    const uint32_t requested = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskTangent;
    mesh.GetVertexBufferData(record, requested, missing);
    const VertexData& data = mesh.GetVertexData();
    EXPECT_EQ((void*)data.GetPositions().GetPointer(), record.channelData[kShaderChannelVertex]);
    EXPECT_EQ((void*)data.GetNormals().GetPointer(), record.channelData[kShaderChannelNormal]);
    // The quad does have a first UV set, but it was not requested, so its pointer stays null and
    // its stride 0. It still takes room in the vertex: 12 bytes of position, 12 of normal and 8 of
    // UV make the 32 below.
    EXPECT_EQ(nullptr, record.channelData[kShaderChannelTexCoord0]);
    EXPECT_EQ(32, record.vertexSize);
    EXPECT_EQ(32, record.channelStrides[kShaderChannelNormal]);
    EXPECT_EQ(0, record.channelStrides[kShaderChannelTexCoord0]);
    // The format of the colour channel is filled in even though the quad has no colours and none
    // were requested.
    EXPECT_EQ(7, record.channelFormats[kShaderChannelColor]);
    EXPECT_EQ(0, record.channelFormats[kShaderChannelVertex]);
    EXPECT_EQ(4, record.vertexCount);
    EXPECT_EQ(data.GetStream(0), record.streams[0]);
    // Tangents cannot be made up: reported and not added.
    EXPECT_EQ((uint32_t)kShaderChannelMaskTangent, missing);
    EXPECT_FALSE(data.HasChannel(kShaderChannelTangent));

    IndexBufferData indices;
    mesh.GetIndexBufferData(indices);
    // The record borrows the mesh's index storage instead of copying it, so it must not be used
    // after that storage has changed.
    EXPECT_EQ(mesh.GetIndexBuffer().data(), indices.indices);
    EXPECT_EQ(2, indices.stride);
    EXPECT_EQ(6, indices.count);
}

TEST_F(MeshUploadTest, ColoursAndTheSecondUVSetAreAddedForADraw)
{
    Mesh& mesh = NewQuad();
    // The values differ from zero, so a second UV set that was merely zero-filled could not pass
    // for a copy of the first.
    const Vector2f uv[4] = {{0.25f, 0.75f}, {0.25f, 0.75f}, {0.25f, 0.75f}, {0.25f, 0.75f}};
    mesh.SetUV(0, uv, 4);
    // Starting from 99 shows that the call writes the mask itself, also when nothing is missing.
    uint32_t missing = 99;
    ASSERT_NE(nullptr, mesh.GetSharedVBO(kShaderChannelMaskColor | kShaderChannelMaskTexCoord1, missing));
    EXPECT_EQ(0u, missing);
    const VertexData& data = mesh.GetVertexData();
    // Colours that had to be added are opaque white, and the second UV set is a copy of the first.
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), data.GetColors()[2]);
    EXPECT_EQ(Vector2f(0.25f, 0.75f), data.GetUVs(1)[2]);
}

TEST_F(MeshUploadTest, OnlyWhatChangedIsUploaded)
{
    Mesh& mesh = NewQuad();
    const Vector3f normals[4] = {};
    mesh.SetNormals(normals, 4);
    uint32_t missing = 0;
    VBO* vbo = mesh.GetSharedVBO(kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskTexCoord0,
                                 missing);
    ASSERT_NE(nullptr, vbo);
    EXPECT_EQ(1, VertexUploads());
    EXPECT_EQ(1, IndexUploads());

    // Fewer channels than uploaded: served by the same upload.
    EXPECT_EQ(vbo, mesh.GetSharedVBO(kShaderChannelMaskVertex | kShaderChannelMaskNormal, missing));
    EXPECT_EQ(1, VertexUploads());
    EXPECT_EQ(1, IndexUploads());

    // Triangles only: indices alone.
    const uint32_t flipped[6] = {0, 2, 1, 2, 3, 1};
    // The new order changes the winding but not the vertices, so the vertex data in the buffer
    // stays valid.
    mesh.ReplaceSubMeshIndices(flipped, 6, 0, 0);
    mesh.GetSharedVBO(kShaderChannelMaskVertex, missing);
    EXPECT_EQ(1, VertexUploads());
    EXPECT_EQ(2, IndexUploads());

    // More channels: the union, vertices only.
    mesh.GetSharedVBO(kShaderChannelMaskTangent, missing);
    EXPECT_EQ(2, VertexUploads());
    EXPECT_EQ(2, IndexUploads());
    // The missing mask is answered for the request, from the stored one.
    EXPECT_EQ((uint32_t)kShaderChannelMaskTangent, missing);
    mesh.GetSharedVBO(kShaderChannelMaskTangent, missing);
    EXPECT_EQ((uint32_t)kShaderChannelMaskTangent, missing);
    mesh.GetSharedVBO(kShaderChannelMaskVertex, missing);
    EXPECT_EQ(0u, missing);
    // Tangents count as being in the buffer although the mesh has none. That is what lets the
    // second tangent request be served without a third vertex upload.
    EXPECT_EQ(mesh.GetChannelsInVBO(), (uint32_t)(kShaderChannelMaskVertex | kShaderChannelMaskNormal |
                                                  kShaderChannelMaskTexCoord0 | kShaderChannelMaskTangent));
    EXPECT_EQ(2, VertexUploads());

    // A buffer that lost its storage takes both again.
    vbo->ReleaseBuffers();
    // Nothing in the mesh has changed since the last upload, so it is the state of the buffer that
    // forces both transfers here.
    mesh.GetSharedVBO(kShaderChannelMaskVertex, missing);
    EXPECT_EQ(3, VertexUploads());
    EXPECT_EQ(3, IndexUploads());

    // No request means positions only.
    Device().ClearCalls();
    // The counts were just reset, so the single upload expected below belongs to this second mesh.
    Mesh& other = NewQuad();
    other.GetSharedVBO(0, missing);
    EXPECT_EQ(1, VertexUploads());
    EXPECT_EQ((uint32_t)kShaderChannelMaskVertex, other.GetChannelsInVBO());
}

TEST_F(MeshUploadTest, UploadIntoAnotherBufferLeavesTheChangedFlags)
{
    Mesh& mesh = NewQuad();
    // This buffer belongs to the test, which has to delete it at the end.
    VBO* own = Device().CreateVBO();
    uint32_t missing = 0;
    Device().ClearCalls();
    EXPECT_TRUE(mesh.UploadToVBO(kShaderChannelMaskVertex, missing, *own));
    EXPECT_EQ(1, VertexUploads());
    EXPECT_EQ(1, IndexUploads());
    // The shared buffer still has everything to upload.
    mesh.GetSharedVBO(kShaderChannelMaskVertex, missing);
    // Had the direct upload cleared the changed flags, the shared buffer would have been left
    // without data and the count would still be 1.
    EXPECT_EQ(2, VertexUploads());
    mesh.Clear(true);
    // Clear(true) keeps the channels but leaves no vertices, so the upload returns false and makes
    // no device call.
    EXPECT_FALSE(mesh.UploadToVBO(kShaderChannelMaskVertex, missing, *own));
    EXPECT_EQ(2, VertexUploads());
    Device().DeleteVBO(own);
}

TEST_F(MeshUploadTest, DeviceColourOrderIsUndoneBeforeEveryTransfer)
{
    Mesh& mesh = NewQuad();
    // Four different byte values make any change of component order visible.
    const ColorRGBA32 colors[4] = {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}};
    mesh.SetColors(colors, 4);
    // The capability is global and outlives the test, so it is on just for the call that puts the
    // colours into device order. The mesh has to remember by itself that its colours were
    // converted, as the check after the reset shows.
    gGraphicsCaps.needsToSwizzleVertexColors = true;
    mesh.RequireChannels(kShaderChannelMaskColor);
    gGraphicsCaps.needsToSwizzleVertexColors = false;
    EXPECT_TRUE(mesh.AreColorsInDeviceOrder());
    ColorRGBA32 out[4];
    mesh.GetColors32(out);
    EXPECT_EQ(colors[0], out[0]);
    Mesh& copy = NewMesh();
    Mesh* instance = Track(Mesh::GetInstantiatedMesh(&mesh, &copy));
    // After the read and the instantiation the source mesh is back in its normal order, and the
    // instance holds the colours as they were set.
    EXPECT_FALSE(mesh.AreColorsInDeviceOrder());
    EXPECT_EQ(colors[3], instance->GetVertexData().GetColors()[3]);
}
