// The vertex-stream transform: table entries against the generic loop, the
// layouts that take the generic loop, and the arithmetic of both.
#include "Runtime/MeshSkinning/VertexStreamTransform.h"

#include "Runtime/Math/Rand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace
{
// Bytes per channel, indexed by the channel's bit in the mask. All six add up to 60.
const int kSizes[6] = {12, 12, 4, 8, 8, 16}; // position, normal, colour, uv0, uv1, tangent

// A single interleaved stream of the channels in a mask (bit 0 position ...
// bit 5 tangent), random values.
struct Stream
{
    uint32_t mask;
    int stride = 0;
    // Byte offset of each channel within a vertex, or -1 where the mask leaves it out.
    int offsets[6];
    int vertexCount;
    std::vector<uint8_t> bytes;

    Stream(uint32_t channels, int count, uint32_t seed) : mask(channels), vertexCount(count)
    {
        for (int c = 0; c < 6; ++c)
        {
            // The offset is the stride so far, so it has to be taken before the stride grows. Mask
            // 9 puts position at 0 and uv0 at 12, with a stride of 20.
            offsets[c] = (mask >> c) & 1 ? stride : -1;
            stride += (mask >> c) & 1 ? kSizes[c] : 0;
        }
        Rand rand(seed);
        bytes.resize((size_t)stride * count);
        for (int v = 0; v < count; ++v)
            for (int c = 0; c < 6; ++c)
            {
                if (offsets[c] < 0)
                    continue;
                uint8_t* p = &bytes[(size_t)v * stride + offsets[c]];
                // The colour is four separate bytes; the other channels are filled with floats.
                if (c == 2)
                {
                    for (int b = 0; b < 4; ++b)
                        p[b] = (uint8_t)rand.Get();
                    continue;
                }
                for (int f = 0; f < kSizes[c] / 4; ++f)
                {
                    float value = RandomInRange(rand, -5.0f, 5.0f);
                    std::memcpy(p + 4 * f, &value, 4);
                }
            }
    }

    // An absent channel is passed as null, which is how the transform learns that the stream lacks
    // it.
    const void* Channel(int c) const { return offsets[c] < 0 ? nullptr : bytes.data() + offsets[c]; }
    int PackedStride() const { return stride; }

    // Runs one path into a fresh buffer. A negative count means all vertices.
    std::vector<uint8_t> Transform(const Matrix4x4f& m, bool generic, int count = -1) const
    {
        count = count < 0 ? vertexCount : count;
        // The buffer is sized for the full vertex count plus 32 bytes even when fewer are
        // transformed, so writes past the requested vertices land in the fill pattern and can be
        // seen.
        std::vector<uint8_t> out((size_t)PackedStride() * vertexCount + 32, 0xCD);
        if (generic)
            TransformVertexStreamGeneric(Channel(0), Channel(1), Channel(2), Channel(3), Channel(4), Channel(5),
                                         out.data(), m, count, stride);
        else
            TransformVertexStream(Channel(0), Channel(1), Channel(2), Channel(3), Channel(4), Channel(5), out.data(),
                                  m, count, stride);
        return out;
    }
};

// All 16 elements are random, so the result depends on each element a path reads.
Matrix4x4f RandomMatrix(uint32_t seed)
{
    Rand rand(seed);
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = RandomInRange(rand, -2.0f, 2.0f);
    return m;
}

float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float f;
    std::memcpy(&f, &bytes[offset], sizeof(f));
    return f;
}

// Builds the channel mask for a stream. Position is bit 0 and is set in any case; normal, uv0 and
// tangent together give 1 + 2 + 8 + 32 = 43.
uint32_t Mask(bool normal, bool color, bool uv0, bool uv1, bool tangent)
{
    return 1u | (normal ? 2u : 0u) | (color ? 4u : 0u) | (uv0 ? 8u : 0u) | (uv1 ? 16u : 0u) | (tangent ? 32u : 0u);
}

TEST(VertexStreamTransform, EveryTableEntryMatchesTheGenericLoop)
{
    const Matrix4x4f m = RandomMatrix(1);
    // uv0 alone and uv1 alone share an entry: 21 channel sets, 18 entries.
    std::set<int> entriesSeen;
    // Steps of two leave bit 0 clear, so the loop visits the 32 combinations of the five optional
    // channels, and position is added below.
    for (uint32_t extra = 0; extra < 64; extra += 2)
    {
        const uint32_t mask = 1u | extra;
        const bool normal = mask & 2, color = mask & 4, uv0 = mask & 8, uv1 = mask & 16, tangent = mask & 32;
        const int entry = SelectVertexStreamKernel(normal, color, uv0, uv1, tangent);
        // A negative entry means no kernel exists for the set, and there is nothing to compare
        // with the generic loop.
        if (entry < 0)
            continue;
        entriesSeen.insert(entry);
        SCOPED_TRACE(mask);
        // The mask also serves as the seed, so each channel set gets data of its own that stays
        // the same between runs.
        Stream stream(mask, 9, mask);
        const std::vector<uint8_t> kernel = stream.Transform(m, false);
        const std::vector<uint8_t> generic = stream.Transform(m, true);
        const int stride = stream.PackedStride();
        for (int v = 0; v < stream.vertexCount; ++v)
        {
            const size_t start = (size_t)v * stride;
            // The kernels add the translation first: the last bit may differ.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(FloatAt(generic, start + 4 * k), FloatAt(kernel, start + 4 * k),
                            2e-6f * (std::fabs(FloatAt(generic, start + 4 * k)) + 1.0f));
            // Normals, copied channels and tangents bit for bit.
            EXPECT_EQ(0, std::memcmp(&kernel[start + 12], &generic[start + 12], stride - 12)) << "vertex " << v;
        }
        // Nothing past the packed vertices.
        for (size_t b = (size_t)stride * stream.vertexCount; b < kernel.size(); ++b)
            ASSERT_EQ(0xCD, kernel[b]);
    }
    // Eighteen distinct integers with lowest 0 and highest 17 can only be the full range, so no
    // table entry went untested.
    EXPECT_EQ(18u, entriesSeen.size());
    EXPECT_EQ(0, *entriesSeen.begin());
    EXPECT_EQ(17, *entriesSeen.rbegin());
}

TEST(VertexStreamTransform, EntriesFollowGroupAndCopiedWords)
{
    EXPECT_EQ(0, SelectVertexStreamKernel(false, false, false, false, false));
    EXPECT_EQ(17, SelectVertexStreamKernel(true, true, true, true, true));
    // Entries come in groups of six: position alone from 0, with a normal from 6, with a tangent
    // as well from 12. Within a group the index is the number of copied 4-byte words, so uv0 adds
    // 2 and colour adds 1. All channels give 12 + 1 + 2 + 2 = 17.
    EXPECT_EQ(6 + 2, SelectVertexStreamKernel(true, false, true, false, false));
    EXPECT_EQ(12 + 1, SelectVertexStreamKernel(true, true, false, false, true));
    // Colour and uv1 without uv0 are not contiguous; a tangent needs a normal.
    EXPECT_EQ(-1, SelectVertexStreamKernel(true, true, false, true, false));
    EXPECT_EQ(-1, SelectVertexStreamKernel(false, false, true, false, true));

    // All six channels pack at 60 bytes a vertex, position only at 12.
    const Matrix4x4f identity = Matrix4x4f::identity;
    for (uint32_t mask : {0x3Fu, 0x01u})
    {
        Stream stream(mask, 3, 2);
        const std::vector<uint8_t> out = stream.Transform(identity, false);
        EXPECT_EQ(mask == 0x3F ? 60 : 12, stream.PackedStride());
        // An identity matrix copies ordinary values unchanged.
        EXPECT_EQ(0, std::memcmp(out.data(), stream.bytes.data(), stream.bytes.size()));
        // The first byte after the last vertex still holds the fill.
        EXPECT_EQ(0xCD, out[stream.bytes.size()]);
    }
}

TEST(VertexStreamTransform, KernelsAddTheTranslationFirstAndTheGenericLoopLast)
{
    // col0 x and col1 y are 2^-24 each, the translation 1: 1 + 2^-24 rounds
    // back to 1 twice, while 2^-24 + 2^-24 + 1 keeps 2^-23.
    Matrix4x4f m = Matrix4x4f::identity;
    m.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
    // This element feeds y into the output x, which becomes x + y + 1.
    m.Get(0, 1) = 1.0f;
    // Floats just above 1 are 2^-23 apart, so 2^-24 is exactly half a step and the tie rounds to
    // the even neighbour, 1. Added together first, the two halves make a whole step that survives.
    const float tiny = std::ldexp(1.0f, -24);
    Stream stream(Mask(false, false, false, false, false), 1, 1);
    const float position[3] = {tiny, tiny, 0.0f};
    std::memcpy(stream.bytes.data(), position, sizeof(position));
    EXPECT_EQ(1.0f, FloatAt(stream.Transform(m, false), 0));
    EXPECT_EQ(1.0f + std::ldexp(1.0f, -23), FloatAt(stream.Transform(m, true), 0));
}

TEST(VertexStreamTransform, GenericLayoutsPackTheChannelsTheyHave)
{
    Matrix4x4f move;
    move.SetTranslate(Vector3f(10, 20, 30));

    // Position, colour and uv1 without uv0: 24 bytes a vertex.
    Stream gap(Mask(false, true, false, true, false), 4, 5);
    ASSERT_EQ(24, gap.PackedStride());
    std::vector<uint8_t> out = gap.Transform(move, false);
    for (int v = 0; v < 4; ++v)
    {
        const size_t at = (size_t)v * 24;
        // Exact equality holds because the generic loop adds the translation last: the other terms
        // leave x as it was, and x + 10 rounds the same way on both sides.
        EXPECT_EQ(FloatAt(gap.bytes, at) + 10.0f, FloatAt(out, at));
        EXPECT_EQ(FloatAt(gap.bytes, at + 8) + 30.0f, FloatAt(out, at + 8));
        EXPECT_EQ(0, std::memcmp(&out[at + 12], &gap.bytes[at + 12], 12)) << "colour and uv1 copied";
    }
    EXPECT_EQ(0xCD, out[4 * 24]);

    // A tangent without a normal: position, the copied channels, the tangent.
    Stream tangent(Mask(false, false, true, false, true), 3, 6);
    ASSERT_EQ(36, tangent.PackedStride());
    out = tangent.Transform(move, false);
    for (int v = 0; v < 3; ++v)
    {
        const size_t at = (size_t)v * 36;
        EXPECT_EQ(FloatAt(tangent.bytes, at + 4) + 20.0f, FloatAt(out, at + 4));
        EXPECT_EQ(0, std::memcmp(&out[at + 12], &tangent.bytes[at + 12], 8 + 16)) << "translation leaves directions";
    }
}

TEST(VertexStreamTransform, NormalsAreNotRenormalised)
{
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 2));
    Stream stream(Mask(true, false, true, false, true), 2, 3);
    // A vector of length 1. Doubled, it is (0, 1.2, 1.6), whose length is 2; a path that
    // renormalised would give 1.
    const float normal[3] = {0.0f, 0.6f, 0.8f};
    for (int v = 0; v < 2; ++v)
        std::memcpy(&stream.bytes[(size_t)v * stream.stride + 12], normal, sizeof(normal));
    for (bool generic : {false, true})
    {
        const std::vector<uint8_t> out = stream.Transform(scale, generic);
        for (int v = 0; v < 2; ++v)
        {
            const size_t at = (size_t)v * stream.PackedStride() + 12;
            const float x = FloatAt(out, at), y = FloatAt(out, at + 4), z = FloatAt(out, at + 8);
            EXPECT_FLOAT_EQ(2.0f, std::sqrt(x * x + y * y + z * z));
        }
    }
}

TEST(VertexStreamTransform, NoVerticesWriteNothing)
{
    Stream stream(0x3F, 2, 4);
    // The stream has two vertices and valid channel pointers, so the count of 0 alone must stop
    // the work. The whole buffer of 2 x 60 + 32 = 152 bytes is then compared with the fill.
    const std::vector<uint8_t> out = stream.Transform(RandomMatrix(2), false, 0);
    EXPECT_EQ(std::vector<uint8_t>(out.size(), 0xCD), out);
}
} // namespace
