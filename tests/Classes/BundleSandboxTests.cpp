// Two bundles of different product names played on one home: each keeps its
// own preferences and documents, even when one deletes all its keys, while
// the game's identifier keeps the folders every earlier run used.
#include "PlayerSubprocess.h"
#include "Support/TestPaths.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
namespace fs = std::filesystem;

// mainData of one probe: the managers a start needs and an object with the
// probe, told its own name and the other's.
std::string Description(const std::string& product, const std::string& own, const std::string& other, bool deleteAll)
{
    return R"({"files": [{"name": "mainData", "objects": [
      {"class": "PlayerSettings", "localID": 1, "fields": {"productName": ")" + product + R"(", "companyName": "Orrex Tests"}},
      {"class": "InputManager", "localID": 2},
      {"class": "MonoManager", "localID": 6, "fields": {"m_Scripts": [{"localID": 20}],
        "m_AssemblyNames": ["OrrexEngine.dll", "SandboxProbe.dll"]}},
      {"class": "RenderManager", "localID": 7},
      {"class": "BuildSettings", "localID": 12, "fields": {"levels": ["Assets/Probe.level"]}},
      {"class": "QualitySettings", "localID": 14},
      {"class": "MonoScript", "localID": 20, "fields": {"m_Name": "SandboxProbe", "m_ClassName": "SandboxProbe",
        "m_AssemblyName": "SandboxProbe.dll"}},
      {"class": "GameObject", "localID": 100, "fields": {"m_Name": "Probe", "m_IsActive": 1, "m_Component": [
        {"first": "Transform", "second": {"localID": 101}}, {"first": "MonoBehaviour", "second": {"localID": 102}}]}},
      {"class": "Transform", "localID": 101, "fields": {"m_GameObject": {"localID": 100}}},
      {"class": "MonoBehaviour", "localID": 102, "fields": {"m_GameObject": {"localID": 100}, "m_Script": {"localID": 20},
        "own": ")" + own + R"(", "other": ")" + other + R"(", "deleteAll": )" + (deleteAll ? "1" : "0") + R"(}}
    ]}]})";
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A bundle folder built by the data tool, with the engine's and the probe's
// assemblies and the built-in resources.
void MakeBundle(const fs::path& bundle, const std::string& description)
{
    fs::create_directories(bundle / "Data/Managed");
    fs::copy_file(fs::path(TestPath(ORREX_MANAGED_DIR)) / "OrrexEngine.dll", bundle / "Data/Managed/OrrexEngine.dll");
    fs::copy_file(TestPath(ORREX_PROBE_ASSEMBLY), bundle / "Data/Managed/SandboxProbe.dll");
    fs::copy_file(fs::path(TestPath(ORREX_SAMPLE_BUNDLE_DIR)) / "Data/orrex default resources",
                  bundle / "Data/orrex default resources");
    std::ofstream(bundle / "probe.json") << description;
    const std::string command = "'" + std::string(TestPath(ORREX_DATA_TOOL_PATH)) + "' build '" +
                                (bundle / "probe.json").string() + "' '" + (bundle / "Data").string() +
                                "' --managed '" + (bundle / "Data/Managed").string() + "' > '" +
                                (bundle / "build.log").string() + "' 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << ReadText(bundle / "build.log");
}
} // namespace

TEST(BundleSandbox, TwoBundlesOnOneHomeNeitherSeeTheOthersKeysNorFiles)
{
    TemporaryFolder folder;
    const fs::path root(folder.Path());
    ASSERT_NO_FATAL_FAILURE(MakeBundle(root / "first", Description("Probe One", "first", "second", false)));
    ASSERT_NO_FATAL_FAILURE(MakeBundle(root / "second", Description("Probe Two", "second", "first", true)));
    EXPECT_EQ("com.orrex-tests.probe-one\n", ReadText(root / "first/Data/bundleIdentifier"));

    const std::string home = (root / "home").string();
    auto play = [&](const char* bundle) {
        return RunPlayerInFolder(TestPath(ORREX_PLAYER_PATH), home,
                                 "--bundle '" + (root / bundle).string() + "' --frames 3 --frame-time 0.05");
    };
    const PlayerRun first = play("first");
    ASSERT_EQ(0, first.status) << first.output;
    EXPECT_NE(first.output.find("SandboxProbe first: runs before 0, file none; second's key unseen, its file unseen"),
              std::string::npos)
        << first.output;

    // It deletes all its keys before it looks.
    const PlayerRun second = play("second");
    ASSERT_EQ(0, second.status) << second.output;
    EXPECT_NE(second.output.find("SandboxProbe second: runs before 0, file none; first's key unseen, its file unseen"),
              std::string::npos)
        << second.output;

    const PlayerRun again = play("first");
    ASSERT_EQ(0, again.status) << again.output;
    EXPECT_NE(again.output.find("SandboxProbe first: runs before 1, file run 1; second's key unseen, its file unseen"),
              std::string::npos)
        << again.output;

    const fs::path sandboxes = root / "home/orrex/Applications";
    EXPECT_TRUE(fs::exists(sandboxes / "com.orrex-tests.probe-one/Library/Preferences/com.orrex-tests.probe-one.prefs"));
    EXPECT_EQ("run 2", ReadText(sandboxes / "com.orrex-tests.probe-one/Documents/first.txt"));
    EXPECT_EQ("run 1", ReadText(sandboxes / "com.orrex-tests.probe-two/Documents/second.txt"));
    EXPECT_FALSE(fs::exists(root / "home/orrex/Documents")) << "the player's own folders are the game's";
    EXPECT_FALSE(fs::exists(root / "home/orrex/Library/Preferences"));
}

// The game's description gives the player's own identifier, so its progress
// and preferences stay where every earlier build kept them.
TEST(BundleSandbox, TheGameKeepsThePlayersOwnFolders)
{
    EXPECT_EQ("com.orrex.player\n", ReadText(fs::path(TestPath(ORREX_GAME_BUNDLE_DIR)) / "Data/bundleIdentifier"));
}
