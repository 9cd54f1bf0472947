#pragma once
// Lays a string out as one quad per character in y-up text space (font units
// times characterSize), lines running down from the anchor point. No word
// wrap, no cache: fill a fresh generator, CacheFontForText, then GetBounds
// and/or Generate. Main thread only.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class Font;

// Interleaved, 20 bytes: the position and uv channels of a text mesh.
struct TextVertex
{
    Vector3f position;
    Vector2f uv;
};

class TextMeshGenerator
{
public:
    // Longer texts are laid out up to this many code units, so that four
    // vertices a character stay within 16-bit indices.
    static constexpr size_t kMaxCharacters = 16382;

    float offsetZ = 0.0f;
    int16_t alignment = 0; // 0 left, 1 centre, 2 right
    int16_t anchor = 0;    // 0..8, upper left to lower right; others lay out as 0
    float characterSize = 1.0f;
    float lineSpacing = 0.0f; // factor on the font's line spacing
    float tabSize = 0.0f;     // tab stop distance in text space; <= 0 leaves the pen in place
    bool pixelCorrect = false; // round to whole units; grid fonts never
    int fontSize = 0;
    int fontStyle = 0;

    void SetFont(Font* font) { m_Font = font; }
    // The font, else the built-in "Arial.ttf"; null when neither exists.
    Font* GetFont() const;
    // Ill-formed UTF-8 leaves the text empty.
    void SetText(const std::string& utf8);
    void SetText(const uint16_t* characters, size_t count);
    const std::vector<uint16_t>& GetText() const { return m_Text; }

    bool CacheFontForText();
    float GetLineHeight() const;
    // The width of the line starting at start (trailing whitespace left
    // out) and the index after its end.
    float GetLineWidth(size_t start, size_t* next) const;
    float GetNextTabStop(float x) const;
    AABB GetBounds();
    // vertices: room for 4 x text length; indices: 6 x text length. Every
    // character owns four vertices; visible ones add six indices.
    void Generate(TextVertex* vertices, uint16_t* indices, int* vertexCount, int* indexCount, AABB* bounds);

private:
    struct Block
    {
        float maxWidth;
        float height;
        float x0;
        float y0;
    };
    // lineWidths, when given, takes each line's width in order.
    Block Measure(std::vector<float>* lineWidths = nullptr) const;
    static AABB BlockBounds(const Block& block, float offsetZ);

    std::vector<uint16_t> m_Text;
    Font* m_Font = nullptr;
};
