// Support, result delivery, authentication, the user image, friends and
// user loads.
#include "GameCenterTestContext.h"

#include "Support/LogCapture.h"

#include "Platform/gamekit/GameKitSimulation.h"
#include "Platform/uikit/RunLoop.h"
#include "PlatformDependent/iPhonePlayer/GameCenter.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedThreadAttach.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
const char* const kWarning = "Warning, GameCenter is not supported on this device\n";

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Unwraps the managed image to its native object. The cast yields null when that is no Texture2D,
// and callers also compare the pointer to tell one texture from another.
Texture2D* UserImage()
{
    return dynamic_cast<Texture2D*>(NativeObjectOfWrapper(GameCenter::GetUserImage()));
}

// A null texture becomes "none", so a missing image fails as a readable text mismatch instead of a
// crash.
std::string Size(Texture2D* texture)
{
    return texture == nullptr ? "none" : std::to_string(texture->PixelWidth()) + "x" + std::to_string(texture->PixelHeight());
}

// The "#ID"s of the images in a received list, in order.
std::vector<std::string> ImageReferences(const std::string& list)
{
    // Each reference runs from '#' up to the ')' closing its record: (…,1,#12) gives "#12". A '#'
    // in an alias or player ID would be picked up as well, so test players must not have one.
    std::vector<std::string> references;
    for (size_t start = list.find('#'); start != std::string::npos; start = list.find('#', start + 1))
        references.push_back(list.substr(start, list.find(')', start) - start));
    return references;
}
} // namespace

// The 4.0 case configures a local player, so there the system version alone has to cause the
// refusal.
TEST_F(GameCenterTest, WithoutGameKitOrBelow41EverythingAnswersAtOnceAndTheWarningPrintsOnce)
{
    struct Case
    {
        const char* name;
        const char* version;
        const char* gameKit;
    } cases[] = {{"no GameKit", "6.0", ""}, {"system 4.0", "4.0", R"({"localPlayer": {"alias": "Ann"}})"}};
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        UseDevice(item.version, item.gameKit);
        // The capture spans both logins, the queries and the progress report, so a count of one
        // shows that the later calls stay silent. The second case expects its own warning, so the
        // reset in UseDevice has to allow it again.
        testing::internal::CaptureStdout();
        GameCenter::Authenticate();
        GameCenter::Authenticate();
        EXPECT_EQ(GameCenter::GetUserName(), "");
        EXPECT_EQ(GameCenter::GetUserID(), "");
        EXPECT_FALSE(GameCenter::IsAuthenticated());
        GameCenterReportProgress("first", 10.0);
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Occurrences(console, kWarning), 1u);
        // Both logins answered without a frame. The progress report is not in the list yet,
        // because its answer waits in the queue for the Frame below.
        EXPECT_EQ(TakeCalls(), "AuthenticateCallbackWrapper(0)\nAuthenticateCallbackWrapper(0)");
        Frame();
        EXPECT_EQ(TakeCalls(), "ProgressCallbackWrapper(0)");
        EXPECT_TRUE(TakeGameKitRequests().empty());
    }
}

TEST_F(GameCenterTest, QueuedResultsArriveOnePerFrameFirstInFirstOut)
{
    UseDevice("6.0", "{}");
    // One result carries a flag and the next has none, which the recorded calls show as "(1)" and
    // "()".
    QueueGameCenterResult("AuthenticateCallbackWrapper", 1);
    QueueGameCenterResult("TriggerUsersCallbackWrapper");
    Frame();
    EXPECT_EQ(TakeCalls(), "AuthenticateCallbackWrapper(1)");
    Frame();
    EXPECT_EQ(TakeCalls(), "TriggerUsersCallbackWrapper()");
    // A frame with an empty queue must do nothing.
    Frame();
    EXPECT_EQ(TakeCalls(), "");

    LogCapture log;
    QueueGameCenterResult("NoSuchCallback", 3);
    Frame();
    EXPECT_TRUE(log.Contains("Couldn't call method NoSuchCallback in class GameCenterPlatform because it wasn't found."));
    // A result whose method is missing still leaves the queue, so it cannot hold up those behind
    // it.
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 0);
}

// Deliveries remember the methods they found; each must still go to the
// method its name says, and a missing one is reported every time.
TEST_F(GameCenterTest, EachDeliveryFindsTheMethodItsNameSays)
{
    UseDevice("6.0", "{}");
    // The same buffer holds each name in turn. Remembering a method by the address of its name
    // would therefore send the second and third results to the wrong method.
    char name[64];
    for (const char* method : {"AuthenticateCallbackWrapper", "ProgressCallbackWrapper", "AuthenticateCallbackWrapper"})
    {
        std::strcpy(name, method);
        QueueGameCenterResult(name, 1);
        // Delivering inside the loop matters: the next round overwrites the buffer.
        Frame();
    }
    EXPECT_EQ(TakeCalls(),
              "AuthenticateCallbackWrapper(1)\nProgressCallbackWrapper(1)\nAuthenticateCallbackWrapper(1)");

    LogCapture log;
    // Two identical results and two frames must log two errors, so a failed lookup may be
    // remembered but not silenced.
    QueueGameCenterResult("NoSuchCallback");
    QueueGameCenterResult("NoSuchCallback");
    Frame();
    Frame();
    EXPECT_EQ(log.CountContaining("Couldn't call method NoSuchCallback in class GameCenterPlatform"), 2u);
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(GameCenterTest, ResultsQueuedWhileTheQueueGrowsAroundItsFrontKeepTheirOrder)
{
    UseDevice("6.0", "{}");
    // The answers take flags: the order shows in the rotation of names.
    const char* const names[] = {"ScoreCallbackWrapper", "ProgressCallbackWrapper", "LeaderboardCallbackWrapper"};
    std::string expected;
    // Runs on across the rounds, so the rotation never restarts: the first 50 names end at index
    // 49, and the second round begins with names[50 % 3], which is names[2].
    int next = 0;
    // 50 queued and 30 delivered move the front; 100 more outgrow the room
    // the queue had while wrapped around it.
    for (const int queued : {50, 100, 300})
    {
        // The rounds leave 50 - 30 = 20, then 120 - 30 = 90, then 390 - 30 = 360 results waiting.
        for (int i = 0; i < queued; ++i)
        {
            const char* name = names[next++ % 3];
            QueueGameCenterResult(name, 1);
            // The separator goes only between entries, matching the text that TakeCalls returns.
            expected += (expected.empty() ? "" : "\n") + std::string(name) + "(1)";
        }
        for (int i = 0; i < 30; ++i)
            DeliverGameCenterResult();
    }
    // Drains the 360 results left over, so that all 450 are compared.
    while (GetQueuedGameCenterResultCount() > 0)
        DeliverGameCenterResult();
    EXPECT_EQ(TakeCalls(), expected);
}

TEST_F(GameCenterTest, AuthenticationPrintsItsLineStoresTheImageAndQueuesTheOutcome)
{
    // "lines" must appear in the console as one unbroken piece, while "absent" must not appear at
    // all. The 76x76 size is that of the placeholder image.
    struct Case
    {
        const char* name;
        const char* version;
        const char* gameKit;
        const char* lines;
        const char* absent;
        const char* image;
        const char* result;
    } cases[] = {
        {"6.0 with a photo", "6.0", R"({"localPlayer": {"alias": "Ann", "photo": "ann.png"}})",
         "User authenticated (>iOS5)\n", "Failed", "40x30", "AuthenticateCallbackWrapper(1)"},
        {"6.0 without a photo", "6.0", R"({"localPlayer": {"alias": "Ann"}})",
         "User authenticated (>iOS5)\nFailed to download image: The requested operation could not be completed because "
         "the player has no photo.\nThe user probably does not have a profile photo set up\n",
         "Using cached image", "76x76", "AuthenticateCallbackWrapper(1)"},
        {"6.0, photo load failing with a cached photo", "6.0",
         R"({"localPlayer": {"alias": "Ann", "photo": "ann.png"}, "errors": {"loadPhoto": "offline"}})",
         "User authenticated (>iOS5)\nFailed to download image: offline\nUsing cached image\n", "profile photo",
         "40x30", "AuthenticateCallbackWrapper(1)"},
        {"4.3", "4.3", R"({"localPlayer": {"alias": "Ann", "photo": "ann.png"}})", "User authenticated\n", "iOS5",
         "76x76", "AuthenticateCallbackWrapper(1)"},
        {"refused", "6.0", R"({"localPlayer": {"alias": "Ann"}, "errors": {"authenticate": "The user cancelled."}})",
         "Failed to authenticate local user The user cancelled.\n", "User authenticated", "76x76",
         "AuthenticateCallbackWrapper(0)"},
    };
    // The cases share the fixture's folder, which stays until TearDown, so files left by one case
    // are still there for the next. Keep that in mind when reordering them.
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        WritePicture("ann.png", 40, 30);
        UseDevice(item.version, item.gameKit);
        testing::internal::CaptureStdout();
        GameCenter::Authenticate();
        // Nothing may reach managed code yet: on a supported device the outcome of a first login
        // goes through the queue.
        EXPECT_EQ(TakeCalls(), "");
        Settle();
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find(item.lines), std::string::npos) << console;
        EXPECT_EQ(console.find(item.absent), std::string::npos) << console;
        // Success, refusal and a failed photo load must each leave exactly one result, so the
        // managed side is answered once per login.
        EXPECT_EQ(GetQueuedGameCenterResultCount(), 1);
        Frame();
        EXPECT_EQ(TakeCalls(), item.result);
        EXPECT_EQ(Size(UserImage()), item.image);
    }
}

TEST_F(GameCenterTest, AnAuthenticatedPlayerAnswersAtOnceWithItsIdentity)
{
    UseDevice("6.0", R"({"localPlayer": {"alias": "Ann", "playerID": "G:7", "underage": true}})");
    GameCenter::Authenticate();
    Settle();
    Frame();
    // Discards the answer to the first login, so the next check sees only the second.
    TakeCalls();
    EXPECT_TRUE(GameCenter::IsAuthenticated());
    EXPECT_EQ(GameCenter::GetUserName(), "Ann");
    EXPECT_EQ(GameCenter::GetUserID(), "G:7");
    EXPECT_TRUE(GameCenter::IsUnderage());
    // No Settle or Frame follows: a repeated login answers within the call, and the request list
    // below shows that it asks the kit nothing new.
    GameCenter::Authenticate();
    EXPECT_EQ(TakeCalls(), "AuthenticateCallbackWrapper(1)");
    EXPECT_EQ(TakeGameKitRequests(), (std::vector<std::string>{"authenticate", "loadPhoto G:7 small"}));
}

TEST_F(GameCenterTest, TheUserImageIsAPlaceholderUntilAuthenticatedAndNeverADestroyedTexture)
{
    WritePicture("ann.png", 12, 10);
    UseDevice("6.0", R"({"localPlayer": {"alias": "Ann", "photo": "ann.png"}})");
    EXPECT_EQ(Size(UserImage()), "76x76");

    // No Frame is needed before reading the image: the photo is stored while the completions
    // settle, ahead of the delivery of the result.
    GameCenter::Authenticate();
    Settle();
    Texture2D* photo = UserImage();
    ASSERT_EQ(Size(photo), "12x10");
    // Asking again must return the same texture, not build a new one each time.
    EXPECT_EQ(UserImage(), photo);
    // From here on the photo pointer dangles and must not be used. The service has to notice the
    // loss by itself and fall back to a placeholder, which it then keeps.
    Object::DestroyLocked(photo);
    Texture2D* replacement = UserImage();
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(Size(replacement), "76x76");
    EXPECT_EQ(UserImage(), replacement);
}

TEST_F(GameCenterTest, FriendsBeforeAuthenticationAnswerZeroAtOnce)
{
    // A friend is configured, so the zero answer comes from the missing login and not from an
    // empty list.
    UseDevice("6.0", R"({"localPlayer": {"alias": "Ann"}, "friends": ["G:2"]})");
    testing::internal::CaptureStdout();
    GameCenter::LoadFriends();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Must authenticate first\n");
    EXPECT_EQ(TakeCalls(), "TriggerFriendsCallbackWrapper(0)");
    EXPECT_TRUE(TakeGameKitRequests().empty());
}

TEST_F(GameCenterTest, FriendsOfAnAuthenticatedPlayerArriveAsRecordsThenTheQueuedTrigger)
{
    WritePicture("bo.png", 5, 6);
    UseDevice("6.0", R"({"localPlayer": {"alias": "Ann"}, "friends": ["G:2"],
                        "players": [{"playerID": "G:2", "alias": "Bo", "photo": "bo.png"}]})");
    GameCenter::Authenticate();
    Settle();
    Frame();
    TakeCalls();
    GameCenter::LoadFriends();
    Settle();
    // The records are already in place while the trigger still waits, so managed code finds the
    // full list when it is called.
    EXPECT_EQ(TakeCalls(), "");
    const std::string friends = Received("Friends");
    // With position 0, rfind can match only at the start, which makes this a prefix test. It stops
    // at '#' because the instance ID behind it is not known beforehand.
    EXPECT_EQ(friends.rfind("[(\"Bo\",\"G:2\",1,#", 0), 0u) << friends;
    const std::vector<std::string> images = ImageReferences(friends);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(Size(TextureOf(images[0])), "5x6");
    Frame();
    EXPECT_EQ(TakeCalls(), "TriggerFriendsCallbackWrapper(1)");
}

TEST_F(GameCenterTest, AUserLoadWithoutPlayersClearsToZeroAndQueuesTheTrigger)
{
    UseDevice("6.0", R"({"localPlayer": {"alias": "Ann"}})");
    // The kit knows no such player. The list must still be set, to empty, and the trigger sent.
    GameCenterLoadUsers({"G:nobody"});
    Settle();
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_EQ(Received("Users"), "[]");
    Frame();
    EXPECT_EQ(TakeCalls(), "TriggerUsersCallbackWrapper()");

    // A failing load must end in the trigger too, or the managed caller would wait for an answer
    // that never comes.
    SetGameKitError("loadPlayers", true, "offline");
    testing::internal::CaptureStdout();
    GameCenterLoadUsers({"G:nobody"});
    Settle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error while loading user list\n");
    Frame();
    EXPECT_EQ(TakeCalls(), "TriggerUsersCallbackWrapper()");
}

TEST_F(GameCenterTest, ThreeUsersWithOnePhotoFailingGetThreeImagesThenOneTrigger)
{
    // Each picture has its own size, so an image attached to the wrong player shows up. The second
    // player has no photo and gets the 76x76 placeholder.
    WritePicture("a.png", 4, 4);
    WritePicture("c.png", 8, 2);
    UseDevice("6.0", R"({"players": [{"playerID": "a", "alias": "Al", "photo": "a.png"},
                                     {"playerID": "b", "alias": "Bea"},
                                     {"playerID": "c", "alias": "Cy", "photo": "c.png"}]})");
    GameCenterLoadUsers({"a", "b", "c"});
    Settle();
    EXPECT_EQ(TakeCalls(), "");
    const std::string users = Received("Users");
    const std::vector<std::string> images = ImageReferences(users);
    // The expected text borrows the references actually received, as their IDs vary. The size
    // checks guard the indexing, because this comparison runs before the count is asserted and
    // prints the whole list on a mismatch.
    EXPECT_EQ(users, "[(\"Al\",\"a\",0," + (images.size() > 0 ? images[0] : "") + "),(\"Bea\",\"b\",0," +
                         (images.size() > 1 ? images[1] : "") + "),(\"Cy\",\"c\",0," +
                         (images.size() > 2 ? images[2] : "") + ")]");
    ASSERT_EQ(images.size(), 3u);
    const char* sizes[] = {"4x4", "76x76", "8x2"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Size(TextureOf(images[i])), sizes[i]);
    // The three photo loads end at different moments, yet they must share a single trigger.
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 1);
    Frame();
    EXPECT_EQ(TakeCalls(), "TriggerUsersCallbackWrapper()");
    // The completion thread attached for its calls and detached afterwards.
    EXPECT_EQ(FreeAttachSlots(), kMaxAttachedManagedThreads);
}

TEST_F(GameCenterTest, UsersBelow50CarryPlaceholdersAndTriggerAtOnce)
{
    UseDevice("4.3", R"({"players": [{"playerID": "a", "alias": "Al"}]})");
    GameCenterLoadUsers({"a"});
    Settle();
    EXPECT_EQ(TakeCalls(), "");
    const std::string users = Received("Users");
    EXPECT_EQ(users.rfind("[(\"Al\",\"a\",0,#", 0), 0u) << users;
    const std::vector<std::string> images = ImageReferences(users);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(Size(TextureOf(images[0])), "76x76");
    Frame();
    EXPECT_EQ(TakeCalls(), "TriggerUsersCallbackWrapper()");
    // The only request is the one for the players: below 5.0 no photo is asked for, even to be
    // refused.
    EXPECT_EQ(TakeGameKitRequests(), std::vector<std::string>{"loadPlayers 1"});
}

TEST_F(GameCenterTest, ACompletionFindingEveryAttachSlotHeldRunsOnTheMainRunLoop)
{
    UseDevice("6.0", R"({"players": [{"playerID": "a", "alias": "Al"}]})");
    // Holds the completion back, so it cannot run before the threads below have taken the slots.
    HoldGameKitCompletions(true);
    GameCenterLoadUsers({"a"});
    std::atomic<int> attached{0};
    std::atomic<bool> release{false};
    std::vector<std::thread> holders;
    MonoDomain* domain = mono_domain_get();
    // The threads use this test's locals by reference, so they must be joined before it ends. All
    // slots have to be free at this point, as the wait below counts on every thread attaching.
    for (int i = 0; i < kMaxAttachedManagedThreads; ++i)
    {
        holders.emplace_back([&] {
            if (AttachCurrentThreadToMono(domain) == 0)
                return;
            ++attached;
            while (!release)
                std::this_thread::yield();
            DetachCurrentThreadFromMono();
        });
    }
    while (attached < kMaxAttachedManagedThreads)
        std::this_thread::yield();
    WaitForGameKitCompletions();
    // The completion has had its turn but found no slot, so nothing has been delivered yet.
    EXPECT_EQ(Received("Users"), "[]");
    // The slots are still held here, so the handed-over work has to run on this thread. Releasing
    // them earlier would prove nothing.
    GetMainRunLoop().RunInMode(0.01, false);
    release = true;
    for (std::thread& holder : holders)
        holder.join();
    Settle();
    // Its photo (none: a placeholder) followed on the main thread.
    const std::string users = Received("Users");
    EXPECT_EQ(users.rfind("[(\"Al\",\"a\",0,#", 0), 0u) << users;
}

TEST_F(GameCenterTest, ManagedPlayerIDsBecomeTextsWithNullsAsEmpty)
{
    // Element 1 is never set and a new array starts out zeroed, so it stays null. It must become
    // an empty text and not be dropped, or "c" would move to another index.
    MonoArray* ids = mono_array_new(mono_domain_get(), mono_get_string_class(), 3);
    mono_array_setref(ids, 0, NewManagedString("a"));
    mono_array_setref(ids, 2, NewManagedString("c"));
    EXPECT_EQ(PlayerIDsFromManagedArray(ids), (std::vector<std::string>{"a", "", "c"}));
    EXPECT_TRUE(PlayerIDsFromManagedArray(nullptr).empty());
}
