/*
 * Holds a level's fog, ambient, halo, flare and skybox settings and passes them on to the graphics
 * device, the global shader properties and the lights. The fog setters store a value and then call
 * ApplyFog, which sends the whole fog state again; the halo and flare strength setters refresh the
 * lights instead. The constructor and Reset only fill fields, so after loading it is PostLoad that
 * makes the values take effect. Ambient light reaches the device through SetupAmbient, and the
 * spot cookie is looked up on demand.
 */
#include "Runtime/Camera/RenderSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/BuiltinTextures.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/Shaders/GlobalFogMode.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Shaders/PropertySheet.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(RenderSettings, &RenderSettings::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

namespace
{
// Cached instance ID of the built-in spot cookie: 0 means not looked up yet, -1 means the lookup
// found nothing.
int gSoftCookieID = 0;

// A null texture leaves the previous global in place instead of clearing it.
void SetGlobalTexture(const char* name, Texture* texture)
{
    ShaderLang::PropertySheet* globals = ShaderLang::GetGlobalProperties();
    if (globals != nullptr && texture != nullptr)
        globals->SetTexture(FastPropertyName(name), texture);
}
} // namespace

RenderSettings* GetRenderSettingsPtr()
{
    return DynamicObjectCast<RenderSettings>(GetManagerPtrFromTable(kRenderSettingsIndex));
}

RenderSettings& GetRenderSettings()
{
    return *GetRenderSettingsPtr();
}

RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
    , m_Fog(false)
    , m_FogColor(0.5f, 0.5f, 0.5f, 1.0f)
    , m_FogMode(3)
    , m_FogDensity(0.01f)
    , m_LinearFogStart(0.0f)
    , m_LinearFogEnd(300.0f)
    , m_AmbientLight(0.2f, 0.2f, 0.2f, 1.0f)
    , m_HaloStrength(0.5f)
    , m_FlareStrength(1.0f)
{
}

RenderSettings::~RenderSettings() {}

void RenderSettings::InitializeClass()
{
    // Lets serialized data that calls the field m_Ambient load into m_AmbientLight.
    RegisterFieldNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
}

// Repeats the constructor's values, so a changed default has to be changed in both places.
void RenderSettings::Reset()
{
    Super::Reset();
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = 3;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
}

// Limits density and halo strength to 0..1, so a value of 1.7 becomes 1. The setters store what
// they are given and do not pass through here.
void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
}

void RenderSettings::PostLoad(int mode)
{
    Super::PostLoad(mode);
    SetGlobalTexture("_LightTextureB0", GetLightFalloffTexture());
    ApplyFog();
    ApplyHaloTexture();
    if (GfxDevice* device = GetGfxDevicePtr())
        device->DisableLights(0);
    // With bit 0 of mode set, the walk over the lights is skipped; everything above it still runs.
    if ((mode & 1) == 0)
        UpdateAllLights();
}

// Each scalar is repeated in all four components, so a shader can read it from whichever one it
// uses. The device may be absent, in which case only the fog mode is set.
void RenderSettings::ApplyFog()
{
    if (GfxDevice* device = GetGfxDevicePtr())
    {
        BuiltinShaderParamValues& params = device->GetBuiltinParamValues();
        params.SetVectorParam(kShaderVecFogStart, Vector4f(m_LinearFogStart, m_LinearFogStart, m_LinearFogStart,
                                                           m_LinearFogStart));
        params.SetVectorParam(kShaderVecFogEnd, Vector4f(m_LinearFogEnd, m_LinearFogEnd, m_LinearFogEnd, m_LinearFogEnd));
        params.SetVectorParam(kShaderVecFogDensity, Vector4f(m_FogDensity, m_FogDensity, m_FogDensity, m_FogDensity));
        const ColorRGBAf color = ColorToActiveColorSpace(m_FogColor);
        params.SetVectorParam(kShaderVecFogColor, Vector4f(color.r, color.g, color.b, color.a));
    }
    // Mode 0 stands for no fog. The stored mode survives switching fog off: with m_FogMode 3,
    // turning fog off sends 0 and turning it on again sends 3.
    SetGlobalFogMode(m_Fog ? m_FogMode : 0);
}

void RenderSettings::SetupAmbient() const
{
    const ColorRGBAf color = ColorToActiveColorSpace(m_AmbientLight);
    // Halved after the colour space conversion, alpha included: a converted component of 0.2 is
    // sent as 0.1. Halving before a non-linear conversion would give another result.
    const float ambient[4] = {color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f};
    GetGfxDevice().SetAmbient(ambient);
}

void RenderSettings::ApplyHaloTexture()
{
    Texture2D* halo = m_HaloTexture;
    // There is always something to fall back on when no halo texture is assigned or it cannot be
    // resolved: the built-in radial falloff.
    SetGlobalTexture("_HaloFalloff", halo != nullptr ? halo : GetRadialFalloffTexture());
}

// Searches the loaded objects for lights, so its cost grows with the scene; the strength setters
// pay it on each call. The static cast relies on the search returning only Light and classes
// derived from it.
void RenderSettings::UpdateAllLights()
{
    vector_labeled<Object*> lights;
    Object::FindAllDerivedObjectPointers(ClassID::Light, &lights, false);
    for (Object* object : lights)
    {
        Light& light = *static_cast<Light*>(object);
        light.SetupHalo();
        light.SetupFlare();
    }
}

Texture2D* RenderSettings::GetSpotCookie()
{
    if (Texture2D* cookie = m_SpotCookie)
        return cookie;
    if (gSoftCookieID == 0)
    {
        // Returns without touching the cached ID, so a later call tries again once the resources
        // are ready. A failed lookup after that point is remembered as -1 and not repeated.
        if (!GetDefaultResourceStore().IsReady())
            return nullptr;
        Texture2D* soft = GetBuiltinResource<Texture2D>("Soft.psd");
        gSoftCookieID = soft != nullptr ? soft->GetInstanceID() : -1;
    }
    // The ID is resolved on each call instead of keeping a pointer, which could dangle if the
    // texture were unloaded.
    return gSoftCookieID > 0 ? PPtr<Texture2D>(gSoftCookieID).Dereference() : nullptr;
}

// Squared exponential fog: 0 is clear and values near 1 are fully fogged. With density 0.01 and
// distance 100, x is 1 and the result is 1 - exp(-1), about 0.63. Only density and distance count,
// not m_FogMode or the linear start and end.
float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    const float x = m_FogDensity * distance;
    return 1.0f - std::exp(-(x * x));
}

void RenderSettings::SetFog(bool fog)
{
    m_Fog = fog;
    ApplyFog();
}

// The value is stored as given; while fog is off it has no visible effect, since ApplyFog sends 0.
void RenderSettings::SetFogMode(int mode)
{
    m_FogMode = mode;
    ApplyFog();
}

void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = color;
    ApplyFog();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    ApplyFog();
}

void RenderSettings::SetFogStartDistance(float distance)
{
    m_LinearFogStart = distance;
    ApplyFog();
}

void RenderSettings::SetFogEndDistance(float distance)
{
    m_LinearFogEnd = distance;
    ApplyFog();
}

void RenderSettings::SetAmbientLight(const ColorRGBAf& color)
{
    m_AmbientLight = color;
    ApplyFog();
}

void RenderSettings::SetHaloStrength(float strength)
{
    m_HaloStrength = strength;
    // The strength must be stored before this, as the lights set up their halos again during the
    // call.
    UpdateAllLights();
}

void RenderSettings::SetFlareStrength(float strength)
{
    m_FlareStrength = strength;
    UpdateAllLights();
}

Orrex::Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial;
}

// Stores the reference and sends nothing to the device; null is allowed and leaves the level
// without a skybox material of its own.
void RenderSettings::SetSkyboxMaterial(Orrex::Material* material)
{
    m_SkyboxMaterial = material;
}
