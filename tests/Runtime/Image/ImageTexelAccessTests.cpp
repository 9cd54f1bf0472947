/*
 * Checks reading, writing and bilinear sampling of single texels and rectangles, in plain formats
 * and in DXT blocks. Blocks are assembled bit by bit with DXT1Block and PutWord and first decoded
 * directly, which pins the palette rules. Later tests send such blocks through the texel,
 * rectangle and sampling functions, which must find the right block and agree with one another.
 * Refusals are observed through a LogCapture created before the call under test, with the exact
 * message or count compared, so message wording and the order of the checks are part of the tested
 * behaviour.
 */
#include "Runtime/Image/DXTDecompressor.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageTexelAccess.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Values for the integer wrap argument that the texel and sampling functions take.
const int kRepeat = 0;
const int kClamp = 1;

// Stores the low byte first, whatever the byte order of the host. The vector must already reach at
// + byteCount, since nothing here grows it.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        bytes[at + i] = uint8_t(word >> (8 * i));
}

// A DXT1 block: two 5-6-5 colours and 2-bit indices, texel i at bits 2i.
std::vector<uint8_t> DXT1Block(uint16_t colour0, uint16_t colour1, uint32_t indices)
{
    // The order of the two colours matters beyond their position: colour 0 above colour 1 selects
    // four opaque colours, anything else selects three plus transparent black.
    std::vector<uint8_t> block(8);
    PutWord(block, 0, colour0, 2);
    PutWord(block, 2, colour1, 2);
    PutWord(block, 4, indices, 4);
    return block;
}

ColorRGBA32 DecodedTexel(TextureFormat format, const std::vector<uint8_t>& block, int texel)
{
    // One block decodes to 16 texels of 4 bytes, row by row, so texel 5 is column 1 of row 1. The
    // block must hold 8 bytes for DXT1 and 16 for DXT3 or DXT5.
    uint8_t rgba[64];
    DecodeDXTBlock(format, block.data(), rgba);
    const uint8_t* p = rgba + texel * 4;
    return ColorRGBA32(p[0], p[1], p[2], p[3]);
}

::testing::AssertionResult ColorNear(const ColorRGBAf& expected, const ColorRGBAf& actual)
{
    // The tolerance absorbs float blending error but is far below one byte step, about 0.0039, so
    // a result off by one level still fails. The first differing channel is named.
    for (int c = 0; c < 4; ++c)
        if (std::fabs(expected[c] - actual[c]) > 1e-5f)
            return ::testing::AssertionFailure() << "channel " << c << ": " << expected[c] << " vs " << actual[c];
    return ::testing::AssertionSuccess();
}

// C++ remainders keep the sign of the dividend, so repeat has to lift negative ones: -5 % 4 is -1
// and becomes 3, while -8 % 4 is 0 and must stay 0, not become 4. Size 0 must give 0 without a
// division. The case near the lowest int leaves remainder -1 in 3, hence 2, and would expose
// arithmetic that overflows.
TEST(ImageTexelAccess, WrapRepeatsOrClamps)
{
    struct Case
    {
        int coordinate, size, wrap, expected;
    } cases[] = {{-1, 4, kRepeat, 3}, {-1, 4, kClamp, 0},  {-5, 4, kRepeat, 3}, {-8, 4, kRepeat, 0},
                 {9, 4, kRepeat, 1},  {9, 4, kClamp, 3},   {2, 0, kRepeat, 0},  {2, 0, kClamp, 0},
                 {3, 4, kClamp, 3},   {-2147483647, 3, kRepeat, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.coordinate << " in " << c.size << " wrap " << c.wrap);
        EXPECT_EQ(c.expected, WrapTexelCoordinate(c.coordinate, c.size, c.wrap));
    }
}

TEST(ImageTexelAccess, TexelReadsReorderEachFormatToRGBA)
{
    const uint8_t alpha[4] = {1, 2, 3, 4};
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 4), ReadImageTexel(alpha, 4, 1, kTexFormatAlpha8, kRepeat, 3, 0));
    // (-1, 0) is column 3 with repeat, column 0 with clamp.
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 4), ReadImageTexel(alpha, 4, 1, kTexFormatAlpha8, kRepeat, -1, 0));
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 1), ReadImageTexel(alpha, 4, 1, kTexFormatAlpha8, kClamp, -1, 0));
    const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ColorRGBA32(4, 5, 6, 255), ReadImageTexel(rgb, 2, 1, kTexFormatRGB24, kRepeat, 1, 0));
    const uint8_t four[4] = {1, 2, 3, 4};
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), ReadImageTexel(four, 1, 1, kTexFormatRGBA32, kRepeat, 0, 0));
    EXPECT_EQ(ColorRGBA32(2, 3, 4, 1), ReadImageTexel(four, 1, 1, kTexFormatARGB32, kRepeat, 0, 0));
    EXPECT_EQ(ColorRGBA32(3, 2, 1, 4), ReadImageTexel(four, 1, 1, kTexFormatBGRA32, kRepeat, 0, 0));

    LogCapture log;
    // An unsupported format gives opaque white and one message per read, so callers still receive
    // a usable colour.
    for (TextureFormat format : {kTexFormatRGB565, kTexFormatARGB4444, kTexFormatRGB24Variant, kTexFormatPVRTC_RGB4})
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), ReadImageTexel(four, 1, 1, format, kRepeat, 0, 0));
    EXPECT_EQ(4u, log.CountContaining(
                      "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"));
}

TEST(ImageTexelAccess, DXTBlocksDecodeTheirPalettes)
{
    // Red and blue, four-colour mode: indices 0, 1, 2, 3 in every row. The
    // thirds are 85 and 170 of 256 along the way (rounded down), the
    // midpoint of the three-colour mode rounds up.
    const std::vector<uint8_t> fourColours = DXT1Block(0xF800, 0x001F, 0xE4E4E4E4);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), DecodedTexel(kTexFormatDXT1, fourColours, 0));
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), DecodedTexel(kTexFormatDXT1, fourColours, 1));
    EXPECT_EQ(ColorRGBA32(170, 0, 84, 255), DecodedTexel(kTexFormatDXT1, fourColours, 2));
    EXPECT_EQ(ColorRGBA32(85, 0, 169, 255), DecodedTexel(kTexFormatDXT1, fourColours, 15));
    // Colour 0 not above colour 1: a midpoint and transparent black.
    const std::vector<uint8_t> threeColours = DXT1Block(0x001F, 0xF800, 0xE4E4E4E4);
    EXPECT_EQ(ColorRGBA32(128, 0, 128, 255), DecodedTexel(kTexFormatDXT1, threeColours, 2));
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 0), DecodedTexel(kTexFormatDXT1, threeColours, 3));

    // DXT3: explicit 4-bit alpha, texel i in nibble i; the colour half always has four colours.
    std::vector<uint8_t> dxt3(8, 0);
    dxt3[0] = 0x2F; // texel 0 alpha 0xF, texel 1 alpha 0x2
    // These colours stand in the order that gives DXT1 its three-colour mode. DXT3 must ignore
    // that order, so index 2 is a third of the way, (84, 0, 170), and not the midpoint 128.
    const std::vector<uint8_t> colours = DXT1Block(0x001F, 0xF800, 0xE4E4E4E4);
    dxt3.insert(dxt3.end(), colours.begin(), colours.end());
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), DecodedTexel(kTexFormatDXT3, dxt3, 0));
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 0x22), DecodedTexel(kTexFormatDXT3, dxt3, 1));
    EXPECT_EQ(ColorRGBA32(84, 0, 170, 0), DecodedTexel(kTexFormatDXT3, dxt3, 2));

    // DXT5: interpolated alpha, 3-bit codes; texels 0 to 7 take codes 0 to 7,
    // at weights of (code - 1) * 255 / 7 of 256.
    std::vector<uint8_t> dxt5(8, 0);
    dxt5[0] = 255;
    dxt5[1] = 0;
    // Codes are packed without regard to byte borders: texel 2 uses bits 6 to 8 and so straddles
    // the first two code bytes. Building one 64-bit number and then cutting it into six bytes
    // takes care of that. Texels 8 to 15 keep code 0.
    uint64_t codes = 0;
    for (int texel = 0; texel < 8; ++texel)
        codes |= uint64_t(texel) << (3 * texel);
    for (int i = 0; i < 6; ++i)
        dxt5[2 + i] = uint8_t(codes >> (8 * i));
    dxt5.insert(dxt5.end(), colours.begin(), colours.end());
    // Codes 0 and 1 are the endpoints themselves. Code 2 has weight 255 / 7 = 36 in integers, and
    // 255 * 36 / 256 = 35.9; the falling step rounds down to -36, which gives 219.
    const int eightAlphas[8] = {255, 0, 219, 183, 146, 110, 73, 37};
    for (int texel = 0; texel < 8; ++texel)
        EXPECT_EQ(eightAlphas[texel], DecodedTexel(kTexFormatDXT5, dxt5, texel).a) << texel;
    // Alpha 0 not above alpha 1: six values, then 0 and 255.
    dxt5[0] = 0;
    dxt5[1] = 255;
    // Here the weights step by 255 / 5 = 51, and code 2 gives 255 * 51 / 256 = 50.8, cut to 50.
    // Codes 6 and 7 are the fixed 0 and 255.
    const int sixAlphas[8] = {0, 255, 50, 101, 152, 203, 0, 255};
    for (int texel = 0; texel < 8; ++texel)
        EXPECT_EQ(sixAlphas[texel], DecodedTexel(kTexFormatDXT5, dxt5, texel).a) << texel;
}

TEST(ImageTexelAccess, DXTTexelsComeFromTheStoredBlockOfTheirRow)
{
    // 6 x 8: two blocks per row, as stored; each block a solid colour of its own.
    const uint16_t solid[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::vector<uint8_t> level;
    for (uint16_t colour : solid)
    {
        // With all indices 0 the block shows colour 0 alone, so a texel's colour tells which block
        // it was read from.
        std::vector<uint8_t> block = DXT1Block(colour, 0, 0);
        level.insert(level.end(), block.begin(), block.end());
    }
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), ReadImageTexel(level.data(), 6, 8, kTexFormatDXT1, kRepeat, 0, 0));
    // A width of 6 rounds up to two blocks, so column 5 lies in the second block, and row 4 starts
    // at the third.
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 255), ReadImageTexel(level.data(), 6, 8, kTexFormatDXT1, kRepeat, 5, 0));
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), ReadImageTexel(level.data(), 6, 8, kTexFormatDXT1, kRepeat, 1, 4));
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), ReadImageTexel(level.data(), 6, 8, kTexFormatDXT1, kRepeat, 5, 4));

    ColorRGBAf rectangle[4];
    // Starting at (3, 3), the 2 x 2 rectangle touches all four blocks with one texel each, and the
    // results come row by row.
    ASSERT_TRUE(ReadImageBlock(level.data(), 6, 8, kTexFormatDXT1, 3, 3, 2, 2, rectangle));
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), rectangle[0]);
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), rectangle[1]);
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), rectangle[2]);
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), rectangle[3]);
}

TEST(ImageTexelAccess, LargeDXTRectanglesMatchTheirTexels)
{
    // 32 x 32 DXT5: more scratch than the stack holds.
    std::vector<uint8_t> level(ImageByteSize(32, 32, kTexFormatDXT5));
    // The pattern repeats only after 256 bytes, or 16 blocks, which is two block rows of this
    // level. A read from the wrong column or the adjoining block row therefore meets other data.
    for (size_t i = 0; i < level.size(); ++i)
        level[i] = uint8_t(i * 131 + 7);
    std::vector<ColorRGBAf> all(32 * 32);
    ASSERT_TRUE(ReadImageBlock(level.data(), 32, 32, kTexFormatDXT5, 0, 0, 32, 32, all.data()));
    std::vector<ColorRGBAf> part(5 * 3);
    // Columns 13 to 17 cross the block border at 16 and rows 9 to 11 start inside a block, so the
    // copy has to handle partial blocks on its edges.
    ASSERT_TRUE(ReadImageBlock(level.data(), 32, 32, kTexFormatDXT5, 13, 9, 5, 3, part.data()));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            ColorRGBAf texel;
            texel.SetFromBytes(ReadImageTexel(level.data(), 32, 32, kTexFormatDXT5, kRepeat, x, y));
            ASSERT_EQ(texel, all[size_t(y) * 32 + x]) << x << ", " << y;
            if (x >= 13 && x < 18 && y >= 9 && y < 12)
            {
                ASSERT_EQ(texel, part[size_t(y - 9) * 5 + (x - 13)]) << x << ", " << y;
            }
        }
}

TEST(ImageTexelAccess, BilinearSamplesWithoutHalfTexelOffset)
{
    // 2 x 2 RGBA32: (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    EXPECT_TRUE(ColorNear(ColorRGBAf(1, 0, 0, 1), SampleImageBilinear(texels, 2, 2, kTexFormatRGBA32, kClamp, 0, 0)));
    // The position is u * width with no half texel taken off: 0.25 * 2 = 0.5 weighs all four
    // texels equally. At 0.5 the position is exactly 1, so the white texel alone counts.
    EXPECT_TRUE(ColorNear(ColorRGBAf(0.5f, 0.5f, 0.5f, 1),
                          SampleImageBilinear(texels, 2, 2, kTexFormatRGBA32, kClamp, 0.25f, 0.25f)));
    EXPECT_TRUE(ColorNear(ColorRGBAf(1, 1, 1, 1),
                          SampleImageBilinear(texels, 2, 2, kTexFormatRGBA32, kClamp, 0.5f, 0.5f)));
    // With repeat, u = 0.75 blends texel 1 and texel 0 half and half.
    EXPECT_TRUE(ColorNear(ColorRGBAf(0.5f, 0.5f, 0, 1),
                          SampleImageBilinear(texels, 2, 2, kTexFormatRGBA32, kRepeat, 0.75f, 0)));

    LogCapture log;
    // The count of two below means that a sample complains once, not once for each texel it would
    // blend.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), SampleImageBilinear(texels, 2, 2, kTexFormatETC_RGB4, kRepeat, 0, 0));
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), SampleImageBilinear(texels, 2, 2, kTexFormatARGB4444, kRepeat, 0, 0));
    EXPECT_EQ(2u, log.CountContaining("Unsupported texture format"));

    // DXT samples inside the image read a 2 x 2 rectangle, at the edge single texels.
    const std::vector<uint8_t> block = DXT1Block(0xF800, 0x001F, 0xE4E4E4E4);
    EXPECT_TRUE(ColorNear(ColorRGBAf(0.5f, 0, 0.5f, 1),
                          SampleImageBilinear(block.data(), 4, 4, kTexFormatDXT1, kClamp, 0.125f, 0)));
    // 0.875 * 4 = 3.5 lies between columns 3 and 4. Clamping turns column 4 back into 3, and
    // likewise for rows, so all four reads give the colour of index 3.
    EXPECT_TRUE(ColorNear(ColorRGBAf(85.0f / 255, 0, 169.0f / 255, 1),
                          SampleImageBilinear(block.data(), 4, 4, kTexFormatDXT1, kClamp, 0.875f, 0.875f)));
}

TEST(ImageTexelAccess, RectangleReadsNameTheLastFailingBound)
{
    uint8_t texels[4 * 4 * 4] = {};
    ColorRGBAf colors[32];
    struct Case
    {
        int x, y, width, height;
        const char* message;
    } cases[] = {
        {0, 0, 0, 1, "Width and height must be positive"},
        {-1, 0, 2, 2, "Texture rectangle is out of bounds (-1 < 0)"},
        {0, -2, 2, 2, "Texture rectangle is out of bounds (-2 < 0)"},
        // Left of the image and past its right edge: only the right edge is told.
        {-1, 0, 6, 1, "Texture rectangle is out of bounds (-1 + 6 > 4)"},
        {0, 3, 1, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture log;
        EXPECT_FALSE(ReadImageBlock(texels, 4, 4, kTexFormatRGBA32, c.x, c.y, c.width, c.height, colors));
        // A refused rectangle logs exactly one message even when two bounds fail, as with -1 and
        // width 6 in a 4-wide image.
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(c.message, log.Messages()[0]);
    }
    LogCapture log;
    EXPECT_FALSE(ReadImageBlock(texels, 4, 4, kTexFormatRGB565, 0, 0, 1, 1, colors));
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT"));
}

// Each case is refused with exactly one message, and the pixels are compared with a copy to show
// that refusal comes before any store. The 65536 x 65536 case also lies out of bounds, so its
// message shows that the array size is checked first. Its product is 2 to the power 32, which
// would wrap to 0 in 32 bits and seem to fit four colours.
TEST(ImageTexelAccess, WritesRefuseInTheirOrderAndKeepThePixels)
{
    std::vector<uint8_t> pixels(4 * 4 * 4, 9);
    const std::vector<uint8_t> before = pixels;
    const ColorRGBAf colors[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1),
                                  ColorRGBAf(1, 1, 1, 0)};
    struct Case
    {
        TextureFormat format;
        int x, y, width, height, arraySize;
        const char* message;
    } cases[] = {
        {kTexFormatDXT5, 0, 0, 2, 2, 4, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
        {kTexFormatRGBA32, 0, 0, 0, 2, 4, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 2, 2, 3, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 0, 0, 65536, 65536, 4, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 3, 0, 2, 2, 4, "Texture rectangle is out of bounds"},
        {kTexFormatRGBA32, 0, -1, 2, 2, 4, "Texture rectangle is out of bounds"},
        // BGRA32 reads work, writes do not.
        {kTexFormatBGRA32, 0, 0, 2, 2, 4, "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture log;
        EXPECT_FALSE(WriteImageBlock(pixels.data(), 4, 4, c.format, c.x, c.y, c.width, c.height, c.arraySize, colors));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(c.message, log.Messages()[0]);
        EXPECT_EQ(before, pixels);
    }
}

TEST(ImageTexelAccess, WritesStoreEachFormatsByteOrder)
{
    // Channels are rounded to the nearest byte: 0.5 * 255 = 127.5 becomes 128 and 0.25 * 255 =
    // 63.75 becomes 64.
    const ColorRGBAf colors[2] = {ColorRGBAf(1, 0.5f, 0, 0.25f), ColorRGBAf(0, 0, 1, 1)};
    struct Case
    {
        TextureFormat format;
        std::vector<uint8_t> expected;
    } cases[] = {
        {kTexFormatARGB32, {64, 255, 128, 0, 255, 0, 0, 255}},
        {kTexFormatRGBA32, {255, 128, 0, 64, 0, 0, 255, 255}},
        {kTexFormatRGB24, {255, 128, 0, 0, 0, 255}},
        {kTexFormatAlpha8, {64, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // The filler 7 occurs in none of the expected results, so a byte that was not written is
        // noticed.
        std::vector<uint8_t> pixels(c.expected.size(), 7);
        ASSERT_TRUE(WriteImageBlock(pixels.data(), 2, 1, c.format, 0, 0, 2, 1, 2, colors));
        EXPECT_EQ(c.expected, pixels);
        // Read back in the same order.
        ColorRGBAf read[2];
        ASSERT_TRUE(ReadImageBlock(pixels.data(), 2, 1, c.format, 0, 0, 2, 1, read));
        // The second colour has red 0, but Alpha8 stores no colour and reads back as white, so red
        // is 1 there.
        EXPECT_NEAR(c.format == kTexFormatAlpha8 ? 1.0f : 0.0f, read[1].r, 1e-6f);
    }

    // A single texel write wraps like the read.
    std::vector<uint8_t> rgb(2 * 2 * 3, 0);
    const ImageView view(2, 2, 6, kTexFormatRGB24, rgb.data());
    // Repeat turns (-1, 3) into (1, 1), at byte 1 * 6 + 1 * 3.
    WriteImageTexel(view, -1, 3, kRepeat, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(255, rgb[6 + 3]);
    // Clamp turns (5, -5) into (1, 0), so green is byte 3 + 1.
    WriteImageTexel(view, 5, -5, kClamp, ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(255, rgb[3 + 1]);
    LogCapture log;
    uint8_t bgra[4] = {};
    WriteImageTexel(ImageView(1, 1, 4, kTexFormatBGRA32, bgra), 0, 0, kRepeat, ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
    EXPECT_EQ(0, bgra[0]);
}
} // namespace
