// The player on the GUI layout bundle (content/GUIChecks): a script lays out
// buttons in an area with a flexible space before the last one and shows a
// window that the input file's touches drag; the console and a saved frame
// show where everything went.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

TEST(GUILayoutCheck, ButtonsFillTheAreaAndTheWindowFollowsTheDrag)
{
    TemporaryFolder out;
    const std::string shot = out / "layout.png";
    const PlayerRun run = RunPlayerSubprocess(
        TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_GUI_LAYOUT_BUNDLE_DIR)) + "' --input '" +
                               std::string(TestPath(ORREX_GUI_LAYOUT_INPUT)) + "' --frames 10 --screenshot 8:'" + shot + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    // The style-less area hands the skin's button margin of 4 up: the
    // buttons span its width and stand 4 apart; the flexible space takes
    // what is left above the last. The buttons are 25 high (the skin's font
    // line and padding).
    const char* const kLines[] = {"GUILayout: One 0 0 200 25\n", "GUILayout: Two 0 29 200 25\n",
                                  "GUILayout: Three 0 58 200 25\n", "GUILayout: Last 0 275 200 25\n",
                                  "GUILayout: window 100 360 200 100\n"};
    size_t previous = 0;
    for (const char* line : kLines)
    {
        SCOPED_TRACE(line);
        EXPECT_EQ(1u, CountOf(run.output, line)) << run.output;
        const size_t at = run.output.find(line);
        EXPECT_LE(previous, at) << run.output;
        previous = at == std::string::npos ? previous : at;
    }

    PNGImage image;
    ASSERT_TRUE(ReadPNG(shot, &image)) << shot;
    ASSERT_EQ(320, image.width);
    ASSERT_EQ(480, image.height);
    ASSERT_EQ(PNG_COLOR_TYPE_RGB, image.colorType);
    struct Pixel
    {
        const char* what;
        int x, y;
        int r, g, b;
    };
    // Pixels from the top left.
    const Pixel kPixels[] = {{"focused window", 110, 430, 144, 144, 144},
                             {"where the window was", 70, 400, 51, 102, 153},
                             {"button normal", 30, 30, 96, 96, 96}};
    for (const Pixel& e : kPixels)
    {
        SCOPED_TRACE(e.what);
        const uint8_t* p = &image.rows[e.y][e.x * 3];
        EXPECT_NEAR(e.r, p[0], 8);
        EXPECT_NEAR(e.g, p[1], 8);
        EXPECT_NEAR(e.b, p[2], 8);
    }
}
