/*
 * Lays text out into a mesh of quads and caches the finished layouts by text, font, size, style,
 * wrap width, tab step and alignment. Get returns a matching generator or makes one and runs
 * Generate, which fills the mesh, the caret positions and the bounds in a single pass. Horizontal
 * alignment is baked into the vertices around x = 0, so placing the text in a rectangle takes
 * GetTextOffset, which both cursor queries apply. The cache owns the generators: a reference from
 * Get lasts until GarbageCollect or Flush deletes its entry.
 */
#include "Runtime/GUI/TextMeshGenerator2.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/MeshDrawing/MeshDrawing.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>

namespace
{
const int kPrivateMeshHideFlags = 13;
const uint32_t kTextChannels = kShaderChannelMaskVertex | kShaderChannelMaskTexCoord0;

std::vector<TextMeshGenerator2*>& Cache()
{
    static std::vector<TextMeshGenerator2*> cache;
    return cache;
}

int CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}


// floor(x / step) + 1 tab stops along, truncating after a negative quotient
// is pulled down by just under one.
float NextTabStop(float x, float step)
{
    // With a step of 32, a pen at 40 gives 1.25 and the stop 64; a pen already on 32 also moves on
    // to 64.
    float quotient = x / step;
    if (quotient < 0.0f)
        quotient -= 0.99999994f;
    return step * (float(int(quotient)) + 1.0f);
}
} // namespace

TextMeshGenerator2::TextMeshGenerator2(const UTF16String& text, Font* font, int alignment, float wordWrapWidth,
                                       float tabSize, int fontSize, int fontStyle)
    : m_WordWrapWidth(wordWrapWidth), m_Alignment(alignment), m_TabSize(tabSize),
      m_Font(font != nullptr ? font->GetInstanceID() : 0), m_FontSize(fontSize), m_FontStyle(fontStyle),
      m_Rect(0.0f, 0.0f, 0.0f, 0.0f), m_Text(text)
{
}

TextMeshGenerator2::~TextMeshGenerator2()
{
    if (Mesh* mesh = m_Mesh.Dereference())
        Object::Destroy(mesh);
}

TextMeshGenerator2& TextMeshGenerator2::Get(const UTF16String& text, Font* font, int alignment,
                                            float wordWrapWidth, float tabSize, int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = GetBuiltinDefaultFont();
    bool overridden = false;
    if (font == nullptr || !font->IsDynamic())
    {
        // Size and style are zeroed before the search, so that requests differing just in these
        // share one layout. The flag keeps the fact for the warning, which is logged on a cache
        // miss and not on a hit.
        overridden = fontSize != 0 || fontStyle != 0;
        fontSize = 0;
        fontStyle = 0;
    }
    const int fontID = font != nullptr ? font->GetInstanceID() : 0;
    std::vector<TextMeshGenerator2*>& cache = Cache();
    for (TextMeshGenerator2* generator : cache)
    {
        // kAnyAlignment accepts a cached layout of whatever alignment; on a miss the new generator
        // gets alignment 0.
        if (generator->m_Font.GetInstanceID() == fontID &&
            (alignment == kAnyAlignment || generator->m_Alignment == alignment) &&
            generator->m_WordWrapWidth == wordWrapWidth && generator->m_TabSize == tabSize &&
            generator->m_Text == text && generator->m_FontSize == fontSize && generator->m_FontStyle == fontStyle)
        {
            generator->m_LastUsedFrame = CurrentFrame();
            return *generator;
        }
    }
    if (overridden)
        LogMessageString("Font size and style overrides are only supported for dynamic fonts.", 0,
                         "Runtime/GUI/TextMeshGenerator2", 0, kWarningMode);
    TextMeshGenerator2* generator = ORREX_NEW(TextMeshGenerator2, kMemFont)(
        text, font, alignment == kAnyAlignment ? 0 : alignment, wordWrapWidth, tabSize, fontSize, fontStyle);
    generator->Generate();
    cache.push_back(generator);
    return *generator;
}

void TextMeshGenerator2::GarbageCollect()
{
    std::vector<TextMeshGenerator2*>& cache = Cache();
    const int frame = CurrentFrame();
    // Walking backwards keeps the indices still to be visited valid across the erase.
    for (size_t i = cache.size(); i-- > 0;)
    {
        // An entry last used in frame 100 survives frame 105 and goes in frame 106.
        if (frame - cache[i]->m_LastUsedFrame > 5)
        {
            ORREX_DELETE(cache[i], kMemFont);
            cache.erase(cache.begin() + std::ptrdiff_t(i));
        }
    }
}

void TextMeshGenerator2::Flush()
{
    std::vector<TextMeshGenerator2*>& cache = Cache();
    for (size_t i = cache.size(); i-- > 0;)
        ORREX_DELETE(cache[i], kMemFont);
    cache.clear();
}

size_t TextMeshGenerator2::GetCacheSize()
{
    return Cache().size();
}

Font* TextMeshGenerator2::GetFont() const
{
    Font* font = m_Font.Dereference();
    return font != nullptr ? font : GetBuiltinDefaultFont();
}

Mesh* TextMeshGenerator2::GetMesh() const
{
    return m_Mesh.Dereference();
}

int TextMeshGenerator2::LineHeight() const
{
    // Rounded to whole pixels. Without a font the height is 0 and the lines share one y.
    const Font* font = GetFont();
    return font != nullptr ? int(RoundHalfUp(font->GetLineSpacing(m_FontSize))) : 0;
}

void TextMeshGenerator2::Render(const ChannelAssigns& channels)
{
    // Drawing counts as use, so a generator drawn directly, without a new Get, is not collected.
    m_LastUsedFrame = CurrentFrame();
    if (Mesh* mesh = GetMesh())
        MeshDrawing::DrawSubMesh(channels, *mesh, 0);
}

Mesh& TextMeshGenerator2::PrepareMesh(int vertexCount)
{
    Mesh* mesh = m_Mesh.Dereference();
    if (mesh == nullptr)
    {
        mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->PostLoad(4);
        mesh->SetHideFlags(kPrivateMeshHideFlags);
        m_Mesh = PPtr<Mesh>(mesh->GetInstanceID());
    }
    else
        mesh->Clear(true);
    mesh->ResizeVertices(uint32_t(vertexCount), kTextChannels);
    return *mesh;
}

void TextMeshGenerator2::OffsetCharacters(StrideIterator<Vector3f> positions, int first, int last, float dx, float dy)
{
    // Both ends are included, and a last below first moves nothing. The caret position moves with
    // its quad so that hit testing keeps agreeing with the drawn text.
    for (int i = first; i <= last; ++i)
    {
        for (int v = 0; v < 4; ++v)
        {
            positions[4 * i + v].x += dx;
            positions[4 * i + v].y += dy;
        }
        m_CursorPositions[size_t(i)].x += dx;
        m_CursorPositions[size_t(i)].y += dy;
    }
}

void TextMeshGenerator2::AlignLine(StrideIterator<Vector3f> positions, float width, int first, int last)
{
    // Lines are laid out from x = 0. A width of 50 moves the line by -25 in column 1 and -50 in
    // column 2, putting x = 0 at its middle or right edge.
    const int column = m_Alignment % 3;
    if (column == 2)
        OffsetCharacters(positions, first, last, -width, 0.0f);
    else if (column == 1)
        OffsetCharacters(positions, first, last, RoundHalfUp(-width * 0.5f), 0.0f);
}

void TextMeshGenerator2::Generate()
{
    Font* font = GetFont();
    const int n = std::min(m_Text.length, kMaxCharacters);
    const uint16_t* text = m_Text.text;
    const float lineHeight = float(LineHeight());
    const bool wrap = m_WordWrapWidth > 0.0f;
    if (font != nullptr && n > 0)
        font->CacheFontForText(text, m_Text.length, m_FontSize, m_FontStyle);

    // Each character gets four vertices, drawn or not, and the end of the text gets four more, so
    // character i starts at vertex 4 * i. Three characters take 16 vertices.
    const int vertexCount = 4 * (n + 1);
    Mesh& mesh = PrepareMesh(vertexCount);
    m_CursorPositions.assign(size_t(n) + 1, Vector2f(0.0f, 0.0f));
    // Laid out straight into the mesh's own vertices.
    const StrideIterator<Vector3f> positions = mesh.GetVertexData().GetPositions();
    const StrideIterator<Vector2f> uvs = mesh.GetVertexData().GetUVs(0);
    // Small texts keep their indices on the stack.
    uint16_t stackIndices[1000];
    dynamic_array<uint16_t> heapIndices(kMemDynamicArray);
    uint16_t* indices = stackIndices;
    // At 165 characters the sum is 1995 and the 990 indices fit the stack array; at 166 it is 2007
    // and the heap takes over.
    if (12 * size_t(n) + 15 >= 2000)
    {
        heapIndices.resize_uninitialized(6 * size_t(n));
        indices = heapIndices.data();
    }

    // The font's answers for the characters below 128, looked up once a
    // layout: they cannot change while it runs.
    struct Glyph
    {
        Rectf vert, uv;
        float advance = 0.0f;
        bool flipped = false;
        bool looked = false;
    };
    const uint16_t kKnownGlyphs = 128;
    Glyph glyphs[kKnownGlyphs];
    float spaceWidth = -1.0f; // looked up at the first space

    float x = 0.0f, y = 0.0f;
    int lineStart = 0, wordStart = 0;
    // lineWidth reaches to the last glyph or tab, and pending holds the width of the spaces since
    // then. wordEndX is where the text before those spaces ended, the width a wrapped line is
    // aligned with; wordStartX is where the following word begins.
    float lineWidth = 0.0f, maxWidth = 0.0f, pending = 0.0f, wordWidth = 0.0f;
    float wordEndX = 0.0f, wordStartX = 0.0f;
    int indexCount = 0;
    auto placeSlot = [&](int i, float px, float py) {
        for (int v = 0; v < 4; ++v)
        {
            positions[4 * i + v] = Vector3f(px, py, 0.0f);
            uvs[4 * i + v] = Vector2f(0.0f, 0.0f);
        }
    };

    for (int i = 0; i <= n; ++i)
    {
        // Taken before kerning moves the pen. OffsetCharacters later shifts it together with the
        // vertices.
        m_CursorPositions[size_t(i)] = Vector2f(x, y);
        const uint16_t c = i < n ? text[i] : 0;
        // The end of the text closes its line just as a newline does, so an empty text is still
        // one line high and a trailing newline adds a line.
        if (i == n || c == 10)
        {
            placeSlot(i, x, y);
            // The range includes slot i, so the caret at the line's end is aligned with the line.
            AlignLine(positions, lineWidth, lineStart, i);
            maxWidth = std::max(maxWidth, lineWidth);
            y += lineHeight;
            // The word values may stay stale here: with both starts equal, a wrap takes the branch
            // that sets them before use, and a space or an unwrapped tab sets them anew.
            lineStart = wordStart = i + 1;
            x = 0.0f;
            pending = 0.0f;
            lineWidth = 0.0f;
        }
        else if (c == 32)
        {
            placeSlot(i, x, y);
            wordWidth = 0.0f;
            // Only the first space of a run marks the end of the word; later ones find pending
            // above 0.
            if (pending == 0.0f)
                wordEndX = x;
            if (spaceWidth < 0.0f)
                spaceWidth = font != nullptr ? font->GetCharacterWidth(32, m_FontSize, m_FontStyle) : 0.0f;
            const float w = spaceWidth;
            x += w;
            // Kept out of lineWidth until a glyph follows, so that spaces at the end of a line do
            // not shift aligned text.
            pending += w;
            wordStart = i + 1;
            wordStartX = x;
        }
        else if (c == 9)
        {
            if (pending == 0.0f)
                wordEndX = x;
            // A step of 0 or less has no stops: the pen stays.
            const float stop = m_TabSize > 0.0f ? NextTabStop(x, m_TabSize) : x;
            // A tab whose stop lies past the wrap width opens a new line, indented by one tab
            // step.
            if (wrap && stop > m_WordWrapWidth)
            {
                AlignLine(positions, lineWidth, lineStart, i - 1);
                maxWidth = std::max(maxWidth, lineWidth);
                y += lineHeight;
                x = m_TabSize;
                lineWidth = m_TabSize;
                lineStart = wordStart = i + 1;
                pending = 0.0f;
                placeSlot(i, m_TabSize, y);
            }
            else
            {
                // The stop is measured from the line's start and so already covers any pending
                // spaces, which are dropped to avoid counting them twice.
                lineWidth = stop;
                placeSlot(i, stop, y);
                x = stop;
                pending = 0.0f;
                wordWidth = 0.0f;
                wordStart = i + 1;
                wordStartX = stop;
            }
        }
        else
        {
            Rectf vert, uv;
            bool flipped = false;
            float advance = 0.0f;
            if (font != nullptr)
            {
                Glyph* known = c < kKnownGlyphs ? &glyphs[c] : nullptr;
                if (known == nullptr || !known->looked)
                {
                    Glyph glyph;
                    font->GetCharacterRenderInfo(c, m_FontSize, m_FontStyle, &glyph.vert, &glyph.uv, &glyph.flipped);
                    glyph.vert = Rectf(RoundHalfUp(glyph.vert.x), RoundHalfUp(glyph.vert.y), RoundHalfUp(glyph.vert.width),
                                       RoundHalfUp(glyph.vert.height));
                    glyph.advance = RoundHalfUp(font->GetCharacterWidth(c, m_FontSize, m_FontStyle));
                    glyph.looked = true;
                    if (known != nullptr)
                        *known = glyph;
                    vert = glyph.vert;
                    uv = glyph.uv;
                    flipped = glyph.flipped;
                    advance = glyph.advance;
                }
                else
                {
                    vert = known->vert;
                    uv = known->uv;
                    flipped = known->flipped;
                    advance = known->advance;
                }
                if (i > 0 && font->HasKerningValues())
                {
                    if (const auto* pair = font->FindKerningPair(text[i - 1], c))
                    {
                        float k = pair->second;
                        // Kerning is scaled from the font's own size to the requested one: -2 in a
                        // font of size 16 becomes -4 at size 32. Size 0 uses the value as it is.
                        if (m_FontSize != 0 && font->GetFontSize() != 0)
                            k = RoundHalfUp(float(m_FontSize) * k / float(font->GetFontSize()));
                        x += k;
                    }
                }
            }
            // The quad is written at the current pen even if the character will not fit; the wrap
            // below then moves it with the rest of its word. The glyph's y is subtracted because y
            // grows downwards here.
            const StrideIterator<Vector3f> quad = positions + size_t(4 * i);
            quad[0] = Vector3f(x + vert.x, y - vert.y, 0.0f);
            quad[1] = Vector3f(x + vert.x + vert.width, y - vert.y, 0.0f);
            quad[2] = Vector3f(x + vert.x + vert.width, y - vert.y - vert.height, 0.0f);
            quad[3] = Vector3f(x + vert.x, y - vert.y - vert.height, 0.0f);
            const StrideIterator<Vector2f> quadUV = uvs + size_t(4 * i);
            // Swapping these two corners while the other two stay transposes the glyph's texture
            // rectangle, for glyphs stored turned in the font texture.
            const Vector2f topLeft(uv.x, uv.y + uv.height), bottomRight(uv.x + uv.width, uv.y);
            quadUV[1] = Vector2f(uv.x + uv.width, uv.y + uv.height);
            quadUV[3] = Vector2f(uv.x, uv.y);
            quadUV[0] = flipped ? bottomRight : topLeft;
            quadUV[2] = flipped ? topLeft : bottomRight;
            const uint16_t b = uint16_t(4 * i);
            uint16_t* out = indices + indexCount;
            // Two triangles share the diagonal from corner 0 to corner 2; character 2 has b = 8
            // and gives 9, 10, 8 and 10, 11, 8.
            out[0] = uint16_t(b + 1);
            out[1] = uint16_t(b + 2);
            out[2] = b;
            out[3] = uint16_t(b + 2);
            out[4] = uint16_t(b + 3);
            out[5] = b;

            // A character ending exactly at the wrap width still fits.
            if (wrap && x + advance > m_WordWrapWidth)
            {
                if (wordStart == lineStart)
                {
                    // One word fills the line: break before this character.
                    wordWidth = 0.0f;
                    wordEndX = x;
                    wordStartX = x;
                    wordStart = i;
                }
                // Take wrap width 50, characters and spaces 10 wide, and "aa bbb". The last b
                // starts at 50 and would end at 60. The word began at 30 and the text before it
                // ended at 20, so the first line is aligned as 20 wide, the word moves left by 30
                // and down a line, and the pen drops to 20 before this b advances it to 30.
                AlignLine(positions, wordEndX, lineStart, wordStart - 1);
                OffsetCharacters(positions, wordStart, i, -wordStartX, lineHeight);
                maxWidth = std::max(maxWidth, lineWidth);
                lineStart = wordStart;
                x -= wordStartX;
                y += lineHeight;
                pending = 0.0f;
                // The current character is not in wordWidth yet; its advance is added to both
                // widths below.
                lineWidth = wordWidth;
                wordStartX = 0.0f;
            }
            x += advance;
            wordWidth += advance;
            lineWidth += pending + advance;
            pending = 0.0f;
            indexCount += 6;
        }
    }

    m_Rect.y = 0.0f;
    m_Rect.height = y;
    const float width = RoundHalfUp(maxWidth);
    m_Rect.width = width;
    const int column = m_Alignment % 3;
    // The rectangle is relative to the alignment anchor, like the vertices: a widest line of 50
    // gives x = 0, -25 or -50 for columns 0, 1 and 2.
    m_Rect.x = column == 0 ? 0.0f : column == 1 ? -RoundHalfUp(maxWidth * 0.5f) : -width;

    // Text made up of spaces, tabs and newlines has vertices but no indices, so there is nothing
    // to submit.
    if (indexCount > 0)
        mesh.ReplaceSubMeshIndices(indices, uint32_t(indexCount), 0, kIndicesAre16Bit | kIndicesUseWholeMeshRange);
    // The vertices were written straight through the iterators, so the mesh has to be told that
    // they changed.
    mesh.MarkChannelsChanged(kTextChannels, true);
}

Vector2f TextMeshGenerator2::GetTextOffset(const Rectf& r) const
{
    const float h = m_Rect.height;
    float x, y;
    // The remainder picks the left edge, middle or right edge, and the quotient below picks top,
    // middle or bottom; alignment 5 is right and middle.
    switch (m_Alignment % 3)
    {
    case 0: x = RoundHalfUp(r.x); break;
    case 1: x = RoundHalfUp(r.x + r.width * 0.5f); break;
    default: x = RoundHalfUp(r.x + r.width); break;
    }
    switch (m_Alignment / 3)
    {
    case 0: y = RoundHalfUp(r.y); break;
    // For a rectangle from y = 10 to 110 and text 20 high, this is (10 + 110 - 20) / 2 = 50,
    // leaving 40 above and below.
    case 1: y = RoundHalfUp(((r.y + (r.y + r.height)) - h) * 0.5f); break;
    default: y = RoundHalfUp(r.y + r.height - h); break;
    }
    if (m_Alignment < 0 || m_Alignment > 8)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x, y);
}

Vector2f TextMeshGenerator2::GetCursorPosition(const Rectf& rect, int index) const
{
    // A cut text has positions only for its laid-out part.
    const int last = int(m_CursorPositions.size()) - 1;
    // A negative index gives the first position and one past the end gives the last, which is the
    // caret after the final laid-out character.
    index = std::max(0, std::min(index, std::min(m_Text.length, last)));
    const Vector2f offset = GetTextOffset(rect);
    const Vector2f& p = m_CursorPositions[size_t(index)];
    return Vector2f(p.x + offset.x, p.y + offset.y);
}

int TextMeshGenerator2::GetCursorIndex(const Rectf& rect, const Vector2f& position) const
{
    const Vector2f offset = GetTextOffset(rect);
    const Vector2f p(position.x - offset.x, position.y - offset.y);
    const float lh = float(LineHeight());
    const int last = int(m_CursorPositions.size()) - 1;
    // A binary search over the caret positions, which relies on text order running down the lines
    // and rightwards within a line. A line covers y from its top up to, but not including, the top
    // plus the line height.
    int lo = 0, hi = last;
    while (lo <= hi)
    {
        const int mid = (lo + hi) >> 1;
        const Vector2f& c = m_CursorPositions[size_t(mid)];
        if (p.y - lh >= c.y)
            lo = mid + 1;
        else if (p.y < c.y)
            hi = mid - 1;
        else
        {
            const Vector2f& next = m_CursorPositions[size_t(mid < last ? mid + 1 : mid)];
            // A neighbour on another line is replaced by a far-off x, so the last caret of a line
            // also takes points well to its right, and the first takes those to its left.
            const float right = next.y == c.y ? next.x : 10000.0f;
            // The nearer caret wins: between carets at 10 and 20 the border is 15, so a point at
            // 16 moves the search on.
            if (p.x > (c.x + right) * 0.5f)
            {
                lo = mid + 1;
                continue;
            }
            const Vector2f& previous = m_CursorPositions[size_t(mid > 0 ? mid - 1 : mid)];
            const float left = previous.y == c.y ? previous.x : -10000.0f;
            if (p.x < (c.x + left) * 0.5f)
                hi = mid - 1;
            else
                return mid;
        }
    }
    // Without an exact hit, hi is the last caret before the point. Points above the text give 0,
    // and points below it give the last index.
    return hi < 0 ? 0 : hi;
}

void InstallTextMeshCacheServices(EngineServices& services, FrameSubsystems& frame)
{
    frame.cleanUpTextMeshCache = &TextMeshGenerator2::GarbageCollect;
    services.flushTextMeshes = &TextMeshGenerator2::Flush;
    // Cached meshes keep the glyph shapes and UVs read at layout time, so the font code gets Flush
    // as well; the next Get then lays the text out again.
    GetFontEntries().flushGUITextMeshCache = &TextMeshGenerator2::Flush;
}
