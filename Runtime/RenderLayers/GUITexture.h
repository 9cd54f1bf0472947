#pragma once
// GUITexture (class 131): a texture drawn as a screen rectangle, nine-sliced
// by pixel borders, tinted by a vertex colour (0.5 grey shows the texture
// unchanged); and DrawGUITexture, the same quad in GUI space (y down) for
// the immediate-mode GUI and Graphics.DrawTexture. Both draw with the
// built-in "Internal-GUITexture.shader" unless given a material. Main thread
// only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/RenderLayers/GUIElement.h"
#include "Runtime/Camera/SpriteVertex.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Shader;
class Texture;
namespace Orrex
{
class Material;
}
namespace ShaderLang
{
class PropertySheet;
}

// One vertex of the GUI quads, 24 bytes: position, colour and uv0.
using GUIVertex = SpriteVertex;
constexpr uint32_t kGUIVertexChannels = kSpriteVertexChannels;

class GUITexture : public GUIElement
{
public:
    DECLARE_OBJECT_CLASS(GUITexture, GUIElement)
    DECLARE_OBJECT_SERIALIZE()

    GUITexture(MemLabelId label, ObjectCreationMode mode);

    // Forgets the shared material and shader.
    static void CleanupClass();

    void Reset() override;
    void PostLoad(int mode) override;

    void RenderGUIElement(const Rectf& cameraPixelRect) override;
    Rectf GetScreenRect(const Rectf& cameraPixelRect) override;

    Texture* GetTexture() const;
    // Stores the texture and its size and rebuilds the sheet.
    void SetTexture(Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    void SetBorders(int left, int right, int top, int bottom);

    // Null until built.
    ShaderLang::PropertySheet* GetPropertySheet() const { return m_Sheet; }

protected:
    ~GUITexture() override;

private:
    void RebuildSheet();
    void CacheTextureSize(const Texture* texture);

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    Rectf m_PixelInset;
    int m_LeftBorder;
    int m_RightBorder;
    int m_TopBorder;
    int m_BottomBorder;

    ShaderLang::PropertySheet* m_Sheet = nullptr;
    int m_CachedWidth = 0;
    int m_CachedHeight = 0;
    int m_CachedMipLimit = 0;
};

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture", 2048);
    transfer.Transfer(m_Color, "m_Color", 2048);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

// The shared material over "Internal-GUITexture.shader"; null (with the
// lookup's error) when the built-in resources lack the shader.
Orrex::Material* GetGUITextureMaterial();
// Makes the shared material over shader instead, for a run without the
// built-in resources (tests).
void SetGUITextureShader(Shader& shader);

// screenRect in GUI pixels, y down; sourceRect in uv. A null texture logs
// "DrawGUITexture: texture is null". material null: the GUI texture
// material.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color, Orrex::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Orrex::Material* material);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Orrex::Material* material);

// The scripts' texture draw: its argument record in the managed order, the
// texture and material already resolved by the binding (null when they do
// not resolve; nothing is raised).
struct DrawTextureArguments
{
    Rectf screenRect;
    Texture* texture;
    Rectf sourceRect;
    int leftBorder;
    int rightBorder;
    int topBorder;
    int bottomBorder;
    ColorRGBA32 color;
    Orrex::Material* material;
};
// What "Graphics::DrawTexture" does: DrawGUITexture with the record's values.
void DrawTexture(const DrawTextureArguments& arguments);

// The nine-slice geometry: 16 vertices (row r, column c at 4r + c) and 54
// indices, rows and columns as given bottom (or first) to top.
struct NineSliceGrid
{
    float x[4], u[4];
    float y[4], v[4];
};
void BuildNineSlice(const NineSliceGrid& grid, ColorRGBA32 color, GUIVertex* vertices, uint16_t* indices);
