/*
 * Checks the device's immediate mode from three sides: the GL calls it issues, the frame
 * statistics it counts and the pixels it leaves. A test opens a batch with a primitive type, sets
 * current attributes, feeds vertices and ends the batch, and the draws are issued by the end. A
 * GLCallRecorder made before the batch sees those draws. The current attributes and pending
 * vertices live in the device, so they are read back through GetImmediate.
 */
#include "Runtime/GfxDevice/opengles20/ImmediateModeGLES20.h"

#include "Support/LogCapture.h"
#include "opengles20/Support/GLCallRecorder.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

namespace
{
class ImmediateModeTest : public GLES20DeviceTest
{
protected:
    void Quad(float x0, float y0, float x1, float y1)
    {
        Device().ImmediateVertex(x0, y0, 0.0f);
        Device().ImmediateVertex(x0, y1, 0.0f);
        Device().ImmediateVertex(x1, y1, 0.0f);
        Device().ImmediateVertex(x1, y0, 0.0f);
    }
};
} // namespace

TEST(ImmediateModeGLES20, ColoursArePackedClampedAndTruncated)
{
    // Red lands in the lowest byte and alpha in the highest. 2.0 clamps to 255, -1.0 clamps to 0,
    // and 0.5 * 255 = 127.5 loses its fraction and gives 127.
    uint32_t packed = PackImmediateColor(2.0f, -1.0f, 0.5f, 1.0f);
    EXPECT_EQ(255u, packed & 0xFF);
    EXPECT_EQ(0u, (packed >> 8) & 0xFF);
    EXPECT_EQ(127u, (packed >> 16) & 0xFF);
    EXPECT_EQ(255u, packed >> 24);
}

TEST_F(ImmediateModeTest, SixHundredQuadsAreDrawnInTwoChunks)
{
    GLCallRecorder gl;
    Device().ImmediateBegin(kPrimitiveQuads);
    for (int q = 0; q < 600; ++q)
        Quad(-0.01f, -0.01f, 0.01f, 0.01f);
    Device().ImmediateEnd();

    std::vector<RecordedGLCall> draws = gl.Find("glDrawElements");
    ASSERT_EQ(2u, draws.size());
    // Argument 1 is the index count. A full chunk holds 511 quads, which is 2044 vertices and 3066
    // indices; the remaining 600 - 511 = 89 quads need 534.
    EXPECT_EQ(511.0 * 6, draws[0].args[1]);
    EXPECT_EQ(89.0 * 6, draws[1].args[1]);
    const GfxDeviceStats& stats = Device().GetFrameStats();
    EXPECT_EQ(2, stats.drawCalls);
    EXPECT_EQ(2400, stats.vertices);
    EXPECT_EQ(1200, stats.triangles);
    EXPECT_TRUE(Device().GetImmediate().vertices.empty());
}

TEST_F(ImmediateModeTest, ChunksBreakOnWholePrimitives)
{
    // Each case sends one primitive more than a full chunk holds: 2046 is 682 whole triangles and
    // 2044 is 1022 whole lines, so the extra 3 or 2 vertices must arrive as a draw of their own.
    struct Case
    {
        GfxPrimitiveType mode;
        int vertices;
        const char* call;
        std::vector<double> counts; // the vertex or index counts of the draws
    } cases[] = {
        {kPrimitiveTriangles, 2046 + 3, "glDrawArrays", {2046, 3}},
        {kPrimitiveLines, 2044 + 2, "glDrawArrays", {2044, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        GLCallRecorder gl;
        Device().ImmediateBegin(c.mode);
        for (int v = 0; v < c.vertices; ++v)
            Device().ImmediateVertex(0.0f, 0.0f, 0.0f);
        Device().ImmediateEnd();
        std::vector<RecordedGLCall> draws = gl.Find(c.call);
        ASSERT_EQ(c.counts.size(), draws.size());
        for (size_t i = 0; i < draws.size(); ++i)
            EXPECT_EQ(c.counts[i], draws[i].args[2]);
    }
}

TEST_F(ImmediateModeTest, AnEndWithoutVerticesIssuesNoGLCall)
{
    GLCallRecorder gl;
    Device().ImmediateBegin(kPrimitiveTriangles);
    Device().ImmediateEnd();
    EXPECT_EQ(std::vector<std::string>(), gl.Names());
    EXPECT_EQ(0, Device().GetFrameStats().drawCalls);
}

TEST_F(ImmediateModeTest, QuadsStripsAndVertexColoursReachThePixels)
{
    const float black[4] = {0, 0, 0, 1};
    Device().Clear(kGfxClearColor, black, 1.0f, 0);
    Device().ImmediateBegin(kPrimitiveQuads);
    Device().ImmediateColor(0.0f, 0.0f, 1.0f, 1.0f);
    Quad(-1.0f, -1.0f, 0.0f, 0.0f);
    Device().ImmediateEnd();

    Device().ImmediateBegin(kPrimitiveTriangleStripDeprecated);
    Device().ImmediateColor(0.0f, 1.0f, 0.0f, 1.0f);
    Device().ImmediateVertex(0.0f, 0.0f, 0.0f);
    Device().ImmediateVertex(0.0f, 1.0f, 0.0f);
    Device().ImmediateVertex(1.0f, 0.0f, 0.0f);
    Device().ImmediateVertex(1.0f, 1.0f, 0.0f);
    Device().ImmediateEnd();

    // The quad fills the lower left quarter and the strip the upper right one, so the lower right
    // sample still shows the black clear. Each shape makes two triangles, hence four in the
    // statistics.
    EXPECT_EQ((Pixel{0, 0, 255, 255}), ReadPixel(kWidth / 4, kHeight / 4));
    EXPECT_EQ((Pixel{0, 255, 0, 255}), ReadPixel(kWidth * 3 / 4, kHeight * 3 / 4));
    EXPECT_EQ((Pixel{0, 0, 0, 255}), ReadPixel(kWidth * 3 / 4, kHeight / 4));
    EXPECT_EQ(2, Device().GetFrameStats().drawCalls);
    EXPECT_EQ(4, Device().GetFrameStats().triangles);
}

TEST_F(ImmediateModeTest, TexCoordsAndTheStateReset)
{
    LogCapture log;
    Device().ImmediateTexCoord(8, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(1u, log.CountContaining("Invalid unit for texcoord"));
    Device().ImmediateTexCoord(2, 1.0f, 2.0f, 3.0f);
    Device().ImmediateNormal(0.0f, 1.0f, 0.0f);
    Device().ImmediateTexCoordAll(4.0f, 5.0f, 6.0f);
    // This is a reference to the live state, so it must be read before InvalidateState resets it.
    const ImmediateVertexGLES20& current = Device().GetImmediate().current;
    EXPECT_EQ(4.0f, current.texCoords[2][0]);
    EXPECT_EQ(6.0f, current.texCoords[0][2]);
    EXPECT_EQ(1.0f, current.normal[1]);

    Device().ImmediateBegin(kPrimitiveQuads);
    Quad(0.0f, 0.0f, 0.1f, 0.1f);
    Device().ImmediateEnd();
    EXPECT_NE(0u, Device().GetImmediate().quadIndexBuffer);
    // This batch is left open on purpose: the reset has to drop its pending vertex as well as the
    // index buffer name and the current attributes.
    Device().ImmediateBegin(kPrimitiveTriangles);
    Device().ImmediateVertex(0.0f, 0.0f, 0.0f);
    Device().InvalidateState();
    EXPECT_TRUE(Device().GetImmediate().vertices.empty());
    EXPECT_EQ(0u, Device().GetImmediate().quadIndexBuffer);
    EXPECT_EQ(0.0f, Device().GetImmediate().current.texCoords[0][2]);
}
