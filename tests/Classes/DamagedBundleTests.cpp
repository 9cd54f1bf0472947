// A bundle built here, then damaged one file at a time: each damage is named
// by a line that names the file, the run plays on without it and ends with
// status 1, where the undamaged bundle ends with 0.
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace
{
// Three scenes (mainData, level0, level1) and their shared assets, the
// third's holding a prefab; the engine assembly, so that the input file's
// calls load the levels. The levels describe no level manager: the data
// tool writes them.
const char* const kDescription = R"({"files": [
  {"name": "mainData", "objects": [
    {"class": "PlayerSettings", "localID": 1},
    {"class": "InputManager", "localID": 2},
    {"class": "MonoManager", "localID": 6, "fields": {"m_AssemblyNames": ["OrrexEngine.dll"]}},
    {"class": "RenderManager", "localID": 7},
    {"class": "BuildSettings", "localID": 12, "fields": {"levels": ["First", "Second", "Third"]}},
    {"class": "QualitySettings", "localID": 14},
    {"class": "GameObject", "localID": 100, "fields": {"m_Name": "first"}}]},
  {"name": "level0", "objects": [
    {"class": "GameObject", "localID": 1, "fields": {"m_Name": "second", "m_Component": [{"first": 4, "second": {"localID": 2}}]}},
    {"class": "Transform", "localID": 2, "fields": {"m_GameObject": {"localID": 1}}}]},
  {"name": "level1", "objects": [{"class": "GameObject", "localID": 1, "fields": {"m_Name": "third"}}]},
  {"name": "sharedassets1.assets", "objects": [{"class": "Material", "localID": 1, "fields": {"m_Name": "shared"}}]},
  {"name": "sharedassets2.assets", "objects": [
    {"class": "GameObject", "localID": 1, "fields": {"m_Name": "prefab", "m_Component": [{"first": 4, "second": {"localID": 2}}]}},
    {"class": "Transform", "localID": 2, "fields": {"m_GameObject": {"localID": 1}}}]}
]})";

// Loads "Second" (level0), then "Third" (level1), and asks which is loaded.
const char* const kInput = "frame 2\n"
                           "call Application::LoadLevelAsync null 1 0 1\n"
                           "frame 4\n"
                           "call Application::LoadLevelAsync null 2 0 1\n"
                           "frame 6\n"
                           "call Application::get_loadedLevelName\n";

// The name may be a file or a folder of the sample bundle: the build links both kinds, and one
// case reads the resources file through it.
std::string SampleData(const std::string& name)
{
    return std::string(TestPath(ORREX_SAMPLE_BUNDLE_DIR)) + "/Data/" + name;
}

// Binary mode keeps the bytes as they are on disk, which the offsets into serialized files rely
// on. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The path may be a link into the sample bundle. Removing it first takes away the link and
    // leaves its target; opening the link for writing would overwrite the sample's own file for
    // later cases. A path that does not exist is no error here.
    std::filesystem::remove_all(path);
    std::ofstream(path, std::ios::binary) << bytes;
}

// The bundle of kDescription in bundle/Data, with the sample's built-in
// resources and managed folder linked beside it.
void BuildBundle(const TemporaryFolder& bundle)
{
    std::filesystem::create_directories(bundle / "Data");
    const std::string description = bundle / "description.json";
    std::ofstream(description) << kDescription;
    // The paths are in single quotes because the shell splits unquoted ones at spaces. The tool is
    // given the description and the folder to fill.
    const std::string command = std::string("'") + TestPath(ORREX_DATA_TOOL_PATH) + "' build '" + description +
                                "' '" + (bundle / "Data") + "'";
    // A fatal assertion in a helper returns from the helper alone, so the caller has to ask
    // HasFatalFailure() before it goes on.
    ASSERT_EQ(0, std::system(command.c_str()));
    std::filesystem::remove(description);
    // Linked, not copied, so these entries still belong to the sample: a case that changes one
    // must replace the link, as WriteFile does, and not write through it.
    std::filesystem::create_symlink(SampleData("orrex default resources"), bundle / "Data/orrex default resources");
    std::filesystem::create_symlink(SampleData("Managed"), bundle / "Data/Managed");
    // A well-formed dictionary, so that the undamaged bundle draws no complaint about it; two of
    // the cases put something else in its place.
    std::ofstream(bundle / "Info.json") << "{\"UIInterfaceOrientation\": \"UIInterfaceOrientationPortrait\"}";
}

// Where the data tool put an object of a built file: the start of its bytes.
size_t ObjectStart(const std::string& file, int localID)
{
    // The position is read from the tool's own JSON dump of the file, so the test needs no
    // knowledge of the layout. Zero stands for failure: a dump that does not parse, or no object
    // with this ID.
    const std::string command = std::string("'") + TestPath(ORREX_DATA_TOOL_PATH) + "' dump '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    // The dump can be longer than the buffer, so it is gathered piece by piece until fread gives
    // 0. When popen fails the loop is skipped and the empty text fails to parse below.
    for (size_t read; pipe != nullptr && (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, read);
    if (pipe != nullptr)
        pclose(pipe);
    // The last argument turns exceptions off: bad JSON comes back as a discarded value, which the
    // next check turns into 0.
    const nlohmann::json dump = nlohmann::json::parse(text, nullptr, false);
    if (dump.is_discarded())
        return 0;
    // An object's byteStart counts from the start of the data section, so the header's dataOffset
    // is added to get a position in the whole file.
    for (const nlohmann::json& object : dump["objects"])
        if (object["localID"] == localID)
            return dump["header"]["dataOffset"].get<size_t>() + object["byteStart"].get<size_t>();
    return 0;
}

PlayerRun Play(const TemporaryFolder& bundle, const TemporaryFolder& work)
{
    // The stream is a temporary that closes at the end of this statement, so the input is complete
    // on disk before the player starts.
    std::ofstream(work / "input.txt") << kInput;
    // Ten frames leave a few after the last call, at frame 6. The input lies in the work folder,
    // so the bundle holds nothing but its own files and the damage.
    return RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" + bundle.Path() + "' --frames 10 --input '" +
                                                                (work / "input.txt") + "'");
}
} // namespace

// Each case builds a fresh bundle, damages it, plays it with the same input and checks the exit
// status, the damage's line and that the last call was reached.
TEST(DamagedBundle, EachDamagedFileIsNamedAndEndsARunThatPlaysOnWithStatusOne)
{
    struct Case
    {
        const char* name;
        // Damages the bundle; gives the line expected (the bundle's path
        // given).
        std::function<std::string(const std::string& bundle)> damage;
        // The level "Third" still loads (the damage is elsewhere).
        bool thirdLoads;
    };
    // The empty string from the first case means that no line is expected, and with it status 0.
    // It shows that the status 1 of the others comes from their damage.
    const Case cases[] = {
        {"undamaged", [](const std::string&) { return std::string(); }, true},
        {"a folder in a level's place",
         [](const std::string& bundle) {
             // The file has to go first, since a folder cannot be created where a file stands.
             std::filesystem::remove(bundle + "/Data/level0");
             std::filesystem::create_directory(bundle + "/Data/level0");
             return "The file '" + bundle + "/Data/level0' is a folder, not a file; it is not loaded.";
         },
         true},
        {"shared assets that hold a prefab copied over a level",
         [](const std::string& bundle) {
             // The prefab's game object and its transform are the 2 objects the message counts.
             // Since level1 is "Third" itself, this is the one case where that name must not be
             // required at the end.
             WriteFile(bundle + "/Data/level1", ReadFile(bundle + "/Data/sharedassets2.assets"));
             return std::string("The level file 'level1' holds no level manager (Scene, RenderSettings, HaloManager, "
                                "LightmapSettings or NavMeshSettings) among its 2 objects: it is not a level; it is "
                                "not loaded.");
         },
         false},
        {"a folder in the information dictionary's place",
         [](const std::string& bundle) {
             std::filesystem::remove(bundle + "/Info.json");
             std::filesystem::create_directory(bundle + "/Info.json");
             return "Information dictionary " + bundle + "/Info.json is not a file; it is ignored";
         },
         true},
        {"an information dictionary that is no JSON object",
         [](const std::string& bundle) {
             // The closing bracket is missing, so the text does not parse, and even complete it
             // would be an array and not an object.
             WriteFile(bundle + "/Info.json", "[\"UIInterfaceOrientation\"");
             return "Information dictionary " + bundle + "/Info.json is not a JSON object; it is ignored";
         },
         true},
        {"a count past the object's bytes (the reader's bound check)",
         [](const std::string& bundle) {
             // The game object's first field is its component list's count.
             const std::string path = bundle + "/Data/level0";
             std::string bytes = ReadFile(path);
             const size_t at = ObjectStart(path, 1);
             // Zero is ObjectStart's failure value; going on with it would write over the file's
             // first bytes and test a different damage.
             EXPECT_GT(at, 0u);
             // Over a billion entries, far more than the object can hold. The four bytes are
             // alike, so the count reads the same in either byte order.
             const uint32_t count = 0x41414141;
             // Overwritten in place: the file keeps its length and the object its position, so the
             // count is the sole damage.
             std::memcpy(&bytes[at], &count, sizeof count);
             WriteFile(path, bytes);
             return "The file '" + path + "' is corrupted! Remove it and launch orrex again!";
         },
         true},
        {"the built-in resources cut short",
         [](const std::string& bundle) {
             const std::string path = bundle + "/Data/orrex default resources";
             // The whole file is read from the sample and its first 4000 bytes are written in
             // place of the link, so the file starts as it should and then ends early.
             WriteFile(path, ReadFile(SampleData("orrex default resources")).substr(0, 4000));
             return "Failed to read file '" + path + "' because it is corrupted.";
         },
         true},
        {"the main data copied over the built-in resources",
         [](const std::string& bundle) {
             const std::string path = bundle + "/Data/orrex default resources";
             // In kDescription local ID 1 of mainData is the PlayerSettings, which is the object
             // the expected line names.
             WriteFile(path, ReadFile(bundle + "/Data/mainData"));
             return "The built-in resources file '" + path + "' is a level (local ID 1 is a PlayerSettings); it is "
                    "not loaded.";
         },
         true},
        {"an assets file copied over the built-in resources",
         [](const std::string& bundle) {
             const std::string path = bundle + "/Data/orrex default resources";
             // This file has a single object, the Material with local ID 1, hence "1 of the 1" in
             // the expected line.
             WriteFile(path, ReadFile(bundle + "/Data/sharedassets1.assets"));
             return "The built-in resources file '" + path + "' is not the built-in resources: local ID 1 is a "
                    "Material, where the built-in table has the Shader \"Normal-DiffuseFast.shader\" (1 of the 1 "
                    "table objects it holds disagree); those are not used.";
         },
         true},
        {"a level copied over the built-in resources",
         [](const std::string& bundle) {
             const std::string path = bundle + "/Data/orrex default resources";
             WriteFile(path, ReadFile(bundle + "/Data/level0"));
             // Its level managers follow its two scene objects.
             return "The built-in resources file '" + path + "' is a level (local ID 3 is a Scene); it is not "
                    "loaded.";
         },
         true},
        {"an identifier record that leaves the data folder",
         [](const std::string& bundle) {
             WriteFile(bundle + "/Data/bundleIdentifier", "../escape\n");
             return "The bundle identifier file '" + bundle + "/Data/bundleIdentifier' holds no bundle identifier";
         },
         true},
        {"a folder in the identifier record's place",
         [](const std::string& bundle) {
             std::filesystem::remove(bundle + "/Data/bundleIdentifier");
             std::filesystem::create_directory(bundle + "/Data/bundleIdentifier");
             return "The bundle identifier file '" + bundle + "/Data/bundleIdentifier' holds no bundle identifier";
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New folders for each case, so that one damage cannot carry over into the next run.
        TemporaryFolder bundle;
        TemporaryFolder work;
        BuildBundle(bundle);
        // Stops the test when the build failed; otherwise the damage would be done to a bundle
        // that is not there.
        ASSERT_FALSE(HasFatalFailure());
        const std::string line = c.damage(bundle.Path());
        const PlayerRun result = Play(bundle, work);
        EXPECT_EQ(line.empty() ? 0 : 1, result.status) << result.output;
        // An empty line has nothing to count, so the undamaged case is judged by its status and
        // its calls alone.
        if (!line.empty())
        {
            // Exactly once: a report that is missing fails, and so does one that is repeated.
            EXPECT_EQ(1u, CountOf(result.output, line)) << line << "\n" << result.output;
        }
        // Played to the end: every call ran.
        EXPECT_NE(std::string::npos, result.output.find("call Application::get_loadedLevelName -> ")) << result.output;
        if (c.thirdLoads)
        {
            // The check above accepts whatever name the call gives; this one wants "Third", so a
            // failed load of "Second" at frame 2 must not stop the load at frame 4.
            EXPECT_NE(std::string::npos, result.output.find("call Application::get_loadedLevelName -> \"Third\""))
                << result.output;
        }
    }
}

// The game's title levels (Title in level0, TitleLite in level1, whichever the
// device's tier loads) replaced: by the shared assets of the play level,
// whose prefabs are game objects, and by folders. The engine names the file
// and the run ends with status 1; the intro never waits on a title without a
// line, and says when the load could not even start.
TEST(DamagedBundle, TheGamesTitleLevelReplacedIsNamedAndTheIntroDoesNotWaitSilently)
{
    struct Case
    {
        const char* name;
        // Called with the level's link already removed; data is the game's own folder, which is to
        // be read from and not written to.
        std::function<void(const std::filesystem::path& level, const std::filesystem::path& data)> damage;
        // The engine's line, for the bundle and the level file loaded.
        std::function<std::string(const std::string& bundle, const std::string& level)> line;
        // The intro's own line, when it sees the load fail.
        const char* introLine;
    };
    const Case cases[] = {
        {"the play level's shared assets in their place",
         [](const std::filesystem::path& level, const std::filesystem::path& data) {
             WriteFile(level, ReadFile(data / "sharedassets3.assets"));
         },
         [](const std::string&, const std::string& level) {
             // The text stops before the number of objects, which depends on the game's content.
             // The level is named here by its bare file name, while the folder case expects the
             // full path.
             return "The level file '" + level + "' holds no level manager (Scene, RenderSettings, HaloManager, "
                    "LightmapSettings or NavMeshSettings) among its ";
         },
         nullptr},
        {"folders in their place",
         [](const std::filesystem::path& level, const std::filesystem::path&) {
             std::filesystem::remove(level);
             std::filesystem::create_directory(level);
         },
         [](const std::string& bundle, const std::string& level) {
             return "The file '" + bundle + "/Data/" + level + "' is a folder, not a file; it is not loaded.";
         },
         " could not be loaded"},
    };
    const std::filesystem::path game = TestPath(ORREX_GAME_BUNDLE_DIR);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder bundle;
        std::filesystem::create_directories(bundle / "Data");
        std::filesystem::create_symlink(game / "Info.json", bundle / "Info.json");
        // Entries are linked one by one, subfolders as a whole. Data itself is a real folder, so a
        // level can be replaced in it without touching the game's bundle.
        for (const auto& entry : std::filesystem::directory_iterator(game / "Data"))
            std::filesystem::create_symlink(entry.path(), bundle / "Data" / entry.path().filename());
        // Both title levels are damaged, so the run meets the damage whichever of them the intro
        // picks.
        for (const char* level : {"level0", "level1"})
        {
            const std::filesystem::path file = std::filesystem::path(bundle.Path()) / "Data" / level;
            // This removes the link and not the game's file behind it.
            std::filesystem::remove(file);
            c.damage(file, game / "Data");
        }
        // 60 frames of 0.05 seconds give the intro 3 seconds of game time to reach its title load.
        const PlayerRun result =
            RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" + bundle.Path() + "' --frames 60 --frame-time 0.05");
        EXPECT_EQ(1, result.status) << result.output;
        // The position found here is where the later searches start, so the test stops if the
        // intro never announced a load.
        const size_t loading = result.output.find("IntroDirector: loading the ");
        ASSERT_NE(std::string::npos, loading) << result.output;
        const std::string light = "IntroDirector: loading the light title";
        // The intro's own words tell which file it asked for: "loading the light title" means
        // level1, other wording after "loading the " means level0. The engine's line must name
        // that file.
        const std::string level = result.output.compare(loading, light.size(), light) == 0 ? "level1" : "level0";
        // Searched from the announcement on, so a line printed before the load began does not
        // count.
        EXPECT_NE(std::string::npos, result.output.find(c.line(bundle.Path(), level), loading)) << result.output;
        if (c.introLine != nullptr)
        {
            EXPECT_NE(std::string::npos, result.output.find(c.introLine, loading)) << result.output;
            // Searched in the whole output: when the load could not start, the intro must not
            // claim to be waiting at any point.
            EXPECT_EQ(std::string::npos, result.output.find("IntroDirector: waiting for the title")) << result.output;
        }
    }
}
