// Hand-made PVRTC blocks; every expected pixel is worked out from the
// decoder's rules in the comments.

#include "Runtime/Image/PVRTCDecompressor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Rgba
{
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
std::ostream& operator<<(std::ostream& os, const Rgba& p)
{
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// Colour word: colour B in the high half, colour A in the low half (bit 0 the mode).
// Opaque A red 31 (0xFC00), opaque B blue 31 (0x801F).
const uint32_t kRedBlue = 0x801FFC00;
// Modulation values 0, 1, 2, 3 across every row of a 4-bit block.
const uint32_t kRampModulation = 0xE4E4E4E4;

void AppendBlock(std::vector<uint8_t>& level, uint32_t modulation, uint32_t colours)
{
    for (uint32_t word : {modulation, colours})
        for (int i = 0; i < 4; ++i)
            level.push_back(uint8_t(word >> (8 * i)));
}

std::vector<uint8_t> UniformLevel(int blocks, uint32_t modulation, uint32_t colours)
{
    std::vector<uint8_t> level;
    for (int i = 0; i < blocks; ++i)
        AppendBlock(level, modulation, colours);
    return level;
}

std::vector<Rgba> Decode(TextureFormat format, int width, int height, const std::vector<uint8_t>& level)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0xAB);
    EXPECT_TRUE(DecompressNativeFormat(format, width, height, level.data(), width, height, rgba.data()));
    std::vector<Rgba> pixels;
    for (size_t i = 0; i < rgba.size(); i += 4)
        pixels.push_back({rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]});
    return pixels;
}

TEST(PVRTCDecompressor, OpaqueColoursBlendByTheStandardWeights)
{
    // Weights 0, 3, 5, 8 eighths of B: red (255 * 8 - w * 255) >> 3, blue (w * 255) >> 3.
    const Rgba expected[4] = {{255, 0, 0, 255}, {159, 0, 95, 255}, {95, 0, 159, 255}, {0, 0, 255, 255}};
    const std::vector<Rgba> pixels = Decode(kTexFormatPVRTC_RGB4, 8, 8, UniformLevel(4, kRampModulation, kRedBlue));
    ASSERT_EQ(64u, pixels.size());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(expected[x % 4], pixels[size_t(y) * 8 + x]) << x << ", " << y;
    // The RGBA variant decodes alike.
    EXPECT_EQ(pixels, Decode(kTexFormatPVRTC_RGBA4, 8, 8, UniformLevel(4, kRampModulation, kRedBlue)));
}

TEST(PVRTCDecompressor, TranslucentColoursExpandTheirShorterChannels)
{
    // A = 0x7F00: alpha 7 -> 14 (4 bits) -> 238, red 15 -> 31 -> 255, no green or blue.
    // B = 0x000F: blue 15 -> 31 -> 255, alpha 0.
    const uint32_t colours = 0x000F7F00;
    // Alpha (238 * 8 + w * (0 - 238)) >> 3 for w = 0, 3, 5, 8.
    const Rgba expected[4] = {{255, 0, 0, 238}, {159, 0, 95, 148}, {95, 0, 159, 89}, {0, 0, 255, 0}};
    const std::vector<Rgba> pixels = Decode(kTexFormatPVRTC_RGBA4, 8, 8, UniformLevel(4, kRampModulation, colours));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(expected[x % 4], pixels[size_t(5) * 8 + x]) << x;
}

TEST(PVRTCDecompressor, PunchThroughModeMakesValueTwoTransparent)
{
    // Mode bit set: weights 0, 4, 4, 8, and value 2 clears alpha whatever the colours.
    const Rgba expected[4] = {{255, 0, 0, 255}, {127, 0, 127, 255}, {127, 0, 127, 0}, {0, 0, 255, 255}};
    const std::vector<Rgba> pixels = Decode(kTexFormatPVRTC_RGB4, 8, 8, UniformLevel(4, kRampModulation, kRedBlue | 1));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(expected[x % 4], pixels[size_t(2) * 8 + x]) << x;
}

TEST(PVRTCDecompressor, TwoBitDirectModulationTakesOneBitPerTexel)
{
    // Mode bit clear: bit i of the modulation word is texel i of the 8 x 4 block,
    // set bits (the odd columns here) give B, clear ones A.
    const std::vector<Rgba> pixels = Decode(kTexFormatPVRTC_RGB2, 16, 8, UniformLevel(4, 0xAAAAAAAA, kRedBlue));
    ASSERT_EQ(128u, pixels.size());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(x % 2 == 1 ? (Rgba{0, 0, 255, 255}) : (Rgba{255, 0, 0, 255}), pixels[size_t(y) * 16 + x])
                << x << ", " << y;
}

TEST(PVRTCDecompressor, TwoBitInterpolatedModulationFillsTheCheckerboard)
{
    // Stored values on the texels of even parity: 3 in rows 0 and 2, 0 in rows
    // 1 and 3 (words 0x00FF00FF after the bit fix-ups). The others take their
    // neighbours: left and right differ from up and down, so each mode shows.
    const Rgba red = {255, 0, 0, 255}, blue = {0, 0, 255, 255}, half = {127, 0, 127, 255};
    struct Case
    {
        const char* name;
        uint32_t modulation;
        Rgba oddInEvenRow; // left/right weight 8, up/down weight 0
        Rgba oddInOddRow;  // left/right weight 0, up/down weight 8
    } cases[] = {
        // Bit 0 clear: all four neighbours, (0 + 0 + 8 + 8 + 2) / 4 = 4.
        {"both directions", 0x00FF00FE, half, half},
        // Bit 0 set, bit 20 clear: left and right (bit 20 then takes bit 21).
        {"horizontal", 0x00EF00FF, blue, red},
        // Bits 0 and 20 set: up and down.
        {"vertical", 0x00FF00FF, red, blue},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Rgba> pixels = Decode(kTexFormatPVRTC_RGBA2, 16, 8, UniformLevel(4, c.modulation, kRedBlue | 1));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const bool evenParity = ((x ^ y) & 1) == 0;
                const bool evenRow = y % 2 == 0;
                Rgba expected = evenParity ? (evenRow ? blue : red) : (evenRow ? c.oddInEvenRow : c.oddInOddRow);
                ASSERT_EQ(expected, pixels[size_t(y) * 16 + x]) << x << ", " << y;
            }
    }
}

TEST(PVRTCDecompressor, EightByEightNeighbourhoodsWrapAroundTheEdges)
{
    // Four blocks, stored in the order (0, 0), (0, 1), (1, 0), (1, 1), with
    // 5-bit reds 0, 16, 8 and 24 in colour A and modulation 0 (colour A only).
    std::vector<uint8_t> level;
    for (uint32_t red : {0u, 16u, 8u, 24u})
        AppendBlock(level, 0, 0x8000u << 16 | 0x8000u | red << 10);
    const std::vector<Rgba> pixels = Decode(kTexFormatPVRTC_RGB4, 8, 8, level);
    struct Case
    {
        int x, y, red;
    } cases[] = {
        // (0, 0) sits between all four blocks (wrapped): the mean 12 -> 96 + 3.
        {0, 0, 99},
        {4, 4, 99},
        // (2, 2) and (6, 6) are block centres: 0 and 24 * 8 + 6.
        {2, 2, 0},
        {6, 6, 198},
        // (0, 2) between blocks (1, 0) and (0, 0) across the left edge: mean 4 -> 32 + 1.
        {0, 2, 33},
    };
    for (const Case& c : cases)
        EXPECT_EQ((Rgba{c.red, 0, 0, 255}), pixels[size_t(c.y) * 8 + c.x]) << c.x << ", " << c.y;
}

TEST(PVRTCDecompressor, SmallLevelsReadTwoByTwoBlocksAndWriteTheirOwnPixels)
{
    // A 4 x 4 PVRTC_RGB4 level is 32 bytes and decodes to 16 pixels; nothing
    // past them is written.
    const std::vector<uint8_t> level = UniformLevel(4, 0, kRedBlue);
    ASSERT_EQ(ImageByteSize(4, 4, kTexFormatPVRTC_RGB4), level.size());
    std::vector<uint8_t> rgba(16 * 4 + 16, 0xAB);
    ASSERT_TRUE(DecompressNativeFormat(kTexFormatPVRTC_RGB4, 4, 4, level.data(), 4, 4, rgba.data()));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(255, rgba[size_t(i) * 4]) << i;
    for (size_t i = 64; i < rgba.size(); ++i)
        EXPECT_EQ(0xAB, rgba[i]) << i;
}

TEST(PVRTCDecompressor, OtherFormatsAndSidesThatAreNoPowersOfTwoAreRefused)
{
    const std::vector<uint8_t> level = UniformLevel(16, 0, kRedBlue);
    std::vector<uint8_t> rgba(16 * 16 * 4, 0xAB);
    EXPECT_FALSE(DecompressNativeFormat(kTexFormatDXT1, 8, 8, level.data(), 8, 8, rgba.data()));
    EXPECT_FALSE(DecompressNativeFormat(kTexFormatRGBA32, 8, 8, level.data(), 8, 8, rgba.data()));
    EXPECT_FALSE(DecompressNativeFormat(kTexFormatPVRTC_RGB4, 12, 8, level.data(), 12, 8, rgba.data()));
    EXPECT_FALSE(DecompressNativeFormat(kTexFormatPVRTC_RGB2, 16, 0, level.data(), 16, 0, rgba.data()));
    EXPECT_EQ(std::vector<uint8_t>(16 * 16 * 4, 0xAB), rgba);
}
} // namespace
