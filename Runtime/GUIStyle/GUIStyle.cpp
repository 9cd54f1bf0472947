/*
 * Draws GUI text and images in the look of a GUIStyle and measures them for layout. A draw call
 * snaps the rect to whole pixels, lets SelectState choose one of the style's states, paints the
 * background and places text and image inside the padding. Drawing, CalcSize, CalcHeight and the
 * cursor methods share GetGenerator, so text wraps by the same rules in each. Tint colours, the
 * enabled flag, the default fonts and the materials are file-level state, so a setter affects
 * later draws of every style. Methods that narrow the shared GUIClip rect put the old one back
 * before they return.
 */
#include "Runtime/GUIStyle/GUIStyle.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/RenderLayers/GUITexture.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/BuiltinTextures.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

using Orrex::Material;

namespace
{
const int kMaterialHideFlags = 13;
const float kTabSize = 16.0f;
const char* const kDefaultFontName = "Arial.ttf";

ColorRGBAf g_GUIColor(1.0f, 1.0f, 1.0f, 1.0f);
ColorRGBAf g_GUIBackgroundColor(1.0f, 1.0f, 1.0f, 1.0f);
ColorRGBAf g_GUIContentColor(1.0f, 1.0f, 1.0f, 1.0f);
bool g_GUIEnabled = true;
// Set by SetGUIDefaultFont. The fallback below is loaded by GetCurrentFont once neither the style
// nor this reference yields a font.
PPtr<Font> g_DefaultFont;
PPtr<Font> g_FallbackFont;

// Filled on first use by MakeMaterial and swapped by SetGUIStyleShaders. A slot that no longer
// dereferences is simply filled again.
struct GUIMaterials
{
    PPtr<Material> blend;
    PPtr<Material> blit;
    PPtr<Material> text;
};
GUIMaterials g_Materials;

ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// A disabled GUI draws at half alpha.
ColorRGBAf Faded(ColorRGBAf color)
{
    if (!g_GUIEnabled)
        color.a *= 0.5f;
    return color;
}

// A null image gets zero size, and the layout code reads that zero as no image.
Vector2f ImageSize(Texture* image)
{
    return image != nullptr ? Vector2f(float(image->PixelWidth()), float(image->PixelHeight())) : Vector2f();
}

// The content's size from the text's and the image's, by image position.
Vector2f ContentSize(int imagePosition, const Vector2f& ts, const Vector2f& is)
{
    switch (imagePosition)
    {
    // Widths add and the taller part sets the height: a 16x16 image beside 40x12 text gives 56x16.
    // kImageAbove does the same with the axes swapped.
    case GUIStyle::kImageLeft:
        return Vector2f(is.x + ts.x, std::max(is.y, ts.y));
    case GUIStyle::kImageAbove:
        return Vector2f(std::max(is.x, ts.x), is.y + ts.y);
    case GUIStyle::kImageOnly:
        return is;
    case GUIStyle::kTextOnly:
        return ts;
    // An unknown position measures as empty, and DrawContent likewise leaves both of its rects
    // empty for it.
    default:
        return Vector2f();
    }
}

// A state counts only when it has a background. One that sets just a text colour is passed over by
// SelectState, except for m_Normal as the last resort.
bool Usable(const GUIStyleState& state)
{
    return state.m_Background.Dereference() != nullptr;
}

// Returns the slot's material, making it when the slot is empty or its material is gone. When the
// shader is not found the result is null and the slot stays empty, so the next call tries again.
Material* MakeMaterial(PPtr<Material>& slot, const char* shaderName)
{
    if (Material* material = slot.Dereference())
        return material;
    Shader* shader = GetBuiltinResource<Shader>(shaderName);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, kMaterialHideFlags);
    // Filled before the clip texture is set up, so a lookup of this material from inside that call
    // would find it instead of making a second one.
    slot = PPtr<Material>(material);
    GUIClip::InitializeGUIClipTexture();
    return material;
}

// Destroys the old material, so a raw pointer taken from a getter earlier must not be used after
// this.
void Replace(PPtr<Material>& slot, Shader& shader)
{
    if (Material* old = slot.Dereference())
        Object::Destroy(old);
    slot = PPtr<Material>(Material::CreateMaterial(shader, kMaterialHideFlags));
}

// Looked up at each use: the name table starts again when the shader
// runtime is cleaned up and made anew.
FastPropertyName ColorProperty()
{
    return FastPropertyName("_Color");
}

FastPropertyName MainTexProperty()
{
    return FastPropertyName("_MainTex");
}

// A white rectangle of the blend material.
void DrawWhite(const Rectf& rect, const ColorRGBAf& color)
{
    Texture2D* white = GetWhiteTexture();
    Material* material = GetGUIBlendMaterial();
    if (white == nullptr || material == nullptr)
        return;
    DrawGUITexture(rect, white, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, ColorRGBA32(color), material);
}

// Carets, selections and underlines run over the padded rect; a clipping
// style also clips them to it for as long as this lives.
class LineExtent
{
public:
    LineExtent(const GUIStyle& style, const Rectf& rect) : m_Content(style.m_Padding.Remove(rect))
    {
        // Without clipping, m_Changed stays false: the destructor then leaves the clip rect alone
        // and the content stays the plain padded rect.
        if (style.m_TextClipping == 0)
            return;
        m_Saved = GUIClip::GetGUIClipRect();
        m_Changed = true;
        m_Content.Clamp(m_Saved);
        m_Content.x += style.m_ContentOffset.x + style.m_ClipOffset.x;
        m_Content.y += style.m_ContentOffset.y + style.m_ClipOffset.y;
        GUIClip::SetGUIClipRect(m_Content);
    }
    // Runs on every way out of the drawing methods, so the early returns in DrawCursorAndSelection
    // restore the clip rect too.
    ~LineExtent()
    {
        if (m_Changed)
            GUIClip::SetGUIClipRect(m_Saved);
    }
    // A copy would put the saved clip rect back a second time, at the wrong moment.
    LineExtent(const LineExtent&) = delete;
    LineExtent& operator=(const LineExtent&) = delete;

    const Rectf& Content() const { return m_Content; }

private:
    Rectf m_Content;
    Rectf m_Saved;
    bool m_Changed = false;
};
} // namespace

// Grows the rect outwards: with left 2 and right 3, x 10 and width 100 become x 8 and width 105.
Rectf RectOffset::Add(const Rectf& rect) const
{
    return Rectf(rect.x - float(left), rect.y - float(top), rect.width + float(left + right),
                 rect.height + float(top + bottom));
}

// The inverse of Add. Nothing is clamped, so a rect narrower than left plus right comes back with
// a negative width.
Rectf RectOffset::Remove(const Rectf& rect) const
{
    return Rectf(rect.x + float(left), rect.y + float(top), rect.width - float(left + right),
                 rect.height - float(top + bottom));
}

// Pairs with Cleanup: both use kMemDefault, so a style made here has to be freed there.
GUIStyle* GUIStyle::Init()
{
    return ORREX_NEW(GUIStyle, kMemDefault)();
}

void GUIStyle::Cleanup(GUIStyle* style)
{
    ORREX_DELETE(style, kMemDefault);
}

void GUIStyle::ApplyToCache(const GUIStyleSource& source)
{
    // This array and the next run in parallel. A state's place in one must match its place in the
    // other, or looks get swapped.
    const GUIStyleSource::State* from[] = {&source.normal,   &source.hover,   &source.active,   &source.focused,
                                           &source.onNormal, &source.onHover, &source.onActive, &source.onFocused};
    GUIStyleState* to[] = {&m_Normal, &m_Hover, &m_Active, &m_Focused, &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    for (int i = 0; i < 8; ++i)
    {
        to[i]->m_Background = PPtr<Texture2D>(from[i]->background);
        to[i]->m_TextColor = from[i]->textColor;
    }
    m_Border = source.border;
    m_Margin = source.margin;
    m_Padding = source.padding;
    m_Overflow = source.overflow;
    m_Font = PPtr<Font>(source.font);
    m_Alignment = source.alignment;
    m_WordWrap = source.wordWrap != 0;
    m_TextClipping = source.textClipping;
    m_ImagePosition = source.imagePosition;
    m_ContentOffset = source.contentOffset;
    m_ClipOffset = source.clipOffset;
    m_FixedWidth = source.fixedWidth;
    m_FixedHeight = source.fixedHeight;
    m_FontSize = source.fontSize;
    m_FontStyle = source.fontStyle;
}

// Tries the style's own font, then the GUI default, then the built-in one. Null comes back only
// after the failure is logged, so callers still have to test for it.
Font* GUIStyle::GetCurrentFont()
{
    if (Font* font = m_Font.Dereference())
        return font;
    if (Font* font = g_DefaultFont.Dereference())
        return font;
    // Loaded once and kept, then loaded again if the reference goes dead.
    if (g_FallbackFont.Dereference() == nullptr)
        g_FallbackFont = PPtr<Font>(GetBuiltinResource<Font>(kDefaultFontName));
    if (Font* font = g_FallbackFont.Dereference())
        return font;
    LogString("Couldn't load default font or font material!");
    return nullptr;
}

// Zero without a font, so code that steps line by line needs a minimum of its own, as
// DrawComposition has.
float GUIStyle::GetLineHeight()
{
    Font* font = GetCurrentFont();
    return font != nullptr ? font->GetLineSpacing(m_FontSize) : 0.0f;
}

// Takes the unpadded rect and removes the padding itself. Null comes back only for a word-wrapped
// image-only style. Without word wrap it answers before looking at rect or image and passes a wrap
// width of 0.
TextMeshGenerator2* GUIStyle::GetGenerator(const Rectf& rect, const UTF16String& text, Texture* image)
{
    Font* font = GetCurrentFont();
    if (!m_WordWrap)
        return &TextMeshGenerator2::Get(text, font, m_Alignment, 0.0f, kTabSize, m_FontSize, m_FontStyle);
    if (m_ImagePosition == kImageOnly)
        return nullptr;
    const Rectf content = m_Padding.Remove(rect);
    float wrapWidth = content.width;
    const Vector2f size = ImageSize(image);
    // An image without area takes no width (and would divide 0 by 0).
    if (m_ImagePosition == kImageLeft && size.x > 0.0f && size.y > 0.0f)
    {
        // The image gives up the width it will have once shrunk to fit. With content of 100x20 and
        // an image of 64x40, k is min(1.56, 0.5) = 0.5, so the image takes 32 and the text wraps
        // at 68.
        const float k = std::clamp(std::min(content.width / size.x, content.height / size.y), 0.0f, 1.0f);
        wrapWidth -= RoundHalfUp(k * size.x);
    }
    const bool ownFont = m_Font.Dereference() != nullptr;
    return &TextMeshGenerator2::Get(text, font, m_Alignment, wrapWidth, kTabSize, ownFont ? m_FontSize : 0,
                                    ownFont ? m_FontStyle : 0);
}

// Later tests override earlier ones: hover, then keyboard focus, then active, which also needs
// hover. The result refers to a member of this style, so it holds only as long as the style does.
const GUIStyleState& GUIStyle::SelectState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const
{
    const GUIStyleState& hover = on ? m_OnHover : m_Hover;
    const GUIStyleState& focused = on ? m_OnFocused : m_Focused;
    const GUIStyleState& active = on ? m_OnActive : m_Active;
    const GUIStyleState* state = isHover && Usable(hover) ? &hover : nullptr;
    // Focus without a focused background borrows the hover look, even when the pointer is
    // elsewhere.
    if (hasKeyboardFocus)
    {
        if (Usable(focused))
            state = &focused;
        else if (Usable(hover))
            state = &hover;
    }
    if (isActive && isHover && Usable(active))
        state = &active;
    // A disabled GUI drops the state chosen above: an off control ends at m_Normal, an on control
    // at m_OnNormal if that has a background.
    if (!g_GUIEnabled)
        state = &m_Normal;
    // m_Normal is returned even without a background, so there is always a state to take the text
    // colour from.
    if (!on)
        return state != nullptr && Usable(*state) ? *state : m_Normal;
    if (state != nullptr && Usable(*state) && g_GUIEnabled)
        return *state;
    // Reached by an on control without a usable on state. It never borrows m_Hover, m_Active or
    // m_Focused, so a style without on looks shows m_Normal.
    return Usable(m_OnNormal) ? m_OnNormal : m_Normal;
}

void GUIStyle::DrawBackground(const Rectf& rect, const GUIStyleState& state)
{
    Texture2D* background = state.m_Background.Dereference();
    if (background == nullptr)
        return;
    const ColorRGBAf color = Faded(Multiply(g_GUIColor, g_GUIBackgroundColor));
    // The overflow lets the background reach past the rect, while the content is still placed by
    // the rect itself.
    DrawGUITexture(m_Overflow.Add(rect), background, Rectf(0.0f, 0.0f, 1.0f, 1.0f), m_Border.left, m_Border.right,
                   m_Border.top, m_Border.bottom, ColorRGBA32(color), GetGUIBlendMaterial());
}

// Measures the text, shrinks the image to the room left, aligns both as one box and then draws
// them. It expects the unpadded rect, because GetGenerator removes the padding again for itself.
void GUIStyle::DrawContent(const Rectf& rect, const UTF16String& text, Texture* image, const GUIStyleState& state)
{
    const Rectf content = m_Padding.Remove(rect);
    Vector2f ts, is;
    TextMeshGenerator2* generator = nullptr;
    // For empty text or an image-only style the generator stays null and ts stays zero, which
    // leaves textRect empty further down.
    if (m_ImagePosition != kImageOnly && text.length != 0)
    {
        generator = GetGenerator(rect, text, image);
        if (generator != nullptr)
            ts = Vector2f(generator->GetRect().width, generator->GetRect().height);
    }
    if (image != nullptr && m_ImagePosition != kTextOnly)
        is = ImageSize(image);

    // The image shrinks (never grows beside text) to the room it has.
    auto fit = [&is](float k) { is = Vector2f(RoundHalfUp(k * is.x), RoundHalfUp(k * is.y)); };
    // Text keeps its size and the image gets the rest. With content of 100x20, text 60 wide and an
    // image of 64x16 on the left, k is min(40/64, 20/16) = 0.625 and the image becomes 40x10. Text
    // wider than the content makes k negative, the clamp turns it into 0 and the image is not
    // drawn. The test on is.x also keeps a missing image out of the divisions.
    if (is.x > 0.0f)
    {
        if (m_ImagePosition == kImageLeft)
            fit(std::clamp(std::min((content.width - ts.x) / is.x, content.height / is.y), 0.0f, 1.0f));
        else if (m_ImagePosition == kImageAbove)
            fit(std::clamp(std::min(content.width / is.x, (content.height - ts.y) / is.y), 0.0f, 1.0f));
        else if (m_ImagePosition == kImageOnly)
            fit(std::min(std::min(content.width / is.x, content.height / is.y), 1.0f));
    }
    // Taken after the fit, so the alignment places the box as it will be drawn, with the shrunk
    // image.
    const Vector2f size = ContentSize(m_ImagePosition, ts, is);
    const float cw = size.x, ch = size.y;

    // Indexed by alignment: value % 3 gives left, centre or right, and value / 3 gives top, middle
    // or bottom. Alignment 5 is {1.0, 0.5}, right and middle.
    static const float kAlign[9][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f},
                                       {1.0f, 0.5f}, {0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}};
    // An alignment outside the table falls back to top left instead of reading past its end.
    const bool known = m_Alignment >= 0 && m_Alignment < 9;
    const float hx = known ? kAlign[m_Alignment][0] : 0.0f, vy = known ? kAlign[m_Alignment][1] : 0.0f;
    // The factor shares out the free space: content 100 wide, a box of 40 and 0.5 put the box 30
    // in. A box of 140 gives -20, so centred content that is too wide sticks out on both sides.
    const float x0 = RoundHalfUp((content.width - cw) * hx + content.x + m_ContentOffset.x);
    const float y0 = RoundHalfUp((content.height - ch) * vy + content.y + m_ContentOffset.y);

    // Only the text takes the state's colour. The image gets just the GUI and content tints.
    const ColorRGBAf textColor = Faded(Multiply(Multiply(state.m_TextColor, g_GUIColor), g_GUIContentColor));
    const ColorRGBAf imageColor = Faded(Multiply(g_GUIColor, g_GUIContentColor));

    Rectf imageRect, textRect;
    switch (m_ImagePosition)
    {
    case kImageLeft:
        if (is.x > 0.0f)
            imageRect = Rectf(x0, y0 + (ch - is.y) * 0.5f, is.x, is.y);
        // Beside an image the text starts one pixel further right. That pixel is not part of cw,
        // so the text ends one pixel past the measured box.
        if (ts.x > 0.0f)
            textRect = is.x > 0.0f ? Rectf(x0 + is.x + 1.0f, y0 + (ch - ts.y) * 0.5f, ts.x, ts.y)
                                   : Rectf(x0, y0 + (ch - ts.y) * 0.5f, ts.x, ts.y);
        break;
    case kImageAbove:
        // Image and text are each centred across cw and rounded on their own, since half of an odd
        // difference would land between pixels.
        if (is.x > 0.0f)
            imageRect = Rectf(RoundHalfUp(x0 + (cw - is.x) * 0.5f), y0, is.x, is.y);
        if (ts.x > 0.0f)
            textRect = Rectf(RoundHalfUp(x0 + (cw - ts.x) * 0.5f), y0 + is.y, ts.x, ts.y);
        break;
    case kImageOnly:
        if (is.x > 0.0f)
            imageRect = Rectf(RoundHalfUp(x0 + (cw - is.x) * 0.5f), y0, is.x, is.y);
        break;
    case kTextOnly:
        if (ts.x > 0.0f)
            textRect = Rectf(x0, y0, ts.x, ts.y);
        break;
    default:
        break;
    }

    const Rectf savedClip = GUIClip::GetGUIClipRect();
    // Content that fits leaves the clip rect as it is. Only content larger than the padded rect on
    // some axis sets a new one.
    const bool clip = m_TextClipping != 0 && (cw > content.width || ch > content.height);
    if (clip)
    {
        Rectf clipRect(content.x + m_ContentOffset.x + m_ClipOffset.x, content.y + m_ContentOffset.y + m_ClipOffset.y,
                       content.width, content.height);
        // Cut to the clip already in force, so that a style inside a clipped area does not widen
        // it.
        clipRect.Clamp(savedClip);
        GUIClip::SetGUIClipRect(clipRect);
    }
    if (textRect.width > 0.0f && textRect.height > 0.0f && generator != nullptr)
        DrawText(textRect, *generator, textColor);
    if (imageRect.width > 0.0f && imageRect.height > 0.0f)
        DrawGUITexture(imageRect, image, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, ColorRGBA32(imageColor),
                       GetGUIBlendMaterial());
    // Put back for whatever draws next, under the same condition that changed it.
    if (clip)
        GUIClip::SetGUIClipRect(savedClip);
}

// Draws the generator's mesh with the shared text material. Nothing is drawn without a material or
// a font.
void GUIStyle::DrawText(const Rectf& textRect, TextMeshGenerator2& generator, const ColorRGBAf& color)
{
    Material* material = GetGUITextMaterial();
    Font* font = generator.GetFont();
    if (material == nullptr || font == nullptr)
        return;
    ShaderLang::PropertySheet& sheet = material->GetProperties();
    material->SetChanged();
    // All text shares this material, so colour and texture are written for each draw, and before
    // SetPass, which applies them.
    sheet.SetVector(ColorProperty(), color.r, color.g, color.b, color.a);
    // The font's own texture comes first and its material's main texture is the second choice.
    Texture* fontTexture = font->GetTexture().Dereference();
    if (fontTexture == nullptr)
        if (Material* fontMaterial = font->GetMaterial().Dereference())
            fontTexture = fontMaterial->GetTexture(MainTexProperty());
    sheet.SetTexture(MainTexProperty(), fontTexture);

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Vector2f offset = generator.GetTextOffset(textRect);
    const float s = font->GetGridTexelScale();
    Matrix4x4f view;
    view.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    // Undoes the font's texel scale: with s = 2 the mesh is drawn at half its size.
    view.Scale(Vector3f(1.0f / s, 1.0f / s, 1.0f));
    device.SetViewMatrix(view);
    // A pass for which SetPass gives no channels is skipped.
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass))
            generator.Render(*channels);
    // Later draws rely on the device matrices, so both go back to what they were before the text.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void GUIStyle::Draw(const Rectf& rect, const UTF16String& text, Texture* image, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    Rectf r = rect;
    // Zero means not fixed. A fixed size replaces the given one while x and y stay, so the rect
    // grows or shrinks at its right and bottom edges.
    if (m_FixedWidth != 0.0f)
        r.width = m_FixedWidth;
    if (m_FixedHeight != 0.0f)
        r.height = m_FixedHeight;
    // Whole pixels by the edges, so that neighbours meet.
    const float x0 = RoundHalfUp(r.x), y0 = RoundHalfUp(r.y);
    // With x 10.4 and width 5.3 the edges round to 10 and 16, so the width is 6, and a neighbour
    // starting at 15.7 begins at 16 as well. Rounding the width alone would give 5 and leave a
    // gap.
    const float x1 = RoundHalfUp(r.x + r.width), y1 = RoundHalfUp(r.y + r.height);
    r = Rectf(x0, y0, x1 - x0, y1 - y0);
    const GUIStyleState& state = SelectState(isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(r, state);
    DrawContent(r, text, image, state);
}

void GUIStyle::DrawWithTextSelection(const Rectf& rect, const UTF16String& text, Texture* image, bool isHover,
                                     bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition,
                                     int firstSelectedCharacter, int lastSelectedCharacter,
                                     const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
{
    Rectf r = rect;
    if (m_FixedWidth != 0.0f)
        r.width = m_FixedWidth;
    if (m_FixedHeight != 0.0f)
        r.height = m_FixedHeight;
    r = Rectf(RoundHalfUp(r.x), RoundHalfUp(r.y), RoundHalfUp(r.width), RoundHalfUp(r.height));
    const GUIStyleState& state = SelectState(isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(r, state);
    // Caret, selection and composition underline appear only with keyboard focus.
    if (hasKeyboardFocus)
    {
        if (drawSelectionAsComposition)
        {
            DrawComposition(r, text, image, state, firstSelectedCharacter, lastSelectedCharacter);
            // Both ends are the last character, so this call draws just the caret and no selection
            // over the underlined text.
            DrawCursorAndSelection(r, text, image, lastSelectedCharacter, lastSelectedCharacter, cursorColor,
                                   selectionColor);
        }
        else
            DrawCursorAndSelection(r, text, image, firstSelectedCharacter, lastSelectedCharacter, cursorColor,
                                   selectionColor);
    }
    // Drawn last, so that the glyphs lie on top of the selection.
    DrawContent(r, text, image, state);
}

// cursor and select may come in either order. Equal values draw a caret, others a selection of one
// bar within a line or up to three across several.
void GUIStyle::DrawCursorAndSelection(const Rectf& rect, const UTF16String& text, Texture* image, int cursor,
                                      int select, const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
{
    if (!g_GUIEnabled)
        return;
    const float lineHeight = GetLineHeight();
    LineExtent extent(*this, rect);
    const Rectf& c = extent.Content();
    // Takes off the m_ClipOffset that GetCursorPixelPosition adds, which leaves the content offset
    // in.
    auto position = [&](int index) {
        const Vector2f p = GetCursorPixelPosition(rect, text, image, index);
        return Vector2f(p.x - m_ClipOffset.x, p.y - m_ClipOffset.y);
    };
    if (cursor == select)
    {
        Vector2f p = position(cursor);
        // A caret at the very end of a text that fills the rect stays inside.
        if (cursor == text.length && p.x >= rect.x + rect.width)
            p.x -= 1.0f;
        DrawWhite(Rectf(p.x, p.y, 1.0f, lineHeight), Multiply(cursorColor, g_GUIColor));
        return;
    }
    const ColorRGBAf color = Multiply(selectionColor, g_GUIColor);
    // Ordering the two indices makes pa the start and pb the end, whichever way the selection was
    // dragged.
    const Vector2f pa = position(std::min(cursor, select));
    const Vector2f pb = position(std::max(cursor, select));
    if (pa.y == pb.y)
    {
        DrawWhite(Rectf(pa.x, pa.y, pb.x - pa.x + 1.0f, lineHeight), color);
        return;
    }
    DrawWhite(Rectf(pa.x, pa.y, c.x + c.width - pa.x, lineHeight), color);
    DrawWhite(Rectf(c.x, pa.y + lineHeight, c.width, pb.y - pa.y - lineHeight), color);
    // Nothing of the last line is selected when the selection ends at its
    // start.
    if (pb.x != c.x)
        DrawWhite(Rectf(c.x, pb.y, pb.x - c.x + 1.0f, lineHeight), color);
}

// Underlines the characters between first and last, in either order, one bar for each line of
// text.
void GUIStyle::DrawComposition(const Rectf& rect, const UTF16String& text, Texture* image, const GUIStyleState& state,
                               int first, int last)
{
    if (!g_GUIEnabled)
        return;
    // Not faded, because a disabled GUI has already returned.
    const ColorRGBAf color = Multiply(Multiply(state.m_TextColor, g_GUIColor), g_GUIContentColor);
    const float lineHeight = GetLineHeight();
    // Three per cent of the line height, but at least a pixel: a height of 50 gives 1.5, while 20
    // would give 0.6 and is raised to 1.
    const float thickness = std::max(lineHeight * 0.03f, 1.0f);
    LineExtent extent(*this, rect);
    const Rectf& c = extent.Content();
    auto position = [&](int index) {
        const Vector2f p = GetCursorPixelPosition(rect, text, image, index);
        return Vector2f(p.x - m_ClipOffset.x, p.y - m_ClipOffset.y);
    };
    const Vector2f pa = position(std::min(first, last));
    const Vector2f pb = position(std::max(first, last));
    // At least a pixel a line: a line height below 1 would never get there.
    const float step = std::max(std::ceil(lineHeight), 1.0f);
    float x = pa.x, y = pa.y;
    // Each turn underlines one line up to the right edge, and the last line follows after the
    // loop. With step 15, pa.y 0 and pb.y 30 there are bars for 0 and 15 here and for 30 below.
    // The 0.01 of slack keeps a small rounding difference in y from adding a line.
    while (double(y) < double(pb.y) - 0.01)
    {
        // The lower edge of the bar sits at 95 per cent of the line height, whatever the
        // thickness.
        DrawWhite(Rectf(x, y + 0.95f * lineHeight - thickness, c.x + c.width - x + 1.0f, thickness), color);
        x = c.x;
        y += step;
    }
    DrawWhite(Rectf(x, y + 0.95f * lineHeight - thickness, pb.x - x + 1.0f, thickness), color);
}

// Just the caret: unlike DrawCursorAndSelection it sets no clip rect and does not pull a caret at
// the end of the text back inside.
void GUIStyle::DrawCursor(const Rectf& rect, const UTF16String& text, Texture* image, int index,
                          const ColorRGBAf& cursorColor)
{
    if (!g_GUIEnabled)
        return;
    const Vector2f p = GetCursorPixelPosition(rect, text, image, index);
    DrawWhite(Rectf(p.x - m_ClipOffset.x, p.y - m_ClipOffset.y, 1.0f, GetLineHeight()), Multiply(cursorColor, g_GUIColor));
}

// Adds the content and clip offsets that GetCursorStringIndex subtracts. The two map in opposite
// directions and have to change together, or clicks would land on the wrong character.
Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const UTF16String& text, Texture* image, int index)
{
    TextMeshGenerator2* generator = GetGenerator(rect, text, image);
    if (generator == nullptr)
        return Vector2f();
    const Vector2f p = generator->GetCursorPosition(m_Padding.Remove(rect), index);
    return Vector2f(p.x + m_ContentOffset.x + m_ClipOffset.x, p.y + m_ContentOffset.y + m_ClipOffset.y);
}

// Without a generator, as in a word-wrapped image-only style, the answer is index 0.
int GUIStyle::GetCursorStringIndex(const Rectf& rect, const UTF16String& text, Texture* image, const Vector2f& position)
{
    TextMeshGenerator2* generator = GetGenerator(rect, text, image);
    if (generator == nullptr)
        return 0;
    const Vector2f p(position.x - m_ContentOffset.x - m_ClipOffset.x, position.y - m_ContentOffset.y - m_ClipOffset.y);
    return generator->GetCursorIndex(m_Padding.Remove(rect), p);
}

// Counts the image at full size, since there is no rect yet to shrink it to.
Vector2f GUIStyle::CalcSize(const UTF16String& text, Texture* image)
{
    // With both sides fixed the content cannot matter, so no text is laid out.
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    Vector2f ts, is;
    if (text.length != 0 && m_ImagePosition != kImageOnly)
        if (TextMeshGenerator2* generator = GetGenerator(Rectf(), text, image))
            ts = Vector2f(generator->GetRect().width, generator->GetRect().height);
    if (image != nullptr && m_ImagePosition != kTextOnly)
        is = ImageSize(image);
    const Vector2f size = ContentSize(m_ImagePosition, ts, is);
    const float w = size.x;
    float h = size.y;
    // An empty label is still a line high.
    if (image == nullptr && text.length == 0 && m_ImagePosition != kImageOnly)
        h = GetLineHeight();
    // Padding is added only on an axis that is not fixed: text 40 wide with padding 4 and 6 gives
    // 50, while a fixed width of 80 stays 80.
    return Vector2f(m_FixedWidth != 0.0f ? m_FixedWidth : w + float(m_Padding.left + m_Padding.right),
                    m_FixedHeight != 0.0f ? m_FixedHeight : h + float(m_Padding.top + m_Padding.bottom));
}

float GUIStyle::CalcHeight(const UTF16String& text, Texture* image, float width)
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    // The height of 1000 matters only where GetGenerator works out how far an image on the left
    // shrinks. The wrapping itself depends on the width.
    TextMeshGenerator2* generator = GetGenerator(Rectf(0.0f, 0.0f, width, 1000.0f), text, image);
    const float th = generator != nullptr ? generator->GetRect().height : 0.0f;
    const float ih = ImageSize(image).y;
    // Only the height is read, so the widths are passed as 0. Text 30 high under an image of 20
    // gives 50 before the padding.
    const float h = ContentSize(m_ImagePosition, Vector2f(0.0f, th), Vector2f(0.0f, ih)).y;
    return h + float(m_Padding.top + m_Padding.bottom);
}

void GUIStyle::CalcMinMaxWidth(const UTF16String& text, Texture* image, float* minWidth, float* maxWidth)
{
    // A fixed width is both ends of the range, and padding is not added to it.
    if (m_FixedWidth != 0.0f)
    {
        *minWidth = *maxWidth = m_FixedWidth;
        return;
    }
    const bool ownFont = m_Font.Dereference() != nullptr;
    // Asks for the text directly with wrap width 0, because GetGenerator would wrap it to a rect
    // and hide its natural width.
    TextMeshGenerator2& generator = TextMeshGenerator2::Get(text, GetCurrentFont(), m_Alignment, 0.0f, kTabSize,
                                                            ownFont ? m_FontSize : 0, ownFont ? m_FontStyle : 0);
    float maxW = generator.GetRect().width;
    // A wrapping style may shrink to 32, or to its whole text if that is narrower: 200 gives a
    // minimum of 32, 20 gives 20.
    float minW = m_WordWrap ? std::min(maxW, 32.0f) : maxW;
    if (image != nullptr)
    {
        const float iw = ImageSize(image).x;
        // The image counts with its full width. For text only, the default case leaves the text's
        // widths alone.
        switch (m_ImagePosition)
        {
        case kImageAbove:
            minW = std::max(minW, iw);
            maxW = std::max(maxW, iw);
            break;
        case kImageOnly:
            minW = maxW = iw;
            break;
        case kImageLeft:
            minW += iw;
            maxW += iw;
            break;
        default:
            break;
        }
    }
    const float padding = float(m_Padding.left + m_Padding.right);
    *minWidth = minW + padding;
    *maxWidth = maxW + padding;
}

// The colours hold for all styles until the next call. Draws multiply them with their own colours,
// so white leaves those unchanged.
void SetGUIColors(const ColorRGBAf& color, const ColorRGBAf& backgroundColor, const ColorRGBAf& contentColor)
{
    g_GUIColor = color;
    g_GUIBackgroundColor = backgroundColor;
    g_GUIContentColor = contentColor;
}

const ColorRGBAf& GetGUIColor()
{
    return g_GUIColor;
}

const ColorRGBAf& GetGUIBackgroundColor()
{
    return g_GUIBackgroundColor;
}

const ColorRGBAf& GetGUIContentColor()
{
    return g_GUIContentColor;
}

// While false, SelectState keeps to the normal looks, background and content draw at half alpha,
// and carets, selections and composition underlines are left out.
void SetGUIEnabled(bool enabled)
{
    g_GUIEnabled = enabled;
}

bool GetGUIEnabled()
{
    return g_GUIEnabled;
}

// Null picks the built-in font instead of clearing the default.
void SetGUIDefaultFont(Font* font)
{
    g_DefaultFont = PPtr<Font>(font != nullptr ? font : GetBuiltinResource<Font>(kDefaultFontName));
}

// Can be null, since it does not go on to the fallback as GetCurrentFont does.
Font* GetGUIDefaultFont()
{
    return g_DefaultFont.Dereference();
}

// Fetch it for each draw instead of keeping the pointer, because SetGUIStyleShaders destroys the
// material it replaces. This holds for the other two getters as well.
Material* GetGUIBlendMaterial()
{
    return MakeMaterial(g_Materials.blend, "Internal-GUITextureClip.shader");
}

Material* GetGUIBlitMaterial()
{
    return MakeMaterial(g_Materials.blit, "Internal-GUITextureBlit.shader");
}

Material* GetGUITextMaterial()
{
    return MakeMaterial(g_Materials.text, "Internal-GUITextureClipText.shader");
}

// Replaces the three materials at once, whether or not they had been made yet.
void SetGUIStyleShaders(Shader& blend, Shader& blit, Shader& text)
{
    Replace(g_Materials.blend, blend);
    Replace(g_Materials.blit, blit);
    Replace(g_Materials.text, text);
    // Called once all the slots hold their new materials, in the same order as in MakeMaterial.
    GUIClip::InitializeGUIClipTexture();
}
