// The glyph atlas of dynamic fonts: glyphs the backend renders are packed
// into the font's Alpha8 texture at free corners, the texture grows when it
// is full, and every reset forgets all glyphs.

#include "Runtime/Fonts/Font.h"

#include "Runtime/Fonts/FontLog.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

namespace
{
// One glyph to be cached, copied by value because a reset empties m_CharacterRects while the work
// list still needs its contents.
struct CacheEntry
{
    uint16_t character;
    int size;
    int style;
};
} // namespace

Texture2D* Font::GetDynamicTexture() const
{
    Texture* texture = m_Texture.Dereference();
    // The class is checked before the cast because m_Texture may refer to any kind of texture.
    if (texture == nullptr || texture->GetClassID() != ClassID::Texture2D)
        return nullptr;
    return static_cast<Texture2D*>(texture);
}

// Expects tightly packed rows of one byte per texel and a region inside the texture; neither is
// checked here.
void Font::UploadDynamicRegion(Texture2D& texture, const uint8_t* pixels, int x, int y, int width, int height) const
{
    // The CPU copy follows, so that a readable atlas reads what the device holds.
    uint8_t* copy = texture.GetRawImageData();
    // The offsets hold only for one byte per texel. In a texture 256 wide, a region at x 3, y 2
    // starts at byte 2 * 256 + 3 = 515.
    if (copy != nullptr && texture.GetTextureFormat() == kTexFormatAlpha8)
    {
        const int textureWidth = texture.PixelWidth();
        for (int row = 0; row < height; ++row)
            std::memcpy(copy + size_t(y + row) * size_t(textureWidth) + size_t(x), pixels + size_t(row) * size_t(width),
                        size_t(width));
    }
    if (GfxDevice* device = GetGfxDevicePtr())
        device->UploadTextureSubData2D(texture.GetTextureID(), pixels, 0, x, y, width, height, kTexFormatAlpha8);
}

// Glyphs and lookups go first, so they are gone even when the call returns false. A caller that
// wants them back must copy them beforehand, as CacheFontForText does.
bool Font::ResetDynamicTexture()
{
    m_CharacterRects.clear();
    BuildCharacterLookup();

    // Reached when CacheFontForText doubles a side of 4096 to 8192. Putting the size back to the
    // limit lets a later reset work again.
    if (m_TexWidth > kMaxDynamicTextureSize || m_TexHeight > kMaxDynamicTextureSize)
    {
        LogFontError("Failed to generate dynamic font texture, because all the needed characters do not fit onto a "
                     "single texture. Try using less text or a smaller font size.",
                     GetInstanceID());
        m_TexWidth = kMaxDynamicTextureSize;
        m_TexHeight = kMaxDynamicTextureSize;
        return false;
    }
    Texture2D* texture = GetDynamicTexture();
    if (texture == nullptr)
        return false;
    texture->SetIsUnreloadable(true);
    const int width = int(m_TexWidth);
    const int height = int(m_TexHeight);
    // Storage is made anew only when the size changed; at an unchanged size the upload of zeros
    // below is what erases the old glyphs.
    if (texture->PixelWidth() != width || texture->PixelHeight() != height)
    {
        if (!texture->InitStorage(width, height, kTexFormatAlpha8, 0, 1))
            return false;
        if (uint8_t* pixels = texture->GetRawImageData())
            std::memset(pixels, 0, size_t(texture->GetCompleteImageSize()));
        texture->CommitPixels();
    }
    dynamic_array<uint8_t> zeros(size_t(width) * size_t(height), kMemFont);
    std::memset(zeros.data(), 0, zeros.size());
    UploadDynamicRegion(*texture, zeros.data(), 0, 0, width, height);

    // Placement has to match the blank texture. Clearing the set invalidates the cursor, so it is
    // taken again after the origin is inserted.
    m_PlacedRects.clear();
    m_FreePositions.clear();
    m_FreePositions.insert(IntPoint{0, 0});
    m_ScanCursor = m_FreePositions.begin();
    // Cached GUI meshes hold texture coordinates of glyphs that no longer exist.
    if (GetFontEntries().flushGUITextMeshCache != nullptr)
        GetFontEntries().flushGUITextMeshCache();
    return true;
}

// Tries to add the characters to the atlas as it stands. The first failure empties the atlas at
// the same size and packs everything again; each further failure doubles one side, 256 x 256 to
// 256 x 512 to 512 x 512. The loop ends when all fits or when a reset fails, at the latest past
// the size limit.
bool Font::CacheFontForText(const uint16_t* characters, int count, int size, int style)
{
    if (!IsDynamic())
        return true;
    if (GetDynamicTexture() == nullptr && !ResetDynamicTexture())
        return false;

    // After the first failure: the requested characters, then every glyph
    // the atlas held, all rendered again into the reset (later: grown) atlas.
    std::vector<CacheEntry> work;
    bool haveWork = false;
    size_t total = count > 0 ? size_t(count) : 0;
    for (size_t i = 0; i < total;)
    {
        const CacheEntry entry = haveWork ? work[i] : CacheEntry{characters[i], size, style};
        // A character the backend does not have counts as done, so it cannot force the atlas to
        // grow.
        if (!HasCharacterDynamic(entry.character) || HasCharacterInTexture(entry.character, entry.size, entry.style) ||
            RenderCharacterToTexture(entry.character, entry.size, entry.style))
        {
            ++i;
            continue;
        }
        if (!haveWork)
        {
            // Collected before the reset below wipes m_CharacterRects. A glyph listed twice costs
            // nothing extra, since its second turn normally finds it in the texture.
            for (size_t c = 0; c < total; ++c)
                work.push_back(CacheEntry{characters[c], size, style});
            for (const CharacterInfo& glyph : m_CharacterRects)
                work.push_back(CacheEntry{uint16_t(glyph.index), glyph.size, glyph.style});
            haveWork = true;
            total = work.size();
        }
        else if (m_TexWidth < m_TexHeight)
        {
            m_TexWidth *= 2;
        }
        else
        {
            m_TexHeight *= 2;
        }
        if (!ResetDynamicTexture())
            return false;
        // The reset dropped what was already placed, so the list starts over.
        i = 0;
    }
    // Repacking moved glyphs, so meshes built earlier sample the wrong places. Without a reset the
    // old glyphs stay put and no rebuild is needed.
    if (haveWork)
        RefreshAllTextMeshes();
    return true;
}

// Rectangles may touch but not overlap. The sums are 64-bit so that a large glyph cannot wrap past
// the border test: x 240 plus width 17 is 257, which a 256 texture refuses.
bool Font::IsRectFree(const IntRect& rect) const
{
    if (rect.x < 0 || rect.y < 0 || int64_t(rect.x) + rect.width > int64_t(m_TexWidth) ||
        int64_t(rect.y) + rect.height > int64_t(m_TexHeight))
        return false;
    for (const IntRect& placed : m_PlacedRects)
        if (rect.Intersects(placed))
            return false;
    return true;
}

// Returns false only when no free corner has room. A glyph the backend could not render is still
// recorded, with zero size and advance, but occupies no space.
bool Font::RenderCharacterToTexture(uint16_t character, int size, int style)
{
    RenderedGlyph glyph;
    // The default style affects the rendering only; the glyph is recorded under the style asked
    // for, which is what lookups pass.
    const bool rendered = RenderGlyphDynamic(character, size, style | int(m_DefaultStyle), &glyph) &&
                          glyph.bitmap != nullptr && glyph.width >= 0 && glyph.height >= 0;
    int width = rendered ? glyph.width : 0;
    int height = rendered ? glyph.height : 0;
    const float advance = rendered ? glyph.advance : 0.0f;
    const Rectf vert = rendered ? glyph.vert : Rectf();

    // Tall rather than wide, rows without gaps.
    bool flipped = false;
    dynamic_array<uint8_t> pixels(kMemFont);
    if (rendered)
    {
        const int pitch = std::max(glyph.pitch, width);
        pixels.resize_uninitialized(size_t(width) * size_t(height));
        if (width > height)
        {
            // Mirrors the bitmap across its other diagonal. In a 3 x 2 glyph, the pixel at (0, 0)
            // moves to row 2, column 1 of a 2 x 3 one, byte 2 * 2 + 1 = 5.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels[size_t(width - 1 - x) * size_t(height) + size_t(height - 1 - y)] =
                        glyph.bitmap[size_t(y) * size_t(pitch) + size_t(x)];
            std::swap(width, height);
            flipped = true;
        }
        else
        {
            for (int y = 0; y < height; ++y)
                std::memcpy(pixels.data() + size_t(y) * size_t(width), glyph.bitmap + size_t(y) * size_t(pitch),
                            size_t(width));
        }
    }

    // The search resumes where the last placement left off and wraps to the start once, so it
    // gives up only after a full pass from the first corner.
    FreePositions::iterator at = m_ScanCursor;
    bool fromFirst = at == m_FreePositions.begin();
    for (;;)
    {
        if (at == m_FreePositions.end())
        {
            if (fromFirst)
                return false;
            at = m_FreePositions.begin();
            fromFirst = true;
            continue;
        }
        // Padding is added on the far sides only, which is enough to keep neighbours apart: a 10 x
        // 12 glyph takes 11 x 13.
        IntRect rect{at->x, at->y, width + m_Padding, height + m_Padding};
        if (!IsRectFree(rect))
        {
            ++at;
            continue;
        }
        // Closes gaps by sliding toward lower x, then lower y, until something blocks. The slide
        // goes no further than 1; a corner already at 0 stays there.
        for (IntRect moved{rect.x - 1, rect.y, rect.width, rect.height}; moved.x >= 1 && IsRectFree(moved); --moved.x)
            rect = moved;
        for (IntRect moved{rect.x, rect.y - 1, rect.width, rect.height}; moved.y >= 1 && IsRectFree(moved); --moved.y)
            rect = moved;
        if (rendered)
        {
            if (Texture2D* texture = GetDynamicTexture())
                UploadDynamicRegion(*texture, pixels.data(), rect.x, rect.y, width, height);
            m_PlacedRects.push_back(rect);
            // Erasing invalidates only the erased iterator, so the successor is taken first and
            // remains a valid cursor through the insertions. A 10 x 12 glyph at (0, 0) leaves
            // corners (11, 0) and (0, 13).
            FreePositions::iterator next = at;
            ++next;
            m_FreePositions.erase(at);
            m_ScanCursor = next;
            m_FreePositions.insert(IntPoint{rect.x + width + m_Padding, rect.y});
            m_FreePositions.insert(IntPoint{rect.x, rect.y + height + m_Padding});
        }
        const float textureWidth = float(m_TexWidth);
        const float textureHeight = float(m_TexHeight);
        // Starts at the far edge with a negative height and leaves the padding out. The 10 x 12
        // glyph at the origin of a 256 x 256 atlas gets y 0.046875 and height -0.046875. Being
        // fractions of the current size, these would be wrong after growth, which is why growing
        // goes through a reset.
        const Rectf uv(float(rect.x) / textureWidth, float(rect.y + height) / textureHeight,
                       float(width) / textureWidth, -float(height) / textureHeight);
        AddRenderedCharacter(uv, vert, advance, character, flipped, size, style);
        return true;
    }
}

void Font::AddRenderedCharacter(const Rectf& uv, const Rectf& vert, float advance, uint16_t character, bool flipped,
                                int size, int style)
{
    CharacterInfo info;
    // Matches ConvertCharacter, because a dynamic font changes no case.
    info.index = unsigned(character) - unsigned(m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.width = advance;
    // Lookups turn the font's own size into 0, so the entry must be stored that way to be found.
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.flipped = flipped;
    // The list is what CacheFontForText repacks from; the lookup is what queries read. Both need
    // the glyph.
    m_CharacterRects.push_back(info);
    AddCharacterInfoEntry(info);
}

void Font::SetFontNames(const std::vector<std::string>& names)
{
    if (!IsDynamic())
    {
        LogFontError("Font.names can only be set for dynamic fonts.", GetInstanceID());
        return;
    }
    m_FontNames = names;
    // The old backend state is released before the new names are loaded, and the reset then drops
    // glyphs drawn with the previous font.
    ReleaseDynamicFontData();
    LoadDynamicFont();
    ResetDynamicTexture();
}
