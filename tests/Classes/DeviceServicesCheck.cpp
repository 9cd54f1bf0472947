// The device check bundle (content/DeviceChecks) on the player as a person
// runs it: a phone with the media player and iAd, the user's typing, Done
// and an ad from the input file; its script's lines in order, and the movie
// it starts covering the frame.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
TEST(DeviceServicesCheck, TheScriptReachesEachServiceAndTheMovieCoversTheFrame)
{
    TemporaryFolder work;
    std::ofstream(work / "phone.json") << R"({"systemVersion": "6.0", "model": "iPhone5,1", "mediaPlayer": true,
                                             "iAd": true})";
    std::ofstream(work / "services.txt") << "frame 5\nkeyboard text Hello\nframe 6\nkeyboard done\n"
                                            "frame 13\nad banner load\n";
    const std::string shot = work / "shot.png";
    const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), std::string("--bundle '") + TestPath(ORREX_DEVICE_SERVICES_BUNDLE_DIR) +
                                                                 "' --device '" + (work / "phone.json") +
                                                                 "' --input '" + (work / "services.txt") +
                                                                 "' --frames 80 --screenshot 50:'" + shot + "'");
    EXPECT_EQ(0, run.status) << run.output;

    std::vector<std::string> lines;
    std::istringstream output(run.output);
    for (std::string line; std::getline(output, line);)
        if (line.rfind("DeviceCheck: ", 0) == 0)
            lines.push_back(line);
    const std::vector<std::string> expected = {
        "DeviceCheck: keyboard active True", "DeviceCheck: keyboard done Hello", "DeviceCheck: notification Wake up",
        "DeviceCheck: banner loaded",        "DeviceCheck: generation 13",       "DeviceCheck: movie True",
    };
    EXPECT_EQ(expected, lines) << run.output;

    PNGImage image;
    ASSERT_TRUE(ReadPNG(shot, &image)) << run.output;
    const int channels = image.colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    const uint8_t* middle = &image.rows[size_t(image.height / 2)][size_t(image.width / 2) * channels];
    EXPECT_NEAR(230, middle[0], 12);
    EXPECT_NEAR(40, middle[1], 12);
    EXPECT_NEAR(200, middle[2], 12);
}
} // namespace
