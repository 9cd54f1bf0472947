// The player as a person runs it: a subprocess on a bundle folder, judged by
// its console log, its exit status and the files it writes.
#include "PNGFile.h"
#include "tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
struct ProcessResult
{
    int status = -1;
    std::string output;
};

ProcessResult RunPlayer(const std::string& arguments)
{
    ProcessResult result;
    const std::string command = std::string("'") + ORREX_PLAYER_PATH + "' " + arguments + " 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.output.append(buffer, read);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

const char* const kDeterministic = "--frames 30 --frame-time 0.0166667";

std::string SampleBundle()
{
    return ORREX_SAMPLE_BUNDLE_DIR;
}

bool BuildDescription(const std::string& json, const std::string& outDir)
{
    const std::string path = outDir + "/description.json";
    std::ofstream(path) << json;
    const std::string command = std::string("'") + ORREX_DATA_TOOL_PATH + "' build '" + path + "' '" + outDir + "'";
    return std::system(command.c_str()) == 0;
}

TEST(PlayerProcess, PlaysTheSampleBundleAndQuitsAfterTheFrameLimit)
{
    const ProcessResult result = RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + kDeterministic);
    EXPECT_EQ(0, result.status) << result.output;
    for (const char* line : {"-> registered mono modules ", "-> applicationDidFinishLaunching()\n",
                             "Creating OpenGLES2.0 graphics device\n", "Initialize engine version: 3.5.7f6\n"})
        EXPECT_NE(std::string::npos, result.output.find(line)) << line << "\n" << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("intialization failed")) << result.output;
    EXPECT_EQ(std::string::npos, result.output.find("Filename:")) << "no error was logged\n" << result.output;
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

TEST(PlayerProcess, MainDataWithoutTheRenderManagerCannotBePreloaded)
{
    TemporaryFolder bundle;
    std::filesystem::create_directories(bundle / "Data");
    ASSERT_TRUE(BuildDescription("{\"files\": [{\"name\": \"mainData\", \"objects\": ["
                                 "{\"class\": \"PlayerSettings\", \"localID\": 1},"
                                 "{\"class\": \"InputManager\", \"localID\": 2},"
                                 "{\"class\": \"BuildSettings\", \"localID\": 12}]}]}",
                                 bundle / "Data"));
    const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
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
    const ProcessResult result = RunPlayer("--bundle '" + bundle.Path() + "' " + kDeterministic);
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Failed to read file '" + bundle.Path() +
                                                    "/Data/mainData' because it is corrupted.\nIts local ID "
                                                    "1090519143 leaves no room for an instance ID of its own."))
        << result.output;
}

TEST(PlayerProcess, SavesTheBackBufferOfTheGivenFrameAsPNG)
{
    TemporaryFolder out;
    const std::string path = out / "frame.png";
    const ProcessResult result =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' --frames 4 --frame-time 0.0166667 --screenshot 3:'" +
                  path + "'");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Saved frame 3 to '" + path + "'")) << result.output;
    PNGImage image;
    ASSERT_TRUE(ReadPNG(path, &image));
    EXPECT_EQ(480, image.width);
    EXPECT_EQ(320, image.height);
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, image.colorType);
    EXPECT_EQ(8, image.bitDepth);
    // Nothing draws yet: the cleared drawable, black everywhere.
    for (size_t y = 0; y < image.rows.size(); ++y)
    {
        for (size_t x = 0; x < image.rows[y].size(); ++x)
        {
            if (image.rows[y][x] != 0)
                FAIL() << "pixel byte " << x << " of row " << y << " is " << int(image.rows[y][x]);
        }
    }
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

    const ProcessResult missing =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + kDeterministic + " --input '" + folder.Path() +
                  "/none.txt'");
    EXPECT_EQ(0, missing.status) << missing.output;
    EXPECT_NE(std::string::npos, missing.output.find("none.txt could not be read")) << missing.output;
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

TEST(PlayerProcess, AnInputPathThatIsAFolderIsReportedAndThePlayerRuns)
{
    TemporaryFolder folder;
    const ProcessResult result =
        RunPlayer(std::string("--bundle '") + SampleBundle() + "' " + kDeterministic + " --input '" + folder.Path() + "'");
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find(folder.Path() + " could not be read: Is a directory"))
        << result.output;
}
} // namespace
