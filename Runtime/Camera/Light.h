#pragma once
// Light (class 108): a light-source behaviour. It holds the authored
// settings of one light and derives what the render loops read: the final
// colour, the spot-angle values, the texture bound as the light texture,
// the kind of light matrix, the light-kind keyword and a cached
// fixed-function device record. While enabled on an active game object it
// is linked into the scene light list of the current render settings.
// Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Utilities/BitField.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstdint>

class Texture;

class Flare;

// Lights' flares are hidden only by colliders outside layers 1 and 2.
constexpr uint32_t kLightFlareIgnoreLayers = 6;

enum LightKind
{
    kLightKindSpot = 0,
    kLightKindDirectional = 1,
    kLightKindPoint = 2,
    kLightKindArea = 3,
};

enum LightRenderMode
{
    kLightRenderAuto = 0,
    kLightRenderForcePixel = 1,
    kLightRenderForceVertex = 2,
};

enum LightmappingMode
{
    kLightmappingRealtimeOnly = 0,
    kLightmappingAuto = 1,
    kLightmappingBakedOnly = 2,
};

// Kind of light matrix GetLightMatrix builds.
enum LightCookieMode
{
    kCookieModeSpot = 0,
    kCookieModePoint = 1,
    kCookieModeDirectionalCookie = 2,
    kCookieModeDirectional = 3,
};

struct ShadowSettings
{
    int32_t m_Type = 0; // 0: no shadows
    int32_t m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;        // kept in [0, 10]
    float m_Softness = 4.0f;     // kept in [1, 8]
    float m_SoftnessFade = 1.0f; // kept in [0.1, 5]

    static const char* GetTypeString() { return "ShadowSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type", 0x800);
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};

// The light-kind keywords are the first five of the keyword registry.
enum
{
    kLightKeywordSpot = 0,
    kLightKeywordDirectional = 1,
    kLightKeywordDirectionalCookie = 2,
    kLightKeywordPoint = 3,
    kLightKeywordPointCookie = 4,
};

// The quadratic attenuation factor of a light of this range: 25 / range^2.
inline float LightQuadraticAttenuation(float range) { return 25.0f / (range * range); }

class Light : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(Light, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    Light(MemLabelId label, ObjectCreationMode mode);

    // Registers for transform changes.
    static void InitializeClass();

    void Reset() override;
    void PostLoad(int mode) override;
    // Cookie kinds, then ranges of range, angle, cookie size and shadows.
    void CheckConsistency() override;

    // --- Setters behind the script properties -------------------------------
    void SetType(int type);
    void SetColor(const ColorRGBAf& color);
    // [Limit: 0..8, clamped]
    void SetIntensity(float intensity);
    void SetShadows(int type);
    void SetCookie(Texture* cookie);
    void SetFlareInstanceID(int instanceID);
    // Range and spot angle as the bindings set them: store, check, recompute.
    void SetRange(float range);
    void SetSpotAngle(float angle);
    // The range as scripts set it: store, recompute, without the consistency
    // check, which would also clamp shadow values set directly and drop a
    // cookie. [Limit: values not above 0, NaN included, store 0]
    void SetRangeFromScript(float range);
    void SetRenderMode(int mode)
    {
        m_RenderMode = mode;
        m_DeviceLightValid = false;
    }
    // Stored as given; the next consistency check clamps them.
    void SetShadowStrength(float strength) { m_Shadows.m_Strength = strength; }
    void SetShadowBias(float bias) { m_Shadows.m_Bias = bias; }
    void SetShadowSoftness(float softness) { m_Shadows.m_Softness = softness; }
    void SetShadowSoftnessFade(float fade) { m_Shadows.m_SoftnessFade = fade; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    void SetLightmapping(int mode) { m_Lightmapping = mode; }
    void SetActuallyLightmapped(bool value) { m_ActuallyLightmapped = value; }
    void SetDrawHalo(bool value) { m_DrawHalo = value; }

    int GetType() const { return m_Type; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetIntensity() const { return m_Intensity; }
    float GetRange() const { return m_Range; }
    float GetSpotAngle() const { return m_SpotAngle; }
    float GetCookieSize() const { return m_CookieSize; }
    float GetSpotCotangent() const { return m_SpotCotangent; }
    float GetSpotInvCosine() const { return m_SpotInvCosine; }
    int GetRenderMode() const { return m_RenderMode; }
    int GetLightmapping() const { return m_Lightmapping; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
    int GetShadowType() const { return m_Shadows.m_Type; }
    bool GetDrawHalo() const { return m_DrawHalo; }
    Texture* GetCookie() const;
    int GetCookieInstanceID() const { return m_Cookie.GetInstanceID(); }
    int GetFlareInstanceID() const { return m_Flare.GetInstanceID(); }
    int GetLightTextureID() const { return m_LightTextureID; }
    int GetCookieMode() const { return m_CookieMode; }
    int GetKeywordIndex() const { return m_KeywordIndex; }
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    const Matrix4x4f& GetWorldToLightMatrix() const { return m_WorldToLightMatrix; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    bool IsDeviceLightValid() const { return m_DeviceLightValid; }
    const GfxVertexLight& GetDeviceLight() const { return m_DeviceLight; }

    // --- Queries of the render loops ------------------------------------------
    // 2 for an area light; the lightmapping mode once baked, else 0.
    int GetLightmappingForRender() const;
    bool IsValidToRender() const;
    // 1 / (1 + d^2 * 25 / range^2).
    float AttenuateDistanceSqr(float sqrDistance) const;
    // The world-to-light matrix of the light's kind into out; a directional
    // light without cookie leaves out alone.
    void GetLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    // Bits 0..4 of the global keyword set: only this light's kind.
    void SetLightKeyword() const;
    // "_LightColor0" = final colour x factor; the light texture as
    // "_LightTexture0" on the global sheet.
    void SetShaderColorAndCookie(float factor) const;
    // The device record (rebuilt when stale) as fixed-function light index.
    void SetupVertexLight(int index);
    // The transform's direction of (0, 0, 1); +z without a game object.
    Vector3f GetForward() const;

    // Recomputes the light texture, keyword, final colour and spot values.
    void Precompute();
    void UpdateSpotAngleValues();
    // Register, update or (when the light may not show one) remove the
    // light's halo and flare.
    void SetupHalo();
    void SetupFlare();
    void RemoveHalo();
    void RemoveFlare();
    // Reconsiders the light as main light while it is in the list.
    void UpdateMainLight();
    // The matrix and position from the transform.
    void UpdateTransformData();

    ListNode<Light>& GetListNode() { return m_ListNode; }
    bool IsInLightList() const { return m_ListNode.IsInList(); }

protected:
    ~Light() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void ComputeDeviceLight();
    static void TransformChangedCallback(Object* receiver, int messageID, const struct MessagePayload& payload);

    ListNode<Light> m_ListNode;
    Matrix4x4f m_WorldToLightMatrix;
    Vector3f m_WorldPosition;
    ShadowSettings m_Shadows;
    ColorRGBAf m_Color;
    ColorRGBAf m_FinalColor;
    PPtr<Flare> m_Flare;
    PPtr<Texture> m_Cookie;
    BitField m_CullingMask;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    float m_CookieSize;
    float m_SpotCotangent;
    float m_SpotInvCosine;
    int m_RenderMode;
    int m_Lightmapping;
    int m_Type;
    bool m_DrawHalo;
    bool m_ActuallyLightmapped;
    int m_LightTextureID;
    int m_CookieMode;
    int m_KeywordIndex;
    int m_HaloHandle;
    int m_FlareHandle;
    GfxVertexLight m_DeviceLight;
    bool m_DeviceLightValid;
};

// Meta flag of the fields the animation system may drive.
constexpr int kLightAnimatableMetaFlags = 0x800;

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Type, "m_Type", kLightAnimatableMetaFlags);
    transfer.Transfer(m_Color, "m_Color", kLightAnimatableMetaFlags);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", kLightAnimatableMetaFlags);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kLightAnimatableMetaFlags);
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kLightAnimatableMetaFlags);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped");
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
}

// Sets the device ambient to half the render settings' ambient (converted
// to the active colour space, alpha kept), the non-null lights as device
// lights 0, 1, 2 ... and switches the rest off.
void SetupVertexLightsWithAmbient(Light* const* lights, int count);
