// The player over the PlayChecks bundle with a fixed seed and frame time:
// the glue starts a game at 1 s, the main critter enters once its delay
// has passed, and presses on the top-left and then the bottom-right corner
// (corners.txt) end the game and hand back to the title.
#include "tests/Classes/PNGFile.h"
#include "tests/Classes/PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The signature colours (content/game/palette.json).
struct Rgb
{
    int r, g, b;
};
const Rgb kBackdrop = {42, 157, 143};
const Rgb kCritter = {138, 201, 38};

bool HasFlatBlock(const PNGImage& image, const Rgb& colour)
{
    return HasFlatBlock(image, colour.r, colour.g, colour.b);
}

size_t Count(const std::string& text, const std::string& line)
{
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}
} // namespace

TEST(PlayRun, AGameStartsShowsTheCritterAndEndsOnTwoCorners)
{
    TemporaryFolder folder;
    const std::string before = folder / "before.png";
    const std::string shown = folder / "shown.png";
    // Frame 100 (5 s): playing, the critter still waiting; frame 320 (16 s):
    // it has entered; the corners are pressed from frame 340 on.
    const PlayerRun run = RunPlayerSubprocess(
        TestPath(ORREX_PLAYER_PATH), std::string("--bundle '") + TestPath(ORREX_PLAY_CHECKS_BUNDLE) + "' --seed 3 --frame-time 0.05 --input '" +
                               TestPath(ORREX_CORNERS_INPUT) + "' --frames 420 --screenshot 100:'" + before +
                               "' --screenshot 320:'" + shown + "'");
    ASSERT_EQ(0, run.status) << run.output;

    PNGImage early, later;
    ASSERT_TRUE(ReadPNG(before, &early));
    ASSERT_TRUE(ReadPNG(shown, &later));
    EXPECT_TRUE(HasFlatBlock(early, kBackdrop)) << "the play backdrop";
    EXPECT_FALSE(HasFlatBlock(early, kCritter)) << "no critter before its delay";
    EXPECT_TRUE(HasFlatBlock(later, kBackdrop)) << "the play backdrop";
    EXPECT_TRUE(HasFlatBlock(later, kCritter)) << "the main critter has appeared";

    EXPECT_EQ(1u, Count(run.output, "PlayCheckGlue: starting a game")) << run.output;
    EXPECT_EQ(1u, Count(run.output, "ButtonRelay: corner CornerTopLeft pressed"));
    EXPECT_EQ(1u, Count(run.output, "ButtonRelay: corner CornerBottomRight pressed"));
    EXPECT_EQ(1u, Count(run.output, "PlayManager: the game ends"));
    EXPECT_EQ(1u, Count(run.output, "PlayCheckGlue: the title is back (1)")) << "the title glue called back";
    EXPECT_LT(run.output.find("ButtonRelay: corner CornerBottomRight pressed"),
              run.output.find("PlayManager: the game ends"));
}
