/*
 * Tests the OpenGL ES 2.0 dynamic vertex buffer, which holds geometry that is written and drawn at
 * once. A chunk is locked for a maximum size, filled, unlocked with the counts really written, and
 * then drawn from client memory by a flat colour program. Quads are drawn through a shared element
 * buffer with a fixed index pattern, which limits the size of a quad chunk. The last test uses the
 * same storage through the scratch buffer functions of immediate mode.
 */
#include "Runtime/GfxDevice/opengles20/DynamicVBOGLES20.h"

#include "Support/LogCapture.h"
#include "opengles20/GLES20TestContext.h"

#include <cstring>

namespace
{
class DynamicGLES2VBOTest : public GLES20Test
{
protected:
    DynamicGLES2VBO& Dynamic() { return static_cast<DynamicGLES2VBO&>(Device().GetDynamicVBO()); }

    // Locks a chunk that holds positions only and returns its vertex memory. A failed lock is
    // reported as a non-fatal failure, because gtest's fatal assertions need a function returning
    // void. Pass null for outIndices when the topology has no indices.
    PositionVertex* LockPositions(uint32_t vertices, uint32_t indices, ChunkTopology topology, uint16_t** outIndices)
    {
        void* vb = nullptr;
        void* ib = nullptr;
        EXPECT_TRUE(Dynamic().LockChunk(kShaderChannelMaskVertex, vertices, indices, topology, &vb, &ib));
        if (outIndices != nullptr)
            *outIndices = (uint16_t*)ib;
        return (PositionVertex*)vb;
    }
};
} // namespace

TEST_F(DynamicGLES2VBOTest, IndexedChunkIsDrawnFromClientMemoryAndCounted)
{
    uint16_t* indices = nullptr;
    PositionVertex* v = LockPositions(3, 3, kChunkTriangles, &indices);
    ASSERT_NE(nullptr, v);
    ASSERT_NE(nullptr, indices);
    EXPECT_TRUE(Dynamic().IsLocked());
    v[0] = {-0.5f, -0.5f, 0.5f};
    v[1] = {0.5f, -0.5f, 0.5f};
    v[2] = {0.0f, 0.5f, 0.5f};
    indices[0] = 0;
    indices[1] = 1;
    indices[2] = 2;
    // The counts given here, not those of the lock, decide what DrawChunk draws.
    Dynamic().UnlockChunk(3, 3);
    EXPECT_FALSE(Dynamic().IsLocked());

    UseProgram(kFlatColorProgram);
    Dynamic().DrawChunk(PositionOnly(), 1);
    EXPECT_EQ(kGreen, ReadPixel(240, 160));
    EXPECT_EQ(kClearPixel, ReadPixel(5, 5));

    const GfxDeviceStats& stats = Device().GetFrameStats();
    EXPECT_EQ(1, stats.drawCalls);
    EXPECT_EQ(1, stats.triangles);
    EXPECT_EQ(1, stats.drawnPrimitives);
    EXPECT_EQ(3, stats.vertices);
    // The vertices are read from client memory, so a draw is counted but no buffer upload.
    EXPECT_EQ(0, stats.vertexBufferUploads);
}

TEST_F(DynamicGLES2VBOTest, ChunksWithoutVerticesOrIndicesDrawNothing)
{
    struct Case
    {
        const char* name;
        ChunkTopology topology;
        uint32_t vertices;
        uint32_t indices;
    } cases[] = {
        {"no vertices", kChunkTriangleStrip, 0, 0},
        {"indexed list without indices", kChunkTriangles, 3, 0},
        {"indexed strip without indices", kChunkIndexedStrip, 4, 0},
    };
    UseProgram(kFlatColorProgram);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The lock always reserves room for 4 vertices and 6 indices, so the empty chunk arises
        // from the counts passed to the unlock.
        LockPositions(4, 6, c.topology, nullptr);
        Dynamic().UnlockChunk(c.vertices, c.indices);
        // A channel mask of 0 marks the chunk as having nothing to draw, and the draw below then
        // ends before the device's preparation step.
        EXPECT_EQ(0u, Dynamic().GetLastChunkChannels());
        Dynamic().DrawChunk(PositionOnly(), 2);
    }
    EXPECT_EQ(0, Device().beforeDrawCalls);
    EXPECT_EQ(0, Device().GetFrameStats().drawCalls);
}

TEST_F(DynamicGLES2VBOTest, StripChunkDrawsItsVerticesInOrder)
{
    // A strip needs the order bottom left, bottom right, top left, top right. Its two triangles,
    // 0-1-2 and 1-2-3, then fill the view, which the two pixels near opposite corners confirm.
    PositionVertex* v = LockPositions(4, 0, kChunkTriangleStrip, nullptr);
    v[0] = {-1.0f, -1.0f, 0.5f};
    v[1] = {1.0f, -1.0f, 0.5f};
    v[2] = {-1.0f, 1.0f, 0.5f};
    v[3] = {1.0f, 1.0f, 0.5f};
    Dynamic().UnlockChunk(4, 0);
    UseProgram(kFlatColorProgram);
    Dynamic().DrawChunk(PositionOnly(), 2);
    EXPECT_EQ(kGreen, ReadPixel(2, 2));
    EXPECT_EQ(kGreen, ReadPixel(477, 317));
}

TEST_F(DynamicGLES2VBOTest, LargestQuadChunkReachesTheLastQuadOfThePattern)
{
    // The limit is 65520 vertices, or 16380 quads. The highest index is then 65519, which still
    // fits in 16 bits.
    const uint32_t kVertices = kMaxQuadChunkVertices;
    PositionVertex* v = LockPositions(kVertices, 0, kChunkQuads, nullptr);
    ASSERT_NE(nullptr, v);
    EXPECT_GE(Dynamic().GetVertexCapacity(), kVertices * 12u);
    // Every quad is degenerate except the last, which covers the left half.
    std::memset(v, 0, kVertices * sizeof(PositionVertex));
    // These last four vertices are reached only through the last six indices of the pattern, so a
    // pattern that is too short would leave the left half clear.
    WriteQuad(v + kVertices - 4, -1.0f, -1.0f, 0.0f, 1.0f);
    Dynamic().UnlockChunk(kVertices, 0);
    UseProgram(kFlatColorProgram);
    Dynamic().DrawChunk(PositionOnly(), kMaxQuadChunkQuads * 2);
    EXPECT_EQ(kGreen, ReadPixel(100, 160));
    EXPECT_EQ(kClearPixel, ReadPixel(380, 160));

    GLint size = 0;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Dynamic().GetQuadElementBuffer());
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // While an element buffer is bound, GL reads an index pointer as an offset into it, so the
    // binding must not stay behind for draws from client memory.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // 16380 quads * 6 indices * 2 bytes = 196560.
    EXPECT_EQ(196560, size);
}

TEST_F(DynamicGLES2VBOTest, QuadChunksBeyondThePatternAreRefused)
{
    LogCapture log;
    void* vb = nullptr;
    void* ib = nullptr;
    testing::internal::CaptureStdout();
    // One vertex over the limit. The refusal has to leave the buffer unlocked and the vertex
    // pointer null, so that the next lock works.
    EXPECT_FALSE(Dynamic().LockChunk(kShaderChannelMaskVertex, kMaxQuadChunkVertices + 1, 0, kChunkQuads, &vb, &ib));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(Dynamic().IsLocked());
    EXPECT_EQ(nullptr, vb);
    EXPECT_EQ(1u, log.CountContaining("quad chunk holds at most 65520 vertices"));
    // Any other topology may be that large.
    EXPECT_TRUE(Dynamic().LockChunk(kShaderChannelMaskVertex, kMaxQuadChunkVertices + 1, 0, kChunkTriangleStrip, &vb, &ib));
}

TEST_F(DynamicGLES2VBOTest, QuadChunkDrawsOnlyWholeQuads)
{
    // Six vertices: one whole quad on the left and two stray vertices, which
    // would pull in indices beyond the chunk if drawn as half a quad.
    PositionVertex* v = LockPositions(8, 0, kChunkQuads, nullptr);
    WriteQuad(v, -1.0f, -1.0f, 0.0f, 1.0f);
    WriteQuad(v + 4, 0.0f, -1.0f, 1.0f, 1.0f); // written, but only two are handed over
    // 6 / 4 gives one whole quad, so 6 indices are drawn and the vertices 4 and 5 are ignored.
    Dynamic().UnlockChunk(6, 0);
    UseProgram(kFlatColorProgram);
    Dynamic().DrawChunk(PositionOnly(), 2);
    EXPECT_EQ(kGreen, ReadPixel(100, 160));
    // Inside the triangle of vertices 5, 6 and 4 that half a quad would add.
    EXPECT_EQ(kClearPixel, ReadPixel(300, 200));
}

TEST_F(DynamicGLES2VBOTest, RecreationForgetsTheQuadElementBuffer)
{
    PositionVertex* v = LockPositions(4, 0, kChunkQuads, nullptr);
    WriteQuad(v, -1.0f, -1.0f, 1.0f, 1.0f);
    Dynamic().UnlockChunk(4, 0);
    UseProgram(kFlatColorProgram);
    Dynamic().DrawChunk(PositionOnly(), 2);
    ASSERT_NE(0u, Dynamic().GetQuadElementBuffer());
    Dynamic().RecreateBuffers();
    // A name of 0 means there is no element buffer; the next quad draw has to build it again.
    EXPECT_EQ(0u, Dynamic().GetQuadElementBuffer());
    Clear();
    // The chunk is drawn again without a new lock, since its vertices live in client memory and
    // survive the recreation.
    Dynamic().DrawChunk(PositionOnly(), 2);
    EXPECT_NE(0u, Dynamic().GetQuadElementBuffer());
    EXPECT_EQ(kGreen, ReadPixel(240, 160));
}

TEST_F(DynamicGLES2VBOTest, ScratchBuffersGrowForImmediateMode)
{
    void* vertices = LockScratchBuffer(GL_ARRAY_BUFFER, 100000);
    ASSERT_NE(nullptr, vertices);
    EXPECT_GE(Dynamic().GetVertexCapacity(), 100000u);
    // Writing the full requested size exercises the grown memory up to its last byte.
    std::memset(vertices, 0xAB, 100000);
    void* indices = LockScratchBuffer(GL_ELEMENT_ARRAY_BUFFER, 5000);
    ASSERT_NE(nullptr, indices);
    EXPECT_GE(Dynamic().GetIndexCapacity(), 5000u);
    // Targets other than the array and element array buffers get no memory.
    EXPECT_EQ(nullptr, LockScratchBuffer(GL_TEXTURE_2D, 16));
    EXPECT_EQ(0u, CommitScratchBuffer(100000));
}
