/*
 * These tests pack known integers, floats and quaternions into bit vectors, check the chosen width
 * and the stored bytes, and unpack them again. Items follow each other from the lowest bit of each
 * byte upwards and may cross into the next byte. Integers get their width from the largest value
 * and floats from the caller, optionally adjusted to the range of the data, while a quaternion
 * takes 32 bits.
 */
#include "Runtime/Mesh/PackedBitVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Copies the packed bytes into a standard vector so that they can be compared with the lists in
// the tables.
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}
} // namespace

TEST(PackedBitVectorInt, WidthIsTheLargestValuesBitCount)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> values;
        int width;
        std::vector<uint8_t> bytes;
    };
    // At 2 bits each, 0, 1, 2, 3 give 0 + 4 + 32 + 192 = 0xE4. In the six-item case the first four
    // make 1 + 8 + 48 + 64 = 0x79 and the last two 2 + 12 = 0x0E. The value 2^24 needs bit 24,
    // hence 25 bits and a fourth byte.
    const Case cases[] = {
        {"0, 1, 2, 3", {0, 1, 2, 3}, 2, {0xE4}},
        {"five zeros", {0, 0, 0, 0, 0}, 0, {}},
        {"0xFFFFFFFF", {0xFFFFFFFFu}, 32, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"2^24", {16777216u}, 25, {0, 0, 0, 1}},
        {"1, 2, 3 across bytes", {1, 2, 3, 1, 2, 3}, 2, {0x79, 0x0E}},
        {"nothing", {}, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackedBitVectorInt packed;
        packed.Pack(c.values.data(), (int)c.values.size());
        EXPECT_EQ(c.width, packed.m_BitSize);
        EXPECT_EQ(c.values.size(), packed.m_NumItems);
        EXPECT_EQ(c.bytes, Bytes(packed.m_Data));
        // The 7s show that unpacking at width 0 really writes zeros instead of leaving the output
        // alone.
        std::vector<uint32_t> unpacked(c.values.size(), 7);
        packed.Unpack(unpacked.data());
        EXPECT_EQ(c.values, unpacked);
    }
}

TEST(PackedBitVectorInt, SixteenBitFormKeepsTheLowBits)
{
    const uint16_t values[] = {65535, 3, 0};
    PackedBitVectorInt packed;
    packed.PackUInt16(values, 3);
    EXPECT_EQ(16, packed.m_BitSize);
    // Three items of 16 bits take 6 bytes.
    EXPECT_EQ(6u, packed.m_Data.size());
    uint16_t out[3] = {};
    packed.UnpackUInt16(out);
    EXPECT_EQ(65535, out[0]);
    EXPECT_EQ(3, out[1]);
}

TEST(PackedBitVectorInt, ConsistencyComparesCountsWithBytes)
{
    PackedBitVectorInt packed;
    const uint32_t values[] = {0, 1, 2, 2, 1, 3};
    packed.Pack(values, 6);
    EXPECT_TRUE(packed.IsConsistent());
    packed.m_NumItems = 7; // 14 bits in 2 bytes
    // The check works in whole bytes: 12 and 14 bits both round up to 2. A count that is wrong by
    // so little is therefore not noticed, while 18 bits need a third byte and are.
    EXPECT_TRUE(packed.IsConsistent());
    packed.m_NumItems = 9; // 18 bits
    EXPECT_FALSE(packed.IsConsistent());
    packed.m_NumItems = 6;
    // An item has at most 32 bits, and 6 x 33 = 198 bits would need 25 bytes instead of 2.
    packed.m_BitSize = 33;
    EXPECT_FALSE(packed.IsConsistent());
}

TEST(PackedBitVectorFloat, QuantisesOverTheRange)
{
    const float values[] = {0.0f, 0.5f, 1.0f};
    PackedBitVectorFloat packed;
    packed.Pack(values, 1, sizeof(float), 3, 2, false);
    EXPECT_EQ(2, packed.m_BitSize);
    EXPECT_EQ(1.0f, packed.m_Range);
    EXPECT_EQ(0.0f, packed.m_Start);
    // 0, 1 (0.5 x 3 = 1.5 truncated) and 3.
    ASSERT_EQ(1u, packed.m_Data.size());
    // From the lowest bits up, 0 + (1 << 2) + (3 << 4) = 4 + 48 = 0x34.
    EXPECT_EQ(0x34, packed.m_Data[0]);
    float out[3];
    packed.Unpack(out, 1, sizeof(float));
    EXPECT_EQ(0.0f, out[0]);
    // Two bits give 3 steps over the range, and the truncated 0.5 comes back as step 1. The error
    // can thus approach a whole step, not half of one.
    EXPECT_FLOAT_EQ(1.0f / 3.0f, out[1]);
    EXPECT_EQ(1.0f, out[2]);
}

TEST(PackedBitVectorFloat, AdjustedWidthFollowsTheRange)
{
    struct Case
    {
        const char* name;
        float low, high;
        int width;
    };
    // The 16 bits asked for apply to a range of 1, and each doubling of the range adds one bit, so
    // 4 gives 18 and 0.5 gives 15. The result is clamped: 16 - 20 is raised to 1, and 16 + 40 is
    // cut to 32.
    const Case cases[] = {
        {"range 4", -2.0f, 2.0f, 18},    {"range 1", 0.0f, 1.0f, 16},          {"range 0.5", 0.25f, 0.75f, 15},
        {"range 2^-20", 0.0f, 1.0f / (1 << 20), 1}, {"range 2^40", 0.0f, 1099511627776.0f, 32},
        // A constant set packs at width 0 and unpacks as its value.
        {"range 0", 0.5f, 0.5f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float values[4] = {c.low, c.high, c.low, c.high};
        PackedBitVectorFloat packed;
        packed.Pack(values, 2, 2 * sizeof(float), 2, 16, true);
        EXPECT_EQ(c.width, packed.m_BitSize);
        EXPECT_TRUE(packed.IsConsistent());
        float out[4] = {-9, -9, -9, -9};
        packed.Unpack(out, 2, 2 * sizeof(float));
        EXPECT_EQ(c.low, out[0]);
        // At width 0 the number of steps, 2^0 - 1, is zero, and dividing 0 by it would give NaN.
        EXPECT_FALSE(std::isnan(out[1]));
    }
    const float constant[3] = {0.5f, 0.5f, 0.5f};
    PackedBitVectorFloat packed;
    packed.Pack(constant, 1, sizeof(float), 3, 16, true);
    EXPECT_TRUE(packed.m_Data.empty());
    float out[3];
    packed.Unpack(out, 1, sizeof(float));
    EXPECT_EQ(0.5f, out[2]);
}

TEST(PackedBitVectorFloat, ChunksAreReadAndWrittenAtTheirStride)
{
    // Two of every four floats, as the x and y of normals are packed.
    const float source[8] = {0.0f, 1.0f, 9.0f, 9.0f, 0.5f, 0.25f, 9.0f, 9.0f};
    PackedBitVectorFloat packed;
    packed.Pack(source, 2, 4 * sizeof(float), 2, 8, false);
    EXPECT_EQ(4u, packed.m_NumItems);
    // The 9s lie in the gaps between chunks. Had they been read, the range would be 9.
    EXPECT_EQ(1.0f, packed.m_Range);
    float out[8] = {};
    packed.Unpack(out, 2, 4 * sizeof(float));
    EXPECT_EQ(1.0f, out[1]);
    // Unpacking leaves the gaps alone too, so this element keeps its initial zero.
    EXPECT_EQ(0.0f, out[2]);
    EXPECT_NEAR(0.25f, out[5], 1.0f / 255);
    // From item 2 on, one chunk.
    float tail[2] = {};
    // The start is counted in items and not in chunks. Items 0 and 1 are the first pair, so item 2
    // is the 0.5 of the second.
    packed.Unpack(tail, 2, 2 * sizeof(float), 2, 1);
    EXPECT_NEAR(0.5f, tail[0], 1.0f / 255);
}

TEST(PackedBitVectorQuat, IdentityPacksAroundItsLargestComponent)
{
    const Quaternionf identity(0.0f, 0.0f, 0.0f, 1.0f);
    PackedBitVectorQuat packed;
    packed.Pack(&identity, 1);
    ASSERT_EQ(4u, packed.m_Data.size());
    // Putting the word together byte by byte, lowest first, keeps the check independent of the
    // byte order of the machine.
    uint32_t word = (uint32_t)packed.m_Data[0] | (uint32_t)packed.m_Data[1] << 8 | (uint32_t)packed.m_Data[2] << 16 |
                    (uint32_t)packed.m_Data[3] << 24;
    // Header 3 (w, positive); x in 9 bits as 255; y and z in 10 bits as 511.
    EXPECT_EQ(3u, word & 7u);
    // A zero lies in the middle of the range from -1 to 1, so it is stored as 0.5 x 511 = 255.5,
    // truncated to 255. The 10-bit fields get 511 from 511.5 in the same way.
    EXPECT_EQ(255u, (word >> 3) & 511u);
    EXPECT_EQ(511u, (word >> 12) & 1023u);
    EXPECT_EQ(511u, (word >> 22) & 1023u);
    Quaternionf out;
    packed.Unpack(&out);
    // Zero does not survive exactly: 255 / 511 x 2 - 1 is about -0.002, and 511 / 1023 x 2 - 1
    // about -0.001. The w was not stored; it follows from the unit length.
    EXPECT_NEAR(-0.002f, out.x, 0.0005f);
    EXPECT_NEAR(-0.001f, out.y, 0.0005f);
    EXPECT_NEAR(-0.001f, out.z, 0.0005f);
    EXPECT_NEAR(1.0f, out.w, 1e-5f);
}

TEST(PackedBitVectorQuat, SignAndLargestComponentSurviveTheRoundTrip)
{
    // The cases are a negative largest component, four components of equal size with a negative w,
    // and a tie between x and y.
    const Quaternionf rotations[3] = {{0.0f, -0.8f, 0.6f, 0.0f}, {0.5f, 0.5f, 0.5f, -0.5f}, {0.70710677f, 0.70710677f, 0, 0}};
    PackedBitVectorQuat packed;
    packed.Pack(rotations, 3);
    Quaternionf out[3];
    packed.Unpack(out);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // Components are compared one by one, so the negated quaternion would fail here although
        // it is the same rotation.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(rotations[i][k], out[i][k], 0.005f);
    }
}
