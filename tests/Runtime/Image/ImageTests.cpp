/*
 * Checks blits, resizing, sub-views, edge filling, reallocation, mip filtering and compressed
 * block copies on tiny hand-built images whose expected bytes can be worked out on paper. Test
 * bytes live in vectors, and a non-owning view from ViewOf is laid over them, so a blit through a
 * temporary view changes the vector that is compared afterwards. Expected and actual pixels are
 * compared as raw bytes, which makes channel order and rounding part of each expectation. Tests
 * that need the owning Image class work on its own block instead and read it back through
 * GetImageData.
 */
#include "Runtime/Image/Image.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The iterator-range constructor converts each int to a byte, so pixel literals need no casts.
// Values must lie in 0 to 255, since larger ones would wrap silently.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    return std::vector<uint8_t>(values.begin(), values.end());
}

// A view over test-owned bytes with rows packed.
ImageView ViewOf(std::vector<uint8_t>& bytes, int width, int height, TextureFormat format)
{
    // The view keeps the raw pointer from data(), so the vector must outlive it and must not be
    // resized while the view is in use.
    return ImageView(width, height, RowPitchForFormat(width, format), format, bytes.data());
}

// RGBA32 of a view, through a blit.
std::vector<uint8_t> ToRGBA(const ImageView& source)
{
    // The 0xCD fill makes a texel that the blit skipped show up as 205, instead of passing for a
    // plausible 0 or 255.
    std::vector<uint8_t> rgba(size_t(source.GetWidth()) * source.GetHeight() * 4, 0xCD);
    ViewOf(rgba, source.GetWidth(), source.GetHeight(), kTexFormatRGBA32).Blit(source, kImageBlitCopy);
    return rgba;
}

TEST(Image, EveryBlittableFormatRoundTripsThroughRGBA32)
{
    const TextureFormat formats[] = {kTexFormatAlpha8, kTexFormatARGB4444, kTexFormatRGB24, kTexFormatRGBA32,
                                     kTexFormatARGB32, kTexFormatRGB565,   kTexFormatRGB24Variant,
                                     kTexFormatBGRA32};
    for (TextureFormat format : formats)
    {
        SCOPED_TRACE(format);
        const int width = 7, height = 5;
        std::vector<uint8_t> original(size_t(RowPitchForFormat(width, format)) * height);
        // Because 37 is odd, i * 37 + 11 takes 256 different values before it repeats, so
        // neighbouring bytes differ and a swapped channel or a shifted row cannot go unnoticed.
        for (size_t i = 0; i < original.size(); ++i)
            original[i] = uint8_t(i * 37 + 11);
        std::vector<uint8_t> rgba = ToRGBA(ViewOf(original, width, height, format));
        std::vector<uint8_t> back(original.size(), 0);
        // Exact equality needs narrowing to undo widening. A 5-bit 16 widens to (16 << 3) | (16 >>
        // 2) = 132, and dropping its low three bits gives 16 again.
        ViewOf(back, width, height, format).Blit(ViewOf(rgba, width, height, kTexFormatRGBA32), kImageBlitCopy);
        EXPECT_EQ(original, back);
    }
}

// Widening repeats the high bits of a channel in the low ones, so full scale stays full scale:
// nibble 0xA becomes 0xAA and 5-bit 31 becomes 255. Six-bit green 1 becomes (1 << 2) | (1 >> 4) =
// 4. The 16-bit words are listed low byte first, which is why 0xA5C3 appears as C3, A5.
TEST(Image, ConversionWidensByBitReplicationAndMissingChannelsReadOpaque)
{
    struct Case
    {
        const char* name;
        TextureFormat format;
        std::vector<uint8_t> pixel;
        std::vector<uint8_t> rgba;
    } cases[] = {
        {"Alpha8 is white with its alpha", kTexFormatAlpha8, Bytes({0x40}), Bytes({255, 255, 255, 0x40})},
        {"RGB24 is opaque", kTexFormatRGB24, Bytes({1, 2, 3}), Bytes({1, 2, 3, 255})},
        {"ARGB32 bytes alpha first", kTexFormatARGB32, Bytes({9, 1, 2, 3}), Bytes({1, 2, 3, 9})},
        {"BGRA32 bytes blue first", kTexFormatBGRA32, Bytes({3, 2, 1, 9}), Bytes({1, 2, 3, 9})},
        // Word 0xA5C3: alpha 0xA, red 5, green 0xC, blue 3.
        {"ARGB4444 nibbles repeat", kTexFormatARGB4444, Bytes({0xC3, 0xA5}), Bytes({0x55, 0xCC, 0x33, 0xAA})},
        // Word 0xF81F: red 31, green 0, blue 31; 0x07E0 all green.
        {"RGB565 five bits repeat", kTexFormatRGB565, Bytes({0x1F, 0xF8}), Bytes({255, 0, 255, 255})},
        {"RGB565 six-bit green", kTexFormatRGB565, Bytes({0x20, 0x00}), Bytes({0, 4, 0, 255})},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rgba, ToRGBA(ViewOf(c.pixel, 1, 1, c.format)));
    }
}

TEST(Image, ModeOneRescalesUnfilteredFromTheTexelCentres)
{
    // 4 texels to 3: sources floor((i + 0.5) * 4 / 3) = 0, 2, 3.
    std::vector<uint8_t> row = Bytes({10, 20, 30, 40});
    std::vector<uint8_t> shrunk(3, 0);
    // The centre rule matters here: sampling at floor(i * 4 / 3) would pick texels 0, 1, 2 and
    // give 10, 20, 30.
    ViewOf(shrunk, 3, 1, kTexFormatAlpha8).Blit(ViewOf(row, 4, 1, kTexFormatAlpha8), kImageBlitScaleNearest);
    EXPECT_EQ(Bytes({10, 30, 40}), shrunk);
    // 2 to 5: 0, 0, 1, 1, 1.
    std::vector<uint8_t> two = Bytes({10, 20});
    std::vector<uint8_t> grown(5, 0);
    // Destination texel 2 maps to 2.5 * 2 / 5, exactly 1.0, so a position that came out slightly
    // low would pick texel 0 and give 10 there.
    ViewOf(grown, 5, 1, kTexFormatAlpha8).Blit(ViewOf(two, 2, 1, kTexFormatAlpha8), kImageBlitScaleNearest);
    EXPECT_EQ(Bytes({10, 10, 20, 20, 20}), grown);
    // Equal sizes copy, and mode 0 copies only the overlap.
    std::vector<uint8_t> same(4, 0);
    ViewOf(same, 4, 1, kTexFormatAlpha8).Blit(ViewOf(row, 4, 1, kTexFormatAlpha8), kImageBlitScaleNearest);
    EXPECT_EQ(row, same);
    std::vector<uint8_t> overlap = Bytes({0, 0, 0, 0, 0});
    ViewOf(overlap, 5, 1, kTexFormatAlpha8).Blit(ViewOf(two, 2, 1, kTexFormatAlpha8), kImageBlitCopy);
    EXPECT_EQ(Bytes({10, 20, 0, 0, 0}), overlap);
}

TEST(Image, ModeTwoFiltersViewsOfOneFormat)
{
    // An exact halving averages each 2 x 2 block (rounded).
    std::vector<uint8_t> source = Bytes({0, 10, 100, 200, 20, 30, 101, 201});
    std::vector<uint8_t> half(2, 0);
    // The blocks span both rows: (0 + 10 + 20 + 30) / 4 = 15, and (100 + 200 + 101 + 201) / 4 =
    // 150.5, which must round up to 151.
    ViewOf(half, 2, 1, kTexFormatAlpha8).Blit(ViewOf(source, 4, 2, kTexFormatAlpha8), kImageBlitScaleFiltered);
    EXPECT_EQ(Bytes({15, 151}), half);
    // Enlarging samples at i * (source - 1) / (destination - 1): 2 to 3 puts the middle halfway.
    std::vector<uint8_t> two = Bytes({10, 21});
    std::vector<uint8_t> three(3, 0);
    // The ends map exactly onto the source ends, so 10 and 21 survive unchanged, while the middle
    // is 15.5 and rounds up to 16.
    ViewOf(three, 3, 1, kTexFormatAlpha8).Blit(ViewOf(two, 2, 1, kTexFormatAlpha8), kImageBlitScaleFiltered);
    EXPECT_EQ(Bytes({10, 16, 21}), three);
    // Another format is rescaled unfiltered: texels 1 and 3 of row 1.
    std::vector<uint8_t> rgba(2 * 4, 0);
    // Filtering would have given alphas 15 and 151 as above. The unfiltered positions are 0.5 * 4
    // / 2 = 1 and 1.5 * 4 / 2 = 3 across, and 0.5 * 2 / 1 = 1 down.
    ViewOf(rgba, 2, 1, kTexFormatRGBA32).Blit(ViewOf(source, 4, 2, kTexFormatAlpha8), kImageBlitScaleFiltered);
    EXPECT_EQ(Bytes({255, 255, 255, 30, 255, 255, 255, 201}), rgba);
}

TEST(Image, FloatBlitsAreRefusedAndCopyNothing)
{
    std::vector<uint8_t> floats(16, 0);
    std::vector<uint8_t> rgba = Bytes({1, 2, 3, 4});
    LogCapture log;
    // Float is tried once as the source and once as the destination, with a different mode each
    // time, so the count of two shows that each direction logs its own message.
    ViewOf(rgba, 1, 1, kTexFormatRGBA32).Blit(ViewOf(floats, 1, 1, kTexFormatARGBFloat), kImageBlitCopy);
    ViewOf(floats, 1, 1, kTexFormatARGBFloat).Blit(ViewOf(rgba, 1, 1, kTexFormatRGBA32), kImageBlitScaleFiltered);
    EXPECT_EQ(2u, log.CountContaining("Float blitting is not supported in the standalone player"));
    EXPECT_EQ(Bytes({1, 2, 3, 4}), rgba);
    EXPECT_EQ(std::vector<uint8_t>(16, 0), floats);
}

TEST(Image, ViewsOfUnacceptedImagesHaveNoPixels)
{
    uint8_t bytes[16] = {};
    EXPECT_FALSE(ImageView(4, 4, 0, kTexFormatDXT1, bytes).HasData());
    EXPECT_FALSE(ImageView(0, 4, 0, kTexFormatRGBA32, bytes).HasData());
    EXPECT_TRUE(ImageView(1, 1, 4, kTexFormatRGBA32, bytes).HasData());
    Image none(4, 4, kTexFormatAlpha16);
    EXPECT_FALSE(none.HasData());
    // A blit from or into such a view does nothing.
    Image some(1, 1, kTexFormatRGBA32);
    // The source bytes are all zero, so a 7 that is still there afterwards shows that nothing was
    // copied.
    std::memset(some.GetImageData(), 7, 4);
    some.Blit(ImageView(1, 1, 0, kTexFormatDXT1, bytes), kImageBlitCopy);
    EXPECT_EQ(7, some.GetImageData()[0]);
}

TEST(Image, SubViewsClampToTheImage)
{
    Image image(8, 4, kTexFormatRGB24);
    ImageView inside = image.SubView(2, 1, 3, 2);
    EXPECT_EQ(3, inside.GetWidth());
    EXPECT_EQ(2, inside.GetHeight());
    EXPECT_EQ(image.GetRowBytes(), inside.GetRowBytes());
    // A sub-view shares the parent's memory and row pitch: its start is one row down plus 2 texels
    // of 3 bytes.
    EXPECT_EQ(image.GetImageData() + image.GetRowBytes() + 6, inside.GetImageData());
    ImageView cut = image.SubView(6, 3, 10, 10);
    EXPECT_EQ(2, cut.GetWidth());
    EXPECT_EQ(1, cut.GetHeight());
    // A negative x is moved to 0 without shortening the width, so 3 columns remain although -5 + 3
    // lies left of the image. The y of 9 is past the 4 rows, which leaves height 0 and therefore
    // no data.
    ImageView outside = image.SubView(-5, 9, 3, 3);
    EXPECT_EQ(3, outside.GetWidth());
    EXPECT_EQ(0, outside.GetHeight());
    EXPECT_FALSE(outside.HasData());
    Image empty;
    EXPECT_FALSE(empty.SubView(0, 0, 1, 1).HasData());
}

TEST(Image, BlitAtClipsToTheDestination)
{
    std::vector<uint8_t> target(4 * 3, 0);
    std::vector<uint8_t> source = Bytes({1, 2, 3, 4});
    // Bottom-left texel at (-1, 2): only texel (1, 0) of the source lands, at (0, 2).
    ViewOf(target, 4, 3, kTexFormatAlpha8).BlitAt(-1, 2, ViewOf(source, 2, 2, kTexFormatAlpha8));
    EXPECT_EQ(Bytes({0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}), target);
    // Only the left source column fits at x = 3, so 1 and 3 land at indices 3 and 7. The 2 from
    // the previous blit must stay.
    ViewOf(target, 4, 3, kTexFormatAlpha8).BlitAt(3, 0, ViewOf(source, 2, 2, kTexFormatAlpha8));
    EXPECT_EQ(Bytes({0, 0, 0, 1, 0, 0, 0, 3, 2, 0, 0, 0}), target);
    ViewOf(target, 4, 3, kTexFormatAlpha8).BlitAt(4, 0, ViewOf(source, 2, 2, kTexFormatAlpha8));
    EXPECT_EQ(Bytes({0, 0, 0, 1, 0, 0, 0, 3, 2, 0, 0, 0}), target);
}

TEST(Image, FlipRowsAndExtendEdges)
{
    std::vector<uint8_t> rows = Bytes({1, 2, 3, 4, 5, 6});
    ViewOf(rows, 2, 3, kTexFormatAlpha8).FlipRows();
    EXPECT_EQ(Bytes({5, 6, 3, 4, 1, 2}), rows);

    // A 2 x 2 picture in the lower-left corner of 4 x 3.
    std::vector<uint8_t> padded = Bytes({1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0});
    // Columns right of the picture repeat the last picture texel of their row, and the rows above
    // repeat the whole extended top picture row, so the far corner also gets 4, the picture's own
    // corner texel.
    ViewOf(padded, 4, 3, kTexFormatAlpha8).ExtendEdges(2, 2);
    EXPECT_EQ(Bytes({1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4}), padded);
}

TEST(Image, ReallocateKeepsABlockThatIsLargeEnough)
{
    Image image(4, 4, kTexFormatRGBA32);
    uint8_t* block = image.GetImageData();
    // 2 x 2 needs 16 of the 64 bytes already held, so the address stays the same, while the row
    // pitch must follow the new width: 2 * 4 = 8. Pointers taken earlier stay usable only while
    // the block is kept.
    image.Reallocate(2, 2, kTexFormatRGBA32, false);
    EXPECT_EQ(block, image.GetImageData());
    EXPECT_EQ(8, image.GetRowBytes());
    image.Reallocate(2, 2, kTexFormatRGBA32, true);
    EXPECT_NE(nullptr, image.GetImageData());
    image.Reallocate(16, 16, kTexFormatRGBA32, false);
    EXPECT_EQ(64, image.GetRowBytes());
    image.Reallocate(4, 4, kTexFormatDXT1, false);
    EXPECT_FALSE(image.HasData());
}

TEST(Image, ReformatConvertsInPlace)
{
    Image image(2, 1, kTexFormatRGBA32);
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(image.GetImageData(), pixels, 8);
    image.ReformatIfDifferent(2, 1, kTexFormatARGB32, kImageBlitCopy);
    EXPECT_EQ(kTexFormatARGB32, image.GetFormat());
    EXPECT_EQ(0, std::memcmp(Bytes({4, 1, 2, 3, 8, 5, 6, 7}).data(), image.GetImageData(), 8));
    // The format already matches, so the two texels are averaged: (4 + 8) / 2 = 6, then 3, 4 and
    // 5. A plain copy would have left the first texel, 4, 1, 2, 3.
    image.ReformatIfDifferent(1, 1, kTexFormatARGB32, kImageBlitScaleFiltered);
    EXPECT_EQ(1, image.GetWidth());
    EXPECT_EQ(0, std::memcmp(Bytes({6, 3, 4, 5}).data(), image.GetImageData(), 4));
}

TEST(Image, BoxFilterFillsEveryLevelFromTheOneBefore)
{
    // 4 x 2, then 2 x 1, then 1 x 1.
    std::vector<uint8_t> chain = Bytes({0, 10, 100, 200, 20, 30, 101, 201, 0, 0, 0});
    // Levels lie end to end in one buffer of 8 + 2 + 1 bytes, of which only the first level is
    // filled beforehand. The last byte comes from the rounded second level: (15 + 151) / 2 = 83.
    BoxFilterMipChain(chain.data(), 4, 2, 1, 1, kTexFormatAlpha8);
    EXPECT_EQ(Bytes({15, 151, 83}), std::vector<uint8_t>(chain.begin() + 8, chain.end()));
}

TEST(Image, CompressedBlockCopiesFillAndClearTheLargerLayout)
{
    // 8 x 4 DXT1 (two 8-byte blocks) into a 16 x 8 layout (4 x 2 blocks).
    std::vector<uint8_t> source(16);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i + 1);
    std::vector<uint8_t> destination(64, 0xEE);
    // A destination row holds four blocks, or 32 bytes, and the source fills the first 16.
    // Clearing therefore has to cover the rest of that row as well as the whole second row, bytes
    // 32 to 63.
    CopyCompressedBlocks(kTexFormatDXT1, source.data(), 8, 4, destination.data(), 16, 8, true);
    EXPECT_EQ(0, std::memcmp(source.data(), destination.data(), 16));
    for (size_t i = 16; i < destination.size(); ++i)
        ASSERT_EQ(0, destination[i]) << i;
    // Without clearing the rest stays.
    std::vector<uint8_t> kept(64, 0xEE);
    CopyCompressedBlocks(kTexFormatDXT1, source.data(), 8, 4, kept.data(), 16, 8, false);
    EXPECT_EQ(0xEE, kept[16]);

    // DXT1 blocks widen to 16 bytes with opaque alpha first.
    std::vector<uint8_t> wide(64, 0);
    // Each 8-byte colour block lands in the second half of its 16-byte block, behind eight 0xFF
    // bytes. The third block, from byte 32, lies beyond the source and must stay zero.
    ExpandDXT1Blocks(source.data(), 8, 4, wide.data(), 16);
    for (int block = 0; block < 2; ++block)
    {
        EXPECT_EQ(std::vector<uint8_t>(8, 0xFF), std::vector<uint8_t>(wide.begin() + block * 16, wide.begin() + block * 16 + 8));
        EXPECT_EQ(0, std::memcmp(source.data() + block * 8, wide.data() + block * 16 + 8, 8));
    }
    EXPECT_EQ(0, wide[32]);
}
} // namespace
