// The player over PlayChecks with a game started at 1 s and the device
// shaken hard 3 s later and again once the critter has armed the detector:
// the creature's colour on the screen before the first shake, the
// knock-down in the log, and the props back at scale 1 after the second.
#include "Support/TestPaths.h"
#include "tests/Classes/PNGFile.h"
#include "tests/Classes/PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Pixels of exactly (r, g, b).
int CountColour(const PNGImage& image, int r, int g, int b)
{
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const uint8_t* p = &image.rows[size_t(y)][size_t(x) * 3];
            if (p[0] == r && p[1] == g && p[2] == b)
                ++count;
        }
    return count;
}

size_t Find(const std::string& output, const std::string& text, size_t from = 0)
{
    return output.find(text, from);
}
} // namespace

TEST(GameShakeRun, AStrongShakeKnocksTheCreatureDownAndOnceArmedResetsTheProps)
{
    TemporaryFolder folder;
    const std::string shot = folder / "before-shake.png";
    const PlayerRun run = RunPlayerSubprocess(
        TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_GAME_CHECKS_DIR)) + "/PlayChecks' --seed 3 --frames 470 " +
                               "--frame-time 0.05 --input '" + TestPath(ORREX_SHAKE_FEED) + "' --screenshot 70:'" + shot + "'");
    ASSERT_EQ(0, run.status) << run.output;
    PNGImage image;
    ASSERT_TRUE(ReadPNG(shot, &image)) << run.output;
    EXPECT_GE(CountColour(image, 106, 76, 147), 64) << "the creature's colour before the shake";

    const size_t started = Find(run.output, "PlayCheckGlue: starting a game");
    ASSERT_NE(std::string::npos, started) << run.output;
    const size_t jolt = Find(run.output, "ShakeDetector: a jolt", started);
    ASSERT_NE(std::string::npos, jolt) << run.output;
    EXPECT_NE(std::string::npos, Find(run.output, "CreatureHitReaction: knocked down", started)) << run.output;
    const std::string first = run.output.substr(jolt, run.output.find('\n', jolt) - jolt);
    EXPECT_EQ("ShakeDetector: a jolt", first) << "not armed yet: the critters left alone";
    const size_t armed = Find(run.output, "ShakeDetector: a jolt, the critters knocked off", jolt);
    ASSERT_NE(std::string::npos, armed) << run.output;
    EXPECT_NE(std::string::npos, Find(run.output, "ShakeDetector: the props are back at scale 1", armed)) << run.output;
}
