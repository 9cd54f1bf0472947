// The player on the cloth drape bundle (content/PhysicsChecks): a 2 x 2 m
// sheet of 10 x 10 quads falls from y 1.5 onto a sphere collider of radius
// 0.5 at the origin and drapes over it, drawn by its cloth renderer in
// (0.9, 0.5, 0.1) against the clear colour (0.1, 0.1, 0.3). The
// orthographic camera (size 1.5, turned 15 degrees down about x, centred on
// (0, 0.5, 0)) shows a point (x, y, z) at column 240 + 106.67 x and row
// 160 - 106.67 (0.9659 y + 0.2588 z - 0.483). Frames 2 and 250 at 0.02 s are
// saved and read back.
#include "Classes/PNGFile.h"
#include "Classes/PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
const int kCloth[3] = {230, 128, 26};
const int kClear[3] = {26, 26, 77};
const float kPixelsPerUnit = 106.67f;

struct Point
{
    float x, y, z;
};

int Column(const Point& p)
{
    return (int)std::lround(240.0f + kPixelsPerUnit * p.x);
}

int Row(const Point& p)
{
    return (int)std::lround(160.0f - kPixelsPerUnit * (0.9659f * p.y + 0.2588f * p.z - 0.483f));
}

bool Near(const uint8_t* pixel, const int colour[3])
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - colour[c]) > 8)
            return false;
    return true;
}

class ClothDrapeCheck : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TemporaryFolder out;
        const std::string first = out / "a.png", last = out / "b.png";
        s_Run = new PlayerRun(RunPlayerSubprocess(
            TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_CLOTH_DRAPE_BUNDLE_DIR)) +
                                   "' --frames 250 --frame-time 0.02 --screenshot 2:'" + first +
                                   "' --screenshot 250:'" + last + "'"));
        s_First = new PNGImage;
        s_Last = new PNGImage;
        ReadPNG(first, s_First);
        ReadPNG(last, s_Last);
    }
    static void TearDownTestSuite()
    {
        delete s_Run;
        delete s_First;
        delete s_Last;
    }

    static void ExpectAt(const PNGImage& image, const Point& p, const int colour[3], const char* what)
    {
        ASSERT_EQ(480, image.width);
        ASSERT_EQ(320, image.height);
        const uint8_t* pixel = &image.rows[Row(p)][Column(p) * 3];
        EXPECT_TRUE(Near(pixel, colour)) << what << " at (" << p.x << ", " << p.y << ", " << p.z << "), pixel ("
                                         << Column(p) << ", " << Row(p) << "): " << int(pixel[0]) << ", "
                                         << int(pixel[1]) << ", " << int(pixel[2]);
    }

    static PlayerRun* s_Run;
    static PNGImage* s_First;
    static PNGImage* s_Last;
};
PlayerRun* ClothDrapeCheck::s_Run = nullptr;
PNGImage* ClothDrapeCheck::s_First = nullptr;
PNGImage* ClothDrapeCheck::s_Last = nullptr;
} // namespace

TEST_F(ClothDrapeCheck, ThePlayerRunsTheSceneWithoutErrors)
{
    EXPECT_EQ(0, s_Run->status) << s_Run->output;
    EXPECT_EQ("", UnexpectedLogEntries(s_Run->output)) << s_Run->output;
}

TEST_F(ClothDrapeCheck, TheSecondFrameShowsTheLevelSheetAboveTheSphere)
{
    ExpectAt(*s_First, {0.0f, 1.5f, 0.0f}, kCloth, "cloth");
    ExpectAt(*s_First, {0.9f, 1.5f, 0.0f}, kCloth, "cloth");
    ExpectAt(*s_First, {-0.9f, 1.5f, 0.0f}, kCloth, "cloth");
    ExpectAt(*s_First, {0.0f, 0.5f, 0.0f}, kClear, "clear");
}

TEST_F(ClothDrapeCheck, FrameTwoHundredFiftyShowsTheSheetDrapedOverTheSphere)
{
    for (const Point& p : {Point{0.0f, 1.5f, 0.0f}, Point{0.95f, 0.55f, 0.0f}, Point{-0.95f, 0.55f, 0.0f},
                           Point{0.0f, -0.95f, 0.0f}})
        ExpectAt(*s_Last, p, kClear, "clear");
    for (const Point& p : {Point{0.0f, 0.0f, 0.0f}, Point{0.3f, 0.0f, 0.0f}, Point{-0.3f, 0.0f, 0.0f}})
        ExpectAt(*s_Last, p, kCloth, "cloth");

    // The cloth rests on the sphere's top: the highest cloth pixel of the
    // middle column shows a height of 0.5 to 0.66 at z 0 (one pixel of
    // rasterisation allowed below).
    ASSERT_EQ(320, s_Last->height);
    int top = -1;
    for (int row = 0; row < s_Last->height && top < 0; ++row)
        if (Near(&s_Last->rows[row][240 * 3], kCloth))
            top = row;
    ASSERT_GE(top, 0) << "no cloth in column 240";
    EXPECT_GE(top, Row({0.0f, 0.66f, 0.0f}));
    EXPECT_LE(top, Row({0.0f, 0.5f, 0.0f}) + 1);
}
