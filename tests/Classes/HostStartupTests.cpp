/*
 * Checks the start-up decisions that need no running player, and the saving of the back buffer as
 * a PNG. The command line is tested in two steps: ParsePlayerOptions turns words into
 * PlayerOptions, then ResolvePlayerPaths makes file names absolute and refuses missing inputs.
 * Both report through a result code and a problem text, which the tables of cases compare word for
 * word. The capture tests need a live device and context, so they have a fixture that creates both
 * and tears them down in reverse order.
 */
#include "Classes/AppController.h"
#include "Classes/BackBufferCapture.h"
#include "Classes/PlayerCommandLine.h"
#include "PNGFile.h"
#include "Platform/gles/GLESContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
TEST(FrameDriver, FrameIntervalFollowsTheClampedTargetFrameRate)
{
    struct Case
    {
        int target;
        int clamped;
        int atStart;
        int afterChange;
    };
    // The intervals fit a 60 Hz display divided by the target in whole numbers: 25 gives 60 / 25 =
    // 2, and 45 gives 1. Targets above 60 are clamped, so 100 also gives 1. For 0 and -1 the
    // target becomes 30 and the start interval 2, yet a later change to them gives 1, which is why
    // the two functions are checked apart.
    const Case cases[] = {{0, 30, 2, 1},  {-1, 30, 2, 1}, {60, 60, 1, 1}, {30, 30, 2, 2}, {20, 20, 3, 3},
                          {15, 15, 4, 4}, {45, 45, 1, 1}, {25, 25, 2, 2}, {100, 60, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(c.clamped, GetHostTargetFrameRate(c.target));
        EXPECT_EQ(c.atStart, FrameIntervalAtStart(c.target));
        EXPECT_EQ(c.afterChange, FrameIntervalAfterChange(c.target));
    }
}

TEST(HostStartup, DefaultScreenOrientationGivesTheRequestedOrientation)
{
    // Each pair is the default orientation and the requested one. The mapping is not the identity:
    // 2 gives 4 while 3 stays 3. Values outside 0 to 4, such as 9 or -1, give 0.
    const int expected[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 5}, {5, 0}, {9, 0}, {-1, 0}};
    for (const auto& c : expected)
    {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(c[1], RequestedOrientationForDefault(c[0]));
    }
}

// The returned pointers lead into the strings of words, so that vector must outlive the result and
// stay unchanged while it is used. An empty word yields a pointer to its terminator, which is how
// an empty option value reaches the parser. No null pointer is added at the end, so the parser has
// to go by the count it is given.
std::vector<char*> Arguments(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    return argv;
}

TEST(PlayerCommandLine, OptionsAndTheirDefaults)
{
    // The options come in no special order, and --screenshot is given twice with the later frame
    // first, to show that requests are kept in the order of the command line and not sorted by
    // frame. The last value, -5, starts with a dash but must be read as the seed and not as an
    // option.
    std::vector<std::string> words = {"orrex-player", "--frames",     "12",         "--frame-time", "0.02",
                                      "--input",      "in.txt",       "--screenshot", "7:shot.png", "--window",
                                      "--bundle",     "/b",           "--device",     "pad.json",     "--gles1",
                                      "--screenshot", "1:first.png", "--microphone", "mic.wav", "--seed", "-5"};
    std::vector<char*> argv = Arguments(words);
    PlayerOptions options;
    std::string problem;
    EXPECT_EQ(ParsePlayerOptions(int(argv.size()), argv.data(), "/default", &options, &problem), kRunPlayer);
    EXPECT_EQ("/b", options.bundlePath);
    EXPECT_EQ(12, options.frameLimit);
    EXPECT_EQ(0.02, options.fixedFrameTime);
    EXPECT_EQ("in.txt", options.inputFile);
    ASSERT_EQ(2u, options.screenshots.size());
    EXPECT_EQ(7, options.screenshots[0].frame);
    EXPECT_EQ("shot.png", options.screenshots[0].path);
    EXPECT_EQ(1, options.screenshots[1].frame);
    EXPECT_EQ("first.png", options.screenshots[1].path);
    EXPECT_TRUE(options.windowed);
    EXPECT_EQ("pad.json", options.deviceFile);
    EXPECT_TRUE(options.gles1);
    EXPECT_EQ("mic.wav", options.microphoneFile);
    // The flag tells a given seed from none at all, since any int, 0 included, can be a seed.
    EXPECT_TRUE(options.seeded);
    EXPECT_EQ(-5, options.seed);

    std::vector<std::string> none = {"orrex-player"};
    std::vector<char*> noArgv = Arguments(none);
    PlayerOptions defaults;
    // With the program name alone, the bundle path falls back to the one passed by the caller.
    EXPECT_EQ(ParsePlayerOptions(1, noArgv.data(), "/default", &defaults, &problem), kRunPlayer);
    EXPECT_EQ("/default", defaults.bundlePath);
    // -1 stands for no limit and 0.0 for no fixed frame time. Neither can be typed by a user,
    // because --frames refuses values below 1 and --frame-time refuses 0, so the defaults stay
    // unambiguous.
    EXPECT_EQ(-1, defaults.frameLimit);
    EXPECT_EQ(0.0, defaults.fixedFrameTime);
    EXPECT_TRUE(defaults.screenshots.empty());
    EXPECT_FALSE(defaults.windowed);
    EXPECT_FALSE(defaults.gles1);
    EXPECT_FALSE(defaults.seeded);

    // The last frame itself can be saved; without a frame limit any frame can.
    for (const std::vector<std::string>& last : {std::vector<std::string>{"--frames", "7", "--screenshot", "7:a.png"},
                                                 std::vector<std::string>{"--screenshot", "900:a.png"}})
    {
        std::vector<std::string> withLast = {"orrex-player"};
        withLast.insert(withLast.end(), last.begin(), last.end());
        std::vector<char*> lastArgv = Arguments(withLast);
        PlayerOptions lastOptions;
        // Frame 7 with a limit of 7 is accepted, so the check must refuse only frames greater than
        // the limit; frame 31 with a limit of 30 is refused in the next test.
        EXPECT_EQ(ParsePlayerOptions(int(lastArgv.size()), lastArgv.data(), "/default", &lastOptions, &problem),
                  kRunPlayer)
            << problem;
    }

    // Frame 0 is the window before the first level; a window screenshot of a
    // later frame is its own option; the back buffer's stays as it was.
    std::vector<std::string> windowWords = {"orrex-player", "--screenshot", "0:launch.png", "--window-screenshot",
                                            "4:turned.png", "--screenshot", "4:back.png"};
    std::vector<char*> windowArgv = Arguments(windowWords);
    PlayerOptions windowOptions;
    ASSERT_EQ(ParsePlayerOptions(int(windowArgv.size()), windowArgv.data(), "/default", &windowOptions, &problem),
              kRunPlayer)
        << problem;
    // Stops the test on a wrong count, since the loop below indexes three entries.
    ASSERT_EQ(3u, windowOptions.screenshots.size());
    // The two requests for frame 4 stay separate entries and differ in their window flag and path.
    // The first entry came from the plain --screenshot option, yet frame 0 turns it into a window
    // screenshot.
    const int frames[] = {0, 4, 4};
    const bool windows[] = {true, true, false};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(frames[i], windowOptions.screenshots[i].frame);
        EXPECT_EQ(windows[i], windowOptions.screenshots[i].window);
    }
}

TEST(PlayerCommandLine, UnknownOptionsAndBadValuesAreRefusedAndHelpAsksForTheUsage)
{
    struct Case
    {
        std::vector<std::string> words;
        PlayerCommandLineResult result;
        const char* problem;
    };
    // A number must use up the whole word, so "3x" and "1.5" fail, and it must fit an int:
    // 2147483648 is one more than the largest 32-bit value. Frame 0 is valid for --screenshot but
    // refused for --window-screenshot. When several screenshots are given, the message names the
    // one past the limit: 2 passes and 40 is reported. A help option wins even after valid options
    // and leaves the problem text empty.
    const Case cases[] = {
        {{"--frames", "0"}, kInvalidCommandLine, "option '--frames' has a bad value '0'"},
        {{"--frames", "-1"}, kInvalidCommandLine, "option '--frames' has a bad value '-1'"},
        {{"--frames", "abc"}, kInvalidCommandLine, "option '--frames' has a bad value 'abc'"},
        {{"--frames", "3x"}, kInvalidCommandLine, "option '--frames' has a bad value '3x'"},
        {{"--frames", "99999999999"}, kInvalidCommandLine, "option '--frames' has a bad value '99999999999'"},
        {{"--frame-time", "0"}, kInvalidCommandLine, "option '--frame-time' has a bad value '0'"},
        {{"--frame-time", "nan"}, kInvalidCommandLine, "option '--frame-time' has a bad value 'nan'"},
        {{"--screenshot", "5"}, kInvalidCommandLine, "option '--screenshot' has a bad value '5'"},
        {{"--screenshot", "-1:a.png"}, kInvalidCommandLine, "option '--screenshot' has a bad value '-1:a.png'"},
        {{"--window-screenshot", "0:a.png"}, kInvalidCommandLine,
         "option '--window-screenshot' has a bad value '0:a.png'"},
        {{"--screenshot", "x:a.png"}, kInvalidCommandLine, "option '--screenshot' has a bad value 'x:a.png'"},
        {{"--screenshot", "3:"}, kInvalidCommandLine, "option '--screenshot' has a bad value '3:'"},
        {{"--bundle", ""}, kInvalidCommandLine, "option '--bundle' has a bad value ''"},
        {{"--device", ""}, kInvalidCommandLine, "option '--device' has a bad value ''"},
        {{"--seed", "1.5"}, kInvalidCommandLine, "option '--seed' has a bad value '1.5'"},
        {{"--seed", "2147483648"}, kInvalidCommandLine, "option '--seed' has a bad value '2147483648'"},
        {{"--frames"}, kInvalidCommandLine, "option '--frames' needs a value"},
        {{"-x"}, kInvalidCommandLine, "unknown option '-x'"},
        {{"--frames", "5", "extra"}, kInvalidCommandLine, "unknown option 'extra'"},
        {{"--frames", "30", "--screenshot", "31:a.png"}, kInvalidCommandLine,
         "the screenshot of frame 31 would never be taken: the player quits after frame 30"},
        {{"--frames", "30", "--screenshot", "2:a.png", "--screenshot", "40:b.png"}, kInvalidCommandLine,
         "the screenshot of frame 40 would never be taken: the player quits after frame 30"},
        {{"--help"}, kShowPlayerUsage, ""},
        {{"--frames", "5", "-h"}, kShowPlayerUsage, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.problem);
        std::vector<std::string> words = {"orrex-player"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::vector<char*> argv = Arguments(words);
        // Fresh options for each case keep screenshots and limits of one case from affecting the
        // next.
        PlayerOptions options;
        std::string problem;
        LogCapture log;
        EXPECT_EQ(ParsePlayerOptions(int(argv.size()), argv.data(), "/default", &options, &problem), c.result);
        EXPECT_EQ(c.problem, problem);
        // The parser hands its complaint back in the problem text and writes nothing to the log,
        // which leaves the reporting to the caller.
        EXPECT_EQ(0u, log.Count());
    }
}

// Files named on the command line are the working folder's; an input, a
// device or a microphone file that is not there stops the player before it
// starts.
TEST(PlayerCommandLine, NamedFilesAreTheWorkingFoldersAndMissingInputsAreRefused)
{
    TemporaryFolder folder;
    std::ofstream(folder / "in.txt") << "frame 1\n";
    std::ofstream(folder / "mic.wav") << "RIFF";
    std::ofstream(folder / "pad.json") << "{}";
    char previous[4096];
    // The working folder belongs to the whole process, so it is remembered here and put back at
    // the end. The loop in between uses only EXPECT checks, which do not return on failure, so a
    // failing case still reaches the restoring chdir.
    ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
    ASSERT_EQ(0, chdir(folder.Path().c_str()));
    struct Case
    {
        std::string input;
        std::string microphone;
        const char* problem;
        // Cases that list just three values get the device file that exists; the last case
        // overrides it to test a missing one.
        std::string device = "pad.json";
    };
    // Each refused case names a single missing file, so the message can be tied to one option. The
    // last case also leaves input and microphone empty, which must count as not given rather than
    // as missing.
    const Case cases[] = {
        {"in.txt", "mic.wav", ""},
        {"none.txt", "", "option '--input' names a missing file 'none.txt'"},
        {"", "gone/mic.wav", "option '--microphone' names a missing file 'gone/mic.wav'"},
        {"", "", "option '--device' names a missing file 'nosuch.json'", "nosuch.json"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.problem);
        PlayerOptions options;
        options.inputFile = c.input;
        options.microphoneFile = c.microphone;
        options.deviceFile = c.device;
        // The sound output and the screenshots are files still to be written. Neither mix.wav nor
        // the shots folder exists here, and the first case must pass all the same: output paths
        // are made absolute but not looked up.
        options.audioOutFile = "mix.wav";
        options.screenshots.push_back(PlayerScreenshot{3, "shots/a.png"});
        options.screenshots.push_back(PlayerScreenshot{4, "/abs/b.png"});
        std::string problem;
        const PlayerCommandLineResult result = ResolvePlayerPaths(&options, &problem);
        // The expected result follows from the expected text: an empty problem means that the
        // player may run.
        EXPECT_EQ(*c.problem != '\0' ? kInvalidCommandLine : kRunPlayer, result);
        EXPECT_EQ(c.problem, problem);
        if (result != kRunPlayer)
            continue;
        EXPECT_EQ(folder / "in.txt", options.inputFile);
        EXPECT_EQ(folder / "mic.wav", options.microphoneFile);
        EXPECT_EQ(folder / "pad.json", options.deviceFile);
        EXPECT_EQ(folder / "mix.wav", options.audioOutFile);
        EXPECT_EQ(folder / "shots/a.png", options.screenshots[0].path);
        // A path that is already absolute must come through unchanged, without the working folder
        // in front.
        EXPECT_EQ("/abs/b.png", options.screenshots[1].path);
    }
    ASSERT_EQ(0, chdir(previous));
}

// The back buffer through the real OpenGL ES 2.0 device.
class BackBufferCaptureTest : public testing::Test
{
protected:
    // The context settings are shared by the process, so they are set back to the defaults before
    // the device is made. If the ASSERT fails, the test body is skipped but TearDown still runs.
    void SetUp() override
    {
        SetGLESContextSettings(DefaultGLESContextSettings());
        ASSERT_TRUE(InitializeGfxDevice());
    }
    void TearDown() override
    {
        // The device goes first, because its GL objects can be deleted only while their context
        // exists.
        CleanupGfxDevice();
        DestroyGLESContext();
    }
};

// GL counts rows from the bottom and PNG from the top, so GL row y must land in PNG row height - 1
// - y. The colours are placed to be different at the top, the bottom and one corner, so a flipped
// or mirrored image, or swapped red and blue, fails the pixel checks.
TEST_F(BackBufferCaptureTest, PNGRowsRunTopDownWithTheBufferColours)
{
    int width = 0;
    int height = 0;
    GetGLESDrawableSize(&width, &height);
    ASSERT_EQ(480, width);
    ASSERT_EQ(320, height);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // With a height of 320 this covers GL rows 160 to 319, which become PNG rows 0 to 159.
    glScissor(0, height / 2, width, height / 2); // the upper half in GL's bottom-up rows
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, 1, 1); // the bottom-left pixel
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    TemporaryFolder folder;
    ASSERT_TRUE(SaveBackBufferAsPNG(folder / "shot.png", width, height));
    PNGImage image;
    ASSERT_TRUE(ReadPNG(folder / "shot.png", &image));
    EXPECT_EQ(width, image.width);
    EXPECT_EQ(height, image.height);
    // The file carries no alpha, and the pixel reader below relies on that when it steps three
    // bytes per pixel.
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, image.colorType);
    auto pixel = [&](int x, int y) {
        // For x = 479 the offset is 1437, the last three bytes of a 1440-byte row.
        const uint8_t* p = &image.rows[size_t(y)][size_t(x) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ((std::vector<int>{255, 0, 0}), pixel(0, 0));
    // Row 159 is the last red one and row 160 the first blue one, so an error of a single row
    // shows up here.
    EXPECT_EQ((std::vector<int>{255, 0, 0}), pixel(width - 1, height / 2 - 1));
    EXPECT_EQ((std::vector<int>{0, 0, 255}), pixel(width - 1, height / 2));
    // The neighbour of the green corner must still be blue, which catches a shift by one column.
    EXPECT_EQ((std::vector<int>{0, 0, 255}), pixel(1, height - 1));
    EXPECT_EQ((std::vector<int>{0, 255, 0}), pixel(0, height - 1));
}

TEST_F(BackBufferCaptureTest, UnwritableFileIsLoggedAndReported)
{
    LogCapture log;
    EXPECT_FALSE(SaveBackBufferAsPNG("/nonexistent-folder/shot.png", 4, 4));
    // The text after the path is the system's message for a missing folder, so the error code has
    // to be read before another call can change it.
    EXPECT_TRUE(
        log.Contains("Failed to write the back buffer to '/nonexistent-folder/shot.png': No such file or directory"));
    // A width of 0 is refused even though the path itself could be written to.
    EXPECT_FALSE(SaveBackBufferAsPNG("/tmp/never.png", 0, 4));
}
} // namespace
