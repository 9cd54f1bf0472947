// The player on the particle render check bundle: an orthographic camera
// (size 5, so 32 pixels per unit, world (x, y) at PNG pixel
// (240 + 32x, 160 - 32y)) sees a cone of orange particles rise from
// (0, -4). Frame 60 at 1/30 s is read back twice and must match pixel for
// pixel, and its pixels must hash to the pinned value.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

namespace
{
PNGImage SixtiethFrame()
{
    TemporaryFolder out;
    const std::string path = out / "frame.png";
    const PlayerRun run =
        RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_PARTICLES_BUNDLE_DIR)) +
                                                   "' --frames 60 --frame-time 0.0333333 --screenshot 60:'" + path + "'");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    PNGImage image;
    EXPECT_TRUE(ReadPNG(path, &image)) << run.output;
    return image;
}

bool IsOrange(const uint8_t* p)
{
    return std::abs(p[0] - 255) <= 12 && std::abs(p[1] - 160) <= 12 && std::abs(p[2] - 0) <= 12;
}

bool IsClear(const uint8_t* p)
{
    return std::abs(p[0] - 26) <= 3 && std::abs(p[1] - 26) <= 3 && std::abs(p[2] - 26) <= 3;
}

// Inside the cone's reach, with a margin of 3 pixels: the base radius, the
// spread of a 15-degree cone (tan 15 = 0.268) and half a particle.
bool InsideCone(int px, int py)
{
    const float margin = 3.0f / 32.0f;
    const float x = (px + 0.5f - 240.0f) / 32.0f;
    const float y = (160.0f - py - 0.5f) / 32.0f;
    if (y < -4.125f - margin || y > 2.125f + margin)
        return false;
    return std::fabs(x) <= 0.1f + 0.268f * std::max(y + 4.0f, 0.0f) + 0.125f + margin;
}

uint64_t PixelHash(const PNGImage& image)
{
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width * 3; ++x)
            hash = (hash ^ image.rows[y][x]) * 1099511628211ull;
    return hash;
}
} // namespace

TEST(ParticleFrame, AConeOfParticlesIsDrawnTheSameOnEveryRun)
{
    const PNGImage first = SixtiethFrame();
    const PNGImage second = SixtiethFrame();
    ASSERT_EQ(480, first.width);
    ASSERT_EQ(320, first.height);
    ASSERT_EQ(PNG_COLOR_TYPE_RGB, first.colorType);
    ASSERT_EQ(first.width, second.width);
    ASSERT_EQ(first.height, second.height);
    for (int y = 0; y < first.height; ++y)
        ASSERT_EQ(0, std::memcmp(first.rows[y].data(), second.rows[y].data(), size_t(first.width) * 3)) << "row " << y;

    int orange = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x)
        {
            const uint8_t* p = &first.rows[y][x * 3];
            if (InsideCone(x, y))
                orange += IsOrange(p) ? 1 : 0;
            else
                ASSERT_TRUE(IsClear(p)) << "pixel (" << x << ", " << y << ") outside the cone is "
                                        << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]);
        }
    EXPECT_GE(orange, 500);

    const int clearPixels[][2] = {{20, 20}, {460, 20}, {20, 300}, {460, 300}, {100, 160}, {380, 160}, {240, 40}};
    for (const auto& at : clearPixels)
    {
        SCOPED_TRACE(std::to_string(at[0]) + ", " + std::to_string(at[1]));
        EXPECT_TRUE(IsClear(&first.rows[at[1]][at[0] * 3]));
    }
    EXPECT_EQ(0xdb850fc50cbbfbe8ull, PixelHash(first)) << std::hex << PixelHash(first);
}
