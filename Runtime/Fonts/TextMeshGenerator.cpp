/*
 * Converts text to UTF-16 and places one quad per code unit, walking a pen along each line.
 * Measure first splits the text into lines through GetLineWidth to find the block's size and its
 * upper left corner for the anchor; Generate then starts its pen at that corner and uses the same
 * line widths for alignment. The two passes must agree on where lines begin, or the widths would
 * be applied to the wrong lines. The font has to hold the characters before either pass asks for
 * their metrics.
 */
#include "Runtime/Fonts/TextMeshGenerator.h"

#include "Runtime/Fonts/Font.h"
#include "Runtime/Core/Utilities/UTF8.h"

#include <cmath>

namespace
{
const uint16_t kTab = 9;
const uint16_t kLineFeed = 10;
const uint16_t kSpace = 32;

// Halves round up, also below zero: 2.5 becomes 3 and -2.5 becomes -2. Depth is left unrounded.
Vector3f PixelCorrectPosition(const Vector3f& position, bool correct)
{
    if (!correct)
        return position;
    return Vector3f(std::floor(position.x + 0.5f), std::floor(position.y + 0.5f), position.z);
}

// Collapses a whitespace character's quad onto the pen, so that character i still owns vertices 4i
// to 4i + 3.
void SetPenVertices(TextVertex* vertices, const Vector3f& pen)
{
    for (int k = 0; k < 4; ++k)
        vertices[k].position = pen;
}
} // namespace

Font* TextMeshGenerator::GetFont() const
{
    return m_Font != nullptr ? m_Font : GetBuiltinDefaultFont();
}

// The limit counts UTF-16 units after conversion. At 16382 of them the last vertex index is 65527,
// which still fits 16 bits.
void TextMeshGenerator::SetText(const std::string& utf8)
{
    ConvertUTF8toUTF16(utf8, m_Text);
    if (m_Text.size() > kMaxCharacters)
        m_Text.resize(kMaxCharacters);
}

void TextMeshGenerator::SetText(const uint16_t* characters, size_t count)
{
    m_Text.assign(characters, characters + std::min(count, kMaxCharacters));
}

bool TextMeshGenerator::CacheFontForText()
{
    Font* font = GetFont();
    if (font == nullptr)
        return false;
    return font->CacheFontForText(m_Text.data(), int(m_Text.size()), fontSize, fontStyle);
}

float TextMeshGenerator::GetLineHeight() const
{
    const Font* font = GetFont();
    return font != nullptr ? characterSize * (lineSpacing * font->GetLineSpacing(fontSize)) : 0.0f;
}

// Gives the stop after x, also when x is already on one: with stops 4 apart, 5 and 4 both go to 8.
// Truncation rounds towards zero, so a negative quotient is first lowered by almost one: x = -1
// gives -0.25, then about -1.25, truncated to -1, and the stop is 0.
float TextMeshGenerator::GetNextTabStop(float x) const
{
    if (!(tabSize > 0.0f))
        return x;
    float quotient = x / tabSize;
    if (quotient < 0.0f)
        quotient -= 0.99999994f;
    return tabSize * (std::trunc(quotient) + 1.0f);
}

// Spaces wait in pending and join total only when a visible character follows, which drops
// trailing ones. With advances of 5 for letters, 3 for spaces and characterSize 0.1, "a b "
// measures 0.5 + (3 + 5) * 0.1 = 1.3. A line with characters needs a font, so callers check for
// one first.
float TextMeshGenerator::GetLineWidth(size_t start, size_t* next) const
{
    const size_t length = m_Text.size();
    if (start >= length || m_Text[start] == kLineFeed)
    {
        *next = start + 1;
        return 0.0f;
    }
    const Font* font = GetFont();
    float pending = 0.0f;
    float total = 0.0f;
    size_t i = start;
    for (; i < length && m_Text[i] != kLineFeed; ++i)
    {
        const uint16_t c = m_Text[i];
        if (c == kTab)
        {
            pending += GetNextTabStop(total + pending);
        }
        else if (c == kSpace)
        {
            pending += font->GetCharacterWidth(kSpace, fontSize, fontStyle);
        }
        else
        {
            total += (pending + font->GetCharacterWidth(c, fontSize, fontStyle)) * characterSize;
            pending = 0.0f;
        }
    }
    *next = i + 1;
    return total;
}

// A line feed at the very end opens no further line, so "a" plus a line feed counts as one. The
// anchor splits into column and row: 5 is column 2, row 1, so a block 10 wide and 4 high gets x0 =
// -10 and y0 = 2. y0 is the top edge, as y points up.
TextMeshGenerator::Block TextMeshGenerator::Measure(std::vector<float>* lineWidths) const
{
    Block block = {0.0f, 0.0f, 0.0f, 0.0f};
    int lines = 0;
    for (size_t start = 0; start < m_Text.size();)
    {
        size_t next = 0;
        const float width = GetLineWidth(start, &next);
        if (lineWidths != nullptr)
            lineWidths->push_back(width);
        block.maxWidth = std::max(block.maxWidth, width);
        ++lines;
        start = next;
    }
    block.height = GetLineHeight() * float(lines);
    const int placed = anchor >= 0 && anchor <= 8 ? anchor : 0;
    const int column = placed % 3;
    const int row = placed / 3;
    block.x0 = column == 0 ? 0.0f : column == 1 ? -block.maxWidth * 0.5f : -block.maxWidth;
    block.y0 = row == 0 ? 0.0f : row == 1 ? block.height * 0.5f : block.height;
    return block;
}

// The centre lies half a height below y0: the block from x0 = -10, y0 = 2, sized 10 by 4, is
// centred at (-5, 0).
AABB TextMeshGenerator::BlockBounds(const Block& block, float offsetZ)
{
    const Vector3f extent(block.maxWidth * 0.5f, block.height * 0.5f, 0.0f);
    return AABB(Vector3f(block.x0 + extent.x, block.y0 - extent.y, offsetZ), extent);
}

AABB TextMeshGenerator::GetBounds()
{
    CacheFontForText();
    if (GetFont() == nullptr)
        return AABB(Vector3f(0.0f, 0.0f, offsetZ), Vector3f(0.0f, 0.0f, 0.0f));
    return BlockBounds(Measure(), offsetZ);
}

void TextMeshGenerator::Generate(TextVertex* vertices, uint16_t* indices, int* vertexCount, int* indexCount,
                                 AABB* bounds)
{
    *vertexCount = 0;
    *indexCount = 0;
    const Font* font = GetFont();
    if (font == nullptr)
    {
        *bounds = AABB(Vector3f(0.0f, 0.0f, offsetZ), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    // Each line's width, measured once for the block and its alignment.
    std::vector<float> lineWidths;
    const Block block = Measure(alignment == 1 || alignment == 2 ? &lineWidths : nullptr);
    *bounds = BlockBounds(block, offsetZ);
    size_t line = 0;

    const bool correct = pixelCorrect && !font->IsGridFont();
    const bool kerned = font->HasKerningValues();
    const float lineHeight = GetLineHeight();
    float x = block.x0;
    float y = block.y0;
    bool lineStart = true;
    int indexTotal = 0;
    for (size_t i = 0; i < m_Text.size(); ++i)
    {
        const uint16_t c = m_Text[i];
        TextVertex* quad = vertices + 4 * i;
        // In a block 10 wide, a line of width 6 moves right by 2 when centred and by 4 when
        // right-aligned. Empty lines pass here too, which keeps line in step with lineWidths.
        if (lineStart)
        {
            if (alignment == 1)
                x += (block.maxWidth - lineWidths[line]) * 0.5f;
            else if (alignment == 2)
                x += block.maxWidth - lineWidths[line];
            ++line;
            lineStart = false;
        }
        if (c == kSpace)
        {
            SetPenVertices(quad, Vector3f(x, y, offsetZ));
            x += font->GetCharacterWidth(kSpace, fontSize, fontStyle) * characterSize;
            continue;
        }
        if (c == kTab)
        {
            // Stops are counted from the block's left edge, not from the anchor point: with x0 =
            // -10, x = -7 and stops 4 apart, the pen goes to -6.
            x = block.x0 + GetNextTabStop(x - block.x0);
            SetPenVertices(quad, Vector3f(x, y, offsetZ));
            continue;
        }
        if (c == kLineFeed)
        {
            y -= lineHeight;
            x = block.x0;
            SetPenVertices(quad, Vector3f(x, y, offsetZ));
            lineStart = true;
            continue;
        }

        Rectf vert, uv;
        bool flipped = false;
        font->GetCharacterRenderInfo(c, fontSize, fontStyle, &vert, &uv, &flipped);
        vert = Rectf(vert.x * characterSize, vert.y * characterSize, vert.width * characterSize,
                     vert.height * characterSize);
        // Kerning moves the pen itself, so it shifts this character and the rest of the line. The
        // first character has no predecessor to look up.
        if (kerned && i > 0)
        {
            if (const KerningValueList::value_type* pair = font->FindKerningPair(m_Text[i - 1], c))
                x += characterSize * pair->second;
        }
        const float left = x + vert.x;
        const float right = x + vert.x + vert.width;
        const float bottom = y + vert.y;
        const float top = y + vert.y + vert.height;
        quad[0].position = PixelCorrectPosition(Vector3f(left, bottom, offsetZ), correct);
        quad[1].position = PixelCorrectPosition(Vector3f(right, bottom, offsetZ), correct);
        quad[2].position = PixelCorrectPosition(Vector3f(right, top, offsetZ), correct);
        quad[3].position = PixelCorrectPosition(Vector3f(left, top, offsetZ), correct);
        quad[1].uv = Vector2f(uv.x + uv.width, uv.y + uv.height);
        quad[3].uv = Vector2f(uv.x, uv.y);
        // A flipped glyph is stored with its axes swapped: corners 1 and 3 keep their coordinates,
        // while 0 and 2 trade places.
        if (!flipped)
        {
            quad[0].uv = Vector2f(uv.x, uv.y + uv.height);
            quad[2].uv = Vector2f(uv.x + uv.width, uv.y);
        }
        else
        {
            quad[0].uv = Vector2f(uv.x + uv.width, uv.y);
            quad[2].uv = Vector2f(uv.x, uv.y + uv.height);
        }
        // The vertex base follows the character index, but indices are packed: in "a b" the
        // triangles use vertices 0 to 3 and 8 to 11. Both triangles share the edge from 0 to 2 and
        // wind the same way.
        const uint16_t base = uint16_t(4 * i);
        uint16_t* out = indices + indexTotal;
        out[0] = uint16_t(base + 1);
        out[1] = uint16_t(base + 2);
        out[2] = base;
        out[3] = uint16_t(base + 2);
        out[4] = uint16_t(base + 3);
        out[5] = base;
        indexTotal += 6;

        x += font->GetCharacterWidth(c, fontSize, fontStyle) * characterSize;
        if (correct)
            x = std::floor(x + 0.5f);
    }
    *vertexCount = int(4 * m_Text.size());
    *indexCount = indexTotal;
}
