/*
 * Checks how build settings turn a list of level paths and a data folder into level names,
 * indices, file names and class hashes. The fixture gives each test a new temporary folder as the
 * base directory and a new settings object. Tests usually create files with AddFiles, then Load
 * fills the list and runs PostLoad, and Resolve gathers the outputs of one path lookup. The
 * stored-form test fills the object from bytes instead, so it has to run PostLoad itself.
 */
#include "Support/ObjectBytes.h"
#include "PlayerTestContext.h"

#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/LevelFileNames.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace
{
// Build settings over a data folder of their own, holding the given files.
class BuildSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/orrex-build-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        m_DataFolder = folder;
        m_SavedBase = GetBaseDirectory();
        SetBaseDirectory(m_DataFolder);
        m_Settings = PlayerTestContext::Create<BuildSettings>();
    }
    void TearDown() override
    {
        Object::Destroy(m_Settings);
        // Restored before the deletion, so the base directory doesn't name a folder that is gone.
        SetBaseDirectory(m_SavedBase);
        DeleteFileOrDirectory(m_DataFolder);
    }

    void AddFiles(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            ASSERT_TRUE(WriteBytesToFile("x", 1, AppendPathComponent(m_DataFolder, name)));
    }
    void Load(std::initializer_list<const char*> levels)
    {
        for (const char* level : levels)
            m_Settings->levels.push_back(level);
        // Comes after the last level is appended, so that it sees the full list.
        m_Settings->PostLoad(1);
    }

    struct Paths
    {
        bool found;
        std::string level, sharedAssets;
        int index;
    };
    // The tests look up by name with index -1, or by index with an empty name. The index field
    // starts out unset, so the -1 expected for an unknown level has to come from the call itself.
    Paths Resolve(const std::string& name, int index)
    {
        Paths paths;
        paths.found = m_Settings->GetLevelAndAssetPaths(name, index, &paths.level, &paths.sharedAssets, &paths.index);
        return paths;
    }

    std::string m_DataFolder;
    std::string m_SavedBase;
    BuildSettings* m_Settings = nullptr;
};

TEST_F(BuildSettingsTest, ThreeLevelsLiveInMainDataAndTwoLevelFiles)
{
    AddFiles({"mainData", "level0", "level1"});
    Load({"Assets/Menu.level", "Assets/Game.level", "Assets/End.level"});
    ASSERT_EQ(3, m_Settings->GetLevelCount());

    struct Case
    {
        int index;
        const char* file;
        const char* sharedAssets;
    };
    const Case cases[] = {
        {0, "mainData", "sharedassets0.assets"},
        {1, "level0", "sharedassets1.assets"},
        {2, "level1", "sharedassets2.assets"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.file, m_Settings->GetLevelFileName(c.index));
        const Paths paths = Resolve("", c.index);
        EXPECT_TRUE(paths.found);
        EXPECT_EQ(c.file, paths.level);
        EXPECT_EQ(c.sharedAssets, paths.sharedAssets);
        EXPECT_EQ(c.index, paths.index);
    }
    EXPECT_EQ("", m_Settings->GetLevelFileName(3));
    EXPECT_EQ("", m_Settings->GetLevelFileName(-1));
}

TEST_F(BuildSettingsTest, ABuildWithoutLevelsStillHasLevelZero)
{
    AddFiles({"mainData"});
    Load({});
    EXPECT_EQ(1, m_Settings->GetLevelCount());
    EXPECT_EQ("mainData", m_Settings->GetLevelFileName(0));
    EXPECT_EQ("", m_Settings->GetLevelName(0));
    const Paths paths = Resolve("", 0);
    EXPECT_TRUE(paths.found);
    EXPECT_EQ("mainData", paths.level);
    EXPECT_EQ("sharedassets0.assets", paths.sharedAssets);
}

TEST_F(BuildSettingsTest, NamesAreTheLastComponentWithoutExtension)
{
    AddFiles({"mainData", "level0", "level1", "level2"});
    // The paths probe where the name is cut. The dots in v1.2 and Levels.old belong to folders and
    // must not be taken for an extension, and Intro has none at all. Menu and menu differ only in
    // case, so a lookup could match index 0 or 2.
    Load({"Assets/Scenes/Menu.level", "Assets/v1.2/Intro", "Other/menu.scene", "Assets/Levels.old/boss.level"});
    EXPECT_EQ("Menu", m_Settings->GetLevelName(0));
    EXPECT_EQ("Intro", m_Settings->GetLevelName(1));
    EXPECT_EQ("boss", m_Settings->GetLevelName(3));
    EXPECT_EQ("", m_Settings->GetLevelName(4));

    // The first match wins, ignoring case.
    EXPECT_EQ(0, m_Settings->GetLevelIndexByName("MENU"));
    EXPECT_EQ(1, m_Settings->GetLevelIndexByName("intro"));
    // The lookup compares bare names, so a name with its extension or its folder matches nothing.
    EXPECT_EQ(-1, m_Settings->GetLevelIndexByName("Intro.level"));
    EXPECT_EQ(-1, m_Settings->GetLevelIndexByName("Scenes/Menu"));

    const Paths paths = Resolve("BOSS", -1);
    EXPECT_TRUE(paths.found);
    EXPECT_EQ("level2", paths.level);
    EXPECT_EQ("sharedassets3.assets", paths.sharedAssets);
    EXPECT_EQ(3, paths.index);
}

TEST_F(BuildSettingsTest, UnknownLevelIsReportedWithItsIndex)
{
    // "level1" is missing from the data folder.
    AddFiles({"mainData", "level0"});
    Load({"A.level", "B.level", "C.level"});
    struct Case
    {
        const char* name;
        int index;
        const char* message;
    };
    // Three ways to fail: a name not in the list, an index past the three levels, and index 2,
    // which is in the list but has no file on disk.
    const Case cases[] = {
        {"Nowhere", -1, "Level 'Nowhere' (-1) couldn't be loaded"},
        {"", 7, "Level '' (7) couldn't be loaded"},
        {"", 2, "Level '' (2) couldn't be loaded"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Made anew for each case, so the count of one message covers this lookup alone.
        LogCapture log;
        const Paths paths = Resolve(c.name, c.index);
        EXPECT_FALSE(paths.found);
        EXPECT_EQ("", paths.level);
        EXPECT_EQ("", paths.sharedAssets);
        // The output is -1 even when 7 or 2 was asked for; the requested index appears only in the
        // message.
        EXPECT_EQ(-1, paths.index);
        ASSERT_EQ(1u, log.Count());
        const CapturedLogEntry entry = log.Entries()[0];
        EXPECT_EQ(std::string(c.message) +
                      " because it has not been added to the build settings.\nTo add a level to the build settings "
                      "use the menu File->Build Settings...",
                  entry.message);
        EXPECT_EQ("Runtime/Misc/Player", entry.file);
        EXPECT_EQ(kErrorMode, entry.mode);
    }
}

TEST_F(BuildSettingsTest, ClassHashesAndVersion)
{
    // The hashes are given out of id order and must still be found. Absent ids give 0, whether
    // they fall between the given ones, like 4, or above them, like 200.
    m_Settings->runtimeClassHashes = {{129, 0xAAAA0001u}, {1, 0x11u}, {47, 0x47u}};
    m_Settings->m_Version = "3.5.7f6";
    Load({"A.level"});
    EXPECT_EQ(0x11u, m_Settings->GetRuntimeClassHash(1));
    EXPECT_EQ(0x47u, m_Settings->GetRuntimeClassHash(47));
    EXPECT_EQ(0xAAAA0001u, m_Settings->GetRuntimeClassHash(129));
    EXPECT_EQ(0u, m_Settings->GetRuntimeClassHash(4));
    EXPECT_EQ(0u, m_Settings->GetRuntimeClassHash(200));
    EXPECT_EQ(0x03578006u, m_Settings->GetNumericVersion());
}

TEST_F(BuildSettingsTest, DefaultsOfANewBuild)
{
    EXPECT_TRUE(m_Settings->HasRenderTexture());
    EXPECT_TRUE(m_Settings->HasShadows());
    EXPECT_TRUE(m_Settings->EnableDynamicBatching());
    EXPECT_TRUE(m_Settings->IsDebugBuild());
    EXPECT_EQ("1.6.0", m_Settings->GetVersion());
}

TEST_F(BuildSettingsTest, ReadsItsStoredForm)
{
    // Numbers are four bytes, lowest byte first, and strings are padded with zeros to a multiple
    // of four: the 9 bytes of A/B.level take 12. The four one-byte switches fill four bytes
    // exactly, so the align after them adds nothing.
    const char* const hex = "02000000"                   // levels: 2
                            "09000000 412f422e 6c657665 6c000000" // "A/B.level"
                            "01000000 43000000"          // "C"
                            "01000100"                   // the four switches, then align
                            "07000000 332e352e 37663600" // m_Version "3.5.7f6"
                            "02000000 01000000 11000000 04000000 44000000"; // hashes (1, 0x11), (4, 0x44)
    const ObjectReadResult read = ReadObjectHex(*m_Settings, hex);
    ASSERT_FALSE(read.outOfBounds);
    EXPECT_EQ(FromHex(hex).size(), read.consumed);
    m_Settings->PostLoad(1);

    EXPECT_EQ(2, m_Settings->GetLevelCount());
    EXPECT_EQ("B", m_Settings->GetLevelName(0));
    EXPECT_EQ("C", m_Settings->GetLevelName(1));
    EXPECT_TRUE(m_Settings->HasRenderTexture());
    EXPECT_FALSE(m_Settings->HasShadows());
    EXPECT_TRUE(m_Settings->EnableDynamicBatching());
    EXPECT_FALSE(m_Settings->IsDebugBuild());
    EXPECT_EQ("3.5.7f6", m_Settings->GetVersion());
    EXPECT_EQ(0x44u, m_Settings->GetRuntimeClassHash(4));
    // Passing the text through FromHex and ToHex drops its spaces, so it can be compared with the
    // written form. PostLoad has run by now, so it must not change what gets stored.
    EXPECT_EQ(ToHex(FromHex(hex)), WriteObjectHex(*m_Settings));
}

TEST(LevelFileNames, StreamedLevelsAreNamedAfterTheLevel)
{
    EXPECT_EQ("BuildPlayer-Forest", GetStreamedLevelFileName("Forest"));
    EXPECT_EQ("BuildPlayer-Forest.sharedAssets", GetStreamedLevelSharedAssetsFileName("Forest"));
}
} // namespace
