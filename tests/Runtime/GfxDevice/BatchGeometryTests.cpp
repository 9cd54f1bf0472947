// The index and vertex helpers of the batching brackets.
#include "Runtime/GfxDevice/BatchGeometry.h"

#include "Runtime/GfxDevice/VertexChannels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Appends the meshes one after another, with AppendIndices advancing count, and checks each step
// against the size AppendedIndexCount predicts. The buffer has 64 entries, so the joined result
// must stay below that for the filler check to have an entry to read.
std::vector<uint16_t> Gathered(const std::vector<std::vector<uint16_t>>& meshes, bool strips)
{
    std::vector<uint16_t> out(64, 0xEEEE);
    int count = 0;
    for (const std::vector<uint16_t>& mesh : meshes)
    {
        const int before = count;
        AppendIndices(out.data(), count, mesh.data(), (int)mesh.size(), strips);
        EXPECT_EQ(AppendedIndexCount(before, (int)mesh.size(), strips), count - before);
    }
    EXPECT_EQ(0xEEEE, out[count]) << "nothing past the counted indices";
    out.resize(count);
    return out;
}

std::vector<uint16_t> Rebased(const std::vector<uint16_t>& previous, const std::vector<uint16_t>& source,
                              uint32_t byteOffset, int n, uint32_t firstVertex, uint32_t baseVertex, bool strips)
{
    std::vector<uint16_t> out(previous);
    out.resize(previous.size() + 16, 0xEEEE);
    // The output starts right behind the earlier indices, because a joining strip reads the last
    // one back from just before the output pointer. A separate buffer would give it nothing valid
    // to join on.
    const int written = AppendIndicesRebased(out.data() + previous.size(), (const uint8_t*)source.data(), byteOffset,
                                             n, firstVertex, baseVertex, strips);
    // The base vertex stands in for the earlier index count. In the strip case below it is 3
    // although 4 indices precede, and it is 0 for a first mesh.
    EXPECT_EQ(AppendedIndexCount((int)baseVertex, n, strips), written);
    EXPECT_EQ(0xEEEE, out[previous.size() + written]) << "nothing past the counted indices";
    out.resize(previous.size() + written);
    return out;
}

TEST(BatchGeometry, StripsJoinWithDegenerateIndicesAndKeepTheirWinding)
{
    // 4 + 2 + 3 + 1: the first strip gets no leading indices, the odd one a
    // trailing repeat.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 6}), Gathered({{0, 1, 2, 3}, {4, 5, 6}}, true));
    // The repeat is added even when no strip follows. It keeps the total even, so that a later
    // strip starts at an even position and keeps its winding.
    EXPECT_EQ((std::vector<uint16_t>{7, 8, 9, 9}), Gathered({{7, 8, 9}}, true));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 4, 5}), Gathered({{0, 1, 2}, {}, {3, 4, 5}}, false));
    // An empty mesh in front leaves the count at 0, so the next strip still counts as the first
    // and gets no joining indices.
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 3, 4}), Gathered({{}, {1, 2, 3, 4}, {}}, true));
}

TEST(BatchGeometry, RebasedIndicesStartAtTheVerticesAlreadyWritten)
{
    // The second of two meshes of 3 vertices from first vertex 10.
    const std::vector<uint16_t> mesh = {99, 10, 11, 12};
    // The byte offset of 2 skips one 16-bit index, the 99. Each index then loses the first vertex
    // and gains the base vertex: 10 - 10 + 3 = 3.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 4, 5}), Rebased({0, 1, 2}, mesh, 2, 3, 10, 3, false));
    // A first strip mesh gets no leading indices; a later one joins on the
    // previous last index.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2}), Rebased({}, mesh, 2, 3, 10, 0, true));
    // The join repeats the previous last index 2 and the new first index 3, then 3, 4, 5 follow
    // with a repeated 5 for the odd length.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4, 5, 5}), Rebased({0, 1, 2, 2}, mesh, 2, 3, 10, 3, true));
    // With no indices to add, not even the joining pair is written.
    EXPECT_EQ((std::vector<uint16_t>{7}), Rebased({7}, mesh, 2, 0, 10, 3, true));
}

TEST(BatchGeometry, StaticBatchIndexCapacity)
{
    EXPECT_EQ(49152, GetStaticBatchIndexCapacity());
}

// Positions, normals, uv0 and tangents of two vertices, interleaved as a
// mesh's single stream, and the same values in four streams of their own.
struct TwoVertices
{
    float interleaved[2][3 + 3 + 2 + 4] = {
        {1, 2, 3, 0, 1, 0, 0.25f, 0.75f, 1, 0, 0, -1},
        {4, 5, 6, 0, 0, 1, 0.5f, 0.5f, 0, 1, 0, 1},
    };
    float positions[2][3] = {{1, 2, 3}, {4, 5, 6}};
    float normals[2][3] = {{0, 1, 0}, {0, 0, 1}};
    float uvs[2][2] = {{0.25f, 0.75f}, {0.5f, 0.5f}};
    float tangents[2][4] = {{1, 0, 0, -1}, {0, 1, 0, 1}};

    // Zeroes the whole structure, so channels that a layout does not set have no data and a stride
    // of 0.
    static VertexBufferData Empty()
    {
        VertexBufferData data;
        std::memset(&data, 0, sizeof(data));
        return data;
    }
    // The channels start at floats 0, 3, 6 and 8 of one row. Strides stay 0, so the step between
    // vertices has to come from vertexSize, 12 floats or 48 bytes. The pointers refer to this
    // object's arrays, so it must outlive the result.
    VertexBufferData Interleaved()
    {
        VertexBufferData data = Empty();
        float* v = interleaved[0];
        data.channelData[kShaderChannelVertex] = v;
        data.channelData[kShaderChannelNormal] = v + 3;
        data.channelData[kShaderChannelTexCoord0] = v + 6;
        data.channelData[kShaderChannelTangent] = v + 8;
        data.vertexSize = 48;
        return data;
    }
    // Each channel is packed tightly in its own array and needs its own stride; vertexSize remains
    // their sum, 12 + 12 + 8 + 16 = 48.
    VertexBufferData Separate()
    {
        VertexBufferData data = Empty();
        data.channelData[kShaderChannelVertex] = positions;
        data.channelData[kShaderChannelNormal] = normals;
        data.channelData[kShaderChannelTexCoord0] = uvs;
        data.channelData[kShaderChannelTangent] = tangents;
        data.channelStrides[kShaderChannelVertex] = 12;
        data.channelStrides[kShaderChannelNormal] = 12;
        data.channelStrides[kShaderChannelTexCoord0] = 8;
        data.channelStrides[kShaderChannelTangent] = 16;
        data.vertexSize = 48;
        return data;
    }
};

TEST(BatchGeometry, VerticesAreTransformedAndPackedWhateverTheirStreams)
{
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(10, 0, 0), Quaternionf::identity, Vector3f(2, 2, 2));
    TwoVertices vertices;
    // Positions are scaled and moved, so x = 1 becomes 2 * 1 + 10 = 12. Normals and tangent
    // directions are scaled but neither moved nor normalized again, while uv0 and the tangent's w
    // pass through unchanged.
    const float expected[2][12] = {
        {12, 4, 6, 0, 2, 0, 0.25f, 0.75f, 2, 0, 0, -1},
        {18, 10, 12, 0, 0, 2, 0.5f, 0.5f, 0, 2, 0, 1},
    };
    for (bool interleaved : {true, false})
    {
        SCOPED_TRACE(interleaved ? "one stream" : "a stream per channel");
        const VertexBufferData data = interleaved ? vertices.Interleaved() : vertices.Separate();
        // The third row is spare, so that a write past the two vertices lands in filler and can be
        // seen.
        float out[3][12];
        std::memset(out, 0xCD, sizeof(out));
        EXPECT_EQ(2u, TransformVerticesToWorld((uint8_t*)out, matrix, data, 0, 2));
        // Comparing bytes demands exact floats, down to the sign of a zero, and the same packed
        // order for both layouts. The inputs are chosen so that the arithmetic has no rounding.
        EXPECT_EQ(0, std::memcmp(out, expected, sizeof(expected)));
        EXPECT_EQ(0xCDu, ((const uint8_t*)out)[sizeof(expected)]);

        // From the second vertex on.
        std::memset(out, 0xCD, sizeof(out));
        // The last two arguments are the first vertex and the count. Output still begins at the
        // start of the buffer, not at the second row.
        EXPECT_EQ(1u, TransformVerticesToWorld((uint8_t*)out, matrix, data, 1, 1));
        EXPECT_EQ(0, std::memcmp(out, expected[1], sizeof(expected[1])));
    }
}
} // namespace
