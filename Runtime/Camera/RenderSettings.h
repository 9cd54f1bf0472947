#pragma once
// RenderSettings (class 104, level manager slot 19): the per-level look
// not tied to one camera or light: fog, ambient light, the default skybox,
// the strength of halos and flares, the halo and spot-cookie textures. It
// pushes fog to the device when a fog value changes, hands the ambient to
// the device when a render loop asks, publishes the global light textures
// and owns the scene light list. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/SceneLightList.h"
#include "Runtime/Math/Color.h"

class Texture2D;
namespace Orrex
{
class Material;
}

class RenderSettings : public LevelGameManager
{
public:
    DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()

    RenderSettings(MemLabelId label, ObjectCreationMode mode);

    // Registers the "m_Ambient" rename.
    static void InitializeClass();

    void Reset() override;
    // Density and halo strength into [0, 1].
    void CheckConsistency() override;
    // Light textures, fog, halo texture, device lights off, lights updated.
    void PostLoad(int mode) override;

    void ApplyFog();
    // Half the ambient, in the active colour space, to the device.
    void SetupAmbient() const;
    void ApplyHaloTexture();
    // Every loaded light re-registers its halo and flare.
    void UpdateAllLights();
    // m_SpotCookie, else the built-in "Soft.psd".
    Texture2D* GetSpotCookie();
    // 1 - e^(-(density * distance)^2); 0 with fog off.
    float CalcFogFactor(float distance) const;

    bool GetFog() const { return m_Fog; }
    void SetFog(bool fog);
    int GetFogMode() const { return m_FogMode; }
    void SetFogMode(int mode);
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color);
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density);
    float GetFogStartDistance() const { return m_LinearFogStart; }
    void SetFogStartDistance(float distance);
    float GetFogEndDistance() const { return m_LinearFogEnd; }
    void SetFogEndDistance(float distance);
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBAf& color);
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float strength);
    float GetFlareStrength() const { return m_FlareStrength; }
    void SetFlareStrength(float strength);
    Orrex::Material* GetSkyboxMaterial() const;
    void SetSkyboxMaterial(Orrex::Material* material);

    SceneLightList& GetLightList() { return m_LightList; }

protected:
    ~RenderSettings() override;

private:
    bool m_Fog;
    ColorRGBAf m_FogColor;
    int m_FogMode;
    float m_FogDensity;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    ColorRGBAf m_AmbientLight;
    PPtr<Orrex::Material> m_SkyboxMaterial;
    float m_HaloStrength;
    float m_FlareStrength;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
    SceneLightList m_LightList;
};

// The current level's settings; GetRenderSettingsPtr is null without one.
RenderSettings& GetRenderSettings();
RenderSettings* GetRenderSettingsPtr();

constexpr int kRenderSettingsMetaFlags = 2048;

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Fog, "m_Fog", kRenderSettingsMetaFlags);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kRenderSettingsMetaFlags);
    transfer.Transfer(m_FogMode, "m_FogMode", kRenderSettingsMetaFlags);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kRenderSettingsMetaFlags);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kRenderSettingsMetaFlags);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kRenderSettingsMetaFlags);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", kRenderSettingsMetaFlags);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kRenderSettingsMetaFlags);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    Super::Transfer(transfer);
}
