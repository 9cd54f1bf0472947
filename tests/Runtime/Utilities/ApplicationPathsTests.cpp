/*
 * Checks the application folder getters against a sandbox root inside a temporary folder. The
 * fixture points the root at a path that does not exist yet, so a test can tell getters that
 * create folders from those that only build a path.
 */
#include "Runtime/Utilities/ApplicationPaths.h"

#include "Platform/uikit/ApplicationFolders.h"
#include "tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
class ApplicationPathsTest : public testing::Test
{
protected:
    void SetUp() override { SetSandboxRoot(m_Root / "sandbox"); }
    void TearDown() override { SetSandboxRoot(""); }

    TemporaryFolder m_Root;
};
} // namespace

TEST_F(ApplicationPathsTest, DataFoldersLiveInTheBundle)
{
    std::string bundle = m_Root / "sandbox/Orrex.app";
    EXPECT_EQ(GetDataFolder(), bundle + "/Data");
    EXPECT_EQ(GetStreamingAssetsPath(), bundle + "/Data/Raw");
    // Querying the read-only folders creates nothing.
    EXPECT_FALSE(fs::exists(m_Root / "sandbox"));
}

TEST_F(ApplicationPathsTest, WritableFoldersAreCreatedInsideTheSandbox)
{
    // The getters run before the directory checks because the calls themselves create the folders
    // those checks look for.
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
    // A regular file cannot hold subfolders, so creating Documents or Library/Caches beneath it
    // fails whatever the user's permissions.
    m_Root.Write("blocked", "a file where the sandbox should be");
    SetSandboxRoot(m_Root / "blocked");
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(GetTemporaryCachePath(), "");
}
