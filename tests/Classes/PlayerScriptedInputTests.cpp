// The player host in-process, as orrex-player runs it: AppController started
// from its command line with a scripted input file, frames driven by its
// display link on the main run loop. A native behaviour in the running level
// records what a script would read from the input manager in each Update.
#include "Classes/AppController.h"
#include "Classes/PlayerCommandLine.h"
#include "Platform/uikit/Application.h"
#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/PlayerPrefs.h"
#include "Platform/uikit/RunLoop.h"
#include "PlatformDependent/iPhonePlayer/PluginMessages.h"
#include "PlatformDependent/iPhonePlayer/ReceivedNotifications.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StringOperations.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// One Update's view of the key. down and up mark the single frame of the change, while held lasts
// from the press until the frame before the release.
struct KeyFrame
{
    int frame;
    bool down;
    bool held;
    bool up;
    bool operator==(const KeyFrame& other) const
    {
        return frame == other.frame && down == other.down && held == other.held && up == other.up;
    }
};

// Lets a failed vector comparison print readable frames instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const KeyFrame& k)
{
    return out << "frame " << k.frame << ": down " << k.down << " held " << k.held << " up " << k.up;
}

// Records, each Update, the host's frame index and GetKeyDown, GetKey and
// GetKeyUp of one key.
class KeyRecorder : public Behaviour
{
public:
    // The host is kept by reference and read in each Update, so it must outlive the recorder.
    KeyRecorder(const AppController& host, int key)
        : Behaviour(kMemBaseObject, kCreateObjectDefault), m_Host(host), m_Key(key), m_Node(this)
    {
    }

    void Update() override
    {
        const InputManager& input = GetInputManager();
        // During an Update the host's count is still the index of the frame in progress, as it
        // goes up after the player loop. Input scripted for "frame 3" is therefore recorded under
        // 3.
        frames.push_back(KeyFrame{m_Host.GetFrameCount(), input.GetKeyDown(m_Key), input.GetKey(m_Key),
                                  input.GetKeyUp(m_Key)});
        // "phase@x,y" of each touch, then whether mouse button 0 is held.
        std::string line;
        Touch touch;
        // GetTouch returns false past the last touch, which ends the loop. With no touches the
        // line is just "held" or "free".
        for (int i = 0; GetTouch(i, &touch); ++i)
            line += FormatString("%d@%g,%g ", touch.phase, touch.pos.x, touch.pos.y);
        line += input.GetKey(MouseButtonKey(0)) ? "held" : "free";
        // Keyed by frame, so a test can look up frame 40 directly without knowing how many updates
        // came before it. A second Update in the same frame would replace the entry, whereas
        // frames would keep both.
        touches[m_Host.GetFrameCount()] = line;
    }

    std::vector<KeyFrame> frames;
    std::map<int, std::string> touches;

protected:
    // Printed to standard error because that is the stream a death test matches its pattern
    // against.
    ~KeyRecorder() override
    {
        // The quit test reads this from the ended process.
        std::fprintf(stderr, "KeyRecorder destroyed\n");
    }
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { GetBehaviourManager().RemoveBehaviour(m_Node); }

private:
    const AppController& m_Host;
    int m_Key;
    BehaviourListNode m_Node;
};

// Space goes down in frame 3 and up in frame 5; a finger goes down in frame
// 40 (well after the frames the key test runs), moves, is lost from the
// system's touches in 43 and noticed when the next finger comes in 44.
const char* const kInputScript = "frame 3\nkey down space\nframe 5\nkey up space\n"
                                 "frame 40\ntouch 1 began 10 20 taps 2\nframe 41\ntouch 1 moved 30 20\n"
                                 "frame 43\ntouch 1 lost\nframe 44\ntouch 2 began 200 100\n"
                                 "frame 45\ntouch 2 ended\n";

// What the tests share. The folder holds the sandbox and the input file, so it has to last as long
// as the host. The recorder is a plain pointer because it belongs to the engine's game object, and
// it stays null until AddRecorder has run.
struct RunningPlayer
{
    TemporaryFolder folder;
    std::unique_ptr<AppController> host;
    KeyRecorder* recorder = nullptr;
};

void StopRunLoop(void*)
{
    GetMainRunLoop().Stop();
}

// Serves the main run loop, display link included, for about the given time.
void ServeRunLoop(double seconds)
{
    // The stop is what normally ends the run; the 60 seconds below are an upper limit in case it
    // does not fire.
    GetMainRunLoop().PerformAfterDelay(seconds, &StopRunLoop, nullptr);
    GetMainRunLoop().RunInMode(60.0, false);
}

// Runs as a run loop callback with the RunningPlayer as its argument. The host must already be
// set, since the recorder takes a reference to it.
void AddRecorder(void* player)
{
    RunningPlayer& running = *static_cast<RunningPlayer*>(player);
    const char* const components[] = {"Transform", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject("Key Recorder", components);
    running.recorder = ORREX_NEW(KeyRecorder, kMemBaseObject)(*running.host, StringToKey("space"));
    Object::AssignRuntimeInstanceID(running.recorder);
    gameObject.AddComponentInternal(running.recorder);
    ResetAndPostLoadObject(*running.recorder);
    // Ends the RunInMode call in Player(), which would otherwise go on serving frames for up to 60
    // seconds before the first test could look.
    GetMainRunLoop().Stop();
}

// The engine starts once per process: every test shares this player.
RunningPlayer& Player()
{
    // A pointer that is not deleted, so the player lasts until the process ends and is not torn
    // down by static destruction.
    static RunningPlayer* running = nullptr;
    if (running != nullptr)
        return *running;
    running = new RunningPlayer();
    // Preferences the life-cycle tests save stay in the test's own folder.
    SetSandboxRoot(running->folder.Path());
    const std::string inputPath = running->folder / "input.txt";
    // The temporary stream is closed at the end of this statement, so the script is completely on
    // disk before the host opens it.
    std::ofstream(inputPath) << kInputScript;

    std::vector<std::string> words = {"orrex-player", "--bundle", TestPath(ORREX_SAMPLE_BUNDLE_DIR), "--frame-time",
                                      "0.0166667",    "--input",  inputPath};
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so words must not be changed or resized from
    // here on.
    for (std::string& word : words)
        argv.push_back(&word[0]);
    PlayerOptions options;
    std::string problem;
    EXPECT_EQ(ParsePlayerOptions(int(argv.size()), argv.data(), TestPath(ORREX_SAMPLE_BUNDLE_DIR), &options, &problem), kRunPlayer)
        << problem;
    running->host.reset(new AppController(options));
    // The application gets a bare pointer; the unique_ptr in running remains the owner. The
    // delegate is in place before the launch call, so notifications during start-up can reach the
    // host.
    UIApplication::SharedApplication().SetDelegate(running->host.get());
    running->host->DidFinishLaunching(int(argv.size()), argv.data(), ApplicationLaunchOptions());
    // The first level loads 0.1 s after launch and the display link starts
    // with two frames; the recorder joins right after.
    GetMainRunLoop().PerformAfterDelay(0.1, &AddRecorder, running);
    GetMainRunLoop().RunInMode(60.0, false);
    EXPECT_TRUE(running->host->GetStartupFacts().runLoopPrepared);
    return *running;
}

// Serves the run loop in slices of about 10 ms until the count is reached, for at most 1000 slices
// or some ten seconds. It returns at once if an earlier test has already passed that frame, and
// returns silently on a timeout, so callers check the count themselves where it matters.
void RunUntilFrame(RunningPlayer& player, int frameCount)
{
    for (int turn = 0; turn < 1000 && player.host->GetFrameCount() < frameCount; ++turn)
        ServeRunLoop(0.01);
}

TEST(PlayerScriptedInput, AKeyIsDownHeldAndUpInExactlyTheFramesTheFileGives)
{
    RunningPlayer& player = Player();
    ASSERT_NE(nullptr, player.recorder);
    // A count of 8 means that frame 7, the last one in the table below, has finished.
    RunUntilFrame(player, 8);
    ASSERT_GE(player.host->GetFrameCount(), 8);

    const std::vector<KeyFrame>& frames = player.recorder->frames;
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(2, frames.front().frame) << "the recorder joined after the display link's first two frames";
    // The press in frame 3 sets down for that frame alone and held for 3 and 4. The release in
    // frame 5 sets up and clears held in the same frame, and by frame 6 everything is false again.
    const std::vector<KeyFrame> expected = {
        {2, false, false, false}, {3, true, true, false}, {4, false, true, false},
        {5, false, false, true},  {6, false, false, false}, {7, false, false, false},
    };
    // Must be an assertion that stops the test: the range below would run past the end of a
    // shorter vector.
    ASSERT_GE(frames.size(), expected.size());
    EXPECT_EQ(expected, std::vector<KeyFrame>(frames.begin(), frames.begin() + expected.size()));
}

TEST(PlayerScriptedInput, TouchesReachScriptsThroughTheGLViewAndALostOneIsCancelledOnce)
{
    RunningPlayer& player = Player();
    ASSERT_NE(nullptr, player.recorder);
    LogCapture log;
    // The capture above has to be in place before the touches start. Had an earlier test already
    // run past frame 40, the stale touch line could have been logged unseen.
    ASSERT_LT(player.host->GetFrameCount(), 40);
    RunUntilFrame(player, 47);
    ASSERT_GE(player.host->GetFrameCount(), 47);
    // The landscape screen is 320 pixels high.
    const std::map<int, std::string> expected = {
        {39, "free"},
        {40, "0@10,300 held"},
        {41, "1@30,300 held"},
        {42, "2@30,300 held"},
        {43, "2@30,300 held"},
        {44, "4@30,300 0@200,220 held"},
        {45, "3@200,220 free"},
        {46, "free"},
    };
    // The script gives y from the top and scripts read it from the bottom: 320 - 20 = 300 and 320
    // - 100 = 220. Phase 0 is began, 1 moved, 2 stationary, 3 ended and 4 cancelled. Frame 43
    // still shows the lost finger as stationary; in frame 44 it is cancelled next to the new
    // finger, and by 45 it is gone.
    for (const auto& frame : expected)
    {
        SCOPED_TRACE(frame.first);
        // Checked first because at() throws for a frame that was not recorded.
        ASSERT_EQ(1u, player.recorder->touches.count(frame.first));
        EXPECT_EQ(frame.second, player.recorder->touches.at(frame.first));
    }
    EXPECT_EQ(1u, log.CountContaining("Stale touch detected!"));
}

// The three messages take different paths: an object that does not exist, an existing object with
// no receiver and a null text, and a null object name.
void* QueueFromAPluginThread(void*)
{
    QueuePluginMessage("Nope", "OnPing", "1");
    QueuePluginMessage("PluginTarget", "OnPing", nullptr);
    QueuePluginMessage(nullptr, "OnPing", "3");
    return nullptr;
}

TEST(PlayerScriptedInput, PluginMessagesFromAnotherThreadAreDeliveredInOrderByTheNextFrame)
{
    RunningPlayer& player = Player();
    RunUntilFrame(player, 1);
    const char* const components[] = {"Transform", nullptr};
    // Has a Transform and nothing else, so the object is found but no component answers OnPing.
    Orrex::GameObject& target = CreateGameObject("PluginTarget", components);
    Thread thread;
    thread.Run(&QueueFromAPluginThread, nullptr);
    // Once the thread has ended the count is settled. No frame can empty the queue before the
    // check, because frames need this thread to serve the run loop.
    thread.WaitForExit();
    EXPECT_EQ(3, GetQueuedPluginMessageCount());

    testing::internal::CaptureStdout();
    RunUntilFrame(player, player.host->GetFrameCount() + 1);
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t first = out.find("SendMessage: object Nope not found!\n");
    const size_t second = out.find("SendMessage: object PluginTarget does not have receiver for function OnPing!\n");
    // The null object name is printed as empty text, hence the two spaces.
    const size_t third = out.find("SendMessage: object  not found!\n");
    EXPECT_NE(std::string::npos, first) << out;
    EXPECT_NE(std::string::npos, second) << out;
    EXPECT_NE(std::string::npos, third) << out;
    // The offsets in the captured text stand for the order of delivery. A missing line would give
    // npos, the largest value, which is why presence is checked separately above.
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(0, GetQueuedPluginMessageCount());
    // The player is shared, so the object is removed before other tests run.
    DestroyGameObjectHierarchy(target);
}

TEST(PlayerScriptedInput, PluginArgumentsBecomeManagedValuesUpToTenLevelsDeep)
{
    // Called for its side effect: the managed runtime must be running before values can be boxed.
    Player();
    PluginArgument integer;
    integer.kind = PluginArgument::kInteger;
    integer.integer = 42;
    MonoObject* boxed = ToManagedArgument(integer);
    ASSERT_NE(nullptr, boxed);
    EXPECT_EQ(42, *static_cast<int32_t*>(mono_object_unbox(boxed)));
    PluginArgument real;
    real.kind = PluginArgument::kFloat;
    real.real = 0.5f;
    // 0.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(0.5f, *static_cast<float*>(mono_object_unbox(ToManagedArgument(real))));
    // Null text becomes an empty managed string, whereas an argument of no kind, on the next line,
    // becomes a null object.
    EXPECT_EQ("", ManagedStringToUtf8(reinterpret_cast<MonoString*>(ToManagedArgument(PluginArgument::FromText(nullptr)))));
    EXPECT_EQ(nullptr, ToManagedArgument(PluginArgument()));

    // levels arrays nested, the innermost holding one string.
    auto nested = [](int levels) {
        // Built from the inside out: each pass wraps the value so far in a new one-element array.
        // Two levels give an array holding an array holding "deep".
        PluginArgument value = PluginArgument::FromText("deep");
        for (int i = 0; i < levels; ++i)
        {
            PluginArgument array;
            array.kind = PluginArgument::kArray;
            array.array.push_back(value);
            value = array;
        }
        return value;
    };
    // The two sides of the limit: nine arrays leave the string at level ten, where it is still
    // converted, and ten arrays push it to level eleven.
    for (int levels : {9, 10})
    {
        SCOPED_TRACE(levels);
        MonoObject* object = ToManagedArgument(nested(levels));
        for (int i = 0; i < levels; ++i)
        {
            // Checked at each step down, so with ten levels the test also proves that all ten
            // arrays exist and that just the string inside them is missing.
            ASSERT_NE(nullptr, object);
            object = mono_array_get(reinterpret_cast<MonoArray*>(object), MonoObject*, 0);
        }
        // The string is level levels + 1; the eleventh level is null.
        if (levels == 9)
            EXPECT_EQ("deep", ManagedStringToUtf8(reinterpret_cast<MonoString*>(object)));
        else
            EXPECT_EQ(nullptr, object);
    }
}

TEST(PlayerScriptedInput, AnInactiveApplicationRunsNoInputOrPlayerLoopUntilItIsActiveAgain)
{
    RunningPlayer& player = Player();
    ASSERT_NE(nullptr, player.recorder);
    RunUntilFrame(player, 1);

    player.host->WillResignActive();
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    // Three separate counts: the host's repaints, which go on during the pause, and the player
    // loops and script updates, which must stand still.
    const int pausedAt = player.host->GetFrameCount();
    const int loops = GetPlayerFrameCount();
    const size_t updates = player.recorder->frames.size();
    RunUntilFrame(player, pausedAt + 5);
    EXPECT_GE(player.host->GetFrameCount(), pausedAt + 5) << "Repaints go on while inactive";
    EXPECT_EQ(loops, GetPlayerFrameCount()) << "no PlayerLoop while inactive";
    EXPECT_EQ(updates, player.recorder->frames.size()) << "no script update while inactive";

    player.host->DidBecomeActive();
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    // No run loop is served between becoming active and this line, so the next frame to run has
    // exactly this index.
    const int activeAt = player.host->GetFrameCount();
    RunUntilFrame(player, activeAt + 1);
    // Stops the test if nothing was added, since updates is the index of the first entry recorded
    // after the pause and would be out of range.
    ASSERT_GT(player.recorder->frames.size(), updates);
    EXPECT_EQ(activeAt, player.recorder->frames[updates].frame) << "the first frame after becoming active runs";
    EXPECT_GT(GetPlayerFrameCount(), loops);
}

TEST(PlayerScriptedInput, ResigningPausesAndSavesThePreferencesAndBecomingActiveResumes)
{
    RunningPlayer& player = Player();
    RunUntilFrame(player, 1);
    PlayerPrefs::SetInt("LifeCycleTest", 7);
    testing::internal::CaptureStdout();
    player.host->WillResignActive();
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    // Reads the stored preferences again, so the 7 below comes from what resigning saved and not
    // from the value set in memory.
    PlayerPrefs::Reload();
    EXPECT_EQ(7, PlayerPrefs::GetInt("LifeCycleTest")) << "saved when the application resigned";
    player.host->DidBecomeActive();
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    player.host->DidReceiveMemoryWarning();
    EXPECT_EQ(kPlayerRunning, GetPlayerPause()) << "a memory warning only prints";
    // The text can be compared whole because no frame runs while the output is captured, so just
    // the three life-cycle calls print.
    EXPECT_EQ("-> applicationWillResignActive()\n-> applicationDidBecomeActive()\n"
              "WARNING -> applicationDidReceiveMemoryWarning()\n",
              testing::internal::GetCapturedStdout());

    // Becoming active without having resigned (the first activation) leaves
    // the pause alone: a movie's pause holds.
    SetPlayerPause(kPlayerPaused);
    // The resign above was already answered by an activation, so this second one has nothing to
    // resume and must not lift the pause set by hand.
    player.host->DidBecomeActive();
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    // Leaves the shared player running for the tests that follow.
    SetPlayerPause(kPlayerRunning);
}

TEST(PlayerScriptedInput, NotificationsReceivedWhileRunningAreCountedByTheNextFrameInOrder)
{
    RunningPlayer& player = Player();
    RunUntilFrame(player, 1);
    ClearReceivedLocalNotifications();
    UILocalNotification notification;
    notification.alertBody = "first";
    PostReceivedLocalNotification(notification);
    // The same object is changed and posted again. That "first" is still expected below means that
    // posting must take a copy.
    notification.alertBody = "second";
    PostReceivedLocalNotification(notification);
    // Nothing has served the run loop since the two posts, so neither can have arrived yet.
    EXPECT_EQ(0, GetReceivedLocalNotificationCount()) << "they arrive through the run loop";
    RunUntilFrame(player, player.host->GetFrameCount() + 1);
    ASSERT_EQ(2, GetReceivedLocalNotificationCount());
    EXPECT_EQ("first", GetReceivedLocalNotification(0)->alertBody);
    EXPECT_EQ("second", GetReceivedLocalNotification(1)->alertBody);
    ClearReceivedLocalNotifications();
}

TEST(PlayerScriptedInput, ThePlatformsScreenManagerFollowsTheSamplesLandscape)
{
    RunningPlayer& player = Player();
    RunUntilFrame(player, 2);
    // The cast gives null if some other kind of screen manager is installed, which the next line
    // reports.
    ScreenManagerIPhone* screen = dynamic_cast<ScreenManagerIPhone*>(GetScreenManagerPtr());
    ASSERT_NE(nullptr, screen) << "installed through EngineServices::createScreenManager";
    EXPECT_EQ(kLandscapeLeft, screen->GetScreenOrientation());
    EXPECT_EQ(480, screen->GetWidth());
    EXPECT_EQ(320, screen->GetHeight());
    // Both landscape bits and no portrait bit: the whole mask is compared, so an extra orientation
    // would fail too.
    EXPECT_EQ(uint32_t(kAutorotateToLandscapeLeft | kAutorotateToLandscapeRight), screen->GetAllowedAutorotation());
    EXPECT_NE(nullptr, player.host->GetDisplayLink());
}

// A managed runtime that cannot start (it runs once per process) ends the
// start-up with its line. Its own process: the child starts the runtime first.
TEST(PlayerStartupDeathTest, AManagedRuntimeThatCannotStartEndsStartUpWithItsLineAndStatusOne)
{
    // In this style the child starts the test program afresh and runs this one test, so it does
    // not inherit a managed runtime already started by another test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is matched against the child's standard error, so the block first points
    // standard output there. Its own StartManagedRuntime call uses up the one start the process
    // has, which makes the launch fail. Status 3 is reached if the launch returns, and so tells
    // that case apart from the expected 1.
    EXPECT_EXIT(
        {
            dup2(2, 1); // the console lines go to standard output
            ManagedSearchPaths paths;
            paths.push_back(ORREX_MONO_CLASS_LIBRARY_DIR);
            StartManagedRuntime(paths, "/etc", nullptr);
            PlayerOptions options;
            options.bundlePath = TestPath(ORREX_SAMPLE_BUNDLE_DIR);
            AppController controller(options);
            controller.DidFinishLaunching(0, nullptr, ApplicationLaunchOptions());
            std::exit(3);
        },
        testing::ExitedWithCode(1), "   mono intialization failed\n");
}

// The quit ends the process, so it runs in a child of its own.
TEST(PlayerScriptedInputDeathTest, AQuitRequestEndsTheProcessWithStatusZeroAfterTheEngineIsCleanedUp)
{
    // The fresh child builds its own player through Player(), so the quit cannot touch the one the
    // other tests share.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The request is set between frames and acted on while the run loop is served. The recorder's
    // line on standard error proves that game objects were destroyed before the exit. If the
    // process outlives the second, status 3 fails the test.
    EXPECT_EXIT(
        {
            RunningPlayer& player = Player();
            RunUntilFrame(player, 3);
            GetInputManager().SetQuitRequested(true);
            ServeRunLoop(1.0);
            std::fprintf(stderr, "still running\n");
            std::exit(3);
        },
        testing::ExitedWithCode(0), "KeyRecorder destroyed");
}
} // namespace
