/*
 * Turns a TrueType face in memory into a glyph atlas with metrics and kerning. ImportTrueType
 * opens the face, renders each requested character into its own pixel buffer, then tries wider and
 * wider atlases until the shelves fit. Only then are the buffers copied into the atlas, because
 * texture coordinates depend on its final size. Kerning comes last, since it is asked for just the
 * glyphs that were kept.
 */
#include "TrueTypeImport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// Blank texels left between glyphs and along the atlas border.
const int kPadding = 1;
const int kMaxAtlasSide = 4096;
const int kMaxPixelSize = 1024;

struct LibraryCloser
{
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser
{
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

bool Fail(std::string* error, const std::string& reason)
{
    *error = reason;
    return false;
}

// Adding 32, half of 64, before the shift rounds to the nearest pixel: 100 (1.56 pixels) gives 132
// >> 6 = 2.
int WholePixels(FT_Pos value)
{
    // 26.6 fixed point, rounded.
    return int((value + 32) >> 6);
}

struct RenderedGlyph
{
    uint16_t code;
    int left, top, width, rows;
    float advance;
    std::vector<uint8_t> pixels; // top row first
    int x = 0, y = 0;            // texel of the glyph's top-left corner in a top-down atlas
};

// Shelf packing, padding to the right of and below every glyph; the height
// used or -1 when a glyph is wider than the atlas.
int PackShelves(std::vector<RenderedGlyph>& glyphs, int side)
{
    // With side 32 and three glyphs 10 wide and 12 high, x goes 1, 12, 23. The third would end at
    // 34, so it opens a shelf at y = 1 + 12 + 1 = 14, and the height returned is 14 + 12 + 1 = 27.
    int x = kPadding, y = kPadding, shelf = 0;
    for (RenderedGlyph& glyph : glyphs)
    {
        // Passing this test guarantees that the glyph fits on an empty shelf, so one wrap below is
        // enough.
        if (glyph.width + 2 * kPadding > side)
            return -1;
        if (x + glyph.width + kPadding > side)
        {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        glyph.x = x;
        glyph.y = y;
        x += glyph.width + kPadding;
        shelf = std::max(shelf, glyph.rows);
    }
    return y + shelf + kPadding;
}

bool KeyLess(const std::pair<uint16_t, uint16_t>& a, const std::pair<uint16_t, uint16_t>& b)
{
    // Only the low byte counts, read as signed: code 0xE9 becomes -23 and sorts before 'A' (65),
    // and codes 0x141 and 0x41 compare as equal.
    if (int8_t(a.first) != int8_t(b.first))
        return int8_t(a.first) < int8_t(b.first);
    return int8_t(a.second) < int8_t(b.second);
}
} // namespace

std::vector<uint16_t> DefaultTrueTypeCharacters()
{
    std::vector<uint16_t> characters;
    for (uint16_t c = 32; c <= 126; ++c)
        characters.push_back(c);
    return characters;
}

bool ImportTrueType(const uint8_t* bytes, size_t size, int pixelSize, const std::vector<uint16_t>& characters,
                    bool render, TrueTypeFont* font, std::string* error)
{
    *font = TrueTypeFont();
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0)
        return Fail(error, "FreeType cannot start");
    std::unique_ptr<FT_LibraryRec_, LibraryCloser> library(rawLibrary);
    FT_Face rawFace = nullptr;
    // Face 0 is the first one when the data holds a collection. FreeType reads from bytes without
    // copying them, so they must stay in place until the face is closed on return.
    if (size == 0 || FT_New_Memory_Face(library.get(), bytes, FT_Long(size), 0, &rawFace) != 0)
        return Fail(error, "FreeType cannot open the face");
    // Declared after library and so destroyed before it. FT_Done_FreeType also releases the
    // library's faces, so the other order would close this one twice.
    std::unique_ptr<FT_FaceRec_, FaceCloser> face(rawFace);
    font->familyName = face->family_name != nullptr ? face->family_name : "";
    // This comes before the size check, so pixelSize and characters are ignored when nothing is
    // rendered.
    if (!render)
        return true;

    if (pixelSize < 1 || pixelSize > kMaxPixelSize)
        return Fail(error, "the pixel size " + std::to_string(pixelSize) + " is outside 1.." +
                               std::to_string(kMaxPixelSize));
    if (FT_Set_Pixel_Sizes(face.get(), 0, FT_UInt(pixelSize)) != 0)
        return Fail(error, "the face has no size of " + std::to_string(pixelSize) + " pixels");
    const FT_Size_Metrics& metrics = face->size->metrics;
    const int ascent = WholePixels(metrics.ascender);
    font->ascent = float(ascent);
    font->lineSpacing = float(WholePixels(metrics.height));

    std::vector<RenderedGlyph> glyphs;
    for (uint16_t code : characters)
    {
        // Index 0 is the face's missing-glyph symbol; skipping it keeps that symbol out of the
        // atlas.
        if (FT_Get_Char_Index(face.get(), code) == 0)
            continue;
        if (FT_Load_Char(face.get(), code, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // A broken face may claim glyphs far larger than its size.
        const unsigned largest = unsigned(8 * pixelSize + 16);
        // At 16 pixels the limit is 8 * 16 + 16 = 144 texels a side. Such a glyph is dropped and
        // the import goes on.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width > largest || bitmap.rows > largest)
            continue;
        if (bitmap.buffer == nullptr && bitmap.width > 0 && bitmap.rows > 0)
            continue;
        RenderedGlyph glyph;
        glyph.code = code;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = int(bitmap.width);
        glyph.rows = int(bitmap.rows);
        glyph.advance = float(WholePixels(slot->advance.x));
        glyph.pixels.resize(size_t(glyph.width) * size_t(glyph.rows));
        // A blank glyph (no columns) has no pixels to copy.
        for (int row = 0; glyph.width > 0 && row < glyph.rows; ++row)
        {
            const unsigned char* source = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
            // With a negative pitch the bottom row lies first in memory, so the rows are read from
            // the far end. For 10 rows and a pitch of -8, row 0 starts at byte 72.
            if (bitmap.pitch < 0)
                source = bitmap.buffer + ptrdiff_t(glyph.rows - 1 - row) * -bitmap.pitch;
            std::memcpy(glyph.pixels.data() + size_t(row) * size_t(glyph.width), source, size_t(glyph.width));
        }
        glyphs.push_back(std::move(glyph));
    }

    int width = 32, height = 0;
    for (;; width *= 2)
    {
        if (width > kMaxAtlasSide)
            return Fail(error, "the glyphs do not fit a 4096 x 4096 atlas");
        // Each attempt places all the glyphs anew, so the positions left after the loop belong to
        // the accepted width.
        const int used = PackShelves(glyphs, width);
        if (used < 0)
            continue;
        // The height is the next power of two and may not exceed the width: 27 rows used at width
        // 32 give 32 x 32, but 70 would need 128, so width 64 is tried.
        height = 1;
        while (height < used)
            height *= 2;
        if (height <= width)
            break;
    }
    font->atlasWidth = width;
    font->atlasHeight = height;
    font->atlas.assign(size_t(width) * size_t(height), 0);
    for (const RenderedGlyph& glyph : glyphs)
    {
        // Stored bottom row first: the glyph's top row has the highest v.
        for (int row = 0; glyph.width > 0 && row < glyph.rows; ++row)
            std::memcpy(font->atlas.data() + size_t(height - 1 - (glyph.y + row)) * size_t(width) + size_t(glyph.x),
                        glyph.pixels.data() + size_t(row) * size_t(glyph.width), size_t(glyph.width));
        TrueTypeGlyph out;
        out.code = glyph.code;
        // For atlas height 32, y = 1 and 12 rows, the lowest row is 32 - 13 = 19, the same row
        // that the copy above fills last.
        const int bottomRow = height - (glyph.y + glyph.rows);
        out.uv = Rectf(float(glyph.x) / float(width), float(bottomRow) / float(height),
                       float(glyph.width) / float(width), float(glyph.rows) / float(height));
        // Moved from the baseline to the line's top: with ascent 13 and top 12 the rectangle
        // starts at y = -1, and its negative height takes it down to -13.
        out.vert = Rectf(float(glyph.left), float(glyph.top - ascent), float(glyph.width), -float(glyph.rows));
        out.width = glyph.advance;
        font->glyphs.push_back(out);
    }

    if (FT_HAS_KERNING(face.get()))
    {
        for (const TrueTypeGlyph& left : font->glyphs)
        {
            for (const TrueTypeGlyph& right : font->glyphs)
            {
                FT_Vector delta = {0, 0};
                if (FT_Get_Kerning(face.get(), FT_Get_Char_Index(face.get(), left.code),
                                   FT_Get_Char_Index(face.get(), right.code), FT_KERNING_DEFAULT, &delta) != 0)
                    continue;
                const int pixels = WholePixels(delta.x);
                if (pixels != 0)
                    font->kerning.push_back({{left.code, right.code}, float(pixels)});
            }
        }
        // A stable sort keeps pairs with equal keys in the order of the characters asked for,
        // which decides the pair that stays below.
        std::stable_sort(font->kerning.begin(), font->kerning.end(),
                         [](const auto& a, const auto& b) { return KeyLess(a.first, b.first); });
        // Codes that share their low bytes would share a key: the first stays.
        font->kerning.erase(std::unique(font->kerning.begin(), font->kerning.end(),
                                        [](const auto& a, const auto& b) {
                                            return !KeyLess(a.first, b.first) && !KeyLess(b.first, a.first);
                                        }),
                            font->kerning.end());
    }
    return true;
}
