// The player in a window (--window) on an X server of the test's own, on
// either device: while it runs, the window shows the lit boxes scene
// (content/RenderChecks/LitBoxes.json), its sky above and its ground below,
// read back from the server; and the system's store page over the native
// checks once a touch opened it.
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

// Last: Xlib's macros would rename the headers above.
#include "Support/PrivateXServer.h"

namespace
{
bool Near(const unsigned char rgb[3], int r, int g, int b)
{
    return std::abs(rgb[0] - r) <= 8 && std::abs(rgb[1] - g) <= 8 && std::abs(rgb[2] - b) <= 8;
}

// Whether the portrait 320 x 480 window shows the landscape-left scene
// turned into it: the sky's clear colour along its right edge (the view's
// top) and the green ground along its left; windowOpen tells whether there
// is one.
bool ShowsTheScene(const std::string& display, bool* windowOpen)
{
    unsigned char top[3] = {}, bottom[3] = {};
    *windowOpen = ReadWindowPixel(display, 320, 480, 312, 240, top) && ReadWindowPixel(display, 320, 480, 10, 240, bottom);
    return *windowOpen && Near(top, 135, 189, 235) && bottom[1] > bottom[0] + 20 && bottom[1] > bottom[2] + 20;
}

class WindowedPlayerTest : public testing::TestWithParam<const char*>
{
};
} // namespace

TEST_P(WindowedPlayerTest, TheWindowShowsTheFramesWhileThePlayerRuns)
{
    PrivateXServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb to open a window on (tools/install-deps.sh installs it)";
    TemporaryFolder data;
    const std::string command = "DISPLAY='" + server.Display() + "' XDG_DATA_HOME='" + data.Path() + "' '" +
                                TestPath(ORREX_PLAYER_PATH) + "' --bundle '" + TestPath(ORREX_LIT_BOXES_BUNDLE_DIR) +
                                "' --window --frames 150 --frame-time 0.0166667 " + GetParam() + " 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);

    // The console is a few kilobytes, well within the pipe's buffer: the
    // player runs on while the window is looked at.
    // Looked at until it shows the scene, or closes after it was open.
    bool shown = false, open = false, wasOpen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!shown && !(wasOpen && !open) && std::chrono::steady_clock::now() < deadline)
    {
        wasOpen = wasOpen || open;
        shown = ShowsTheScene(server.Display(), &open);
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    std::string output;
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    const int status = pclose(pipe);
    EXPECT_TRUE(shown) << "the window never showed the scene\n" << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_EQ(std::string::npos, output.find("OpenGLES error")) << output;
}

INSTANTIATE_TEST_SUITE_P(Devices, WindowedPlayerTest, testing::Values("", "--gles1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).empty() ? std::string("OpenGLES2") : std::string("OpenGLES1");
                         });

// The store page a tap opens stays up, drawn white over the dark screens in
// the window the player presents while it runs (about 3 s).
TEST(WindowedPlayer, TheWindowShowsTheSystemsStorePageOverTheGame)
{
    PrivateXServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb to open a window on (tools/install-deps.sh installs it)";
    TemporaryFolder data;
    std::ofstream(data / "device.json") << "{ \"screenWidth\": 480, \"screenHeight\": 320, \"store\": [310000002] }\n";
    // The more-apps panel's second app (240, 116).
    std::ofstream(data / "input.txt") << "frame 5\ntouch 1 began 240 116\nframe 6\ntouch 1 ended\n";
    const std::string command = "DISPLAY='" + server.Display() + "' XDG_DATA_HOME='" + data.Path() + "' '" +
                                TestPath(ORREX_PLAYER_PATH) + "' --bundle '" + TestPath(ORREX_NATIVE_CHECKS_BUNDLE_DIR) +
                                "' --device '" + (data / "device.json") + "' --input '" + (data / "input.txt") +
                                "' --window --frames 150 --frame-time 0.0166667 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    bool shown = false, open = false, wasOpen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!shown && !(wasOpen && !open) && std::chrono::steady_clock::now() < deadline)
    {
        wasOpen = wasOpen || open;
        unsigned char page[3] = {}, bar[3] = {};
        open = ReadWindowPixel(server.Display(), 480, 320, 240, 200, page) &&
               ReadWindowPixel(server.Display(), 480, 320, 240, 5, bar);
        shown = open && Near(page, 255, 255, 255) && Near(bar, 0xF7, 0xF7, 0xF7);
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string output;
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    const int status = pclose(pipe);
    EXPECT_TRUE(shown) << "the window never showed the store page\n" << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(std::string::npos, output.find("system screen up: store page")) << output;
}
