/*
 * Installs folder providers that point into a temporary root and checks the paths built from them.
 * The data folders are only named, while asking for a writable folder also creates it, and a
 * folder that cannot be made or has no provider gives an empty string. The providers read one
 * global root, which the fixture sets before each test.
 */
#include "Runtime/Core/Utilities/ApplicationPaths.h"

#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// The folders a platform would install, under a temporary root.
std::string g_Root;
// The providers take no arguments and are installed by address, so the root reaches them through
// the global.
std::string Contents()
{
    return g_Root + "/App.app";
}
std::string Documents()
{
    return g_Root + "/Documents";
}
std::string Caches()
{
    return g_Root + "/Library/Caches";
}

class ApplicationPathsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The sandbox folder itself is not created here, which lets tests tell whether a query
        // made anything on disk.
        g_Root = m_Root / "sandbox";
        ApplicationFolders folders;
        folders.contentsPath = &Contents;
        folders.documentsFolder = &Documents;
        folders.cachesFolder = &Caches;
        SetApplicationFolders(folders);
    }
    // The installed folders are process-wide, so they are cleared to keep later tests from seeing
    // this root.
    void TearDown() override { SetApplicationFolders(ApplicationFolders()); }

    TemporaryFolder m_Root;
};
} // namespace

TEST_F(ApplicationPathsTest, DataFoldersLiveInTheBundle)
{
    std::string bundle = m_Root / "sandbox/App.app";
    EXPECT_EQ(GetDataFolder(), bundle + "/Data");
    EXPECT_EQ(GetStreamingAssetsPath(), bundle + "/Data/Raw");
    // Querying the read-only folders creates nothing.
    EXPECT_FALSE(fs::exists(m_Root / "sandbox"));
}

// The walk at the end uses rfind with position 0, which matches only at the start of the string,
// as a prefix test.
TEST_F(ApplicationPathsTest, WritableFoldersAreCreatedInsideTheSandbox)
{
    EXPECT_EQ(GetPersistentDataPath(), m_Root / "sandbox/Documents");
    EXPECT_EQ(GetTemporaryCachePath(), m_Root / "sandbox/Library/Caches");
    EXPECT_TRUE(fs::is_directory(m_Root / "sandbox/Documents"));
    EXPECT_TRUE(fs::is_directory(m_Root / "sandbox/Library/Caches"));

    // Everything made lies under the root.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_Root.Path()))
        EXPECT_EQ(entry.path().string().rfind(m_Root / "sandbox", 0), 0u) << entry.path();
}

TEST_F(ApplicationPathsTest, UncreatableFolderGivesEmptyPath)
{
    m_Root.Write("blocked", "a file where the sandbox should be");
    // Changing the global redirects the providers already installed. A plain file now stands where
    // a parent folder is needed, so creation must fail.
    g_Root = m_Root / "blocked";
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetTemporaryCachePath(), "");
}

TEST_F(ApplicationPathsTest, WithoutInstalledFoldersEveryPathIsEmpty)
{
    // Replaces what SetUp installed with an empty set of providers.
    SetApplicationFolders(ApplicationFolders());
    EXPECT_EQ(GetDataFolder(), "");
    EXPECT_EQ(GetStreamingAssetsPath(), "");
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetTemporaryCachePath(), "");
    EXPECT_FALSE(fs::exists(m_Root / "sandbox"));
}
