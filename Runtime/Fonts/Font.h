#pragma once
// Font (class 128): the glyphs every text of the engine is drawn with. A grid
// font cuts its texture into m_FontCountX x m_FontCountY equal cells; a
// rectangle font keeps one CharacterInfo per glyph; a dynamic font
// (m_ConvertCase -2) renders glyphs at run time through the dynamic-font
// backend into an atlas in its own texture (FontDynamicTexture.cpp). Lookups
// find nothing until PostLoad has built them. Main thread only.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Orrex
{
class Material;
}
class Texture;
class Texture2D;

// One glyph. index is the character code minus the font's start offset;
// all bits set means unassigned. vert is the quad relative to the pen in
// font units, y up; uv the texture rectangle it samples (height may be
// negative). size, style and flipped are run-time only.
struct CharacterInfo
{
    static constexpr unsigned int kUnassigned = 0xFFFFFFFFu;

    unsigned int index = kUnassigned;
    Rectf uv;
    Rectf vert;
    float width = 0.0f;
    int size = 0; // 0: the font's own size
    int style = 0;
    bool flipped = false; // stored transposed in the texture

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(width, "width");
    }
    static const char* GetTypeString() { return "CharacterInfo"; }
};

// Pair kerning: (left, right) codes to the extra advance in font units. A
// map on disk, held in stored order (files are written sorted).
class KerningValueList
{
public:
    typedef std::pair<uint16_t, uint16_t> Key;
    typedef std::pair<Key, float> value_type;
    typedef vector_labeled<value_type, kMemSTL>::const_iterator const_iterator;
    typedef vector_labeled<value_type, kMemSTL>::iterator iterator;

    iterator begin() { return m_Items.begin(); }
    iterator end() { return m_Items.end(); }
    const_iterator begin() const { return m_Items.begin(); }
    const_iterator end() const { return m_Items.end(); }
    size_t size() const { return m_Items.size(); }
    bool empty() const { return m_Items.empty(); }
    void clear() { m_Items.clear(); }
    // Appends: reading keeps the stored order.
    void insert(const value_type& item) { m_Items.push_back(item); }

private:
    vector_labeled<value_type, kMemSTL> m_Items;
};

template<>
struct TransferTraits<KerningValueList>
{
    static constexpr TransferCategory kCategory = TransferCategory::Map;
    typedef KerningValueList::value_type Entry;
};

// What the font library calls outside itself; empty entries do nothing.
struct FontEntries
{
    // Destroys the GUI text-mesh cache; every atlas reset calls it.
    void (*flushGUITextMeshCache)();
};
FontEntries& GetFontEntries();

class Font : public NamedObject
{
public:
    DECLARE_OBJECT_CLASS(Font, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    static constexpr int kDynamicFont = -2; // m_ConvertCase of a dynamic font
    // Texture side a dynamic font's atlas never grows past.
    static constexpr unsigned int kMaxDynamicTextureSize = 4096;

    Font(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void PostLoad(int mode) override;

    // --- Lookups (size 0: the font's own; style 0: normal) ---
    // The glyph index of a character: case converted, start offset taken off.
    int ConvertCharacter(int character) const;
    // The advance in font units times m_Kerning; 0 for a missing glyph.
    float GetCharacterWidth(uint16_t character, int size = 0, int style = 0) const;
    // Unscaled quad and texture rectangles; zeros for a missing glyph.
    void GetCharacterRenderInfo(uint16_t character, int size, int style, Rectf* vert, Rectf* uv,
                                bool* flipped) const;
    bool HasCharacterInTexture(uint16_t character, int size, int style) const;
    bool HasCharacter(uint16_t character, int size = 0, int style = 0) const;
    float GetLineSpacing(int size = 0) const;
    float GetTabWidth() const;
    // The width of one grid cell in texels, inverted; 1.0 for other fonts.
    float GetGridTexelScale() const;
    // Null when the pair is not kerned.
    const KerningValueList::value_type* FindKerningPair(uint16_t left, uint16_t right) const;
    bool HasKerningValues() const { return !m_KerningValues.empty(); }

    // --- Dynamic fonts (FontDynamicTexture.cpp) ---
    // Renders what the characters need into the atlas; true at once for
    // other fonts. False when the texture cannot be made.
    bool CacheFontForText(const uint16_t* characters, int count, int size = 0, int style = 0);
    // Logs "Font.names can only be set for dynamic fonts." for other fonts.
    void SetFontNames(const std::vector<std::string>& names);
    // Forgets every glyph and clears the atlas texture at its current size.
    bool ResetDynamicTexture();

    // --- Stored fields ---
    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    bool IsGridFont() const { return m_GridFont; }
    void SetGridFont(bool grid) { m_GridFont = grid; }
    int GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int offset) { m_AsciiStartOffset = offset; }
    int GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int convertCase) { m_ConvertCase = convertCase; }
    void SetFontCount(int x, int y)
    {
        m_FontCountX = x;
        m_FontCountY = y;
    }
    int GetFontCountX() const { return m_FontCountX; }
    int GetFontCountY() const { return m_FontCountY; }
    float GetKerning() const { return m_Kerning; }
    void SetKerning(float kerning) { m_Kerning = kerning; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    float GetAscent() const { return m_Ascent; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    unsigned int GetDefaultStyle() const { return m_DefaultStyle; }
    void SetDefaultStyle(unsigned int style) { m_DefaultStyle = style; }
    PPtr<Orrex::Material> GetMaterial() const { return m_DefaultMaterial; }
    void SetMaterial(PPtr<Orrex::Material> material) { m_DefaultMaterial = material; }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    const std::vector<std::string>& GetFontNames() const { return m_FontNames; }
    vector_labeled<CharacterInfo, kMemFont>& GetCharacterRects() { return m_CharacterRects; }
    vector_labeled<std::pair<int, float>, kMemFont>& GetPerCharacterKerning() { return m_PerCharacterKerning; }
    KerningValueList& GetKerningValues() { return m_KerningValues; }
    vector_labeled<char, kMemFont>& GetFontData() { return m_FontData; }
    void SetFontNamesField(const std::vector<std::string>& names) { m_FontNames = names; }

    // --- Atlas state, seen by tests ---
    struct IntPoint
    {
        int x, y;
    };
    struct IntRect
    {
        int x, y, width, height;
        // Both spans overlap strictly.
        bool Intersects(const IntRect& other) const
        {
            return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
                   other.y < y + height;
        }
    };
    // Ordered by x + y, then by the smaller x.
    struct IntPointLess
    {
        bool operator()(const IntPoint& a, const IntPoint& b) const
        {
            const long long sumA = (long long)a.x + a.y;
            const long long sumB = (long long)b.x + b.y;
            return sumA != sumB ? sumA < sumB : a.x < b.x;
        }
    };
    typedef std::set<IntPoint, IntPointLess, STLAllocator<IntPoint, kMemFont>> FreePositions;
    unsigned int GetDynamicTextureWidth() const { return m_TexWidth; }
    unsigned int GetDynamicTextureHeight() const { return m_TexHeight; }
    void SetDynamicTextureSize(unsigned int width, unsigned int height)
    {
        m_TexWidth = width;
        m_TexHeight = height;
    }
    const FreePositions& GetFreePositions() const { return m_FreePositions; }
    const vector_labeled<IntRect, kMemFont>& GetPlacedRects() const { return m_PlacedRects; }

    // --- Dynamic-font backend (one backend file: DynamicFontNull.cpp) ---
    // The glyph the backend renders: bitmap null for none; pitch >= width.
    struct RenderedGlyph
    {
        const uint8_t* bitmap = nullptr;
        int width = 0;
        int height = 0;
        int pitch = 0;
        Rectf vert;
        float advance = 0.0f;
    };
    void InitDynamicFontData();
    void ReleaseDynamicFontData();
    void LoadDynamicFont();
    bool HasCharacterDynamic(uint16_t character) const;
    bool RenderGlyphDynamic(uint16_t character, int size, int style, RenderedGlyph* glyph);

protected:
    ~Font() override;

private:
    struct GlyphLess
    {
        bool operator()(const CharacterInfo& a, const CharacterInfo& b) const
        {
            if (a.index != b.index)
                return a.index < b.index;
            if (a.size != b.size)
                return a.size < b.size;
            return a.style < b.style;
        }
    };
    typedef std::pair<int, float> KerningFactor;

    void BuildCharacterLookup();
    void AddCharacterInfoEntry(const CharacterInfo& info);
    // Item 2 of the lookups: the font's own size counts as 0; other fonts
    // than dynamic ones refuse overrides with an error.
    void ApplySizeAndStyleRule(int* size, int* style) const;
    const CharacterInfo* FindGlyph(uint16_t character, int size, int style) const;
    Texture* FindGridTexture() const;
    void ValidateGridCounts();

    bool RenderCharacterToTexture(uint16_t character, int size, int style);
    void AddRenderedCharacter(const Rectf& uv, const Rectf& vert, float advance, uint16_t character, bool flipped,
                              int size, int style);
    bool IsRectFree(const IntRect& rect) const;
    Texture2D* GetDynamicTexture() const;
    void UploadDynamicRegion(Texture2D& texture, const uint8_t* pixels, int x, int y, int width, int height) const;

    int m_AsciiStartOffset;
    int m_FontCountX;
    int m_FontCountY;
    float m_Kerning;
    float m_LineSpacing;
    vector_labeled<std::pair<int, float>, kMemFont> m_PerCharacterKerning;
    int m_ConvertCase;
    PPtr<Orrex::Material> m_DefaultMaterial;
    vector_labeled<CharacterInfo, kMemFont> m_CharacterRects;
    PPtr<Texture> m_Texture;
    KerningValueList m_KerningValues;
    bool m_GridFont;
    vector_labeled<char, kMemFont> m_FontData;
    int m_FontSize; // a float on disk
    float m_Ascent;
    unsigned int m_DefaultStyle;
    std::vector<std::string> m_FontNames;

    // Run-time lookups.
    vector_labeled<CharacterInfo, kMemFont> m_GlyphTable; // 256 slots once built
    std::vector<CharacterInfo> m_GlyphSet;               // sorted by GlyphLess
    std::vector<KerningFactor> m_CharacterKerning;       // sorted by glyph index
    // Grid counts as used: stored counts below 1 count as 1.
    int m_GridCountX;
    int m_GridCountY;

    // Atlas of a dynamic font.
    unsigned int m_TexWidth;
    unsigned int m_TexHeight;
    int m_Padding;
    vector_labeled<IntRect, kMemFont> m_PlacedRects;
    FreePositions m_FreePositions;
    FreePositions::iterator m_ScanCursor;
    // The backend's own state.
    void* m_DynamicFontData;
};

// Every live TextMesh rebuilds its mesh.
void RefreshAllTextMeshes();

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_FontCountX, "m_FontCountX");
    transfer.Transfer(m_FontCountY, "m_FontCountY");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_PerCharacterKerning, "m_PerCharacterKerning", 0x40000);
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if (IsDynamic())
    {
        // A dynamic font's glyphs are of this run only.
        vector_labeled<CharacterInfo, kMemFontTemp> notKept;
        transfer.Transfer(notKept, "m_CharacterRects", 1);
    }
    else
    {
        transfer.Transfer(m_CharacterRects, "m_CharacterRects", 1);
    }
    transfer.Transfer(m_Texture, "m_Texture", 1);
    transfer.Transfer(m_KerningValues, "m_KerningValues", 1);
    transfer.Transfer(m_GridFont, "m_GridFont", 1);
    transfer.Align();
    transfer.Transfer(m_FontData, "m_FontData", 1);
    transfer.Align();
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", 1);
    if (transfer.IsReading())
    {
        // Truncated toward zero; what no int can hold reads as 0.
        m_FontSize = fontSize > -2147483648.0f && fontSize < 2147483648.0f ? int(fontSize) : 0;
    }
    transfer.Transfer(m_Ascent, "m_Ascent", 1);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", 1);
    transfer.Transfer(m_FontNames, "m_FontNames", 1);
}

// The built-in "Arial.ttf", looked up on first need and kept while it lives;
// null without built-in resources.
Font* GetBuiltinDefaultFont();
