/*
 * Keeps what a light derives from its settings and transform in step with them: final colour,
 * texture and keyword for shaders, halo, flare, and the device's vertex light. Setters that change
 * the light's look store the value and run Precompute, which rebuilds the shader values and then
 * the halo and flare. The device light is instead marked stale and rebuilt when next bound.
 * Joining and leaving the scene's light list goes through the render settings, which may be
 * absent, so each use of the list checks for null.
 */
#include "Runtime/Camera/Light.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Flare/Flare.h"
#include "Runtime/Camera/Flare/FlareManager.h"
#include "Runtime/Camera/HaloManager/HaloManager.h"
#include "Runtime/Camera/LayerBit.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneLightList.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Texture/BuiltinTextures.h"
#include "Runtime/Texture/Texture.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/PropertyNames/FastPropertyName.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(Light, &Light::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Light)

namespace
{
GfxVertexLight NewDeviceLight()
{
    GfxVertexLight light;
    light.position[0] = light.position[1] = light.position[2] = 0.0f;
    light.spotDirection[0] = light.spotDirection[1] = 0.0f;
    light.spotDirection[2] = 1.0f;
    light.color[0] = light.color[1] = light.color[2] = 0.0f;
    light.color[3] = 1.0f;
    light.range = 0.0f;
    light.quadAtten = 0.0f;
    light.spotAngle = 0.0f;
    light.type = kLightDirectional;
    return light;
}

SceneLightList* GetCurrentLightList()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? &settings->GetLightList() : nullptr;
}

// Null while the light has no game object or the object has no transform; callers then fall back
// to the origin, to +Z or to their last values.
Transform* TransformOf(const Light& light)
{
    const Orrex::GameObject* gameObject = light.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
}
} // namespace

// The handles start at their "none" values, which differ: 0 for the halo, -1 for the flare. The
// spot terms in the list are placeholders until the body derives them from the 30 degree angle.
Light::Light(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_ListNode(this)
    , m_WorldToLightMatrix(Matrix4x4f::identity)
    , m_WorldPosition(Vector3f::zero)
    , m_Color(1.0f, 1.0f, 1.0f, 1.0f)
    , m_FinalColor(1.0f, 1.0f, 1.0f, 1.0f)
    , m_CullingMask(0xFFFFFFFFu)
    , m_Intensity(1.0f)
    , m_Range(10.0f)
    , m_SpotAngle(30.0f)
    , m_CookieSize(10.0f)
    , m_SpotCotangent(1.0f)
    , m_SpotInvCosine(1.0f)
    , m_RenderMode(kLightRenderAuto)
    , m_Lightmapping(kLightmappingAuto)
    , m_Type(kLightKindPoint)
    , m_DrawHalo(false)
    , m_ActuallyLightmapped(false)
    , m_LightTextureID(0)
    , m_CookieMode(kCookieModePoint)
    , m_KeywordIndex(kLightKeywordDirectional)
    , m_HaloHandle(0)
    , m_FlareHandle(-1)
    , m_DeviceLight(NewDeviceLight())
    , m_DeviceLightValid(false)
{
    UpdateSpotAngleValues();
}

Light::~Light()
{
    // Unlinked without choosing a new main light; the list does that when
    // the light is removed through RemoveFromManager.
    if (SceneLightList* list = GetCurrentLightList())
        list->ForgetLight(*this);
    // The node is a member of the light, so it has to leave its list even when there are no render
    // settings to reach the list through.
    m_ListNode.RemoveFromList();
}

void Light::InitializeClass()
{
    RegisterMessageCallback(ClassID::Light, kOnTransformChanged, &Light::TransformChangedCallback,
                            kMessageParameterInt);
}

void Light::TransformChangedCallback(Object* receiver, int, const MessagePayload&)
{
    Light& light = *static_cast<Light*>(receiver);
    // A light outside the list skips this work, because AddToManager reads the transform afresh.
    // Precompute is what moves the halo and flare along with the light.
    if (light.IsAddedToManager())
    {
        light.UpdateTransformData();
        light.Precompute();
    }
    light.m_DeviceLightValid = false;
}

void Light::Reset()
{
    Super::Reset();
    m_Shadows = ShadowSettings();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_CookieSize = 10.0f;
    m_SpotAngle = 30.0f;
    // Only the spot terms are derived again here; the final colour, halo and flare wait for the
    // next Precompute, which PostLoad runs.
    UpdateSpotAngleValues();
    m_Lightmapping = kLightmappingAuto;
    m_RenderMode = kLightRenderAuto;
    m_DrawHalo = false;
    m_Type = kLightKindPoint;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
}

void Light::PostLoad(int mode)
{
    Super::PostLoad(mode);
    if ((mode & 1) == 0 && GetEnabled() && IsGameObjectActive())
    {
        UpdateTransformData();
        if (SceneLightList* list = GetCurrentLightList())
            list->ConsiderMainLight(*this);
        SetupHalo();
        SetupFlare();
    }
    m_DeviceLightValid = false;
    // Runs whatever the mode or active state. It also sets up the flare a second time, now with a
    // final colour computed from the loaded settings; the call above still used the earlier one.
    Precompute();
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    if (Texture* cookie = GetCookie())
    {
        const bool cube = cookie->GetClassID() == ClassID::Cubemap;
        // A point light's cookie must be a cubemap and other types' must not be. A mismatch is
        // dropped silently, while a spot cookie that is not square, such as 256 by 128, is also
        // reported.
        if (m_Type == kLightKindPoint ? !cube : cube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightKindSpot && cookie->PixelWidth() != cookie->PixelHeight())
        {
            ErrorStringWithInstanceID("Spotlight cookies must be square (width and height must be equal)",
                                      GetInstanceID());
            m_Cookie = PPtr<Texture>();
        }
    }
    m_Range = std::max(m_Range, 0.0f);
    m_SpotAngle = std::min(m_SpotAngle, 179.0f);
    // With the angle in 1 to 179 the half angle stays in 0.5 to 89.5 degrees, so neither the sine
    // nor the cosine that UpdateSpotAngleValues divides by reaches zero.
    m_SpotAngle = std::max(m_SpotAngle, 1.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = std::clamp(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = std::clamp(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

Texture* Light::GetCookie() const
{
    return m_Cookie.Dereference();
}

void Light::AddToManager()
{
    // Transform changes were not followed while the light was off the list, so the matrix and
    // position are refreshed before it joins.
    UpdateTransformData();
    if (SceneLightList* list = GetCurrentLightList())
        list->AddLight(*this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    if (m_ListNode.IsInList())
    {
        if (SceneLightList* list = GetCurrentLightList())
            list->RemoveLight(*this);
        else
            m_ListNode.RemoveFromList();
    }
    // Done even for a light that was in no list, since Precompute creates halos and flares by
    // enabled and active state, not by list membership.
    RemoveHalo();
    RemoveFlare();
}

void Light::UpdateTransformData()
{
    if (const Transform* transform = TransformOf(*this))
    {
        // The matrix leaves out the transform's scale, so light space keeps world units and
        // GetLightMatrix can divide by the range directly. Without a transform the last values
        // stay.
        m_WorldToLightMatrix = transform->GetWorldToLocalMatrixNoScale();
        m_WorldPosition = transform->GetPosition();
    }
}

Vector3f Light::GetForward() const
{
    const Transform* transform = TransformOf(*this);
    return transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
}

void Light::UpdateMainLight()
{
    // A light outside the list is not put forward; AddLight and PostLoad handle it when it becomes
    // active.
    if (!IsAddedToManager())
        return;
    if (SceneLightList* list = GetCurrentLightList())
        list->ConsiderMainLight(*this);
}

void Light::SetType(int type)
{
    m_Type = type;
    m_DeviceLightValid = false;
    Precompute();
    UpdateMainLight();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    m_DeviceLightValid = false;
    Precompute();
    UpdateMainLight();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = std::clamp(intensity, 0.0f, 8.0f);
    m_DeviceLightValid = false;
    Precompute();
    UpdateMainLight();
}

void Light::SetShadows(int type)
{
    m_Shadows.m_Type = type;
    // The shadow type feeds neither Precompute nor the device light, so only the choice of main
    // light is renewed.
    UpdateMainLight();
}

void Light::SetCookie(Texture* cookie)
{
    const PPtr<Texture> reference(cookie);
    if (reference == m_Cookie)
        return;
    m_Cookie = reference;
    // Must come before Precompute: it may drop the new cookie as unfit for the light type, and
    // Precompute stores the cookie's id. The device light carries no cookie and stays valid.
    CheckConsistency();
    Precompute();
}

void Light::SetFlareInstanceID(int instanceID)
{
    if (instanceID == m_Flare.GetInstanceID())
        return;
    m_Flare.SetInstanceID(instanceID);
    // An inactive light only stores the reference; AddToManager sets the flare up later.
    if (GetEnabled() && IsGameObjectActive())
        SetupFlare();
}

void Light::SetRange(float range)
{
    m_Range = range;
    CheckConsistency();
    m_DeviceLightValid = false;
    Precompute();
}

void Light::SetRangeFromScript(float range)
{
    // The comparison also turns NaN into 0. Unlike SetRange, this limits the range alone and
    // leaves the cookie and other settings unchecked.
    m_Range = range > 0.0f ? range : 0.0f;
    m_DeviceLightValid = false;
    Precompute();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    // Clamps first, so that Precompute derives its spot terms from a legal angle: 200 becomes 179.
    CheckConsistency();
    m_DeviceLightValid = false;
    Precompute();
}

int Light::GetLightmappingForRender() const
{
    // Area lights are baked whatever their setting. For the others the setting counts only once
    // the light has actually been lightmapped; until then it renders as realtime.
    if (m_Type == kLightKindArea)
        return kLightmappingBakedOnly;
    return m_ActuallyLightmapped ? m_Lightmapping : kLightmappingRealtimeOnly;
}

bool Light::IsValidToRender() const
{
    // CheckConsistency lets the range be 0, but GetLightMatrix divides by it, so spot and point
    // lights with almost no range are ruled out here. Types without a case pass.
    switch (m_Type)
    {
    case kLightKindSpot:
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    case kLightKindPoint:
        return m_Range >= 1e-8f;
    default:
        return true;
    }
}

float Light::AttenuateDistanceSqr(float sqrDistance) const
{
    // Falls from 1 at the light to 1 / 7.25, about 0.14, at half the range and 1 / 26, about 0.04,
    // at the full range; it does not reach zero there. The range must not be 0.
    return 1.0f / (1.0f + sqrDistance * 25.0f / (m_Range * m_Range));
}

void Light::UpdateSpotAngleValues()
{
    // Half the cone angle in radians. For 90 degrees it is 0.785, giving a cotangent of 1 and an
    // inverse cosine of 1.414.
    const float h = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.14159265358979323846f;
    m_SpotCotangent = std::cos(h) / std::sin(h);
    m_SpotInvCosine = 1.0f / std::cos(h);
}

void Light::Precompute()
{
    Texture* cookie = GetCookie();
    switch (m_Type)
    {
    case kLightKindDirectional:
        m_LightTextureID = cookie != nullptr ? cookie->GetInstanceID() : 0;
        m_CookieMode = cookie != nullptr ? kCookieModeDirectionalCookie : kCookieModeDirectional;
        m_KeywordIndex = cookie != nullptr ? kLightKeywordDirectionalCookie : kLightKeywordDirectional;
        break;
    case kLightKindPoint:
    {
        m_CookieMode = kCookieModePoint;
        const Texture2D* attenuation = GetLightFalloffTexture();
        // Without a cookie a point light still needs a texture, the shared falloff one; a spot
        // light likewise falls back to the render settings' spot cookie.
        m_LightTextureID = cookie != nullptr ? cookie->GetInstanceID()
                                             : (attenuation != nullptr ? attenuation->GetInstanceID() : 0);
        m_KeywordIndex = cookie != nullptr ? kLightKeywordPointCookie : kLightKeywordPoint;
        break;
    }
    case kLightKindSpot:
    {
        m_CookieMode = kCookieModeSpot;
        m_KeywordIndex = kLightKeywordSpot;
        if (cookie != nullptr)
            m_LightTextureID = cookie->GetInstanceID();
        else
        {
            RenderSettings* settings = GetRenderSettingsPtr();
            Texture2D* spotCookie = settings != nullptr ? settings->GetSpotCookie() : nullptr;
            m_LightTextureID = spotCookie != nullptr ? spotCookie->GetInstanceID() : 0;
        }
        break;
    }
    // Area and unknown types keep the texture, cookie mode and keyword of the type set before.
    default:
        break;
    }
    // Converted before the intensity is applied, because the conversion need not be linear and
    // scaling first could give another colour.
    const ColorRGBAf color = ColorToActiveColorSpace(m_Color);
    m_FinalColor = ColorRGBAf(color.r * m_Intensity, color.g * m_Intensity, color.b * m_Intensity,
                              color.a * m_Intensity);
    UpdateSpotAngleValues();
    SetupHalo();
    // Has to follow the final colour, which the flare is drawn with.
    SetupFlare();
}

void Light::SetupHalo()
{
    HaloManager* manager = GetHaloManagerPtr();
    if (m_DrawHalo && GetEnabled() && IsGameObjectActive())
    {
        if (m_HaloHandle == 0 && manager != nullptr)
            m_HaloHandle = manager->AddHalo();
        // Zero here means there is no manager or it gave no halo; the next setup tries again.
        if (m_HaloHandle == 0)
            return;
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
        // The halo uses the colour as set, not the final one. With strength 0.5, intensity 1 and
        // opaque white, e is 0.5, so the halo is half bright, and a range of 10 gives it size 5.
        const float e = strength * m_Intensity * m_Color.a;
        const ColorRGBA32 color(ColorRGBAf(m_Color.r * e, m_Color.g * e, m_Color.b * e, m_Color.a * e));
        const Orrex::GameObject* gameObject = GetGameObjectPtr();
        manager->UpdateHalo(m_HaloHandle, TransformOf(*this) != nullptr ? TransformOf(*this)->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f),
                            color, strength * m_Range, LayerBit(gameObject != nullptr ? gameObject->GetLayer() : 0));
    }
    else
        RemoveHalo();
}

void Light::SetupFlare()
{
    Flare* flare = m_Flare.Dereference();
    if (flare != nullptr && GetEnabled() && IsGameObjectActive())
    {
        const bool directional = m_Type == kLightKindDirectional;
        // For a directional light this argument carries the light's direction instead of a place,
        // and the flag passed beside it tells the manager which.
        const Vector3f position = directional ? GetForward()
                                  : TransformOf(*this) != nullptr ? TransformOf(*this)->GetPosition()
                                                                  : Vector3f(0.0f, 0.0f, 0.0f);
        FlareManager& manager = GetFlareManager();
        if (m_FlareHandle == -1)
            m_FlareHandle = manager.AddFlare();
        const RenderSettings* settings = GetRenderSettingsPtr();
        const Orrex::GameObject* gameObject = GetGameObjectPtr();
        manager.UpdateFlare(m_FlareHandle, flare, position, directional,
                            settings != nullptr ? settings->GetFlareStrength() : 1.0f, m_FinalColor,
                            LayerBit(gameObject != nullptr ? gameObject->GetLayer() : 0), kLightFlareIgnoreLayers);
    }
    else
        RemoveFlare();
}

void Light::RemoveHalo()
{
    if (m_HaloHandle != 0)
        if (HaloManager* manager = GetHaloManagerPtr())
            manager->DeleteHalo(m_HaloHandle);
    // Cleared even if the manager is already gone, so a later SetupHalo asks for a new halo and a
    // second removal does nothing.
    m_HaloHandle = 0;
}

void Light::RemoveFlare()
{
    if (m_FlareHandle != -1)
        GetFlareManager().DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void Light::ComputeDeviceLight()
{
    m_DeviceLight.type = m_Type;
    const Transform* transform = TransformOf(*this);
    // Read from the transform, not from m_WorldPosition, which is refreshed only while the light
    // is listed. The colour below comes from m_FinalColor, so Precompute must have run since the
    // last change.
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    const Vector3f forward = GetForward();
    switch (m_Type)
    {
    case kLightKindSpot:
        m_DeviceLight.position[0] = position.x;
        m_DeviceLight.position[1] = position.y;
        m_DeviceLight.position[2] = position.z;
        m_DeviceLight.spotDirection[0] = forward.x;
        m_DeviceLight.spotDirection[1] = forward.y;
        m_DeviceLight.spotDirection[2] = forward.z;
        m_DeviceLight.quadAtten = LightQuadraticAttenuation(m_Range);
        m_DeviceLight.spotAngle = m_SpotAngle;
        break;
    case kLightKindDirectional:
        // The position fields hold the direction for this type, with no attenuation. A spot angle
        // of -1 stands for no cone, here and for point lights.
        m_DeviceLight.position[0] = forward.x;
        m_DeviceLight.position[1] = forward.y;
        m_DeviceLight.position[2] = forward.z;
        m_DeviceLight.spotDirection[0] = 1.0f;
        m_DeviceLight.spotDirection[1] = m_DeviceLight.spotDirection[2] = 0.0f;
        m_DeviceLight.quadAtten = 0.0f;
        m_DeviceLight.spotAngle = -1.0f;
        break;
    case kLightKindPoint:
        m_DeviceLight.position[0] = position.x;
        m_DeviceLight.position[1] = position.y;
        m_DeviceLight.position[2] = position.z;
        m_DeviceLight.spotDirection[0] = 1.0f;
        m_DeviceLight.spotDirection[1] = m_DeviceLight.spotDirection[2] = 0.0f;
        m_DeviceLight.quadAtten = LightQuadraticAttenuation(m_Range);
        m_DeviceLight.spotAngle = -1.0f;
        break;
    case kLightKindArea:
        break;
    default:
        ErrorStringWithInstanceID("Unsupported light type", GetInstanceID());
        break;
    }
    m_DeviceLight.color[0] = m_FinalColor.r;
    m_DeviceLight.color[1] = m_FinalColor.g;
    m_DeviceLight.color[2] = m_FinalColor.b;
    m_DeviceLight.color[3] = m_FinalColor.a;
    m_DeviceLight.range = m_Range;
}

void Light::SetupVertexLight(int index)
{
    // Setters and transform changes only clear the flag, so several changes between two binds cost
    // one rebuild.
    if (!m_DeviceLightValid)
    {
        ComputeDeviceLight();
        m_DeviceLightValid = true;
    }
    GetGfxDevice().SetLight(index, m_DeviceLight);
}

void Light::GetLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    const float invRange = 1.0f / m_Range;
    switch (m_CookieMode)
    {
    case kCookieModeSpot:
    {
        Matrix4x4f a = Matrix4x4f::identity;
        // Makes w equal to z times twice the tangent of the half angle, so dividing by w maps the
        // cone's edge to 0.5 at any depth. At 90 degrees and range 10, the point x = 5, z = 5
        // scales to 0.5, 0.5; w is 1 and x stays 0.5.
        a.Get(3, 2) = 2.0f / m_SpotCotangent;
        a.Get(3, 3) = 0.0f;
        Matrix4x4f s;
        s.SetScale(Vector3f(invRange, invRange, invRange));
        Matrix4x4f as;
        MultiplyMatrices4x4(&a, &s, &as);
        MultiplyMatrices4x4(&as, &worldToLight, &out);
        break;
    }
    case kCookieModePoint:
    {
        Matrix4x4f s;
        // The range becomes the unit sphere: a point 5 away from a light of range 10 ends at
        // length 0.5.
        s.SetScale(Vector3f(invRange, invRange, invRange));
        MultiplyMatrices4x4(&s, &worldToLight, &out);
        break;
    }
    case kCookieModeDirectionalCookie:
    {
        const float invSize = 1.0f / m_CookieSize;
        Matrix4x4f t, s, ts;
        // Moves the cookie's centre from 0 to 0.5 after scaling: with size 10, light-space x from
        // -5 to 5 becomes 0 to 1. Depth is flattened to 0.
        t.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        s.SetScale(Vector3f(invSize, invSize, 0.0f));
        MultiplyMatrices4x4(&t, &s, &ts);
        MultiplyMatrices4x4(&ts, &worldToLight, &out);
        break;
    }
    // A directional light without a cookie needs no matrix, and out keeps what the caller had in
    // it.
    default:
        break;
    }
}

void Light::SetLightKeyword() const
{
    // Clears the low five bits before adding this light's keyword, so one left there by the
    // previous light does not stay on beside it.
    ShaderKeywordSet keywords = GetShaderKeywordSet() & ~ShaderKeywordSet(0x1F);
    keywords |= ShaderKeywordBit(m_KeywordIndex);
    SetShaderKeywordSet(keywords);
}

void Light::SetShaderColorAndCookie(float factor) const
{
    GfxDevice& device = GetGfxDevice();
    device.GetBuiltinParamValues().SetVectorParam(
        kShaderVecLightColor0Pixel,
        Vector4f(m_FinalColor.r * factor, m_FinalColor.g * factor, m_FinalColor.b * factor, m_FinalColor.a * factor));
    // If the id leads to no texture, the global property keeps its earlier value.
    if (Texture* texture = PPtr<Texture>(m_LightTextureID))
    {
        static const FastPropertyName kLightTexture0("_LightTexture0");
        if (ShaderLang::PropertySheet* globals = ShaderLang::GetGlobalProperties())
            globals->SetTexture(kLightTexture0, texture);
    }
}

void SetupVertexLightsWithAmbient(Light* const* lights, int count)
{
    GfxDevice& device = GetGfxDevice();
    RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf ambient =
        ColorToActiveColorSpace(settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    // Only the colour channels are halved, after the conversion; alpha passes through unchanged.
    const float value[4] = {ambient.r * 0.5f, ambient.g * 0.5f, ambient.b * 0.5f, ambient.a};
    device.SetAmbient(value);
    // Counts lights actually bound, so null entries leave no gap: a light, a null and a light take
    // slots 0 and 1, and DisableLights receives 2.
    int set = 0;
    for (int i = 0; i < count; ++i)
        if (lights[i] != nullptr)
            lights[i]->SetupVertexLight(set++);
    device.DisableLights(set);
}
