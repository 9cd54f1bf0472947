/*
 * Tests the OpenGL ES 1.1 vertex buffer by drawing a small triangle and reading pixels back.
 * Vertices and indices go in through the setters or a lock and unlock pair, a draw follows, and
 * the tests then check the colours, the frame statistics and the buffer's own bookkeeping. They
 * cover buffers held by GL, dynamic buffers drawn from client memory, cached vertex array objects
 * and the client array state left after a draw. A draw needs both vertex and index data to have
 * been set.
 */
#include "Runtime/GfxDevice/opengles/VBOGLES.h"

#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"
#include "Runtime/MeshSkinning/StrideIterator.h"
#include "Runtime/Math/Vector3.h"
#include "opengles/GLESTestContext.h"

#include <cstring>
#include <vector>

namespace
{

// Keeps a list of the buffers it creates, so a test can make several and leave their deletion to
// TearDown.
class GLESVBOTest : public GLESTest
{
protected:
    GLESVBO& MakeVBO()
    {
        GLESVBO* vbo = static_cast<GLESVBO*>(Device().CreateVBO());
        m_VBOs.push_back(vbo);
        return *vbo;
    }
    void TearDown() override
    {
        // The buffers go back through the device, so this has to happen before the base class
        // tears its part down.
        for (VBO* vbo : m_VBOs)
            Device().DeleteVBO(vbo);
        GLESTest::TearDown();
    }
    // Draws the three-vertex triangle once. The missing argument is a mask of shader channels that
    // the assignments ask for but the mesh does not supply.
    void Draw(GLESVBO& vbo, const ChannelAssigns& assigns, uint32_t missing = 0)
    {
        vbo.DrawIndexed(assigns, 0, 3, kVBOTopologyTriangles, 1, 0, 3, missing);
    }

    TriangleMesh mesh;
    std::vector<VBO*> m_VBOs;
};
} // namespace

TEST_F(GLESVBOTest, UploadedTriangleIsDrawnAndCounted)
{
    GLESVBO& vbo = MakeVBO();
    EXPECT_TRUE(vbo.NeedsVertexData());
    vbo.SetVertexData(mesh.Vertices());
    vbo.SetIndexData(mesh.Indices());
    EXPECT_FALSE(vbo.NeedsVertexData());
    // Three vertices with a position of three 4-byte floats each: 3 * 12 = 36 bytes.
    EXPECT_EQ(36, vbo.GetMemorySize());

    Draw(vbo, PositionOnly());
    EXPECT_EQ(kGreen, ReadPixel(240, 160));
    EXPECT_EQ(kClearPixel, ReadPixel(5, 5));
    const GfxDeviceStats& stats = Device().GetFrameStats();
    EXPECT_EQ(1, stats.vertexBufferUploads);
    EXPECT_EQ(36, stats.vertexBufferUploadBytes);
    // Setting the indices is not counted as a buffer upload, although the draw uses them.
    EXPECT_EQ(0, stats.indexBufferUploads);
    EXPECT_EQ(1, stats.drawCalls);
    EXPECT_EQ(1, stats.drawnPrimitives);
    EXPECT_EQ(1, Device().beforeDrawCalls);
}

TEST_F(GLESVBOTest, WithoutIndexDataNothingIsDrawn)
{
    GLESVBO& vbo = MakeVBO();
    vbo.SetVertexData(mesh.Vertices());
    Draw(vbo, PositionOnly());
    // A zero counter shows that the draw returned before it reached the device's preparation step,
    // not merely that no pixel changed.
    EXPECT_EQ(0, Device().beforeDrawCalls);
    EXPECT_EQ(kClearPixel, ReadPixel(240, 160));
}

TEST_F(GLESVBOTest, SameSizeUploadReusesTheKeptCopy)
{
    GLESVBO& vbo = MakeVBO();
    vbo.SetVertexData(mesh.Vertices());
    const uint8_t* copy = vbo.GetKeptVertexCopy();
    vbo.SetVertexData(mesh.Vertices());
    // The same address means that an upload of equal size wrote into the existing copy instead of
    // allocating a new one.
    EXPECT_EQ(copy, vbo.GetKeptVertexCopy());
    vbo.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex | kShaderChannelMaskNormal));
    // Adding normals doubles the vertex to 24 bytes, so the size becomes 3 * 24 = 72. The data is
    // interleaved, which puts the first normal at byte 12, right after the first position.
    EXPECT_EQ(72, vbo.GetMemorySize());
    EXPECT_EQ(0, std::memcmp(vbo.GetKeptVertexCopy() + 12, mesh.normals, 12));
}

TEST_F(GLESVBOTest, ReleasedBufferAsksTheOwnerForItsVerticesAgain)
{
    GLESVBO& vbo = MakeVBO();
    vbo.SetVertexData(mesh.Vertices());
    vbo.SetIndexData(mesh.Indices());
    vbo.ReleaseBuffers();
    EXPECT_TRUE(vbo.NeedsVertexData());
    // Releasing drops the kept copy too, which is why the size falls to 0 and the draw below does
    // nothing.
    EXPECT_EQ(0, vbo.GetMemorySize());
    Draw(vbo, PositionOnly());
    EXPECT_EQ(0, Device().beforeDrawCalls);

    // Nothing is kept, so recreation leaves the upload to the owner.
    vbo.RecreateBuffers();
    EXPECT_TRUE(vbo.NeedsVertexData());
    vbo.SetVertexData(mesh.Vertices());
    Draw(vbo, PositionOnly());
    EXPECT_EQ(kGreen, ReadPixel(240, 160));
}

TEST_F(GLESVBOTest, DynamicModeDrawsTheKeptCopyFromClientMemory)
{
    GLESVBO& vbo = MakeVBO();
    vbo.SetStreamMode(kStreamModeDynamic);
    vbo.SetVertexData(mesh.Vertices());
    vbo.SetIndexData(mesh.Indices());
    // A dynamic buffer has no GL buffer name. The kept copy is its vertex storage, so the data
    // counts as present while no upload is recorded.
    EXPECT_EQ(0u, vbo.GetArrayBuffer());
    EXPECT_FALSE(vbo.NeedsVertexData());
    EXPECT_EQ(0, Device().GetFrameStats().vertexBufferUploads);

    VertexBufferData locked;
    ASSERT_TRUE(vbo.LockVertexStream(locked));
    VertexStreams::ResetStreams(locked);
    // The lock hands out the kept copy itself, so the writes below change what the next draw
    // reads, with no upload in between.
    EXPECT_EQ(vbo.GetKeptVertexCopy(), locked.channelData[kShaderChannelVertex]);
    StrideIterator<Vector3f> position(locked.channelData[kShaderChannelVertex], 12);
    for (int v = 0; v < 3; ++v, ++position)
        position->x -= 0.45f;
    vbo.UnlockVertexStream();

    Draw(vbo, PositionOnly());
    // The triangle has moved left, so a pixel to the right of the centre is clear again and one to
    // the left is covered.
    EXPECT_EQ(kClearPixel, ReadPixel(300, 160));
    EXPECT_EQ(kGreen, ReadPixel(180, 140));
    // Drawing from client memory creates no vertex array object.
    EXPECT_EQ(0, vbo.GetCachedVAOCount());
}

TEST_F(GLESVBOTest, StaticBufferUnlockUploadsWhatWasWritten)
{
    GLESVBO& vbo = MakeVBO();
    vbo.SetVertexData(mesh.Vertices());
    vbo.SetIndexData(mesh.Indices());
    VertexBufferData locked;
    ASSERT_TRUE(vbo.LockVertexStream(locked));
    // The stride comes from the lock here, so the loop steps correctly whatever the vertex layout.
    StrideIterator<Vector3f> position(locked.channelData[kShaderChannelVertex], locked.vertexSize);
    for (int v = 0; v < 3; ++v, ++position)
        position->x -= 0.45f;
    // The draw reads the GL buffer, so without an upload at unlock the triangle would still appear
    // at its old place.
    vbo.UnlockVertexStream();
    Draw(vbo, PositionOnly());
    EXPECT_EQ(kClearPixel, ReadPixel(300, 160));
    EXPECT_EQ(kGreen, ReadPixel(180, 140));
}

TEST_F(GLESVBOTest, VertexArrayObjectsAreCachedForDirectWiring)
{
    // Support is decided by the caps probe, so on a context that refuses these objects there is
    // nothing to cache and the test is skipped.
    if (!gGraphicsCaps.gles.hasVertexArrayObject)
        GTEST_SKIP() << "this 1.1 context refuses vertex array objects";
    GLESVBO& vbo = MakeVBO();
    vbo.SetVertexData(mesh.Vertices());
    vbo.SetIndexData(mesh.Indices());
    Draw(vbo, PositionOnly());
    Draw(vbo, PositionOnly());
    // Two draws with the same channel assignments share one cached object.
    EXPECT_EQ(1, vbo.GetCachedVAOCount());
    EXPECT_EQ(kGreen, ReadPixel(240, 160));
    vbo.SetVertexData(mesh.Vertices());
    // A new upload empties the cache even though the size is unchanged, so the next draw has to
    // wire the arrays again.
    EXPECT_EQ(0, vbo.GetCachedVAOCount());
}

// Each buffer draws its own vertices, also when drawn again after another:
// with vertex array objects that the context refuses, every draw would read
// the arrays the last set-up left.
TEST_F(GLESVBOTest, TwoBuffersDrawnInTurnEachDrawTheirOwnVertices)
{
    TriangleMesh left, right;
    for (int i = 0; i < 3; ++i)
    {
        // Only x is halved and shifted. An x of 0 becomes -0.5 on the left and 0.5 on the right,
        // which is pixel 120 and pixel 360 in a view 480 pixels wide.
        left.positions[i * 3] = mesh.positions[i * 3] * 0.5f - 0.5f;
        right.positions[i * 3] = mesh.positions[i * 3] * 0.5f + 0.5f;
    }
    GLESVBO& leftVBO = MakeVBO();
    leftVBO.SetVertexData(left.Vertices());
    leftVBO.SetIndexData(left.Indices());
    GLESVBO& rightVBO = MakeVBO();
    rightVBO.SetVertexData(right.Vertices());
    rightVBO.SetIndexData(right.Indices());

    // Both buffers are drawn once first, so any state they cache exists before the draws that are
    // checked.
    Draw(leftVBO, PositionOnly());
    Draw(rightVBO, PositionOnly());
    // Clearing between draws leaves a single triangle on screen, so a buffer drawn with the
    // other's vertices would show on the wrong side.
    ClearToTestColor();
    Draw(leftVBO, PositionOnly());
    EXPECT_EQ(kGreen, ReadPixel(120, 160));
    EXPECT_EQ(kClearPixel, ReadPixel(360, 160));
    ClearToTestColor();
    Draw(rightVBO, PositionOnly());
    EXPECT_EQ(kClearPixel, ReadPixel(120, 160));
    EXPECT_EQ(kGreen, ReadPixel(360, 160));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(GLESVBOTest, MissingNormalsStayDisabledAndTexGenUnitsGetPositions)
{
    // Turning the capability off makes the draw use plain client arrays, whose enable flags are
    // queried below.
    gGraphicsCaps.gles.hasVertexArrayObject = false;
    GLESVBO& vbo = MakeVBO();
    vbo.SetVertexData(mesh.Vertices());
    vbo.SetIndexData(mesh.Indices());
    ChannelAssigns assigns = PositionOnly();
    // The normal channel is requested although the mesh was uploaded with positions alone; the
    // mask passed to Draw declares it missing.
    assigns.Bind(kShaderChannelNormal, kVertexCompNormal);
    // Bit n stands for texture unit n, so this asks for positions as texture coordinates on unit
    // 1.
    Device().texGenPositionUnits = 1 << 1;
    Draw(vbo, assigns, kShaderChannelMaskNormal);

    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    // GL answers texture coordinate array queries for the selected client unit, so the unit must
    // be switched before each check.
    glClientActiveTexture(GL_TEXTURE1);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    GLint size = 0;
    glGetIntegerv(GL_TEXTURE_COORD_ARRAY_SIZE, &size);
    // Three components prove that the unit is fed with positions rather than two-component
    // coordinates.
    EXPECT_EQ(3, size);
    glClientActiveTexture(GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    // The tracked mask has to agree with the GL flags just queried: the vertex bit plus the
    // texture coordinate bit shifted to unit 1.
    EXPECT_EQ(uint32_t(kTargetBitVertex | (kTargetBitTexCoord0 << 1)), ClientArraysGLES().GetEnabled());

    ClientArraysGLES().Reset();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_EQ(0u, ClientArraysGLES().GetEnabled());
}
