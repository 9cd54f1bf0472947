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
