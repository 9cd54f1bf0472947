#include "Runtime/Texture/TextureSettings.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
int gUserMinAniso = 1;
int gUserMaxAniso = 1;
} // namespace

void GLTextureSettings::Reset()
{
    m_FilterMode = kTexFilterBilinear;
    m_Aniso = 1;
    m_MipBias = 0.0f;
    m_WrapMode = kTexWrapRepeat;
}

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, int(kTexFilterNearest), int(kTexFilterTrilinear));
    m_WrapMode = std::clamp(m_WrapMode, int(kTexWrapRepeat), int(kTexWrapClamp));
}

int GLTextureSettings::EffectiveAnisotropy() const
{
    if (m_Aniso == 0 || m_FilterMode == kTexFilterNearest)
        return 1;
    return std::max(std::min(m_Aniso, gUserMaxAniso), gUserMinAniso);
}

void GLTextureSettings::ApplyTo(TextureID texture, TextureDimension dimension, bool hasMipChain) const
{
    GetGfxDevice().SetTextureParams(texture, dimension, TextureFilterMode(m_FilterMode), TextureWrapMode(m_WrapMode),
                                    EffectiveAnisotropy(), hasMipChain);
}

void SetAnisotropyLimits(int minimum, int maximum)
{
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
    if (minimum <= 0)
        AssertString("gUserMinAniso < 1");
    if (maximum > 16)
        AssertString("gUserMaxAniso > 16");
}

int GetUserMinAniso()
{
    return gUserMinAniso;
}

int GetUserMaxAniso()
{
    return gUserMaxAniso;
}
