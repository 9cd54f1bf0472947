/*
 * Tests how Texture2D reads and writes its pixels: single texels, rectangles, whole levels,
 * readback from the device, PNG encoding, resizing and compressing. Textures come from the
 * fixture's NewTexture, and FillRamp gives some of them colours that tell a texel's position, so a
 * wrong row or column shows in the value. Refused calls are recognised by their log text, so a
 * LogCapture has to exist before the call it is to observe. Device work is judged by the calls the
 * test device recorded, which are cleared before the calls being measured.
 */
#include "TextureTestContext.h"

#include "Runtime/Image/Image.h"
#include "Runtime/Image/PVRTCDecompressor.h"
#include "Support/LogCapture.h"

#include <png.h>

#include <cstring>

namespace
{
// Texel (x, y) of an RGBA32 texture made here: (x * 10, y * 10, 100, 255).
void FillRamp(Texture2D& texture)
{
    // A failed assertion here leaves only this helper, and the calling test carries on. The ramp
    // stays unique up to 25 in each direction, since 26 * 10 no longer fits a byte.
    ImageView level;
    ASSERT_TRUE(texture.GetImageView(0, 0, &level));
    for (int y = 0; y < level.GetHeight(); ++y)
        for (int x = 0; x < level.GetWidth(); ++x)
        {
            uint8_t* p = level.GetRowPtr(y) + x * 4;
            p[0] = uint8_t(x * 10);
            p[1] = uint8_t(y * 10);
            p[2] = 100;
            p[3] = 255;
        }
}

TEST_F(TextureTest, TexelOperationsReadAndWriteLevelZero)
{
    Texture2D& texture = NewTexture(4, 4, kTexFormatRGBA32, false);
    FillRamp(texture);
    EXPECT_EQ(ColorRGBAf(30.0f / 255, 20.0f / 255, 100.0f / 255, 1), texture.GetPixel(0, 3, 2));
    // Repeat wraps (-1, 0) to column 3; clamp holds it at 0.
    EXPECT_EQ(ColorRGBAf(30.0f / 255, 0, 100.0f / 255, 1), texture.GetPixel(0, -1, 0));
    texture.SetWrapMode(kTexWrapClamp);
    EXPECT_EQ(ColorRGBAf(0, 0, 100.0f / 255, 1), texture.GetPixel(0, -1, 0));

    texture.SetPixel(0, 1, 1, ColorRGBAf(1, 0, 0, 0.5f));
    // Half alpha is 127.5 of 255 and is stored rounded up, as 128.
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 128), ColorRGBA32(texture.GetPixel(0, 1, 1)));
    // Between texels (2, 0), (3, 0), (2, 1) and (3, 1).
    ColorRGBAf sample = texture.GetPixelBilinear(0, 0.625f, 0.125f);
    // 0.625 * 4 = 2.5 and 0.125 * 4 = 0.5, so all four texels weigh the same: (20 + 30 + 20 + 30)
    // / 4 = 25.
    EXPECT_FLOAT_EQ(25.0f / 255, sample.r);

    LogCapture log;
    // The texture has one image, so index 0 alone is valid. Refused reads give opaque white, which
    // no texel of the ramp holds.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), texture.GetPixel(1, 0, 0));
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), texture.GetPixelBilinear(-1, 0, 0));
    texture.SetPixel(1, 0, 0, ColorRGBAf(0, 0, 0, 0));
    EXPECT_TRUE(log.Contains("GetPixel called on an undefined image (valid values are 0 - 0"));
    EXPECT_TRUE(log.Contains("GetPixelBilinear called on an undefined image (valid values are 0 - 0"));
    EXPECT_TRUE(log.Contains("SetPixel called on an undefined image (valid values are 0 - 0"));

    // DXT1 stores blocks of 4 x 4 texels, so a single texel cannot be written on its own.
    Texture2D& compressed = NewTexture(4, 4, kTexFormatDXT1, false);
    log.Clear();
    compressed.SetPixel(0, 0, 0, ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(log.Contains("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
}

TEST_F(TextureTest, RectanglesReadAndWriteAnyStoredLevel)
{
    Texture2D& texture = NewTexture(4, 4, kTexFormatRGBA32, true);
    FillRamp(texture);
    ColorRGBAf colors[4];
    // Colours come row by row from the corner (2, 1): entry 0 is texel (2, 1) and entry 3 is texel
    // (3, 2).
    ASSERT_TRUE(texture.GetPixels(2, 1, 2, 2, 0, colors));
    EXPECT_EQ(ColorRGBA32(20, 10, 100, 255), ColorRGBA32(colors[0]));
    EXPECT_EQ(ColorRGBA32(30, 20, 100, 255), ColorRGBA32(colors[3]));
    const ColorRGBAf white[1] = {ColorRGBAf(1, 1, 1, 1)};
    // Level 2 of a 4 x 4 texture is 1 x 1, so one colour fills it; the last two arguments are the
    // array's length and the level.
    ASSERT_TRUE(texture.SetPixels(0, 0, 1, 1, white, 1, 2));
    ImageView level2;
    ASSERT_TRUE(texture.GetImageView(0, 2, &level2));
    EXPECT_EQ(255, level2.GetImageData()[0]);
    // Empty rectangles succeed without touching anything.
    EXPECT_TRUE(texture.GetPixels(0, 0, 0, 5, 0, colors));

    LogCapture log;
    // The chain has levels 0 to 2, so 3 is the first one past it and -1 the first one below.
    EXPECT_FALSE(texture.GetPixels(0, 0, 1, 1, 3, colors));
    EXPECT_FALSE(texture.SetPixels(0, 0, 1, 1, white, 1, -1));
    EXPECT_EQ(2u, log.CountContaining("Invalid mip level"));
}

TEST_F(TextureTest, GetPixels32DecodesCompressedLevelsAtTheirDecodeSize)
{
    // 32 x 32 PVRTC_RGB4 with a chain; level 3 (4 x 4) decodes at 8 x 8 and
    // its lower-left 4 x 4 texels come back.
    Texture2D& texture = NewTexture(32, 32, kTexFormatPVRTC_RGB4, true);
    uint8_t* data = texture.GetRawImageData();
    // Byte j of 8-byte block k is 57k + 7j modulo 256, so neighbouring blocks differ and a wrong
    // level offset would show.
    for (int i = 0; i < texture.GetCompleteImageSize(); ++i)
        data[i] = uint8_t(i * 7 + (i >> 3));
    const uint8_t* level3 = data + MipLevelOffset(32, 32, kTexFormatPVRTC_RGB4, 3);
    std::vector<uint8_t> decoded(8 * 8 * 4);
    // The expected texels come from the same decoder called directly. The test therefore covers
    // the choice of level, the decode size and the copying, not the decoder's own results.
    ASSERT_TRUE(DecompressNativeFormat(kTexFormatPVRTC_RGB4, 8, 8, level3, 8, 8, decoded.data()));

    // Sixteen entries for the 4 x 4 level and one more that must keep its value, to catch a write
    // past the end.
    std::vector<ColorRGBA32> colors(17, ColorRGBA32(1, 2, 3, 4));
    texture.GetPixels32(3, colors.data());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Decoded rows are 8 texels wide but returned rows only 4: texel (1, 2) is number 17
            // in the one and number 9 in the other.
            const uint8_t* p = &decoded[size_t(y * 8 + x) * 4];
            EXPECT_EQ(ColorRGBA32(p[0], p[1], p[2], p[3]), colors[size_t(y * 4 + x)]) << x << ", " << y;
        }
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), colors[16]);

    // A format the decoder refuses leaves the array as it was.
    Texture2D& dxt = NewTexture(8, 8, kTexFormatDXT5, false);
    std::vector<ColorRGBA32> untouched(64, ColorRGBA32(9, 9, 9, 9));
    dxt.GetPixels32(0, untouched.data());
    EXPECT_EQ(std::vector<ColorRGBA32>(64, ColorRGBA32(9, 9, 9, 9)), untouched);

    // Uncompressed levels are converted; SetPixels32 writes them back.
    Texture2D& rgb = NewTexture(2, 1, kTexFormatRGB24, false);
    // RGB24 has no room for alpha, so the 4 and the 8 are lost and both texels read back as 255.
    const ColorRGBA32 written[2] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8)};
    rgb.SetPixels32(written, 2, 0);
    ColorRGBA32 read[2];
    rgb.GetPixels32(0, read);
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 255), read[0]);
    EXPECT_EQ(ColorRGBA32(5, 6, 7, 255), read[1]);

    // An array shorter than the level is refused before anything is read.
    LogCapture shortLog;
    // One colour for a level of two texels; the first texel must keep its value too, not just the
    // second.
    const ColorRGBA32 one[1] = {ColorRGBA32(200, 200, 200, 200)};
    rgb.SetPixels32(one, 1, 0);
    EXPECT_TRUE(shortLog.Contains("Array size must be at least width*height"));
    rgb.GetPixels32(0, read);
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 255), read[0]);
}

TEST_F(TextureTest, ReadPixelsClipsToTheTextureAndChecksItsFormat)
{
    Texture2D& texture = NewTexture(16, 16, kTexFormatRGB24, true);
    struct Case
    {
        // The source is clipped at 0 on the left without moving the destination: x = -2 with width
        // 8 becomes x = 0 with width 6. At the far edges the 16 x 16 texture sets the limit, so
        // from (10, 12) only 6 x 4 texels remain.
        int sourceX, sourceY, width, height, destinationX, destinationY;
        const char* recorded; // left bottom width height destX destY
    } cases[] = {
        {0, 0, 8, 8, 4, 4, "0 0 8 8 4 4"},
        {-2, 1, 8, 8, 0, 0, "0 1 6 8 0 0"},
        // A destination left of or below the texture loses the same part.
        {0, 0, 10, 10, -3, -2, "3 2 7 8 0 0"},
        {0, 0, 40, 40, 10, 12, "0 0 6 4 10 12"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.recorded);
        // Without this, entry 0 below would still be the call of the previous case.
        Device().ClearCalls();
        texture.ReadPixels(0, c.sourceX, c.sourceY, c.width, c.height, c.destinationX, c.destinationY, false, false);
        ASSERT_EQ(1u, CallsOf("ReadbackImage").size());
        EXPECT_EQ(c.recorded, CallsOf("ReadbackImage")[0]);
    }
    Device().ClearCalls();
    // Column 16 is the first one past the right edge, so nothing is left to copy and the device is
    // not asked.
    texture.ReadPixels(0, 0, 0, 4, 4, 16, 0, false, false);
    EXPECT_EQ(0, Device().CountCalls("ReadbackImage"));

    LogCapture log;
    texture.ReadPixels(1, 0, 0, 4, 4, 0, 0, false, false);
    EXPECT_TRUE(log.Contains("ReadPixels called on undefined image 1 (valid values are 0 - 0"));
    Texture2D& rgba = NewTexture(4, 4, kTexFormatRGBA32, false);
    rgba.ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    EXPECT_TRUE(log.Contains("Unsupported image format - the texture needs to be ARGB32 or RGB24"));
    // Calls were last cleared before the destination outside the texture, so this covers that case
    // and both refusals.
    EXPECT_EQ(0, Device().CountCalls("ReadbackImage"));
}

TEST_F(TextureTest, EncodeToPNGWritesLevelZeroTopRowFirst)
{
    Texture2D& texture = NewTexture(3, 2, kTexFormatARGB32, false);
    uint8_t* p = texture.GetRawImageData();
    for (int i = 0; i < 6; ++i)
    {
        // ARGB32 keeps alpha in the first byte, whereas the decoded image below has it last.
        p[i * 4 + 0] = uint8_t(200 + i); // alpha
        p[i * 4 + 1] = uint8_t(i * 10);
        p[i * 4 + 2] = 50;
        p[i * 4 + 3] = 60;
    }
    dynamic_array<uint8_t> png;
    ASSERT_TRUE(texture.EncodeToPNG(png));

    png_image image = {};
    // libpng's simplified reader needs a zeroed structure with the version set before it begins.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    EXPECT_EQ(3u, image.width);
    EXPECT_EQ(2u, image.height);
    // Has to be set before PNG_IMAGE_SIZE, which works out the buffer size from the format.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    // The file's first row is the picture's top row (stored row 1).
    EXPECT_EQ((std::vector<uint8_t>{30, 50, 60, 203}), std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4));
    // Three pixels of 4 bytes make a row, so byte 12 starts the file's second row, which is stored
    // row 0.
    EXPECT_EQ((std::vector<uint8_t>{0, 50, 60, 200}), std::vector<uint8_t>(rgba.begin() + 12, rgba.begin() + 16));

    LogCapture log;
    Texture2D& rgba32 = NewTexture(2, 2, kTexFormatRGBA32, false);
    EXPECT_FALSE(rgba32.EncodeToPNG(png));
    EXPECT_TRUE(log.Contains("Unsupported image format - the texture needs to be ARGB32 or RGB24"));
    Texture2D& none = NewTexture();
    EXPECT_FALSE(none.EncodeToPNG(png));
    EXPECT_TRUE(log.Contains("Unable to retrieve image reference"));
}

TEST_F(TextureTest, ResizeAndCompressRefuseWhatTheyCannotDo)
{
    Texture2D& texture = NewTexture(4, 4, kTexFormatRGBA32, false);
    LogCapture log;
    EXPECT_FALSE(texture.Resize(8, 8, kTexFormatDXT5, false));
    EXPECT_TRUE(log.Contains("Can't resize to a compressed texture format"));
    // The longer side decides the length of the chain: 8 x 2, 4 x 1, 2 x 1 and 1 x 1 are four
    // levels.
    EXPECT_TRUE(texture.Resize(8, 2, kTexFormatRGB24, true));
    EXPECT_EQ(8, texture.PixelWidth());
    EXPECT_EQ(4, texture.StoredMipCount());
    texture.Compress(true);
    // The one message is still that of the refused resize: neither the accepted resize nor
    // Compress added another.
    EXPECT_EQ(1u, log.Count());
    texture.SetIsReadable(false);
    EXPECT_FALSE(texture.Resize(2, 2, kTexFormatRGB24, false));
    EXPECT_TRUE(log.Contains("Texture is not readable."));
    texture.Compress(false);
    EXPECT_TRUE(log.Contains("Texture 'Test' is not readable, Compress will not work. You can make the texture "
                             "readable in the Texture Import Settings."));
}
} // namespace
