/*
 * Decodes PNG and JPEG bytes into 2D textures and encodes images to PNG, checking texels, storage
 * and log. The decoding tests build a file in memory, pass it to a loader and read level 0 back
 * through Texel or Pixels. Textures store the bottom row first and files the top row, so expected
 * positions are flipped in y. Unreadable bytes end differently by entry point:
 * DecodeImageBytesIntoTexture puts in an 8 x 8 placeholder and returns true,
 * LoadImageBytesIntoTexture returns false and keeps the texture, and the PNG and JPEG loaders
 * return false and leave the choice to their caller.
 */
#include "TextureTestContext.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Texture/ImageDecoding.h"
#include "Runtime/Image/PngEncoder.h"
#include "Support/ImageFileWriters.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <png.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace
{
// ARGB32 texel (x, y) of a texture's level 0 as red, green, blue, alpha.
ColorRGBA32 Texel(const Texture2D& texture, int x, int y)
{
    return ColorRGBA32(texture.GetPixel(0, x, y));
}

// Gives four samples a pixel, top row first. Pixel (1, 0) is 30, 0, 7, 254, and red wraps: x = 9
// gives 270 % 256 = 14. Widths up to 256 keep the alpha term from going negative.
std::vector<uint16_t> RGBARamp(int width, int height)
{
    std::vector<uint16_t> samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int value : {x * 30, y * 20, (x * 7 + y * 13) % 256, 255 - x})
                samples.push_back(uint16_t(value % 256));
    return samples;
}

// An RGBA PNG file of RGBARamp.
std::vector<uint8_t> RampPngFile(int width, int height)
{
    PngFileSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = PNG_COLOR_TYPE_RGBA;
    return WritePngFile(spec, RGBARamp(width, height));
}

// Copies level 0 only. The texture must still have its readable copy, as GetRawImageData returns
// null once that is given up.
std::vector<uint8_t> Pixels(const Texture2D& texture)
{
    const uint8_t* data = texture.GetRawImageData();
    return std::vector<uint8_t>(data, data + RowPitchForFormat(texture.PixelWidth(), texture.GetTextureFormat()) *
                                                 texture.PixelHeight());
}

// Both flags are off, so the result is neither compressed nor stripped of its readable copy and
// the tests can look at its texels.
bool DecodeInto(Texture2D& texture, const std::vector<uint8_t>& file)
{
    return DecodeImageBytesIntoTexture(texture, file.data(), file.size(), false, false);
}

TEST_F(TextureTest, PngFilesOfEveryKindBecomeARGB32BottomRowFirst)
{
    struct Case
    {
        const char* name;
        PngFileSpec spec;
        std::vector<uint16_t> samples;
        // Top-left and bottom-right texels of the picture.
        ColorRGBA32 topLeft;
        ColorRGBA32 bottomRight;
    };
    std::vector<Case> cases;
    {
        // Both checked corners hold level 0; the grey ramp at the end of the test covers the
        // levels in between.
        Case c{"grey of bit depth 2", {}, {0, 1, 2, 3, 3, 2, 1, 0}, ColorRGBA32(0, 0, 0, 255), ColorRGBA32(0, 0, 0, 255)};
        c.spec.width = 4;
        c.spec.height = 2;
        c.spec.colorType = PNG_COLOR_TYPE_GRAY;
        c.spec.bitDepth = 2;
        c.bottomRight = ColorRGBA32(0, 0, 0, 255);
        cases.push_back(c);
    }
    {
        Case c{"palette with transparency", {}, {0, 1, 2, 1}, ColorRGBA32(10, 20, 30, 0), ColorRGBA32(70, 80, 90, 255)};
        c.spec.width = 2;
        c.spec.height = 2;
        c.spec.colorType = PNG_COLOR_TYPE_PALETTE;
        c.spec.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
        // The list is shorter than the palette. Entries past its end are opaque, so index 2 has
        // alpha 255.
        c.spec.transparency = {0, 128};
        // Samples 0, 1, 2, 1 put index 1 at the bottom right, so its palette entry 40, 50, 60 with
        // alpha 128 replaces the value the case was built with.
        c.bottomRight = ColorRGBA32(40, 50, 60, 128);
        cases.push_back(c);
    }
    {
        // These 16-bit samples come out as their high bytes: 0x1234 becomes 0x12 and 0x0100
        // becomes 0x01.
        Case c{"16-bit RGB", {}, {0x1234, 0x5678, 0x9ABC, 0, 0, 0, 0, 0, 0, 0xFFFF, 0x8000, 0x0100},
               ColorRGBA32(0x12, 0x56, 0x9A, 255), ColorRGBA32(0xFF, 0x80, 0x01, 255)};
        c.spec.width = 2;
        c.spec.height = 2;
        c.spec.colorType = PNG_COLOR_TYPE_RGB;
        c.spec.bitDepth = 16;
        cases.push_back(c);
    }
    {
        Case c{"grey with alpha", {}, {50, 60, 70, 80}, ColorRGBA32(50, 50, 50, 60), ColorRGBA32(70, 70, 70, 80)};
        c.spec.width = 2;
        c.spec.height = 1;
        c.spec.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        cases.push_back(c);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D& texture = NewTexture();
        const std::vector<uint8_t> file = WritePngFile(c.spec, c.samples);
        ASSERT_TRUE(DecodeInto(texture, file));
        EXPECT_EQ(kTexFormatARGB32, texture.GetTextureFormat());
        ASSERT_EQ(c.spec.width, texture.PixelWidth());
        ASSERT_EQ(c.spec.height, texture.PixelHeight());
        // The picture's top row has the highest y: in a picture two rows high the top-left texel
        // is at y = 1 and the bottom-right one at y = 0.
        EXPECT_EQ(c.topLeft, Texel(texture, 0, c.spec.height - 1));
        EXPECT_EQ(c.bottomRight, Texel(texture, c.spec.width - 1, 0));
    }
    // Grey 2-bit: the four levels spread to 0, 85, 170, 255, equal in each channel.
    Texture2D& grey = NewTexture();
    PngFileSpec spec;
    spec.width = 4;
    spec.height = 1;
    spec.colorType = PNG_COLOR_TYPE_GRAY;
    spec.bitDepth = 2;
    ASSERT_TRUE(DecodeInto(grey, WritePngFile(spec, {0, 1, 2, 3})));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(ColorRGBA32(uint8_t(85 * x), uint8_t(85 * x), uint8_t(85 * x), 255), Texel(grey, x, 0));
}

TEST_F(TextureTest, InterlacedAndGammaPngFiles)
{
    PngFileSpec plain;
    // Neither 11 nor 7 is a multiple of the 8 x 8 tile that PNG interlacing works in, so the
    // passes end in partial tiles.
    plain.width = 11;
    plain.height = 7;
    plain.colorType = PNG_COLOR_TYPE_RGBA;
    const std::vector<uint16_t> samples = RGBARamp(11, 7);
    PngFileSpec interlaced = plain;
    interlaced.interlaced = true;
    Texture2D& a = NewTexture();
    Texture2D& b = NewTexture();
    ASSERT_TRUE(DecodeInto(a, WritePngFile(plain, samples)));
    ASSERT_TRUE(DecodeInto(b, WritePngFile(interlaced, samples)));
    EXPECT_EQ(Pixels(a), Pixels(b));
    // Row 6 of seven is the picture's top, so this is pixel (1, 0) of RGBARamp. It also shows that
    // the two equal pictures are the right one.
    EXPECT_EQ(ColorRGBA32(30, 0, 7, 254), Texel(a, 1, 6));

    // A gAMA chunk is corrected for a screen gamma of 2.0.
    PngFileSpec withGamma;
    withGamma.width = 1;
    withGamma.height = 1;
    withGamma.colorType = PNG_COLOR_TYPE_RGB;
    withGamma.gamma = 0.45455;
    Texture2D& corrected = NewTexture();
    ASSERT_TRUE(DecodeInto(corrected, WritePngFile(withGamma, {128, 64, 255})));
    // The exponent is close to 1.1, which takes 128 to about 119.5 and 64 to about 55.7.
    const double exponent = 1.0 / (0.45455 * 2.0);
    const ColorRGBA32 texel = Texel(corrected, 0, 0);
    EXPECT_NEAR(255.0 * std::pow(128.0 / 255.0, exponent), texel.r, 1.0);
    EXPECT_NEAR(255.0 * std::pow(64.0 / 255.0, exponent), texel.g, 1.0);
    EXPECT_EQ(255, texel.b);
    // 255 maps to itself under any exponent, so blue cannot show whether a correction took place;
    // red has to have moved.
    EXPECT_NE(128, texel.r);
}

TEST_F(TextureTest, JpegFilesBecomeRGB24AndTruncatedOnesStillDecode)
{
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int value : {200, 40, 40})
                rgb.push_back(uint8_t(value));
    const std::vector<uint8_t> file = WriteJpegFile(16, 16, 3, rgb);
    Texture2D& texture = NewTexture();
    LogCapture log;
    ASSERT_TRUE(DecodeInto(texture, file));
    // Nothing is logged for the whole file, so the warning checked further down can only come from
    // the cut one.
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(kTexFormatRGB24, texture.GetTextureFormat());
    const ColorRGBA32 texel = Texel(texture, 5, 9);
    EXPECT_NEAR(200, texel.r, 3);
    EXPECT_NEAR(40, texel.g, 3);
    EXPECT_NEAR(40, texel.b, 3);

    // Cut in the middle of its picture data: the memory source warns and ends the data.
    std::vector<uint8_t> noise;
    // A busy pattern compresses badly, which makes the picture data far larger than the headers,
    // so a cut at two thirds falls inside it.
    for (int i = 0; i < 64 * 64 * 3; ++i)
        noise.push_back(uint8_t((i * 7919) >> 3));
    const std::vector<uint8_t> large = WriteJpegFile(64, 64, 3, noise);
    Texture2D& cut = NewTexture();
    uint8_t* temporary = nullptr;
    EXPECT_TRUE(LoadJpegIntoTexture(cut, large.data(), large.size() * 2 / 3, false, &temporary));
    EXPECT_TRUE(log.Contains("Premature end of JPEG file"));
    EXPECT_EQ(64, cut.PixelWidth());
    EXPECT_EQ(nullptr, temporary);

    // Grey JPEG files fill all three channels.
    Texture2D& grey = NewTexture();
    ASSERT_TRUE(DecodeInto(grey, WriteJpegFile(8, 8, 1, std::vector<uint8_t>(64, 90))));
    const ColorRGBA32 greyTexel = Texel(grey, 3, 3);
    EXPECT_NEAR(90, greyTexel.r, 2);
    // JPEG loss may shift the grey level itself, but the three channels are copies of one value
    // and must match exactly.
    EXPECT_EQ(greyTexel.r, greyTexel.g);
    EXPECT_EQ(greyTexel.r, greyTexel.b);
}

TEST_F(TextureTest, FilesNeitherLoaderTakesBecomeThePlaceholder)
{
    const std::vector<uint8_t> cmyk = WriteJpegFile(8, 8, 4, std::vector<uint8_t>(8 * 8 * 4, 50));
    PngFileSpec wide;
    // One row of grey keeps the file small while the width alone puts it out of range.
    wide.width = 10001;
    wide.height = 1;
    wide.colorType = PNG_COLOR_TYPE_GRAY;
    const std::vector<uint8_t> tooWide = WritePngFile(wide, std::vector<uint16_t>(10001, 7));
    const std::vector<uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The question mark, top row first: R red, . white.
    const char* const rows[8] = {"..RRRR..", ".RR..RR.", ".RR..RR.", "....RR..",
                                 "...RR...", "........", "...RR...", "...RR..."};
    for (const std::vector<uint8_t>* file : {&cmyk, &tooWide, &garbage})
    {
        Texture2D& texture = NewTexture();
        LogCapture log;
        // Success is reported here too, so the return value does not tell the placeholder from the
        // real picture; the size and texels below do.
        EXPECT_TRUE(DecodeInto(texture, *file));
        ASSERT_EQ(8, texture.PixelWidth());
        ASSERT_EQ(8, texture.PixelHeight());
        EXPECT_EQ(kTexFormatRGB24, texture.GetTextureFormat());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(rows[7 - y][x] == 'R' ? ColorRGBA32(255, 0, 0, 255) : ColorRGBA32(255, 255, 255, 255),
                          Texel(texture, x, y))
                    << x << ", " << y;
        EXPECT_TRUE(texture.IsUploaded());
    }
    uint8_t* temporary = nullptr;
    Texture2D& texture = NewTexture();
    // Called directly, the loader refuses the four-channel file. The placeholder is put in one
    // step further up, by the decoding function.
    EXPECT_FALSE(LoadJpegIntoTexture(texture, cmyk.data(), cmyk.size(), false, &temporary));
    LogCapture log;
    EXPECT_FALSE(LoadPngIntoTexture(texture, tooWide.data(), tooWide.size(), false, &temporary));
    EXPECT_TRUE(log.Contains("Texture has out of range widht / height"));
}

// Script loads refuse what the placeholder would stand in for.
TEST_F(TextureTest, ScriptLoadsOfBytesNeitherLoaderTakesFailAndKeepThePixels)
{
    const std::vector<uint8_t> garbage = {0x3b, 0x91, 0x07, 0xe2, 0x5c, 0x10, 0xaa, 0x4f,
                                          0xd3, 0x68, 0x2e, 0xf1, 0x86, 0x09, 0x77, 0xc5};
    // The second file is empty, so the loader gets a size of 0 and a data pointer that may be
    // null.
    for (const std::vector<uint8_t>& file : {garbage, std::vector<uint8_t>{}})
    {
        Texture2D& texture = NewTexture(2, 2, kTexFormatARGB32, false);
        const uint8_t* storage = texture.GetRawImageData();
        texture.SetPixel(0, 1, 1, ColorRGBAf(0, 1, 0, 1));
        LogCapture log;
        EXPECT_FALSE(LoadImageBytesIntoTexture(texture, file.data(), file.size(), false, false));
        EXPECT_EQ(1u, log.CountContaining("LoadImage: the data is neither a JPEG nor a PNG image"));
        EXPECT_EQ(2, texture.PixelWidth());
        EXPECT_EQ(kTexFormatARGB32, texture.GetTextureFormat());
        // The same address and the same green texel show that the refusal comes before the storage
        // is replaced or written.
        EXPECT_EQ(storage, texture.GetRawImageData());
        EXPECT_EQ(ColorRGBA32(0, 255, 0, 255), Texel(texture, 1, 1));
    }
    // Good bytes load as the engine's own decoding does.
    const std::vector<uint8_t> file = RampPngFile(4, 4);
    Texture2D& texture = NewTexture();
    EXPECT_TRUE(LoadImageBytesIntoTexture(texture, file.data(), file.size(), false, false));
    EXPECT_EQ(4, texture.PixelWidth());
    EXPECT_TRUE(texture.IsUploaded());
}

TEST_F(TextureTest, AFileDeclaringMorePixelsThanItsBytesHoldIsRefusedBeforeStorageIsMade)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        const char* refusal;
    };
    // As ARGB32, 10000 x 10000 pixels take 400,000,000 bytes. The JPEG's 60000 x 60000 would need
    // 10,800,000,000 as RGB24, more than 32 bits can count.
    const std::vector<uint8_t> hollowPng = WriteHollowPngFile(10000, 10000);
    const std::vector<uint8_t> hollowJpeg = WriteJpegFileDeclaring(8, 8, 60000, 60000);
    const Case cases[] = {
        {"huge.png", hollowPng, "declares 10000x10000 but holds 69 bytes"},
        {"huge.jpg", hollowJpeg, "declares 60000x60000 but holds "},
    };
    // Pinned because the expected message above spells out this byte count.
    ASSERT_EQ(69u, hollowPng.size());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The loader leaves the texture's storage as it was.
        Texture2D& kept = NewTexture(4, 4, kTexFormatARGB32, false);
        const uint8_t* storage = kept.GetRawImageData();
        uint8_t* temporary = nullptr;
        std::string refusal;
        // Comparing with a std::string compares the text; two plain char pointers would compare
        // addresses.
        const bool png = c.name == std::string("huge.png");
        EXPECT_FALSE(png ? LoadPngIntoTexture(kept, c.file.data(), c.file.size(), false, &temporary, &refusal)
                         : LoadJpegIntoTexture(kept, c.file.data(), c.file.size(), false, &temporary, &refusal));
        // Position 0 means the refusal starts with the expected text. The JPEG entry stops before
        // the byte count, which this test does not fix.
        EXPECT_EQ(0u, refusal.find(c.refusal)) << refusal;
        EXPECT_EQ(storage, kept.GetRawImageData());
        EXPECT_EQ(4, kept.PixelWidth());
        EXPECT_EQ(nullptr, temporary);

        // Decoded as a whole it is the placeholder, with the texture named.
        Texture2D& texture = NewTexture(c.name);
        LogCapture log;
        EXPECT_TRUE(DecodeInto(texture, c.file));
        // The text from the direct loader call is reused whole, so the log line must be that same
        // refusal behind the texture's name.
        EXPECT_TRUE(log.Contains(std::string("Image '") + c.name + "' " + refusal));
        EXPECT_EQ(8, texture.PixelWidth());
    }
}

// The other side of the byte check: a real file may hold very few bytes for its pixels. Deflate
// reaches about 1032 to 1, so the 2 MiB of 4096 x 4096 one-bit pixels shrink to about 2 KB, yet
// decode to 64 MiB of ARGB32. A stricter limit would refuse such pictures.
TEST_F(TextureTest, LargePicturesCompressedAsFarAsDeflateGoesStillLoad)
{
    // Every pixel zero: the most a real file's image data can be compressed.
    struct Case
    {
        const char* name;
        int side;
        int colorType;
        int bitDepth;
        bool interlaced;
        int channels;
    } cases[] = {
        {"RGBA", 2048, PNG_COLOR_TYPE_RGBA, 8, false, 4},
        {"grey of bit depth 1, interlaced", 4096, PNG_COLOR_TYPE_GRAY, 1, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PngFileSpec spec;
        spec.width = c.side;
        spec.height = c.side;
        spec.colorType = c.colorType;
        spec.bitDepth = c.bitDepth;
        spec.interlaced = c.interlaced;
        const std::vector<uint8_t> file =
            WritePngFile(spec, std::vector<uint16_t>(size_t(c.side) * size_t(c.side) * size_t(c.channels), 0));
        Texture2D& texture = NewTexture();
        LogCapture log;
        ASSERT_TRUE(DecodeInto(texture, file));
        // DecodeInto also returns true for the placeholder, so only the size proves that the
        // picture itself was loaded.
        EXPECT_EQ(c.side, texture.PixelWidth());
        EXPECT_EQ(c.side, texture.PixelHeight());
        EXPECT_FALSE(log.Contains("declares"));
    }
    // The JPEG loader makes a byte check of its own, so it gets an all-zero picture as well.
    const std::vector<uint8_t> jpeg = WriteJpegFile(2048, 2048, 1, std::vector<uint8_t>(2048 * 2048, 0), 50);
    Texture2D& texture = NewTexture();
    ASSERT_TRUE(DecodeInto(texture, jpeg));
    EXPECT_EQ(2048, texture.PixelWidth());
}

TEST_F(TextureTest, DecodingKeepsMatchingStorageAndRebuildsTheMipChain)
{
    const std::vector<uint8_t> file = RampPngFile(4, 4);

    Texture2D& same = NewTexture(4, 4, kTexFormatARGB32, false);
    const uint8_t* storage = same.GetRawImageData();
    ASSERT_TRUE(DecodeInto(same, file));
    EXPECT_EQ(storage, same.GetRawImageData());

    // Another size re-creates the storage with the texture's mip setting; the chain is rebuilt.
    Texture2D& mipped = NewTexture(16, 16, kTexFormatRGB24, true);
    ASSERT_TRUE(DecodeImageBytesIntoTexture(mipped, file.data(), file.size(), false, true));
    EXPECT_EQ(4, mipped.PixelWidth());
    EXPECT_EQ(3, mipped.StoredMipCount());
    // One upload for each of the two decodes, so the last one belongs to the texture with mips.
    ASSERT_EQ(2u, Device().uploads.size());
    const std::vector<uint8_t>& uploaded = Device().uploads.back().bytes;
    // Level 2 (1 x 1) is the mean of the 4 x 4 picture; red channel x * 30 averages 45.
    EXPECT_EQ(45, uploaded[uploaded.size() - 3]);
    // Made non-readable: the copy went with the upload, and it cannot be reloaded.
    EXPECT_FALSE(mipped.IsReadable());
    EXPECT_TRUE(mipped.IsUnreloadable());
    EXPECT_EQ(nullptr, mipped.GetRawImageData());
}

TEST_F(TextureTest, CompressingOnLoadLeavesADXTTextureAndFails)
{
    const std::vector<uint8_t> file = RampPngFile(4, 4);
    Texture2D& texture = NewTexture();
    // No device here can compress on load; without it the request is ignored.
    EXPECT_TRUE(DecodeImageBytesIntoTexture(texture, file.data(), file.size(), true, false));
    EXPECT_EQ(kTexFormatARGB32, texture.GetTextureFormat());
    gGraphicsCaps.hasCompressionOnLoad = true;
    Texture2D& compressed = NewTexture();
    // False does not mean the texture is as it was: it ends up as DXT5, so a caller cannot count
    // on its old storage after this failure.
    EXPECT_FALSE(DecodeImageBytesIntoTexture(compressed, file.data(), file.size(), true, false));
    // The check above is an EXPECT, so this line runs even when it fails. An ASSERT there would
    // skip it and leave the global flag on.
    gGraphicsCaps.hasCompressionOnLoad = false;
    EXPECT_EQ(kTexFormatDXT5, compressed.GetTextureFormat());
}

TEST_F(TextureTest, TheEncoderWritesEightBitRGBOrRGBAFilesTopRowFirst)
{
    struct Case
    {
        TextureFormat format;
        std::vector<uint8_t> texels; // 2 x 2, stored bottom row first
        int colorType;
        std::vector<uint8_t> firstFileRow; // RGBA of the picture's top row, left texel
    } cases[] = {
        // RGB565 words 0xF800 (red) on the top row.
        {kTexFormatRGB565, {0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8}, PNG_COLOR_TYPE_RGB, {255, 0, 0, 255}},
        {kTexFormatAlpha8, {1, 2, 3, 4}, PNG_COLOR_TYPE_RGB_ALPHA, {255, 255, 255, 3}},
        {kTexFormatRGB24, {0, 0, 0, 0, 0, 0, 9, 8, 7, 0, 0, 0}, PNG_COLOR_TYPE_RGB, {9, 8, 7, 255}},
    };
    // The texels 1, 2, 3, 4 of the Alpha8 case have 3 and 4 in the top row, so the file starts
    // with white at alpha 3. That format needs an alpha channel in the file; the other two are
    // written as plain RGB.
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        const ImageView image(2, 2, RowPitchForFormat(2, c.format), c.format, c.texels.data());
        dynamic_array<uint8_t> png;
        ASSERT_TRUE(EncodeImageToPng(image, png));
        png_image read = {};
        // libpng's simplified reader refuses a png_image without its version set, and expects the
        // rest to be zero.
        read.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&read, png.data(), png.size()));
        EXPECT_EQ(c.colorType == PNG_COLOR_TYPE_RGB ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA, read.format);
        // Set only after the file's own format has been checked, and before PNG_IMAGE_SIZE, which
        // depends on it. libpng then converts while reading and gives RGB files an alpha of 255,
        // so every case compares four bytes.
        read.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(read));
        ASSERT_TRUE(png_image_finish_read(&read, nullptr, rgba.data(), 0, nullptr));
        EXPECT_EQ(c.firstFileRow, std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4));
    }

    // The file form, and a path that cannot be written.
    TemporaryFolder folder;
    uint8_t rgb[12] = {};
    const ImageView image(2, 2, 6, kTexFormatRGB24, rgb);
    EXPECT_TRUE(EncodeImageToPngFile(image, folder.Path() + "/out.png"));
    std::ifstream written(folder.Path() + "/out.png", std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_EQ(0, png_sig_cmp(bytes.data(), 0, 8));
    EXPECT_FALSE(EncodeImageToPngFile(image, folder.Path() + "/missing/out.png"));
    dynamic_array<uint8_t> none;
    // An empty view is refused; it does not produce an empty file.
    EXPECT_FALSE(EncodeImageToPng(ImageView(), none));
}
} // namespace
