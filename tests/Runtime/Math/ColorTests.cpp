/*
 * Checks the conversion between float and byte colours, the packing of four bytes into one
 * integer, and the blend of two byte colours. The blend is compared with a plain integer formula
 * over a grid of colours and weights.
 */
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace
{
TEST(Color, FloatToBytesClampsAndRounds)
{
    struct Case
    {
        float value;
        uint8_t expected;
    };
    // Values are scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.001 gives 0.255 and so
    // 0, 0.002 gives 0.51 and so 1. Out of range input is clamped, and NaN must end as 0.
    const Case cases[] = {{0.0f, 0}, {0.5f, 128}, {1.0f, 255}, {-1.0f, 0}, {2.0f, 255}, {0.001f, 0}, {0.002f, 1},
                          {std::numeric_limits<float>::quiet_NaN(), 0}, {-std::numeric_limits<float>::infinity(), 0},
                          {std::numeric_limits<float>::infinity(), 255}};
    for (const Case& c : cases)
    {
        ColorRGBA32 color(ColorRGBAf(c.value, c.value, c.value, c.value));
        EXPECT_EQ(c.expected, color.r) << c.value;
        EXPECT_EQ(c.expected, color.a) << c.value;
    }

    ColorRGBAf back;
    back.SetFromBytes(ColorRGBA32(0, 51, 255, 128));
    EXPECT_EQ(ColorRGBAf(0.0f, 0.2f, 1.0f, 128 / 255.0f), back);
}

TEST(Color, BytesInMemoryOrder)
{
    ColorRGBA32 c(1, 2, 3, 4);
    // Red comes first in memory, which makes it the lowest byte of the integer on a little-endian
    // machine.
    EXPECT_EQ(0x04030201u, c.AsUInt32());
    EXPECT_EQ(c, ColorRGBA32::FromUInt32(0x04030201u));
}

TEST(Color, LerpBytesWithinOneUnit)
{
    // The steps 15, 17 and 5 all divide 255, so each loop reaches both 0 and 255.
    for (int from = 0; from < 256; from += 15)
        for (int to = 0; to < 256; to += 17)
            for (int weight = 0; weight < 256; weight += 5)
            {
                ColorRGBA32 a(uint8_t(from), uint8_t(255 - from), uint8_t(to), uint8_t(from));
                ColorRGBA32 b(uint8_t(to), uint8_t(from), uint8_t(255 - to), uint8_t(255 - to));
                ColorRGBA32 result = ColorRGBA32::LerpBytes(a, b, weight);
                // Walking on from r relies on the four channels being adjacent bytes.
                const uint8_t* ra = &a.r;
                const uint8_t* rb = &b.r;
                const uint8_t* rr = &result.r;
                for (int channel = 0; channel < 4; ++channel)
                {
                    // The weight counts in 256ths, so 255 falls just short of the second colour:
                    // from 0 to 255 it gives 255 * 255 / 256 = 254. Integer division drops the
                    // fraction, hence the allowed difference of one.
                    int exact = ra[channel] + (rb[channel] - ra[channel]) * weight / 256;
                    ASSERT_LE(std::abs(exact - rr[channel]), 1)
                        << "channel " << channel << " from " << +ra[channel] << " to " << +rb[channel]
                        << " weight " << weight;
                }
            }

    ColorRGBA32 a(10, 200, 30, 40), b(250, 0, 90, 255);
    // Weight 0 has no such leeway and must return the first colour unchanged.
    EXPECT_EQ(a, ColorRGBA32::LerpBytes(a, b, 0));
}
}
