// The mesh drawn from its shared vertex buffer through the real OpenGL ES 2.0
// device on Mesa, with a one-colour GLSL program written here, and its
// uploads counted by the device's statistics.

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"
#include "opengles20/Support/GreenProgram.h"

#include <memory>
#include <vector>

namespace
{
const Pixel kGreenPixel = {0, 255, 0, 255};
const Pixel kBlackPixel = {0, 0, 0, 255};

// A quad over x in [left, right], y in [-0.5, 0.5].
std::vector<Vector3f> QuadPositions(float left, float right)
{
    // Bottom left, bottom right, top left, top right. The index list below relies on this order.
    return {{left, -0.5f, 0.0f}, {right, -0.5f, 0.0f}, {left, 0.5f, 0.0f}, {right, 0.5f, 0.0f}};
}
// Two triangles that share the diagonal from vertex 1 to vertex 2.
const uint32_t kQuadTriangles[6] = {0, 1, 2, 2, 1, 3};

// Adds one shader program, its property sheet and a list of meshes to the device fixture. A test
// changes a mesh, draws it, and then reads back either pixels or the device's upload counts.
class MeshOnGLES20Test : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        m_Sheet = ORREX_NEW(ShaderLang::PropertySheet, kMemRenderer)();
        m_Program = ORREX_NEW(ShaderLang::SubProgram, kMemRenderer)(kGreenProgram, m_Errors);
        // A fatal failure in SetUp skips the body of the test, so Draw is not reached without a
        // usable program. TearDown still runs.
        ASSERT_NE(nullptr, m_Program->GetGpuProgram());
        ASSERT_TRUE(m_Program->GetGpuProgram()->IsSupported());
    }
    // Meshes, program and sheet are given up before the base class tears down the device they were
    // used with. The sheet is let go through Release, while the program is deleted directly.
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            Object::DestroyLocked(mesh);
        ORREX_DELETE(m_Program, kMemRenderer);
        m_Sheet->Release();
        GLES20DeviceTest::TearDown();
    }

    Mesh& NewMesh()
    {
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->PostLoad(4);
        m_Meshes.push_back(mesh);
        return *mesh;
    }

    Mesh& NewQuad(float left, float right)
    {
        Mesh& mesh = NewMesh();
        std::vector<Vector3f> positions = QuadPositions(left, right);
        mesh.SetVertices(positions.data(), 4);
        EXPECT_TRUE(mesh.ReplaceSubMeshIndices(kQuadTriangles, 6, 0, 0));
        return mesh;
    }

    // Clears to black and draws submesh 0 of the mesh in green.
    void Draw(Mesh& mesh)
    {
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        // The pass shaders are set before the draw call, which uses the same program's channels.
        ShaderLang::SetPassShaders(Device(), m_Program, nullptr, m_Sheet);
        uint32_t missing = 0;
        // Asking for the shared buffer is also what brings it up to date, so a changed mesh needs
        // no other call before it is drawn. The missing mask filled in here is handed on to
        // DrawIndexed.
        VBO* vbo = mesh.GetSharedVBO(m_Program->GetChannels().GetSourceMap(), missing);
        // Leaves only this function; the calling test continues and then fails on its pixels.
        ASSERT_NE(nullptr, vbo);
        const SubMesh& subMesh = mesh.GetSubMesh(0);
        vbo->DrawIndexed(m_Program->GetChannels(), subMesh.firstByte, subMesh.indexCount, subMesh.isTriStrip ? 1 : 0,
                         subMesh.triangleCount, subMesh.firstVertex, subMesh.vertexCount, missing);
    }

    // The pixel at the centre of the clip-space point (x, y).
    Pixel PixelAtClip(const std::vector<uint8_t>& pixels, float x, float y)
    {
        // Maps -1 to column 0 and 0 to the middle column. A coordinate of 1 would give kWidth, one
        // past the last column, so points have to stay below it.
        return PixelAt(pixels, (int)((x + 1.0f) * 0.5f * kWidth), (int)((y + 1.0f) * 0.5f * kHeight));
    }

    // These are running totals that include earlier work, so the tests compare them with a value
    // read beforehand.
    int VertexUploads() { return Device().GetFrameStats().vertexBufferUploads; }
    int IndexUploads() { return Device().GetFrameStats().indexBufferUploads; }

    ShaderErrors m_Errors;
    ShaderLang::PropertySheet* m_Sheet = nullptr;
    ShaderLang::SubProgram* m_Program = nullptr;
    std::vector<Mesh*> m_Meshes;
};
} // namespace

// The sample points lie just inside and just outside the edges: with an edge at 0.5, 0.45 is green
// and 0.6 is black. This catches a quad of the wrong size as well as one that is absent.
TEST_F(MeshOnGLES20Test, QuadIsDrawnAndFollowsItsVertices)
{
    Mesh& mesh = NewQuad(-0.5f, 0.5f);
    Draw(mesh);
    std::vector<uint8_t> pixels = Capture();
    EXPECT_EQ(kGreenPixel, PixelAtClip(pixels, 0.0f, 0.0f));
    EXPECT_EQ(kGreenPixel, PixelAtClip(pixels, -0.45f, 0.45f));
    EXPECT_EQ(kBlackPixel, PixelAtClip(pixels, -0.6f, 0.0f));
    EXPECT_EQ(kBlackPixel, PixelAtClip(pixels, 0.0f, 0.6f));
    EXPECT_EQ(kBlackPixel, PixelAtClip(pixels, 0.7f, 0.0f));

    std::vector<Vector3f> moved = QuadPositions(0.1f, 0.9f);
    // Only the positions change. The centre turns black and x = 0.7 turns green, which would be
    // the other way round if the old vertices were still in the buffer.
    mesh.SetVertices(moved.data(), 4);
    Draw(mesh);
    pixels = Capture();
    EXPECT_EQ(kBlackPixel, PixelAtClip(pixels, 0.0f, 0.0f));
    EXPECT_EQ(kGreenPixel, PixelAtClip(pixels, 0.7f, 0.0f));
    EXPECT_EQ(kGreenPixel, PixelAtClip(pixels, 0.85f, -0.45f));
    EXPECT_EQ(kBlackPixel, PixelAtClip(pixels, 0.95f, 0.0f));
}

TEST_F(MeshOnGLES20Test, UploadsHappenOnlyForWhatChanged)
{
    Mesh& mesh = NewQuad(-0.5f, 0.5f);
    uint32_t missing = 0;
    VBO* vbo = mesh.GetSharedVBO(kShaderChannelMaskVertex, missing);
    ASSERT_NE(nullptr, vbo);
    // The first request has to upload both, but how often is left open. The checks below are
    // relative to these two numbers.
    const int vertices = VertexUploads(), indices = IndexUploads();
    EXPECT_GE(vertices, 1);
    EXPECT_GE(indices, 1);

    // Unchanged: nothing.
    mesh.GetSharedVBO(kShaderChannelMaskVertex, missing);
    EXPECT_EQ(vertices, VertexUploads());
    EXPECT_EQ(indices, IndexUploads());

    // Triangles only: the indices alone, all twelve bytes.
    const uint32_t flipped[6] = {0, 2, 1, 2, 3, 1};
    mesh.ReplaceSubMeshIndices(flipped, 6, 0, 0);
    // Read after the indices were replaced and before the buffer is asked for, as the upload
    // happens in GetSharedVBO. Six 16-bit indices make the 12 bytes.
    const int indexBytes = Device().GetFrameStats().indexBufferUploadBytes;
    mesh.GetSharedVBO(kShaderChannelMaskVertex, missing);
    EXPECT_EQ(vertices, VertexUploads());
    EXPECT_EQ(indices + 1, IndexUploads());
    EXPECT_EQ(indexBytes + 12, Device().GetFrameStats().indexBufferUploadBytes);

    // A buffer that lost its GL storage: both again, and it draws.
    vbo->ReleaseBuffers();
    EXPECT_TRUE(vbo->NeedsVertexData());
    Draw(mesh);
    EXPECT_EQ(vertices + 1, VertexUploads());
    // One upload for the reversed triangles and one for the lost storage.
    EXPECT_EQ(indices + 2, IndexUploads());
    // The winding is still reversed here, so the quad must not be culled by its facing.
    EXPECT_EQ(kGreenPixel, PixelAtClip(Capture(), 0.0f, 0.0f));
}

TEST_F(MeshOnGLES20Test, VerticesOfTwoStreamsAreDrawnAtTheirOwnStrides)
{
    // Positions in stream 0 and uv0 in stream 1, as a file may lay them out.
    StreamInfo layout[kMaxVertexStreams];
    layout[0].Reset(kShaderChannelMaskVertex, kVertexStreamAlign);
    layout[1].Reset(kShaderChannelMaskTexCoord0, kVertexStreamAlign);
    // A channel mask of 0 leaves a stream unused.
    layout[2].Reset(0, kVertexStreamAlign);
    layout[3].Reset(0, kVertexStreamAlign);
    Mesh& mesh = NewMesh();
    mesh.ResizeVertices(4, kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0, layout);
    // Three floats for a position and two for a uv. The two strides add up to the vertex size of
    // 20 checked further down.
    ASSERT_EQ(12u, mesh.GetVertexData().GetStream(0).stride);
    ASSERT_EQ(8u, mesh.GetVertexData().GetStream(1).stride);
    std::vector<Vector3f> positions = QuadPositions(-0.5f, 0.5f);
    mesh.SetVertices(positions.data(), 4);
    const Vector2f uvs[4] = {};
    mesh.SetUV(0, uvs, 4);
    ASSERT_TRUE(mesh.ReplaceSubMeshIndices(kQuadTriangles, 6, 0, 0));
    ASSERT_EQ(20u, mesh.GetVertexData().GetVertexSize());

    // Positions read at a step of 20 bytes instead of 12 would land in the wrong places, and the
    // quad would lose its shape.
    Draw(mesh);
    std::vector<uint8_t> pixels = Capture();
    EXPECT_EQ(kGreenPixel, PixelAtClip(pixels, 0.0f, 0.0f));
    // Near the top right corner, which only the second triangle covers, so vertex 3 has to be read
    // correctly too.
    EXPECT_EQ(kGreenPixel, PixelAtClip(pixels, 0.45f, 0.45f));
    EXPECT_EQ(kBlackPixel, PixelAtClip(pixels, 0.6f, 0.0f));
}
