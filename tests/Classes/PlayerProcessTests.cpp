// The player as a person runs it: a subprocess on a bundle folder, judged by
// its console log, its exit status and the files it writes.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <link.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
using ProcessResult = PlayerRun;

ProcessResult RunPlayer(const std::string& arguments, const std::string& prefix = std::string())
{
    return RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), arguments, prefix);
}

const char* const kDeterministic = "--frames 30 --frame-time 0.0166667";

std::string SampleBundle()
{
    return TestPath(ORREX_SAMPLE_BUNDLE_DIR);
}

bool BuildDescription(const std::string& json, const std::string& outDir)
{
    const std::string path = outDir + "/description.json";
    std::ofstream(path) << json;
    const std::string command = std::string("'") + TestPath(ORREX_DATA_TOOL_PATH) + "' build '" + path + "' '" + outDir + "'";
    return std::system(command.c_str()) == 0;
}

// The player on a bundle whose mainData holds only the objects given (a JSON
// list of the data builder's objects).
// Every bundle needs the built-in resources; a test's bundle links the sample's.
void LinkBuiltinResources(const TemporaryFolder& bundle)
{
    std::filesystem::create_symlink(SampleBundle() + "/Data/orrex default resources",
                                    bundle / "Data/orrex default resources");
}

ProcessResult RunOnMainData(const std::string& objects)
{
    TemporaryFolder bundle;
    std::filesystem::create_directories(bundle / "Data");
    EXPECT_TRUE(BuildDescription("{\"files\": [{\"name\": \"mainData\", \"objects\": [" + objects + "]}]}",
                                 bundle / "Data"));
    LinkBuiltinResources(bundle);
    return RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
}

TEST(PlayerProcess, PlaysTheSampleBundleAndQuitsAfterTheFrameLimit)
{
    const ProcessResult result = RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + kDeterministic);
    EXPECT_EQ(0, result.status) << result.output;
    for (const char* line : {"-> registered mono modules ", "-> applicationDidFinishLaunching()\n",
                             "Creating OpenGLES2.0 graphics device\n", "Initialize engine version: 3.5.7f6\n"})
        EXPECT_NE(std::string::npos, result.output.find(line)) << line << "\n" << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("intialization failed")) << result.output;
    EXPECT_EQ("", UnexpectedLogEntries(result.output)) << result.output;
}

// The number printed after marker on its line; NaN when the line is missing.
double NumberAfter(const std::string& output, const std::string& marker)
{
    const size_t at = output.find(marker);
    if (at == std::string::npos)
        return std::nan("");
    return std::strtod(output.c_str() + at + marker.size(), nullptr);
}

// The sample's script component: its stored speed (2.5, not the script's
// initialiser 1), one second of movement, the coroutine's turn, the quit.
TEST(PlayerProcess, TheSampleMoverMovesAtItsStoredSpeedAndTurnsBackAfterOneSecond)
{
    const ProcessResult result =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' --frames 120 --frame-time 0.02");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("SampleMover start: speed 2.50\n")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("SampleMover reversed: speed -2.50 x=")) << result.output;
    const double reversedAt = NumberAfter(result.output, "SampleMover reversed: speed -2.50 x=");
    const double quitAt = NumberAfter(result.output, "SampleMover quit: x=");
    EXPECT_NEAR(reversedAt, 2.5, 0.2) << result.output;
    EXPECT_LE(quitAt, reversedAt - 1.0) << result.output;
    for (const char* problem : {"Failed loading assembly", "different serialization layout"})
        EXPECT_EQ(std::string::npos, result.output.find(problem)) << problem << "\n" << result.output;
}

// The sample's two script assemblies, each with its native image, with
// none, or with one made from the other assembly: the scripts run the same,
// and each assembly without a matching image is named once.
TEST(PlayerProcess, ScriptAssembliesRunFromMatchingNativeImagesAndOtherwiseAreCompiledAtRunTime)
{
    const std::string managed = SampleBundle() + "/Data/Managed/";
    if (!std::filesystem::exists(managed + "OrrexGame.dll.so"))
        GTEST_SKIP() << "built without native images (ORREX_AOT=OFF)";
    const char* const kGameFallback =
        "No compiled image of OrrexGame.dll beside it matches it; its methods are compiled at run time\n";
    const char* const kEngineFallback =
        "No compiled image of OrrexEngine.dll beside it matches it; its methods are compiled at run time\n";
    const struct
    {
        const char* name;
        const char* engineImage; // linked as OrrexEngine.dll.so, or none
        const char* gameImage;   // linked as OrrexGame.dll.so, or none
        bool engineNamed;
        bool gameNamed;
    } cases[] = {
        {"both images", "OrrexEngine.dll.so", "OrrexGame.dll.so", false, false},
        {"no image", nullptr, nullptr, true, true},
        {"the game's image made from the engine", "OrrexEngine.dll.so", "OrrexEngine.dll.so", false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder bundle;
        std::filesystem::create_directories(bundle / "Data/Managed");
        for (const char* file : {"mainData", "sharedassets0.assets", "assemblies.crc", "orrex default resources"})
            std::filesystem::create_symlink(SampleBundle() + "/Data/" + file, bundle.Path() + "/Data/" + file);
        for (const char* assembly : {"OrrexEngine.dll", "OrrexGame.dll"})
            std::filesystem::create_symlink(managed + assembly, bundle.Path() + "/Data/Managed/" + assembly);
        if (c.engineImage != nullptr)
            std::filesystem::create_symlink(managed + c.engineImage, bundle / "Data/Managed/OrrexEngine.dll.so");
        if (c.gameImage != nullptr)
            std::filesystem::create_symlink(managed + c.gameImage, bundle / "Data/Managed/OrrexGame.dll.so");

        const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' --frames 120 --frame-time 0.02");
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("OrrexGame.dll into Orrex Root Domain\n")) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("SampleMover reversed: speed -2.50 x=")) << result.output;
        EXPECT_NEAR(NumberAfter(result.output, "SampleMover reversed: speed -2.50 x="), 2.5, 0.2) << result.output;
        const size_t engine = result.output.find(kEngineFallback);
        const size_t game = result.output.find(kGameFallback);
        EXPECT_EQ(c.engineNamed, engine != std::string::npos) << result.output;
        EXPECT_EQ(c.gameNamed, game != std::string::npos) << result.output;
        if (game != std::string::npos)
        {
            EXPECT_EQ(std::string::npos, result.output.find(kGameFallback, game + 1)) << "once\n" << result.output;
        }
    }
}

// With a fixed frame time every frame moves the clock by it, the frames
// after the level's reset included: the mover's x after the same frames is
// proportional to the frame time, with no nominal step of another length.
TEST(PlayerProcess, AFixedFrameTimeIsTheStepOfEveryFrameFromTheFirst)
{
    long steps = -1;
    for (const double frameTime : {0.04, 0.1, 0.2})
    {
        SCOPED_TRACE(frameTime);
        const ProcessResult result = RunPlayer(std::string("--bundle '") + SampleBundle() +
                                               "' --frames 1 --frame-time " + std::to_string(frameTime));
        EXPECT_EQ(0, result.status) << result.output;
        const double x = NumberAfter(result.output, "SampleMover quit: x=");
        const double step = 2.5 * frameTime;
        const long k = std::lround(x / step);
        EXPECT_GE(k, 1) << result.output;
        EXPECT_NEAR(k * step, x, 0.006) << result.output;
        if (steps >= 0)
        {
            EXPECT_EQ(steps, k) << result.output;
        }
        steps = k;
    }
}

TEST(PlayerProcess, PlaysABundleNamedRelativeToTheWorkingFolder)
{
    const std::filesystem::path bundle(SampleBundle());
    const ProcessResult result =
        RunPlayer("--bundle '" + bundle.filename().string() + "' " + kDeterministic,
                  "cd '" + bundle.parent_path().string() + "' &&");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Initialize engine version: 3.5.7f6\n")) << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("intialization failed")) << result.output;
}

TEST(PlayerProcess, WithoutMainDataStartUpFailsWithStatusOne)
{
    TemporaryFolder bundle;
    std::filesystem::create_directories(bundle / "Data");
    const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
    EXPECT_EQ(1, result.status) << result.output;
    EXPECT_NE(std::string::npos,
              result.output.find("No mainData file was found, quitting player!\n   engine intialization failed\n"))
        << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("Creating OpenGLES2.0 graphics device")) << result.output;
}

// A bundle without the built-in resources ends start-up naming the file,
// before the graphics start and before a frame shows only the clear colour.
TEST(PlayerProcess, WithoutTheBuiltinResourcesStartUpFailsWithStatusOneNamingTheFile)
{
    TemporaryFolder bundle;
    std::filesystem::copy(SampleBundle() + "/Data", bundle / "Data", std::filesystem::copy_options::recursive);
    std::filesystem::remove(bundle / "Data/orrex default resources");
    const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
    EXPECT_EQ(1, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("No built-in resources file was found at '" + bundle.Path() +
                                                    "/Data/orrex default resources', quitting player!\n"
                                                    "   engine intialization failed\n"))
        << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("Creating OpenGLES2.0 graphics device")) << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("Arial.ttf")) << result.output;
}

TEST(PlayerProcess, MainDataWithoutTheRenderManagerCannotBePreloaded)
{
    const ProcessResult result = RunOnMainData("{\"class\": \"PlayerSettings\", \"localID\": 1},"
                                               "{\"class\": \"InputManager\", \"localID\": 2},"
                                               "{\"class\": \"BuildSettings\", \"localID\": 12}");
    EXPECT_EQ(1, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("PlayerInitEngineNoGraphics settings: Could not preload global "
                                                    "game manager #6\n   engine intialization failed\n"))
        << result.output;
}

TEST(PlayerProcess, ACorruptedMainDataIsNamedWithItsReasonBeforeStartUpGivesUp)
{
    std::string sample;
    {
        std::ifstream in(SampleBundle() + "/Data/mainData", std::ios::binary);
        sample.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(sample.size(), 100u);
    TemporaryFolder bundle;
    std::filesystem::create_directories(bundle / "Data");
    const std::string mainData = bundle / "Data/mainData";
    std::ofstream(mainData, std::ios::binary) << sample.substr(0, sample.size() / 2);
    const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
    EXPECT_EQ(1, result.status) << result.output;
    const size_t named = result.output.find("Failed to read file '" + mainData + "' because it is corrupted.\n"
                                            "Its header gives a length of " + std::to_string(sample.size()) +
                                            " bytes, but only " + std::to_string(sample.size() / 2) + " are there.");
    const size_t givesUp = result.output.find("PlayerInitEngineNoGraphics settings: Could not preload global game "
                                              "manager #0\n   engine intialization failed\n");
    EXPECT_NE(std::string::npos, named) << result.output;
    EXPECT_NE(std::string::npos, givesUp) << result.output;
    EXPECT_LT(named, givesUp);
}

// A shared-assets file copied over mainData: its first object is a texture,
// which is named and never made (making it would need the graphics device).
TEST(PlayerProcess, AMainDataOfAnotherFilesObjectsIsRefusedByClassBeforeAnythingIsMade)
{
    TemporaryFolder bundle;
    std::filesystem::create_directories(bundle / "Data");
    std::filesystem::copy_file(SampleBundle() + "/Data/sharedassets0.assets", bundle / "Data/mainData");
    const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
    EXPECT_EQ(1, result.status) << result.output;
    EXPECT_NE(std::string::npos,
              result.output.find("PlayerInitEngineNoGraphics settings: Could not preload global game manager #0: "
                                 "object 1 of mainData is a Texture2D, not a PlayerSettings\n"
                                 "   engine intialization failed\n"))
        << result.output;
}

// The sample's game assembly damaged in a copy of the bundle: the player
// names it from the bundle's assembly record and stops before the managed
// runtime reads it; without the record the bundle loads as it always did.
TEST(PlayerProcess, AGameAssemblyThatDiffersFromTheBundlesRecordStopsTheStartUp)
{
    const std::string game = SampleBundle() + "/Data/Managed/OrrexGame.dll";
    std::string good;
    {
        std::ifstream in(game, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(good.size(), 1100u);
    ASSERT_TRUE(std::filesystem::exists(SampleBundle() + "/Data/assemblies.crc"));
    std::string flipped = good;
    flipped[1054] = char(flipped[1054] ^ 0x08);
    // The other damages are the manager's own tests.
    const std::pair<const char*, std::string> cases[] = {
        {"one flipped bit", flipped},
        {"truncated to half", good.substr(0, good.size() / 2)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        TemporaryFolder bundle;
        std::filesystem::copy(SampleBundle() + "/Data", bundle / "Data", std::filesystem::copy_options::recursive);
        const std::string copy = bundle / "Data/Managed/OrrexGame.dll";
        std::filesystem::remove(copy);
        std::ofstream(copy, std::ios::binary) << c.second;
        const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
        EXPECT_EQ(1, result.status) << result.output;
        EXPECT_NE(std::string::npos,
                  result.output.find("Managed assembly 'Data/Managed/OrrexGame.dll' is damaged (size or checksum "
                                     "differs from the one recorded when the bundle was built)\n"))
            << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("OrrexGame.dll into")) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("gfx intialization failed")) << result.output;
    }

    TemporaryFolder bundle;
    std::filesystem::copy(SampleBundle() + "/Data", bundle / "Data", std::filesystem::copy_options::recursive);
    std::filesystem::remove(bundle / "Data/assemblies.crc");
    const ProcessResult unrecorded = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
    EXPECT_EQ(0, unrecorded.status) << unrecorded.output;
    EXPECT_NE(std::string::npos, unrecorded.output.find("OrrexGame.dll into")) << unrecorded.output;
}

TEST(PlayerProcess, ALevelWhoseLocalIDsCannotBeGivenInstanceIDsIsRefusedAndThePlayerGoesOn)
{
    TemporaryFolder bundle;
    std::filesystem::create_directories(bundle / "Data");
    // The global managers start-up needs, and an object whose preallocated
    // instance ID (2 x its local ID) would overflow.
    ASSERT_TRUE(BuildDescription("{\"files\": [{\"name\": \"mainData\", \"objects\": ["
                                 "{\"class\": \"PlayerSettings\", \"localID\": 1},"
                                 "{\"class\": \"InputManager\", \"localID\": 2},"
                                 "{\"class\": \"RenderManager\", \"localID\": 7},"
                                 "{\"class\": \"BuildSettings\", \"localID\": 12},"
                                 "{\"class\": \"QualitySettings\", \"localID\": 14},"
                                 "{\"class\": \"GameObject\", \"localID\": 1090519143}]}]}",
                                 bundle / "Data"));
    LinkBuiltinResources(bundle);
    const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Failed to read file '" + bundle.Path() +
                                                    "/Data/mainData' because it is corrupted.\nIts local ID "
                                                    "1090519143 leaves no room for an instance ID of its own."))
        << result.output;
}

TEST(PlayerProcess, SavesTheBackBufferOfEachGivenFrameAsPNG)
{
    TemporaryFolder out;
    const std::string second = out / "second.png", third = out / "third.png", again = out / "again.png";
    const ProcessResult result =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' --frames 4 --frame-time 0.0166667 --screenshot 3:'" +
                  third + "' --screenshot 2:'" + second + "' --screenshot 3:'" + again + "'");
    EXPECT_EQ(0, result.status) << result.output;
    const size_t savedSecond = result.output.find("Saved frame 2 to '" + second + "'");
    EXPECT_NE(std::string::npos, savedSecond) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Saved frame 3 to '" + third + "'", savedSecond)) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Saved frame 3 to '" + again + "'", savedSecond)) << result.output;
    for (const std::string& path : {second, third, again})
    {
        SCOPED_TRACE(path);
        PNGImage image;
        ASSERT_TRUE(ReadPNG(path, &image));
        EXPECT_EQ(480, image.width);
        EXPECT_EQ(320, image.height);
        EXPECT_EQ(PNG_COLOR_TYPE_RGB, image.colorType);
        EXPECT_EQ(8, image.bitDepth);
        // The sample camera's clear colour, (0.15, 0.2, 0.3), in a corner, as
        // the 16-bit (RGB 565) drawing surface holds it.
        EXPECT_NEAR(41, image.rows[1][3], 2);
        EXPECT_NEAR(52, image.rows[1][4], 2);
        EXPECT_NEAR(74, image.rows[1][5], 2);
    }
}

TEST(PlayerProcess, WithGles1TheWholePlayerRunsOnTheOpenGLES11Device)
{
    TemporaryFolder out;
    const std::string path = out / "f.png";
    const ProcessResult result = RunPlayer(std::string("--bundle '") + SampleBundle() +
                                           "' --frames 30 --gles1 --frame-time 0.0166667 --screenshot 10:'" + path + "'");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Creating OpenGLES1.x graphics device")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Version:  OpenGL ES-CM 1.1")) << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("OpenGLES2.0")) << result.output;
    PNGImage image;
    ASSERT_TRUE(ReadPNG(path, &image));
    EXPECT_EQ(480, image.width);
    EXPECT_EQ(320, image.height);
}

TEST(PlayerProcess, ReadsTheScriptedInputFileItIsGiven)
{
    TemporaryFolder folder;
    const std::string path = folder / "input.txt";
    std::ofstream(path) << "frame 0\ntouch 1 began 10 20\nframe 1\nkey down nosuchkey\nframe 2\ntouch 1 ended\n";
    const ProcessResult result =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + kDeterministic + " --input '" + path + "'");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find(path + ":4: unknown key name 'nosuchkey'")) << result.output;

    // A named input that is not there is a bad command line.
    for (const char* option : {"--input", "--microphone"})
    {
        SCOPED_TRACE(option);
        const std::string none = folder / "none.txt";
        const ProcessResult missing = RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + kDeterministic +
                                                " " + option + " '" + none + "'");
        EXPECT_EQ(2, missing.status) << missing.output;
        EXPECT_EQ(0u, missing.output.find(std::string("orrex-player: option '") + option + "' names a missing file '" +
                                          none + "'\n"))
            << missing.output;
        EXPECT_EQ(std::string::npos, missing.output.find("-> registered mono modules")) << missing.output;
    }
}

// Each frame's lines run once, the start-up's first two frames too.
TEST(PlayerProcess, EveryFramesScriptedLinesRunOnce)
{
    TemporaryFolder folder;
    const std::string path = folder / "calls.txt";
    std::ofstream(path) << "frame 0\ncall iPhone::get_generation\nframe 1\ncall iPhone::get_generation\n"
                           "frame 5\ncall iPhone::get_generation\n";
    const ProcessResult result =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + kDeterministic + " --input '" + path + "'");
    EXPECT_EQ(0, result.status) << result.output;
    size_t calls = 0;
    for (size_t at = result.output.find("call iPhone::get_generation -> "); at != std::string::npos;
         at = result.output.find("call iPhone::get_generation -> ", at + 1))
        ++calls;
    EXPECT_EQ(3u, calls) << result.output;
}

TEST(PlayerProcess, BadCommandLinesAreRefusedWithTheUsageBeforeTheEngineStarts)
{
    struct Case
    {
        const char* arguments;
        const char* problem;
    };
    const Case cases[] = {
        {"--frames -1", "orrex-player: option '--frames' has a bad value '-1'\n"},
        {"--frames abc", "orrex-player: option '--frames' has a bad value 'abc'\n"},
        {"--bogus --frames 5", "orrex-player: unknown option '--bogus'\n"},
        {"--frames 5 --screenshot nope", "orrex-player: option '--screenshot' has a bad value 'nope'\n"},
        {"--frames 5 --screenshot 9:shot.png",
         "orrex-player: the screenshot of frame 9 would never be taken: the player quits after frame 5\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const ProcessResult result = RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + c.arguments);
        EXPECT_EQ(2, result.status) << result.output;
        EXPECT_EQ(0u, result.output.find(c.problem)) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("usage: orrex-player")) << result.output;
        EXPECT_EQ(std::string::npos, result.output.find("-> registered mono modules")) << result.output;
    }

    const ProcessResult help = RunPlayer("--help");
    EXPECT_EQ(0, help.status) << help.output;
    EXPECT_EQ(0u, help.output.find("usage: orrex-player")) << help.output;
    EXPECT_EQ(std::string::npos, help.output.find("-> registered mono modules")) << help.output;
}

// An output the command line asked for that cannot be written is named with
// its reason; the run plays all its frames and ends with status 1.
TEST(PlayerProcess, ARequestedOutputThatCannotBeWrittenEndsTheRunWithStatusOne)
{
    struct Case
    {
        const char* options;
        const char* line;
    };
    const Case cases[] = {
        {"--audio-out /dev/full", "Could not write the mix to '/dev/full': No space left on device\n"},
        {"--audio-out /nonexistent-folder/mix.wav",
         "Could not write the mix to '/nonexistent-folder/mix.wav': No such file or directory\n"},
        {"--screenshot 2:/dev/full", "Failed to write the back buffer to '/dev/full': No space left on device\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        const ProcessResult result =
            RunPlayer(std::string("--bundle '") + SampleBundle() + "' --frames 5 --frame-time 0.02 " + c.options);
        EXPECT_EQ(1, result.status) << result.output;
        EXPECT_NE(std::string::npos, result.output.find(c.line)) << result.output;
        EXPECT_NE(std::string::npos, result.output.find("SampleMover quit: x=")) << "the run is not cut short\n"
                                                                                << result.output;
    }
}

// A screenshot named relative to the working folder lands there, not in the
// bundle's data folder.
TEST(PlayerProcess, ARelativeScreenshotPathIsTheWorkingFoldersOwn)
{
    TemporaryFolder folder;
    const ProcessResult result =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' --frames 2 --frame-time 0.02 --screenshot 2:shot.png",
                  "cd '" + folder.Path() + "' &&");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Saved frame 2 to '" + folder / "shot.png" + "'")) << result.output;
    PNGImage image;
    EXPECT_TRUE(ReadPNG(folder / "shot.png", &image));
    EXPECT_FALSE(std::filesystem::exists(SampleBundle() + "/Data/shot.png"));
}

// Killed while it plays, a run leaves the mix file of the run before it as
// it was: the new mix only replaces it once it is complete.
TEST(PlayerProcess, ARunKilledWhileItWritesTheMixKeepsThePreviousFile)
{
    TemporaryFolder folder;
    const std::string mix = folder / "mix.wav";
    const ProcessResult first =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' --frames 20 --frame-time 0.02 --audio-out '" + mix + "'");
    ASSERT_EQ(0, first.status) << first.output;
    std::string before;
    {
        std::ifstream in(mix, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(before.size(), 44u);
    // Real time: the run is still mixing when it is killed.
    const ProcessResult killed = RunPlayer(std::string("--bundle '") + SampleBundle() + "' --audio-out '" + mix + "'",
                                           "exec timeout -s KILL 4 env");
    // timeout sends the kill to its whole group, itself included: no exit status.
    EXPECT_EQ(-1, killed.status) << "killed by timeout\n" << killed.output;
    std::string after;
    {
        std::ifstream in(mix, std::ios::binary);
        after.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(before, after);
}

TEST(PlayerProcess, AnInputPathThatIsAFolderIsReportedAndThePlayerRuns)
{
    TemporaryFolder folder;
    const ProcessResult result =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + kDeterministic + " --input '" + folder.Path() + "'");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find(folder.Path() + " could not be read: Is a directory"))
        << result.output;
}

size_t CountOf(const std::string& text, const std::string& line)
{
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

TEST(PlayerProcess, EachStartupFailurePrintsItsLineAndExitsWithStatusOne)
{
    // The graphics device: no context on a display that does not exist.
    const ProcessResult device = RunPlayer("--bundle '" + SampleBundle() + "' --window " + kDeterministic, "DISPLAY=:98");
    EXPECT_EQ(1, device.status) << device.output;
    EXPECT_NE(std::string::npos, device.output.find("\n   gfx device intialization failed\n")) << device.output;
    EXPECT_EQ(std::string::npos, device.output.find("Creating OpenGLES2.0 graphics device")) << device.output;

    // The engine's graphics: a global manager of the wrong class in slot 7.
    const ProcessResult graphics = RunOnMainData("{\"class\": \"PlayerSettings\", \"localID\": 1},"
                                                 "{\"class\": \"InputManager\", \"localID\": 2},"
                                                 "{\"class\": \"RenderManager\", \"localID\": 7},"
                                                 "{\"class\": \"TagManager\", \"localID\": 8},"
                                                 "{\"class\": \"BuildSettings\", \"localID\": 12},"
                                                 "{\"class\": \"QualitySettings\", \"localID\": 14}");
    EXPECT_EQ(1, graphics.status) << graphics.output;
    EXPECT_NE(std::string::npos, graphics.output.find("Could not load global game manager #7\n\n   gfx intialization "
                                                      "failed\n"))
        << graphics.output;
}

TEST(PlayerProcess, WithoutAccelerometerSamplesRegistrationIsForcedOnRepaints91And181)
{
    for (const std::pair<int, size_t>& c : {std::make_pair(90, size_t(0)), std::make_pair(91, size_t(1)),
                                           std::make_pair(180, size_t(1)), std::make_pair(181, size_t(2))})
    {
        SCOPED_TRACE(c.first);
        const ProcessResult result = RunPlayer("--bundle '" + SampleBundle() + "' --frame-time 0.02 --frames " +
                                               std::to_string(c.first));
        EXPECT_EQ(0, result.status) << result.output;
        EXPECT_EQ(c.second, CountOf(result.output, "-> force accelerometer registration\n")) << result.output;
    }
}

TEST(PlayerProcess, ARetinaPhoneInTheSamplesLandscapeSavesA960By640Frame)
{
    TemporaryFolder folder;
    std::ofstream(folder / "phone.json") << R"({"screenWidth": 320, "screenHeight": 480, "screenScale": 2})";
    const std::string shot = folder / "f.png";
    const ProcessResult result = RunPlayer("--bundle '" + SampleBundle() + "' --device '" + folder.Path() +
                                           "/phone.json' --frame-time 0.02 --frames 200 --screenshot 30:'" + shot +
                                           "'");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Saved frame 30 to '" + shot + "'")) << result.output;
    PNGImage image;
    ASSERT_TRUE(ReadPNG(shot, &image));
    EXPECT_EQ(960, image.width);
    EXPECT_EQ(640, image.height);
    EXPECT_EQ(2u, CountOf(result.output, "-> force accelerometer registration\n")) << result.output;

    std::ofstream(folder / "broken.json") << R"({"screenScale": "big"})";
    const ProcessResult broken = RunPlayer("--bundle '" + SampleBundle() + "' --device '" + folder.Path() +
                                           "/broken.json' " + kDeterministic);
    EXPECT_EQ(0, broken.status) << broken.output;
    EXPECT_NE(std::string::npos,
              broken.output.find("\"screenScale\" must be a number above 0 and at most 8; the default phone is used"))
        << broken.output;
}

TEST(PlayerProcess, LifeCycleEventsFromTheInputFilePrintTheirLinesAndTerminationEndsTheRun)
{
    TemporaryFolder folder;
    std::ofstream(folder / "app.txt") << "frame 3\napp resign\nframe 4\napp background\nframe 6\napp foreground\n"
                                         "frame 7\napp active\nframe 9\napp memory-warning\nframe 12\napp terminate\n";
    const std::string shot = folder / "late.png";
    // The input file's path is the working directory's, not the bundle's.
    const ProcessResult result = RunPlayer("--bundle '" + SampleBundle() +
                                               "' --frame-time 0.02 --frames 200 --input app.txt --screenshot 13:late.png",
                                           "cd '" + folder.Path() + "' &&");
    EXPECT_EQ(0, result.status) << result.output;
    const char* const lines[] = {"-> applicationWillResignActive()\n",  "-> applicationDidEnterBackground()\n",
                                 "-> applicationWillEnterForeground()\n", "-> applicationDidBecomeActive()\n",
                                 "WARNING -> applicationDidReceiveMemoryWarning()\n", "-> applicationWillTerminate()\n"};
    size_t at = 0;
    for (const char* line : lines)
    {
        const size_t found = result.output.find(line, at);
        ASSERT_NE(std::string::npos, found) << line << "\n" << result.output;
        at = found + 1;
    }
    EXPECT_FALSE(std::filesystem::exists(shot)) << "no frame after the termination";
    EXPECT_EQ(std::string::npos, result.output.find("Saved frame")) << result.output;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime this test runs with. A sanitized player must load it
// before any preloaded library.
std::string SanitizerRuntimePath()
{
    std::string found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            const size_t slash = name.rfind('/');
            const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
            if (base.rfind("libasan.so", 0) == 0 || base.rfind("libtsan.so", 0) == 0)
            {
                *static_cast<std::string*>(data) = name;
                return 1;
            }
            return 0;
        },
        &found);
    return found;
}
#endif

TEST(PlayerProcess, APluginThreadsMessagesReachTheSceneAndTheMissesArePrinted)
{
    std::string preload = TestPath(ORREX_PLUGIN_LIBRARY_PATH);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string runtime = SanitizerRuntimePath();
    ASSERT_FALSE(runtime.empty()) << "the sanitizer runtime is not a loaded library";
    preload = runtime + ":" + preload;
#endif
    const ProcessResult result = RunPlayer(std::string("--bundle '") + SampleBundle() + "' --frames 60",
                                           "LD_PRELOAD='" + preload + "'");
    EXPECT_EQ(0, result.status) << result.output;
    const size_t missing = result.output.find("SendMessage: object Nope not found!\n");
    const size_t unheard = result.output.find("SendMessage: object World does not have receiver for function OnPing!\n");
    ASSERT_NE(std::string::npos, missing) << result.output;
    ASSERT_NE(std::string::npos, unheard) << result.output;
    EXPECT_LT(missing, unheard);
}
} // namespace
