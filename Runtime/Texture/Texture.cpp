/*
 * Stores the settings shared by textures and passes each change on in two directions: to the
 * device through ApplySamplerSettings, and to the linked texture environments, which are told of
 * mip bias and UV scale. The per-texture setters go through ChangeSetting, so storing an equal
 * value costs no device call. The two global settings live in file variables, and a change reaches
 * the existing textures by walking LiveTextures.
 */
#include "Runtime/Texture/Texture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/TexEnv.h"

#include <cmath>

IMPLEMENT_CLASS(Texture)

namespace
{
int g_AnisotropicFiltering = kAnisotropicDisable;
int g_MasterTextureLimit = 0;

// The result is a list of pointers taken at the moment of the call, so it is walked at once and
// not kept.
vector_labeled<Object*> LiveTextures()
{
    vector_labeled<Object*> textures;
    Object::FindAllDerivedObjectPointers(ClassID::Texture, &textures, false);
    return textures;
}
} // namespace

Texture::Texture(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_LightmapFormat(0), m_ColorSpace(0), m_TexID(GetGfxDevice().CreateTextureID()),
      m_UVScale{1.0f, 1.0f}, m_TexelSize{1.0f, 1.0f}
{
}

Texture::~Texture()
{
    // Derived destructors have already run, so a device image stored under this ID must be deleted
    // there, as Texture2D does in Unload.
    GetGfxDevice().FreeTextureID(m_TexID);
    m_TexEnvUsers.clear();
}

TextureID Texture::UnscaledTextureId() const
{
    return m_TexID;
}

int Texture::DeviceWidth() const
{
    return PixelWidth();
}

int Texture::DeviceHeight() const
{
    return PixelHeight();
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::ApplySamplerSettings()
{
    m_TextureSettings.ApplyTo(m_TexID, Dimension(), HasMipChain());
    for (List<ShaderLang::TexEnv>::iterator it = m_TexEnvUsers.begin(); it != m_TexEnvUsers.end(); ++it)
        it->GetData()->TextureMipBiasChanged(m_TextureSettings.m_MipBias);
}

template<class T>
void Texture::ChangeSetting(T& setting, T value)
{
    if (setting == value)
        return;
    // The value is stored before the virtual call, because the overrides read it from
    // m_TextureSettings to update their additional device textures.
    setting = value;
    ApplySamplerSettings();
}

void Texture::SetFilterMode(int mode)
{
    ChangeSetting(m_TextureSettings.m_FilterMode, mode);
}

void Texture::SetAnisoLevel(int level)
{
    ChangeSetting(m_TextureSettings.m_Aniso, level);
}

void Texture::SetMipMapBias(float bias)
{
    ChangeSetting(m_TextureSettings.m_MipBias, bias);
}

void Texture::SetWrapMode(int mode)
{
    ChangeSetting(m_TextureSettings.m_WrapMode, mode);
}

void Texture::SetStoredColorSpace(int colorSpace)
{
    // Applying the settings sends sampler state only; the new colour space takes effect at the
    // next upload, which reads it through GetUploadColorSpace.
    ChangeSetting(m_ColorSpace, colorSpace);
}

int Texture::GetUploadColorSpace() const
{
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

void Texture::SetUVScale(float x, float y)
{
    m_UVScale[0] = x;
    m_UVScale[1] = y;
    for (List<ShaderLang::TexEnv>::iterator it = m_TexEnvUsers.begin(); it != m_TexEnvUsers.end(); ++it)
        it->GetData()->TextureUVScaleChanged(x, y);
}

void Texture::GetTextureBinding(ShaderLang::TextureBinding& out)
{
    out.id = m_TexID;
    out.dimension = Dimension();
    out.uvScale[0] = m_UVScale[0];
    out.uvScale[1] = m_UVScale[1];
    out.mipBias = m_TextureSettings.m_MipBias;
    out.texelSize = Vector4f(m_TexelSize[0], m_TexelSize[1], float(DeviceWidth()), float(DeviceHeight()));
    // Points into this texture, so the binding must not be used after the texture is destroyed.
    out.users = &m_TexEnvUsers;
}

void Texture::SetTexelSize(float x, float y)
{
    m_TexelSize[0] = x;
    m_TexelSize[1] = y;
}

void Texture::SetAnisotropicFiltering(int mode)
{
    if (g_AnisotropicFiltering == mode)
        return;
    g_AnisotropicFiltering = mode;
    // The limits must be set before the loop, since the textures apply their settings under them.
    SetAnisotropyLimits(mode == kAnisotropicForceEnable ? 9 : 1, mode == kAnisotropicDisable ? 1 : 16);
    for (Object* texture : LiveTextures())
        static_cast<Texture*>(texture)->ApplySamplerSettings();
}

int Texture::GetAnisotropicFiltering()
{
    return g_AnisotropicFiltering;
}

void Texture::SetMasterTextureLimit(int limit, bool reload)
{
    if (g_MasterTextureLimit == limit)
        return;
    g_MasterTextureLimit = limit;
    // Without reload the new limit is used only by later uploads.
    if (reload)
        ReuploadAll();
}

int Texture::GetMasterTextureLimit()
{
    return g_MasterTextureLimit;
}

void Texture::ReuploadAll()
{
    for (Object* texture : LiveTextures())
        static_cast<Texture*>(texture)->ReuploadToDevice();
}

void Texture::FixTexelHeightSign(Texture& texture, bool flipped)
{
    if (GetGfxDevice().UsesOpenGLTextureCoords())
        return;
    // Taking the magnitude first makes repeated calls harmless: with flipped true, 0.25 and -0.25
    // both give -0.25.
    const float height = std::fabs(texture.m_TexelSize[1]);
    texture.SetTexelSize(texture.m_TexelSize[0], flipped ? -height : height);
}
