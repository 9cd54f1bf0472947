// The player on the particle modules bundle, first frame: an orthographic
// camera (32 pixels per unit, world (x, y) at PNG pixel (240 + 32x,
// 160 - 32y)) sees two prewarmed fountains rising from y = -4. "Fade"
// (x < 0) turns from red to blue over its life; "Bounce" (x > 0) is mirrored
// back down by a floor at y = 0.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
bool Near(const uint8_t* p, int r, int g, int b)
{
    return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
}

float WorldX(int px) { return (px + 0.5f - 240.0f) / 32.0f; }
float WorldY(int py) { return (160.0f - py - 0.5f) / 32.0f; }
} // namespace

TEST(ParticleModulesFrame, ColourOverLifeAndACollisionPlaneShowInTheFirstFrame)
{
    TemporaryFolder out;
    const std::string path = out / "frame.png";
    const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" +
                                                                     std::string(TestPath(ORREX_PARTICLE_MODULES_BUNDLE_DIR)) +
                                                                     "' --frames 1 --screenshot 1:'" + path + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    PNGImage image;
    ASSERT_TRUE(ReadPNG(path, &image)) << run.output;
    ASSERT_EQ(480, image.width);
    ASSERT_EQ(320, image.height);

    int youngRed = 0, youngBlue = 0, oldRed = 0, oldBlue = 0, bounceBelow = 0, bounceAbove = 0;
    for (int py = 0; py < image.height; ++py)
        for (int px = 0; px < image.width; ++px)
        {
            const uint8_t* p = &image.rows[py][px * 3];
            const float x = WorldX(px), y = WorldY(py);
            if (x < 0.0f)
            {
                const bool young = y >= -3.6f && y <= -2.6f;
                const bool old = y >= 0.6f && y <= 1.8f;
                const bool red = Near(p, 255, 0, 0), blue = Near(p, 0, 0, 255);
                youngRed += young && red;
                youngBlue += young && blue;
                oldRed += old && red;
                oldBlue += old && blue;
            }
            else if (Near(p, 255, 160, 0))
            {
                bounceBelow += y < 0.0f;
                bounceAbove += y > 0.125f;
            }
        }
    EXPECT_GE(youngRed, 100);
    EXPECT_EQ(0, youngBlue);
    EXPECT_GE(oldBlue, 100) << "old particles exist only through prewarm";
    EXPECT_EQ(0, oldRed);
    EXPECT_GE(bounceBelow, 300);
    EXPECT_EQ(0, bounceAbove);
}
