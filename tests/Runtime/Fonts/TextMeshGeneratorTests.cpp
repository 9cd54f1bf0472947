// TextMeshGenerator: line widths, tab stops, anchors and alignment, kerning,
// pixel correction and the quads and indices it writes.

#include "FontTestContext.h"

#include "Runtime/Fonts/TextMeshGenerator.h"

#include <cmath>

namespace
{
// What one run produced. The vectors are sized for the worst case, so only the first vertexCount
// and indexCount elements are meaningful.
struct Generated
{
    std::vector<TextVertex> vertices;
    std::vector<uint16_t> indices;
    int vertexCount = 0;
    int indexCount = 0;
    AABB bounds;
};

class TextMeshGeneratorTest : public FontTest
{
protected:
    // A: 7 wide, B: 5, C: 6, space: 3; every quad 10 high; lines 12 apart.
    Font& Letters() { return NewRectangleFont({{'A', 7.0f}, {'B', 5.0f}, {'C', 6.0f}, {' ', 3.0f}}); }
    TextMeshGenerator Generator(Font& font, const std::string& text)
    {
        TextMeshGenerator generator;
        generator.SetFont(&font);
        generator.SetText(text);
        generator.lineSpacing = 1.0f;
        return generator;
    }
    static Generated Run(TextMeshGenerator& generator)
    {
        Generated out;
        // Glyphs are requested before any quad is built, because a dynamic font may have to add
        // them to its atlas first.
        generator.CacheFontForText();
        // Room for four vertices and six indices per 16-bit unit of text, the most a character can
        // need. Generate gets bare pointers without sizes, so the buffers must be large enough
        // beforehand.
        out.vertices.resize(4 * generator.GetText().size());
        out.indices.resize(6 * generator.GetText().size());
        generator.Generate(out.vertices.data(), out.indices.data(), &out.vertexCount, &out.indexCount, &out.bounds);
        return out;
    }
};

void ExpectPosition(float x, float y, const TextVertex& vertex)
{
    EXPECT_FLOAT_EQ(x, vertex.position.x);
    EXPECT_FLOAT_EQ(y, vertex.position.y);
}
} // namespace

TEST_F(TextMeshGeneratorTest, EmptyTextHasNoLinesNoVerticesAndAZeroBoxAtTheOrigin)
{
    TextMeshGenerator generator = Generator(Letters(), "");
    generator.offsetZ = 2.0f;
    generator.anchor = 8;
    const Generated out = Run(generator);
    EXPECT_EQ(0, out.vertexCount);
    EXPECT_EQ(0, out.indexCount);
    // The box is given as centre and half size: only offsetZ moves the centre, and anchor 8 has no
    // effect because there is no width or height to shift by.
    EXPECT_EQ(AABB(Vector3f(0, 0, 2), Vector3f(0, 0, 0)), out.bounds);
    EXPECT_EQ(out.bounds, generator.GetBounds());
}

TEST_F(TextMeshGeneratorTest, RightAlignedLinesEndTogether)
{
    TextMeshGenerator generator = Generator(Letters(), "AB\nC");
    generator.alignment = 2;
    size_t next = 0;
    EXPECT_FLOAT_EQ(12.0f, generator.GetLineWidth(0, &next));
    // The line feed at position 2 ends the line and is skipped, so the next line starts at 3.
    EXPECT_EQ(3u, next);
    EXPECT_FLOAT_EQ(6.0f, generator.GetLineWidth(3, &next));
    const Generated out = Run(generator);
    ASSERT_EQ(16, out.vertexCount);
    // Four characters give 16 vertices, but the line feed gets no indices, which leaves 3 * 6 =
    // 18.
    EXPECT_EQ(18, out.indexCount);
    // A's quad hangs down from the pen at (0, 0).
    ExpectPosition(0.0f, 0.0f, out.vertices[0]);
    ExpectPosition(7.0f, 0.0f, out.vertices[1]);
    ExpectPosition(7.0f, -10.0f, out.vertices[2]);
    // The line feed's four vertices sit at the start of the next line.
    for (int k = 8; k < 12; ++k)
        ExpectPosition(0.0f, -12.0f, out.vertices[k]);
    // C is 6 wide in a block of 12, so it starts at 12 - 6 = 6 and ends level with B.
    ExpectPosition(6.0f, -12.0f, out.vertices[12]);
    // Half sizes 6 and 12 mean 12 wide and 24 high: the widest line by two lines of 12.
    EXPECT_EQ(AABB(Vector3f(6, -12, 0), Vector3f(6, 12, 0)), out.bounds);
    const std::vector<uint16_t> firstQuad(out.indices.begin(), out.indices.begin() + 6);
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 0, 2, 3, 0}), firstQuad);
    // Each quad's indices start with its first vertex plus one. The line feed uses up vertices 8
    // to 11 without indices, so the third quad in the index list begins at 12 + 1.
    EXPECT_EQ(13, out.indices[12]); // C owns vertices 12 to 15
}

TEST_F(TextMeshGeneratorTest, WhitespaceAtTheEndOfALineDoesNotCount)
{
    Font& font = Letters();
    size_t next = 0;
    EXPECT_FLOAT_EQ(7.0f, Generator(font, "A  ").GetLineWidth(0, &next));
    // A space between letters does count: 7 + 3 + 5 = 15.
    EXPECT_FLOAT_EQ(15.0f, Generator(font, "A B").GetLineWidth(0, &next));
    TextMeshGenerator spaces = Generator(font, "   ");
    EXPECT_FLOAT_EQ(0.0f, spaces.GetLineWidth(0, &next));
    const Generated out = Run(spaces);
    EXPECT_EQ(12, out.vertexCount);
    EXPECT_EQ(0, out.indexCount);
    // The measured width is 0, but each space still moves the pen by 3, so the third one sits at
    // 6.
    ExpectPosition(6.0f, 0.0f, out.vertices[8]);
}

TEST_F(TextMeshGeneratorTest, TabsMoveThePenToTheNextStop)
{
    TextMeshGenerator generator = Generator(Letters(), "\tA\tB");
    generator.tabSize = 2.0f;
    // Stops lie at multiples of 2, and the pen always moves strictly forward: from 2, already a
    // stop, it goes to 4. Negative positions follow the same rule, from -2.5 up to -2.
    EXPECT_FLOAT_EQ(2.0f, generator.GetNextTabStop(0.0f));
    EXPECT_FLOAT_EQ(4.0f, generator.GetNextTabStop(2.0f));
    EXPECT_FLOAT_EQ(0.0f, generator.GetNextTabStop(-0.5f));
    EXPECT_FLOAT_EQ(-2.0f, generator.GetNextTabStop(-2.5f));
    const Generated out = Run(generator);
    ExpectPosition(2.0f, 0.0f, out.vertices[0]); // the tab's own vertices at the new pen
    ExpectPosition(2.0f, 0.0f, out.vertices[4]);
    ExpectPosition(10.0f, 0.0f, out.vertices[12]); // 2 + 7 = 9, next stop 10

    // A stop distance of 0 or less leaves the pen in place instead of NaN.
    for (float size : {0.0f, -3.0f})
    {
        SCOPED_TRACE(size);
        generator.tabSize = size;
        const Generated still = Run(generator);
        // Vertex 4 is the first of A, which follows the tab; with no usable stop distance it stays
        // at 0.
        ExpectPosition(0.0f, 0.0f, still.vertices[4]);
        EXPECT_TRUE(std::isfinite(still.bounds.m_Extent.x));
    }
}

TEST_F(TextMeshGeneratorTest, AnchorsPlaceTheBlockAndOutOfRangeAnchorsActAsUpperLeft)
{
    Font& font = Letters();
    struct Case
    {
        int anchor;
        Vector3f centre;
    };
    // "AB\nC": 12 wide, 24 high.
    const Case cases[] = {{0, {6, -12, 0}},  {1, {0, -12, 0}}, {2, {-6, -12, 0}}, {3, {6, 0, 0}},
                          {4, {0, 0, 0}},    {5, {-6, 0, 0}},  {6, {6, 12, 0}},   {8, {-6, 12, 0}},
                          {9, {6, -12, 0}},  {-1, {6, -12, 0}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        TextMeshGenerator generator = Generator(font, "AB\nC");
        generator.anchor = int16_t(c.anchor);
        // The anchor moves the box but never changes its size. The bounds are available here
        // without generating any vertices.
        EXPECT_EQ(AABB(c.centre, Vector3f(6, 12, 0)), generator.GetBounds());
    }
}

TEST_F(TextMeshGeneratorTest, KerningPairsStartAtTheSecondCharacterAndIncludeALineFeed)
{
    Font& font = Letters();
    // 10 is the line feed, so this pair applies when C opens a line directly after it.
    font.GetKerningValues().insert({{10, 'C'}, 2.0f});
    font.GetKerningValues().insert({{'A', 'B'}, -1.0f});
    TextMeshGenerator generator = Generator(font, "AB\nC");
    const Generated out = Run(generator);
    // A advances 7 and the pair adds -1, so B starts at 6.
    ExpectPosition(6.0f, 0.0f, out.vertices[4]);   // B pulled in by one
    ExpectPosition(2.0f, -12.0f, out.vertices[12]); // C after the line feed

    // The first character has no predecessor to pair with.
    TextMeshGenerator alone = Generator(font, "C");
    ExpectPosition(0.0f, 0.0f, Run(alone).vertices[0]);
}

TEST_F(TextMeshGeneratorTest, PixelCorrectionRoundsRectangleFontsOnly)
{
    Font& letters = Letters();
    TextMeshGenerator rounded = Generator(letters, "AB");
    rounded.characterSize = 0.55f; // A advances 3.85
    rounded.pixelCorrect = true;
    // 7 * 0.55 = 3.85 is rounded to 4 before B is placed.
    ExpectPosition(4.0f, 0.0f, Run(rounded).vertices[4]);

    Font& grid = NewFont();
    grid.PostLoad(1);
    TextMeshGenerator exact = Generator(grid, "AB");
    exact.characterSize = 0.55f;
    exact.pixelCorrect = true;
    // The same setting leaves a grid font alone: its cell is 1 wide, so B stays at 0.55.
    ExpectPosition(0.55f, 0.0f, Run(exact).vertices[4]);
}

TEST_F(TextMeshGeneratorTest, TextureCoordinatesFollowTheFlippedFlag)
{
    Font& font = NewFont();
    font.SetGridFont(false);
    CharacterInfo plain, flipped;
    plain.index = 'p';
    flipped.index = 'f';
    plain.uv = flipped.uv = Rectf(0.1f, 0.2f, 0.3f, 0.4f);
    flipped.flipped = true;
    font.GetCharacterRects() = {plain, flipped};
    font.PostLoad(1);
    TextMeshGenerator generator = Generator(font, "pf");
    const Generated out = Run(generator);
    // The plain glyph runs from (x, y + height) round to (x, y), with 0.2 + 0.4 = 0.6 at the top.
    // The flipped one swaps the first and third corners and keeps the other two, a mirror along
    // the diagonal that matches how wide glyphs are stored transposed in the atlas.
    const float expected[8][2] = {{0.1f, 0.6f}, {0.4f, 0.6f}, {0.4f, 0.2f}, {0.1f, 0.2f},
                                  {0.4f, 0.2f}, {0.4f, 0.6f}, {0.1f, 0.6f}, {0.1f, 0.2f}};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(expected[i][0], out.vertices[i].uv.x);
        EXPECT_FLOAT_EQ(expected[i][1], out.vertices[i].uv.y);
    }
}

TEST_F(TextMeshGeneratorTest, LongTextsAreCutSoThatIndicesFitIn16Bits)
{
    TextMeshGenerator generator = Generator(Letters(), std::string(70000, 'A'));
    // The text is cut when it is set, so every later step, buffer sizes included, works with the
    // shortened length.
    ASSERT_EQ(TextMeshGenerator::kMaxCharacters, generator.GetText().size());
    const Generated out = Run(generator);
    EXPECT_EQ(int(4 * TextMeshGenerator::kMaxCharacters), out.vertexCount);
    // 65536 vertices make 65535 the highest index, the largest a uint16_t can hold.
    EXPECT_LE(out.vertexCount, 65536);
    // A quad's indices end in 2, 3, 0, so the last but one names the final vertex of the text.
    EXPECT_EQ(uint16_t(out.vertexCount - 1), out.indices[out.indexCount - 2]);
}

TEST_F(TextMeshGeneratorTest, IllFormedUTF8LeavesTheTextEmpty)
{
    Font& font = Letters();
    // 0xC3 opens a two-byte sequence that never finishes. The whole text is dropped, including the
    // valid A before it.
    EXPECT_TRUE(Generator(font, "A\xC3").GetText().empty());
    // Well-formed input becomes UTF-16: the first two bytes give 0xE9, and the four-byte character
    // needs a surrogate pair, so it counts as two units.
    EXPECT_EQ((std::vector<uint16_t>{0xE9, 0xD83D, 0xDE00}), Generator(font, "\xC3\xA9\xF0\x9F\x98\x80").GetText());
}
