// The player on the camera texture check (content/CameraChecks): its script
// lists the profile's two cameras, plays the back one on a quad filling the
// view and reads its first frame, and stops it at frame 40.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Keeps the lines that begin with the tag, in order. rfind with position 0 tests index 0 alone, so
// a line with the tag further in is dropped and the player's other output can't upset the
// comparison.
std::vector<std::string> CheckLines(const std::string& output)
{
    std::vector<std::string> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("webcam-check ", 0) == 0)
            found.push_back(line);
    return found;
}

TEST(WebCamCheck, TheScriptPlaysTheBackCameraOnTheQuadAndStopsIt)
{
    TemporaryFolder folder;
    const std::string shot = folder.Path() + "/frame30.png";
    const std::string bundle = TestPath(ORREX_WEBCAM_CHECK_DIR);
    // Frame 30 falls before the script's stop at frame 40, and 45 frames run past both.
    const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" + bundle + "' --device '" + bundle +
                                                                     "/camera-phone.json' --frames 45 --screenshot 30:'" +
                                                                     shot + "'");
    ASSERT_EQ(0, run.status) << run.output;
    // Compared as whole vectors, so a missing, repeated or reordered line fails too; 640 x 480
    // gives the 307200 pixels.
    const std::vector<std::string> expected = {
        "webcam-check devices Front front, Back back", "webcam-check default Front",
        "webcam-check frame 640x480 pixel 255 96 0 255 pixels32 307200", "webcam-check stopped playing False"};
    EXPECT_EQ(expected, CheckLines(run.output)) << run.output;

    PNGImage image;
    ASSERT_TRUE(ReadPNG(shot, &image)) << run.output;
    // Rows are indexed in bytes, so the column is scaled by the channel count; any type but RGB is
    // read as four channels.
    const int channels = image.colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    const uint8_t* centre = &image.rows[size_t(image.height / 2)][size_t(image.width / 2) * channels];
    const int back[3] = {255, 96, 0};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(back[i], centre[i], 4) << "channel " << i;
}
} // namespace
