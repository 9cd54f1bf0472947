/*
 * Keeps a list of quality levels with one current index, and pushes the current level out to the
 * texture, LOD and screen code. Loading and SetCurrentIndex both clamp a chosen index to the list
 * and end in ApplySettings, which reads the level back through GetCurrent. The setters edit the
 * current level in place: some then clamp the whole list and apply it again, those for
 * anti-aliasing and vertical sync go to the screen instead, and the rest just store the value. The
 * index is meaningful only while the list has entries, so the entry points test for an empty list
 * or fill it first.
 */
#include "Runtime/Settings/QualitySettings.h"

#include "Platform/uikit/PlayerPrefs.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Settings/QualityTargets.h"
#include "Runtime/Settings/ScreenManager.h"

#include <algorithm>

IMPLEMENT_CLASS(QualitySettings)
IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

const char* const kGraphicsQualityPreference = "OrrexGraphicsQuality";

namespace
{
// An index into the order used by InitializeDefaultLevels, counted from 0, so inserting a level
// before "Good" there means changing this number too.
const int kDefaultQualityLevel = 3; // "Good"

// 1, 2 or 4: a count of 3 rounds down.
int OneTwoOrFour(int value)
{
    // Zero and negative counts become 1, so a result is never 0.
    if (value <= 0)
        return 1;
    if (value >= 4)
        return 4;
    return value == 3 ? 2 : value;
}

// Rounds down to a supported sample count, with 0 for off: 1 gives 0, 3 gives 2, 7 gives 4, and 8
// or more gives 8.
int SampleCount(int value)
{
    if (value <= 1)
        return 0;
    if (value <= 3)
        return 2;
    if (value <= 7)
        return 4;
    return 8;
}

// The arguments are positional and mostly ints, so two swapped values still compile; check the
// order against this list when editing the table. Shadow projection and maximum LOD level are not
// parameters because the default levels share the same values for them.
QualitySetting MakeLevel(const char* name, int pixelLights, int shadows, int shadowResolution, int shadowCascades,
                         float shadowDistance, int blendWeights, int textureQuality, int anisotropic,
                         int antiAliasing, bool softParticles, bool softVegetation, int vSyncCount, float lodBias)
{
    QualitySetting level;
    level.name = name;
    level.pixelLightCount = pixelLights;
    level.shadows = shadows;
    level.shadowResolution = shadowResolution;
    level.shadowProjection = 1;
    level.shadowCascades = shadowCascades;
    level.shadowDistance = shadowDistance;
    level.blendWeights = blendWeights;
    level.textureQuality = textureQuality;
    level.anisotropicTextures = anisotropic;
    level.antiAliasing = antiAliasing;
    level.softParticles = softParticles;
    level.softVegetation = softVegetation;
    level.vSyncCount = vSyncCount;
    level.lodBias = lodBias;
    level.maximumLODLevel = 0;
    return level;
}
} // namespace

// Running this again on a clamped level changes nothing, since the outputs of OneTwoOrFour and
// SampleCount map to themselves. That lets one setter re-check the whole list without disturbing
// the other levels. The pixel light count, shadow distance and LOD bias have a lower bound but no
// upper one.
void QualitySetting::CheckConsistency()
{
    if (pixelLightCount < 0)
        pixelLightCount = 0;
    shadows = std::clamp(shadows, 0, 2);
    shadowResolution = std::clamp(shadowResolution, 0, 3);
    shadowProjection = std::clamp(shadowProjection, 0, 1);
    shadowCascades = OneTwoOrFour(shadowCascades);
    if (shadowDistance < 0.0f)
        shadowDistance = 0.0f;
    blendWeights = OneTwoOrFour(blendWeights);
    textureQuality = std::clamp(textureQuality, 0, 3);
    anisotropicTextures = std::clamp(anisotropicTextures, 0, 3);
    antiAliasing = SampleCount(antiAliasing);
    vSyncCount = std::clamp(vSyncCount, 0, 2);
    if (lodBias < 0.0f)
        lodBias = 0.0f;
    maximumLODLevel = std::clamp(maximumLODLevel, 0, 7);
}

// Index 0 does not point at a level yet, because the list starts empty; GetCurrent must wait until
// levels exist.
QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_CurrentQuality(0)
    , m_StrippedMaximumLODLevel(0)
{
}

QualitySettings::~QualitySettings()
{
}

// Replaces the list but leaves m_CurrentQuality alone, so the caller has to set or clamp the index
// afterwards.
void QualitySettings::InitializeDefaultLevels()
{
    m_QualitySettings.clear();
    m_QualitySettings.push_back(MakeLevel("Fastest", 0, 0, 0, 1, 15.0f, 1, 1, 0, 0, false, false, 0, 0.3f));
    m_QualitySettings.push_back(MakeLevel("Fast", 0, 0, 0, 1, 20.0f, 2, 0, 0, 0, false, false, 0, 0.4f));
    m_QualitySettings.push_back(MakeLevel("Simple", 1, 1, 0, 1, 20.0f, 2, 0, 1, 0, false, false, 0, 0.7f));
    m_QualitySettings.push_back(MakeLevel("Good", 2, 2, 1, 2, 40.0f, 2, 0, 1, 0, false, true, 1, 1.0f));
    m_QualitySettings.push_back(MakeLevel("Beautiful", 3, 2, 2, 2, 70.0f, 4, 0, 2, 2, true, true, 1, 1.5f));
    m_QualitySettings.push_back(MakeLevel("Fantastic", 4, 2, 2, 4, 150.0f, 4, 0, 2, 2, true, true, 1, 2.0f));
}

// Changes the data without applying it; neither the targets nor the stored preference are touched.
void QualitySettings::Reset()
{
    Super::Reset();
    InitializeDefaultLevels();
    m_CurrentQuality = kDefaultQualityLevel;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    // The list must be filled before the index is clamped: with no levels the upper bound below
    // would be -1, under the lower bound 0, which std::clamp does not allow.
    if (m_QualitySettings.empty())
        InitializeDefaultLevels();
    for (QualitySetting& level : m_QualitySettings)
        level.CheckConsistency();
    // With three levels an index of 5 becomes 2, the last one.
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, int(m_QualitySettings.size()) - 1);
}

void QualitySettings::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // A file without levels would leave no current level to apply.
    if (m_QualitySettings.empty())
        CheckConsistency();
    // The index read from the file serves as the fallback, so a preference set by an earlier run
    // wins over it.
    const int stored = PlayerPrefs::GetInt(kGraphicsQualityPreference, m_CurrentQuality);
    // The preference may have been written when the list was longer, so it is clamped before use.
    // The clamped value is not written back.
    m_CurrentQuality = std::clamp(stored, 0, int(m_QualitySettings.size()) - 1);
    // With no previous level and expensive changes off, loading never asks the screen for a new
    // surface.
    ApplySettings(-1, false);
}

void QualitySettings::SetCurrentIndex(int index, bool applyExpensiveChanges)
{
    if (m_QualitySettings.empty())
        return;
    // Taken before the index is overwritten, because ApplySettings needs the old level to tell
    // whether the surface has to be rebuilt.
    const int previous = m_CurrentQuality;
    m_CurrentQuality = std::clamp(index, 0, int(m_QualitySettings.size()) - 1);
    // The clamped index is stored, not the argument: with six levels, a request for 9 stores 5.
    PlayerPrefs::SetInt(kGraphicsQualityPreference, m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& level = GetCurrent();
    QualityTargets& targets = GetQualityTargets();
    targets.SetAnisotropicFiltering(level.anisotropicTextures);
    targets.SetMasterTextureLimit(level.textureQuality, true);
    if (targets.HasLODSelectionManager())
        targets.SetLODBias(level.lodBias);

    // A larger number means a coarser limit, so the larger of the two values wins while playing: a
    // level asking for 0 in a build stripped to 2 gets 2. Outside play the level's own value is
    // used.
    int maximumLOD = level.maximumLODLevel;
    // A build without the finer LOD levels never selects them.
    if (IsPlaying() && maximumLOD < m_StrippedMaximumLODLevel)
        maximumLOD = m_StrippedMaximumLODLevel;
    if (targets.HasLODSelectionManager())
        targets.SetMaximumLODLevel(maximumLOD);

    // The range test also turns away the -1 that stands for no previous level, before it can be
    // used as an index.
    if (applyExpensiveChanges && previousIndex >= 0 && previousIndex < int(m_QualitySettings.size()))
    {
        const QualitySetting& previous = m_QualitySettings[previousIndex];
        // Selecting the level that is already current compares it with itself, so it causes no
        // screen request.
        if (previous.antiAliasing != level.antiAliasing || previous.vSyncCount != level.vSyncCount)
            ApplyResolution();
    }
}

// Size, mode and refresh rate are passed back unchanged; the request itself is the point. Without
// a screen manager there is nothing to rebuild and the call does nothing.
void QualitySettings::ApplyResolution()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    screen->RequestResolution(screen->GetWidth(), screen->GetHeight(), screen->IsFullscreen(),
                              screen->GetCurrentResolution().refreshRate);
}

// Names keep the order of the levels, so a position in the result can be passed to
// SetCurrentIndex.
vector_labeled<std::string> QualitySettings::GetQualityNames() const
{
    vector_labeled<std::string> names;
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
    return names;
}

// The clamp must come first so that the targets never receive the raw value a setter has just
// stored.
void QualitySettings::ConsistencyThenApply()
{
    CheckConsistency();
    ApplySettings(-1, false);
}

void QualitySettings::ConsistencyThenResolution()
{
    CheckConsistency();
    ApplyResolution();
}

// The test compares the raw argument with the clamped value in the level. Passing 3 stores 2, so
// passing 3 again does not count as unchanged and applies the level once more.
void QualitySettings::SetBlendWeights(int value)
{
    if (m_QualitySettings.empty() || Current().blendWeights == value)
        return;
    Current().blendWeights = value;
    ConsistencyThenApply();
}

void QualitySettings::SetMaximumLODLevel(int value)
{
    if (m_QualitySettings.empty() || Current().maximumLODLevel == value)
        return;
    Current().maximumLODLevel = value;
    ConsistencyThenApply();
}

void QualitySettings::SetLODBias(float value)
{
    if (m_QualitySettings.empty() || Current().lodBias == value)
        return;
    Current().lodBias = value;
    ConsistencyThenApply();
}

// Goes to the screen rather than to ApplySettings, which hands no sample count to the targets. A
// value of 5 is stored as 4 by the consistency pass before the request is made.
void QualitySettings::SetAntiAliasing(int value)
{
    if (m_QualitySettings.empty() || Current().antiAliasing == value)
        return;
    Current().antiAliasing = value;
    ConsistencyThenResolution();
}

void QualitySettings::SetVSyncCount(int value)
{
    if (m_QualitySettings.empty() || Current().vSyncCount == value)
        return;
    Current().vSyncCount = value;
    ConsistencyThenResolution();
}

// Clamps on its own because no consistency pass follows; 3 is stored as 2.
void QualitySettings::SetShadowCascades(int value)
{
    if (m_QualitySettings.empty())
        return;
    Current().shadowCascades = OneTwoOrFour(value);
}

void QualitySettings::SetShadowProjection(int value)
{
    if (m_QualitySettings.empty())
        return;
    Current().shadowProjection = std::clamp(value, 0, 1);
}

void QualitySettings::SetShadowDistance(float value)
{
    if (m_QualitySettings.empty())
        return;
    Current().shadowDistance = value < 0.0f ? 0.0f : value;
}

void QualitySettings::SetPixelLightCount(int value)
{
    if (m_QualitySettings.empty())
        return;
    Current().pixelLightCount = value;
}

void QualitySettings::SetSoftVegetation(bool value)
{
    if (m_QualitySettings.empty())
        return;
    Current().softVegetation = value;
}

// Dereferences the slot without a test, so the manager must be loaded; code that may run earlier
// uses the pointer form.
QualitySettings& GetQualitySettings()
{
    return *static_cast<QualitySettings*>(GetManagerFromTable(kQualitySettingsIndex));
}

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerFromTable(kQualitySettingsIndex));
}
