// The player on the effects check bundle: the particle check's orthographic
// camera (32 pixels per unit, world (x, y) at PNG pixel (240 + 32x,
// 160 - 32y)) sees white legacy sparks born in a ball of radius 0.5 around
// (-4, -2.5), a grey wall right of the centre onto which an orthographic
// projector casts a magenta square 2 units wide, and the lens flare of a
// lamp at (-4, 2): one light-blue square 2 units wide added to the clear
// colour, fully faded in by then. Frame 20 at 1/30 s is saved and read
// back.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
PNGImage TwentiethFrame()
{
    TemporaryFolder out;
    const std::string path = out / "frame.png";
    const PlayerRun run =
        RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_EFFECTS_BUNDLE_DIR)) +
                                                   "' --frames 20 --frame-time 0.0333333 --screenshot 20:'" + path + "'");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    PNGImage image;
    EXPECT_TRUE(ReadPNG(path, &image)) << run.output;
    return image;
}

bool Near(const uint8_t* p, int r, int g, int b, int tolerance = 12)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

struct ExpectedPixel
{
    int x, y, r, g, b;
};

void ExpectPixels(const PNGImage& image, const std::vector<ExpectedPixel>& pixels)
{
    for (const ExpectedPixel& e : pixels)
    {
        const uint8_t* p = &image.rows[e.y][e.x * 3];
        EXPECT_TRUE(Near(p, e.r, e.g, e.b)) << "(" << e.x << ", " << e.y << ") is " << int(p[0]) << ", " << int(p[1])
                                            << ", " << int(p[2]);
    }
}
} // namespace

TEST(EffectsFrame, SparksAreDrawnAroundTheirEmitter)
{
    const PNGImage image = TwentiethFrame();
    ASSERT_EQ(480, image.width);
    ASSERT_EQ(320, image.height);
    int sparks = 0;
    for (int py = 0; py < image.height; ++py)
        for (int px = 0; px < image.width; ++px)
        {
            const float x = (px + 0.5f - 240.0f) / 32.0f;
            const float y = (160.0f - py - 0.5f) / 32.0f;
            if (x < -7.5f || x > -1.0f || y < -5.0f || y > -0.5f)
                continue;
            const bool white = Near(&image.rows[py][px * 3], 255, 255, 255);
            const float dx = std::fabs(x + 4.0f), dy = std::fabs(y + 2.5f);
            if (dx <= 0.75f && dy <= 0.75f)
                sparks += white ? 1 : 0;
            else if (dx > 0.85f || dy > 0.85f)
            {
                EXPECT_FALSE(white) << "a spark pixel at (" << px << ", " << py << ")";
            }
        }
    EXPECT_GE(sparks, 100);
    EXPECT_TRUE(Near(&image.rows[20][460 * 3], 26, 26, 26));
}

TEST(EffectsFrame, TheLampsFlareIsAddedOverTheClearColour)
{
    const PNGImage image = TwentiethFrame();
    ASSERT_EQ(480, image.width);
    ExpectPixels(image, {{112, 96, 77, 179, 255}, {90, 70, 77, 179, 255}, {138, 122, 77, 179, 255},
                         {112, 140, 26, 26, 26}, {60, 96, 26, 26, 26}});
}

TEST(EffectsFrame, TheProjectorPaintsItsSquareOnTheWall)
{
    const PNGImage image = TwentiethFrame();
    ASSERT_EQ(480, image.width);
    ExpectPixels(image, {{336, 160, 255, 0, 255}, {312, 136, 255, 0, 255}, {360, 184, 255, 0, 255},
                         {400, 96, 128, 128, 128}, {272, 240, 128, 128, 128}, {460, 20, 26, 26, 26}});
}
