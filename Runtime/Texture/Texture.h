#pragma once
// Texture (class 27, abstract): the base of every texture asset. It holds the
// sampler settings, the device texture ID, the UV scale and texel size that
// texture environments read, and the list of the environments that show it,
// which it tells when its mip bias or UV scale changes. The global
// anisotropic filtering mode and the master texture limit (mip levels left
// out of every 2D upload) apply to every texture. Main thread, except that a
// texture may be constructed on the loading thread.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Texture/TextureSettings.h"
#include "Runtime/Shaders/BindableTexture.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class ImageView;

// The uploadFlags bit of GfxDevice::UploadTexture2D for a texture new to
// the device.
const uint32_t kUploadFlagNewTexture = 1;

enum AnisotropicFiltering
{
    kAnisotropicDisable = 0,
    kAnisotropicEnable = 1,     // per texture
    kAnisotropicForceEnable = 2, // at least 9
};

class Texture : public NamedObject, public ShaderLang::BindableTexture
{
public:
    DECLARE_OBJECT_CLASS(Texture, NamedObject)

    Texture(MemLabelId label, ObjectCreationMode mode);

    // Texture operations, in slot order.
    virtual TextureDimension Dimension() const = 0;
    // The pixels of one image, scaled to the destination's size.
    virtual bool CopyIntoImage(const ImageView& destination, int imageIndex) const = 0;
    // The device texture holding the picture at its own size.
    virtual TextureID UnscaledTextureId() const;
    // [Units: texels]
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
    // Size of the uploaded image. [Units: texels]
    virtual int DeviceWidth() const;
    virtual int DeviceHeight() const;
    virtual bool HasMipChain() const = 0;
    // Sends the sampler settings to the device and the mip bias to the
    // environments that show the texture.
    virtual void ApplySamplerSettings();
    // Uploads again after the device or the master texture limit changed.
    virtual void ReuploadToDevice() = 0;

    void Reset() override;
    void CheckConsistency() override;
    // The unused-asset pass marks textures without walking them.
    bool SkipsReferenceMarking() const override { return true; }

    TextureID GetTextureID() const { return m_TexID; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    float GetMipBias() const { return m_TextureSettings.m_MipBias; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    // Each stores the value and, only when it changed, applies the settings.
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    void SetWrapMode(int mode);
    void SetStoredColorSpace(int colorSpace);
    int GetStoredColorSpace() const { return m_ColorSpace; }
    int GetLightmapFormat() const { return m_LightmapFormat; }
    // What uploads pass the device: the stored colour space when the active
    // colour space is linear, else 0.
    int GetUploadColorSpace() const;

    float GetUVScaleX() const { return m_UVScale[0]; }
    float GetUVScaleY() const { return m_UVScale[1]; }
    // Tells the environments in the list.
    void SetUVScale(float x, float y);
    float GetTexelSizeX() const { return m_TexelSize[0]; }
    float GetTexelSizeY() const { return m_TexelSize[1]; }

    // The texture environments showing this texture; they link and unlink
    // themselves.
    List<ShaderLang::TexEnv>& GetTexEnvUsers() { return m_TexEnvUsers; }
    // What an environment it is assigned to reads.
    void GetTextureBinding(ShaderLang::TextureBinding& out) override;

    // On a change of mode: the limits (min 9 when forced, else 1; max 16
    // unless disabled, then 1), then every live texture applies its settings.
    static void SetAnisotropicFiltering(int mode);
    static int GetAnisotropicFiltering();
    // On a change, stores the limit; with reload every live texture uploads again.
    static void SetMasterTextureLimit(int limit, bool reload);
    static int GetMasterTextureLimit();
    // Every live texture uploads again (after the device was reset).
    static void ReuploadAll();
    // Unless the device uses OpenGL conventions, the texel height becomes
    // negative when the texture is sampled flipped, positive when not.
    static void FixTexelHeightSign(Texture& texture, bool flipped);

protected:
    ~Texture() override;

    void SetTexelSize(float x, float y);

    GLTextureSettings m_TextureSettings;
    int m_LightmapFormat;
    int m_ColorSpace;

private:
    // Stores the value; only when it changed are the settings applied.
    template<class T>
    void ChangeSetting(T& setting, T value);

    TextureID m_TexID;
    float m_UVScale[2];
    float m_TexelSize[2];
    List<ShaderLang::TexEnv> m_TexEnvUsers;
};
