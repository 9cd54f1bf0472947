// The player over the PlayChecks bundle with a fixed seed and frame time.
// A first run finds the frame from which the main critter rests at the
// centre and where the middle of its touch box is (its entry and heading
// depend on the scene's other draws); the second picks it up there 35
// frames later, carries it down and to the right a few points a frame and
// lets go 1.5 s after the press.
#include "Support/TestPaths.h"
#include "tests/Classes/PNGFile.h"
#include "tests/Classes/PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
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
            if (by < 0 || bx < 0 || by + 4 > image.height || bx + 4 > image.width)
                continue;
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

const char kResting[] = "CritterLabelLog: resting at 160 240 touch ";

// The touches, points from the top left, from frame start on at (x, y).
void WriteTouches(const std::string& path, int start, int x, int y)
{
    std::ofstream out(path);
    out << "frame " << start << "\ntouch 1 began " << x << " " << y << "\n";
    for (int step = 1; step <= 10; ++step)
        out << "frame " << start + 1 + step << "\ntouch 1 moved " << x + 6 * step << " " << y + 6 * step << "\n";
    out << "frame " << start + 30 << "\ntouch 1 ended\n";
}
} // namespace

TEST(GrabRun, TheCritterIsPickedUpCarriedUnderTheFingerAndRoamsAfterTheRelease)
{
    TemporaryFolder folder;
    const std::string options = std::string("--bundle '") + TestPath(ORREX_PLAY_CHECKS_BUNDLE) + "' --seed 3 --frame-time 0.05";
    const PlayerRun first = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), options + " --frames 2000");
    ASSERT_EQ(0, first.status) << first.output;
    const size_t found = At(first.output, kResting);
    ASSERT_NE(std::string::npos, found) << "the critter comes to rest at the centre\n" << first.output;
    int x = 0, y = 0, rest = 0;
    ASSERT_EQ(3, std::sscanf(first.output.c_str() + found + sizeof(kResting) - 1, "%d %d frame %d", &x, &y, &rest))
        << first.output.substr(found, 100);

    const int press = rest + 35;
    const std::string touches = folder / "grab.txt";
    WriteTouches(touches, press, x, y);
    const std::string held = folder / "held.png";
    const PlayerRun run = RunPlayerSubprocess(
        TestPath(ORREX_PLAYER_PATH), options + " --input '" + touches + "' --frames " + std::to_string(press + 70) +
                               " --screenshot " + std::to_string(press + 28) + ":'" + held + "'");
    ASSERT_EQ(0, run.status) << run.output;

    const size_t resting = At(run.output, kResting);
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
    EXPECT_TRUE(CritterAt(image, x + 60, y + 60)) << "the critter under the finger's last point";
    EXPECT_FALSE(CritterAt(image, x, y)) << "and gone from where it was picked up";
}
