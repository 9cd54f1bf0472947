// Scores and leaderboards, achievements and their cache, descriptions and
// the two screens.
#include "GameCenterTestContext.h"

#include "Platform/gamekit/GameKit.h"
#include "Platform/gamekit/GameKitSimulation.h"
#include "Platform/uikit/UIView.h"
#include "PlatformDependent/iPhonePlayer/GameCenter.h"
#include "Runtime/Texture/Texture2D.h"

namespace
{
// The scores are deliberately out of order, so the ranks have to come from the values: c is 1, a
// is 2, b is 3 and me is 4. The value of c needs more than 32 bits, only me has a formatted value,
// and the second board has neither a title nor a score of the local player.
const char* const kBoards = R"({"localPlayer": {"alias": "Me", "playerID": "me"},
    "leaderboards": [
      {"category": "hi", "title": "High", "scores": [
        {"playerID": "a", "value": 30, "date": 1300000000},
        {"playerID": "me", "value": 10, "date": 1300000100, "formattedValue": "10 pts"},
        {"playerID": "b", "value": 20, "date": 1300000200},
        {"playerID": "c", "value": 5000000000, "date": 1300000300}]},
      {"category": "lo", "scores": [{"playerID": "a", "value": 1, "date": 1300000000}]}]})";

// The cached percentages of 50 and 100 are what the progress tests below are measured against.
const char* const kAchievements = R"({"localPlayer": {"alias": "Me"},
    "achievements": [{"identifier": "first", "percentComplete": 50},
                     {"identifier": "done", "percentComplete": 100, "hidden": true, "lastReportedDate": 1300000000}]})";


// Keeps only the achievement reports, because loads made to fill the cache are recorded in the
// same list. The prefix is 17 characters long, and a shorter request simply does not match.
std::vector<std::string> Reports(const std::vector<std::string>& requests)
{
    std::vector<std::string> reports;
    for (const std::string& request : requests)
        if (request.compare(0, 17, "reportAchievement") == 0)
            reports.push_back(request);
    return reports;
}
} // namespace

class GameCenterBoardsTest : public GameCenterTest
{
protected:
    // Settle lets the sign-in complete and Frame delivers what it queued. Only then are the
    // recorded calls and requests thrown away, so that a test sees nothing but its own.
    void SignIn()
    {
        GameCenter::Authenticate();
        Settle();
        Frame();
        TakeCalls();
        TakeGameKitRequests();
    }
};

TEST_F(GameCenterBoardsTest, ATopScoreLoadAsksForRankOneOfAllTime)
{
    UseDevice("6.0", kBoards);
    SignIn();
    // The capture has to start before the load, since the completion writes its log while Settle
    // runs.
    testing::internal::CaptureStderr();
    GameCenterLoadScores("hi");
    Settle();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TakeGameKitRequests(), std::vector<std::string>{"loadScores hi range 1 1 time 2 players 0"});
    // The callback is already there after Settle, without a Frame, and is marked as coming from a
    // thread. The leaderboard results below are queued and need a Frame.
    EXPECT_EQ(TakeCalls(), "ScoreLoaderCallbackWrapper([(\"hi\",5000000000,1300000300,\"5000000000\",\"c\",1)]) [thread]");
    EXPECT_EQ(log, "Nr 0: c - 5000000000 - 2011-03-13 07:11:40 +0000\n");
}

TEST_F(GameCenterBoardsTest, ALeaderboardLoadFillsTheManagedLeaderboardThenQueuesOne)
{
    UseDevice("6.0", kBoards);
    SignIn();
    MonoObject* leaderboard = NewLeaderboard();
    // Starts at rank 2 and asks for two scores, so c at rank 1 is left out and a and b arrive with
    // ranks 2 and 3.
    GcLeaderboardLoadScores(leaderboard, "hi", 2, 2, 0, 2);
    EXPECT_TRUE(LeaderboardHasHandle(leaderboard));
    Settle();
    // The board is filled at this point, but its callback waits for the next Frame, so a script
    // that gets the callback finds the data in place.
    EXPECT_EQ(TakeCalls(), "");
    // The local player's score comes with the result although its rank, 4, lies outside the range
    // asked for.
    EXPECT_EQ(BoardOf(leaderboard),
              "scores [(\"hi\",30,1300000000,\"30\",\"a\",2),(\"hi\",20,1300000200,\"20\",\"b\",3)]\n"
              "local (\"hi\",10,1300000100,\"10 pts\",\"me\",4)\n"
              "max 4\n"
              "title \"High\"");
    EXPECT_FALSE(GcLeaderboardLoading(leaderboard));
    Frame();
    EXPECT_EQ(TakeCalls(), "LeaderboardCallbackWrapper(1)");

    testing::internal::CaptureStdout();
    // The same managed object is loaded again, which shows what a second load replaces: scores,
    // maximum and title change, and only the local score is kept.
    GcLeaderboardLoadScores(leaderboard, "lo", 1, 10, 0, 2);
    Settle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No local player score found\n");
    // No local score: the board keeps the one it had.
    EXPECT_EQ(BoardOf(leaderboard), "scores [(\"lo\",1,1300000000,\"1\",\"a\",1)]\n"
                                    "local (\"hi\",10,1300000100,\"10 pts\",\"me\",4)\n"
                                    "max 1\n"
                                    "title \"\"");
    // Disposing releases the native handle; the managed object itself lives on and can still be
    // asked about it.
    GcLeaderboardDispose(leaderboard);
    EXPECT_FALSE(LeaderboardHasHandle(leaderboard));
}

TEST_F(GameCenterBoardsTest, ALeaderboardOfUserIDsAsksForTheirFirstTenRanks)
{
    UseDevice("6.0", kBoards);
    SignIn();
    MonoObject* leaderboard = NewLeaderboard();
    // No range is given here, so the request carries the default of 1 to 10, followed by the user
    // IDs.
    GcLeaderboardLoadScoresWithUsers(leaderboard, "hi", 2, {"b", "me"});
    Settle();
    EXPECT_EQ(TakeGameKitRequests(), std::vector<std::string>{"loadScores hi range 1 10 time 2 players 0 b me"});
    const std::string board = BoardOf(leaderboard);
    // The ranks count within the users asked for: b is 1 here but 3 on the whole board. Only the
    // first line of the board, the scores, is compared.
    EXPECT_EQ(board.substr(0, board.find('\n')),
              "scores [(\"hi\",20,1300000200,\"20\",\"b\",1),(\"hi\",10,1300000100,\"10 pts\",\"me\",2)]");
    GcLeaderboardDispose(leaderboard);
}

TEST_F(GameCenterBoardsTest, AFailedLeaderboardLoadLogsAndQueuesZero)
{
    UseDevice("6.0", kBoards);
    SignIn();
    // The error stays set for the rest of the test, so the score load further down fails as well.
    SetGameKitError("loadScores", true, "offline");
    MonoObject* leaderboard = NewLeaderboard();
    testing::internal::CaptureStderr();
    GcLeaderboardLoadScores(leaderboard, "hi", 1, 10, 0, 2);
    Settle();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to load scores Error Domain=GKErrorDomain Code=1 \"offline\"\n");
    EXPECT_EQ(TakeCalls(), "");
    Frame();
    EXPECT_EQ(TakeCalls(), "LeaderboardCallbackWrapper(0)");

    testing::internal::CaptureStderr();
    GameCenterLoadScores("hi");
    Settle();
    testing::internal::GetCapturedStderr();
    // A failed load still calls back, with an empty list, so a waiting script gets an answer.
    EXPECT_EQ(TakeCalls(), "ScoreLoaderCallbackWrapper([]) [thread]");
    GcLeaderboardDispose(leaderboard);
}

TEST_F(GameCenterBoardsTest, ALeaderboardDisposedWhileLoadingIsLeftAloneAndZeroIsQueued)
{
    UseDevice("6.0", kBoards);
    SignIn();
    MonoObject* leaderboard = NewLeaderboard();
    // Keeps the completion back so that the load is certain to be running when the leaderboard is
    // disposed.
    HoldGameKitCompletions(true);
    testing::internal::CaptureStderr();
    GcLeaderboardLoadScores(leaderboard, "hi", 1, 10, 0, 2);
    EXPECT_TRUE(GcLeaderboardLoading(leaderboard));
    GcLeaderboardDispose(leaderboard);
    EXPECT_FALSE(LeaderboardHasHandle(leaderboard));
    // Asking a disposed leaderboard is allowed and answers false, although its request is still
    // pending.
    EXPECT_FALSE(GcLeaderboardLoading(leaderboard));
    Settle();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(TakeCalls(), "");
    Frame();
    // The load itself had no error. Zero is queued because the leaderboard it should fill is gone,
    // and the completion must notice that before it writes.
    EXPECT_EQ(TakeCalls(), "LeaderboardCallbackWrapper(0)");
}

TEST_F(GameCenterBoardsTest, AReportedScoreIsQueuedAndRanksOnTheBoard)
{
    UseDevice("6.0", kBoards);
    SignIn();
    GameCenterReportScore(25, "hi");
    Settle();
    Frame();
    EXPECT_EQ(TakeCalls(), "ScoreCallbackWrapper(1)");
    SetGameKitError("reportScore", true, "offline");
    GameCenterReportScore(26, "hi");
    Settle();
    Frame();
    EXPECT_EQ(TakeCalls(), "ScoreCallbackWrapper(0)");
    // The failed report is listed too: the request was sent and only its completion carried the
    // error.
    EXPECT_EQ(TakeGameKitRequests(), (std::vector<std::string>{"reportScore hi 25", "reportScore hi 26"}));
}

TEST_F(GameCenterBoardsTest, LoadedAchievementsArriveAsRecordsAndFillTheCache)
{
    UseDevice("6.0", kAchievements);
    SignIn();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    GameCenterLoadAchievements();
    Settle();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Achievements loaded 2\n");
    // An achievement without a report date is logged with time zero, hence 1970.
    EXPECT_EQ(log, "Nr 0: first - 0 - 1970-01-01 00:00:00 +0000\nNr 1: done - 1 - 2011-03-13 07:06:40 +0000\n");
    // The records come straight from the loading thread, without a Frame, in the order of the
    // simulated list. The report date is 0 for the first and set for the second.
    EXPECT_EQ(TakeCalls(), "AchievementCallbackWrapper([(\"first\",50,0,0,0),(\"done\",100,1,1,dated)]) [thread]");

    SetGameKitError("loadAchievements", true, "offline");
    testing::internal::CaptureStderr();
    GameCenterLoadAchievements();
    Settle();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to load achievements Error Domain=GKErrorDomain Code=1 \"offline\"\n");
    EXPECT_EQ(TakeCalls(), "AchievementCallbackWrapper([]) [thread]");
}

// Each case gives a cached state, the progress reported, the lines printed, the requests sent and
// the queued result. Progress that is not sent still queues an answer, 0, so a script is not left
// waiting.
TEST_F(GameCenterBoardsTest, ProgressIsSentOnlyWhenItRaisesTheCachedPercent)
{
    struct Case
    {
        const char* name;
        bool loadFirst;
        const char* identifier;
        double progress;
        const char* lines;
        std::vector<std::string> reports;
        const char* result;
    } cases[] = {
        {"50 on 50", true, "first", 50.0, "Looking for first, cache count is 2\nAlready reported first\n", {},
         "ProgressCallbackWrapper(0)"},
        {"60 on 50", true, "first", 60.0,
         "Looking for first, cache count is 2\nReporting achievement first, with 60.000000\n",
         {"reportAchievement first 60"}, "ProgressCallbackWrapper(1)"},
        {"on 100", true, "done", 150.0, "Looking for done, cache count is 2\nAlready reported done\n", {},
         "ProgressCallbackWrapper(0)"},
        {"a new one", true, "other", 5.0,
         "Looking for other, cache count is 2\nReporting achievement other, with 5.000000\n",
         {"reportAchievement other 5"}, "ProgressCallbackWrapper(1)"},
        {"before any load", false, "first", 60.0,
         "Adding to cache first - 50.000000\nAdding to cache done - 100.000000\nLooking for first, cache count is "
         "2\nReporting achievement first, with 60.000000\n",
         {"reportAchievement first 60"}, "ProgressCallbackWrapper(1)"},
    };
    // Each case sets up device and sign-in again, so the 60 percent sent in one case does not
    // raise the 50 that a later one starts from.
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        UseDevice("6.0", kAchievements);
        SignIn();
        // Loading first fills the cache. Without it, the report has to load the achievements
        // itself, which adds the "Adding to cache" lines to its output.
        if (item.loadFirst)
        {
            testing::internal::CaptureStderr();
            GameCenterLoadAchievements();
            Settle();
            testing::internal::GetCapturedStderr();
            // Drops the callback of the load, so that only the progress callback is left to
            // compare at the end.
            TakeCalls();
        }
        testing::internal::CaptureStdout();
        GameCenterReportProgress(item.identifier, item.progress);
        Settle();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), item.lines);
        const std::vector<std::string> requests = TakeGameKitRequests();
        EXPECT_EQ(Reports(requests), item.reports);
        // Nothing was loaded beforehand, so the cache has to be requested ahead of any report;
        // otherwise the report could not be compared with the cached percent.
        if (!item.loadFirst)
        {
            EXPECT_EQ(requests.front(), "loadAchievements");
        }
        Frame();
        EXPECT_EQ(TakeCalls(), item.result);
    }
}

TEST_F(GameCenterBoardsTest, NewAchievementsShowTheDefaultBannerFrom50)
{
    for (const char* version : {"6.0", "4.3"})
    {
        SCOPED_TRACE(version);
        UseDevice(version, kAchievements);
        SignIn();
        GameCenterShowDefaultAchievementBanner(true);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // "new" is not among the loaded achievements and gets the banner; "first" is already there
        // with 50 percent, so its 70 is sent without one.
        GameCenterReportProgress("new", 10.0);
        GameCenterReportProgress("first", 70.0);
        Settle();
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        // Only the 6.0 device is expected to put the banner into the request. On 4.3 the same
        // setting is accepted and the report goes out plain.
        const bool banner = std::string(version) == "6.0";
        EXPECT_EQ(Reports(TakeGameKitRequests()),
                  (std::vector<std::string>{banner ? "reportAchievement new 10 banner" : "reportAchievement new 10",
                                            "reportAchievement first 70"}));
        // Removes the callbacks of this round before the next version starts.
        TakeCalls();
    }
}

TEST_F(GameCenterBoardsTest, AProgressReportWhoseCacheCannotBeMadeAnswersZero)
{
    UseDevice("6.0", kAchievements);
    SignIn();
    SetGameKitError("loadAchievements", true, "offline");
    testing::internal::CaptureStdout();
    // 60 would be above the 50 on the server, but without a cache there is nothing to compare it
    // with. Nothing is sent, and the script is told 0.
    GameCenterReportProgress("first", 60.0);
    Settle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to populate achievement cache\n");
    EXPECT_TRUE(Reports(TakeGameKitRequests()).empty());
    Frame();
    EXPECT_EQ(TakeCalls(), "ProgressCallbackWrapper(0)");
}

TEST_F(GameCenterBoardsTest, DescriptionsWithoutAnyQueueTheTriggerAtOnce)
{
    UseDevice("6.0", R"({"descriptions": []})");
    testing::internal::CaptureStdout();
    GameCenterLoadAchievementDescriptions();
    Settle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Achievement description loading was successful but none were returned\n");
    EXPECT_EQ(TakeCalls(), "");
    // The empty array is handed over before the trigger, which waits for the next Frame, so a
    // script that gets the trigger can read the descriptions.
    EXPECT_EQ(Received("Descriptions"), "[]");
    Frame();
    EXPECT_EQ(TakeCalls(), "TriggerAchievementDescriptionCallback()");
}

TEST_F(GameCenterBoardsTest, DescriptionImagesArriveBeforeTheTriggerEvenWhenOneFails)
{
    // The file must exist before the descriptions are loaded, since the simulation reads the image
    // from it.
    WritePicture("star.png", 16, 8);
    UseDevice("6.0", R"({"descriptions": [
        {"identifier": "first", "title": "First", "achievedDescription": "Done", "unachievedDescription": "Do it",
         "maximumPoints": 5, "image": "star.png"},
        {"identifier": "secret", "title": "Secret", "hidden": true, "maximumPoints": 10}]})");
    testing::internal::CaptureStdout();
    GameCenterLoadAchievementDescriptions();
    Settle();
    // Images are numbered from 0, so number 1 is "secret", which names no image. Its failure must
    // not keep back the image of "first" or the trigger.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load achievement image nr 1\n");
    EXPECT_EQ(TakeCalls(), "");
    const std::string descriptions = Received("Descriptions");
    // The texture reference differs from run to run, so it is cut out of the received text, from
    // the # up to the next comma, and put into the expected string.
    const size_t start = descriptions.find('#');
    ASSERT_NE(start, std::string::npos) << descriptions;
    const std::string reference = descriptions.substr(start, descriptions.find(',', start) - start);
    EXPECT_EQ(descriptions, "[(\"first\",\"First\"," + reference + ",\"Done\",\"Do it\",0,5),"
                            "(\"secret\",\"Secret\",null,\"\",\"\",1,10)]");
    Texture2D* image = TextureOf(reference);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->PixelWidth(), 16);
    EXPECT_EQ(image->PixelHeight(), 8);
    // A single trigger is queued for the whole load, not one for each image.
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 1);
    Frame();
    EXPECT_EQ(TakeCalls(), "TriggerAchievementDescriptionCallback()");

    SetGameKitError("loadAchievementDescriptions", true, "offline");
    testing::internal::CaptureStderr();
    GameCenterLoadAchievementDescriptions();
    Settle();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to load achievement descriptions Error Domain=GKErrorDomain Code=1 \"offline\"\n");
    Frame();
    // The two descriptions of the earlier load are replaced by an empty array after a failure, and
    // the trigger still comes.
    EXPECT_EQ(Received("Descriptions"), "[]");
    Frame();
    EXPECT_EQ(TakeCalls(), "TriggerAchievementDescriptionCallback()");
}

TEST_F(GameCenterBoardsTest, ResettingAchievementsQueuesItsOutcome)
{
    UseDevice("6.0", kAchievements);
    SignIn();
    GameCenterResetAllAchievements();
    Settle();
    Frame();
    EXPECT_EQ(TakeCalls(), "TriggerResetAchievementCallback(1)");
    // The second reset runs against the error, so the same callback reports both outcomes, 1 and
    // then 0.
    SetGameKitError("resetAchievements", true, "offline");
    GameCenterResetAllAchievements();
    Settle();
    Frame();
    EXPECT_EQ(TakeCalls(), "TriggerResetAchievementCallback(0)");
}

TEST_F(GameCenterBoardsTest, TheScreensArePresentedOverTheRootControllerUntilThePlayerFinishes)
{
    UseDevice("6.0", kAchievements);
    UIWindow window(CGRectMake(0, 0, 320, 480));
    UIViewController root;
    window.SetRootViewController(&root);
    for (bool leaderboards : {true, false})
    {
        SCOPED_TRACE(leaderboards ? "leaderboards" : "achievements");
        if (leaderboards)
            GameCenterShowLeaderboardUI();
        else
            GameCenterShowAchievementsUI();
        // The cast gives null both when no screen is presented and when it is of another class, so
        // one assertion covers both.
        GKGameCenterViewController* screen = dynamic_cast<GKGameCenterViewController*>(root.GetModalViewController());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetKind(),
                  leaderboards ? GKGameCenterViewController::kLeaderboards : GKGameCenterViewController::kAchievements);
        // Stands for the player closing the screen. The root must be free again afterwards, or the
        // next round would find the old screen still presented.
        FinishGameKitScreen();
        EXPECT_EQ(root.GetModalViewController(), nullptr);
    }
    EXPECT_EQ(TakeGameKitRequests(), (std::vector<std::string>{"finish leaderboards", "finish achievements"}));
}
