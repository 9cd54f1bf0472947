// The compass as a script reads it on the player, through the screen's
// turns: the input file's magnetometer and accelerometer samples, the
// heading the system makes of them, corrected for the orientation the
// host's rotation gave the screen (content/DeviceChecks/Compass.json).
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
TEST(CompassCheck, HeadingsFollowTheFieldTheTiltAndTheScreensOrientation)
{
    // The field is 20 north and 40 down, written in the device's frame for
    // each pose; the script turns the screen after each heading.
    // Worked by hand, before the screen's correction (orientation 3 adds 90,
    // 2 adds 180, 4 adds 270):
    // 5: flat, top north-east, declination -35: 45, true 10;
    // 15: flat, top east, declination 10: 90, true 100;
    // 25: top raised 30 degrees, top north: 0 (reckoned flat it would be 180);
    // 35: rolled 30 degrees right side down, top north, declination 100: 0,
    //     true 100 (reckoned flat 315);
    // 45: flat, top south: 180.
    TemporaryFolder work;
    std::ofstream(work / "compass.txt") << "frame 5\naccel 0 0 -1\nheading -20 20 -40 declination -35 at 5\n"
                                           "frame 15\nheading -20 0 -40 declination 10 at 15\n"
                                           "frame 25\naccel 0 -0.5 -0.8660254\nheading 0 -2.6794919 -44.6410162 at 25\n"
                                           "frame 35\naccel 0.5 0 -0.8660254\n"
                                           "heading 20 20 -34.6410162 declination 100 at 35\n"
                                           "frame 45\naccel 0 0 -1\nheading 0 -20 -40 at 45\n";
    const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH),
                                              std::string("--bundle '") + TestPath(ORREX_COMPASS_CHECK_BUNDLE_DIR) +
                                                  "' --input '" + (work / "compass.txt") + "' --frames 50");
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;

    std::vector<std::string> lines;
    std::istringstream output(run.output);
    for (std::string line; std::getline(output, line);)
        if (line.rfind("CompassCheck: ", 0) == 0)
            lines.push_back(line);
    const std::vector<std::string> expected = {
        "CompassCheck: orientation 1 magnetic 45 true 10",
        "CompassCheck: orientation 3 magnetic 180 true 190",
        "CompassCheck: orientation 2 magnetic 180 true 180",
        "CompassCheck: orientation 4 magnetic 270 true 10",
        "CompassCheck: orientation 1 magnetic 180 true 180",
    };
    EXPECT_EQ(expected, lines) << run.output;
}
} // namespace
