#pragma once
// QualitySettings (class 47, manager slot 13): the project's quality levels
// and the current one. A level bundles rendering trade-offs (pixel lights,
// shadows, texture resolution and filtering, anti-aliasing, vertical sync,
// LOD bias); the current level is remembered across runs in the player
// preference "OrrexGraphicsQuality" and applied to textures, LOD selection
// and, for anti-aliasing and vertical sync, the screen. Main thread only.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <string>

// One quality level.
struct QualitySetting
{
    std::string name;
    int pixelLightCount;
    int shadows;          // 0 none, 1 hard only, 2 all
    int shadowResolution; // 0 low ... 3 very high
    int shadowProjection;
    int shadowCascades; // 1, 2 or 4
    float shadowDistance; // metres
    int blendWeights;     // bones per vertex: 1, 2 or 4
    int textureQuality;   // master texture limit: 0 full resolution, each step halves
    int anisotropicTextures;
    int antiAliasing; // samples: 0, 2, 4 or 8
    bool softParticles;
    bool softVegetation;
    int vSyncCount; // 0 off, else frames per display refresh
    float lodBias;
    int maximumLODLevel;

    // Brings every field into its range.
    void CheckConsistency();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(name, "name");
        transfer.Transfer(pixelLightCount, "pixelLightCount");
        transfer.Transfer(shadows, "shadows");
        transfer.Transfer(shadowResolution, "shadowResolution");
        transfer.Transfer(shadowProjection, "shadowProjection");
        transfer.Transfer(shadowCascades, "shadowCascades");
        transfer.Transfer(shadowDistance, "shadowDistance");
        transfer.Transfer(blendWeights, "blendWeights");
        transfer.Transfer(textureQuality, "textureQuality");
        transfer.Transfer(anisotropicTextures, "anisotropicTextures");
        transfer.Transfer(antiAliasing, "antiAliasing");
        transfer.Transfer(softParticles, "softParticles");
        transfer.Transfer(softVegetation, "softVegetation");
        transfer.Align();
        transfer.Transfer(vSyncCount, "vSyncCount");
        transfer.Transfer(lodBias, "lodBias");
        transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    }
    static const char* GetTypeString() { return "QualitySetting"; }
};

// The integer preference that keeps the current level between runs.
extern const char* const kGraphicsQualityPreference; // "OrrexGraphicsQuality"

class QualitySettings : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(QualitySettings, GlobalGameManager)

    typedef vector_labeled<QualitySetting> QualitySettingsVector;

    // No levels until Reset or a load.
    QualitySettings(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // The six default levels, "Good" current.
    void Reset() override;
    // Fills the defaults into an empty list, clamps every level and the current index.
    void CheckConsistency() override;
    // The current level comes from the preference (the stored one when it is
    // missing) and is applied.
    void PostLoad(int mode) override;

    void InitializeDefaultLevels();

    // Clamps the index to the levels, stores it in the preference, applies it.
    void SetCurrentIndex(int index, bool applyExpensiveChanges);
    int GetCurrentIndex() const { return m_CurrentQuality; }
    // Applies the current level; expensive changes rebuild the drawing
    // surface when anti-aliasing or vertical sync differ from the previous
    // level's. previousIndex -1: no previous level.
    void ApplySettings(int previousIndex, bool applyExpensiveChanges);
    // Asks the screen for its current size again, which rebuilds the drawing
    // surface at the end of the frame.
    void ApplyResolution();

    const QualitySetting& GetCurrent() const { return m_QualitySettings[m_CurrentQuality]; }
    const QualitySettingsVector& GetLevels() const { return m_QualitySettings; }
    vector_labeled<std::string> GetQualityNames() const;
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }

    // Setters of the current level; an unchanged value does nothing.
    void SetBlendWeights(int value);
    void SetMaximumLODLevel(int value);
    void SetLODBias(float value);
    void SetAntiAliasing(int value);
    void SetVSyncCount(int value);
    void SetShadowCascades(int value);
    void SetShadowProjection(int value);
    void SetShadowDistance(float value);
    void SetPixelLightCount(int value);
    void SetSoftVegetation(bool value);

protected:
    ~QualitySettings() override;

private:
    QualitySetting& Current() { return m_QualitySettings[m_CurrentQuality]; }
    void ConsistencyThenApply();
    void ConsistencyThenResolution();

    int m_CurrentQuality;
    QualitySettingsVector m_QualitySettings;
    int m_StrippedMaximumLODLevel;
};

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

// The manager in slot 13; GetQualitySettingsPtr is null before it is loaded.
QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();
