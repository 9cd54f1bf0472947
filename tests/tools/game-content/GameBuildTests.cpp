// The whole game content pipeline (tools/game-content/build-game.sh) over
// copies of content/game: the same sources give the same bytes, a bad source
// stops the build with one line and leaves the bundles as they were; the
// repository holds no generated file; the player plays the built bundle.
#include "tests/Classes/PNGFile.h"
#include "tests/Classes/PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
const std::string kContent = TestPath(ORREX_GAME_CONTENT_DIR);

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct BuildRun
{
    int status = -1;
    std::string errors; // standard error
};

// ORREX_GAME_BUILD_OPTIONS with each word that is a TestPath value resolved.
std::string BuildOptions()
{
    std::istringstream words(ORREX_GAME_BUILD_OPTIONS);
    std::string options;
    std::string word;
    while (words >> word)
        options += (options.empty() ? "" : " ") + std::string(TestPath(word.c_str()));
    return options;
}

// Runs the build script over content into root/Game and root/GameChecks.
BuildRun BuildGame(const std::string& content, const std::string& root, const std::string& extra = "")
{
    const std::string errors = root + "/errors.txt";
    const std::string command = "bash '" + std::string(TestPath(ORREX_GAME_BUILD_SCRIPT)) + "' --content '" + content +
                                "' --work '" + root + "/work' --game '" + root + "/Game' --checks '" + root +
                                "/GameChecks' " + BuildOptions() + extra + " >/dev/null 2>'" + errors + "'";
    BuildRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.errors = ReadText(errors);
    return run;
}

// Every regular file below folder (links not followed), by relative path.
std::map<std::string, std::string> FilesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && !it->is_symlink())
            files[fs::relative(it->path(), folder).string()] = ReadText(it->path().string());
    return files;
}

std::string CopyOfContent(const TemporaryFolder& folder)
{
    const std::string copy = folder / "content";
    fs::copy(kContent, copy, fs::copy_options::recursive);
    return copy;
}

void Replace(const std::string& path, const std::string& from, const std::string& to)
{
    std::string text = ReadText(path);
    const size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from << " in " << path;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary) << text;
}
} // namespace

TEST(GameBuild, TheSameSourcesGiveTheSameBytes)
{
    TemporaryFolder first;
    TemporaryFolder second;
    const BuildRun a = BuildGame(kContent, first.Path());
    // The second through the art cache, which must not change a byte.
    const BuildRun b = BuildGame(kContent, second.Path(), " --art-cache '" + second.Path() + "/art-cache'");
    ASSERT_EQ(0, a.status) << a.errors;
    ASSERT_EQ(0, b.status) << b.errors;
    for (const char* folder : {"/Game", "/GameChecks", "/work/art", "/work/sounds"})
    {
        SCOPED_TRACE(folder);
        const std::map<std::string, std::string> filesA = FilesBelow(first.Path() + folder);
        const std::map<std::string, std::string> filesB = FilesBelow(second.Path() + folder);
        EXPECT_FALSE(filesA.empty());
        ASSERT_EQ(filesA.size(), filesB.size());
        for (const auto& file : filesA)
        {
            auto other = filesB.find(file.first);
            ASSERT_NE(other, filesB.end()) << file.first;
            EXPECT_TRUE(file.second == other->second) << file.first << " differs";
        }
    }
    EXPECT_TRUE(fs::exists(first.Path() + "/Game/Data/level2"));
    // The bundle holds its own assemblies and images: exactly the ones its
    // record lists, and the record every one its script manager loads, with
    // the images of those whose code the player does not hold.
    const fs::path managed = first.Path() + "/Game/Data/Managed";
    ASSERT_FALSE(fs::is_symlink(managed));
    std::set<std::string> copied, recorded;
    for (const fs::directory_entry& entry : fs::directory_iterator(managed))
        if (entry.path().extension() == ".dll" || entry.path().extension() == ".so")
            copied.insert(entry.path().filename().string());
    std::istringstream record(ReadText(first.Path() + "/Game/Data/assemblies.crc"));
    for (std::string line; std::getline(record, line);)
        recorded.insert(line.substr(0, line.find(' ')));
    EXPECT_EQ(copied, recorded);
    std::set<std::string> loaded = {"OrrexEngine.dll",     "OrrexGuiKit.dll", "OrrexNativeKit.dll",
                                    "OrrexSaveData.dll",   "OrrexSpriteKit.dll", "OrrexTweens.dll",
                                    "OrrexGame.dll",       "OrrexGameExtras.dll"};
    if (fs::exists(managed / "OrrexGame.dll.so"))
        loaded.insert({"OrrexGame.dll.so", "OrrexGameExtras.dll.so"});
    EXPECT_EQ(recorded, loaded);
    EXPECT_TRUE(fs::exists(managed / "OrrexGame.dll.mdb"));
    EXPECT_TRUE(fs::exists(first.Path() + "/GameChecks/References/Data/mainData"));
}

TEST(GameBuild, ABadSourceStopsTheBuildWithOneLineAndLeavesTheBundlesAsTheyWere)
{
    struct Case
    {
        const char* file;
        const char* from; // empty: the file is written with `to`
        const char* to;
        const char* line; // what the one line of standard error holds
    };
    const Case cases[] = {
        {"levels/title.json", "\"name\": \"Panel\"", "\"name\": \"@Objects.Nope\"",
         "game-content: levels/title.json: TitleScreen: unknown name @Objects.Nope"},
        {"levels/start.json", "\"name\": \"Intro\",", "\"name\": \"IntroDirector\",",
         "game-content: levels/start.json: IntroDirector: the text \"IntroDirector\" is GameNames.Objects.IntroDirector: "
         "write @Objects.IntroDirector"},
        {"checks/References.json", "\"target\": \"#Target\"", "\"target\": \"#Title/Missing\"",
         "game-content: checks/References.json: Probe: component 0: ReferenceProbe: target: #Title/Missing names no "
         "object of the level"},
        {"levels/title.json", "\"name\": \"Panel\",", "\"name\": \"Panel\", \"colour\": 1,",
         "game-content: levels/title.json: TitleScreen/Panel: unknown key \"colour\""},
        {"levels/play.json", "\"name\": \"@Objects.HiddenGroup\"", "\"name\": \"Hidden\"",
         "game-content: GameNames.Objects.HiddenGroup (\"HiddenGroup\"): no source provides it"},
        {"sprites/play/backdrop.svg", "fill=\"#2a9d8f\"", "fill=\"#123456\"",
         "game-art: sprites/play/backdrop.svg: fill \"#123456\" is not a colour of the palette"},
        {"sounds/bad.json", "",
         "{\"clips\": [{\"name\": \"a\", \"kind\": \"tone\", \"rate\": 12345, \"length\": 1, \"frequency\": 440}]}",
         "game-sounds: sounds/bad.json: clip \"a\": \"rate\" must be 11025, 22050 or 44100"},
        {"localization/settings.json", "", "{\"sheets\": [{\"resource\": \"Localization/en\", \"file\": \"en.txt\"}]}",
         "game-content: localization/settings.json: sheet 0: the file localization/en.txt is missing"},
        {"localization/de-menus.xml", "<entry name=\"panelBack\">Zurück</entry>", "",
         "game-content: localization/de-menus.xml: lacks the key \"panelBack\" of GameNames.Text"},
        {"localization/settings.json", "\"flag-de\"", "\"flag-xx\"",
         "game-content: localization/settings.json: no sprite sheet \"flag-xx\" for Localized/DE/flag"},
        {"settings.json", "\"OrrexGuiKit.GuiInputDriver\": -100", "\"OrrexGuiKit.Nope\": -100",
         "game-content: settings.json: executionOrder: \"OrrexGuiKit.Nope\" is no behaviour class of the game's or "
         "the packs' assemblies"},
        {"levels/play.json", "\"m_Depth\": 2", "\"m_Depth\": 2, \"m_Nope\": 1",
         "(Camera) from levels/play.json: PlayCamera: component 0: Camera: field \"m_Nope\": no such field in Camera"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        TemporaryFolder folder;
        const std::string content = CopyOfContent(folder);
        if (*c.from == '\0')
            folder.Write(std::string("content/") + c.file, c.to);
        else
            Replace(content + "/" + c.file, c.from, c.to);
        // What an earlier build left.
        folder.Write("Game/Data/mainData", "earlier");
        folder.Write("GameChecks/References/Data/mainData", "earlier");

        const BuildRun run = BuildGame(content, folder.Path());
        EXPECT_EQ(1, run.status);
        EXPECT_NE(std::string::npos, run.errors.find(c.line)) << run.errors;
        EXPECT_EQ(1, std::count(run.errors.begin(), run.errors.end(), '\n')) << run.errors;
        EXPECT_EQ(1u, FilesBelow(folder / "Game").size());
        EXPECT_EQ("earlier", ReadText(folder / "Game/Data/mainData"));
        EXPECT_EQ(1u, FilesBelow(folder / "GameChecks").size());
        EXPECT_FALSE(fs::exists(folder / "Game.old"));
    }
}

// A check using an animation clip, a sound and a label: the clip's curves
// from a sine and a ramp generator, the sound as an audio clip of the
// check's shared assets, the label's characters in the font's glyph set.
TEST(GameBuild, ClipsSoundsAndLabelTextsReachTheirBundle)
{
    TemporaryFolder folder;
    const std::string content = CopyOfContent(folder);
    folder.Write("content/animations/test.json", R"({"clips": [{"name": "bob", "length": 1, "wrap": "loop", "curves": [
        {"path": "Body", "position": {"sine": {"amplitude": [0, 10, 0], "keys": 4}}},
        {"rotation": {"ramp": {"from": [0, 0, 0], "to": [0, 0, 90]}}}]}]})");
    folder.Write("content/sounds/test.json", R"({"clips": [{"name": "beep", "kind": "tone", "length": 0.2,
        "frequency": 880, "loop": true}]})");
    folder.Write("content/checks/Assets.json", R"({"objects": [
        {"name": "Model", "components": [
            {"class": "Animation", "fields": {"m_Animation": "clip:bob", "m_Animations": ["clip:bob"]}},
            {"class": "AudioSource", "fields": {"m_audioClip": "sound:beep"}},
            {"class": "TextMesh", "fields": {"m_Text": "Café"}}],
         "children": [{"name": "Body"}]}]})");
    const BuildRun run = BuildGame(content, folder.Path());
    ASSERT_EQ(0, run.status) << run.errors;

    const std::string dumped = folder / "dump.json";
    const std::string command = "'" + std::string(TestPath(ORREX_DATA_TOOL_PATH)) + "' dump '" + folder.Path() +
                                "/GameChecks/Assets/Data/sharedassets0.assets' --objects >'" + dumped + "' 2>/dev/null";
    ASSERT_EQ(0, std::system(command.c_str()));
    const nlohmann::json dump = nlohmann::json::parse(ReadText(dumped));
    const nlohmann::json* clip = nullptr;
    const nlohmann::json* sound = nullptr;
    for (const nlohmann::json& object : dump["objects"])
    {
        if (object.value("class", "") == "AnimationClip")
            clip = &object["fields"];
        if (object.value("class", "") == "AudioClip")
            sound = &object["fields"];
    }
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ("bob", (*clip)["m_Name"]);
    EXPECT_EQ(2, (*clip)["m_WrapMode"]);
    const nlohmann::json& position = (*clip)["m_PositionCurves"][0];
    EXPECT_EQ("Body", position["path"]);
    const nlohmann::json& positionKeys = position["curve"]["m_Curve"];
    ASSERT_EQ(5u, positionKeys.size());
    EXPECT_DOUBLE_EQ(0.25, positionKeys[1]["time"].get<double>());
    EXPECT_NEAR(10.0, positionKeys[1]["value"]["y"].get<double>(), 1e-4);
    EXPECT_NEAR(0.0, positionKeys[2]["value"]["y"].get<double>(), 1e-4);
    const nlohmann::json& rotation = (*clip)["m_RotationCurves"][0];
    EXPECT_EQ("", rotation["path"]);
    const nlohmann::json& rotationKeys = rotation["curve"]["m_Curve"];
    ASSERT_EQ(2u, rotationKeys.size());
    EXPECT_NEAR(0.70710678, rotationKeys[1]["value"]["z"].get<double>(), 1e-5);
    EXPECT_NEAR(0.70710678, rotationKeys[1]["value"]["w"].get<double>(), 1e-5);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ("beep", (*sound)["m_Name"]);
    EXPECT_GT((*sound)["m_AudioData"].size(), 4410u * 2);

    // The font is rendered with the printable ASCII codes, the texts' other
    // characters (this label's "é", the sprite checks' "Ä", the sheets'
    // accented letters, ligature and ellipsis, the choice marks' triangle) and the
    // labels' missing-glyph box.
    const nlohmann::json description = nlohmann::json::parse(ReadText(folder / "work/Assets.json"));
    for (const nlohmann::json& file : description["files"])
        for (const nlohmann::json& object : file["objects"])
            if (object["class"] == "Font")
            {
                EXPECT_EQ(std::string(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
                                      "\u00c0\u00c4\u00c9\u00dc\u00df\u00e4\u00e9\u00f6\u00fc\u0153\u2026\u25a1\u25b2"),
                          object["characters"].get<std::string>());
            }
}

// Pictures, sounds and serialized files are made at build time, never committed.
TEST(GameBuild, TheContentFolderHoldsNoGeneratedFile)
{
    size_t sources = 0;
    for (auto it = fs::recursive_directory_iterator(kContent); it != fs::recursive_directory_iterator(); ++it)
    {
        if (!it->is_regular_file())
            continue;
        ++sources;
        const std::string name = it->path().filename().string();
        const std::string extension = it->path().extension().string();
        SCOPED_TRACE(it->path().string());
        EXPECT_NE(".png", extension);
        EXPECT_NE(".wav", extension);
        EXPECT_NE(".assets", extension);
        EXPECT_NE(".resS", extension);
        EXPECT_NE("mainData", name);
        EXPECT_FALSE(extension.empty() && (name.rfind("level", 0) == 0 || name.rfind("sharedassets", 0) == 0));
        // Sources are text: a serialized file's header holds zero bytes.
        EXPECT_EQ(std::string::npos, ReadText(it->path().string()).find('\0'));
    }
    EXPECT_GT(sources, 0u);
}

// The player over the built game: no error line, the cameras' clear colour
// in frame 10, before the title level is up, and the intro sprite's and the
// loading bar's signature colours in frame 100 (5 s, once both have faded
// in; the intro draws them over the title).
TEST(GameBuild, ThePlayerPlaysTheGameBundle)
{
    TemporaryFolder out;
    const std::string early = out / "early.png";
    const std::string shot = out / "a.png";
    const PlayerRun run = RunPlayerSubprocess(
        TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_GAME_BUNDLE_DIR)) +
                               "' --frames 120 --frame-time 0.05 --screenshot 10:'" + early +
                               "' --screenshot 100:'" + shot + "'");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    // The launch image of each screen the host may name lies at the bundle's top.
    for (const char* name : {"Default", "Default@2x", "Default-568h@2x", "Default-Portrait", "Default-Portrait@2x"})
    {
        PNGImage launch;
        EXPECT_TRUE(ReadPNG((std::string(TestPath(ORREX_GAME_BUNDLE_DIR)) + "/" + name + ".png").c_str(), &launch)) << name;
    }
    PNGImage first, image;
    ASSERT_TRUE(ReadPNG(early, &first)) << run.output;
    ASSERT_TRUE(ReadPNG(shot, &image)) << run.output;
    ASSERT_EQ(320, image.width);
    ASSERT_EQ(480, image.height);
    struct Expected
    {
        const char* what;
        const PNGImage* frame;
        int x, y; // PNG pixels, y from the top
        int r, g, b;
    };
    const Expected pixels[] = {
        {"the intro sprite", &image, 290, 30, 232, 197, 71},
        {"the loading bar", &image, 68, 440, 63, 167, 214},
        {"the clear colour", &first, 8, 8, 16, 16, 24},
    };
    for (const Expected& e : pixels)
    {
        SCOPED_TRACE(e.what);
        const uint8_t* p = &e.frame->rows[size_t(e.y)][size_t(e.x) * 3];
        EXPECT_EQ(e.r, p[0]);
        EXPECT_EQ(e.g, p[1]);
        EXPECT_EQ(e.b, p[2]);
    }
}

// Scripts draw the same values under the same --seed, other values under another.
TEST(GameBuild, ThePlayersSeedRepeatsTheScriptsRandomValues)
{
    auto draws = [](int seed) {
        const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_GAME_CHECKS_DIR)) +
                                                                         "/RandomDraws' --frames 3 --frame-time 0.05 --seed " +
                                                                         std::to_string(seed));
        EXPECT_EQ(0, run.status) << run.output;
        const size_t at = run.output.find("draws ");
        EXPECT_NE(std::string::npos, at) << run.output;
        return at == std::string::npos ? std::string() : run.output.substr(at, run.output.find('\n', at) - at);
    };
    const std::string first = draws(5);
    EXPECT_EQ(first, draws(5));
    EXPECT_NE(first, draws(6));
}
