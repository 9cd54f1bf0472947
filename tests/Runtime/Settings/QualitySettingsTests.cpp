/*
 * Follows quality levels from stored bytes or defaults, through range checks and the player's
 * preference, to the values handed to the quality targets and the screen. Loading is a fixed
 * sequence: read or Reset, then CheckConsistency, then PostLoad. Texture and LOD values reach the
 * recording targets at once, while a surface rebuild is only requested and shows in the recording
 * screen after its Update. Preferences, targets, screen manager and the playing flag are global,
 * so the fixture installs its own before the manager is created and takes them away afterwards.
 */
#include "Support/ObjectBytes.h"
#include "PlayerTestContext.h"
#include "RecordingScreenManager.h"

#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Settings/QualityTargets.h"
#include "Runtime/Core/Utilities/Directories.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Sets one int field, found by its serialized name, through the class's
// transfer routine, as a read of a file would.
struct IntFieldSetter
{
    // Matched against the serialized name, not the member name, so a renamed stored field makes
    // the setter silently match nothing.
    const char* field;
    int value;

    // For an int the compiler prefers this overload to the template below; other types cannot bind
    // to int& and go to the template.
    void Transfer(int& target, const char* name, int = 0)
    {
        // Compares the text. The two pointers come from different places and need not be equal
        // even for the same name.
        if (std::string(name) == field)
            target = value;
    }
    // Swallows the fields that are not ints. A container that arrives here is not entered, so ints
    // inside its elements stay untouched.
    template<class T>
    void Transfer(T&, const char*, int = 0)
    {
    }
    void SetVersion(int) {}
};

// Quality settings with preferences in a sandbox of their own, a recording
// screen of 1024 x 768 and recording targets with a LOD selection manager.
class QualitySettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place. The folder name is
        // only valid after the call, hence the copy into m_Root below it.
        char folder[] = "/tmp/orrex-quality-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_Root = folder;
        SetSandboxRoot(m_Root);
        // Has to follow SetSandboxRoot, so that the preferences are those of the new, empty folder
        // and not what an earlier test left in memory.
        PlayerPrefs::Reload();

        // The fixture keeps a plain pointer for its checks and never deletes it; the installed
        // manager is given up through ReleaseScreenManager.
        m_Screen = ORREX_NEW(RecordingScreenManager, kMemDefault)();
        m_Screen->SetScreenSize(1024, 768);
        InstallScreenManager(m_Screen);
        m_Targets.hasLODSelectionManager = true;
        // In place before any load, since loading applies the current level to the targets.
        SetQualityTargets(&m_Targets);
        m_Quality = PlayerTestContext::Create<QualitySettings>();
    }
    void TearDown() override
    {
        Object::Destroy(m_Quality);
        // m_Targets is a member of the fixture and dies with it, so the global pointer to it must
        // be cleared first.
        SetQualityTargets(nullptr);
        ReleaseScreenManager();
        // StrippedLODLevelsAreNeverSelectedWhilePlaying switches this off.
        SetIsPlaying(true);
        PlayerPrefs::Reload();
        SetSandboxRoot("");
        DeleteFileOrDirectory(m_Root);
    }

    // A manager as loading leaves it: the defaults, the stored current level.
    void LoadDefaults(int storedCurrent)
    {
        // Reset also sets the current level, to 3, so the stored index can only be put in after
        // it.
        m_Quality->Reset();
        SetStoredCurrent(storedCurrent);
        // Clamps the index before PostLoad uses it to apply a level.
        m_Quality->CheckConsistency();
        m_Quality->PostLoad(1);
    }
    void SetStoredCurrent(int index)
    {
        // Goes through the transfer routine because the index has to change without the side
        // effects of SetCurrentIndex, which stores the preference and applies the level.
        IntFieldSetter stored{"m_CurrentQuality", index};
        m_Quality->Transfer(stored);
    }

    std::string m_Root;
    RecordingScreenManager* m_Screen = nullptr;
    RecordingQualityTargets m_Targets;
    QualitySettings* m_Quality = nullptr;
};

TEST_F(QualitySettingsTest, AFileWithoutLevelsGetsTheSixDefaults)
{
    // m_CurrentQuality 4, no levels, m_StrippedMaximumLODLevel 0.
    ASSERT_FALSE(ReadObjectHex(*m_Quality, "04000000 00000000 00000000").outOfBounds);
    // The stored 4 is still the current level afterwards, so the six defaults must be in place
    // before the index is clamped; against an empty list it would be lost.
    m_Quality->CheckConsistency();
    m_Quality->PostLoad(1);
    const std::vector<std::string> expected = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    const vector_labeled<std::string> names = m_Quality->GetQualityNames();
    EXPECT_EQ(expected, std::vector<std::string>(names.begin(), names.end()));
    // No preference: the stored current level stays, and is applied.
    EXPECT_EQ(4, m_Quality->GetCurrentIndex());
    // These are the values of level 4, Beautiful, which shows that loading applied the level and
    // did not just select it.
    EXPECT_EQ(2, m_Targets.anisotropicFiltering);
    EXPECT_EQ(0, m_Targets.masterTextureLimit);
    EXPECT_TRUE(m_Targets.textureReloadRequested);
    EXPECT_EQ(1.5f, m_Targets.lodBias);
    EXPECT_EQ(0, m_Targets.maximumLODLevel);
    // Loading reads the preference, it does not write it.
    EXPECT_EQ(-1, PlayerPrefs::GetInt(kGraphicsQualityPreference, -1));
    EXPECT_TRUE(m_Screen->changes.empty());
}

TEST_F(QualitySettingsTest, ReadsALevelInItsStoredForm)
{
    // 76 bytes in all. The name takes 4 bytes of length, 3 characters and 1 of padding; the two
    // bools share one 4-byte word with 2 bytes of padding. Neighbouring numbers differ, so swapped
    // fields are noticed.
    const char* const hex = "01000000"          // m_CurrentQuality
                            "01000000"          // one level
                            "03000000 4c6f7700" // name "Low"
                            "01000000 02000000 03000000 01000000 04000000" // pixel lights ... cascades
                            "0000a040"          // shadowDistance 5
                            "04000000 02000000 03000000 08000000" // blend weights ... anti-aliasing
                            "01000000"          // softParticles, softVegetation, align
                            "02000000 0000003f 07000000" // vSyncCount, lodBias 0.5, maximumLODLevel
                            "01000000";         // m_StrippedMaximumLODLevel
    const ObjectReadResult read = ReadObjectHex(*m_Quality, hex);
    ASSERT_FALSE(read.outOfBounds);
    EXPECT_EQ(FromHex(hex).size(), read.consumed);
    // Fatal, because the first level is referenced next.
    ASSERT_EQ(1u, m_Quality->GetLevels().size());
    const QualitySetting& level = m_Quality->GetLevels()[0];
    EXPECT_EQ("Low", level.name);
    EXPECT_EQ(1, level.pixelLightCount);
    EXPECT_EQ(2, level.shadows);
    EXPECT_EQ(3, level.shadowResolution);
    EXPECT_EQ(1, level.shadowProjection);
    EXPECT_EQ(4, level.shadowCascades);
    EXPECT_EQ(5.0f, level.shadowDistance);
    EXPECT_EQ(4, level.blendWeights);
    EXPECT_EQ(2, level.textureQuality);
    EXPECT_EQ(3, level.anisotropicTextures);
    EXPECT_EQ(8, level.antiAliasing);
    EXPECT_TRUE(level.softParticles);
    EXPECT_FALSE(level.softVegetation);
    EXPECT_EQ(2, level.vSyncCount);
    EXPECT_EQ(0.5f, level.lodBias);
    EXPECT_EQ(7, level.maximumLODLevel);
    EXPECT_EQ(1, m_Quality->GetStrippedMaximumLODLevel());
    // Must come before CheckConsistency, which changes the current level from 1 to 0 and so the
    // first bytes written.
    EXPECT_EQ(ToHex(FromHex(hex)), WriteObjectHex(*m_Quality));

    // Only level 0 exists: the stored current level 1 is clamped.
    m_Quality->CheckConsistency();
    EXPECT_EQ(0, m_Quality->GetCurrentIndex());
}

TEST_F(QualitySettingsTest, DefaultLevelsSurviveAWriteAndRead)
{
    m_Quality->Reset();
    const std::vector<uint8_t> bytes = WriteObjectBytes(*m_Quality);
    // A second object that starts without the first one's state, so what it holds afterwards came
    // from the bytes.
    QualitySettings* copy = PlayerTestContext::Create<QualitySettings>();
    const ObjectReadResult read = ReadObjectBytes(*copy, bytes);
    EXPECT_FALSE(read.outOfBounds);
    EXPECT_EQ(bytes.size(), read.consumed);
    EXPECT_EQ(3, copy->GetCurrentIndex());
    ASSERT_EQ(6u, copy->GetLevels().size());
    // Writing the copy again compares all the stored fields of all six levels at once, without
    // naming them.
    EXPECT_EQ(bytes, WriteObjectBytes(*copy));
    // TearDown knows only m_Quality, so this object is destroyed here.
    Object::Destroy(copy);
}

TEST_F(QualitySettingsTest, DefaultLevelsHoldTheirTable)
{
    m_Quality->Reset();
    EXPECT_EQ(3, m_Quality->GetCurrentIndex());
    const QualitySettings::QualitySettingsVector& levels = m_Quality->GetLevels();
    ASSERT_EQ(6u, levels.size());
    const QualitySetting& fastest = levels[0];
    EXPECT_EQ(15.0f, fastest.shadowDistance);
    EXPECT_EQ(1, fastest.textureQuality);
    EXPECT_EQ(0.3f, fastest.lodBias);
    const QualitySetting& fantastic = levels[5];
    EXPECT_EQ(4, fantastic.pixelLightCount);
    EXPECT_EQ(4, fantastic.shadowCascades);
    EXPECT_EQ(150.0f, fantastic.shadowDistance);
    EXPECT_EQ(2, fantastic.antiAliasing);
    EXPECT_TRUE(fantastic.softParticles);
    EXPECT_EQ(2.0f, fantastic.lodBias);
    for (const QualitySetting& level : levels)
    {
        SCOPED_TRACE(level.name);
        // The levels are const and the original is needed for comparison, so the check runs on a
        // copy.
        QualitySetting checked = level;
        checked.CheckConsistency();
        // Cascades, blend weights and anti-aliasing accept only certain steps, not a plain range.
        // A default between two steps would be changed on load, and these comparisons would catch
        // it.
        EXPECT_EQ(level.shadowCascades, checked.shadowCascades);
        EXPECT_EQ(level.blendWeights, checked.blendWeights);
        EXPECT_EQ(level.antiAliasing, checked.antiAliasing);
        EXPECT_EQ(1, level.shadowProjection);
        EXPECT_EQ(0, level.maximumLODLevel);
    }
}

TEST_F(QualitySettingsTest, ThePreferenceChoosesTheLevelAtLoad)
{
    // The file says 4 and the preference says 1: the preference wins.
    PlayerPrefs::SetInt(kGraphicsQualityPreference, 1);
    LoadDefaults(4);
    EXPECT_EQ(1, m_Quality->GetCurrentIndex());
    // A preference is clamped like a stored index, so 99 ends at 5, the last of six levels.
    PlayerPrefs::SetInt(kGraphicsQualityPreference, 99);
    LoadDefaults(4);
    EXPECT_EQ(5, m_Quality->GetCurrentIndex());
}

TEST_F(QualitySettingsTest, LevelBeyondTheLastIsClampedAndRemembered)
{
    LoadDefaults(3);
    m_Quality->SetCurrentIndex(10, false);
    EXPECT_EQ(5, m_Quality->GetCurrentIndex());
    // The clamped 5 is stored, not the requested 10. The fallback of -1 tells a missing preference
    // from a real level.
    EXPECT_EQ(5, PlayerPrefs::GetInt(kGraphicsQualityPreference, -1));
    // Update carries out pending requests. The new level has another anti-aliasing value, but
    // false as the second argument leaves that expensive change out, so nothing is pending.
    m_Screen->Update();
    EXPECT_TRUE(m_Screen->changes.empty());

    m_Quality->SetCurrentIndex(-3, false);
    EXPECT_EQ(0, m_Quality->GetCurrentIndex());
    // Level 0 has textureQuality 1, which arrives as the texture limit: the low end is clamped and
    // applied too.
    EXPECT_EQ(1, m_Targets.masterTextureLimit);
}

TEST_F(QualitySettingsTest, AntiAliasingChangeRebuildsTheSurfaceAtItsSize)
{
    LoadDefaults(3);
    m_Quality->SetCurrentIndex(m_Quality->GetCurrentIndex() + 1, true);
    EXPECT_EQ("Beautiful", m_Quality->GetCurrent().name);
    EXPECT_EQ(2, m_Quality->GetCurrent().antiAliasing);
    // With true the rebuild is requested, but it waits for the screen manager's Update.
    EXPECT_TRUE(m_Screen->changes.empty());
    m_Screen->Update();
    // Size and windowed state are those set up by the fixture and 60 is the recorder's refresh
    // rate: the surface is rebuilt as it was, only with new anti-aliasing.
    EXPECT_EQ(std::vector<RecordingScreenManager::Change>({{1024, 768, false, 60}}), m_Screen->changes);

    // Fantastic differs from Beautiful in neither, and cheap changes never rebuild.
    m_Quality->SetCurrentIndex(5, true);
    m_Quality->SetCurrentIndex(0, false);
    m_Screen->Update();
    // The list is never cleared, so 1 means that the two switches above added nothing.
    EXPECT_EQ(1u, m_Screen->changes.size());
}

TEST_F(QualitySettingsTest, SettersApplyTheConsistencyRules)
{
    LoadDefaults(3);
    // 3 is not a valid sample count and falls to 2. That differs from the loaded level, so one
    // rebuild follows; unlike SetCurrentIndex, this setter needs no flag for it.
    m_Quality->SetAntiAliasing(3);
    EXPECT_EQ(2, m_Quality->GetCurrent().antiAliasing);
    m_Screen->Update();
    EXPECT_EQ(1u, m_Screen->changes.size());
    // The same value again is no change.
    m_Quality->SetAntiAliasing(2);
    m_Screen->Update();
    EXPECT_EQ(1u, m_Screen->changes.size());

    // Values between steps go down to the next lower one, 3 to 2, and values past the end to the
    // highest, 9 to 4.
    m_Quality->SetShadowCascades(3);
    EXPECT_EQ(2, m_Quality->GetCurrent().shadowCascades);
    m_Quality->SetShadowCascades(9);
    EXPECT_EQ(4, m_Quality->GetCurrent().shadowCascades);
    m_Quality->SetLODBias(-1.0f);
    EXPECT_EQ(0.0f, m_Quality->GetCurrent().lodBias);
    EXPECT_EQ(0.0f, m_Targets.lodBias);
    m_Quality->SetBlendWeights(3);
    EXPECT_EQ(2, m_Quality->GetCurrent().blendWeights);
    m_Quality->SetVSyncCount(5);
    EXPECT_EQ(2, m_Quality->GetCurrent().vSyncCount);
    m_Quality->SetShadowProjection(-4);
    EXPECT_EQ(0, m_Quality->GetCurrent().shadowProjection);
    m_Quality->SetShadowDistance(-2.0f);
    EXPECT_EQ(0.0f, m_Quality->GetShadowDistance());
    // The light count is stored as given: -2 stays -2 here, while CheckConsistency turns a
    // negative count into 0.
    m_Quality->SetPixelLightCount(-2);
    EXPECT_EQ(-2, m_Quality->GetCurrent().pixelLightCount);
    m_Quality->SetMaximumLODLevel(3);
    EXPECT_EQ(3, m_Targets.maximumLODLevel);
}

TEST_F(QualitySettingsTest, ConsistencyBringsEveryFieldIntoRange)
{
    struct Case
    {
        const char* name;
        // A pointer to member lets one table cover all the int fields. The two float fields have
        // another type and are checked after the loop.
        int QualitySetting::*field;
        int value, expected;
    };
    // Two kinds of rule are mixed here. Plain ranges clamp to the nearer end, such as vsync 3 to
    // 2. Stepped fields take the largest allowed value not above the input, such as anti-aliasing
    // 7 to 4 and 1 to 0; cascades and blend weights have 1 as their lowest step.
    const Case cases[] = {
        {"pixel lights below 0", &QualitySetting::pixelLightCount, -1, 0},
        {"shadows above 2", &QualitySetting::shadows, 3, 2},
        {"shadow resolution below 0", &QualitySetting::shadowResolution, -1, 0},
        {"shadow resolution above 3", &QualitySetting::shadowResolution, 4, 3},
        {"cascades 0", &QualitySetting::shadowCascades, 0, 1},
        {"cascades 3", &QualitySetting::shadowCascades, 3, 2},
        {"cascades 6", &QualitySetting::shadowCascades, 6, 4},
        {"blend weights 0", &QualitySetting::blendWeights, 0, 1},
        {"blend weights 3", &QualitySetting::blendWeights, 3, 2},
        {"blend weights 5", &QualitySetting::blendWeights, 5, 4},
        {"texture quality 4", &QualitySetting::textureQuality, 4, 3},
        {"anisotropic -1", &QualitySetting::anisotropicTextures, -1, 0},
        {"anti-aliasing 1", &QualitySetting::antiAliasing, 1, 0},
        {"anti-aliasing 3", &QualitySetting::antiAliasing, 3, 2},
        {"anti-aliasing 7", &QualitySetting::antiAliasing, 7, 4},
        {"anti-aliasing 9", &QualitySetting::antiAliasing, 9, 8},
        {"vsync 3", &QualitySetting::vSyncCount, 3, 2},
        {"maximum LOD 8", &QualitySetting::maximumLODLevel, 8, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Quality->Reset();
        QualitySetting level = m_Quality->GetLevels()[3];
        // Parsed as level.*(c.field), since the dot binds tighter than the member pointer
        // operator.
        level.*c.field = c.value;
        level.CheckConsistency();
        EXPECT_EQ(c.expected, level.*c.field);
    }
    QualitySetting level = m_Quality->GetLevels()[3];
    level.shadowDistance = -5.0f;
    level.lodBias = -1.0f;
    level.CheckConsistency();
    EXPECT_EQ(0.0f, level.shadowDistance);
    EXPECT_EQ(0.0f, level.lodBias);

    // Twelve is past the last of the six default levels, so the manager's own check brings the
    // index to 5.
    SetStoredCurrent(12);
    m_Quality->CheckConsistency();
    EXPECT_EQ(5, m_Quality->GetCurrentIndex());
}

TEST_F(QualitySettingsTest, StrippedLODLevelsAreNeverSelectedWhilePlaying)
{
    IntFieldSetter stripped{"m_StrippedMaximumLODLevel", 1};
    LoadDefaults(3);
    // After LoadDefaults, so its Reset cannot undo the value. The transfer only writes the field,
    // hence the explicit ApplySettings below.
    m_Quality->Transfer(stripped);
    ASSERT_EQ(1, m_Quality->GetStrippedMaximumLODLevel());
    m_Quality->ApplySettings(-1, false);
    // The default levels have a maximumLODLevel of 0. While playing it is raised to the stripped
    // level, 1, because finer LODs are no longer there; outside play the level's own 0 is used.
    EXPECT_EQ(1, m_Targets.maximumLODLevel);
    SetIsPlaying(false);
    m_Quality->ApplySettings(-1, false);
    EXPECT_EQ(0, m_Targets.maximumLODLevel);
}

TEST_F(QualitySettingsTest, WithoutALODManagerOnlyTexturesAreSet)
{
    // Has to be set before loading, because loading is what applies the level.
    m_Targets.hasLODSelectionManager = false;
    LoadDefaults(0);
    EXPECT_EQ(1, m_Targets.masterTextureLimit);
    // Level 0 has a LOD bias of 0.3, so -1 here and below means that no LOD value was handed over.
    EXPECT_EQ(-1.0f, m_Targets.lodBias);
    EXPECT_EQ(-1, m_Targets.maximumLODLevel);
}
} // namespace
