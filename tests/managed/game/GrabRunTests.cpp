// The player over the PlayChecks bundle with a fixed seed and frame time:
// the main critter rests at the centre from frame 615; grab.txt picks it
// up at frame 650, carries it down and to the right and lets go at 680.
#include "tests/Classes/PNGFile.h"
#include "tests/Classes/PlayerSubprocess.h"
#include "tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The critter's signature colour (content/game/palette.json).
const int kCritter[3] = {138, 201, 38};

// Whether some 4 x 4 block of the critter's colour lies within 16 points
// of (x, y), from the top left: its body under a fingertip, around the
// look and parts drawn over it.
bool CritterAt(const PNGImage& image, int x, int y)
{
    for (int by = y - 16; by <= y + 12; ++by)
        for (int bx = x - 16; bx <= x + 12; ++bx)
        {
            bool flat = true;
            for (int dy = 0; dy < 4 && flat; ++dy)
                for (int dx = 0; dx < 4 && flat; ++dx)
                {
                    const uint8_t* p = &image.rows[size_t(by + dy)][size_t(bx + dx) * 3];
                    flat = p[0] == kCritter[0] && p[1] == kCritter[1] && p[2] == kCritter[2];
                }
            if (flat)
                return true;
        }
    return false;
}

size_t At(const std::string& text, const std::string& line, size_t from = 0)
{
    return text.find(line, from);
}
} // namespace

TEST(GrabRun, TheCritterIsPickedUpCarriedUnderTheFingerAndRoamsAfterTheRelease)
{
    TemporaryFolder folder;
    const std::string held = folder / "held.png";
    const PlayerRun run = RunPlayerSubprocess(
        ORREX_PLAYER_PATH, std::string("--bundle '") + ORREX_PLAY_CHECKS_BUNDLE + "' --seed 3 --frame-time 0.05 --input '" +
                               ORREX_GRAB_INPUT + "' --frames 720 --screenshot 678:'" + held + "'");
    ASSERT_EQ(0, run.status) << run.output;

    const size_t resting = At(run.output, "CritterLabelLog: resting at 160 240");
    const size_t grab = At(run.output, "CritterGrab: picked up", resting);
    const size_t hold = At(run.output, "CritterLabelLog: held", grab);
    const size_t roam = At(run.output, "CritterLabelLog: roam", hold);
    ASSERT_NE(std::string::npos, resting) << run.output;
    EXPECT_NE(std::string::npos, grab) << run.output;
    EXPECT_NE(std::string::npos, hold) << run.output;
    EXPECT_NE(std::string::npos, roam) << "roams after a long hold\n" << run.output;
    EXPECT_EQ(std::string::npos, At(run.output, "CritterController: poked")) << "no poke after a long hold";
    EXPECT_EQ(std::string::npos, At(run.output, "Exception"));

    PNGImage image;
    ASSERT_TRUE(ReadPNG(held, &image));
    EXPECT_TRUE(CritterAt(image, 220, 280)) << "the critter under the finger's last point";
    EXPECT_FALSE(CritterAt(image, 160, 220)) << "and gone from where it was picked up";
}
