// The player on the text check bundle: "Orrex" in DejaVu Sans at 16 pixels
// (one font unit a pixel) as the text mesh centred at (240, 240) from the top
// left and as the GUI text "Label2D" centred at (240, 80), read back from
// the saved frame against the boxes its stored advances and line spacing
// make.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{
const int kClear[3] = {26, 26, 77}; // (0.1, 0.1, 0.3)
const int kMargin = 2;

bool IsClear(const PNGImage& image, int x, int y)
{
    const uint8_t* p = &image.rows[y][x * 3];
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - kClear[c]) > 3)
            return false;
    return true;
}

nlohmann::json DumpedFont()
{
    const PlayerRun dump = RunPlayerSubprocess(
        TestPath(ORREX_DATA_TOOL_PATH), std::string("dump '") + TestPath(ORREX_TEXT_CHECKS_DIR) + "/Data/sharedassets0.assets' --objects");
    EXPECT_EQ(0, dump.status) << dump.output;
    const nlohmann::json objects = nlohmann::json::parse(dump.output, nullptr, false)["objects"];
    for (const nlohmann::json& object : objects)
        if (object["class"] == "Font")
            return object["fields"];
    ADD_FAILURE() << "no font in " << dump.output;
    return nlohmann::json();
}

// The box "Orrex" measures in the font around (x, y), with the margin.
struct InkBox
{
    int left, right, top, bottom;
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The advance of the character's record, found by the code each carries.
float AdvanceOf(const nlohmann::json& font, char c)
{
    for (const nlohmann::json& rect : font["m_CharacterRects"])
        if (rect["index"] == int(c))
            return rect["width"].get<float>();
    ADD_FAILURE() << "no record for '" << c << "'";
    return 0.0f;
}

InkBox MeasuredBox(const nlohmann::json& font, float x, float y)
{
    float width = 0.0f;
    for (char c : std::string("Orrex"))
        width += AdvanceOf(font, c);
    const float height = font["m_LineSpacing"].get<float>();
    return InkBox{int(x - width / 2.0f) - kMargin, int(x + width / 2.0f) + kMargin, int(y - height / 2.0f) - kMargin,
                  int(y + height / 2.0f) + kMargin};
}

// Plays the bundle for 3 frames with the extra options and reads frame 3.
void PlayFrame3(const std::string& options, PNGImage* image)
{
    TemporaryFolder out;
    const std::string path = out / "frame.png";
    const PlayerRun run = RunPlayerSubprocess(
        TestPath(ORREX_PLAYER_PATH), std::string("--bundle '") + TestPath(ORREX_TEXT_CHECKS_DIR) + "' --frames 3 " + options +
                               "--screenshot 3:'" + path + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    ASSERT_TRUE(ReadPNG(path, image)) << run.output;
    ASSERT_EQ(480, image->width);
    ASSERT_EQ(320, image->height);
    ASSERT_EQ(PNG_COLOR_TYPE_RGB, image->colorType);
}

// The ink of the box's rows reaches across it: the O at its left, the x at
// its right.
void ExpectInkAcross(const PNGImage& image, const InkBox& box)
{
    int leftmost = 480, rightmost = -1;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = 0; x < 480; ++x)
            if (!IsClear(image, x, y))
            {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    EXPECT_LE(leftmost, box.left + 4);
    EXPECT_GE(rightmost, box.right - 4);
}
} // namespace

TEST(TextRenderCheck, ATextMeshDrawsInkOnlyInsideItsMeasuredBox)
{
    const nlohmann::json font = DumpedFont();
    ASSERT_TRUE(font.is_object());
    const InkBox box = MeasuredBox(font, 240.0f, 240.0f);
    PNGImage image;
    ASSERT_NO_FATAL_FAILURE(PlayFrame3("--frame-time 0.0166667 ", &image));

    int inkInside = 0, inkOutside = 0, whiteInside = 0;
    for (int y = 160; y < 320; ++y)
    {
        for (int x = 0; x < 480; ++x)
        {
            if (IsClear(image, x, y))
                continue;
            const bool inside = box.Contains(x, y);
            (inside ? inkInside : inkOutside) += 1;
            const uint8_t* p = &image.rows[y][x * 3];
            whiteInside += inside && p[0] > 240 && p[1] > 240 && p[2] > 240;
        }
    }
    EXPECT_LT(100, inkInside);
    EXPECT_LT(10, whiteInside); // the white material, fully covered texels
    EXPECT_EQ(0, inkOutside);
    ExpectInkAcross(image, box);
}

TEST(TextRenderCheck, TheGUITextDrawsInkOnlyInsideItsBoxAndNothingElseIsDrawn)
{
    const nlohmann::json font = DumpedFont();
    ASSERT_TRUE(font.is_object());
    const InkBox gui = MeasuredBox(font, 240.0f, 80.0f), mesh = MeasuredBox(font, 240.0f, 240.0f);
    PNGImage image;
    ASSERT_NO_FATAL_FAILURE(PlayFrame3("", &image));

    int inkInside = 0, whiteInside = 0, inkOutside = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 480; ++x)
        {
            if (IsClear(image, x, y) || mesh.Contains(x, y))
                continue;
            if (!gui.Contains(x, y))
            {
                ++inkOutside;
                continue;
            }
            const uint8_t* p = &image.rows[y][x * 3];
            ++inkInside;
            whiteInside += p[0] > 240 && p[1] > 240 && p[2] > 240;
        }
    EXPECT_LT(100, inkInside);
    EXPECT_LT(10, whiteInside); // the font's white material
    EXPECT_EQ(0, inkOutside);
    ExpectInkAcross(image, gui);
}
