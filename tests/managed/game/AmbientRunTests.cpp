// The player over the game bundle: on the title, the five ambient sprites'
// squares differ between two frames a quarter of a second apart.
#include "Support/TestPaths.h"
#include "tests/Classes/PNGFile.h"
#include "tests/Classes/PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// The sparks' centres on the reference phone, in pixels from the top left
// (content/game/levels/title.json: Ambient, 100 above the title's centre).
const int kSparkX[] = {60, 110, 160, 210, 260};
const int kSparkY = 12;
const int kHalf = 12;

int SquareDifference(const PNGImage& a, const PNGImage& b, int cx, int cy)
{
    int sum = 0;
    for (int y = cy - kHalf; y < cy + kHalf; ++y)
        for (int x = cx - kHalf; x < cx + kHalf; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a.rows[size_t(y)][size_t(x) * 3 + c]) - int(b.rows[size_t(y)][size_t(x) * 3 + c]));
    return sum;
}
} // namespace

TEST(AmbientRun, TheTitlesAmbientSpritesChangeFromFrameToFrame)
{
    TemporaryFolder folder;
    const std::string first = folder / "first.png";
    const std::string second = folder / "second.png";
    const PlayerRun run = RunPlayerSubprocess(
        TestPath(ORREX_PLAYER_PATH), std::string("--bundle '") + TestPath(ORREX_GAME_BUNDLE_DIR) + "' --seed 7 --frame-time 0.05 --frames 420" +
                               " --screenshot 400:'" + first + "' --screenshot 405:'" + second + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;

    PNGImage a, b;
    ASSERT_TRUE(ReadPNG(first, &a));
    ASSERT_TRUE(ReadPNG(second, &b));
    ASSERT_EQ(320u, a.width);
    ASSERT_EQ(480u, a.height);
    int moving = 0;
    for (int x : kSparkX)
        if (SquareDifference(a, b, x, kSparkY) > 0)
            ++moving;
    EXPECT_GE(moving, 4) << "of the five sparks";
    // Outside the loops the title holds still: a square of the panel.
    EXPECT_EQ(0, SquareDifference(a, b, 60, 300));
}
