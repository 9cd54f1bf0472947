// The player on the GUI frame bundle (content/GUIChecks): a script's OnGUI
// takes a control ID, draws the built-in skin's button style and follows a
// press on it; the console and two saved frames show the press and release.
// Saved frames count from 1 and the input's frames from 0: the press of the
// input's frame 3 is in saved frame 4.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Pixel
{
    const char* what;
    int x, y;
    int r, g, b;
};

void ExpectPixels(const std::string& path, const Pixel* pixels, size_t count)
{
    PNGImage image;
    ASSERT_TRUE(ReadPNG(path, &image)) << path;
    ASSERT_EQ(320, image.width);
    ASSERT_EQ(480, image.height);
    ASSERT_EQ(PNG_COLOR_TYPE_RGB, image.colorType);
    for (size_t i = 0; i < count; ++i)
    {
        const Pixel& e = pixels[i];
        SCOPED_TRACE(e.what);
        const uint8_t* p = &image.rows[e.y][e.x * 3];
        EXPECT_NEAR(e.r, p[0], 8);
        EXPECT_NEAR(e.g, p[1], 8);
        EXPECT_NEAR(e.b, p[2], 8);
    }
}
} // namespace

TEST(GUIFrameCheck, APressInsideTheControlIsFollowedToItsReleaseAndOneOutsideIsIgnored)
{
    TemporaryFolder out;
    const std::string pressed = out / "pressed.png";
    const std::string released = out / "released.png";
    const PlayerRun run = RunPlayerSubprocess(
        TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_GUI_FRAME_BUNDLE_DIR)) + "' --input '" +
                               std::string(TestPath(ORREX_GUI_FRAME_INPUT)) + "' --frames 12 --screenshot 4:'" + pressed +
                               "' --screenshot 6:'" + released + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    const size_t down = run.output.find("GUIFrame: down (60, 60)\n");
    const size_t up = run.output.find("GUIFrame: up inside\n");
    EXPECT_EQ(1u, CountOf(run.output, "GUIFrame: down (60, 60)\n")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "GUIFrame: up inside\n")) << run.output;
    EXPECT_LT(down, up) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "GUIFrame: down")) << run.output;
    EXPECT_EQ(0u, CountOf(run.output, "GUIFrame: up outside")) << run.output;

    // Pixels from the top left: the control's inside, and the clear colour.
    const Pixel kPressed[] = {{"button active", 100, 80, 48, 48, 48}, {"clear", 260, 300, 51, 102, 153}};
    const Pixel kReleased[] = {{"button normal", 100, 80, 96, 96, 96}, {"clear", 260, 300, 51, 102, 153}};
    ExpectPixels(pressed, kPressed, 2);
    ExpectPixels(released, kReleased, 2);
}
