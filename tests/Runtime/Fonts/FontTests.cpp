// Font: grid and rectangle lookups, the size and style rule, metrics, pair
// kerning, the stored form, the null dynamic-font backend and the guards
// against broken grid data.

#include "FontTestContext.h"

#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"

#include <cmath>
#include <limits>

namespace
{
const char* const kOverrideError = "Font size and style overrides are only supported for dynamic fonts.";

// CountFlush takes no arguments that could carry a counter, so the count lives here and the test
// that uses it sets it to 0 first.
int gFlushes = 0;
void CountFlush()
{
    ++gFlushes;
}

// The stream of a font named "F" with the given middle part (from
// m_CharacterRects to m_KerningValues) and defaults elsewhere.
std::vector<uint8_t> FontStream(int convertCase, const std::vector<uint8_t>& characterRects, int gridFont,
                                float fontSize, const std::vector<std::string>& names)
{
    std::vector<uint8_t> bytes;
    AppendString(bytes, "F");
    // The fields must be appended in exactly the stored order, because the stream carries no names
    // or tags to resynchronise on. The numbers differ from field to field where possible, so that
    // swapped fields show up.
    Append(bytes, Int32Bytes(32));            // m_AsciiStartOffset
    Append(bytes, Int32Bytes(16));            // m_FontCountX
    Append(bytes, Int32Bytes(8));             // m_FontCountY
    Append(bytes, FloatBytes(1.0f));          // m_Kerning
    Append(bytes, FloatBytes(14.0f));         // m_LineSpacing
    // A list is its element count followed by the elements; here one pair of a character code and
    // a float factor.
    Append(bytes, Int32Bytes(1));             // m_PerCharacterKerning: one pair
    Append(bytes, Int32Bytes(65));
    Append(bytes, FloatBytes(0.5f));
    Append(bytes, Int32Bytes(convertCase));   // m_ConvertCase
    // A reference takes two 32-bit values; both are zero here, and again for m_Texture below.
    Append(bytes, Int32Bytes(0));             // m_DefaultMaterial
    Append(bytes, Int32Bytes(0));
    Append(bytes, characterRects);            // m_CharacterRects
    Append(bytes, Int32Bytes(0));             // m_Texture
    Append(bytes, Int32Bytes(0));
    Append(bytes, Int32Bytes(1));             // m_KerningValues: (A, V) -> -2
    // The key is two 16-bit codes, low byte first: 65, 0 is 'A' and 86, 0 is 'V'.
    bytes.insert(bytes.end(), {65, 0, 86, 0});
    Append(bytes, FloatBytes(-2.0f));
    // The flag is a single byte, and three zero bytes bring the next field back to a multiple of
    // four.
    bytes.insert(bytes.end(), {uint8_t(gridFont), 0, 0, 0}); // m_GridFont, aligned
    Append(bytes, Int32Bytes(2));             // m_FontData, aligned
    // Two data bytes, 7 and 9, then two bytes of padding that the count of 2 does not include.
    bytes.insert(bytes.end(), {7, 9, 0, 0});
    Append(bytes, FloatBytes(fontSize));      // m_FontSize
    Append(bytes, FloatBytes(13.0f));         // m_Ascent
    Append(bytes, Int32Bytes(0));             // m_DefaultStyle
    Append(bytes, Int32Bytes(int32_t(names.size())));
    for (const std::string& name : names)
        AppendString(bytes, name);
    return bytes;
}

// The bytes of a glyph list with one record. Index 33 is what 'A' becomes under the start offset
// of 32 that FontStream writes (65 - 32). The nine floats are four for uv, four for vert and one
// for the width.
std::vector<uint8_t> OneGlyph()
{
    std::vector<uint8_t> bytes = Int32Bytes(1);
    Append(bytes, Int32Bytes(33)); // index
    for (float v : {0.25f, 0.5f, 0.125f, -0.25f, 1.0f, 2.0f, 8.0f, -11.0f, 9.0f})
        Append(bytes, FloatBytes(v)); // uv, vert, width
    return bytes;
}
} // namespace

TEST_F(FontTest, DefaultGridFontHasCells0To255AndAUvOfColumn1Row4)
{
    Font& font = NewFont();
    font.PostLoad(1);
    EXPECT_TRUE(font.IsGridFont());
    for (int code = 0; code < 256; ++code)
        ASSERT_TRUE(font.HasCharacter(uint16_t(code))) << code;
    // 16 columns by 16 rows give cells 0 to 255, so 256 is the first code without one.
    EXPECT_FALSE(font.HasCharacter(256));

    Rectf vert, uv;
    // Starts as true so that the check below proves the call writes it.
    bool flipped = true;
    font.GetCharacterRenderInfo('A', 0, 0, &vert, &uv, &flipped);
    EXPECT_EQ(Rectf(0, 0, 1, -1), vert);
    // 'A' is 65 = 4 * 16 + 1, so u is 1/16 = 0.0625. Rows count from the top while v grows
    // upwards, so the lower edge of row 4 is 1 - 5/16 = 0.6875.
    EXPECT_NEAR(0.0625f, uv.x, 1e-6f);
    EXPECT_NEAR(0.6875f, uv.y, 1e-6f);
    EXPECT_NEAR(0.0625f, uv.width, 1e-6f);
    EXPECT_NEAR(0.0625f, uv.height, 1e-6f);
    EXPECT_FALSE(flipped);
}

TEST_F(FontTest, GridWidthIsKerningTimesThePerCharacterFactor)
{
    Font& font = NewFont();
    font.SetKerning(2.0f);
    font.SetAsciiStartOffset(32);
    // Duplicates: the first pair wins.
    font.GetPerCharacterKerning() = {{65, 0.5f}, {65, 0.75f}};
    font.PostLoad(1);
    // The pair's key is the plain character code: 65 matches 'A' even though the start offset is
    // 32. The width is 2.0 * 0.5 = 1.
    EXPECT_FLOAT_EQ(1.0f, font.GetCharacterWidth('A'));
    // A character without a pair has the factor 1, so its width is the kerning itself.
    EXPECT_FLOAT_EQ(2.0f, font.GetCharacterWidth('B'));
    // A grid font's tab width is that of character 9.
    EXPECT_FLOAT_EQ(2.0f, font.GetTabWidth());
}

TEST_F(FontTest, CaseConversionAndStartOffset)
{
    struct Case
    {
        const char* name;
        int convertCase;
        int offset;
        uint16_t asked;
        float width;
    };
    // Each row asks for one character and expects the width of the record it should reach. With
    // offset 32, 'A' + 32 = 97 goes back to 65. Character 31 falls below the offset, and the
    // result must count as not found and not wrap round to some large index.
    const Case cases[] = {
        {"upper case finds A for a", 1, 0, 'a', 7.0f},
        {"lower case finds a for A", 2, 0, 'A', 5.0f},
        {"no conversion", 0, 0, 'a', 5.0f},
        {"offset 32 maps A to 33", 0, 32, 'A' + 32, 7.0f},
        {"character 31 under offset 32 finds nothing", 0, 32, 31, 0.0f},
        {"an unknown mode converts nothing", 7, 0, 'A', 7.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Font& font = NewFont();
        font.SetGridFont(false);
        font.SetConvertCase(c.convertCase);
        font.SetAsciiStartOffset(c.offset);
        CharacterInfo upper, lower;
        // The two records differ in width, so the width alone tells which of them answered.
        upper.index = 'A';
        upper.width = 7.0f;
        lower.index = 'a';
        lower.width = 5.0f;
        font.GetCharacterRects() = {upper, lower};
        font.PostLoad(1);
        EXPECT_FLOAT_EQ(c.width, font.GetCharacterWidth(c.asked));
        // Both records have a width above zero, so an expected width of 0 can only mean that no
        // glyph was found.
        EXPECT_EQ(c.width != 0.0f, font.HasCharacter(c.asked));
    }
}

TEST_F(FontTest, LineSpacingScalesWithTheRequestedSize)
{
    Font& font = NewFont();
    font.SetLineSpacing(14.0f);
    font.SetFontSize(12);
    // 14 * 24 / 12 = 28.
    EXPECT_FLOAT_EQ(28.0f, font.GetLineSpacing(24));
    // A requested size of 0 stands for the font's own size, so nothing is scaled.
    EXPECT_FLOAT_EQ(14.0f, font.GetLineSpacing(0));
    font.SetFontSize(0);
    // With an own size of 0 there is no ratio to form, as it would divide by zero; the spacing is
    // returned as it is.
    EXPECT_FLOAT_EQ(14.0f, font.GetLineSpacing(24));
}

TEST_F(FontTest, OwnSizeCountsAsNoOverrideAndOtherOverridesLogAndAnswerForTheDefaults)
{
    Font& font = NewRectangleFont({{'A', 7.0f}});
    font.SetFontSize(16);
    LogCapture log;
    // Asking for 16 explicitly matches the font's own size, so it must not be reported as an
    // override.
    EXPECT_FLOAT_EQ(7.0f, font.GetCharacterWidth('A', 16, 0));
    EXPECT_EQ(0u, log.Count());
    // Style 1 and, next, size 20 are real overrides. Each logs one error and is then answered from
    // the font's only set of glyphs, so callers still get a usable result.
    EXPECT_FLOAT_EQ(7.0f, font.GetCharacterWidth('A', 0, 1));
    EXPECT_TRUE(font.HasCharacter('A', 20, 0));
    ASSERT_EQ(2u, log.CountContaining(kOverrideError));
    const CapturedLogEntry entry = log.Entries().front();
    EXPECT_EQ("Runtime/Filters/Misc/Font", entry.file);
    EXPECT_EQ(int(kErrorMode), entry.mode);
}

TEST_F(FontTest, GlyphSetHoldsIndicesPast255AndUnassignedRecordsTakeTheirPosition)
{
    Font& font = NewFont();
    font.SetGridFont(false);
    CharacterInfo far, unassigned;
    // 300 does not fit in a byte, so this record tests that lookups keep the whole 16-bit code.
    far.index = 300;
    far.width = 4.0f;
    unassigned.width = 6.0f; // index all bits set: filed as 1
    font.GetCharacterRects() = {far, unassigned};
    font.PostLoad(1);
    EXPECT_TRUE(font.HasCharacter(300));
    EXPECT_FLOAT_EQ(4.0f, font.GetCharacterWidth(300));
    // 300 & 0xFF is 44, the character a lookup cut to eight bits would wrongly report.
    EXPECT_FALSE(font.HasCharacter(300 & 0xFF));
    // PostLoad writes the position back into the record itself, so the list and the lookups agree.
    // The record is second in the list, hence index 1.
    EXPECT_EQ(1u, font.GetCharacterRects()[1].index);
    EXPECT_FLOAT_EQ(6.0f, font.GetCharacterWidth(1));
    // A glyph the font lacks: no glyph, zero rectangles.
    Rectf vert(1, 1, 1, 1), uv(1, 1, 1, 1);
    // This and the rectangles above start with values other than the expected ones, so a call that
    // left its outputs untouched would fail.
    bool flipped = true;
    font.GetCharacterRenderInfo(2, 0, 0, &vert, &uv, &flipped);
    EXPECT_EQ(Rectf(), vert);
    EXPECT_EQ(Rectf(), uv);
    EXPECT_FALSE(flipped);
    EXPECT_FLOAT_EQ(0.0f, font.GetCharacterWidth(2));
}

TEST_F(FontTest, LookupsBeforePostLoadFindNothing)
{
    Font& font = NewFont();
    font.SetGridFont(false);
    CharacterInfo info;
    info.index = 'A';
    info.width = 3.0f;
    // Adding to the list alone is not enough: lookups depend on what PostLoad prepares from it, so
    // code that edits the glyphs has to call PostLoad before it asks for them.
    font.GetCharacterRects().push_back(info);
    EXPECT_FALSE(font.HasCharacter('A'));
    EXPECT_FLOAT_EQ(0.0f, font.GetCharacterWidth('A'));
}

TEST_F(FontTest, KerningPairsCompareTheLowBytesAsSignedValues)
{
    Font& font = NewFont();
    KerningValueList& pairs = font.GetKerningValues();
    // Sorted by signed low bytes: 0xE9 (-23) before 'A' (65).
    pairs.insert({{0xE9, 'V'}, -1.0f});
    pairs.insert({{'A', 'V'}, -2.0f});
    pairs.insert({{'A', 'W'}, -3.0f});
    ASSERT_NE(nullptr, font.FindKerningPair('A', 'W'));
    EXPECT_FLOAT_EQ(-3.0f, font.FindKerningPair('A', 'W')->second);
    EXPECT_FLOAT_EQ(-1.0f, font.FindKerningPair(0xE9, 'V')->second);
    // 0x141 shares A's low byte.
    EXPECT_FLOAT_EQ(-2.0f, font.FindKerningPair(0x141, 'V')->second);
    // A pair is ordered: (A, V) says nothing about (V, A), and a missing pair gives a null pointer
    // that callers must check.
    EXPECT_EQ(nullptr, font.FindKerningPair('V', 'A'));
}

TEST_F(FontTest, StoredFormFollowsTheHandWrittenStream)
{
    const std::vector<uint8_t> stream = FontStream(0, OneGlyph(), 0, 16.0f, {"DejaVu Sans"});
    Font& font = NewFont();
    // FontStream puts the bytes together by hand, so an error made equally in reading and writing
    // cannot cancel itself out here.
    ASSERT_TRUE(ReadObjectBytes(font, stream));
    // The size is stored as a float but held as an int.
    EXPECT_EQ(16, font.GetFontSize());
    EXPECT_FALSE(font.IsGridFont());
    ASSERT_EQ(1u, font.GetCharacterRects().size());
    EXPECT_FLOAT_EQ(9.0f, font.GetCharacterRects()[0].width);
    EXPECT_EQ(std::vector<std::string>{"DejaVu Sans"}, font.GetFontNames());
    // Writing the font back must give the same bytes, padding included.
    EXPECT_EQ(ToHex(stream), WriteObjectHex(font));

    // Reading fills the fields only; glyph lookups work after PostLoad.
    font.PostLoad(1);
    EXPECT_FLOAT_EQ(9.0f, font.GetCharacterWidth('A')); // 65 - 32 = 33
    EXPECT_FLOAT_EQ(-2.0f, font.FindKerningPair('A', 'V')->second);

    const std::vector<std::string> layout = FieldLayout(font);
    // The version comes first, then one entry per field in the order in which FontStream writes
    // them. Adding, moving or retyping a field changes this list and the bytes above together.
    const std::vector<std::string> expected = {
        "version 3",
        "m_Name string 8001",
        "m_AsciiStartOffset int 0",
        "m_FontCountX int 0",
        "m_FontCountY int 0",
        "m_Kerning float 0",
        "m_LineSpacing float 0",
        "m_PerCharacterKerning vector 40000",
        "m_ConvertCase int 0",
        "m_DefaultMaterial PPtr<Material> 0",
        "m_CharacterRects vector 1",
        "m_Texture PPtr<Texture> 1",
        "m_KerningValues map 1",
        "m_GridFont bool 4001",
        "m_FontData vector 4001",
        "m_FontSize float 1",
        "m_Ascent float 1",
        "m_DefaultStyle UInt32 1",
        "m_FontNames vector 8001",
    };
    EXPECT_EQ(expected, layout);
}

TEST_F(FontTest, DynamicFontsStoreNoGlyphsAndDropTheStoredOnes)
{
    Font& font = NewFont();
    // The stream does contain a glyph, but the dynamic mode makes the reader drop it, since a
    // dynamic font fills its list while running.
    ASSERT_TRUE(ReadObjectBytes(font, FontStream(Font::kDynamicFont, OneGlyph(), 0, 16.0f, {"Arial"})));
    EXPECT_TRUE(font.GetCharacterRects().empty());
    // The expected stream is the same one with a glyph count of 0.
    EXPECT_EQ(ToHex(FontStream(Font::kDynamicFont, Int32Bytes(0), 0, 16.0f, {"Arial"})), WriteObjectHex(font));
}

TEST_F(FontTest, StoredFontSizesNoIntHoldsReadAsZero)
{
    struct Case
    {
        float stored;
        int read;
    };
    // Fractions are cut towards zero, so 16.9 gives 16 and -3.7 gives -3. 3e9 is above the largest
    // 32-bit int, 2147483647, and NaN has no integer value; converting either directly is
    // undefined in C++, so both must be caught and read as 0.
    const Case cases[] = {{16.9f, 16}, {-3.7f, -3}, {3e9f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        Font& font = NewFont();
        ASSERT_TRUE(ReadObjectBytes(font, FontStream(0, Int32Bytes(0), 1, c.stored, {})));
        EXPECT_EQ(c.read, font.GetFontSize());
    }
}

TEST_F(FontTest, DynamicFontOnTheNullBackendLoadsClearsItsAtlasAndNeverGainsAGlyph)
{
    gFlushes = 0;
    // The hook is a global entry, so it is set only for the load and cleared straight afterwards;
    // left in place, it would go on counting in later tests.
    GetFontEntries().flushGUITextMeshCache = &CountFlush;
    Texture2D& texture = NewTexture(4, 4);
    LogCapture log;
    // With no names given, the load logs an error and falls back to "Arial".
    Font& font = NewDynamicFont(texture, {});
    GetFontEntries().flushGUITextMeshCache = nullptr;

    EXPECT_EQ(1u, log.CountContaining("Font does not contain font names!"));
    EXPECT_EQ(1u, log.CountContaining("Dynamic Font Rendering is not supported on this platform!"));
    EXPECT_EQ(std::vector<std::string>{"Arial"}, font.GetFontNames());
    // The texture was made as 4 x 4; loading the font resizes it to the starting atlas size.
    EXPECT_EQ(256, texture.PixelWidth());
    EXPECT_EQ(256, texture.PixelHeight());
    EXPECT_EQ(kTexFormatAlpha8, texture.GetTextureFormat());
    EXPECT_TRUE(texture.IsUnreloadable());
    const uint8_t* pixels = texture.GetRawImageData();
    ASSERT_NE(nullptr, pixels);
    size_t ink = 0;
    // Alpha8 has one byte per texel, so 256 * 256 bytes cover the whole atlas, and none may be
    // set.
    for (int i = 0; i < 256 * 256; ++i)
        ink += pixels[i] != 0;
    EXPECT_EQ(0u, ink);
    // Clearing the atlas must also reach the device, and in one upload.
    EXPECT_EQ(1, Device().CountCalls("UploadTextureSubData2D"));
    EXPECT_EQ(1, gFlushes);

    const uint16_t text[] = {'H', 'i'};
    // True here means only that caching did not fail: characters the font does not have are passed
    // over, and the glyph list stays empty.
    EXPECT_TRUE(font.CacheFontForText(text, 2, 0, 0));
    EXPECT_TRUE(font.GetCharacterRects().empty());
    for (uint16_t c : {uint16_t('H'), uint16_t(0), uint16_t(0xFFFF)})
        EXPECT_FALSE(font.HasCharacter(c));
    EXPECT_FLOAT_EQ(0.0f, font.GetCharacterWidth('H'));
}

TEST_F(FontTest, DynamicFontWithoutATextureCachesNothing)
{
    Font& font = NewFont();
    font.SetGridFont(false);
    font.SetConvertCase(Font::kDynamicFont);
    font.SetFontNamesField({"Arial"});
    font.PostLoad(1);
    const uint16_t text[] = {'x'};
    // Mode and names are set as for a working dynamic font, but there is no texture to hold an
    // atlas, so caching reports failure.
    EXPECT_FALSE(font.CacheFontForText(text, 1, 0, 0));
}

TEST_F(FontTest, FontNamesCanOnlyBeSetOnDynamicFonts)
{
    Font& grid = NewFont();
    // SetFontNamesField stores the names whatever the font's mode is. SetFontNames checks the
    // mode, and on a grid font it logs and leaves the old names.
    grid.SetFontNamesField({"Old"});
    grid.PostLoad(1);
    LogCapture log;
    grid.SetFontNames({"New"});
    EXPECT_EQ(1u, log.CountContaining("Font.names can only be set for dynamic fonts."));
    EXPECT_EQ(std::vector<std::string>{"Old"}, grid.GetFontNames());

    Texture2D& texture = NewTexture(256, 256);
    Font& dynamic = NewDynamicFont(texture);
    log.Clear();
    // Drops what loading the font recorded, so the counts below belong to SetFontNames alone.
    Device().ClearCalls();
    dynamic.SetFontNames({"Helvetica", "Arial"});
    EXPECT_EQ((std::vector<std::string>{"Helvetica", "Arial"}), dynamic.GetFontNames());
    // New names make the font load again, which shows as one more backend message and one more
    // atlas upload.
    EXPECT_EQ(1u, log.CountContaining("Dynamic Font Rendering is not supported on this platform!"));
    EXPECT_EQ(1, Device().CountCalls("UploadTextureSubData2D"));
}

TEST_F(FontTest, GridCountsBelowOneCountAsOneWithAnErrorNamingTheFont)
{
    Font& font = NewFont();
    font.SetName("Broken");
    // A zero and a negative count both become 1, which leaves a single cell for character 0.
    font.SetFontCount(0, -3);
    LogCapture log;
    font.PostLoad(1);
    ASSERT_EQ(1u, log.CountContaining("Font 'Broken'"));
    EXPECT_TRUE(font.HasCharacter(0));
    EXPECT_FALSE(font.HasCharacter(1));
    Rectf vert, uv;
    bool flipped = false;
    // Character 5 lies outside that cell, yet its coordinates must still be finite, since the
    // column and row are worked out by dividing by the counts.
    font.GetCharacterRenderInfo(5, 0, 0, &vert, &uv, &flipped);
    EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
    EXPECT_FLOAT_EQ(1.0f, uv.width);

    // The cell product does not wrap in 32 bits.
    Font& huge = NewFont();
    // 65536 * 65536 is 2^32, which is 0 in 32 bits and would leave the font without any
    // characters.
    huge.SetFontCount(65536, 65536);
    huge.PostLoad(1);
    EXPECT_TRUE(huge.HasCharacter(0xFFFF));
}

TEST_F(FontTest, GridTexelScaleComesFromTheTextureOrFallsBackToOne)
{
    Font& font = NewFont();
    font.PostLoad(1);
    LogCapture log;
    EXPECT_FLOAT_EQ(1.0f, font.GetGridTexelScale());
    EXPECT_EQ(1u, log.CountContaining("Unable to find texture for font"));
    // The entry carries the font's instance ID, so the message can be traced to the object.
    EXPECT_EQ(font.GetInstanceID(), log.Entries().front().instanceID);

    font.SetTexture(PPtr<Texture>(NewTexture(256, 64).GetInstanceID()));
    // 256 texels over 16 columns make a cell 16 texels wide, so one texel is 1/16 of a cell.
    EXPECT_FLOAT_EQ(1.0f / 16.0f, font.GetGridTexelScale());

    // Narrower than its 16 columns: the cell width 0 would divide by zero.
    log.Clear();
    font.SetTexture(PPtr<Texture>(NewTexture(8, 8).GetInstanceID()));
    EXPECT_FLOAT_EQ(1.0f, font.GetGridTexelScale());
    EXPECT_EQ(1u, log.CountContaining("narrower"));

    Font& rectangles = NewRectangleFont({{' ', 3.0f}});
    // A rectangle font has no cells to measure, so the scale is 1 and no texture is needed.
    EXPECT_FLOAT_EQ(1.0f, rectangles.GetGridTexelScale());
    // Here the tab width is that of the space, unlike a grid font, which uses character 9.
    EXPECT_FLOAT_EQ(3.0f, rectangles.GetTabWidth());
}
