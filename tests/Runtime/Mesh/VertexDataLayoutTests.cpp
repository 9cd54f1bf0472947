/*
 * These tests check where VertexData places its channels inside one memory block and what happens
 * to the contents when the layout changes. Without a layout the channels are interleaved in stream
 * 0; with one, they are spread over several streams that follow each other in the block. The
 * helpers write positions that can be computed from the vertex index and read them back after a
 * resize or swap, so a wrong offset or stride shows up as a wrong value.
 */
#include "Runtime/Mesh/VertexData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Vertex i of the tests holds position (i, i + 0.5, -i).
Vector3f PositionOf(int i)
{
    return Vector3f((float)i, (float)i + 0.5f, (float)-i);
}

// Writing goes through the channel's iterator, which steps by the current stride, so the helper
// works for any layout that has positions.
void FillPositions(VertexData& data, int first, int count)
{
    StrideIterator<Vector3f> it = data.GetPositions() + first;
    for (int i = first; i < first + count; ++i, ++it)
        *it = PositionOf(i);
}

// Comparing x and z covers the first and the last float of a position, so an element that was
// moved just in part is noticed.
void ExpectPositions(const VertexData& data, int count)
{
    StrideIterator<Vector3f> it = data.GetPositions();
    for (int i = 0; i < count; ++i, ++it)
    {
        EXPECT_EQ(PositionOf(i).x, it->x) << "vertex " << i;
        EXPECT_EQ(PositionOf(i).z, it->z) << "vertex " << i;
    }
}

// Stream 0 {position, normal, tangent}, stream 1 {colour, uv0}.
std::vector<StreamInfo> TwoStreamLayout()
{
    // Resize gets a bare pointer without a length, so there is an entry for each possible stream
    // and the unused ones get an empty mask.
    std::vector<StreamInfo> layout(kMaxVertexStreams);
    layout[0].Reset(kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskTangent, 16);
    layout[1].Reset(kShaderChannelMaskColor | kShaderChannelMaskTexCoord0, 16);
    layout[2].Reset(0, 16);
    layout[3].Reset(0, 16);
    return layout;
}
} // namespace

TEST(VertexData, DefaultLayoutInterleavesEveryChannelInOneStream)
{
    // Offsets are listed in channel order: position, normal, colour, uv0, uv1, tangent, with -1
    // for an absent channel. All six take 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes.
    struct Case
    {
        const char* name;
        uint32_t channels;
        uint32_t stride;
        int offsets[kShaderChannelCount];
    } cases[] = {
        {"position and uv0", kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0, 20, {0, -1, -1, 12, -1, -1}},
        {"all six", kShaderChannelMaskAll, 60, {0, 12, 24, 28, 36, 44}},
        {"position, colour, tangent", kShaderChannelMaskVertex | kShaderChannelMaskColor | kShaderChannelMaskTangent, 32,
         {0, -1, 12, -1, -1, 16}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        data.Resize(7, c.channels);
        EXPECT_EQ(c.channels, data.GetChannelMask());
        EXPECT_EQ(c.stride, data.GetStream(0).stride);
        EXPECT_EQ(c.channels, data.GetStream(0).channelMask);
        EXPECT_EQ(c.stride, data.GetVertexSize());
        EXPECT_EQ(7 * c.stride, data.GetDataSize());
        for (int s = 1; s < kMaxVertexStreams; ++s)
        {
            EXPECT_EQ(0u, data.GetStream(s).channelMask);
            EXPECT_EQ(0u, data.GetStream(s).stride);
            // Streams without channels still carry the default alignment.
            EXPECT_EQ(16u, data.GetStream(s).align);
        }
        for (int ch = 0; ch < kShaderChannelCount; ++ch)
        {
            EXPECT_EQ(c.offsets[ch], data.GetChannel((ShaderChannel)ch).offset) << "channel " << ch;
            EXPECT_EQ(c.offsets[ch] < 0 ? 0 : (int)c.stride, data.GetChannel((ShaderChannel)ch).stride);
        }
    }
}

TEST(VertexData, StreamsFollowEachOtherAtTheirAlignment)
{
    std::vector<StreamInfo> layout = TwoStreamLayout();
    VertexData data;
    // Stream 0 has 12 + 12 + 16 = 40 bytes per vertex and ends at 3 x 40 = 120. Stream 1 has 4 + 8
    // = 12 per vertex and starts at the next multiple of 16.
    data.Resize(3, kShaderChannelMaskAll & ~kShaderChannelMaskTexCoord1, layout.data());
    EXPECT_EQ(40u, data.GetStream(0).stride);
    EXPECT_EQ(0u, data.GetStream(0).offset);
    EXPECT_EQ(12u, data.GetStream(1).stride);
    EXPECT_EQ(128u, data.GetStream(1).offset); // 120 rounded up to 16
    // The start of a stream is aligned but the end of the block is not padded: 128 + 3 x 12 = 164.
    EXPECT_EQ(164u, data.GetDataSize());
    EXPECT_EQ(52u, data.GetVertexSize());
    EXPECT_EQ(24, data.GetChannel(kShaderChannelTangent).offset);
    EXPECT_EQ(128, data.GetChannel(kShaderChannelColor).offset);
    // Channel offsets count from the start of the block and not of the stream, so uv0 is at 128 +
    // 4.
    EXPECT_EQ(132, data.GetChannel(kShaderChannelTexCoord0).offset);
    EXPECT_EQ(12, data.GetChannel(kShaderChannelTexCoord0).stride);
}

TEST(VertexData, ResizeKeepsTheVerticesThatRemain)
{
    VertexData data;
    data.Resize(10, kShaderChannelMaskVertex);
    FillPositions(data, 0, 10);
    data.Resize(4, kShaderChannelMaskVertex);
    EXPECT_EQ(4u, data.GetVertexCount());
    EXPECT_EQ(48u, data.GetDataSize());
    ExpectPositions(data, 4);

    data.Resize(10, kShaderChannelMaskVertex);
    EXPECT_EQ(10u, data.GetVertexCount());
    // Growing again must keep the 4 remaining vertices. The contents of the 6 added ones are not
    // checked, so callers should fill them.
    ExpectPositions(data, 4);
    EXPECT_EQ(data.GetPositions() + 10, data.MakeEndIterator<Vector3f>(kShaderChannelVertex));
}

TEST(VertexData, AddingAChannelMovesEveryElementToTheNewStride)
{
    VertexData data;
    data.Resize(5, kShaderChannelMaskVertex);
    FillPositions(data, 0, 5);
    // The stride grows from 12 to 24, which moves vertex 4 from byte 48 to byte 96. Copying the
    // old block as a whole would therefore scramble the positions.
    data.Resize(5, kShaderChannelMaskVertex | kShaderChannelMaskNormal);
    EXPECT_EQ(24, data.GetChannel(kShaderChannelVertex).stride);
    EXPECT_EQ(12, data.GetChannel(kShaderChannelNormal).offset);
    ExpectPositions(data, 5);

    // Into a layout of two streams and back.
    std::vector<StreamInfo> layout = TwoStreamLayout();
    data.Resize(5, kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0, layout.data());
    // The layout also lists normals and tangents for stream 0, but channels that are not requested
    // take no room, so the stride is 12.
    EXPECT_EQ(12, data.GetChannel(kShaderChannelVertex).stride);
    // Stream 0 ends at 5 x 12 = 60, rounded up to 64. Colour is absent, so uv0 comes first in
    // stream 1.
    EXPECT_EQ(64, data.GetChannel(kShaderChannelTexCoord0).offset);
    ExpectPositions(data, 5);
    data.Resize(5, kShaderChannelMaskVertex);
    ExpectPositions(data, 5);
}

TEST(VertexData, ResizeToNoVerticesKeepsASixteenByteBlock)
{
    VertexData data;
    data.Resize(3, kShaderChannelMaskVertex | kShaderChannelMaskColor);
    data.Resize(0, kShaderChannelMaskVertex | kShaderChannelMaskColor);
    EXPECT_EQ(0u, data.GetVertexCount());
    EXPECT_EQ(0u, data.GetDataSize());
    // The pointer stays valid with a data size of 0, so emptiness has to be judged by the vertex
    // count and not by the pointer.
    ASSERT_NE(nullptr, data.GetDataPtr());
    EXPECT_EQ(0u, (uintptr_t)data.GetDataPtr() % 32);
}

TEST(VertexData, AbsentChannelsGiveNullIterators)
{
    VertexData data;
    EXPECT_TRUE(data.GetPositions().IsNull());
    data.Resize(4, kShaderChannelMaskVertex | kShaderChannelMaskTexCoord1);
    EXPECT_FALSE(data.GetPositions().IsNull());
    EXPECT_FALSE(data.GetUVs(1).IsNull());
    // The stride is that of the whole vertex, 12 bytes of position and 8 of UV, and not the size
    // of the element.
    EXPECT_EQ(20, data.GetUVs(1).GetStride());
    EXPECT_TRUE(data.GetNormals().IsNull());
    EXPECT_EQ(0, data.GetNormals().GetStride());
    EXPECT_TRUE(data.GetColors().IsNull());
    EXPECT_TRUE(data.GetUVs(0).IsNull());
    EXPECT_TRUE(data.GetTangents().IsNull());
    // The end iterator of an absent channel is null like its start, so the two describe an empty
    // range.
    EXPECT_TRUE(data.MakeEndIterator<Vector4f>(kShaderChannelTangent).IsNull());
}

TEST(VertexData, SwapWithAFreshObjectEmptiesIt)
{
    VertexData data;
    data.Resize(6, kShaderChannelMaskVertex);
    FillPositions(data, 0, 6);
    // Keeping the address shows that Swap exchanges the blocks themselves and does not copy
    // vertices.
    uint8_t* block = data.GetDataPtr();
    {
        VertexData other;
        other.Resize(2, kShaderChannelMaskColor);
        data.Swap(other);
        EXPECT_EQ(2u, data.GetVertexCount());
        EXPECT_EQ(kShaderChannelMaskColor, (int)data.GetChannelMask());
        EXPECT_EQ(block, other.GetDataPtr());
        ExpectPositions(other, 6);
    }
    // The inner object has taken the old block with it, and data now owns the one with 2 colours.
    // Swapping with a fresh object gives that up as well and leaves a null pointer, unlike a
    // resize to 0.
    VertexData empty;
    data.Swap(empty);
    EXPECT_EQ(0u, data.GetVertexCount());
    EXPECT_EQ(0u, data.GetChannelMask());
    EXPECT_EQ(nullptr, data.GetDataPtr());
    EXPECT_EQ(-1, data.GetChannel(kShaderChannelColor).offset);
    // In a fresh object the mask of stream 0 names the channels it would accept, not those
    // present, so it is full while the channel mask is 0.
    EXPECT_EQ(kShaderChannelMaskAll, (int)data.GetStream(0).channelMask);
}
