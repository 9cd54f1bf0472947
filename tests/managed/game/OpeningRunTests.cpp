// The player over the game bundle from a fresh documents folder: the intro's
// loading bar at frame 160 (8 s), the title with its first-run items at frame
// 500 (25 s), and on the way the play level loaded under the title. Then the
// same over a progress file that cannot be read, and the title's texts under
// a French device.
#include "Support/TestPaths.h"
#include "tests/Classes/PNGFile.h"
#include "tests/Classes/PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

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

bool HasFlatBlock(const PNGImage& image, const Rgb& colour)
{
    return HasFlatBlock(image, colour.r, colour.g, colour.b);
}

// The player with its application folders under sandbox, kept between runs.
PlayerRun RunPlayerIn(const std::string& sandbox, const std::string& arguments)
{
    return RunPlayerInFolder(TestPath(ORREX_PLAYER_PATH), sandbox, arguments);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace

TEST(OpeningRun, TheIntroShowsTheBarThenTheTitleOfAFirstRunOverThePlayLevel)
{
    TemporaryFolder folder;
    const std::string loading = folder / "loading.png";
    const std::string title = folder / "title.png";
    const PlayerRun run = RunPlayerSubprocess(
        TestPath(ORREX_PLAYER_PATH), std::string("--bundle '") + TestPath(ORREX_GAME_BUNDLE_DIR) + "' --seed 7 --frame-time 0.05 --frames 600" +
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

// A game that has run before finds a damaged progress file: its values take
// their defaults, the first-run title comes up all the same, and the file is
// left as it was.
TEST(OpeningRun, AnUnreadableProgressFileStillReachesTheFirstRunTitle)
{
    TemporaryFolder sandbox;
    const std::string bundle = std::string("--bundle '") + TestPath(ORREX_GAME_BUNDLE_DIR) + "' --seed 7 --frame-time 0.05";
    // A short first run marks the game as run before.
    const PlayerRun first = RunPlayerIn(sandbox.Path(), bundle + " --frames 20");
    ASSERT_EQ(0, first.status) << first.output;
    const std::string damaged = "\x7E\x05itemI\xFF\xFF\xFF\x7F";
    sandbox.Write("orrex/Documents/progress.sav", damaged);

    const std::string title = sandbox / "title.png";
    const PlayerRun run = RunPlayerIn(sandbox.Path(), bundle + " --frames 600 --screenshot 500:'" + title + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_EQ("", UnexpectedLogEntries(run.output)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ProgressStore: the game has run before")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("ProgressStore: \"progress.sav\" is corrupt, starting a new game")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("ProgressStore: cannot read")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("TitleScreen: the game is ready")) << run.output;
    PNGImage image;
    ASSERT_TRUE(ReadPNG(title, &image));
    for (const Rgb& colour : {kTitlePanel, kFirstRun})
        EXPECT_TRUE(HasFlatBlock(image, colour)) << colour.what;
    EXPECT_EQ(damaged, ReadFile(sandbox / "orrex/Documents/progress.sav")) << "nothing saved over it";
}

// A device whose languages are French: the title takes its texts from the
// French sheet.
TEST(OpeningRun, UnderAFrenchDeviceTheTitleShowsItsFrenchTexts)
{
    TemporaryFolder folder;
    const std::string device = folder.Write("french.json", "{ \"languages\": [\"fr\"] }\n");
    const PlayerRun run = RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), std::string("--bundle '") + TestPath(ORREX_GAME_BUNDLE_DIR) +
                                                                     "' --frame-time 0.05 --frames 100 --device '" +
                                                                     device + "'");
    ASSERT_EQ(0, run.status) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("TitleScreen: the title text \"Le jardin des bestioles\"")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("TitleScreen: the title text \"Touche pour jouer\"")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("TitleScreen: the title text \"Critter Garden\"")) << run.output;
}
