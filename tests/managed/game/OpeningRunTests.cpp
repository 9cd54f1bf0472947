// The player over the game bundle from a fresh documents folder: the intro's
// loading bar at frame 160 (8 s), the title with its first-run items at frame
// 500 (25 s), and on the way the play level loaded under the title.
#include "tests/Classes/PNGFile.h"
#include "tests/Classes/PlayerSubprocess.h"
#include "tests/Runtime/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The signature colours (content/game/palette.json).
struct Rgb
{
    const char* what;
    int r, g, b;
};
const Rgb kBar = {"the loading bar", 63, 167, 214};
const Rgb kTitlePanel = {"the title panel", 123, 44, 191};
const Rgb kFirstRun = {"the first-run items", 255, 140, 0};

// Whether some 8 x 8 block of the image is all of the colour.
bool HasFlatBlock(const PNGImage& image, const Rgb& colour)
{
    const int width = int(image.width), height = int(image.height);
    for (int y = 0; y + 8 <= height; y += 2)
        for (int x = 0; x + 8 <= width; x += 2)
        {
            bool flat = true;
            for (int dy = 0; dy < 8 && flat; ++dy)
                for (int dx = 0; dx < 8 && flat; ++dx)
                {
                    const uint8_t* p = &image.rows[size_t(y + dy)][size_t(x + dx) * 3];
                    flat = p[0] == colour.r && p[1] == colour.g && p[2] == colour.b;
                }
            if (flat)
                return true;
        }
    return false;
}
} // namespace

TEST(OpeningRun, TheIntroShowsTheBarThenTheTitleOfAFirstRunOverThePlayLevel)
{
    TemporaryFolder folder;
    const std::string loading = folder / "loading.png";
    const std::string title = folder / "title.png";
    const PlayerRun run = RunPlayerSubprocess(
        ORREX_PLAYER_PATH, std::string("--bundle '") + ORREX_GAME_BUNDLE_DIR + "' --seed 7 --frame-time 0.05 --frames 600" +
                               " --screenshot 160:'" + loading + "' --screenshot 500:'" + title + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Exception")) << run.output;

    PNGImage early, later;
    ASSERT_TRUE(ReadPNG(loading, &early));
    ASSERT_TRUE(ReadPNG(title, &later));
    EXPECT_TRUE(HasFlatBlock(early, kBar)) << kBar.what;
    for (const Rgb& colour : {kTitlePanel, kFirstRun})
        EXPECT_TRUE(HasFlatBlock(later, colour)) << colour.what;
    // The outro has hidden the bar by then.
    EXPECT_FALSE(HasFlatBlock(later, kBar)) << kBar.what;

    const size_t played = run.output.find("TitleScreen: the play level is loaded");
    const size_t ready = run.output.find("TitleScreen: the game is ready");
    EXPECT_NE(std::string::npos, played) << run.output;
    EXPECT_NE(std::string::npos, ready) << run.output;
    EXPECT_LT(played, ready);
}
