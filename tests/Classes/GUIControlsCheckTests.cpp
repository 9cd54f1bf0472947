// The player on the GUI controls bundle (content/GUIChecks): a script's OnGUI
// draws a label, a button, a toggle, a slider, a text field with the
// built-in skin and a small image; the input file taps, drags and types on them, and the console
// and a saved frame show what they made of it.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

TEST(GUIControlsCheck, TapsDragsAndTypingReachTheControls)
{
    TemporaryFolder out;
    const std::string shot = out / "controls.png";
    const PlayerRun run = RunPlayerSubprocess(
        TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_GUI_CONTROLS_BUNDLE_DIR)) + "' --input '" +
                               std::string(TestPath(ORREX_GUI_CONTROLS_INPUT)) + "' --frames 22 --screenshot 20:'" + shot + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    const char* const kLines[] = {"GUIControls: button clicked\n", "GUIControls: toggle True\n",
                                  "GUIControls: text abc\n"};
    size_t previous = 0;
    for (const char* line : kLines)
    {
        SCOPED_TRACE(line);
        EXPECT_EQ(1u, CountOf(run.output, line)) << run.output;
        const size_t at = run.output.find(line);
        EXPECT_LE(previous, at) << run.output;
        previous = at == std::string::npos ? previous : at;
    }
    EXPECT_EQ(1u, CountOf(run.output, "GUIControls: text ")) << run.output;
    // 100 pixels of the drag over 188 pixels of travel for 10 units.
    EXPECT_EQ(1u, CountOf(run.output, "GUIControls: slider 5.32\n")) << run.output;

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
    // Pixels from the top left. The skin's slider styles are 12 pixels high,
    // drawn from the top of the slider's rectangle (y 200 to 212); the text
    // field has the keyboard focus and shows its focused fill.
    const Pixel kPixels[] = {{"button normal", 190, 90, 96, 96, 96},
                             {"toggle on", 190, 160, 64, 160, 64},
                             {"slider thumb", 146, 206, 32, 64, 192},
                             {"slider trough", 60, 206, 160, 160, 160},
                             {"text field", 230, 275, 255, 255, 255},
                             {"clear", 280, 400, 51, 102, 153}};
    // The skin's images are 12 x 12, not a power of two, with a one-texel
    // outline: it shows on all four sides of each control, one pixel wide,
    // and the pixel inside it is the plain fill. The slider's styles are 12
    // pixels high (rows 200 to 211); the button fills (40, 60, 160, 60).
    const Pixel kOutlines[] = {{"button outline top", 120, 60, 48, 48, 48},
                               {"button fill below the top", 120, 61, 96, 96, 96},
                               {"button outline bottom", 120, 119, 48, 48, 48},
                               {"button fill above the bottom", 120, 118, 96, 96, 96},
                               {"button outline left", 40, 90, 48, 48, 48},
                               {"button fill right of the left", 41, 90, 96, 96, 96},
                               {"button outline right", 199, 90, 48, 48, 48},
                               {"button fill left of the right", 198, 90, 96, 96, 96},
                               {"trough outline top", 60, 200, 80, 80, 80},
                               {"trough fill below the top", 60, 201, 160, 160, 160},
                               {"trough fill above the bottom", 60, 210, 160, 160, 160},
                               {"trough outline bottom", 60, 211, 80, 80, 80},
                               {"trough outline left", 40, 206, 80, 80, 80},
                               {"trough fill right of the left", 41, 206, 160, 160, 160},
                               {"trough outline right", 239, 206, 80, 80, 80},
                               {"trough fill left of the right", 238, 206, 160, 160, 160}};
    // GUI.DrawTexture of a 12 x 12 image over (40, 320, 48, 48), each texel
    // a 4 x 4 block: the corner texels' own colours in the four corners.
    const Pixel kCorners[] = {{"top left texel", 42, 322, 0, 0, 255},
                              {"top right texel", 86, 322, 255, 235, 4},
                              {"bottom left texel", 42, 366, 255, 0, 0},
                              {"bottom right texel", 86, 366, 0, 255, 0},
                              {"inside", 46, 326, 128, 128, 128}};
    for (const auto& table : {std::vector<Pixel>(std::begin(kPixels), std::end(kPixels)),
                              std::vector<Pixel>(std::begin(kOutlines), std::end(kOutlines)),
                              std::vector<Pixel>(std::begin(kCorners), std::end(kCorners))})
    {
        for (const Pixel& e : table)
        {
            SCOPED_TRACE(e.what);
            const uint8_t* p = &image.rows[e.y][e.x * 3];
            EXPECT_NEAR(e.r, p[0], 8);
            EXPECT_NEAR(e.g, p[1], 8);
            EXPECT_NEAR(e.b, p[2], 8);
        }
    }
}
