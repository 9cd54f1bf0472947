// Game Center in the player as a person runs it: a subprocess over the
// simulated GameKit with its internal calls scripted as `call` lines, their
// answers reaching the engine assembly's GameCenterPlatform. The same run
// shows ads over the simulated iAd.
#include "PlayerSubprocess.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* const kPlatform = "SocialPlatforms.GameCenter.GameCenterPlatform::";
const char* const kLeaderboard = "SocialPlatforms.GameCenter.GcLeaderboard::";

// --- Notifications (frames 19 to 21) ---------------------------------------
// Two pushed payloads, a local notification presented now, and a remote
// registration failing without a description, then answered with a token.
// Objects the calls make are numbered from kFirstNotificationObject: one
// more than the objects the lines before this block made (the ads' two).
const int kFirstNotificationObject = 3;

std::string Object(int offset)
{
    return "@" + std::to_string(kFirstNotificationObject + offset);
}

std::string NotificationCalls()
{
    const std::string local = Object(0), hi = Object(1), empty = Object(2), received = Object(3);
    return "frame 19\n"
           "push payload {\"aps\": {\"alert\": \"hi\", \"badge\": 3}}\n"
           "push payload {\"aps\": {}}\n"
           "call NotificationServices::RegisterForRemoteNotificationTypes 7\n"
           "push error\n"
           "call LocalNotification::InitWrapper\n"
           "call LocalNotification::set_alertBody " + local + " \"see you\"\n"
           "call NotificationServices::PresentLocalNotificationNow " + local + "\n"
           "frame 20\n"
           "call NotificationServices::GetRemoteNotification 0\n"
           "call RemoteNotification::get_alertBody " + hi + "\n"
           "call RemoteNotification::get_applicationIconBadgeNumber " + hi + "\n"
           "call NotificationServices::GetRemoteNotification 1\n"
           "call RemoteNotification::get_alertBody " + empty + "\n"
           "call RemoteNotification::get_applicationIconBadgeNumber " + empty + "\n"
           "call NotificationServices::GetLocalNotification 0\n"
           "call LocalNotification::get_alertBody " + received + "\n"
           "call NotificationServices::get_registrationError\n"
           "call NotificationServices::RegisterForRemoteNotificationTypes 7\n"
           "call NotificationServices::get_registrationError\n"
           "call NotificationServices::get_deviceToken\n"
           "push token 0a0b0c\n"
           "frame 21\n"
           "call NotificationServices::get_deviceToken\n";
}

std::vector<std::string> NotificationTranscript()
{
    // A result line names the call, not its arguments.
    return {"call NotificationServices::GetRemoteNotification -> " + Object(1) + "\n",
            "call RemoteNotification::get_alertBody -> \"hi\"\n",
            "call RemoteNotification::get_applicationIconBadgeNumber -> 3\n",
            "call NotificationServices::GetRemoteNotification -> " + Object(2) + "\n",
            "call RemoteNotification::get_alertBody -> null\n",
            "call RemoteNotification::get_applicationIconBadgeNumber -> 0\n",
            "call NotificationServices::GetLocalNotification -> " + Object(3) + "\n",
            "call LocalNotification::get_alertBody -> \"see you\"\n",
            "call NotificationServices::get_registrationError -> \"unknown error\"\n",
            "call NotificationServices::get_registrationError -> null\n",
            "call NotificationServices::get_deviceToken -> null\n",
            "call NotificationServices::get_deviceToken -> [10, 11, 12]\n"};
}
// --- end of notifications ----------------------------------------------------

std::string Calls()
{
    return std::string("frame 2\n") + "call " + kPlatform + "Internal_Authenticate\n" + "frame 6\n" + "call " +
           kPlatform + "Internal_UserName\n" + "call " + kPlatform + "Internal_ReportProgress \"first\" 50\n" +
           "frame 10\n" + "call " + kPlatform + "Internal_ReportProgress \"first\" 60\n" + NotificationCalls() +
           "frame 22\n" + "call " + kLeaderboard + "Internal_LoadScores \"hi\" 1 10 0 2\n" + "frame 23\n" + "call " +
           kLeaderboard + "Loading " + Object(4) + "\n";
}

// ---- Ads ----
// A banner kept at the bottom and an interstitial presented before and
// after its ad loads; the interstitial's unload resumes the player. The
// objects count from @1 in file order: a block before this one that makes
// objects moves these numbers.
std::string AdCalls()
{
    return "frame 12\n"
           "call ADBannerView::InitWrapper\n"
           "call ADBannerView::set_autoPosition @1 2\n"
           "call ADBannerView::Show @1\n"
           "call ADInterstitialAd::InitWrapper\n"
           "call ADInterstitialAd::Present @2\n"
           "call ADInterstitialAd::get_visible @2\n"
           "frame 13\n"
           "ad banner load\n"
           "ad interstitial load\n"
           "frame 14\n"
           "call ADBannerView::INTERNAL_get_position @1\n"
           "call ADBannerView::get_visible @1\n"
           "call ADInterstitialAd::Present @2\n"
           "call ADInterstitialAd::get_visible @2\n"
           "frame 15\n"
           "ad interstitial unload\n"
           "frame 16\n"
           "call ADBannerView::get_loaded @1\n";
}

// The screen's height in points less the phone banner's 50: the sample game
// plays in landscape (default orientation 3), 640 pixels high at scale 2.
const char* const kBottomBanner = "call ADBannerView::INTERNAL_get_position -> (0,270)\n";
// ---- end of ads ----

// One input file from blocks of "frame N" lines and their events, each
// frame's events in block order.
std::string MergedByFrame(const std::vector<std::string>& blocks)
{
    std::map<int, std::string> frames;
    for (const std::string& block : blocks)
    {
        std::istringstream lines(block);
        int frame = 0;
        for (std::string line; std::getline(lines, line);)
        {
            if (line.compare(0, 6, "frame ") == 0)
                frame = std::stoi(line.substr(6));
            else
                frames[frame] += line + "\n";
        }
    }
    std::string merged;
    for (const auto& frame : frames)
        merged += "frame " + std::to_string(frame.first) + "\n" + frame.second;
    return merged;
}

// Each line found after the one before it.
void ExpectInOrder(const std::string& output, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines)
    {
        const size_t found = output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\n" << output;
        at = found + line.size();
    }
}

class GameCenterProcess : public testing::Test
{
protected:
    void SetUp() override
    {
        Profile("6.0");
        std::ofstream(work / "calls.txt") << MergedByFrame({Calls(), AdCalls()});
    }

    void Profile(const char* systemVersion)
    {
        std::ofstream(work / "phone.json")
            << "{\"screenWidth\": 320, \"screenHeight\": 480, \"screenScale\": 2, \"systemVersion\": \""
            << systemVersion
            << "\""
            // ---- Ads ----
            << ", \"iAd\": true"
            // ---- end of ads ----
            << ", \"gameKit\": {\"localPlayer\": {\"alias\": \"Ann\", \"playerID\": \"G:1\"},"
               " \"achievements\": [{\"identifier\": \"first\", \"percentComplete\": 50}]}}";
    }

    PlayerRun Run(const std::string& bundle, const std::string& environment = std::string())
    {
        return RunPlayerSubprocess(TestPath(ORREX_PLAYER_PATH),
                                   "--bundle '" + bundle + "' --device '" + (work / "phone.json") + "' --input '" +
                                       (work / "calls.txt") + "' --frames 24 --frame-time 0.02",
                                   environment);
    }

    TemporaryFolder work;
};

// The managed GameCenterPlatform of the engine assembly takes every answer.
TEST_F(GameCenterProcess, TheConsoleShowsTheFlowAndEveryAnswerFindsItsManagedMethod)
{
    const PlayerRun run = Run(TestPath(ORREX_SAMPLE_BUNDLE_DIR));
    EXPECT_EQ(run.status, 0) << run.output;
    ExpectInOrder(run.output, {"User authenticated (>iOS5)\n",
                               std::string("call ") + kPlatform + "Internal_UserName -> \"Ann\"\n",
                               "Adding to cache first - 50.000000\n", "Looking for first, cache count is 1\n",
                               "Already reported first\n", "Looking for first, cache count is 1\n",
                               "Reporting achievement first, with 60.000000\n"});
    EXPECT_EQ(run.output.find("Couldn't call method"), std::string::npos) << run.output;
    // A board loaded by a call line is a managed leaderboard the next line
    // names (still loading or not: frames take no time here).
    ExpectInOrder(run.output, {std::string("call ") + kLeaderboard + "Internal_LoadScores -> " + Object(4) + "\n",
                               std::string("call ") + kLeaderboard + "Loading -> "});
    // ---- Ads ----
    ExpectInOrder(run.output, {"call ADBannerView::InitWrapper -> @1\n", "call ADInterstitialAd::InitWrapper -> @2\n",
                               "call ADInterstitialAd::get_visible -> false\n", kBottomBanner,
                               "call ADBannerView::get_visible -> true\n", "call ADInterstitialAd::get_visible -> true\n",
                               "call ADBannerView::get_loaded -> true\n"});
    EXPECT_EQ(run.output.find("line skipped"), std::string::npos) << run.output;
    // ---- end of ads ----
    // --- Notifications ---
    ExpectInOrder(run.output, NotificationTranscript());
    // --- end of notifications ---
}

TEST_F(GameCenterProcess, OnSystem31TheWarningPrintsOnceAndEveryCallIsInert)
{
    Profile("3.1");
    const PlayerRun run = Run(TestPath(ORREX_SAMPLE_BUNDLE_DIR));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(CountOf(run.output, "Warning, GameCenter is not supported on this device\n"), 1u) << run.output;
    EXPECT_NE(run.output.find(std::string("call ") + kPlatform + "Internal_UserName -> \"\"\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("User authenticated"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Reporting achievement"), std::string::npos) << run.output;
    // ---- Ads ----
    ExpectInOrder(run.output, {"call ADInterstitialAd::get_visible -> false\n",
                               "call ADBannerView::INTERNAL_get_position -> (0,0)\n",
                               "call ADBannerView::get_visible -> false\n", "call ADInterstitialAd::get_visible -> false\n",
                               "call ADBannerView::get_loaded -> false\n"});
    // ---- end of ads ----
}
} // namespace
