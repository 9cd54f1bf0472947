#pragma once
// The native record of an immediate-mode GUI style: backgrounds and text
// colours per interaction state, borders, padding, a font, alignment and
// wrapping. Every control is drawn and measured through one. Also the GUI's
// colours, enabled flag, default font and its three materials. Rectangles
// are in GUI space (y down). Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GUI/TextUtil.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Font;
class Shader;
class Texture;
class Texture2D;
class TextMeshGenerator2;
namespace Orrex
{
class Material;
}

struct RectOffset
{
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    // Expanded by the offsets.
    Rectf Add(const Rectf& rect) const;
    // Shrunk by the offsets.
    Rectf Remove(const Rectf& rect) const;
};

struct GUIStyleState
{
    PPtr<Texture2D> m_Background;
    ColorRGBAf m_TextColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
};

// A managed style's values as its binding hands them over: references as
// instance IDs, the word-wrap flag as a number.
struct GUIStyleSource
{
    struct State
    {
        int background;
        ColorRGBAf textColor;
    };
    State normal, hover, active, focused, onNormal, onHover, onActive, onFocused;
    RectOffset border, margin, padding, overflow;
    int font;
    int alignment;
    int wordWrap;
    int textClipping;
    int imagePosition;
    Vector2f contentOffset;
    Vector2f clipOffset;
    float fixedWidth;
    float fixedHeight;
    int fontSize;
    int fontStyle;
};

struct GUIStyle
{
    enum ImagePosition
    {
        kImageLeft = 0,
        kImageAbove = 1,
        kImageOnly = 2,
        kTextOnly = 3,
    };

    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused;
    GUIStyleState m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    // Null: the GUI default font.
    PPtr<Font> m_Font;
    int m_Alignment = 0;
    bool m_WordWrap = false;
    // 0 overflow, 1 clip the content to the padded rect.
    int m_TextClipping = 0;
    int m_ImagePosition = kImageLeft;
    Vector2f m_ContentOffset;
    Vector2f m_ClipOffset;
    // 0: not fixed.
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    int m_FontSize = 0;
    int m_FontStyle = 0;

    // The managed style's native record, and its end.
    static GUIStyle* Init();
    static void Cleanup(GUIStyle* style);
    // Every field from the managed style's values.
    void ApplyToCache(const GUIStyleSource& source);

    // image: null for none.
    void Draw(const Rectf& rect, const UTF16String& text, Texture* image, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus);
    // With keyboard focus also the selection (or caret) between the two
    // characters, or the composition underline.
    void DrawWithTextSelection(const Rectf& rect, const UTF16String& text, Texture* image, bool isHover, bool isActive,
                               bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition,
                               int firstSelectedCharacter, int lastSelectedCharacter, const ColorRGBAf& cursorColor,
                               const ColorRGBAf& selectionColor);
    void DrawCursor(const Rectf& rect, const UTF16String& text, Texture* image, int index, const ColorRGBAf& cursorColor);

    Vector2f CalcSize(const UTF16String& text, Texture* image);
    float CalcHeight(const UTF16String& text, Texture* image, float width);
    void CalcMinMaxWidth(const UTF16String& text, Texture* image, float* minWidth, float* maxWidth);
    float GetLineHeight();
    Vector2f GetCursorPixelPosition(const Rectf& rect, const UTF16String& text, Texture* image, int index);
    int GetCursorStringIndex(const Rectf& rect, const UTF16String& text, Texture* image, const Vector2f& position);

    // The style's font, else the default font, else the built-in
    // "Arial.ttf"; null (logged) when there is none.
    Font* GetCurrentFont();
    // The cached layout of text; null for an image-only wrapped style.
    TextMeshGenerator2* GetGenerator(const Rectf& rect, const UTF16String& text, Texture* image);
    // The state the flags select, falling back to m_Normal.
    const GUIStyleState& SelectState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;

private:
    void DrawBackground(const Rectf& rect, const GUIStyleState& state);
    void DrawContent(const Rectf& rect, const UTF16String& text, Texture* image, const GUIStyleState& state);
    void DrawText(const Rectf& textRect, TextMeshGenerator2& generator, const ColorRGBAf& color);
    void DrawCursorAndSelection(const Rectf& rect, const UTF16String& text, Texture* image, int cursor, int select,
                                const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor);
    void DrawComposition(const Rectf& rect, const UTF16String& text, Texture* image, const GUIStyleState& state,
                         int first, int last);
};

// GUI-wide state the managed GUI sets before drawing.
void SetGUIColors(const ColorRGBAf& color, const ColorRGBAf& backgroundColor, const ColorRGBAf& contentColor);
const ColorRGBAf& GetGUIColor();
const ColorRGBAf& GetGUIBackgroundColor();
const ColorRGBAf& GetGUIContentColor();
void SetGUIEnabled(bool enabled);
bool GetGUIEnabled();
// Null: the built-in "Arial.ttf".
void SetGUIDefaultFont(Font* font);
Font* GetGUIDefaultFont();

// Made once from the built-in shaders (null when the built-in resources lack
// them); making one also makes the clip texture.
Orrex::Material* GetGUIBlendMaterial();
Orrex::Material* GetGUIBlitMaterial();
Orrex::Material* GetGUITextMaterial();
// The three materials over these shaders instead, for a run without the
// built-in resources (tests).
void SetGUIStyleShaders(Shader& blend, Shader& blit, Shader& text);
