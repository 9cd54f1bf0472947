/*
 * Draws small chunks through the dynamic vertex buffer of the OpenGL ES 1.1 device and checks
 * pixels, frame statistics and capacity. Each chunk goes through lock, write, unlock with the
 * counts really used, then draw; the draw takes its counts from the unlock, not from the lock. The
 * refusal and growth tests look at the lock alone.
 */
#include "Runtime/GfxDevice/opengles/DynamicVBOGLES.h"

#include "Support/LogCapture.h"
#include "opengles/GLESTestContext.h"

#include <cstring>

namespace
{
class DynamicGLESVBOTest : public GLESTest
{
protected:
    DynamicGLESVBO& Dynamic() { return static_cast<DynamicGLESVBO&>(Device().GetDynamicVBO()); }

    PositionVertex* Lock(uint32_t vertices, uint32_t indices, ChunkTopology topology, uint16_t** outIndices = nullptr)
    {
        void* vb = nullptr;
        void* ib = nullptr;
        // This expectation does not end the test, so a caller still gets a pointer after a refused
        // lock; it stays null if the lock wrote nothing.
        EXPECT_TRUE(Dynamic().LockChunk(kShaderChannelMaskVertex, vertices, indices, topology, &vb, &ib));
        if (outIndices != nullptr)
            *outIndices = (uint16_t*)ib;
        return (PositionVertex*)vb;
    }
};
} // namespace

TEST_F(DynamicGLESVBOTest, IndexedChunkIsDrawnAndCounted)
{
    uint16_t* indices = nullptr;
    PositionVertex* v = Lock(3, 3, kChunkTriangles, &indices);
    ASSERT_NE(nullptr, indices);
    v[0] = {-0.5f, -0.5f, 0.5f};
    v[1] = {0.5f, -0.5f, 0.5f};
    v[2] = {0.0f, 0.5f, 0.5f};
    indices[0] = 0;
    indices[1] = 1;
    indices[2] = 2;
    Dynamic().UnlockChunk(3, 3);
    Dynamic().DrawChunk(PositionOnly(), 1);
    EXPECT_EQ(kGreen, ReadPixel(240, 160));
    EXPECT_EQ(1, Device().GetFrameStats().drawCalls);
    EXPECT_EQ(1, Device().GetFrameStats().triangles);
}

TEST_F(DynamicGLESVBOTest, QuadChunksDrawWholeQuadsThroughTheClientPattern)
{
    PositionVertex* v = Lock(8, 0, kChunkQuads);
    WriteQuad(v, -1.0f, -1.0f, 0.0f, 1.0f);
    WriteQuad(v + 4, 0.0f, -1.0f, 1.0f, 1.0f);
    // Six of the eight locked vertices make one whole quad and two left over, so the right half
    // must keep the clear colour.
    Dynamic().UnlockChunk(6, 0);
    Dynamic().DrawChunk(PositionOnly(), 2);
    EXPECT_EQ(kGreen, ReadPixel(100, 160));
    EXPECT_EQ(kClearPixel, ReadPixel(300, 200));
}

TEST_F(DynamicGLESVBOTest, LargestQuadChunkIsAcceptedAndOneMoreIsRefused)
{
    LogCapture log;
    void* vb = nullptr;
    void* ib = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Dynamic().LockChunk(kShaderChannelMaskVertex, kMaxQuadChunkVertices + 1, 0, kChunkQuads, &vb, &ib));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(1u, log.CountContaining("quad chunk holds at most 65520 vertices"));

    PositionVertex* v = Lock(kMaxQuadChunkVertices, 0, kChunkQuads);
    ASSERT_NE(nullptr, v);
    // The ES 1.1 buffer rounds to whole 8-byte steps: 65,520 x 12 is one.
    EXPECT_GE(Dynamic().GetVertexCapacity(), kMaxQuadChunkVertices * 12u);
    std::memset(v, 0, kMaxQuadChunkVertices * sizeof(PositionVertex));
    // The zeroed quads collapse to a point, so only the last one, with indices 65,516 to 65,519,
    // can colour the right half.
    WriteQuad(v + kMaxQuadChunkVertices - 4, 0.0f, -1.0f, 1.0f, 1.0f);
    Dynamic().UnlockChunk(kMaxQuadChunkVertices, 0);
    Dynamic().DrawChunk(PositionOnly(), 2);
    EXPECT_EQ(kGreen, ReadPixel(380, 160));
    EXPECT_EQ(kClearPixel, ReadPixel(100, 160));
}

TEST_F(DynamicGLESVBOTest, GrowingKeepsWhatTheBufferHeld)
{
    PositionVertex* v = Lock(3, 0, kChunkTriangleStrip);
    v[0] = {1.0f, 2.0f, 3.0f};
    Dynamic().UnlockChunk(3, 0);
    uint32_t before = Dynamic().GetVertexCapacity();
    // 5,000 vertices of 12 bytes outgrow the first 32 KB.
    v = Lock(5000, 0, kChunkTriangleStrip);
    EXPECT_GT(Dynamic().GetVertexCapacity(), before);
    // Finding the old vertex at v[0] needs both the copy on growth and a second chunk that starts
    // where the first did.
    EXPECT_EQ(1.0f, v[0].x);
    EXPECT_EQ(3.0f, v[0].z);
    Dynamic().UnlockChunk(0, 0);
}
