/*
 * Stands in for the platform half of Font: glyphs come from the size table that tests fill through
 * FakeGlyphs(), not from installed fonts.
 */
#include "FakeDynamicFontBackend.h"

#include "Runtime/Fonts/Font.h"

#include <vector>

std::map<uint16_t, FakeGlyph>& FakeGlyphs()
{
    static std::map<uint16_t, FakeGlyph> glyphs;
    return glyphs;
}

int& FakeLoadCount()
{
    static int count = 0;
    return count;
}

void Font::InitDynamicFontData()
{
}

void Font::ReleaseDynamicFontData()
{
}

void Font::LoadDynamicFont()
{
    ++FakeLoadCount();
}

bool Font::HasCharacterDynamic(uint16_t) const
{
    return true;
}

bool Font::RenderGlyphDynamic(uint16_t character, int, int, RenderedGlyph* glyph)
{
    // Static because glyph->bitmap still points into it after the return; the next call overwrites
    // it, so pixels must be copied before then.
    static std::vector<uint8_t> bitmap;
    auto known = FakeGlyphs().find(character);
    const FakeGlyph shape = known != FakeGlyphs().end() ? known->second : FakeGlyph{4, 4, 4};
    // Columns from width to pitch keep 0xEE, which exposes a copy that ignores the pitch.
    bitmap.assign(size_t(shape.pitch) * size_t(shape.height), 0xEE);
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x)
            bitmap[size_t(y) * size_t(shape.pitch) + size_t(x)] = FakeTexel(x, y);
    glyph->bitmap = bitmap.data();
    glyph->width = shape.width;
    glyph->height = shape.height;
    glyph->pitch = shape.pitch;
    glyph->vert = Rectf(0.0f, 0.0f, float(shape.width), -float(shape.height));
    glyph->advance = float(shape.width + 1);
    return true;
}
