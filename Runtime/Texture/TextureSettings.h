#pragma once
// The sampler settings every texture carries (serialized as
// "GLTextureSettings") and the anisotropy limits of the global anisotropic
// filtering mode. Main thread.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GLTextureSettings
{
    int m_FilterMode; // 0 point, 1 bilinear, 2 trilinear
    int m_Aniso;      // anisotropy level; 0 or point filtering means none
    float m_MipBias;
    int m_WrapMode; // 0 repeat, 1 clamp

    GLTextureSettings() { Reset(); }
    void Reset();
    // Filter mode into [0, 2], wrap mode into [0, 1].
    void CheckConsistency();
    // The anisotropy the device gets: 1 for point filtering or m_Aniso 0,
    // else m_Aniso within the global limits.
    int EffectiveAnisotropy() const;
    // The device's sampler parameters of the texture.
    void ApplyTo(TextureID texture, TextureDimension dimension, bool hasMipChain) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
    static const char* GetTypeString() { return "GLTextureSettings"; }
};

// Stores the limits of the global anisotropic filtering mode (both 1 until
// the mode is first set). Logs the assertion "gUserMinAniso < 1" for min <= 0
// and "gUserMaxAniso > 16" for max > 16; the values are stored all the same.
void SetAnisotropyLimits(int minimum, int maximum);
int GetUserMinAniso();
int GetUserMaxAniso();
