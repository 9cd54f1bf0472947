#pragma once
// GUIText (class 132): a string in a font at the screen position of its
// transform (viewport fractions), laid out again at every draw and every
// screen-rect query, never cached. Pixel-correct texts sit on whole pixels
// at the font's own size. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/RenderLayers/GUIElement.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <string>

class Font;
class TextMeshGenerator;
namespace Orrex
{
class Material;
}

class GUIText : public GUIElement
{
public:
    DECLARE_OBJECT_CLASS(GUIText, GUIElement)
    DECLARE_OBJECT_SERIALIZE()

    GUIText(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    void RenderGUIElement(const Rectf& cameraPixelRect) override;
    Rectf GetScreenRect(const Rectf& cameraPixelRect) override;

    // The element's font and material, else the font's material, else the
    // built-in "Arial.ttf" and its material. False (logged) when neither
    // resolves.
    bool ResolveFontAndMaterial(Font** font, Orrex::Material** material);

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    PPtr<Font> GetFontReference() const { return m_Font; }
    // The font, else the built-in "Arial.ttf"; null without built-in
    // resources.
    Font* GetFont() const;
    void SetFont(PPtr<Font> font) { m_Font = font; }
    // The text's own material only, without the font's.
    PPtr<Orrex::Material> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<Orrex::Material> material) { m_Material = material; }
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor) { m_Anchor = int16_t(anchor); }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment) { m_Alignment = int16_t(alignment); }
    const Vector2f& GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }

protected:
    ~GUIText() override;

private:
    void FillLayout(TextMeshGenerator& generator, Font& font);
    // The world position and lossy scale of the transform.
    void GetPlacement(Vector3f* position, Vector3f* scale) const;

    std::string m_Text;
    int16_t m_Anchor;
    int16_t m_Alignment;
    Vector2f m_PixelOffset;
    float m_LineSpacing;
    float m_TabSize;
    PPtr<Font> m_Font;
    PPtr<Orrex::Material> m_Material;
    int m_FontSize;
    int m_FontStyle;
    bool m_PixelCorrect;
};

template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", 2048);
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", 2048);
    transfer.Transfer(m_Alignment, "m_Alignment", 2048);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
}
