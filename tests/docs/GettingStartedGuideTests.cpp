// docs/getting-started.md followed literally: every ```sh block of the guide,
// in order, is one script run by bash in an empty folder, with ORREX naming
// a clone whose build folder is this build. The bundle it makes must play:
// frame 60 shows more than the clear colour, and the log holds the script's
// ray and button lines. A second level made as the guide's table says then
// loads, the file misnamed is refused, and the stale assembly record and the
// mistyped field and class the guide shows give the lines it shows. A
// script's exception names its file and line, and another build's image is
// refused with the line the guide shows until its command is run.
#include "PNGFile.h"
#include "Support/TestPaths.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>

namespace
{
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines inside each ```sh fence, fences left out.
std::string ShellBlocks(const std::string& guide)
{
    std::istringstream lines(guide);
    std::string script;
    bool inside = false;
    for (std::string line; std::getline(lines, line);)
    {
        if (!inside && line == "```sh")
            inside = true;
        else if (inside && line == "```")
            inside = false;
        else if (inside)
            script += line + "\n";
    }
    return script;
}
} // namespace

TEST(GettingStartedGuide, ItsCommandsMakeABundleThatPlaysTheScene)
{
    const std::string script = ShellBlocks(ReadText(TestPath(ORREX_GUIDE)));
    ASSERT_NE(script.find("orrex-data\" build"), std::string::npos) << script;
    ASSERT_NE(script.find("orrex-player\""), std::string::npos) << script;

    TemporaryFolder folder;
    namespace fs = std::filesystem;
    fs::create_directories(folder / "clone");
    fs::create_directory_symlink(TestPath(ORREX_BUILD_ROOT), folder / "clone/build");
    fs::create_directories(folder / "work");
    fs::create_directories(folder / "home");
    std::ofstream(folder / "guide.sh") << script;

    const std::string command = "cd '" + (folder / "work") + "' && ORREX='" + (folder / "clone") + "' HOME='" +
                                (folder / "home") + "' XDG_DATA_HOME='" + (folder / "home") +
                                "' bash -euo pipefail '" + (folder / "guide.sh") + "' > '" + (folder / "out.txt") +
                                "' 2>&1 </dev/null";
    const int raw = std::system(command.c_str());
    const std::string output = ReadText(folder / "out.txt");
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << output;

    const std::string log = ReadText(folder / "work/boxdrop/play.log");
    // The camera is tagged, so Camera.main finds it.
    EXPECT_NE(log.find("BoxDrop: 9 boxes dropped, seen by Camera\n"), std::string::npos) << log;
    EXPECT_NE(log.find("BoxDrop: the ray hits Box"), std::string::npos) << log;
    EXPECT_NE(log.find("BoxDrop: the button dropped box 10\n"), std::string::npos) << log;
    // The guide's own grep shows the reader those lines.
    EXPECT_NE(output.find("BoxDrop: the button dropped box 10\n"), std::string::npos) << output;
    // The data build made the script's image: nothing is compiled as it runs.
    EXPECT_TRUE(fs::is_regular_file(folder / "work/boxdrop/Data/Managed/BoxDrop.dll.so"));
    EXPECT_EQ(log.find("compiled at run time"), std::string::npos) << log;
    EXPECT_EQ(log.find("Attempting to JIT compile"), std::string::npos) << log;

    PNGImage image;
    ASSERT_TRUE(ReadPNG(folder / "work/boxdrop/shots/frame60.png", &image)) << log;
    ASSERT_GT(image.width, 0);
    const int channels = int(image.rows[0].size()) / image.width;
    ASSERT_GE(channels, 3);
    // The clear colour fills the bottom corner; the ground, the boxes and the
    // GUI cover much of the rest in colours of their own.
    const std::vector<uint8_t>& bottom = image.rows.back();
    const auto clear = std::make_tuple(bottom[0], bottom[1], bottom[2]);
    std::set<std::tuple<uint8_t, uint8_t, uint8_t>> colours;
    size_t uncleared = 0;
    for (const std::vector<uint8_t>& row : image.rows)
    {
        for (int x = 0; x < image.width; ++x)
        {
            const auto pixel = std::make_tuple(row[x * channels], row[x * channels + 1], row[x * channels + 2]);
            colours.insert(pixel);
            uncleared += pixel != clear ? 1 : 0;
        }
    }
    EXPECT_GT(colours.size(), 50u);
    EXPECT_GT(uncleared, size_t(image.width) * image.height / 4);
}

namespace
{
// A script that logs the level it is in and loads the second from the first.
const char* const kLevelHop = R"cs(using OrrexEngine;

public class LevelHop : MonoBehaviour
{
    void Start()
    {
        Debug.Log("LevelHop: level " + Application.loadedLevel + " (" + Application.loadedLevelName + ")");
        if (Application.loadedLevel == 0)
            Application.LoadLevel(1);
    }
}
)cs";

// The guide's description with a second scene in the file named secondFile:
// a hop object in each level, its script beside the guide's.
std::string WithSecondLevel(const std::string& guideDescription, const std::string& secondFile)
{
    nlohmann::json description = nlohmann::json::parse(guideDescription);
    nlohmann::json& objects = description["files"][0]["objects"];
    for (nlohmann::json& object : objects)
    {
        if (object["class"] == "BuildSettings")
            object["fields"]["levels"].push_back("Assets/Second.level");
        if (object["class"] == "MonoManager")
            object["fields"]["m_Scripts"].push_back({{"localID", 21}});
    }
    auto hop = [](int id, const nlohmann::json& script) {
        return nlohmann::json::array({
            {{"class", "GameObject"}, {"localID", id}, {"fields", {{"m_Name", "Hop"}, {"m_IsActive", 1},
              {"m_Component", {{{"first", "Transform"}, {"second", {{"localID", id + 1}}}},
                               {{"first", "MonoBehaviour"}, {"second", {{"localID", id + 2}}}}}}}}},
            {{"class", "Transform"}, {"localID", id + 1}, {"fields", {{"m_GameObject", {{"localID", id}}}}}},
            {{"class", "MonoBehaviour"}, {"localID", id + 2},
             {"fields", {{"m_GameObject", {{"localID", id}}}, {"m_Script", script}}}}});
    };
    objects.push_back({{"class", "MonoScript"}, {"localID", 21},
                       {"fields", {{"m_Name", "LevelHop"}, {"m_ClassName", "LevelHop"}, {"m_AssemblyName", "BoxDrop.dll"}}}});
    for (const nlohmann::json& object : hop(150, {{"localID", 21}}))
        objects.push_back(object);
    description["files"].push_back({{"name", secondFile}, {"objects", hop(1, {{"file", "mainData"}, {"localID", 21}})}});
    return description.dump(2);
}
} // namespace

TEST(GettingStartedGuide, ASecondLevelLoadsAndTheMistakesShownGiveTheLinesShown)
{
    const std::string script = ShellBlocks(ReadText(TestPath(ORREX_GUIDE)));
    TemporaryFolder folder;
    namespace fs = std::filesystem;
    fs::create_directories(folder / "clone");
    fs::create_directory_symlink(TestPath(ORREX_BUILD_ROOT), folder / "clone/build");
    fs::create_directories(folder / "work");
    fs::create_directories(folder / "home");
    std::ofstream(folder / "guide.sh") << script;
    const std::string environment = "cd '" + (folder / "work") + "' && ORREX='" + (folder / "clone") + "' HOME='" +
                                    (folder / "home") + "' XDG_DATA_HOME='" + (folder / "home") + "' ";
    auto run = [&](const std::string& file, const std::string& out) {
        const int raw = std::system((environment + "bash -euo pipefail '" + file + "' > '" + out + "' 2>&1 </dev/null").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    ASSERT_EQ(0, run(folder / "guide.sh", folder / "out.txt")) << ReadText(folder / "out.txt");

    const std::string bundle = folder / "work/boxdrop";
    std::ofstream(bundle + "/LevelHop.cs") << kLevelHop;
    std::ofstream(bundle + "/misnamed.json") << WithSecondLevel(ReadText(bundle + "/boxdrop.json"), "level1");
    std::ofstream(bundle + "/second.json") << WithSecondLevel(ReadText(bundle + "/boxdrop.json"), "level0");
    // The guide's compile, build and play lines with the second script and level.
    const std::string tool = "\"$ORREX/build/tools/orrex-data/orrex-data\" build ";
    std::ofstream(folder / "misnamed.sh")
        << "cd boxdrop\n"
           "mcs -nologo -sdk:4.5 -target:library -r:Data/Managed/OrrexEngine.dll -out:Data/Managed/BoxDrop.dll BoxDrop.cs LevelHop.cs\n"
        << tool << "misnamed.json Data --managed Data/Managed\n";
    std::ofstream(folder / "second.sh")
        << "cd boxdrop\n" << tool << "second.json Data --managed Data/Managed\n"
        << "\"$ORREX/build/Classes/orrex-player\" --bundle . --frames 10 --frame-time 0.0333333 > second.log 2>&1\n";

    EXPECT_EQ(1, run(folder / "misnamed.sh", folder / "misnamed.txt"));
    const std::string refused = ReadText(folder / "misnamed.txt");
    EXPECT_NE(refused.find("orrex-data: misnamed.json: file \"level1\": file \"mainData\", object 12 (BuildSettings) lists 2 "
                           "scenes, and the player opens scene 1 (\"Assets/Second.level\") from the file \"level0\""),
              std::string::npos)
        << refused;
    EXPECT_FALSE(fs::exists(bundle + "/Data/level1"));

    // The scripts compiled again and the data left as it was: the player
    // names the assembly as changed, with the line the guide shows.
    const std::string guide = ReadText(TestPath(ORREX_GUIDE));
    std::ofstream(folder / "stale.sh")
        << "cd boxdrop\n\"$ORREX/build/Classes/orrex-player\" --bundle . --frames 10 --frame-time 0.0333333\n";
    EXPECT_EQ(1, run(folder / "stale.sh", folder / "stale.txt"));
    const std::string stale = ReadText(folder / "stale.txt");
    const size_t staleLine = stale.find("Managed assembly 'Data/Managed/BoxDrop.dll' ");
    ASSERT_NE(staleLine, std::string::npos) << stale;
    EXPECT_NE(guide.find("    " + stale.substr(staleLine, stale.find('\n', staleLine) + 1 - staleLine)), std::string::npos)
        << stale;

    // The mistakes the guide shows give the lines it shows.
    const std::string description = ReadText(bundle + "/boxdrop.json");
    const struct
    {
        const char* written;
        const char* mistyped;
    } mistakes[] = {{"\"copies\": 9 }", "\"copis\": 9 }"},
                    {"{ \"first\": \"Camera\", \"second\": { \"localID\": 102 } }",
                     "{ \"first\": \"Camra\", \"second\": { \"localID\": 102 } }"}};
    for (const auto& mistake : mistakes)
    {
        SCOPED_TRACE(mistake.mistyped);
        std::string mistyped = description;
        const size_t at = mistyped.find(mistake.written);
        ASSERT_NE(at, std::string::npos);
        mistyped.replace(at, std::string(mistake.written).size(), mistake.mistyped);
        std::ofstream(bundle + "/boxdrop.json") << mistyped;
        std::ofstream(folder / "mistake.sh") << "cd boxdrop\n" << tool << "boxdrop.json Data --managed Data/Managed\n";
        EXPECT_EQ(1, run(folder / "mistake.sh", folder / "mistake.txt"));
        const std::string output = ReadText(folder / "mistake.txt");
        const size_t line = output.find("orrex-data: boxdrop.json: ");
        ASSERT_NE(line, std::string::npos) << output;
        EXPECT_NE(guide.find("    " + output.substr(line, output.find('\n', line) + 1 - line)), std::string::npos) << output;
    }
    std::ofstream(bundle + "/boxdrop.json") << description;

    ASSERT_EQ(0, run(folder / "second.sh", folder / "second.txt")) << ReadText(folder / "second.txt");
    const std::string log = ReadText(bundle + "/second.log");
    EXPECT_NE(log.find("LevelHop: level 0 (BoxDrop)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("LevelHop: level 1 (Second)\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("couldn't be loaded"), std::string::npos) << log;
}

namespace
{
// A script that throws from Start, at kProbeLine of its file.
const char* const kProbe = R"cs(using OrrexEngine;

public class Probe : MonoBehaviour
{
    void Start()
    {
        throw new System.InvalidOperationException("the probe's exception");
    }
}
)cs";
const int kProbeLine = 7;

// The guide's description with a probe object whose script is Probe.
std::string WithProbe(const std::string& guideDescription)
{
    nlohmann::json description = nlohmann::json::parse(guideDescription);
    nlohmann::json& objects = description["files"][0]["objects"];
    for (nlohmann::json& object : objects)
    {
        if (object["class"] == "MonoManager")
            object["fields"]["m_Scripts"].push_back({{"localID", 22}});
    }
    objects.push_back({{"class", "MonoScript"}, {"localID", 22},
                       {"fields", {{"m_Name", "Probe"}, {"m_ClassName", "Probe"}, {"m_AssemblyName", "BoxDrop.dll"}}}});
    objects.push_back({{"class", "GameObject"}, {"localID", 160}, {"fields", {{"m_Name", "Probe"}, {"m_IsActive", 1},
                       {"m_Component", {{{"first", "Transform"}, {"second", {{"localID", 161}}}},
                                        {{"first", "MonoBehaviour"}, {"second", {{"localID", 162}}}}}}}}});
    objects.push_back({{"class", "Transform"}, {"localID", 161}, {"fields", {{"m_GameObject", {{"localID", 160}}}}}});
    objects.push_back({{"class", "MonoBehaviour"}, {"localID", 162},
                       {"fields", {{"m_GameObject", {{"localID", 160}}}, {"m_Script", {{"localID", 22}}}}}});
    return description.dump(2);
}
} // namespace

// Scripts compiled and their data built as the guide says: a script's
// exception names its file and line ahead of time only. An image of another
// build of the assembly is refused with the line the guide shows, and the
// command it names makes the bundle play again.
TEST(GettingStartedGuide, TracesNameTheirLineAndAnotherBuildsImageIsRefusedWithTheCommandThatRemakesIt)
{
    const std::string script = ShellBlocks(ReadText(TestPath(ORREX_GUIDE)));
    const std::string guide = ReadText(TestPath(ORREX_GUIDE));
    TemporaryFolder folder;
    namespace fs = std::filesystem;
    fs::create_directories(folder / "clone");
    fs::create_directory_symlink(TestPath(ORREX_BUILD_ROOT), folder / "clone/build");
    fs::create_directories(folder / "work");
    fs::create_directories(folder / "home");
    std::ofstream(folder / "guide.sh") << script;
    const std::string environment = "cd '" + (folder / "work") + "' && ORREX='" + (folder / "clone") + "' HOME='" +
                                    (folder / "home") + "' XDG_DATA_HOME='" + (folder / "home") + "' ";
    auto run = [&](const std::string& file, const std::string& out) {
        const int raw = std::system((environment + "bash -euo pipefail '" + file + "' > '" + out + "' 2>&1 </dev/null").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    ASSERT_EQ(0, run(folder / "guide.sh", folder / "out.txt")) << ReadText(folder / "out.txt");

    const std::string bundle = folder / "work/boxdrop";
    std::ofstream(bundle + "/Probe.cs") << kProbe;
    std::ofstream(bundle + "/probe.json") << WithProbe(ReadText(bundle + "/boxdrop.json"));
    const std::string compile =
        "mcs -nologo -sdk:4.5 -debug -target:library -r:Data/Managed/OrrexEngine.dll -out:Data/Managed/BoxDrop.dll "
        "BoxDrop.cs Probe.cs\n";
    const std::string build = "\"$ORREX/build/tools/orrex-data/orrex-data\" build probe.json Data --managed Data/Managed\n";
    const std::string play = "\"$ORREX/build/Classes/orrex-player\" --bundle . --frames 5 --frame-time 0.0333333 > probe.log 2>&1\n";
    std::ofstream(folder / "probe.sh") << "cd boxdrop\n" << compile << build << play;
    ASSERT_EQ(0, run(folder / "probe.sh", folder / "probe.txt")) << ReadText(folder / "probe.txt");
    const std::string at = bundle + "/Probe.cs:" + std::to_string(kProbeLine);
    std::string log = ReadText(bundle + "/probe.log");
    EXPECT_NE(log.find("InvalidOperationException: the probe's exception\nProbe.Start () (at " + at + ")\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("(Filename: " + bundle + "/Probe.cs Line: " + std::to_string(kProbeLine) + ")"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("compiled at run time"), std::string::npos) << log;

    // Another build of the assembly, its image made with Mono's compiler in
    // a folder of its own, copied over the bundle's.
    fs::create_directories(folder / "other");
    fs::copy_file(bundle + "/Data/Managed/OrrexEngine.dll", folder / "other/OrrexEngine.dll");
    std::string other = kProbe;
    other.replace(other.find("the probe's exception"), 21, "another build's probe");
    std::ofstream(folder / "other/Probe.cs") << other;
    std::ofstream(folder / "stale.sh")
        << "cd ../other\nmcs -nologo -sdk:4.5 -debug -target:library -r:OrrexEngine.dll -out:BoxDrop.dll "
        << "../work/boxdrop/BoxDrop.cs Probe.cs\n"
        << "MONO_PATH=\"$PWD\" mono --debug --aot=full,outfile=BoxDrop.dll.so BoxDrop.dll > /dev/null\n"
        << "cp BoxDrop.dll.so ../work/boxdrop/Data/Managed/BoxDrop.dll.so\n"
        << "cd ../work/boxdrop\n" << play;
    EXPECT_EQ(1, run(folder / "stale.sh", folder / "stale.txt")) << ReadText(folder / "stale.txt");
    log = ReadText(bundle + "/probe.log");
    const size_t line = log.find("Compiled image 'Data/Managed/BoxDrop.dll.so' ");
    ASSERT_NE(line, std::string::npos) << log;
    EXPECT_NE(guide.find("    " + log.substr(line, log.find('\n', line) + 1 - line)), std::string::npos) << log;

    // The command it names, with the description.
    std::ofstream(folder / "remade.sh") << "cd boxdrop\n" << build << play;
    ASSERT_EQ(0, run(folder / "remade.sh", folder / "remade.txt")) << ReadText(folder / "remade.txt");
    log = ReadText(bundle + "/probe.log");
    EXPECT_NE(log.find("Probe.Start () (at " + at + ")\n"), std::string::npos) << log;
}
