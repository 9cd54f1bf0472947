/*
 * Turns a string into textured glyph quads and measures the rectangle they cover. Measuring and
 * drawing take the same path: pick a font and material, copy the element's settings into a fresh
 * TextMeshGenerator, then place the result by the transform. Both keep the pixel-correct mode,
 * which works in pixels, apart from the scaled mode, which works in fractions of the screen. The
 * scale factors appear in both methods and have to change together, or the reported size no longer
 * fits the drawn text.
 */
#include "Runtime/RenderLayers/GUIText.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/TextMeshGenerator.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cmath>

using Orrex::Material;

IMPLEMENT_CLASS(GUIText)
IMPLEMENT_OBJECT_SERIALIZE(GUIText)

namespace
{
const uint32_t kTextVertexChannels = 9; // position and uv0

} // namespace

// Font size 0 and style 0 mean no override; FillLayout tests for exactly these values.
GUIText::GUIText(MemLabelId label, ObjectCreationMode mode)
    : GUIElement(label, mode), m_Anchor(0), m_Alignment(0), m_PixelOffset(0.0f, 0.0f), m_LineSpacing(1.0f),
      m_TabSize(4.0f), m_FontSize(0), m_FontStyle(0), m_PixelCorrect(true)
{
}

GUIText::~GUIText() {}

void GUIText::Reset()
{
    Super::Reset();
    m_Text.clear();
    m_Anchor = 0;
    m_Alignment = 0;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelCorrect = true;
}

Font* GUIText::GetFont() const
{
    Font* font = m_Font.Dereference();
    return font != nullptr ? font : GetBuiltinDefaultFont();
}

bool GUIText::ResolveFontAndMaterial(Font** outFont, Material** outMaterial)
{
    Font* font = m_Font.Dereference();
    Material* material = m_Material.Dereference();
    // The font's material steps in only when the element has none of its own.
    if (material == nullptr && font != nullptr)
        material = font->GetMaterial().Dereference();
    // A font without a material also lands here and is kept: only the missing half is filled in.
    // Both defaults must resolve even if just one is needed, so an element with a material but no
    // font still fails when the default font has no material. On failure the out parameters stay
    // unwritten.
    if (font == nullptr || material == nullptr)
    {
        Font* defaultFont = GetBuiltinDefaultFont();
        if (defaultFont == nullptr)
        {
            LogString("Couldn't load default font!");
            return false;
        }
        Material* defaultMaterial = defaultFont->GetMaterial().Dereference();
        if (defaultMaterial == nullptr)
        {
            LogString("Couldn't load default font material!");
            return false;
        }
        if (font == nullptr)
            font = defaultFont;
        if (material == nullptr)
            material = defaultMaterial;
    }
    *outFont = font;
    *outMaterial = material;
    return true;
}

void GUIText::FillLayout(TextMeshGenerator& generator, Font& font)
{
    // The overrides are cleared on the element itself, so the error is logged once and not at
    // every draw and query until they are set again.
    if ((m_FontSize != 0 || m_FontStyle != 0) && !font.IsDynamic())
    {
        ErrorString("Font size and style overrides are only supported for dynamic fonts.");
        m_FontSize = 0;
        m_FontStyle = 0;
    }
    generator.SetFont(&font);
    generator.SetText(m_Text);
    generator.offsetZ = 0.0f;
    generator.alignment = m_Alignment;
    generator.anchor = m_Anchor;
    generator.characterSize = !m_PixelCorrect && !font.IsGridFont() ? 0.1f : 1.0f;
    generator.lineSpacing = m_LineSpacing;
    // The element gives tabs in units of the font's tab width: 4 with a width of 8 makes 32.
    generator.tabSize = m_TabSize * font.GetTabWidth();
    generator.pixelCorrect = m_PixelCorrect;
    generator.fontSize = m_FontSize;
    generator.fontStyle = m_FontStyle;
}

void GUIText::GetPlacement(Vector3f* position, Vector3f* scale) const
{
    *position = Vector3f(0.0f, 0.0f, 0.0f);
    *scale = Vector3f(1.0f, 1.0f, 1.0f);
    if (Orrex::GameObject* gameObject = GetGameObjectPtr())
        if (const Transform* transform = gameObject->GetTransformComponent())
        {
            *position = transform->GetPosition();
            *scale = transform->GetWorldScaleLossy();
        }
}

Rectf GUIText::GetScreenRect(const Rectf& cameraPixelRect)
{
    Font* font = nullptr;
    Material* material = nullptr;
    if (m_Text.empty() || !ResolveFontAndMaterial(&font, &material))
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    TextMeshGenerator generator;
    FillLayout(generator, *font);
    const AABB bounds = generator.GetBounds();
    const Vector3f c = bounds.m_Center, e = bounds.m_Extent;
    Vector3f position, scale;
    GetPlacement(&position, &scale);
    const Rectf window = GetRenderManager().GetWindowRect();
    if (m_PixelCorrect)
    {
        // The bounds are divided by the font's texel scale, as the draw does through its matrix.
        // Only the placement is rounded: in a window 800 wide, position 0.5 and offset 3 give 403.
        const float s = font->GetGridTexelScale();
        const Vector2f extent(e.x / s, e.y / s);
        const Vector2f centre(c.x / s + RoundHalfUp(window.width * position.x + m_PixelOffset.x),
                              c.y / s + RoundHalfUp(window.height * position.y + m_PixelOffset.y));
        return Rectf(centre.x - extent.x, centre.y - extent.y, 2.0f * extent.x, 2.0f * extent.y);
    }
    // Extents become fractions of the screen first. A half extent of 2 at scale 1 gives 0.1, so
    // the rectangle is 2 * 0.1 * 800 = 160 pixels wide in a window of 800.
    const Vector2f k(0.05f * scale.x, 0.05f * scale.y);
    const Vector2f extent(e.x * k.x, e.y * k.y);
    const Vector2f centre(c.x * k.x + position.x + m_PixelOffset.x / cameraPixelRect.width,
                          c.y * k.y + position.y + m_PixelOffset.y / cameraPixelRect.height);
    return Rectf((centre.x - extent.x) * window.width, (centre.y - extent.y) * window.height,
                 2.0f * extent.x * window.width, 2.0f * extent.y * window.height);
}

void GUIText::RenderGUIElement(const Rectf& cameraPixelRect)
{
    Font* font = nullptr;
    Material* material = nullptr;
    if (m_Text.empty() || !ResolveFontAndMaterial(&font, &material))
        return;
    Shader* shader = material->GetShader();
    if (shader == nullptr)
        return;
    TextMeshGenerator generator;
    FillLayout(generator, *font);
    generator.CacheFontForText();

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    const uint32_t length = uint32_t(generator.GetText().size());
    void* vertices = nullptr;
    void* indices = nullptr;
    // Reserves one quad, 4 vertices and 6 indices, for each character of the generator's text; the
    // unlock then passes on the counts Generate reports.
    if (length == 0 ||
        !vbo.LockChunk(kTextVertexChannels, 4 * length, 6 * length, kChunkTriangles, &vertices, &indices))
        return;
    int vertexCount = 0, indexCount = 0;
    AABB bounds;
    generator.Generate(static_cast<TextVertex*>(vertices), static_cast<uint16_t*>(indices), &vertexCount,
                       &indexCount, &bounds);
    vbo.UnlockChunk(uint32_t(vertexCount), uint32_t(indexCount));

    // Declared ahead of the matrix changes below and in scope until the last pass has drawn.
    SavedDeviceMatrices saved;
    Vector3f position, scale;
    GetPlacement(&position, &scale);
    Matrix4x4f model;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraPixelRect.width, cameraPixelRect.height), device, true, false);
        const float s = font->GetGridTexelScale();
        model.SetTranslate(Vector3f(RoundHalfUp(position.x * cameraPixelRect.width + m_PixelOffset.x),
                                    RoundHalfUp(position.y * cameraPixelRect.height + m_PixelOffset.y), 0.0f));
        model.Scale(Vector3f(1.0f / s, 1.0f / s, 1.0f));
    }
    else
    {
        // The projection spans 0 to 1 both ways, so the position is used as it is and the pixel
        // offset is divided by the camera size: 16 pixels of 800 are 0.02.
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(projection);
        model.SetTranslate(Vector3f(position.x + m_PixelOffset.x / cameraPixelRect.width,
                                    position.y + m_PixelOffset.y / cameraPixelRect.height, 0.0f));
        model.Scale(Vector3f(0.05f * scale.x, 0.05f * scale.y, 1.0f));
    }
    // The placement goes in as the view matrix with the world at identity. This has to follow
    // LoadPixelMatrix, so that the placement is the view in force for the draw.
    device.SetViewMatrix(model);
    device.SetWorldMatrix(Matrix4x4f::identity);
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ChannelAssigns* channels = material->SetPassWithShader(pass, shader, 0))
            vbo.DrawChunk(*channels, uint32_t(indexCount) / 3);
}
