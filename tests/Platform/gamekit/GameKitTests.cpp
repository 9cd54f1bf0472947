// The simulated GameKit: its profile, its scripted lines and where its
// completions run.
#include "Platform/gamekit/GameKit.h"
#include "Platform/gamekit/GameKitSimulation.h"

#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/ScriptedInputFile.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Support/ImageFileWriters.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <cstdlib>

namespace
{
// Gives a test its own folder for pictures and for the path of its profile. The installed kit and
// the recorded requests are shared by the whole process, so TearDown resets both for the next
// test.
class GameKitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/orrex-gamekit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = std::string(pattern) + "/";
    }
    void TearDown() override
    {
        InstallSimulatedGameKit(SimulatedDevice());
        TakeGameKitRequests();
        std::system(("rm -rf '" + m_Folder + "'").c_str());
    }

    // The kit of a profile file holding the "gameKit" object.
    bool Install(const std::string& gameKit)
    {
        SimulatedDevice device;
        std::string error;
        // The profile is parsed from this text; no phone.json has to exist. Its path matters
        // because pictures named in the profile are looked up in the same folder.
        if (!ParseSimulatedDevice("{\"gameKit\": " + gameKit + "}", m_Folder + "phone.json", &device, &error))
        {
            ADD_FAILURE() << error;
            return false;
        }
        InstallSimulatedGameKit(device);
        // False here means that the profile was parsed but its "gameKit" object was refused, which
        // is an expected outcome in some tests. A text that cannot be parsed at all is a test
        // failure instead.
        return GKIsAvailable();
    }

    void WritePicture(const char* name, int width, int height)
    {
        PngFileSpec spec;
        spec.width = width;
        spec.height = height;
        spec.colorType = PNG_COLOR_TYPE_GRAY;
        const std::vector<uint8_t> bytes = WritePngFile(spec, std::vector<uint16_t>(size_t(width) * height, 9));
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), m_Folder + name));
    }

    std::string m_Folder;
};

// Bad data fails at two levels. A "gameKit" that is no object makes the whole profile fail to
// parse, with the reason in the error text. An object with bad contents still gives a device, but
// one without GameKit, and the reason goes to the log.
TEST_F(GameKitTest, WithoutTheKeyOrWithBadDataTheSystemHasNoGameKit)
{
    InstallSimulatedGameKit(SimulatedDevice());
    EXPECT_FALSE(GKIsAvailable());

    WritePicture("ann.png", 3, 2);
    EXPECT_TRUE(Install(R"({"localPlayer": {"alias": "Ann", "photo": "ann.png"}})"));

    std::string error;
    SimulatedDevice device;
    EXPECT_FALSE(ParseSimulatedDevice(R"({"gameKit": true})", "p.json", &device, &error));
    EXPECT_NE(error.find("\"gameKit\" must be an object"), std::string::npos) << error;

    struct Case
    {
        const char* name;
        const char* gameKit;
        // A part of the log message that tells this refusal from the others.
        const char* reason;
    } cases[] = {
        {"unknown key", R"({"leaderboard": []})", "unknown key \"gameKit.leaderboard\""},
        {"missing picture", R"({"localPlayer": {"photo": "none.png"}})", "none.png could not be read"},
        {"picture not a PNG", R"({"localPlayer": {"photo": "phone.json"}})", "not a PNG image"},
        {"percent out of range", R"({"achievements": [{"identifier": "a", "percentComplete": 101}]})",
         "a number from 0 to 100"},
        {"score without a value", R"({"leaderboards": [{"category": "c", "scores": [{"playerID": "p"}]}]})",
         "\"gameKit.leaderboards[].scores[].value\" must be an integer"},
        {"unknown operation", R"({"errors": {"fly": "no"}})", "a description of a known operation"},
        {"completions", R"({"completions": "later"})", "\"thread\" or \"main\""},
    };
    // The case "picture not a PNG" names this file as its photo. It has to be readable, or the
    // refusal would be about reading and not about the format.
    ASSERT_TRUE(WriteBytesToFile("{}", 2, m_Folder + "phone.json"));
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        LogCapture log;
        EXPECT_FALSE(Install(item.gameKit));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_NE(log.Messages()[0].find(item.reason), std::string::npos) << log.Messages()[0];
        EXPECT_NE(log.Messages()[0].find("the device has no GameKit"), std::string::npos);
    }
}

TEST_F(GameKitTest, CompletionsRunOnTheKitsThreadOrOnTheMainRunLoop)
{
    for (const char* completions : {"thread", "main"})
    {
        SCOPED_TRACE(completions);
        ASSERT_TRUE(Install(std::string("{\"completions\": \"") + completions + "\"}"));
        // Atomic because the completion may write them on the kit's thread while the test's thread
        // goes on.
        std::atomic<int> ran{0};
        std::atomic<bool> onMain{false};
        GKLocalPlayer::LocalPlayer().AuthenticateWithCompletionHandler([&](const NSError* error) {
            onMain = CurrentThreadIsMainThread();
            // An error adds 100, so the expected 1 means exactly one call and no error.
            ran += error == nullptr ? 1 : 100;
        });
        // With "thread" the handler has run when this returns. With "main" it is only queued for
        // the main run loop, so the count stays 0 until RunInMode below. The second check of the
        // count also shows that the loop does not run a "thread" completion again.
        WaitForGameKitCompletions();
        const bool main = std::string(completions) == "main";
        EXPECT_EQ(ran, main ? 0 : 1);
        GetMainRunLoop().RunInMode(0.01, false);
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(onMain, main);
        EXPECT_TRUE(GKLocalPlayer::LocalPlayer().IsAuthenticated());
    }
}

TEST_F(GameKitTest, ScriptedFailuresHoldUntilClearedAndPhotosFailWithCodeThree)
{
    WritePicture("bo.png", 4, 5);
    ASSERT_TRUE(Install(R"({"players": [{"playerID": "b", "alias": "Bo", "photo": "bo.png"}, {"playerID": "c"}],
                           "errors": {"loadPlayers": "offline"}})"));
    std::vector<std::string> outcomes;
    auto loadPlayers = [&] {
        // The unknown "x" is left out without an error, and the players come in the order asked
        // for, not in that of the profile: "c: b:Bo ", where c has no alias.
        GKPlayer::LoadPlayersForIdentifiers({"c", "x", "b"}, [&](const std::vector<std::shared_ptr<GKPlayer>>* players,
                                                                 const NSError* error) {
            std::string outcome = error != nullptr ? error->Description() : "";
            for (size_t i = 0; players != nullptr && i < players->size(); ++i)
                outcome += (*players)[i]->playerID + ":" + (*players)[i]->alias + " ";
            outcomes.push_back(outcome);
        });
        WaitForGameKitCompletions();
    };
    loadPlayers();
    // False clears the error. Until then it would fail further calls too, not just the first.
    SimulatedGameKitSink().setError("loadPlayers", false, "");
    loadPlayers();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"Error Domain=GKErrorDomain Code=1 \"offline\"", "c: b:Bo "}));

    GKPlayer bo;
    bo.playerID = "b";
    GKPlayer nobody;
    nobody.playerID = "c";
    std::vector<std::string> photos;
    auto record = [&](std::shared_ptr<UIImage> image, const NSError* error) {
        photos.push_back((image ? std::to_string(image->width) + "x" + std::to_string(image->height) : "none") +
                         (error ? " " + error->domain + " " + std::to_string(error->code) : ""));
    };
    // These two are requested before the error is set and keep their own results: a 4 by 5 picture
    // for b, and code 3 for c, who has no photo.
    bo.LoadPhotoForSize(kGKPhotoSizeSmall, record);
    nobody.LoadPhotoForSize(kGKPhotoSizeSmall, record);
    // A scripted photo error does not hold back the picture: the third outcome has both the image
    // and code 1.
    SetGameKitError("loadPhoto", true, "offline");
    bo.LoadPhotoForSize(kGKPhotoSizeNormal, record);
    WaitForGameKitCompletions();
    EXPECT_EQ(photos, (std::vector<std::string>{"4x5", "none GKErrorDomain 3", "4x5 GKErrorDomain 1"}));

    LogCapture log;
    SetGameKitError("fly", true, "no");
    EXPECT_TRUE(log.Contains("unknown operation 'fly'"));
    FinishGameKitScreen();
    EXPECT_TRUE(log.Contains("no Game Center screen is on screen"));
    // Requests are recorded in the order of the calls, the failed ones included. The 3 is the
    // number of identifiers asked for.
    EXPECT_EQ(TakeGameKitRequests(),
              (std::vector<std::string>{"loadPlayers 3", "loadPlayers 3", "loadPhoto b small", "loadPhoto c small",
                                        "loadPhoto b normal"}));
}

TEST_F(GameKitTest, LeaderboardsRankTheScoresInScope)
{
    ASSERT_TRUE(Install(R"({"localPlayer": {"playerID": "me"}, "friends": ["f"],
        "leaderboards": [{"category": "hi", "title": "High", "scores": [
          {"playerID": "a", "value": 30}, {"playerID": "f", "value": 20}, {"playerID": "me", "value": 10}]}]})"));
    GKLocalPlayer::LocalPlayer().AuthenticateWithCompletionHandler([](const NSError*) {});
    WaitForGameKitCompletions();
    // The friends scope takes in the local player as well. Player a leads the board with 30 but is
    // no friend, so the ranks are counted anew within the scope: f with 20 is first, me with 10
    // second, and maxRange is 2.
    GKLeaderboard friends;
    friends.category = "hi";
    friends.playerScope = kGKLeaderboardPlayerScopeFriendsOnly;
    std::string ranks;
    friends.LoadScoresWithCompletionHandler([&](const std::vector<GKScore>* scores, const NSError*) {
        for (const GKScore& score : *scores)
            ranks += score.playerID + "#" + std::to_string(score.rank) + " ";
    });
    WaitForGameKitCompletions();
    EXPECT_EQ(ranks, "f#1 me#2 ");
    EXPECT_EQ(friends.maxRange, 2);
    ASSERT_NE(friends.localPlayerScore, nullptr);
    EXPECT_EQ(friends.localPlayerScore->rank, 2);
    EXPECT_EQ(friends.title, "High");

    GKScore report("hi");
    report.value = 40;
    report.ReportScoreWithCompletionHandler([](const NSError*) {});
    WaitForGameKitCompletions();
    GKLeaderboard today;
    today.category = "hi";
    today.timeScope = kGKLeaderboardTimeScopeToday;
    // The handler appends, so the ranks of the friends' board must go first.
    ranks.clear();
    today.LoadScoresWithCompletionHandler([&](const std::vector<GKScore>* scores, const NSError*) {
        for (const GKScore& score : *scores)
            ranks += score.playerID + "#" + std::to_string(score.rank) + " ";
    });
    WaitForGameKitCompletions();
    // Only the report is dated today.
    EXPECT_EQ(ranks, "me#1 ");
}

TEST(GameKitInputLinesTest, ErrorAndFinishLinesAreReadAndBadOnesSkipped)
{
    LogCapture log;
    ScriptedInputFile file;
    file.Parse("frame 3\n"
               "gamekit error loadScores \"The network is down.\"\n"
               "gamekit error loadScores none\n"
               "gamekit finish\n"
               "gamekit error loadScores\n"
               "gamekit error loadScores 5\n"
               "gamekit start\n",
               "input.txt");
    const ScriptedInputEvents& events = file.GetFrameEvents(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, ScriptedInputEvent::kGameKitError);
    EXPECT_EQ(events[0].operation, "loadScores");
    EXPECT_TRUE(events[0].hasText);
    EXPECT_EQ(events[0].text, "The network is down.");
    EXPECT_EQ(events[1].kind, ScriptedInputEvent::kGameKitError);
    // The word none gives an event without text, which differs from a quoted description.
    EXPECT_FALSE(events[1].hasText);
    EXPECT_EQ(events[2].kind, ScriptedInputEvent::kGameKitFinish);
    EXPECT_EQ(log.Count(), 3u);
    EXPECT_TRUE(log.Contains("input.txt:5:"));
    EXPECT_TRUE(log.Contains("input.txt:6: the error's description must be one quoted text or none"));
    EXPECT_TRUE(log.Contains("input.txt:7:"));
}
} // namespace
