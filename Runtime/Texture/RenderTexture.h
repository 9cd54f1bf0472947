#pragma once
// RenderTexture (class 84): a texture the graphics device renders into. It
// owns a colour and a depth surface made by the device (RenderSurface.h),
// created by Create or on first activation and destroyed by Release; the
// object outlives its surfaces and can be created again. Every render
// texture is in one global list, so that a lost context or switching render
// textures off releases them all. Main thread.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Texture/Texture.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstdint>

struct RenderSurfaceBase;

// Flags of SetActive and SetActiveSurfaces.
enum RenderTextureActivateFlags
{
    kRTActivateKeepViewport = 1, // the viewport is left as it is
    // Bits 1 and 2 become the face code's bits 0 and 1; bit 3 is kept.
};

class RenderTexture : public Texture
{
public:
    DECLARE_OBJECT_CLASS(RenderTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()

    RenderTexture(MemLabelId label, ObjectCreationMode mode);

    TextureDimension Dimension() const override { return m_IsCubemap ? kTexDimCUBE : kTexDim2D; }
    bool CopyIntoImage(const ImageView& destination, int imageIndex) const override;
    int PixelWidth() const override { return m_Width; }
    int PixelHeight() const override { return m_Height; }
    bool HasMipChain() const override { return m_MipMap; }
    // Also to the depth texture while it backs the depth surface; no
    // anisotropy for depth formats.
    void ApplySamplerSettings() override;
    // Surfaces are not uploaded: a lost context releases them instead.
    void ReuploadToDevice() override {}

    void Reset() override;
    // Sizes at least 1, no mips for depth formats, square cube maps, clamp
    // for sizes that are not powers of two and for depth formats; joins the
    // global list.
    void PostLoad(int mode) override;
    // The object plus the memory estimate.
    int GetObjectMemorySize() const override;

    // Makes the surfaces (those that exist are destroyed first). False, with
    // the reason logged, when render textures are off, the size, cube or
    // format is refused, or the device made neither surface. A size above the
    // device's maximum is halved (each side not below 4) until it fits.
    bool Create();
    // Destroys the surfaces; logs when this is the active render texture,
    // which is then cleared without switching the target.
    void Release();
    bool IsCreated() const { return m_ColorHandle != nullptr || m_DepthHandle != nullptr; }

    // Null or a texture that cannot be created: the back buffer. Creates rt
    // first when it has no surfaces.
    static bool SetActive(RenderTexture* rt, int mipLevel = 0, uint32_t flags = 0);
    static RenderTexture* GetActive();
    // Only the first colour surface is used; null surfaces mean the back
    // buffer. False when the first colour surface (not null) and the depth
    // surface were already active. Sets the viewport (unless flags has
    // kRTActivateKeepViewport) and the projection inversion.
    static bool SetActiveSurfaces(int count, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                                  RenderTexture* rt, int width, int height, int mipLevel, uint32_t flags);
    // sRGB writes when the active colour space is linear (and, for a render
    // texture, it is sRGB).
    static void SetSRGBWrite(RenderTexture* rt);

    // Each is refused with its message while surfaces exist.
    void SetWidth(int width);
    void SetHeight(int height);
    // Default becomes the device's default format.
    void SetColorFormat(int format);
    void SetDepthFormat(int format);
    void SetMipMap(bool mipMap);
    void SetCubemap(bool cube);
    void SetSRGBReadWrite(bool sRGB);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    bool IsCubemap() const { return m_IsCubemap; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool IsPowerOfTwo() const;
    bool IsCreatedFromScript() const { return m_CreatedFromScript; }
    void SetCreatedFromScript(bool fromScript) { m_CreatedFromScript = fromScript; }
    TextureID GetDepthTextureID() const { return m_SecondaryTexID; }
    bool IsDepthTextureInUse() const { return m_SecondaryTexIDUsed; }
    // The surfaces, created first when needed.
    RenderSurfaceBase* GetColorBuffer();
    RenderSurfaceBase* GetDepthBuffer();
    RenderSurfaceBase* GetColorSurfaceHandle() const { return m_ColorHandle; }
    RenderSurfaceBase* GetDepthSurfaceHandle() const { return m_DepthHandle; }

    // Bytes of the surfaces: colour pixels (none for a native depth texture),
    // times 6 for a cube map, plus a third with device mips, plus depth.
    int GetRenderTextureMemorySize() const;

    // Copies a rectangle of the current target into the colour surface,
    // creating the surfaces first. A negative x (y) shortens the width
    // (height) and becomes 0; the size is cut to the texture's.
    void GrabPixels(int x, int y, int width, int height);
    void DiscardContents();
    // The global shader texture property of that name, with an identity
    // placement.
    void SetGlobalProperty(const char* name);

    // Render textures are usable when the device renders to textures and the
    // switch is on (default). Switching off activates the back buffer and
    // releases every render texture.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();
    // The back buffer becomes active, then every render texture is released.
    static void ReleaseAll();
    static int GetLiveCount();

protected:
    ~RenderTexture() override;

private:
    // Logs the message and answers true while surfaces exist.
    bool RefusedWhileCreated(const char* message) const;
    void SetSize(int width, int height);
    void DestroySurfaces();
    void RefreshTexelSizeAndUVScale();
    // Halves the size until the device takes it; false (logged) when it cannot.
    bool FitSizeToDevice();
    bool IsNativeDepthTexture() const;

    int m_Width;
    int m_Height;
    int m_ColorFormat;
    int m_DepthFormat;
    bool m_IsCubemap;
    bool m_MipMap;
    bool m_SRGB;
    TextureID m_SecondaryTexID; // the depth texture, while it backs the depth surface
    RenderSurfaceBase* m_ColorHandle;
    RenderSurfaceBase* m_DepthHandle;
    ListNode<RenderTexture> m_RenderTexturesNode;
    bool m_SecondaryTexIDUsed;
    bool m_CreatedFromScript;
};

// A render texture made by a script: created-from-script set, Reset, then
// PostLoad (4).
RenderTexture* Internal_CreateRenderTexture();

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_IsCubemap, "m_IsCubemap");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_SRGB, "m_SRGB");
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
