// The dynamic-font atlas behind a backend that renders fixed bitmaps:
// packing at free corners, transposed wide glyphs, growth and its limit.

#include "FakeDynamicFontBackend.h"
#include "FontTestContext.h"

#include "Support/LogCapture.h"

namespace
{
// Fills the shared glyph table before each test and empties it afterwards. The table is a
// function-local static, so entries a test adds would otherwise carry over into later tests.
class FontAtlasTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // 'a' has a pitch wider than its 10 texels, 'w' is wider than it is high, and 'B' takes up
        // so much of a 256 x 256 atlas that a second glyph of its size does not fit.
        FakeGlyphs() = {{'a', {10, 12, 16}}, {'w', {20, 10, 20}}, {'B', {200, 200, 200}}};
    }
    void TearDown() override
    {
        FakeGlyphs().clear();
        FontTest::TearDown();
    }
    Font& NewAtlasFont() { return NewDynamicFont(NewTexture(256, 256)); }
    bool Cache(Font& font, const std::u16string& text)
    {
        return font.CacheFontForText(reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 0, 0);
    }
    // Copies the points into pairs, which the tests can compare with a literal list, order
    // included.
    static std::vector<std::pair<int, int>> Free(const Font& font)
    {
        std::vector<std::pair<int, int>> points;
        for (const Font::IntPoint& p : font.GetFreePositions())
            points.emplace_back(p.x, p.y);
        return points;
    }
    static uint8_t Texel(Texture2D& texture, int x, int y)
    {
        // One byte per texel with rows packed to the texture's width, which holds for the Alpha8
        // textures NewTexture makes.
        return texture.GetRawImageData()[size_t(y) * size_t(texture.PixelWidth()) + size_t(x)];
    }
    Texture2D& TextureOf(Font& font) { return *static_cast<Texture2D*>(font.GetTexture().Dereference()); }
};
} // namespace

TEST_F(FontAtlasTest, AGlyphAtTheFirstFreeCornerLeavesTwoNewCorners)
{
    Font& font = NewAtlasFont();
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}}), Free(font));
    ASSERT_TRUE(Cache(font, u"a"));
    // The 10 x 12 glyph occupies 11 x 13, one spare texel on each axis, so the corner at (0, 0) is
    // replaced by one at its right end and one past its last row.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{11, 0}, {0, 13}}), Free(font));
    ASSERT_EQ(1u, font.GetPlacedRects().size());
    EXPECT_EQ(11, font.GetPlacedRects()[0].width);
    EXPECT_EQ(13, font.GetPlacedRects()[0].height);

    ASSERT_EQ(1u, font.GetCharacterRects().size());
    const CharacterInfo& glyph = font.GetCharacterRects()[0];
    EXPECT_EQ(unsigned('a'), glyph.index);
    EXPECT_FLOAT_EQ(0.0f, glyph.uv.x);
    // The rectangle starts at the far edge of row 12 and has a negative height, so it runs back to
    // row 0, where the bitmap's first row is stored.
    EXPECT_FLOAT_EQ(12.0f / 256.0f, glyph.uv.y);
    EXPECT_FLOAT_EQ(10.0f / 256.0f, glyph.uv.width);
    EXPECT_FLOAT_EQ(-12.0f / 256.0f, glyph.uv.height);
    // The width is the backend's advance, 10 + 1, not the 10 texels of the bitmap.
    EXPECT_FLOAT_EQ(11.0f, glyph.width);
    EXPECT_FALSE(glyph.flipped);
    EXPECT_TRUE(font.HasCharacter('a'));
    EXPECT_FLOAT_EQ(11.0f, font.GetCharacterWidth('a'));

    // The padded pitch is gone in the texture.
    Texture2D& texture = TextureOf(font);
    EXPECT_EQ(FakeTexel(0, 0), Texel(texture, 0, 0));
    EXPECT_EQ(FakeTexel(9, 11), Texel(texture, 9, 11));
    // Column 10 is the spare texel beside the glyph; it would hold 0xEE if the padded row had been
    // copied whole.
    EXPECT_EQ(0, Texel(texture, 10, 0));

    // A glyph already in the atlas is not rendered again; the next one takes
    // the corner the scan cursor points at.
    ASSERT_TRUE(Cache(font, u"aa"));
    EXPECT_EQ(1u, font.GetCharacterRects().size());
    ASSERT_TRUE(Cache(font, u"\u0100"));
    // U+0100 has no table entry, so it is rendered as 4 x 4 and fits at (11, 0), the first corner
    // left by 'a'.
    EXPECT_EQ(11, font.GetPlacedRects()[1].x);
    EXPECT_EQ(0, font.GetPlacedRects()[1].y);
}

TEST_F(FontAtlasTest, WideGlyphsAreStoredTransposed)
{
    Font& font = NewAtlasFont();
    ASSERT_TRUE(Cache(font, u"w"));
    const CharacterInfo& glyph = font.GetCharacterRects()[0];
    EXPECT_TRUE(glyph.flipped);
    // The 20 x 10 bitmap takes 10 x 20 texels in the atlas, and the placed rectangle is again one
    // larger each way.
    EXPECT_FLOAT_EQ(10.0f / 256.0f, glyph.uv.width);
    EXPECT_FLOAT_EQ(-20.0f / 256.0f, glyph.uv.height);
    EXPECT_EQ(11, font.GetPlacedRects()[0].width);
    EXPECT_EQ(21, font.GetPlacedRects()[0].height);
    // Source (x, y) of the 20 x 10 bitmap lands at (9 - y, 19 - x).
    Texture2D& texture = TextureOf(font);
    // The four points include three corners and one inner point, so a plain rotation or a missing
    // mirror would fail: source (3, 7) holds 1 + 3 + 112 = 116 and must be found at (2, 16).
    for (auto xy : {std::make_pair(0, 0), std::make_pair(19, 0), std::make_pair(3, 7), std::make_pair(19, 9)})
        EXPECT_EQ(FakeTexel(xy.first, xy.second), Texel(texture, 9 - xy.second, 19 - xy.first));
}

TEST_F(FontAtlasTest, AFullAtlasGrowsByItsSmallerSideAndRendersEverythingAgain)
{
    Font& font = NewAtlasFont();
    FakeGlyphs()['C'] = {200, 200, 200};
    FakeGlyphs()['D'] = {200, 200, 200};
    ASSERT_TRUE(Cache(font, u"B"));
    EXPECT_EQ(256u, font.GetDynamicTextureWidth());
    EXPECT_EQ(256u, font.GetDynamicTextureHeight());

    // Two glyphs of 200 cannot share 256 texels either way. With equal sides it is the height that
    // doubles, and C then fits in the same column as B.
    ASSERT_TRUE(Cache(font, u"C"));
    EXPECT_EQ(256u, font.GetDynamicTextureWidth());
    EXPECT_EQ(512u, font.GetDynamicTextureHeight());
    EXPECT_EQ(256, TextureOf(font).PixelWidth());
    EXPECT_EQ(512, TextureOf(font).PixelHeight());
    EXPECT_TRUE(font.HasCharacter('B'));
    EXPECT_TRUE(font.HasCharacter('C'));

    // Stacked glyphs already use about 400 of the 512 rows, so D needs another column; the width
    // is now the smaller side and doubles.
    ASSERT_TRUE(Cache(font, u"D"));
    EXPECT_EQ(512u, font.GetDynamicTextureWidth());
    EXPECT_EQ(512u, font.GetDynamicTextureHeight());
    for (uint16_t c : {uint16_t('B'), uint16_t('C'), uint16_t('D')})
        EXPECT_TRUE(font.HasCharacter(c)) << c;
    // Rendering again after growth must not leave a second record for a glyph.
    EXPECT_EQ(3u, font.GetCharacterRects().size());
}

TEST_F(FontAtlasTest, AResetPast4096FailsAndClampsTheSize)
{
    Font& font = NewAtlasFont();
    // Only the width is over the limit; the height of 4096 is still allowed and stays as it is.
    font.SetDynamicTextureSize(8192, 4096);
    LogCapture log;
    EXPECT_FALSE(font.ResetDynamicTexture());
    EXPECT_EQ(1u, log.CountContaining("Failed to generate dynamic font texture, because all the needed characters "
                                      "do not fit onto a single texture."));
    EXPECT_EQ(4096u, font.GetDynamicTextureWidth());
    EXPECT_EQ(4096u, font.GetDynamicTextureHeight());

    // A glyph that never fits: the atlas grows to the limit, then caching fails.
    FakeGlyphs()['X'] = {5000, 5000, 5000};
    Font& other = NewAtlasFont();
    log.Clear();
    EXPECT_FALSE(Cache(other, u"X"));
    // One message in total, although the atlas passes through several sizes on its way from 256 to
    // the limit.
    EXPECT_EQ(1u, log.CountContaining("Failed to generate dynamic font texture"));
}
