/*
 * Checks that the application's folders, and the engine path queries built on them, follow one
 * sandbox root. Tests set that root or the environment it is derived from, then compare the
 * resulting paths as text. The root and the environment are shared by the whole process, so the
 * fixture sets the root again after each test and ScopedEnvironment restores the variables it
 * changed.
 */
#include "Platform/uikit/ApplicationFolders.h"

#include "Runtime/Core/Utilities/ApplicationPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Sets an environment variable for the scope and puts the old value back.
class ScopedEnvironment
{
public:
    // Keeps the name's pointer rather than a copy, so the name must outlive the object; the tests
    // pass literals. A null value unsets the variable.
    ScopedEnvironment(const char* name, const char* value) : m_Name(name)
    {
        const char* old = getenv(name);
        // Kept apart from the text, so that a variable that was set but empty is not unset on the
        // way out.
        m_HadValue = old != nullptr;
        if (m_HadValue)
            m_Old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_HadValue)
            setenv(m_Name, m_Old.c_str(), 1);
        else
            unsetenv(m_Name);
    }

private:
    const char* m_Name;
    bool m_HadValue;
    std::string m_Old;
};

class ApplicationFoldersTest : public testing::Test
{
protected:
    void TearDown() override { SetSandboxRoot(""); }
};
} // namespace

TEST_F(ApplicationFoldersTest, FoldersAreLaidOutUnderTheRoot)
{
    SetSandboxRoot("/sandbox/root/");
    // The trailing slash is dropped, so joined paths have no double one.
    EXPECT_EQ(GetSandboxRoot(), "/sandbox/root");
    EXPECT_EQ(GetApplicationContentsPath(), "/sandbox/root/Orrex.app");
    EXPECT_EQ(GetDocumentsFolder(), "/sandbox/root/Documents");
    EXPECT_EQ(GetLibraryDirectory(), "/sandbox/root/Library");
    EXPECT_EQ(GetCachesFolder(), "/sandbox/root/Library/Caches");
}

TEST_F(ApplicationFoldersTest, TheEnginesPathQueriesFollowTheInstalledFolders)
{
    // Puts default folders in place first, so that what follows is the work of
    // InstallApplicationFolders.
    SetApplicationFolders(ApplicationFolders());
    InstallApplicationFolders();
    EXPECT_EQ(GetDataFolder(), GetApplicationContentsPath() + "/Data");
    // The folders are installed once, yet the queries follow each later change of root, so the
    // paths cannot be fixed at installation.
    SetSandboxRoot("/sandbox/one");
    EXPECT_EQ(GetDataFolder(), "/sandbox/one/Orrex.app/Data");
    EXPECT_EQ(GetStreamingAssetsPath(), "/sandbox/one/Orrex.app/Data/Raw");
    SetSandboxRoot("/sandbox/two");
    EXPECT_EQ(GetDataFolder(), "/sandbox/two/Orrex.app/Data");
}

TEST_F(ApplicationFoldersTest, DefaultRootIsTheUsersDataFolder)
{
    struct Case
    {
        const char* name;
        const char* dataHome;
        const char* expected;
    } cases[] = {
        {"XDG data home", "/xdg/data", "/xdg/data/orrex"},
        {"no XDG data home", nullptr, "/home/player/.local/share/orrex"},
        {"relative XDG data home is ignored", "rel/data", "/home/player/.local/share/orrex"},
    };
    ScopedEnvironment home("HOME", "/home/player");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lives for one turn of the loop, so each case starts from the variable's own value.
        ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(GetDefaultSandboxRoot(), c.expected);
        SetSandboxRoot("");
        EXPECT_EQ(GetSandboxRoot(), c.expected);
    }
}

TEST_F(ApplicationFoldersTest, RootIsMadeAbsolute)
{
    ScopedEnvironment home("HOME", "/home/player");
    SetSandboxRoot("~");
    EXPECT_EQ(GetSandboxRoot(), "/home/player");
    SetSandboxRoot("~/games/orrex");
    EXPECT_EQ(GetSandboxRoot(), "/home/player/games/orrex");

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    SetSandboxRoot("relative/root");
    // A relative root is joined to the working directory the test runs in.
    EXPECT_EQ(GetSandboxRoot(), std::string(cwd) + "/relative/root");
}
