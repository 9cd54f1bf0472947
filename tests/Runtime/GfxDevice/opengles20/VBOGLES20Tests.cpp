/*
 * Draws small meshes through GLES2VBO on a test device and checks buffer contents, GL state, frame
 * counters and pixels. A test gets its buffer from MakeVBO, hands over vertices and indices,
 * selects a program and draws. The vertex data is packed channel by channel behind a 32-byte lead,
 * which is why that number returns in the size checks. Later tests follow the buffer through its
 * other states: cached vertex array objects, rotating buffers written through a lock, release and
 * recreation, and membership in a device's list.
 */
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"

#include "Runtime/GfxDevice/opengles20/VertexArraysGLES20.h"
#include "Runtime/MeshSkinning/StrideIterator.h"
#include "Runtime/Math/Vector3.h"
#include "opengles20/GLES20TestContext.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <vector>

namespace
{
// A triangle around the centre of the 480 x 320 drawable, channels in
// separate arrays.

const int kCentreX = 240, kCentreY = 160;
// A control pixel outside the triangle: it must keep the clear colour, or a draw that flooded the
// whole drawable would also pass.
const int kCornerX = 5, kCornerY = 5;

// What an array buffer holds, read back through a mapping (Mesa's ES 2.0
// context offers ES 3's glMapBufferRange).
std::vector<uint8_t> BufferBytes(GLuint buffer, int size)
{
    // A negative size gives an empty vector instead of a huge one. If the mapping fails, the bytes
    // stay 0xCD and the caller's comparison fails.
    std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0), 0xCD);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (const void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, size, GL_MAP_READ_BIT))
    {
        std::memcpy(bytes.data(), mapped, bytes.size());
        // The buffer has to be unmapped before GL may draw from it or refill it.
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return bytes;
}

// Asks GL for the size it holds, independent of what the VBO reports. The -1 remains if the query
// fails, as it does for buffer name 0.
GLint BufferSize(GLuint buffer)
{
    GLint size = -1;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

// The fixture remembers every buffer that MakeVBO hands out and deletes it through the device in
// TearDown. A test that deletes one itself must also take it out of m_VBOs, or it would be deleted
// twice.
class GLES2VBOTest : public GLES20Test
{
protected:
    GLES2VBO& MakeVBO()
    {
        // The cast is unchecked and relies on the test device creating GLES2VBO objects. The
        // reference stays valid until DeleteVBO, because m_VBOs stores pointers and may grow
        // freely.
        GLES2VBO* vbo = static_cast<GLES2VBO*>(Device().CreateVBO());
        m_VBOs.push_back(vbo);
        return *vbo;
    }
    void TearDown() override
    {
        // The buffers go before the base class tears down, as deleting them needs the device.
        for (VBO* vbo : m_VBOs)
            Device().DeleteVBO(vbo);
        GLES20Test::TearDown();
    }
    // One triangle: three indices from the start, one primitive, three vertices from vertex 0. The
    // missing mask names channels that the assigns ask for but the mesh does not have.
    void Draw(GLES2VBO& vbo, const ChannelAssigns& assigns, uint32_t missing = 0)
    {
        vbo.DrawIndexed(assigns, 0, 3, kVBOTopologyTriangles, 1, 0, 3, missing);
    }

    TriangleMesh mesh;
    std::vector<VBO*> m_VBOs;
};
} // namespace

TEST_F(GLES2VBOTest, UploadedTriangleIsDrawnAndCounted)
{
    GLES2VBO& vbo = MakeVBO();
    EXPECT_TRUE(vbo.NeedsVertexData());
    vbo.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex | kShaderChannelMaskColor));
    vbo.SetIndexData(mesh.Indices());
    EXPECT_FALSE(vbo.NeedsVertexData());
    // 12 bytes of position and 4 of colour.
    EXPECT_EQ(16, vbo.GetVertexStride());
    // 32 unused lead bytes, then three 16-byte vertices; six index bytes.
    EXPECT_EQ(32 + 48 + 6, vbo.GetMemorySize());

    UseProgram(kFlatColorProgram);
    Draw(vbo, PositionOnly());
    EXPECT_EQ(kGreen, ReadPixel(kCentreX, kCentreY));
    EXPECT_EQ(kClearPixel, ReadPixel(kCornerX, kCornerY));

    const GfxDeviceStats& stats = Device().GetFrameStats();
    EXPECT_EQ(1, stats.vertexBufferUploads);
    // The lead counts as uploaded: 32 + 48 bytes.
    EXPECT_EQ(80, stats.vertexBufferUploadBytes);
    EXPECT_EQ(1, stats.indexBufferUploads);
    EXPECT_EQ(6, stats.indexBufferUploadBytes);
    EXPECT_EQ(1, stats.drawCalls);
    EXPECT_EQ(1, stats.triangles);
    EXPECT_EQ(1, stats.drawnPrimitives);
    EXPECT_EQ(3, stats.vertices);
    // The device's hook runs once per draw that is carried out. The test of released buffers uses
    // the same counter to show that a draw was dropped.
    EXPECT_EQ(1, Device().beforeDrawCalls);
}

TEST_F(GLES2VBOTest, VerticesAreInterleavedInChannelOrderAfterTheLead)
{
    // An interleaved source of all six channels (60 bytes a vertex).
    float source[2][15];
    // Every float is unique, 100 apart between vertices, so a value copied from the wrong channel
    // or vertex cannot match by chance.
    for (int v = 0; v < 2; ++v)
        for (int i = 0; i < 15; ++i)
            source[v][i] = (float)(v * 100 + i);
    // Byte offsets in a source vertex: position 12 bytes, normal 12, colour 4, two UV sets of 8
    // and tangent 16, together 60.
    const int kOffsets[kShaderChannelCount] = {0, 12, 24, 28, 36, 44};
    VertexBufferData data;
    // Zeroing matters twice: a null data pointer marks a channel as absent, and with the
    // per-channel strides left at 0 the data is stepped by vertexSize.
    std::memset(&data, 0, sizeof(data));
    for (int c = 0; c < kShaderChannelCount; ++c)
        data.channelData[c] = (uint8_t*)source + kOffsets[c];
    data.vertexSize = 60;
    data.vertexCount = 2;

    struct Case
    {
        const char* name;
        uint32_t channels;
    } cases[] = {{"all channels", kShaderChannelMaskAll},
                 {"position and uv0", kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0},
                 {"position, colour and tangent",
                  kShaderChannelMaskVertex | kShaderChannelMaskColor | kShaderChannelMaskTangent}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexBufferData handed = data;
        // Only the pointers are removed. The source keeps its 60-byte step, so the packing has to
        // jump over the unused channels.
        for (int ch = 0; ch < kShaderChannelCount; ++ch)
            if (!(c.channels & (1u << ch)))
                handed.channelData[ch] = nullptr;
        GLES2VBO& vbo = MakeVBO();
        vbo.SetVertexData(handed);

        // Builds the expected bytes independently: 32 zeros, then for each vertex its present
        // channels in ascending order. Position and uv0 make 20 bytes a vertex, so two vertices
        // end at 32 + 40 = 72.
        std::vector<uint8_t> expected(32, 0);
        for (int v = 0; v < 2; ++v)
            for (int ch = 0; ch < kShaderChannelCount; ++ch)
                if (c.channels & (1u << ch))
                {
                    const uint8_t* element = (const uint8_t*)source[v] + kOffsets[ch];
                    expected.insert(expected.end(), element, element + GetVertexChannelSize(ch));
                }
        EXPECT_EQ(GetChannelMaskStride(c.channels), vbo.GetVertexStride());
        ASSERT_EQ((int)expected.size(), vbo.GetMemorySize());
        // Compares the lead as well, so its 32 bytes must really be zero in the GL buffer.
        EXPECT_EQ(expected, BufferBytes(vbo.GetArrayBuffer(0), int(expected.size())));
        EXPECT_EQ((GLint)expected.size(), BufferSize(vbo.GetArrayBuffer(0)));
    }

    // Separate streams with strides of their own, as the cloth hands them:
    // positions packed, normals every 16 bytes, uv0 inside 20-byte records.
    const int kVertices = 5;
    float positions[kVertices][3], normals[kVertices][4], uvs[kVertices][5];
    // Positions count up from 0, normals go negative and UVs start at 1000, which shows at once
    // which stream a wrong value came from.
    for (int v = 0; v < kVertices; ++v)
    {
        for (int i = 0; i < 3; ++i)
            positions[v][i] = (float)(v * 10 + i);
        for (int i = 0; i < 4; ++i)
            normals[v][i] = (float)(-v * 10 - i);
        for (int i = 0; i < 5; ++i)
            uvs[v][i] = (float)(1000 + v * 10 + i);
    }
    VertexBufferData streams;
    std::memset(&streams, 0, sizeof(streams));
    streams.channelData[kShaderChannelVertex] = (uint8_t*)positions;
    streams.channelStrides[kShaderChannelVertex] = 12;
    streams.channelData[kShaderChannelNormal] = (uint8_t*)normals;
    streams.channelStrides[kShaderChannelNormal] = 16;
    // The pointer starts at the second float of a record. Only two floats are taken from each,
    // while the stride of 20 leads to the next record.
    streams.channelData[kShaderChannelTexCoord0] = (uint8_t*)&uvs[0][1];
    streams.channelStrides[kShaderChannelTexCoord0] = 20;
    // vertexSize stays 0 here, so each stream has to be stepped by its own stride.
    streams.vertexCount = kVertices;
    GLES2VBO& vbo = MakeVBO();
    vbo.SetVertexData(streams);
    std::vector<float> expected(8, 0.0f); // the 32-byte lead
    for (int v = 0; v < kVertices; ++v)
        expected.insert(expected.end(), {positions[v][0], positions[v][1], positions[v][2], normals[v][0], normals[v][1],
                                         normals[v][2], uvs[v][1], uvs[v][2]});
    EXPECT_EQ(32, vbo.GetVertexStride());
    // Position, normal and uv0 give 32 bytes a vertex, so five vertices and the lead make 192
    // bytes.
    ASSERT_EQ((int)(expected.size() * sizeof(float)), vbo.GetMemorySize());
    const std::vector<uint8_t> held = BufferBytes(vbo.GetArrayBuffer(0), int(expected.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(expected.data(), held.data(), held.size()));
}

TEST_F(GLES2VBOTest, VertexColoursFeedTheColourInputUnlessMissing)
{
    ChannelAssigns assigns = PositionOnly();
    assigns.Bind(kShaderChannelColor, kVertexCompColor);
    UseProgram(kVertexColorProgram);

    GLES2VBO& colored = MakeVBO();
    colored.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex | kShaderChannelMaskColor));
    colored.SetIndexData(mesh.Indices());
    Draw(colored, assigns);
    EXPECT_EQ(kRed, ReadPixel(kCentreX, kCentreY));
    // Reports whether the latest draw supplied colours; it turns false again after the second
    // mesh.
    EXPECT_TRUE(IsVertexColorPresentGLES20());

    // A mesh without colours: the caller passes the channel as missing, the
    // attribute stays off and GL's current value (0, 0, 0, 1) is drawn.
    GLES2VBO& plain = MakeVBO();
    plain.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex));
    plain.SetIndexData(mesh.Indices());
    // Wipes the red triangle of the first draw, so the pixel checked next can only come from the
    // second.
    Clear();
    Draw(plain, assigns, kShaderChannelMaskColor);
    EXPECT_EQ(Pixel({0, 0, 0, 255}), ReadPixel(kCentreX, kCentreY));
    EXPECT_FALSE(IsVertexColorPresentGLES20());
}

TEST_F(GLES2VBOTest, MissingNormalsLeaveTheNormalArrayDisabled)
{
    // Without vertex array objects the arrays are set up on the global state,
    // where GL can be asked about them.
    gGraphicsCaps.gles20.hasVertexArrayObject = false;
    GLES2VBO& vbo = MakeVBO();
    vbo.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex));
    vbo.SetIndexData(mesh.Indices());
    ChannelAssigns assigns = PositionOnly();
    assigns.Bind(kShaderChannelNormal, kVertexCompNormal);
    UseProgram(kFlatColorProgram);
    Draw(vbo, assigns, kShaderChannelMaskNormal);

    // Both start at the opposite of the expected value, so a query that writes nothing fails the
    // test. Position is attribute 0 and normal is attribute 2.
    GLint positionEnabled = 0, normalEnabled = 1;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &positionEnabled);
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &normalEnabled);
    EXPECT_EQ(GL_TRUE, positionEnabled);
    EXPECT_EQ(GL_FALSE, normalEnabled);
    // The tracked mask must agree with what GL itself reported, since later draws rely on it to
    // know which arrays are on.
    EXPECT_EQ((uint32_t)kTargetBitVertex, AttributeArraysGLES20().GetEnabled());
    EXPECT_EQ(kGreen, ReadPixel(kCentreX, kCentreY));

    // Reset has to switch the arrays off in GL as well as clear the mask, so both are checked.
    AttributeArraysGLES20().Reset();
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &positionEnabled);
    EXPECT_EQ(GL_FALSE, positionEnabled);
    EXPECT_EQ(0u, AttributeArraysGLES20().GetEnabled());
}

TEST_F(GLES2VBOTest, VertexArrayObjectsAreCachedPerSourceSetAndDroppedWithNewData)
{
    ASSERT_TRUE(gGraphicsCaps.gles20.hasVertexArrayObject);
    GLES2VBO& vbo = MakeVBO();
    vbo.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex | kShaderChannelMaskColor));
    vbo.SetIndexData(mesh.Indices());
    UseProgram(kFlatColorProgram);

    ChannelAssigns positions = PositionOnly();
    ChannelAssigns withColor = PositionOnly();
    withColor.Bind(kShaderChannelColor, kVertexCompColor);
    // The second identical draw must reuse the first one's object, so the count stays at 1. Adding
    // a colour source makes a new set, and the count goes to 2 although the program is the same.
    Draw(vbo, positions);
    Draw(vbo, positions);
    EXPECT_EQ(1, vbo.GetCachedVAOCount());
    Draw(vbo, withColor);
    EXPECT_EQ(2, vbo.GetCachedVAOCount());
    // A cached draw leaves the global array state as it found it.
    EXPECT_EQ(0u, AttributeArraysGLES20().GetEnabled());

    // Colour data feeding a texture coordinate is not a direct wiring. Such a draw sets up its
    // arrays without a cached object, so the count stays at 2.
    ChannelAssigns rewired = PositionOnly();
    rewired.Bind(kShaderChannelColor, kVertexCompTexCoord0);
    ASSERT_FALSE(rewired.IsDirectlyWired());
    Draw(vbo, rewired);
    EXPECT_EQ(2, vbo.GetCachedVAOCount());

    Clear();
    // A cached draw after an uncached one: the arrays that the rewired draw set up must not
    // disturb it.
    Draw(vbo, positions);
    EXPECT_EQ(kGreen, ReadPixel(kCentreX, kCentreY));

    // The stride shrinks from 16 to 12 bytes with the new data, so attribute pointers recorded in
    // the old objects would no longer fit. All of them are dropped.
    vbo.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex));
    EXPECT_EQ(0, vbo.GetCachedVAOCount());
}

TEST_F(GLES2VBOTest, PositionTexGenFeedsTheUnitFromTheVertexChannelWithoutVAO)
{
    GLES2VBO& vbo = MakeVBO();
    vbo.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex));
    vbo.SetIndexData(mesh.Indices());
    // The field is a bit mask of texture units, so 1 selects unit 0.
    Device().texGenPositionUnits = 1; // unit 0
    UseProgram(kTexCoordProgram);
    Draw(vbo, PositionOnly());
    EXPECT_EQ(0, vbo.GetCachedVAOCount());
    // Texture coordinates 0 are the positions: z = 0.5 gives blue 128, and x
    // and y near the centre stay close to 0.
    Pixel pixel = ReadPixel(kCentreX, kCentreY);
    // 0.5 * 255 is 127.5, hence the tolerance of 1. Pixel 240 has its centre at x = 0.5 / 240,
    // which is about 0.5 on the 255 scale and within the limit of 2.
    EXPECT_NEAR(128, pixel.b, 1);
    EXPECT_LE(pixel.r, 2);
    EXPECT_LE(pixel.g, 2);
    // Two attributes are enabled although the mesh has only positions: both read the vertex
    // channel.
    EXPECT_EQ(uint32_t(kTargetBitVertex | kTargetBitTexCoord0), AttributeArraysGLES20().GetEnabled());
}

TEST_F(GLES2VBOTest, SameSizeUploadKeepsTheBufferAndNewSizeResizesIt)
{
    GLES2VBO& vbo = MakeVBO();
    vbo.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex));
    vbo.SetIndexData(mesh.Indices());
    GLuint name = vbo.GetArrayBuffer(0);

    // The same size again: the same GL buffer, refilled.
    float moved[9];
    std::memcpy(moved, mesh.positions, sizeof(moved));
    // Only x is changed. 0.45 of the half width of 240 pixels is a shift of 108 pixels.
    for (int v = 0; v < 3; ++v)
        moved[v * 3] -= 0.45f; // shifted left, away from the centre
    VertexBufferData data = mesh.Vertices(kShaderChannelMaskVertex);
    data.channelData[kShaderChannelVertex] = moved;
    vbo.SetVertexData(data);
    EXPECT_EQ(name, vbo.GetArrayBuffer(0));
    EXPECT_EQ(32 + 36, BufferSize(name));
    UseProgram(kFlatColorProgram);
    Draw(vbo, PositionOnly());
    // One probe on each side of the centre: the right one must now be empty and the left one
    // covered, which proves that the refilled data is what gets drawn.
    EXPECT_EQ(kClearPixel, ReadPixel(kCentreX + 60, kCentreY));
    EXPECT_EQ(kGreen, ReadPixel(kCentreX - 60, kCentreY - 20));

    vbo.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex | kShaderChannelMaskNormal));
    // Positions and normals take 24 bytes a vertex, so 72 for three, and the buffer no longer has
    // the old size of 68. The refill at equal size counts as an upload too, which makes three.
    EXPECT_EQ(32 + 72, BufferSize(vbo.GetArrayBuffer(0)));
    EXPECT_EQ(3, Device().GetFrameStats().vertexBufferUploads);
}

TEST_F(GLES2VBOTest, DynamicModeRotatesThreeBuffersAndLockWritesTheNextOne)
{
    GLES2VBO& vbo = MakeVBO();
    // The mode is set before the data, so that the one SetVertexData call fills all three buffers.
    // That is why three uploads are counted below.
    vbo.SetStreamMode(kStreamModeDynamic);
    vbo.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex));
    vbo.SetIndexData(mesh.Indices());
    GLuint names[3] = {vbo.GetArrayBuffer(0), vbo.GetArrayBuffer(1), vbo.GetArrayBuffer(2)};
    EXPECT_NE(0u, names[0]);
    EXPECT_NE(0u, names[1]);
    EXPECT_NE(0u, names[2]);
    EXPECT_NE(names[1], names[2]);
    EXPECT_EQ(3, Device().GetFrameStats().vertexBufferUploads);

    UseProgram(kFlatColorProgram);
    for (int frame = 1; frame <= 3; ++frame)
    {
        SCOPED_TRACE(frame);
        VertexBufferData locked;
        // A lock moves on to the next buffer, so that the one drawn last is not overwritten.
        // Starting from 0, the index goes 1, 2 and back to 0.
        ASSERT_TRUE(vbo.LockVertexStream(locked));
        VertexStreams::ResetStreams(locked);
        EXPECT_TRUE(vbo.IsVertexStreamLocked());
        EXPECT_EQ(frame % 3, vbo.GetCurrentBufferIndex());
        // Each frame moves the triangle further left.
        StrideIterator<Vector3f> position((void*)locked.channelData[kShaderChannelVertex], locked.vertexSize);
        // Positions are computed from the mesh and the frame number, never from the locked memory,
        // because that buffer does not hold the previous frame's vertices. The iterator steps by
        // the vertexSize that the lock returned.
        for (int v = 0; v < 3; ++v, ++position)
            *position = Vector3f(mesh.positions[v * 3] - 0.3f * frame, mesh.positions[v * 3 + 1], 0.5f);
        vbo.UnlockVertexStream();
        EXPECT_FALSE(vbo.IsVertexStreamLocked());

        Clear();
        Draw(vbo, PositionOnly());
        // 0.3 of the half width is 72 pixels, so the probes are at x = 168, 96 and 24. Drawing a
        // buffer from another frame would miss them.
        int x = kCentreX - (int)(0.3f * frame * 240.0f);
        EXPECT_EQ(kGreen, ReadPixel(x, kCentreY - 20));
        // Rotating buffers are never cached in vertex array objects.
        EXPECT_EQ(0, vbo.GetCachedVAOCount());
    }

    // Back in static mode, an upload leaves only the first buffer with a GL name; the other two
    // are gone.
    vbo.SetStreamMode(kStreamModeStatic);
    vbo.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex));
    EXPECT_NE(0u, vbo.GetArrayBuffer(0));
    EXPECT_EQ(0u, vbo.GetArrayBuffer(1));
    EXPECT_EQ(0u, vbo.GetArrayBuffer(2));
}

TEST_F(GLES2VBOTest, StaticBufferHasNothingToLock)
{
    GLES2VBO& vbo = MakeVBO();
    vbo.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex));
    VertexBufferData locked;
    // A static buffer refuses the lock, and the caller has to use SetVertexData instead. After a
    // refusal the contents of locked must not be read.
    EXPECT_FALSE(vbo.LockVertexStream(locked));
    EXPECT_FALSE(vbo.IsVertexStreamLocked());
    EXPECT_EQ(0, vbo.GetCurrentBufferIndex());
}

// No copy of the vertices is kept: after a lost context the buffer asks for
// them again, and draws once its owner has handed them.
TEST_F(GLES2VBOTest, ReleasedBuffersDrawNothingUntilTheirVerticesComeAgain)
{
    GLES2VBO& vbo = MakeVBO();
    vbo.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex));
    vbo.SetIndexData(mesh.Indices());
    vbo.ReleaseBuffers();
    EXPECT_TRUE(vbo.NeedsVertexData());
    EXPECT_EQ(0u, vbo.GetElementBuffer());
    UseProgram(kFlatColorProgram);
    Draw(vbo, PositionOnly());
    // The draw is dropped before the device's hook runs, not merely drawn without visible effect.
    EXPECT_EQ(0, Device().beforeDrawCalls);
    EXPECT_EQ(kClearPixel, ReadPixel(kCentreX, kCentreY));

    // Restarts the counters, so that what follows counts the recreation alone.
    Device().ResetFrameStats();
    vbo.RecreateBuffers();
    EXPECT_TRUE(vbo.NeedsVertexData());
    EXPECT_EQ(0, Device().GetFrameStats().vertexBufferUploads);
    // No SetIndexData call was made, so the indices came from a copy that the VBO keeps. The
    // vertices have no such copy, which is why NeedsVertexData stays true.
    EXPECT_EQ(1, Device().GetFrameStats().indexBufferUploads);
    Draw(vbo, PositionOnly());
    EXPECT_EQ(kClearPixel, ReadPixel(kCentreX, kCentreY));

    // Handing over the vertices is enough to draw again.
    vbo.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex));
    EXPECT_FALSE(vbo.NeedsVertexData());
    Draw(vbo, PositionOnly());
    EXPECT_EQ(kGreen, ReadPixel(kCentreX, kCentreY));
}

TEST_F(GLES2VBOTest, CallerIndicesDrawAStripWithoutTheElementBuffer)
{
    GLES2VBO& vbo = MakeVBO();
    // A quad as a strip of four vertices covering the centre.
    float quad[12] = {-0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    // Reuses the mesh's description for its stride and swaps in the quad's positions, which are
    // packed in the same 12 bytes. The vertex count has to rise to 4 along with them.
    VertexBufferData data = mesh.Vertices(kShaderChannelMaskVertex);
    data.channelData[kShaderChannelVertex] = quad;
    data.vertexCount = 4;
    vbo.SetVertexData(data);
    const uint16_t strip[4] = {0, 1, 2, 3};
    UseProgram(kFlatColorProgram);
    // Four strip indices make two triangles, 0 1 2 and 1 2 3, over four vertices.
    vbo.DrawWithIndices(PositionOnly(), strip, 4, kVBOTopologyTriangleStrip, 2, 0, 4, 4, 0);
    // The quad reaches 120 pixels to each side and 80 up and down, so the probes lie near opposite
    // corners, one in each triangle.
    EXPECT_EQ(kGreen, ReadPixel(kCentreX + 100, kCentreY + 60));
    EXPECT_EQ(kGreen, ReadPixel(kCentreX - 100, kCentreY - 60));
    EXPECT_EQ(2, Device().GetFrameStats().drawnPrimitives);
    // The indices came from the caller's memory, and no element buffer was created for them.
    EXPECT_EQ(0u, vbo.GetElementBuffer());
}

TEST_F(GLES2VBOTest, DeviceRingHoldsEveryBufferUntilDeleted)
{
    GLES2VBO& a = MakeVBO();
    GLES2VBO& b = MakeVBO();
    EXPECT_EQ(2, Device().GetVBOCount());
    a.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex));
    b.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex));
    a.ReleaseBuffers();
    b.ReleaseBuffers();
    // Reaches both buffers through the device's list. Neither kept its vertices, so both ask for
    // them again, while the device's own state is invalidated once and not per buffer.
    Device().RecreateResources();
    EXPECT_TRUE(a.NeedsVertexData());
    EXPECT_TRUE(b.NeedsVertexData());
    EXPECT_EQ(1, Device().invalidateCalls);
    b.SetVertexData(mesh.Vertices(kShaderChannelMaskVertex));

    // After this call the reference a is dangling. Its entry, the first in m_VBOs, is erased so
    // that TearDown does not delete it again.
    Device().DeleteVBO(&a);
    m_VBOs.erase(m_VBOs.begin());
    EXPECT_EQ(1, Device().GetVBOCount());

    // A device going away unlinks the buffers it still holds without
    // deleting them.
    {
        TestGfxDevice other;
        // Linking to another device takes b out of the first list, so a buffer is in one list at a
        // time and the counts become 1 and 0.
        other.LinkVBO(b);
        EXPECT_EQ(1, other.GetVBOCount());
        EXPECT_EQ(0, Device().GetVBOCount());
    }
    // The other device has been destroyed by now. b is in no list but still holds its vertex data,
    // and TearDown deletes it through m_VBOs.
    EXPECT_FALSE(b.GetListNode().IsInList());
    EXPECT_FALSE(b.NeedsVertexData());
}
