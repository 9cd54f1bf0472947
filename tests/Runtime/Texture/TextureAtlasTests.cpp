// Texture atlas packing over the recording device.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/DXTDecompressor.h"
#include "Runtime/Texture/TextureAtlas.h"
#include "Support/LogCapture.h"
#include "TextureTestContext.h"

#include <cstring>
#include <vector>

namespace
{
// Runs the packing tests with a fixed device size limit. gGraphicsCaps is global, so the old value
// is saved before each test and put back after it; 4096 lies above the largest maximum the tests
// pass, 2048, so that argument is what bounds the atlas.
class TextureAtlasTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        m_SavedMaximum = gGraphicsCaps.maxTextureSize;
        gGraphicsCaps.maxTextureSize = 4096;
    }
    void TearDown() override
    {
        gGraphicsCaps.maxTextureSize = m_SavedMaximum;
        TextureTest::TearDown();
    }

    // A texture of one colour, or of DXT blocks made from seed.
    Texture2D& MakeTexture(int width, int height, TextureFormat format, bool mipMap, uint8_t seed)
    {
        Texture2D& texture = NewTexture(width, height, format, mipMap);
        uint8_t* data = texture.GetRawImageData();
        // The size covers the whole mip chain, so the fill below reaches the smaller levels as
        // well as level 0.
        const size_t bytes = size_t(texture.GetCompleteImageSize());
        if (format == kTexFormatDXT1 || format == kTexFormatDXT5)
        {
            // The pattern gives the index bytes, and the alpha part of DXT5 blocks, values that
            // depend on position and seed, so a block copied from the wrong place or texture shows
            // up.
            for (size_t i = 0; i < bytes; ++i)
                data[i] = uint8_t(i * 37 + seed * 11);
            // Colour 0 above colour 1 in every block: the four-colour mode,
            // which a DXT5 block decodes alike.
            const size_t blockBytes = format == kTexFormatDXT1 ? 8 : 16;
            const size_t colourAt = format == kTexFormatDXT1 ? 0 : 8;
            for (size_t block = 0; block + blockBytes <= bytes; block += blockBytes)
            {
                // Colours are 16-bit little-endian. Seed 1 gives colour 0 = 0x8100 and colour 1 =
                // 0x1000; the 0x80 bit keeps colour 0 at 0x8000 or more for any seed, so the order
                // holds.
                data[block + colourAt + 0] = 0;
                data[block + colourAt + 1] = uint8_t(0x80 | seed);
                data[block + colourAt + 2] = 0;
                data[block + colourAt + 3] = 0x10;
            }
        }
        else
        {
            const int bpp = BytesPerPixelOf(format);
            // Each channel is 50 above the one before, modulo 256: seed 10 in RGBA32 gives 10, 60,
            // 110, 160, and seed 170 gives 170, 220, 14, 64. Every texel is equal, so scaling
            // cannot change the colour.
            for (size_t i = 0; i < bytes; ++i)
                data[i] = uint8_t(seed + (i % size_t(bpp)) * 50);
        }
        return texture;
    }

    // The RGBA32 texels of level 0 of a DXT texture in the rectangle.
    static std::vector<uint8_t> DecodeRect(const Texture2D& texture, const uint8_t* level, int levelWidth, int x,
                                           int y, int width, int height)
    {
        // Four bytes per decoded texel. The level pointer and its width come from the caller, so
        // mip levels other than 0 can be decoded too; x, y and the sizes are in texels.
        std::vector<uint8_t> scratch(size_t(width) * size_t(height) * 4);
        DecodeDXTBlocks(texture.GetTextureFormat(), level, levelWidth, x, y, width, height, scratch.data());
        return scratch;
    }

private:
    int m_SavedMaximum = 0;
};

// Describes one entry of the list given to the packer. Size and format count just for new textures
// (-2); a null or repeated entry leaves them 0.
struct InputTexture
{
    int width, height;
    TextureFormat format;
    int sameAs; // -2: a new texture, -1: null, else the index of an earlier entry
};

struct AtlasCase
{
    // Also a key: the test compares it with "four too large ones shrink" to run an extra check, so
    // renaming that case would silently drop the check.
    const char* name;
    std::vector<InputTexture> inputs;
    int maximumSize;
    int atlasWidth, atlasHeight;
    TextureFormat atlasFormat;
    std::vector<Rectf> rects; // empty: not checked
};

TEST_F(TextureAtlasTest, EdgeCases)
{
    const InputTexture rgba64 = {64, 64, kTexFormatRGBA32, -2};
    const InputTexture dxt1 = {16, 16, kTexFormatDXT1, -2};
    // Expected rectangles are fractions of the atlas, so a 64-wide texture in a 128-wide atlas has
    // width 0.5. DXT output needs all inputs to be DXT at their full size, because blocks can then
    // be copied; a halved texture has no such blocks, which is why the last case ends as ARGB32.
    const AtlasCase cases[] = {
        {"one texture fills the atlas", {rgba64}, 2048, 64, 64, kTexFormatARGB32, {Rectf(0, 0, 1, 1)}},
        // sqrt(8192) truncates to 90, whose next power of two is 128.
        {"two side by side",
         {rgba64, rgba64},
         2048,
         128,
         64,
         kTexFormatARGB32,
         {Rectf(0, 0, 0.5f, 1), Rectf(0.5f, 0, 0.5f, 1)}},
        // Halved to 150, then one shrink pass to 112.
        {"four too large ones shrink",
         {{300, 300, kTexFormatRGBA32, -2},
          {300, 300, kTexFormatRGBA32, -2},
          {300, 300, kTexFormatRGBA32, -2},
          {300, 300, kTexFormatRGBA32, -2}},
         256,
         256,
         256,
         kTexFormatARGB32,
         {}},
        {"a texture twice is packed once", {rgba64, {0, 0, 0, 0}}, 2048, 64, 64, kTexFormatARGB32,
         {Rectf(0, 0, 1, 1), Rectf(0, 0, 1, 1)}},
        {"null entries get an empty rectangle",
         {{0, 0, 0, -1}, rgba64, {0, 0, 0, -1}},
         2048,
         64,
         64,
         kTexFormatARGB32,
         {Rectf(0, 0, 0, 0), Rectf(0, 0, 1, 1), Rectf(0, 0, 0, 0)}},
        {"a maximum of 4 works as 8", {{8, 8, kTexFormatRGBA32, -2}}, 4, 8, 8, kTexFormatARGB32,
         {Rectf(0, 0, 1, 1)}},
        {"DXT1 only stays DXT1", {dxt1, dxt1}, 2048, 32, 16, kTexFormatDXT1, {}},
        {"one DXT5 makes DXT5", {dxt1, {16, 16, kTexFormatDXT5, -2}}, 2048, 32, 16, kTexFormatDXT5, {}},
        {"any other format composes ARGB32", {dxt1, {16, 16, kTexFormatRGB24, -2}}, 2048, 32, 16, kTexFormatARGB32,
         {}},
        // 300 x 256 holds one row of two; growing doubles the height but
        // never past the maximum.
        {"a maximum that is not a power of two bounds the atlas",
         {{132, 132, kTexFormatRGBA32, -2},
          {132, 132, kTexFormatRGBA32, -2},
          {132, 132, kTexFormatRGBA32, -2},
          {132, 132, kTexFormatRGBA32, -2}},
         300,
         300,
         300,
         kTexFormatARGB32,
         {}},
        {"a halved DXT1 texture composes ARGB32", {{64, 16, kTexFormatDXT1, -2}}, 32, 32, 16, kTexFormatARGB32, {}},
    };
    for (const AtlasCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Texture2D*> inputs;
        for (const InputTexture& input : c.inputs)
        {
            // Entries are resolved in order, so sameAs can point back to an earlier input but not
            // forward. A new texture takes its position in the list as its seed.
            if (input.sameAs == -1)
                inputs.push_back(nullptr);
            else if (input.sameAs >= 0)
                inputs.push_back(inputs[size_t(input.sameAs)]);
            else
                inputs.push_back(&MakeTexture(input.width, input.height, input.format, false, uint8_t(inputs.size())));
        }
        Texture2D& atlas = NewTexture("Atlas");
        // Starting from -1 shows that the packer writes the rectangles, including the all-zero
        // ones expected for null entries.
        std::vector<Rectf> rects(inputs.size(), Rectf(-1, -1, -1, -1));
        ASSERT_TRUE(PackTexturesIntoAtlas(atlas, c.maximumSize, int(inputs.size()), inputs.data(), rects.data(), 0,
                                          false, false));
        EXPECT_EQ(c.atlasWidth, atlas.PixelWidth());
        EXPECT_EQ(c.atlasHeight, atlas.PixelHeight());
        EXPECT_EQ(c.atlasFormat, atlas.GetTextureFormat());
        for (size_t i = 0; i < c.rects.size(); ++i)
        {
            EXPECT_FLOAT_EQ(c.rects[i].x, rects[i].x) << i;
            EXPECT_FLOAT_EQ(c.rects[i].y, rects[i].y) << i;
            EXPECT_FLOAT_EQ(c.rects[i].width, rects[i].width) << i;
            EXPECT_FLOAT_EQ(c.rects[i].height, rects[i].height) << i;
        }
        // 300 exceeds the maximum of 256 and is halved to 150, but two of those need 300 in a row.
        // At 112 two need 224, which fits, and 112 / 256 = 0.4375.
        if (std::string(c.name) == "four too large ones shrink")
            for (const Rectf& rect : rects)
            {
                EXPECT_FLOAT_EQ(0.4375f, rect.width);
                EXPECT_FLOAT_EQ(0.4375f, rect.height);
            }
        // Rectangles of different textures never overlap.
        for (size_t a = 0; a < rects.size(); ++a)
            for (size_t b = a + 1; b < rects.size(); ++b)
            {
                // Null entries have empty rectangles, and a repeated texture shares one rectangle
                // with its twin, so neither pair can be tested for overlap.
                if (inputs[a] == nullptr || inputs[b] == nullptr || inputs[a] == inputs[b])
                    continue;
                // Being apart along one axis is enough, and touching edges are allowed: 0 to 0.5
                // beside 0.5 to 1 passes.
                EXPECT_TRUE(rects[a].GetXMax() <= rects[b].x || rects[b].GetXMax() <= rects[a].x ||
                            rects[a].GetYMax() <= rects[b].y || rects[b].GetYMax() <= rects[a].y)
                    << a << " and " << b;
            }
    }
}

TEST_F(TextureAtlasTest, ComposedTexelsAreTheSourcesScaledIntoTheirRectangles)
{
    // One-colour inputs keep their colour when scaled, so each atlas texel can be compared
    // exactly. The last input has to shrink to fit 64: 600, 300, 150, 75, 37.
    Texture2D* inputs[3] = {&MakeTexture(32, 32, kTexFormatRGBA32, false, 10),
                            &MakeTexture(16, 16, kTexFormatRGB24, false, 90),
                            &MakeTexture(600, 8, kTexFormatRGBA32, false, 170)};
    Texture2D& atlas = NewTexture("Atlas");
    Rectf rects[3];
    ASSERT_TRUE(PackTexturesIntoAtlas(atlas, 64, 3, inputs, rects, 0, false, false));
    ASSERT_EQ(kTexFormatARGB32, atlas.GetTextureFormat());
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // Reading the expected colour through GetPixel() keeps the comparison free of the byte
        // layouts, which differ between the RGBA32 and RGB24 sources and the ARGB32 atlas.
        const ColorRGBA32 expected(inputs[i]->GetPixel(0, 0, 0));
        // Turns fractions back into texels. A value such as 37 / 64 is exact in a float and gives
        // 37 again when multiplied by 64, so the truncation loses nothing.
        const int x0 = int(rects[i].x * atlas.PixelWidth()), y0 = int(rects[i].y * atlas.PixelHeight());
        const int x1 = int(rects[i].GetXMax() * atlas.PixelWidth()), y1 = int(rects[i].GetYMax() * atlas.PixelHeight());
        // An empty rectangle would let the loops below pass without checking a texel.
        EXPECT_GT(x1, x0);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                ASSERT_EQ(expected, ColorRGBA32(atlas.GetPixel(0, x, y))) << x << ", " << y;
    }
    // The 600-wide strip was halved until it fit the maximum: 37 of 64.
    EXPECT_FLOAT_EQ(37.0f / 64.0f, rects[2].width);
}

TEST_F(TextureAtlasTest, CompressedAtlasesCopyBlocksTexelForTexel)
{
    const struct
    {
        const char* name;
        TextureFormat first, second;
        bool mipMap;
    } cases[] = {
        {"DXT1", kTexFormatDXT1, kTexFormatDXT1, false},
        {"DXT5 with mips", kTexFormatDXT5, kTexFormatDXT5, true},
        {"DXT1 widened into DXT5", kTexFormatDXT1, kTexFormatDXT5, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The third texture is half the size of the others and takes the first format, so the
        // mixed case has two DXT1 inputs and one DXT5 input.
        Texture2D* inputs[3] = {&MakeTexture(16, 16, c.first, c.mipMap, 1), &MakeTexture(16, 16, c.second, c.mipMap, 2),
                                &MakeTexture(8, 8, c.first, c.mipMap, 3)};
        Texture2D& atlas = NewTexture("Atlas");
        Rectf rects[3];
        ASSERT_TRUE(PackTexturesIntoAtlas(atlas, 2048, 3, inputs, rects, 0, false, false));
        ASSERT_TRUE(IsBlockCompressedFormat(atlas.GetTextureFormat()));
        EXPECT_EQ(c.mipMap ? MipLevelCount(atlas.PixelWidth(), atlas.PixelHeight()) : 1, atlas.StoredMipCount());
        const int levels = c.mipMap ? 2 : 1;
        for (int i = 0; i < 3; ++i)
            for (int level = 0; level < levels; ++level)
            {
                const int atlasWidth = MipLevelSide(atlas.PixelWidth(), level);
                const int side = MipLevelSide(inputs[i]->PixelWidth(), level);
                // A level smaller than one 4 x 4 block is left out. Sides 16 and 8 become 8 and 4
                // at level 1, so the present inputs are all compared.
                if (side < 4)
                    continue;
                // Positions halve with each level. To land on a block edge at level 1, the
                // position in level 0 must be a multiple of 8: 16 becomes 8, while 4 would become
                // 2, inside a block.
                const int x = int(rects[i].x * atlas.PixelWidth()) >> level;
                const int y = int(rects[i].y * atlas.PixelHeight()) >> level;
                const uint8_t* atlasLevel = atlas.GetRawImageData() +
                                            MipLevelOffset(atlas.PixelWidth(), atlas.PixelHeight(),
                                                           atlas.GetTextureFormat(), level);
                const uint8_t* sourceLevel =
                    inputs[i]->GetRawImageData() +
                    MipLevelOffset(inputs[i]->PixelWidth(), inputs[i]->PixelHeight(), inputs[i]->GetTextureFormat(), level);
                // Decoded texels are compared because the raw blocks differ when DXT1 goes into a
                // DXT5 atlas: 8 bytes per block become 16.
                EXPECT_EQ(DecodeRect(*inputs[i], sourceLevel, side, 0, 0, side, side),
                          DecodeRect(atlas, atlasLevel, atlasWidth, x, y, side, side))
                    << "texture " << i << " level " << level;
            }
    }
}

TEST_F(TextureAtlasTest, AnUnreadableTextureLeavesItsAreaZero)
{
    Texture2D& readable = MakeTexture(16, 16, kTexFormatDXT1, false, 4);
    Texture2D& unreadable = MakeTexture(16, 16, kTexFormatDXT1, false, 5);
    unreadable.SetName("Gone");
    // Drops the pixels after the texture got its size, so the packer still gives it a rectangle
    // but finds nothing to copy. That is logged, and packing still succeeds.
    unreadable.Unload();
    ASSERT_EQ(nullptr, unreadable.GetRawImageData());
    Texture2D* inputs[2] = {&readable, &unreadable};
    Texture2D& atlas = NewTexture("Atlas");
    Rectf rects[2];
    LogCapture log;
    ASSERT_TRUE(PackTexturesIntoAtlas(atlas, 2048, 2, inputs, rects, 0, false, false));
    EXPECT_TRUE(log.Contains("Could not read texture data for texture 'Gone'. Make sure that Read/Write access is "
                             "enabled in the texture importer advanced settings\n"));
    ASSERT_EQ(kTexFormatDXT1, atlas.GetTextureFormat());
    const int x = int(rects[1].x * atlas.PixelWidth()), y = int(rects[1].y * atlas.PixelHeight());
    // DXT1 stores 8 bytes per 4 x 4 block, so a 32-wide atlas has 8 blocks, or 64 bytes, in each
    // block row.
    const size_t rowBytes = size_t(atlas.PixelWidth() / 4) * 8;
    // The 16 x 16 area is 4 block rows of 4 blocks, 128 bytes in all. A rectangle at x = 16 would
    // cover bytes 32 to 63 of each row.
    for (int row = y / 4; row < y / 4 + 4; ++row)
        for (size_t byte = size_t(x / 4) * 8; byte < size_t(x / 4 + 4) * 8; ++byte)
            ASSERT_EQ(0, atlas.GetRawImageData()[size_t(row) * rowBytes + byte]);
}

TEST_F(TextureAtlasTest, FailuresLeaveTheAtlasAsItWas)
{
    Texture2D& atlas = MakeTexture(4, 4, kTexFormatRGBA32, false, 200);
    // 4 * 4 texels of 4 bytes are 64 bytes, copied so that the contents can be compared after both
    // failures.
    const std::vector<uint8_t> before(atlas.GetRawImageData(), atlas.GetRawImageData() + 64);

    // No area at all.
    Texture2D& empty = NewTexture("Empty");
    Texture2D* nothing[2] = {&empty, &empty};
    Rectf rects[2] = {Rectf(7, 7, 7, 7), Rectf(7, 7, 7, 7)};
    // Fails before any output is written: the rectangles keep their 7s, and asking for apply makes
    // no difference.
    EXPECT_FALSE(PackTexturesIntoAtlas(atlas, 2048, 2, nothing, rects, 0, true, false));
    EXPECT_FLOAT_EQ(7.0f, rects[0].x);

    // Twenty 4 x 4 textures never fit an 8 x 8 atlas, however often they
    // are asked to shrink.
    std::vector<Texture2D*> many;
    // At full size they need 20 * 16 = 320 texels, while the atlas has 64.
    for (int i = 0; i < 20; ++i)
        many.push_back(&MakeTexture(4, 4, kTexFormatRGBA32, false, uint8_t(i)));
    std::vector<Rectf> manyRects(20);
    EXPECT_FALSE(PackTexturesIntoAtlas(atlas, 8, 20, many.data(), manyRects.data(), 0, true, false));

    EXPECT_EQ(4, atlas.PixelWidth());
    EXPECT_EQ(kTexFormatRGBA32, atlas.GetTextureFormat());
    EXPECT_EQ(before, std::vector<uint8_t>(atlas.GetRawImageData(), atlas.GetRawImageData() + 64));
}

TEST_F(TextureAtlasTest, ApplyUploadsAndCanMakeTheAtlasUnreadable)
{
    // Both inputs have mip chains, and the atlas is expected to get one too.
    Texture2D* inputs[2] = {&MakeTexture(16, 16, kTexFormatRGBA32, true, 30), &MakeTexture(8, 8, kTexFormatRGBA32, true, 60)};
    const struct
    {
        bool apply, makeNotReadable;
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "apply " << c.apply << ", not readable " << c.makeNotReadable);
        Texture2D& atlas = NewTexture("Atlas");
        // The capture list grows over the whole test, so it is emptied to count the uploads of
        // this case alone.
        Device().uploads.clear();
        Rectf rects[2];
        ASSERT_TRUE(PackTexturesIntoAtlas(atlas, 2048, 2, inputs, rects, 2, c.apply, c.makeNotReadable));
        EXPECT_TRUE(atlas.HasMipChain());
        EXPECT_EQ(c.apply, atlas.IsUploaded());
        EXPECT_EQ(c.apply ? 1u : 0u, Device().uploads.size());
        EXPECT_EQ(!c.makeNotReadable, atlas.IsReadable());
        EXPECT_EQ(!c.makeNotReadable, atlas.IsReadAllowed());
        // A non-readable texture lets its CPU copy go once uploaded.
        EXPECT_EQ(c.makeNotReadable, atlas.GetRawImageData() == nullptr);
        // The padding lies between the two.
        const float w = float(atlas.PixelWidth()), h = float(atlas.PixelHeight());
        // Either texture may come first on an axis, so the larger of the two differences is the
        // gap, negative where they overlap. For spans 0 to 16 and 18 to 26 it is 2. The padding
        // has to show on one axis only.
        const float gapX = std::max(rects[1].x - rects[0].GetXMax(), rects[0].x - rects[1].GetXMax()) * w;
        const float gapY = std::max(rects[1].y - rects[0].GetYMax(), rects[0].y - rects[1].GetYMax()) * h;
        EXPECT_GE(std::max(gapX, gapY), 2.0f);
    }
}
} // namespace
