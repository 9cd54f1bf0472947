/*
 * Answers how wide a character is and where it sits in the texture, for grid, rectangle and
 * dynamic fonts. PostLoad turns the stored fields into run-time lookups: usable grid counts,
 * per-character spacing sorted by glyph index, a 256-slot table for glyphs of default size and
 * style, and a sorted list for the rest. Queries pass the character through ConvertCharacter, then
 * either compute a grid cell or search with FindGlyph. Changing the grid counts or the start
 * offset leaves those lookups as they were built until PostLoad runs again.
 */
#include "Runtime/Fonts/Font.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Fonts/FontLog.h"
#include "Runtime/Texture/Texture.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>

IMPLEMENT_CLASS(Font)
IMPLEMENT_OBJECT_SERIALIZE(Font)

namespace
{
const int kGlyphTableSize = 256;

// Orders pairs by the signed low byte of each code, so 200 (-56) sorts before 65. FindKerningPair
// searches by this order, so the stored list has to be sorted the same way.
bool KeyLess(const KerningValueList::Key& a, const KerningValueList::Key& b)
{
    const int8_t aLeft = int8_t(a.first), bLeft = int8_t(b.first);
    if (aLeft != bLeft)
        return aLeft < bLeft;
    return int8_t(a.second) < int8_t(b.second);
}
} // namespace

void LogFontError(const std::string& message, int instanceID)
{
    LogMessageString(message, 0, "Runtime/Filters/Misc/Font", 0, kErrorMode, instanceID);
}

FontEntries& GetFontEntries()
{
    // Zero-initialised on first use, so a hook nobody has set is null and callers test it before
    // calling.
    static FontEntries entries = {};
    return entries;
}

Font::Font(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_AsciiStartOffset(0), m_FontCountX(16), m_FontCountY(16), m_Kerning(1.0f),
      m_LineSpacing(0.1f), m_ConvertCase(0), m_GridFont(true), m_FontSize(0), m_Ascent(0.0f), m_DefaultStyle(0),
      m_GridCountX(16), m_GridCountY(16), m_TexWidth(256), m_TexHeight(256), m_Padding(1), m_DynamicFontData(nullptr)
{
    // The cursor has to point into the set, so the first corner goes in before begin() is taken.
    m_FreePositions.insert(IntPoint{0, 0});
    m_ScanCursor = m_FreePositions.begin();
    InitDynamicFontData();
}

Font::~Font()
{
    ReleaseDynamicFontData();
}

void Font::Reset()
{
    Super::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
    m_FontCountX = 16;
    m_FontCountY = 16;
}

// Keeps the divisors of the grid code at 1 or more: stored counts of 0 x 8 are used as 1 x 8. The
// stored fields keep their values, so saving writes back what was read. Fonts without a grid get
// plain copies and no error.
void Font::ValidateGridCounts()
{
    m_GridCountX = m_FontCountX;
    m_GridCountY = m_FontCountY;
    if (!m_GridFont || (m_FontCountX >= 1 && m_FontCountY >= 1))
        return;
    LogFontError(std::string("Font '") + GetName() + "' has a grid of " + std::to_string(m_FontCountX) + " x " +
                     std::to_string(m_FontCountY) + " cells; a count below 1 counts as 1",
                 GetInstanceID());
    m_GridCountX = std::max(m_FontCountX, 1);
    m_GridCountY = std::max(m_FontCountY, 1);
}

void Font::PostLoad(int mode)
{
    Super::PostLoad(mode);
    ValidateGridCounts();
    m_CharacterKerning.clear();
    for (const std::pair<int, float>& pair : m_PerCharacterKerning)
    {
        // Keys are glyph indices, as ConvertCharacter returns them: code 65 with start offset 32
        // becomes 33. The unsigned subtraction wraps where a signed one could overflow.
        const KerningFactor entry(int(unsigned(pair.first) - unsigned(m_AsciiStartOffset)), pair.second);
        auto at = std::lower_bound(m_CharacterKerning.begin(), m_CharacterKerning.end(), entry,
                                   [](const KerningFactor& a, const KerningFactor& b) { return a.first < b.first; });
        // The first entry for an index wins; later duplicates are dropped.
        if (at == m_CharacterKerning.end() || at->first != entry.first)
            m_CharacterKerning.insert(at, entry);
    }
    BuildCharacterLookup();
    if (IsDynamic())
    {
        // The backend is loaded after this, so the name list is never empty by then.
        if (m_FontNames.empty())
        {
            LogFontError("Font does not contain font names!", GetInstanceID());
            m_FontNames.push_back("Arial");
        }
        LoadDynamicFont();
        ResetDynamicTexture();
    }
    // Bit 0 of mode suppresses the rebuild of the text meshes.
    if ((mode & 1) == 0)
        RefreshAllTextMeshes();
}

// Rebuilds both lookups from m_CharacterRects. A rectangle without an index takes its position in
// the list, and that number is written back into the stored entry.
void Font::BuildCharacterLookup()
{
    m_GlyphTable.assign(kGlyphTableSize, CharacterInfo());
    m_GlyphSet.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        if (info.index == CharacterInfo::kUnassigned)
            info.index = unsigned(i);
        AddCharacterInfoEntry(info);
    }
}

// Files a glyph where FindGlyph and HasCharacterInTexture will look for it, so all three must
// split on the same condition: index 65 at size 0 and style 0 goes to the table, the same index at
// size 24 to the sorted list. A duplicate overwrites its table slot, but is ignored in the list.
// An insertion can move list entries, which ends the life of pointers FindGlyph returned earlier.
void Font::AddCharacterInfoEntry(const CharacterInfo& info)
{
    if (info.index < unsigned(kGlyphTableSize) && info.size == 0 && info.style == 0)
    {
        if (m_GlyphTable.size() != size_t(kGlyphTableSize))
            m_GlyphTable.assign(kGlyphTableSize, CharacterInfo());
        m_GlyphTable[info.index] = info;
        return;
    }
    auto at = std::lower_bound(m_GlyphSet.begin(), m_GlyphSet.end(), info, GlyphLess());
    if (at == m_GlyphSet.end() || GlyphLess()(info, *at))
        m_GlyphSet.insert(at, info);
}

// With m_ConvertCase 1 and offset 32, 'a' (97) becomes 'A' (65) and then index 33. Both case modes
// keep only the low byte, sign-extended; other values, a dynamic font's -2 among them, leave the
// code whole.
int Font::ConvertCharacter(int character) const
{
    int code = character;
    if (m_ConvertCase == 1)
        code = int8_t(ToUpper(char(int8_t(code & 0xFF))));
    else if (m_ConvertCase == 2)
        code = int8_t(ToLower(char(int8_t(code & 0xFF))));
    // Unsigned arithmetic: a stored offset may be any int.
    return int(unsigned(code) - unsigned(m_AsciiStartOffset));
}

void Font::ApplySizeAndStyleRule(int* size, int* style) const
{
    // Comes before the check for dynamic fonts, so asking a font of size 16 for size 16 counts as
    // no override and logs nothing.
    if (*size == m_FontSize)
        *size = 0;
    if (!IsDynamic() && (*size != 0 || *style != 0))
    {
        LogFontError("Font size and style overrides are only supported for dynamic fonts.", GetInstanceID());
        *size = 0;
        *style = 0;
    }
}

const CharacterInfo* Font::FindGlyph(uint16_t character, int size, int style) const
{
    ApplySizeAndStyleRule(&size, &style);
    const unsigned index = unsigned(ConvertCharacter(character));
    // A code below the start offset wraps to a huge index, misses the table and is searched for in
    // the list. An unused slot is returned as a default entry of zero width, not as null.
    if (index < unsigned(kGlyphTableSize) && size == 0 && style == 0)
        return m_GlyphTable.empty() ? nullptr : &m_GlyphTable[index];
    CharacterInfo key;
    key.index = index;
    key.size = size;
    key.style = style;
    auto at = std::lower_bound(m_GlyphSet.begin(), m_GlyphSet.end(), key, GlyphLess());
    // lower_bound yields the first entry not less than the key; the reverse comparison tells a
    // match from a mere neighbour.
    if (at == m_GlyphSet.end() || GlyphLess()(key, *at))
        return nullptr;
    return &*at;
}

float Font::GetCharacterWidth(uint16_t character, int size, int style) const
{
    // Grid cells are one unit wide, so the advance is the character's factor, or 1, times
    // m_Kerning: factor 0.5 with m_Kerning 2 gives 1. Size and style play no part.
    if (m_GridFont)
    {
        const int index = ConvertCharacter(character);
        auto at = std::lower_bound(m_CharacterKerning.begin(), m_CharacterKerning.end(), index,
                                   [](const KerningFactor& a, int key) { return a.first < key; });
        if (at != m_CharacterKerning.end() && at->first == index)
            return at->second * m_Kerning;
        return m_Kerning;
    }
    const CharacterInfo* glyph = FindGlyph(character, size, style);
    return glyph != nullptr ? glyph->width * m_Kerning : 0.0f;
}

void Font::GetCharacterRenderInfo(uint16_t character, int size, int style, Rectf* vert, Rectf* uv,
                                  bool* flipped) const
{
    *flipped = false;
    if (m_GridFont)
    {
        // Index 33 in a 16 x 16 grid is column 1, row 2: left 0.0625, top 0.875, bottom 0.8125.
        // Row 0 is at the top of the image while v grows upward, hence the subtraction from 1.
        const unsigned index = unsigned(ConvertCharacter(character));
        const int16_t column = int16_t(index % unsigned(m_GridCountX));
        const int16_t row = int16_t(index / unsigned(m_GridCountX));
        const float cellWidth = 1.0f / float(m_GridCountX);
        const float cellHeight = 1.0f / float(m_GridCountY);
        const float left = float(column) * cellWidth;
        const float top = 1.0f - float(row) * cellHeight;
        const float bottom = top - cellHeight;
        *vert = Rectf(0.0f, 0.0f, 1.0f, -1.0f);
        *uv = Rectf(left, bottom, (left + cellWidth) - left, top - bottom);
        return;
    }
    const CharacterInfo* glyph = FindGlyph(character, size, style);
    if (glyph == nullptr)
    {
        *vert = Rectf();
        *uv = Rectf();
        return;
    }
    *vert = glyph->vert;
    *uv = glyph->uv;
    *flipped = glyph->flipped;
}

bool Font::HasCharacterInTexture(uint16_t character, int size, int style) const
{
    if (m_GridFont)
    {
        // The product is taken in 64 bits so that large counts cannot wrap. A character below the
        // start offset becomes a huge index and fails the comparison.
        const uint64_t cells = uint64_t(m_GridCountX) * uint64_t(m_GridCountY);
        return uint64_t(unsigned(ConvertCharacter(character))) < cells;
    }
    ApplySizeAndStyleRule(&size, &style);
    const unsigned index = unsigned(ConvertCharacter(character));
    // Every slot of the table exists, so a nonzero width marks a filled one; in the sorted list
    // presence is enough.
    if (index < unsigned(kGlyphTableSize) && size == 0 && style == 0)
        return !m_GlyphTable.empty() && m_GlyphTable[index].width != 0.0f;
    CharacterInfo key;
    key.index = index;
    key.size = size;
    key.style = style;
    return std::binary_search(m_GlyphSet.begin(), m_GlyphSet.end(), key, GlyphLess());
}

bool Font::HasCharacter(uint16_t character, int size, int style) const
{
    if (IsDynamic())
        return HasCharacterDynamic(character);
    return HasCharacterInTexture(character, size, style);
}

float Font::GetLineSpacing(int size) const
{
    // Also keeps the division below from a zero divisor. Otherwise spacing scales with size: 20 at
    // font size 16 becomes 40 at size 32.
    if (size == 0 || m_FontSize == 0)
        return m_LineSpacing;
    return float(size) * m_LineSpacing / float(m_FontSize);
}

float Font::GetTabWidth() const
{
    // A grid font measures the tab character itself, which may have its own spacing factor; other
    // fonts use the width of a space.
    return GetCharacterWidth(m_GridFont ? 9 : 32, 0, 0);
}

// The font's own texture takes precedence over the main texture of its material.
Texture* Font::FindGridTexture() const
{
    if (Texture* texture = m_Texture.Dereference())
        return texture;
    Orrex::Material* material = m_DefaultMaterial.Dereference();
    if (material == nullptr)
        return nullptr;
    static const FastPropertyName mainTexture("_MainTex");
    return material->GetTexture(mainTexture);
}

float Font::GetGridTexelScale() const
{
    if (!m_GridFont)
        return 1.0f;
    Texture* texture = FindGridTexture();
    if (texture == nullptr)
    {
        LogFontError("Unable to find texture for font", GetInstanceID());
        return 1.0f;
    }
    // Whole texels: 256 across 16 columns gives 16 and a scale of 0.0625. A texture 8 texels wide
    // gives 0, which must not reach the division.
    const int cellWidth = texture->PixelWidth() / m_GridCountX;
    if (cellWidth == 0)
    {
        LogFontError(std::string("Font '") + GetName() + "' has a texture narrower than its " +
                         std::to_string(m_GridCountX) + " grid columns",
                     GetInstanceID());
        return 1.0f;
    }
    return 1.0f / float(cellWidth);
}

const KerningValueList::value_type* Font::FindKerningPair(uint16_t left, uint16_t right) const
{
    const KerningValueList::Key key(left, right);
    auto at = std::lower_bound(m_KerningValues.begin(), m_KerningValues.end(), key,
                               [](const KerningValueList::value_type& entry, const KerningValueList::Key& wanted) {
                                   return KeyLess(entry.first, wanted);
                               });
    if (at == m_KerningValues.end() || KeyLess(key, at->first))
        return nullptr;
    return &*at;
}

Font* GetBuiltinDefaultFont()
{
    static PPtr<Font> builtin;
    Font* font = builtin.Dereference();
    if (font == nullptr)
    {
        font = GetBuiltinResource<Font>("Arial.ttf");
        // Holds an instance ID rather than a raw pointer, so a destroyed font is looked up again.
        // After a failed lookup the ID is 0 and the next call tries once more.
        builtin = PPtr<Font>(font != nullptr ? font->GetInstanceID() : 0);
    }
    return font;
}
