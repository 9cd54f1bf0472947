// A local notification presented while the player is in the background, as
// a person sees it: the system's banner over the last frame with its alert
// body and action, a touch below it going nowhere, and a tap on it bringing
// the application back with the notification received.
#include "PNGFile.h"
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
const char* const kInput = "frame 5\n"
                           "call LocalNotification::InitWrapper\n"
                           "call LocalNotification::set_alertBody @1 \"The critters miss you\"\n"
                           "call LocalNotification::set_alertAction @1 \"Play\"\n"
                           "frame 8\n"
                           "app resign\n"
                           "app background\n"
                           "frame 10\n"
                           "call NotificationServices::PresentLocalNotificationNow @1\n"
                           // Below the banner: nothing the system takes.
                           "frame 16\n"
                           "touch 1 began 160 300\n"
                           "frame 17\n"
                           "touch 1 ended\n"
                           "call NotificationServices::get_localNotificationCount\n"
                           "frame 18\n"
                           "touch 1 began 160 30\n"
                           "frame 19\n"
                           "touch 1 ended\n"
                           "frame 24\n"
                           "call NotificationServices::get_localNotificationCount\n"
                           "call NotificationServices::GetLocalNotification 0\n"
                           "call LocalNotification::get_alertBody @2\n";

TEST(NotificationBannerProcess, ABannerShowsInTheBackgroundAndItsTapBringsThePlayerBackWithTheNotification)
{
    TemporaryFolder folder;
    std::ofstream(folder.Path() + "/input.txt") << kInput;
    const std::string frame = folder.Path() + "/frame.png";
    const PlayerRun run =
        RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH), "--bundle '" + std::string(TestPath(ORREX_SAMPLE_BUNDLE_DIR)) +
                                                             "' --frames 30 --input '" + folder.Path() +
                                                             "/input.txt' --screenshot 14:'" + frame + "'");
    ASSERT_EQ(0, run.status) << run.output;
    const std::string lines[] = {
        "-> applicationDidEnterBackground()",
        "system screen up: notification banner",
        "call NotificationServices::get_localNotificationCount -> 0",
        "system screen down: notification banner",
        "-> applicationWillEnterForeground()",
        "-> applicationDidBecomeActive()",
        "call NotificationServices::get_localNotificationCount -> 1",
        "call LocalNotification::get_alertBody -> \"The critters miss you\"",
    };
    size_t at = 0;
    for (const std::string& line : lines)
    {
        const size_t found = run.output.find(line, at);
        ASSERT_NE(std::string::npos, found) << "\"" << line << "\" after the lines before it:\n" << run.output;
        at = found + line.size();
    }

    // The banner along the top of the frame, the game's picture below it.
    PNGImage image;
    ASSERT_TRUE(ReadPNG(frame, &image));
    ASSERT_EQ(480, image.width) << "the sample's landscape view";
    const size_t channels = image.colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    const uint8_t* banner = &image.rows[40][size_t(20) * channels];
    const uint8_t* below = &image.rows[200][size_t(20) * channels];
    EXPECT_EQ(0xF4, banner[0]) << "the card's grey";
    EXPECT_LT(below[0], 0x80) << "the game's dark backdrop";
    // The action, tinted, at the card's right end: a lone short word the
    // reader passes over, so its ink is looked for.
    int tinted = 0;
    for (int y = 30; y < 50; ++y)
    {
        for (int x = 420; x < 460; ++x)
        {
            const uint8_t* pixel = &image.rows[size_t(y)][size_t(x) * channels];
            tinted += pixel[2] > 150 && pixel[0] < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(tinted, 20) << "the action's ink";
    const std::string read = folder.Path() + "/read.txt";
    const std::string command = "'" + std::string(TestPath(ORREX_SCREEN_TEXT_PATH)) + "' '" +
                                TestPath(ORREX_SHEETS_DIR) + "' en '" + frame +
                                "' 'text:The critters miss you' >'" + read + "'";
    EXPECT_EQ(0, std::system(command.c_str())) << std::ifstream(read).rdbuf();
}
} // namespace
