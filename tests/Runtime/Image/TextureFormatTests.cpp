/*
 * Pins down the size, mip chain, classification and allocation rules of texture formats with
 * tables of worked cases. The functions under test are called with plain numbers and hand back
 * their answer directly, apart from the block alignment, which rewrites the width and height it is
 * given. Image byte sizes come first, then the mip functions that add such sizes up, then the
 * checks that decide which formats and dimensions are usable.
 */
#include "Runtime/Image/TextureFormat.h"

#include <gtest/gtest.h>

namespace
{
struct SizeCase
{
    const char* name;
    int width;
    int height;
    TextureFormat format;
    size_t bytes;
};

TEST(TextureFormat, ImageByteSizeFollowsTheBlockRules)
{
    // Block formats are charged for whole blocks or a minimum size: 1 x 1 PVRTC_RGBA2 counts as 16
    // x 8 pixels at 2 bits, 128 * 2 / 8 = 32 bytes, and 5 x 3 ATC_RGB4 is 2 x 1 blocks of 8 bytes.
    // Uncompressed rows have no padding, so 3 x 2 RGB24 is 18 bytes.
    const SizeCase cases[] = {
        {"1 x 1 PVRTC_RGBA2 counts as 16 x 8", 1, 1, kTexFormatPVRTC_RGBA2, 32},
        {"4 x 4 PVRTC_RGB2 counts as 16 x 8", 4, 4, kTexFormatPVRTC_RGB2, 32},
        {"1 x 1 PVRTC_RGB4 counts as 8 x 8", 1, 1, kTexFormatPVRTC_RGB4, 32},
        {"32 x 16 PVRTC_RGBA4", 32, 16, kTexFormatPVRTC_RGBA4, 256},
        {"1 x 1 DXT1 is one block", 1, 1, kTexFormatDXT1, 8},
        {"5 x 5 DXT5 is 2 x 2 blocks", 5, 5, kTexFormatDXT5, 64},
        {"5 x 3 ATC_RGB4", 5, 3, kTexFormatATC_RGB4, 16},
        {"6 x 6 ETC_RGB4 is 2 x 2 blocks", 6, 6, kTexFormatETC_RGB4, 32},
        {"2 x 2 ETC_RGB4 is one block", 2, 2, kTexFormatETC_RGB4, 8},
        {"format 13 aligns to 8 x 8 at 4 bits", 5, 5, kTexFormatBlock13, 32},
        {"format 19 at 32 bits", 4, 4, 19, 64},
        {"format 38 has no size", 64, 64, kTexFormatUnsized38, 0},
        {"RGB24 rows", 3, 2, kTexFormatRGB24, 18},
        {"ARGBFloat", 2, 2, kTexFormatARGBFloat, 64},
        {"BGRA32", 3, 1, kTexFormatBGRA32, 12},
        {"undefined format 25", 4, 4, 25, 0},
    };
    for (const SizeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bytes, ImageByteSize(c.width, c.height, c.format));
    }
}

TEST(TextureFormat, MipChainsSumTheirLevels)
{
    EXPECT_EQ(9, MipLevelCount(256, 16, 1));
    // The longer side decides, halved and rounded down: 100, 50, 25, 12, 6, 3, 1 is 7 levels.
    EXPECT_EQ(7, MipLevelCount(100, 60, 1));
    EXPECT_EQ(1, MipLevelCount(1, 1, 1));
    EXPECT_EQ(0u, MipLevelOffset(256, 16, kTexFormatRGBA32, 0));
    EXPECT_EQ(256u * 16 * 4, MipLevelOffset(256, 16, kTexFormatRGBA32, 1));
    // 4 x 4 + 2 x 2 + 1 x 1 RGB24 texels.
    EXPECT_EQ(size_t(21 * 3), MipChainByteSize(4, 4, kTexFormatRGB24));
    // A DXT1 chain of 8 x 8: 4 blocks, then one block for each of 4, 2 and 1.
    EXPECT_EQ(size_t(32 + 8 + 8 + 8), MipChainByteSize(8, 8, kTexFormatDXT1));
    // A zero side gives offset 0 even when a later level is asked for.
    EXPECT_EQ(0u, MipLevelOffset(0, 16, kTexFormatRGBA32, 3));
    // 100 >> 7 is 0, so the side has to be held at 1.
    EXPECT_EQ(1, MipLevelSide(100, 7));
    EXPECT_EQ(12, MipLevelSide(100, 3));
}

TEST(TextureFormat, FormatClassesAndAcceptedImages)
{
    // A bytesPerPixel of 0 covers both unknown and compressed formats. Being known and
    // uncompressed is not enough to be accepted: kTexFormatAlpha16 has 2 bytes per pixel and is
    // still refused.
    struct Case
    {
        TextureFormat format;
        bool known;
        bool compressed;
        bool accepted;
        int bytesPerPixel;
    } cases[] = {
        {0, false, false, false, 0},
        {kTexFormatAlpha8, true, false, true, 1},
        {kTexFormatRGB24Variant, true, false, true, 3},
        {kTexFormatAlpha16, true, false, false, 2},
        {kTexFormatDXT1, true, true, false, 0},
        {kTexFormatBlock20, true, true, false, 0},
        {21, false, false, false, 0},
        {29, false, false, false, 0},
        {kTexFormatPVRTC_RGB2, true, true, false, 0},
        {kTexFormatATC_RGBA8, true, true, false, 0},
        {kTexFormatBGRA32, true, false, true, 4},
        {kTexFormatUnsized40, true, true, false, 0},
        {41, false, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.known, FormatIsKnown(c.format));
        EXPECT_EQ(c.compressed, IsBlockCompressedFormat(c.format));
        EXPECT_EQ(c.accepted, ImageFormatAccepted(2, 2, c.format));
        EXPECT_EQ(c.bytesPerPixel, BytesPerPixelOf(c.format));
    }
    EXPECT_FALSE(ImageFormatAccepted(0, 2, kTexFormatRGBA32));
    EXPECT_FALSE(ImageFormatAccepted(2, -1, kTexFormatRGBA32));

    int width = 5, height = 5;
    AlignToFormatBlock(14, &width, &height);
    EXPECT_EQ(8, width);
    EXPECT_EQ(8, height);
    width = height = 5;
    // DXT1 sides stay as they are here, although ImageByteSize charges DXT1 by whole blocks.
    AlignToFormatBlock(kTexFormatDXT1, &width, &height);
    EXPECT_EQ(5, width);
}

TEST(TextureFormat, PixelCountFitsGuardsTheDecodersAllocations)
{
    EXPECT_TRUE(PixelCountFits(4096, 4096));
    // 134,217,728 pixels of 16 bytes no longer fit a signed 32-bit size.
    EXPECT_TRUE(PixelCountFits(134217727, 1));
    EXPECT_FALSE(PixelCountFits(134217728, 1));
    // -3 x 0 has the harmless product 0, so a negative side must be refused on its own account.
    EXPECT_FALSE(PixelCountFits(int(0xFFFFFFFDu), 0));
    EXPECT_FALSE(PixelCountFits(-1, 1));
    // The product is 2 to the power 32, which would wrap to 0 in 32-bit arithmetic and look small.
    EXPECT_FALSE(PixelCountFits(65536, 65536));
}
} // namespace
