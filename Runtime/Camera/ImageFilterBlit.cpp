// The blit routines of image effects: full-screen quads from a source
// texture into a render texture through a material, in a projection of 0..1
// on both axes.

#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/HideFlags.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Core/Utilities/LogAssert.h"

using Orrex::Material;

// ImageFilters::DoRender owns these four. It sets the stage's source, destination and rectangle
// before the first effect and raises the flag only around each effect's function, and
// SetBlitTarget reads them to recognise the stage's own destination.
extern bool g_InsideImageFilter;
extern RenderTexture* g_StageSource;
extern RenderTexture* g_StageDestination;
extern Rectf g_StageScreenRect;

namespace
{
// The corners go round the edge of the square, as a quad needs, and serve both as positions and as
// texture coordinates.
const float kQuadCorners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};

FastPropertyName MainTexName()
{
    static const FastPropertyName name("_MainTex");
    return name;
}

// The source as "_MainTex" when the material has it; true when the source
// is sampled upside down.
bool BindSource(Texture* source, Material& material)
{
    // Without a source the material keeps whatever "_MainTex" it already has, and no flip is asked
    // for.
    if (source == nullptr)
        return false;
    if (material.HasProperty(MainTexName()))
        material.SetTexture(MainTexName(), source);
    // The sign of the texel height carries the orientation: negative means upside down, and the
    // callers then mirror v.
    return source->GetTexelSizeY() < 0.0f;
}

void LoadBlitMatrices(GfxDevice& device)
{
    device.SetWorldMatrix(Matrix4x4f::identity);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false);
}

// The quad; each unit's coordinates are offset by (dx[i], dy[i]) when
// offsets are given, all units share the corner's otherwise.
void DrawQuad(GfxDevice& device, bool flipY, int unitCount, const float* dx, const float* dy)
{
    device.ImmediateBegin(kPrimitiveQuads);
    for (const auto& corner : kQuadCorners)
    {
        const float u = corner[0];
        // Only the texture coordinate is mirrored, never the position: with flipY the corner (0,
        // 1) samples v = 0 and (0, 0) samples v = 1.
        const float v = flipY ? 1.0f - corner[1] : corner[1];
        // A count of 0 gives all units the same coordinate, and the loop below then does nothing.
        // With a positive count dx and dy must hold that many entries.
        if (unitCount == 0)
            device.ImmediateTexCoordAll(u, v, 0.0f);
        for (int i = 0; i < unitCount; ++i)
            device.ImmediateTexCoord(i, u + dx[i], v + dy[i], 0.0f);
        device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
}

PPtr<Material> g_CopyMaterial;

Material* GetCopyMaterial()
{
    // Tested on each call, so a handle that no longer resolves leads to a new material instead of
    // a stale pointer.
    if (Material* material = g_CopyMaterial)
        return material;
    Shader* shader = GetBuiltinResource<Shader>("Internal-BlitCopy.shader");
    if (shader == nullptr)
    {
        ErrorString("Graphics.Blit: the built-in Internal-BlitCopy.shader is missing");
        return nullptr;
    }
    Material* material = Material::CreateMaterial(*shader, kHideAndDontSave);
    g_CopyMaterial = material;
    return material;
}
} // namespace

void SetBlitTarget(RenderTexture* texture, int flags)
{
    // Colour and depth surfaces are bound together here, so the source's depth is used only when
    // both textures have the same width and height. A destination of another size takes the plain
    // path at the end.
    if (g_InsideImageFilter && texture != nullptr && texture == g_StageDestination && g_StageSource != nullptr &&
        texture->GetWidth() == g_StageSource->GetWidth() && texture->GetHeight() == g_StageSource->GetHeight())
    {
        // The colour surface is fetched directly below, so the texture has to exist first.
        if (!texture->IsCreated())
            texture->Create();
        RenderSurfaceBase* color = texture->GetColorSurfaceHandle();
        RenderTexture::SetActiveSurfaces(1, &color, g_StageSource->GetDepthBuffer(), texture, texture->GetWidth(),
                                         texture->GetHeight(), 0, uint32_t(flags));
    }
    else if (g_InsideImageFilter && texture == nullptr && g_StageDestination == nullptr)
    {
        // The whole back buffer would stretch the camera's frame over every
        // other camera's part of the screen.
        RenderTexture::SetActive(nullptr, 0, uint32_t(flags) | kRTActivateKeepViewport);
        // Comes after the activation, which is told to leave the viewport alone. The 0..1 quad
        // then fills the camera's rectangle and nothing else.
        SetGLViewport(g_StageScreenRect);
    }
    else
        RenderTexture::SetActive(texture, 0, uint32_t(flags));
    // Applies to all three branches, the screen included. DoRender turns sRGB writing off again
    // when its stage ends.
    RenderTexture::SetSRGBWrite(texture);
}

void Blit(Texture* source, RenderTexture* destination, Material* material, int pass, bool setDestination)
{
    // The target is switched before the material is checked, so a blit without a material still
    // leaves destination active. With setDestination false the quad goes to whatever target is
    // active.
    if (setDestination)
        SetBlitTarget(destination, 0);
    if (material == nullptr)
        return;
    const bool flipY = BindSource(source, *material);
    GfxDevice& device = GetGfxDevice();
    // Has to stand before LoadBlitMatrices, which overwrites the device's matrices.
    SavedDeviceMatrices saved;
    LoadBlitMatrices(device);
    const int passCount = material->GetPassCount();
    // With two passes, -1 draws both in order, 0 or 1 draws that one, and 2 or -2 ends in the
    // error. A pass that SetPass returns null for is skipped without a message.
    if (pass == -1)
    {
        for (int i = 0; i < passCount; ++i)
            if (material->SetPass(i) != nullptr)
                DrawQuad(device, flipY, 0, nullptr, nullptr);
    }
    else if (pass >= 0 && pass < passCount)
    {
        if (material->SetPass(pass) != nullptr)
            DrawQuad(device, flipY, 0, nullptr, nullptr);
    }
    else
        ErrorString("Invalid pass number for Graphics.Blit");
}

void BlitCopy(Texture* source, RenderTexture* destination)
{
    Material* material = GetCopyMaterial();
    if (material == nullptr)
    {
        // Even without the copy shader the target changes, so what the caller draws next lands in
        // destination.
        SetBlitTarget(destination, 0);
        return;
    }
    Blit(source, destination, material, -1, true);
}

void BlitMultiTap(Texture* source, RenderTexture* destination, Material* material, int offsetCount,
                  const Vector2f* offsets)
{
    SetBlitTarget(destination, 0);
    // This check also guarantees that offsets[0], read for every pass below, exists.
    if (material == nullptr || offsetCount <= 0 || offsets == nullptr)
        return;
    const bool flipY = BindSource(source, *material);
    std::vector<float> dx(offsetCount, 0.0f), dy(offsetCount, 0.0f);
    // Offsets turn from texels into 0..1 coordinates: (2, 1) on a 256 by 128 source gives dx =
    // 2/256 and dy = 1/128, or -1/128 when flipped, because v then runs the other way. Without a
    // source they stay 0 and all units sample the same point.
    if (source != nullptr)
    {
        const float width = float(source->PixelWidth());
        const float height = float(source->PixelHeight());
        for (int i = 0; i < offsetCount; ++i)
        {
            dx[i] = offsets[i].x / width;
            dy[i] = (flipY ? -offsets[i].y : offsets[i].y) / height;
        }
    }
    static const FastPropertyName kBlurOffsets("_BlurOffsets");
    GfxDevice& device = GetGfxDevice();
    SavedDeviceMatrices saved;
    LoadBlitMatrices(device);
    const int passCount = material->GetPassCount();
    for (int i = 0; i < passCount; ++i)
    {
        // The shader gets only the first offset, still in texels, with the flip as 1 or 0 in the
        // last component.
        material->SetColor(kBlurOffsets, ColorRGBAf(offsets[0].x, offsets[0].y, 0.0f, flipY ? 1.0f : 0.0f));
        if (material->SetPass(i) != nullptr)
            DrawQuad(device, flipY, offsetCount, dx.data(), dy.data());
    }
}
