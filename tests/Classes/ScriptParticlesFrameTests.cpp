// The player on the script particles bundle: the particle check's camera
// (world (x, y) at PNG pixel (240 + 32x, 160 - 32y)) sees three particles a
// script gave a particle system in the top row and three it emitted from a
// legacy emitter in the bottom row; the script logs what each holds.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

TEST(ScriptParticlesFrame, ScriptPlacedParticlesOfBothKindsAreDrawnInTheirColours)
{
    TemporaryFolder out;
    const std::string path = out / "frame.png";
    const PlayerRun run =
        RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_SCRIPT_PARTICLES_BUNDLE_DIR)) +
                                                   "' --frames 10 --frame-time 0.02 --screenshot 10:'" + path + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "ParticleCheck: system holds 3, copied 3")) << run.output;
    EXPECT_EQ(1u, CountOf(run.output, "ParticleCheck: legacy holds 3, rotation 90")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Mono Class Particle couldn't be found")) << run.output;

    PNGImage image;
    ASSERT_TRUE(ReadPNG(path, &image)) << run.output;
    ASSERT_EQ(480, image.width);
    ASSERT_EQ(320, image.height);
    struct Expected
    {
        int x, y;
        int r, g, b;
    };
    const Expected pixels[] = {
        {144, 96, 255, 0, 0},    {240, 96, 0, 255, 0},     {336, 96, 0, 0, 255},
        {144, 224, 255, 255, 0}, {240, 224, 0, 255, 255},  {336, 224, 255, 0, 255},
        {192, 96, 26, 26, 26},   {192, 224, 26, 26, 26},   {240, 160, 26, 26, 26},
    };
    for (const Expected& at : pixels)
    {
        const uint8_t* p = &image.rows[at.y][at.x * 3];
        EXPECT_TRUE(std::abs(p[0] - at.r) <= 12 && std::abs(p[1] - at.g) <= 12 && std::abs(p[2] - at.b) <= 12)
            << "pixel (" << at.x << ", " << at.y << ") is " << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]);
    }
}
