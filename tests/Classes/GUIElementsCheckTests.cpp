// The player on the GUI elements bundle (content/GUIChecks): a camera's GUI
// layer draws a red GUI texture in the middle of the screen; the script on
// it logs the layer's hit tests and the mouse messages of a tap on it and a
// tap beside it.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

TEST(GUIElementsCheck, HitTestsAndMouseMessagesReachTheScript)
{
    TemporaryFolder out;
    const std::string shot = out / "elements.png";
    const PlayerRun run = RunPlayerSubprocess(
        TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_GUI_ELEMENTS_BUNDLE_DIR)) + "' --input '" +
                               std::string(TestPath(ORREX_GUI_ELEMENTS_INPUT)) + "' --frames 10 --screenshot 3:'" + shot + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    // Every line of the check once, in this order, and nothing else.
    const char* const kLines[] = {"GUIElements: hit Box\n",
                                  "GUIElements: hit none\n",
                                  "GUIElements: Box OnMouseDown\n",
                                  "GUIElements: Box OnMouseEnter\n",
                                  "GUIElements: Box OnMouseUpAsButton\n",
                                  "GUIElements: Box OnMouseUp\n",
                                  "GUIElements: Box OnMouseExit\n"};
    std::string logged;
    for (size_t at = run.output.find("GUIElements: "); at != std::string::npos;
         at = run.output.find("GUIElements: ", at + 1))
        logged += run.output.substr(at, run.output.find('\n', at) + 1 - at);
    std::string expected;
    for (const char* line : kLines)
        expected += line;
    EXPECT_EQ(expected, logged) << run.output;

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
    const Pixel kPixels[] = {{"the picture", 160, 240, 255, 0, 0}, {"clear", 100, 240, 51, 102, 153}};
    for (const Pixel& e : kPixels)
    {
        SCOPED_TRACE(e.what);
        const uint8_t* p = &image.rows[e.y][e.x * 3];
        EXPECT_NEAR(e.r, p[0], 8);
        EXPECT_NEAR(e.g, p[1], 8);
        EXPECT_NEAR(e.b, p[2], 8);
    }
}
