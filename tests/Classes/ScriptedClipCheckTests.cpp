// The player on the scripted clip bundle (content/AnimationChecks): a script
// builds a sliding clip from code with an event whose handler stops the
// slide in the middle; its lines and the saved frame show each step.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>

TEST(ScriptedClipCheck, TheEventStopsTheScriptedSlideInTheMiddle)
{
    TemporaryFolder out;
    const std::string path = out / "frame.png";
    const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_SCRIPTED_CLIP_BUNDLE_DIR)) +
                                                                     "' --frames 100 --frame-time 0.02 --screenshot 100:'" +
                                                                     path + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Mono Class AnimationEvent couldn't be found")) << run.output;
    const char* const kLines[] = {
        "ClipCheck: empty clip length 1\n",
        "ClipCheck: clip length 2\n",
        "ClipCheck: event mid 1.5 3 state Slide\n",
        "ClipCheck: refused AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data\n",
        "ClipCheck: kept event Animation Event is out of scope\n",
    };
    for (const char* line : kLines)
        EXPECT_EQ(1u, CountOf(run.output, line)) << line << run.output;

    // 32 pixels a unit: the quad spans x 224..256 at the origin; without the
    // event it would end at x = 4, around pixel 368.
    PNGImage image;
    ASSERT_TRUE(ReadPNG(path, &image)) << run.output;
    ASSERT_EQ(480, image.width);
    ASSERT_EQ(320, image.height);
    ASSERT_EQ(PNG_COLOR_TYPE_RGB, image.colorType);
    struct Expected
    {
        const char* what;
        int x, y;
        int r, g, b;
    };
    const Expected kPixels[] = {
        {"quad, left", 232, 160, 255, 128, 0}, {"quad, right", 248, 160, 255, 128, 0},
        {"left of it", 204, 160, 26, 26, 26},  {"right of it", 276, 160, 26, 26, 26},
        {"the slide's end", 368, 160, 26, 26, 26},
    };
    for (const Expected& e : kPixels)
    {
        SCOPED_TRACE(e.what);
        const uint8_t* p = &image.rows[e.y][e.x * 3];
        EXPECT_NEAR(e.r, p[0], 4);
        EXPECT_NEAR(e.g, p[1], 4);
        EXPECT_NEAR(e.b, p[2], 4);
    }
}
