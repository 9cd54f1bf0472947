#include "Platform/blitter/PixelBlitter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
BlitterPixelLayout Integer(int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    BlitterPixelLayout layout = {};
    layout.kind = kBlitterLayoutInteger;
    layout.bitsPerPixel = bits;
    layout.redMask = r;
    layout.greenMask = g;
    layout.blueMask = b;
    layout.alphaMask = a;
    return layout;
}

const BlitterPixelLayout kRGBA = Integer(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);

BlitterSurface Surface(std::vector<uint8_t>& pixels, int width, int height, int pitch, const BlitterPixelLayout& layout)
{
    return BlitterSurface{width, height, pitch, layout, pixels.data()};
}

TEST(PixelBlitter, NarrowChannelsWidenByBitReplication)
{
    // 3-3-2 bits: red 0b101, green 0b011, blue 0b10.
    std::vector<uint8_t> source = {0b10101110};
    std::vector<uint8_t> rgba(4, 0);
    const BlitterPixelLayout rgb332 = Integer(8, 0xE0, 0x1C, 0x03, 0);
    ASSERT_EQ(kBlitterDone, BlitSurface(Surface(source, 1, 1, 1, rgb332), Surface(rgba, 1, 1, 4, kRGBA), kBlitterNoScale));
    EXPECT_EQ((std::vector<uint8_t>{0b10110110, 0b01101101, 0b10101010, 255}), rgba);
    // Back to 3-3-2 gives the same bits.
    std::vector<uint8_t> back = {0};
    BlitSurface(Surface(rgba, 1, 1, 4, kRGBA), Surface(back, 1, 1, 1, rgb332), kBlitterNoScale);
    EXPECT_EQ(source, back);
}

// Whole-byte layouts convert byte for byte: a channel the source lacks is
// 255, a byte no channel covers 0.
TEST(PixelBlitter, WholeByteLayoutsMoveTheirBytes)
{
    const BlitterPixelLayout argb = Integer(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF);
    const BlitterPixelLayout rgb = Integer(24, 0xFF, 0xFF00, 0xFF0000, 0);
    const BlitterPixelLayout rgbx = Integer(32, 0xFF, 0xFF00, 0xFF0000, 0);
    const BlitterPixelLayout alpha = Integer(8, 0, 0, 0, 0xFF);
    struct Case
    {
        const char* what;
        BlitterPixelLayout from, to;
        std::vector<uint8_t> source, expected;
    };
    const Case cases[] = {
        {"ARGB to RGBA", argb, kRGBA, {1, 2, 3, 4, 5, 6, 7, 8}, {2, 3, 4, 1, 6, 7, 8, 5}},
        {"RGBA to ARGB", kRGBA, argb, {2, 3, 4, 1, 6, 7, 8, 5}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"RGB to RGBA", rgb, kRGBA, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"RGBA to RGB", kRGBA, rgb, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 5, 6, 7}},
        {"RGBA to RGBX", kRGBA, rgbx, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 0, 5, 6, 7, 0}},
        {"alpha to ARGB", alpha, argb, {9, 10}, {9, 255, 255, 255, 10, 255, 255, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> source = c.source;
        std::vector<uint8_t> destination(c.expected.size(), 77);
        const int fromBytes = c.from.bitsPerPixel / 8, toBytes = c.to.bitsPerPixel / 8;
        ASSERT_EQ(kBlitterDone, BlitSurface(Surface(source, 2, 1, 2 * fromBytes, c.from),
                                            Surface(destination, 2, 1, 2 * toBytes, c.to), kBlitterNoScale));
        EXPECT_EQ(c.expected, destination);
    }
    // In place: the same pixels swizzled, and RGB widened to RGBA over its own bytes.
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    BlitSurface(Surface(pixels, 2, 1, 8, argb), Surface(pixels, 2, 1, 8, kRGBA), kBlitterNoScale);
    EXPECT_EQ((std::vector<uint8_t>{2, 3, 4, 1, 6, 7, 8, 5}), pixels);
    std::vector<uint8_t> widened = {1, 2, 3, 4, 5, 6, 0, 0};
    BlitSurface(Surface(widened, 2, 1, 8, rgb), Surface(widened, 2, 1, 8, kRGBA), kBlitterNoScale);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}), widened);
    // Three-byte pixels reversed in their own place read each pixel whole first.
    std::vector<uint8_t> reversed = {1, 2, 3, 4, 5, 6};
    BlitSurface(Surface(reversed, 2, 1, 6, rgb), Surface(reversed, 2, 1, 6, Integer(24, 0xFF0000, 0xFF00, 0xFF, 0)),
                kBlitterNoScale);
    EXPECT_EQ((std::vector<uint8_t>{3, 2, 1, 6, 5, 4}), reversed);
}

// Pixels whose bytes only turn round the word go four at a time, then one
// by one: a row of 7 takes both paths, apart and in place.
TEST(PixelBlitter, TurnedBytesOfLongRows)
{
    struct Case
    {
        const char* what;
        BlitterPixelLayout from;
        int turn; // destination byte k holds source byte (k + turn) % 4
    };
    const Case cases[] = {
        {"ARGB to RGBA", Integer(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF), 1},
        {"BARG to RGBA", Integer(32, 0xFF0000, 0xFF000000, 0xFF, 0xFF00), 2},
        {"GBAR to RGBA", Integer(32, 0xFF000000, 0xFF, 0xFF00, 0xFF0000), 3},
        {"RGBA to RGBA", kRGBA, 0},
    };
    const int kWidth = 7;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> source(kWidth * 4), expected(kWidth * 4);
        for (int i = 0; i < kWidth * 4; ++i)
            source[size_t(i)] = uint8_t(10 + i);
        for (int pixel = 0; pixel < kWidth; ++pixel)
            for (int k = 0; k < 4; ++k)
                expected[size_t(pixel * 4 + k)] = source[size_t(pixel * 4 + (k + c.turn) % 4)];
        std::vector<uint8_t> destination(kWidth * 4, 77);
        ASSERT_EQ(kBlitterDone, BlitSurface(Surface(source, kWidth, 1, kWidth * 4, c.from),
                                            Surface(destination, kWidth, 1, kWidth * 4, kRGBA), kBlitterNoScale));
        EXPECT_EQ(expected, destination);
        std::vector<uint8_t> pixels = source;
        BlitSurface(Surface(pixels, kWidth, 1, kWidth * 4, c.from), Surface(pixels, kWidth, 1, kWidth * 4, kRGBA),
                    kBlitterNoScale);
        EXPECT_EQ(expected, pixels);
    }
}

TEST(PixelBlitter, RowsFollowEachSurfacesPitch)
{
    // Two rows of 2 RGBA texels with 4 bytes of padding each, into an 8-bit
    // alpha surface with a pitch of 3.
    std::vector<uint8_t> source = {0, 0, 0, 1, 0, 0, 0, 2, 9, 9, 9, 9, 0, 0, 0, 3, 0, 0, 0, 4, 9, 9, 9, 9};
    std::vector<uint8_t> alpha(6, 7);
    BlitSurface(Surface(source, 2, 2, 12, kRGBA), Surface(alpha, 2, 2, 3, Integer(8, 0, 0, 0, 0xFF)), kBlitterNoScale);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 7, 3, 4, 7}), alpha);
}

TEST(PixelBlitter, RefusalsCopyNothing)
{
    std::vector<uint8_t> a(16, 1), b(16, 2);
    BlitterPixelLayout floats = {};
    floats.kind = kBlitterLayoutFloat;
    floats.bitsPerPixel = 128;
    EXPECT_EQ(kBlitterFloatRefused, BlitSurface(Surface(a, 1, 1, 16, floats), Surface(b, 1, 1, 16, kRGBA), kBlitterNoScale));
    EXPECT_EQ(kBlitterFloatRefused, BlitSurface(Surface(a, 1, 1, 4, kRGBA), Surface(b, 1, 1, 16, floats), kBlitterScaleLinear));
    EXPECT_EQ(kBlitterLayoutRefused,
              BlitSurface(Surface(a, 1, 1, 4, BlitterPixelLayout{}), Surface(b, 1, 1, 4, kRGBA), kBlitterNoScale));
    // A channel of two runs of bits, and one outside the pixel.
    EXPECT_EQ(kBlitterLayoutRefused, BlitSurface(Surface(a, 1, 1, 2, Integer(16, 0x0F0F, 0, 0, 0)),
                                                 Surface(b, 1, 1, 4, kRGBA), kBlitterNoScale));
    EXPECT_EQ(kBlitterLayoutRefused, BlitSurface(Surface(a, 1, 1, 2, Integer(16, 0x10000, 0, 0, 0)),
                                                 Surface(b, 1, 1, 4, kRGBA), kBlitterNoScale));
    EXPECT_EQ(std::vector<uint8_t>(16, 2), b);
    // Surfaces of no pixels are done at once.
    EXPECT_EQ(kBlitterDone, BlitSurface(Surface(a, 0, 1, 4, kRGBA), Surface(b, 1, 1, 4, kRGBA), kBlitterScaleNearest));
    EXPECT_EQ(std::vector<uint8_t>(16, 2), b);
}

TEST(PixelBlitter, LinearShrinkAndNearestGrowAreWholeDestinationRescales)
{
    // 3 x 1 to 2 x 1, shrinking: positions (i + 0.5) * 1.5 - 0.5 = 0.25 and 1.75.
    std::vector<uint8_t> row = {0, 100, 200};
    std::vector<uint8_t> two(2, 0);
    const BlitterPixelLayout alpha = Integer(8, 0, 0, 0, 0xFF);
    BlitSurface(Surface(row, 3, 1, 3, alpha), Surface(two, 2, 1, 2, alpha), kBlitterScaleLinear);
    EXPECT_EQ((std::vector<uint8_t>{25, 175}), two);
    // 1 x 2 to 3 x 4, nearest: every column the same, rows 0, 0, 1, 1.
    std::vector<uint8_t> column = {10, 20};
    std::vector<uint8_t> grown(12, 0);
    BlitSurface(Surface(column, 1, 2, 1, alpha), Surface(grown, 3, 4, 3, alpha), kBlitterScaleNearest);
    EXPECT_EQ((std::vector<uint8_t>{10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20, 20}), grown);
}
} // namespace
