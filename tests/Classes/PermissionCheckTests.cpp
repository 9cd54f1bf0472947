// The player on the permission bundle (content/GUIChecks): the check's
// script asks for mode 4, the engine's dialog shows its window in the middle
// of the landscape screen, and the input file taps its "Allow" button.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

TEST(PermissionCheck, TheDialogAsksAndAllowGrants)
{
    TemporaryFolder out;
    const std::string shot = out / "dialog.png";
    const PlayerRun run = RunPlayerSubprocess(
        TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_PERMISSION_BUNDLE_DIR)) + "' --input '" +
                               std::string(TestPath(ORREX_PERMISSION_INPUT)) + "' --frames 16 --screenshot 8:'" + shot + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    const size_t requested = run.output.find("Permission: requested 4\n");
    const size_t done = run.output.find("Permission: done, mode 4 granted True\n");
    ASSERT_NE(std::string::npos, requested) << run.output;
    ASSERT_NE(std::string::npos, done) << run.output;
    EXPECT_LT(requested, done) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Permission: done", done + 1)) << run.output;

    PNGImage image;
    ASSERT_TRUE(ReadPNG(shot, &image)) << shot;
    ASSERT_EQ(480, image.width);
    ASSERT_EQ(320, image.height);
    ASSERT_EQ(PNG_COLOR_TYPE_RGB, image.colorType);
    struct Pixel
    {
        const char* what;
        int x, y;
        int r, g, b;
    };
    // From the top left: the window is (48, 83, 385, 155); (52, 160) is
    // inside it, left of its content.
    const Pixel kPixels[] = {{"window fill", 52, 160, 112, 112, 112}, {"clear", 20, 160, 51, 102, 153}};
    for (const Pixel& e : kPixels)
    {
        SCOPED_TRACE(e.what);
        const uint8_t* p = &image.rows[e.y][e.x * 3];
        EXPECT_NEAR(e.r, p[0], 8);
        EXPECT_NEAR(e.g, p[1], 8);
        EXPECT_NEAR(e.b, p[2], 8);
    }
}
