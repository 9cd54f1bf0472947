/*
 * Draws textures as screen rectangles along two paths that share one built-in shader, one material
 * and the nine-slice builder. The GUITexture element draws with the shader and a property sheet of
 * its own, which it rebuilds when the texture, its size or the mip limit changes. DrawGUITexture
 * keeps no such state: it writes the texture into the material's properties at each call and draws
 * with the matrices already set. The shared material and shader are made together on first need
 * and forgotten together at class clean-up.
 */
#include "Runtime/RenderLayers/GUITexture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Texture/Texture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

using Orrex::Material;

// There is no initialise callback, since GetGUITextureMaterial makes the shared objects on demand.
IMPLEMENT_CLASS_WITH_CALLBACKS(GUITexture, nullptr, &GUITexture::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(GUITexture)

namespace
{
const int kSharedMaterialHideFlags = 13;

// Set as a pair by SetGUITextureShader. Elements draw with the shader and their own sheet,
// DrawGUITexture with the material.
PPtr<Material> g_Material;
PPtr<Shader> g_Shader;

// Looked up at each use: the name table starts again when the shader
// runtime is cleaned up and made anew.
FastPropertyName MainTex()
{
    return FastPropertyName("_MainTex");
}

int EffectiveMipLimit(const Texture& texture)
{
    // The global mip limit counts only for a texture with a mip chain; others report 0, so a
    // change of the limit does not rebuild their sheets.
    return texture.HasMipChain() ? Texture::GetMasterTextureLimit() : 0;
}

// uvScale times the share of the device texture the data fills, for a
// texture that is not a power of two in both sides.
Vector2f NPOTScale(const Texture& texture, int width, int height)
{
    // Capped at 31 because shifting a 32-bit int by 32 or more is undefined.
    const int limit = std::min(texture.HasMipChain() ? (Texture::GetMasterTextureLimit() & 0xFF) : 0, 31);
    const int deviceWidth = texture.DeviceWidth() >> limit, deviceHeight = texture.DeviceHeight() >> limit;
    // A picture 100 wide in a device texture 128 wide gives 100 / 128 = 0.78125; at limit 1 it is
    // 50 / 64, the same share. A device side shifted down to 0 counts as 1, which avoids the
    // division by zero.
    const float sx = deviceWidth > 0 ? float(width >> limit) / float(deviceWidth) : 1.0f;
    const float sy = deviceHeight > 0 ? float(height >> limit) / float(deviceHeight) : 1.0f;
    return Vector2f(texture.GetUVScaleX() * sx, texture.GetUVScaleY() * sy);
}

bool IsNPOT2D(const Texture& texture, int width, int height)
{
    // One odd side is enough: 100 x 64 qualifies, 128 x 64 does not.
    return texture.Dimension() == kTexDim2D &&
           (!IsPowerOfTwo(uint32_t(width)) || !IsPowerOfTwo(uint32_t(height)));
}

// A texture that is not a power of two is drawn from its padded copy, the
// picture at its own size in the corner of the device texture: the NPOT
// scale maps onto exactly that corner. The stretched copy under the
// texture's own ID fills the whole device texture and wants scale 1.
void SetMainTexture(ShaderLang::PropertySheet& sheet, Texture& texture, const Vector2f& scale, bool padded)
{
    // The texture is set first, since the call returns the environment in which the padded copy
    // then replaces the texture's usual binding.
    ShaderLang::TexEnv* env = sheet.SetTexture(MainTex(), &texture);
    if (padded && env != nullptr)
        env->BindTextureCopy(texture.UnscaledTextureId());
    sheet.SetTextureScale(MainTex(), scale.x, scale.y);
    sheet.SetTextureOffset(MainTex(), 0.0f, 0.0f);
}
} // namespace

Material* GetGUITextureMaterial()
{
    // Also covers a material that was destroyed or forgotten: the reference no longer resolves and
    // a new one is made. When the shader lookup fails nothing is stored, so the next call tries
    // again.
    if (Material* material = g_Material.Dereference())
        return material;
    Shader* shader = GetBuiltinResource<Shader>("Internal-GUITexture.shader");
    if (shader == nullptr)
        return nullptr;
    SetGUITextureShader(*shader);
    return g_Material.Dereference();
}

void SetGUITextureShader(Shader& shader)
{
    // The old shared material is destroyed here, so callers should fetch it anew through
    // GetGUITextureMaterial and not hold on to the pointer.
    if (Material* old = g_Material.Dereference())
        Object::Destroy(old);
    g_Material = PPtr<Material>(Material::CreateMaterial(shader, kSharedMaterialHideFlags));
    g_Shader = PPtr<Shader>(&shader);
}

// The caller provides room for 16 vertices and 54 indices, 9 cells of two triangles each. Zero
// borders give cells without area, but the counts stay the same.
void BuildNineSlice(const NineSliceGrid& grid, ColorRGBA32 color, GUIVertex* vertices, uint16_t* indices)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            vertices[4 * r + c] = GUIVertex{Vector3f(grid.x[c], grid.y[r], 0.0f), color, Vector2f(grid.u[c], grid.v[r])};
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            // The cell's first corner; v + 1 is the next column and v + 4 the next row. Row 1,
            // column 2 gives v = 6 and the indices 6, 10, 7, 7, 10, 11, stored from 6 * 5 = 30 on.
            const uint16_t v = uint16_t(4 * r + c);
            const uint16_t cell[6] = {v, uint16_t(v + 4), uint16_t(v + 1), uint16_t(v + 1), uint16_t(v + 4),
                                      uint16_t(v + 5)};
            std::copy(cell, cell + 6, indices + 6 * (3 * r + c));
        }
    }
}

GUITexture::GUITexture(MemLabelId label, ObjectCreationMode mode)
    : GUIElement(label, mode), m_Color(0.5f, 0.5f, 0.5f, 0.5f), m_PixelInset(0.0f, 0.0f, 0.0f, 0.0f),
      m_LeftBorder(0), m_RightBorder(0), m_TopBorder(0), m_BottomBorder(0),
      m_CachedMipLimit(Texture::GetMasterTextureLimit())
{
}

GUITexture::~GUITexture()
{
    // The element holds one reference to its sheet, given up here or when RebuildSheet replaces
    // it.
    if (m_Sheet != nullptr)
        m_Sheet->Release();
}

void GUITexture::CleanupClass()
{
    // Only the references are cleared; nothing is destroyed here.
    g_Material = PPtr<Material>();
    g_Shader = PPtr<Shader>();
}

// None of these values enter the sheet, so it needs no rebuild.
void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
}

void GUITexture::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // Loading does not fill the cached size, which is still 0 on a new element. The first draw
    // notices the difference and rebuilds the sheet with the real size.
    RebuildSheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture.Dereference();
}

void GUITexture::CacheTextureSize(const Texture* texture)
{
    // Without a texture the old width and height stay; they are not used until a texture is there
    // again.
    if (texture != nullptr)
    {
        m_CachedWidth = texture->PixelWidth();
        m_CachedHeight = texture->PixelHeight();
        m_CachedMipLimit = EffectiveMipLimit(*texture);
    }
    else
        m_CachedMipLimit = Texture::GetMasterTextureLimit();
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    // The size has to be cached before the rebuild, which works out the scale from it.
    CacheTextureSize(texture);
    RebuildSheet();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    RebuildSheet();
}

// Borders are read at each draw, so no rebuild follows.
void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

void GUITexture::RebuildSheet()
{
    // Called for its side effect: it sets g_Shader if the shared material does not exist yet.
    GetGUITextureMaterial();
    Texture* texture = m_Texture.Dereference();
    Shader* shader = g_Shader.Dereference();
    // Leaves an existing sheet in place when there is nothing to build from.
    if (texture == nullptr || shader == nullptr)
        return;
    if (m_Sheet != nullptr)
        m_Sheet->Release();
    m_Sheet = shader->MakePropertySheet();
    const bool padded = IsNPOT2D(*texture, m_CachedWidth, m_CachedHeight);
    const Vector2f scale = padded ? NPOTScale(*texture, m_CachedWidth, m_CachedHeight) : Vector2f(1.0f, 1.0f);
    SetMainTexture(*m_Sheet, *texture, scale, padded);
}

Rectf GUITexture::GetScreenRect(const Rectf& cameraPixelRect)
{
    Vector3f position(0.0f, 0.0f, 0.0f), scale(1.0f, 1.0f, 1.0f);
    if (Orrex::GameObject* gameObject = GetGameObjectPtr())
        if (const Transform* transform = gameObject->GetTransformComponent())
        {
            position = transform->GetPosition();
            scale = transform->GetWorldScaleLossy();
        }
    // The transform gives the centre and size as fractions of the camera; the inset's position
    // shifts both edges and its size moves only the far one. With a camera 800 wide, position 0.5,
    // scale 0.25, inset x 10 and inset width 20, the edges are 10 + 300 = 310 and 30 + 500 = 530.
    // The camera's own origin is not added.
    const Rectf& inset = m_PixelInset;
    const float x = inset.x + cameraPixelRect.width * (position.x - 0.5f * scale.x);
    const float xMax = inset.x + inset.width + cameraPixelRect.width * (position.x + 0.5f * scale.x);
    const float y = inset.y + cameraPixelRect.height * (position.y - 0.5f * scale.y);
    const float yMax = inset.y + inset.height + cameraPixelRect.height * (position.y + 0.5f * scale.y);
    return Rectf(x, y, xMax - x, yMax - y);
}

void GUITexture::RenderGUIElement(const Rectf& cameraPixelRect)
{
    Texture* texture = m_Texture.Dereference();
    if (texture == nullptr)
        return;
    // Catches a texture that was resized, or a mip limit that changed, without a call to
    // SetTexture.
    if (texture->PixelWidth() != m_CachedWidth || texture->PixelHeight() != m_CachedHeight ||
        EffectiveMipLimit(*texture) != m_CachedMipLimit)
    {
        CacheTextureSize(texture);
        RebuildSheet();
    }
    // Read after the possible rebuild, which may be what creates the shader reference.
    Shader* shader = g_Shader.Dereference();
    if (m_Sheet == nullptr || shader == nullptr)
        return;

    GfxDevice& device = GetGfxDevice();
    SavedDeviceMatrices saved;
    // The origin is 0, matching GetScreenRect, whose result is relative to the camera's corner.
    LoadPixelMatrix(Rectf(0.0f, 0.0f, cameraPixelRect.width, cameraPixelRect.height), device, true, false);
    device.SetWorldMatrix(Matrix4x4f::identity);

    const Rectf r = GetScreenRect(cameraPixelRect);
    const ColorRGBA32 color(m_Color);
    // Edges are rounded, not sizes, so rectangles that share an edge meet without a gap. An x of
    // 10.4 with width 20.3 runs from 10 to 31.
    const float xMin = RoundHalfUp(r.x), xMax = RoundHalfUp(r.x + r.width);
    const float yMin = RoundHalfUp(r.y), yMax = RoundHalfUp(r.y + r.height);
    const float tw = float(texture->PixelWidth()), th = float(texture->PixelHeight());
    const float left = float(m_LeftBorder), right = float(m_RightBorder);
    const float top = float(m_TopBorder), bottom = float(m_BottomBorder);
    // Borders are texels in uv and the same number of pixels on screen, so corners keep their size
    // and the middle stretches: a left border of 8 in a texture 64 wide ends at u 0.125 and at
    // xMin + 8. Here y runs up, so the bottom row comes first with v 0.
    const NineSliceGrid grid = {
        {xMin, xMin + left, xMax - right, xMax},
        {0.0f, left / tw, 1.0f - right / tw, 1.0f},
        {yMin, yMin + bottom, yMax - top, yMax},
        {0.0f, bottom / th, 1.0f - top / th, 1.0f},
    };

    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.LockChunk(kGUIVertexChannels, 16, 54, kChunkTriangles, &vertices, &indices))
        return;
    BuildNineSlice(grid, color, static_cast<GUIVertex*>(vertices), static_cast<uint16_t*>(indices));
    vbo.UnlockChunk(16, 54);
    for (int pass = 0; pass < shader->GetPassCount(); ++pass)
        if (const ChannelAssigns* channels = shader->SetPass(0, pass, m_Sheet))
            vbo.DrawChunk(*channels, 18);
}

// Sets no matrices: the caller must already have a pixel projection with y down in place.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                    int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color, Material* material)
{
    Material* guiMaterial = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    // A material passed in works even when the built-in one could not be made.
    if (material == nullptr)
        material = guiMaterial;
    if (material == nullptr)
        return;

    const float xMin = RoundHalfUp(screenRect.x), xMax = RoundHalfUp(screenRect.x + screenRect.width);
    const float yMin = RoundHalfUp(screenRect.y), yMax = RoundHalfUp(screenRect.y + screenRect.height);
    const float uMin = sourceRect.x, uMax = sourceRect.x + sourceRect.width;
    const float vMin = sourceRect.y, vMax = sourceRect.y + sourceRect.height;
    const float tw = float(texture->PixelWidth()), th = float(texture->PixelHeight());
    const bool sliced = leftBorder != 0 || rightBorder != 0 || topBorder != 0 || bottomBorder != 0;

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    const uint32_t vertexCount = sliced ? 16 : 4, indexCount = sliced ? 54 : 6;
    void* vertexData = nullptr;
    void* indexData = nullptr;
    if (!vbo.LockChunk(kGUIVertexChannels, vertexCount, indexCount, kChunkTriangles, &vertexData, &indexData))
        return;
    GUIVertex* vertices = static_cast<GUIVertex*>(vertexData);
    uint16_t* indices = static_cast<uint16_t*>(indexData);
    // Borders are measured in texels of the whole texture, not of the source rectangle: with uMin
    // 0.5 and a texture 128 wide, a left border of 16 ends at u 0.5 + 0.125 = 0.625.
    if (sliced)
    {
        const float left = float(leftBorder), right = float(rightBorder);
        const float top = float(topBorder), bottom = float(bottomBorder);
        // GUI space runs down: the visual top (yMin) takes vMax, upright.
        const NineSliceGrid grid = {
            {xMin, xMin + left, xMax - right, xMax},
            {uMin, uMin + left / tw, uMax - right / tw, uMax},
            {yMax, yMax - bottom, yMin + top, yMin},
            {vMin, vMin + bottom / th, vMax - top / th, vMax},
        };
        BuildNineSlice(grid, color, vertices, indices);
    }
    else
    {
        // Same corner order and winding as one cell of BuildNineSlice, with two vertices to a row
        // instead of four.
        vertices[0] = GUIVertex{Vector3f(xMin, yMax, 0.0f), color, Vector2f(uMin, vMin)};
        vertices[1] = GUIVertex{Vector3f(xMax, yMax, 0.0f), color, Vector2f(uMax, vMin)};
        vertices[2] = GUIVertex{Vector3f(xMin, yMin, 0.0f), color, Vector2f(uMin, vMax)};
        vertices[3] = GUIVertex{Vector3f(xMax, yMin, 0.0f), color, Vector2f(uMax, vMax)};
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        std::copy(quad, quad + 6, indices);
    }
    vbo.UnlockChunk(vertexCount, indexCount);

    // These are the material's own properties, so the texture and its scale stay in the material
    // after the draw. They must be written before SetPass applies them.
    ShaderLang::PropertySheet& sheet = material->GetProperties();
    material->SetChanged();
    const int width = texture->PixelWidth(), height = texture->PixelHeight();
    const bool padded = IsNPOT2D(*texture, width, height);
    // NPOTScale already includes the texture's uv scale; the other branch passes it on alone.
    const Vector2f scale =
        padded ? NPOTScale(*texture, width, height) : Vector2f(texture->GetUVScaleX(), texture->GetUVScaleY());
    SetMainTexture(sheet, *texture, scale, padded);
    // Two triangles for the plain quad, 18 for the sliced one.
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass))
            vbo.DrawChunk(*channels, indexCount / 3);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Material* material)
{
    // The full uv range shows the whole texture.
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder,
                   bottomBorder, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material)
{
    // Four zero borders select the plain quad of 4 vertices.
    DrawGUITexture(screenRect, texture, 0, 0, 0, 0, color, material);
}

void DrawTexture(const DrawTextureArguments& arguments)
{
    DrawGUITexture(arguments.screenRect, arguments.texture, arguments.sourceRect, arguments.leftBorder,
                   arguments.rightBorder, arguments.topBorder, arguments.bottomBorder, arguments.color,
                   arguments.material);
}
