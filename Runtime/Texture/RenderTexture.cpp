/*
 * Keeps the description of a render texture (size, formats, flags) apart from its device surfaces,
 * which Create makes from it and Release destroys. The description can be edited through the
 * setters only while no surfaces exist; SetActive, GetColorBuffer and GetDepthBuffer create them
 * on demand. Binding ends in SetActiveSurfaces, which falls back to the back buffer when render
 * textures are disabled. PostLoad enters each texture in one global list, so that ReleaseAll can
 * drop the surfaces of them all. Create and DestroySurfaces keep the device's count of render
 * texture bytes in step.
 */
#include "Runtime/Texture/RenderTexture.h"

#include "Platform/gles/GLESContext.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Texture/BackBufferWindowRect.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>

IMPLEMENT_CLASS(RenderTexture)
IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

namespace
{
bool g_RenderTexturesEnabled = true;

List<RenderTexture>& AllRenderTextures()
{
    // Built on first use, so it does not depend on the initialisation order of other globals. The
    // nodes are members of the textures themselves.
    static List<RenderTexture> textures;
    return textures;
}

// Indexed by colour format and by depth format. A format added without an entry here would count
// as 0 bytes, so extend the tables together with the enums.
const int kColorBytesPerPixel[kRTFormatCount] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8};
const int kDepthBytesPerPixel[3] = {0, 2, 4};

// 0 counts, as it does for scripts' Mathf.IsPowerOfTwo; creation refuses a
// side that small before any power-of-two test matters.
bool IsPowerOfTwoSide(int side)
{
    // The sign test must come before the cast: -2147483648 would turn into 2147483648, which is a
    // power of two.
    return side >= 0 && IsPowerOfTwo(uint32_t(side));
}

// What the capability record says for render textures. The record's two
// render-texture flags are, in order, mip chains and native shadow maps; the
// seventh platform flag reports broken readable depth.
bool DeviceHasRenderTextureMips()
{
    return gGraphicsCaps.hasRenderTextureFlagA;
}
bool DeviceHasNativeShadowMap()
{
    return gGraphicsCaps.hasRenderTextureFlagB;
}
bool DeviceHasReadableDepth()
{
    return gGraphicsCaps.hasNativeDepthTexture && !gGraphicsCaps.platformFlags[6];
}

bool IsSupportedFormat(int format)
{
    // The range test guards the array index, since a format read from a file can be any number.
    return format >= 0 && format < kRTFormatCount && gGraphicsCaps.supportsRenderTextureFormat[format];
}

// The whole back buffer: the render manager's window rectangle, or the
// drawable without a player.
void BackBufferViewport(int viewport[4])
{
    if (const Rectf* window = GetBackBufferWindowRect())
    {
        const Rectf& rect = *window;
        viewport[0] = int(rect.x);
        viewport[1] = int(rect.y);
        viewport[2] = int(rect.width);
        viewport[3] = int(rect.height);
        return;
    }
    viewport[0] = viewport[1] = 0;
    GetGLESDrawableSize(&viewport[2], &viewport[3]);
}
} // namespace

// The secondary texture ID is reserved for the whole life of the object, whether or not Create
// ever uses it for a readable depth buffer. The texture is not in the global list until PostLoad.
RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_Width(256), m_Height(256), m_ColorFormat(kRTFormatARGB32),
      m_DepthFormat(kDepthFormat24), m_IsCubemap(false), m_MipMap(false), m_SRGB(false),
      m_SecondaryTexID(GetGfxDevice().CreateTextureID()), m_ColorHandle(nullptr), m_DepthHandle(nullptr),
      m_RenderTexturesNode(this), m_SecondaryTexIDUsed(false), m_CreatedFromScript(false)
{
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

RenderTexture::~RenderTexture()
{
    // Release comes first, because it unbinds the texture if it is active and destroys surfaces
    // that may still use the secondary ID freed below. Leaving the list keeps ReleaseAll from
    // reaching a dead object.
    Release();
    m_RenderTexturesNode.RemoveFromList();
    GetGfxDevice().FreeTextureID(m_SecondaryTexID);
}

void RenderTexture::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

bool RenderTexture::CopyIntoImage(const ImageView& /*destination*/, int /*imageIndex*/) const
{
    return false;
}

bool RenderTexture::IsPowerOfTwo() const
{
    return IsPowerOfTwoSide(m_Width) && IsPowerOfTwoSide(m_Height);
}

// True when the texture's main ID belongs to the depth surface instead of the colour surface.
// Create then passes 0 as the colour texture, and the memory size counts no colour bytes.
bool RenderTexture::IsNativeDepthTexture() const
{
    return (m_ColorFormat == kRTFormatDepth && gGraphicsCaps.hasNativeDepthTexture) ||
           (m_ColorFormat == kRTFormatShadowMap && DeviceHasNativeShadowMap());
}

void RenderTexture::PostLoad(int mode)
{
    Super::PostLoad(mode);
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    if (IsDepthRenderTextureFormat(m_ColorFormat))
        m_MipMap = false;
    // Has to precede the power-of-two test: a 256 x 100 cube map becomes 256 x 256 and may keep
    // repeat wrapping, while a flat 256 x 100 texture is switched to clamping.
    if (m_IsCubemap)
        m_Height = m_Width;
    if (!IsPowerOfTwo() && m_TextureSettings.m_WrapMode == kTexWrapRepeat)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (IsDepthRenderTextureFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // PostLoad can run more than once on the same object, and the node may be linked only once.
    if (!m_RenderTexturesNode.IsInList())
        AllRenderTextures().push_back(m_RenderTexturesNode);
    RefreshTexelSizeAndUVScale();
}

void RenderTexture::RefreshTexelSizeAndUVScale()
{
    SetUVScale(1.0f, 1.0f);
    // SetSize accepts 0, which would divide by zero here; the old texel size then stays. A 256 x
    // 128 texture gets 0.00390625 and 0.0078125.
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
}

// For 256 x 256 with 4 bytes each of colour and depth: 262144 for colour, plus 87381 with mips (a
// third more), plus 262144 for depth, 611669 in all. A cube map multiplies the colour part by 6
// but counts depth once. The 64-bit arithmetic keeps large sizes from overflowing before the final
// clamp.
int RenderTexture::GetRenderTextureMemorySize() const
{
    const bool colorFormatKnown = m_ColorFormat >= 0 && m_ColorFormat < kRTFormatCount;
    const int64_t colorBytes = colorFormatKnown && !IsNativeDepthTexture() ? kColorBytesPerPixel[m_ColorFormat] : 0;
    const int64_t pixels = int64_t(std::max(m_Width, 0)) * int64_t(std::max(m_Height, 0));
    int64_t bytes = colorBytes * pixels;
    if (m_IsCubemap)
        bytes *= 6;
    if (m_MipMap && DeviceHasRenderTextureMips())
        bytes += bytes / 3;
    const int64_t depthBytes =
        m_DepthFormat >= 0 && m_DepthFormat <= kDepthFormat24 ? kDepthBytesPerPixel[m_DepthFormat] : 0;
    // Sizes read from a file are not yet checked against the device.
    return int(std::min<int64_t>(bytes + pixels * depthBytes, INT32_MAX));
}

int RenderTexture::GetObjectMemorySize() const
{
    return int(sizeof(RenderTexture)) + GetRenderTextureMemorySize();
}

void RenderTexture::DestroySurfaces()
{
    // Without this test, releasing a texture that was never created would subtract bytes that were
    // never added.
    if (!IsCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    // The size is computed afresh from the description, so it equals what Create added only if the
    // fields have not changed since.
    device.GetFrameStats().renderTextureBytes -= GetRenderTextureMemorySize();
    device.DestroyRenderSurface(m_ColorHandle);
    device.DestroyRenderSurface(m_DepthHandle);
}

// Halves both sides until the device accepts them, and leaves the smaller size in the description:
// 8192 x 2048 becomes 4096 x 1024 where 4096 is the limit. Only power-of-two sizes are reduced;
// others fail at once.
bool RenderTexture::FitSizeToDevice()
{
    GfxDevice& device = GetGfxDevice();
    while (!device.IsRenderTargetConfigSupported(m_Width, m_Height, m_ColorFormat, DepthBufferFormat(m_DepthFormat)))
    {
        if (!IsPowerOfTwo())
        {
            ErrorStringWithInstanceID("RenderTexture.Create failed: requested size is too large.", GetInstanceID());
            return false;
        }
        if (gGraphicsCaps.maxRenderTextureSize <= 3)
        {
            ErrorStringWithInstanceID("RenderTexture.Create failed: maxRenderTextureSize is too small",
                                      GetInstanceID());
            return false;
        }
        // No side goes below 4, so a smaller one grows: 8192 x 2 turns into 4096 x 4. Cube maps
        // stay square, since both sides take the same steps.
        const int width = std::max(m_Width / 2, 4);
        const int height = std::max(m_Height / 2, 4);
        // A device that refuses even 4 x 4 would otherwise keep the loop going.
        if (width == m_Width && height == m_Height)
        {
            ErrorStringWithInstanceID("RenderTexture.Create failed: requested size is too large.", GetInstanceID());
            return false;
        }
        m_Width = width;
        m_Height = height;
    }
    return true;
}

// Checks the description against the device, then makes both surfaces. The old surfaces go before
// the checks, so a failed call on a created texture leaves it without any.
bool RenderTexture::Create()
{
    if (!IsEnabled())
        return false;
    DestroySurfaces();
    const int instanceID = GetInstanceID();
    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringWithInstanceID("RenderTexture.Create failed: width & height must be larger than 0", instanceID);
        return false;
    }
    if (m_IsCubemap && (!IsPowerOfTwo() || m_Width != m_Height))
    {
        ErrorStringWithInstanceID(
            "RenderTexture.Create failed: cube maps must be power of two and width must match height", instanceID);
        return false;
    }
    if (!FitSizeToDevice())
        return false;
    if (!IsSupportedFormat(m_ColorFormat))
    {
        ErrorStringWithInstanceID("RenderTexture.Create failed: format unsupported.", instanceID);
        return false;
    }
    if (!IsPowerOfTwo() && gGraphicsCaps.npot == kNPOTNone)
    {
        ErrorStringWithInstanceID("RenderTexture.Create failed: non-power-of-two sizes not supported.", instanceID);
        return false;
    }
    if (m_IsCubemap &&
        (!gGraphicsCaps.hasRenderToCubemap || !gGraphicsCaps.hasCubeMapTextures || IsDepthRenderTextureFormat(m_ColorFormat)))
    {
        ErrorStringWithInstanceID("RenderTexture.Create failed: cubemap not supported.", instanceID);
        return false;
    }

    // Decides which texture ID each surface renders into. Normally the main ID holds colour; for a
    // native depth format it holds depth. A flat colour texture with a depth buffer also exposes
    // that depth through the secondary ID, if the device can read it.
    TextureID colorTexture = GetTextureID();
    TextureID depthTexture = 0;
    m_SecondaryTexIDUsed = false;
    if (IsNativeDepthTexture())
    {
        colorTexture = 0;
        depthTexture = GetTextureID();
    }
    else if (!m_IsCubemap && m_DepthFormat != kDepthFormatNone && DeviceHasReadableDepth())
    {
        depthTexture = m_SecondaryTexID;
        m_SecondaryTexIDUsed = true;
    }

    uint32_t colorFlags = 0;
    if (m_IsCubemap)
        colorFlags |= kSurfaceCreateCubemap;
    if (DeviceHasRenderTextureMips() && IsPowerOfTwo() && m_MipMap)
        colorFlags |= kSurfaceCreateMipmap;
    if (m_SRGB)
        colorFlags |= kSurfaceCreateSRGB;
    GfxDevice& device = GetGfxDevice();
    m_ColorHandle = device.CreateRenderColorSurface(colorTexture, m_Width, m_Height, m_ColorFormat, colorFlags);
    m_DepthHandle = device.CreateRenderDepthSurface(depthTexture, m_Width, m_Height, DepthBufferFormat(m_DepthFormat));
    if (!IsCreated())
    {
        // Reset so that ApplySamplerSettings does not touch a secondary texture that has no
        // surface behind it.
        m_SecondaryTexIDUsed = false;
        ErrorStringWithInstanceID("RenderTexture.Create failed", instanceID);
        return false;
    }

    device.GetFrameStats().renderTextureBytes += GetRenderTextureMemorySize();
    if (m_CreatedFromScript)
    {
        device.SetSurfaceFlags(m_ColorHandle, 2, uint32_t(-4));
        device.SetSurfaceFlags(m_DepthHandle, 2, uint32_t(-4));
    }
    m_ColorSpace = m_SRGB ? 1 : 0;
    // Runs after the surfaces are made and m_SecondaryTexIDUsed is settled, as the settings may
    // have to reach both textures.
    ApplySamplerSettings();
    // FitSizeToDevice may have halved the size, so the texel size set earlier can be out of date.
    RefreshTexelSizeAndUVScale();
    return true;
}

void RenderTexture::ApplySamplerSettings()
{
    // This overwrites the stored setting, so the anisotropy level does not come back when the
    // texture is later released or given another format.
    if (IsDepthRenderTextureFormat(m_ColorFormat) || m_SecondaryTexIDUsed)
        m_TextureSettings.m_Aniso = 0;
    Super::ApplySamplerSettings();
    if (m_SecondaryTexIDUsed)
        m_TextureSettings.ApplyTo(m_SecondaryTexID, kTexDim2D, false);
}

// Drops the surfaces but keeps the description, so the next activation can create them again. The
// object itself stays alive and in the global list.
void RenderTexture::Release()
{
    GfxDevice& device = GetGfxDevice();
    if (device.GetActiveRenderTexture() == this)
    {
        ErrorStringWithInstanceID("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        // The device must let go of the texture before its surfaces are destroyed, or it would go
        // on rendering into them.
        device.SetActiveRenderTexture(nullptr);
    }
    DestroySurfaces();
    m_SecondaryTexIDUsed = false;
}

RenderSurfaceBase* RenderTexture::GetColorBuffer()
{
    // The result of Create is not looked at, so a failure shows only in the returned handle.
    if (!IsCreated())
        Create();
    return m_ColorHandle;
}

RenderSurfaceBase* RenderTexture::GetDepthBuffer()
{
    if (!IsCreated())
        Create();
    return m_DepthHandle;
}

bool RenderTexture::SetActive(RenderTexture* rt, int mipLevel, uint32_t flags)
{
    if (rt != nullptr && IsEnabled() && !rt->IsCreated())
        rt->Create();
    // A texture that could not be created ends up here as well, so drawing goes to the back buffer
    // instead of stopping. The zero size is never used, because the back buffer takes its own
    // viewport.
    if (rt == nullptr || !IsEnabled() || !rt->IsCreated())
    {
        RenderSurfaceBase* backBuffer = nullptr;
        return SetActiveSurfaces(1, &backBuffer, nullptr, nullptr, 0, 0, mipLevel, flags);
    }
    return SetActiveSurfaces(1, &rt->m_ColorHandle, rt->m_DepthHandle, rt, rt->m_Width, rt->m_Height, mipLevel, flags);
}

RenderTexture* RenderTexture::GetActive()
{
    return GetGfxDevice().GetActiveRenderTexture();
}

bool RenderTexture::SetActiveSurfaces(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                                      RenderTexture* rt, int width, int height, int mipLevel, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* backBuffer = nullptr;
    if (!IsEnabled())
    {
        // A null colour surface stands for the back buffer. All four values are replaced together,
        // so nothing of the refused target reaches the device.
        colorSurfaces = &backBuffer;
        count = 1;
        depthSurface = nullptr;
        rt = nullptr;
    }
    RenderSurfaceBase* color = count > 0 && colorSurfaces != nullptr ? colorSurfaces[0] : nullptr;
    // Must be read before SetRenderTargets replaces the active surfaces. A null colour surface
    // never counts as unchanged, so switching to the back buffer always sets the full state again.
    const bool unchanged = color != nullptr && color == device.GetActiveRenderColorSurface(0) &&
                           depthSurface == device.GetActiveRenderDepthSurface();
    // Bits 1 and 2 of the flags move down to the low two bits and bit 3 stays in place: flags of
    // 10 give 8 | 1 = 9.
    const int faceCode = int((flags & 8) | ((flags >> 1) & 3));
    // Called even for unchanged surfaces, since the mip level or face may differ. In that case the
    // active texture, viewport and projection are left alone.
    device.SetRenderTargets(count, colorSurfaces, depthSurface, mipLevel, faceCode);
    if (unchanged)
        return false;

    const bool toTexture = color != nullptr || depthSurface != nullptr;
    device.SetActiveRenderTexture(toTexture ? rt : nullptr);
    if ((flags & kRTActivateKeepViewport) == 0)
    {
        if (toTexture)
            device.SetViewport(0, 0, width, height);
        else
        {
            int viewport[4];
            BackBufferViewport(viewport);
            device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        }
    }
    // Set on each change of target, because the back buffer never uses the inverted projection and
    // must undo what a texture target left behind.
    device.SetInvertProjection(toTexture && !device.UsesOpenGLTextureCoords());
    return true;
}

void RenderTexture::SetSRGBWrite(RenderTexture* rt)
{
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // In linear space the back buffer (null) always gets the sRGB conversion, and a texture only
    // if it was made as sRGB. In other colour spaces it is off for both.
    GetGfxDevice().SetSRGBWrite(linear && (rt == nullptr || rt->m_SRGB));
}

// Guards the setters: existing surfaces were made from the old values, and DestroySurfaces
// recomputes their byte count from the same fields. Call Release before changing them.
bool RenderTexture::RefusedWhileCreated(const char* message) const
{
    if (!IsCreated())
        return false;
    ErrorStringWithInstanceID(message, GetInstanceID());
    return true;
}

// Stores any size unchecked, even 0 or a negative one. PostLoad raises such a side to 1, and
// Create refuses it.
void RenderTexture::SetSize(int width, int height)
{
    if (RefusedWhileCreated("Resizing of render texture that is loaded not supported!"))
        return;
    m_Width = width;
    m_Height = height;
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
}

void RenderTexture::SetWidth(int width)
{
    SetSize(width, m_Height);
}

void RenderTexture::SetHeight(int height)
{
    SetSize(m_Width, height);
}

void RenderTexture::SetColorFormat(int format)
{
    if (RefusedWhileCreated("Changing format of render texture that is loaded not supported!"))
        return;
    if (format == kRTFormatDefault)
        format = GetGfxDevice().GetDefaultRTFormat();
    m_ColorFormat = format;
    // Switching back to a colour format later does not restore the old level.
    if (IsDepthRenderTextureFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthFormat(int format)
{
    if (!RefusedWhileCreated("Setting depth of render texture that is loaded not supported!"))
        m_DepthFormat = format;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    // Lowered before the comparison, so asking for mips on a device without them is quietly
    // ignored. Setting the value already held logs nothing either, even on a created texture.
    if (!DeviceHasRenderTextureMips())
        mipMap = false;
    if (mipMap != m_MipMap && !RefusedWhileCreated("Setting mipmap mode of render texture that is loaded not supported!"))
        m_MipMap = mipMap;
}

void RenderTexture::SetCubemap(bool cube)
{
    if (!RefusedWhileCreated("Setting cubemap mode of render texture that is loaded not supported!"))
        m_IsCubemap = cube;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (RefusedWhileCreated("Changing srgb mode of render texture that is loaded not supported!"))
        return;
    // Depends on the colour format and colour space at the time of the call, so set the format
    // first; later changes to either are not followed.
    m_SRGB = sRGB && GetActiveColorSpace() == kLinearColorSpace &&
             m_ColorFormat != GetGfxDevice().GetDefaultHDRRTFormat();
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (m_ColorHandle == nullptr)
    {
        // A texture that has only a depth surface has nowhere to put colour, so it is left alone
        // and not created anew.
        if (m_DepthHandle != nullptr || !Create() || m_ColorHandle == nullptr)
            return;
    }
    // Cuts off what lies left of the edge: x = -10 with width 100 becomes x = 0 with width 90. The
    // same goes for y.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    // Limits the copy to the texture's own size, which Create above may just have reduced.
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    // Nothing of the rectangle is left on the screen.
    if (width <= 0 || height <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(m_ColorHandle, m_DepthHandle, x, y, width, height);
    device.GetFrameStats().renderTargetSwitches++;
}

void RenderTexture::DiscardContents()
{
    if (!IsCreated())
        return;
    GfxDevice& device = GetGfxDevice();
    device.DiscardContents(m_ColorHandle);
    device.DiscardContents(m_DepthHandle);
}

void RenderTexture::SetGlobalProperty(const char* name)
{
    ShaderLang::PropertySheet* global = ShaderLang::GetGlobalProperties();
    if (global == nullptr)
        return;
    global->SetTextureWithPlacement(FastPropertyName(name), this, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

// Disabling drops all surfaces at once. Enabling again creates nothing by itself; textures get
// their surfaces back when they are next activated or asked for a buffer.
void RenderTexture::SetEnabled(bool enabled)
{
    if (g_RenderTexturesEnabled && !enabled)
    {
        SetActive(nullptr);
        ReleaseAll();
    }
    g_RenderTexturesEnabled = enabled;
}

bool RenderTexture::IsEnabled()
{
    return gGraphicsCaps.hasRenderToTexture && g_RenderTexturesEnabled;
}

void RenderTexture::ReleaseAll()
{
    // Unbinding first keeps Release from logging an error for the active texture.
    SetActive(nullptr);
    List<RenderTexture>& textures = AllRenderTextures();
    // Release leaves the node linked, so the iterator stays valid throughout the walk.
    for (List<RenderTexture>::iterator it = textures.begin(); it != textures.end(); ++it)
        it->GetData()->Release();
}

// Counts the textures that have been through PostLoad, with or without surfaces.
int RenderTexture::GetLiveCount()
{
    return int(AllRenderTextures().size());
}

RenderTexture* Internal_CreateRenderTexture()
{
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemTexture, kCreateObjectDefault));
    texture->SetCreatedFromScript(true);
    texture->Reset();
    // Without this the new texture would be missing from the global list, and ReleaseAll would not
    // reach its surfaces.
    texture->PostLoad(4);
    return texture;
}
