#pragma once
// A TrueType face turned into a rectangle font ahead of time, over FreeType:
// the glyphs rendered hinted at one pixel size into an Alpha8 atlas with
// power-of-two sides and a texel of padding, and the metrics and kerning in
// whole pixels. Used by the data builder only.

#include "Runtime/Math/Rect.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TrueTypeGlyph
{
    uint16_t code;
    Rectf uv;    // samples the glyph upright
    Rectf vert;  // font units (pixels), y up from the line's top
    float width; // the advance, whole pixels
};

struct TrueTypeFont
{
    std::string familyName;
    float lineSpacing = 0.0f; // line height, whole pixels
    float ascent = 0.0f;
    std::vector<TrueTypeGlyph> glyphs; // in the order asked, characters the face lacks left out
    // Non-zero pairs, sorted by the low bytes of the codes read as signed
    // values, left code first (the order fonts search them in).
    std::vector<std::pair<std::pair<uint16_t, uint16_t>, float>> kerning;
    int atlasWidth = 0;
    int atlasHeight = 0;
    std::vector<uint8_t> atlas; // Alpha8, bottom row first
};

// The default characters: codes 32 to 126.
std::vector<uint16_t> DefaultTrueTypeCharacters();

// render false: only the family name (a dynamic font renders at run time).
// False with the reason for a face FreeType cannot open, a pixel size
// outside 1..1024 or glyphs that do not fit a 4096 x 4096 atlas.
bool ImportTrueType(const uint8_t* bytes, size_t size, int pixelSize, const std::vector<uint16_t>& characters,
                    bool render, TrueTypeFont* font, std::string* error);
