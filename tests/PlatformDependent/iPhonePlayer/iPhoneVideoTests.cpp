// Full-screen movies through both platform APIs, in-process: the contexts'
// choices, the pause, the cancel view and the timing on a test clock. The
// movies are made at test time.
#include "Platform/gles/HostDeviceFacts.h"
#include "Platform/mediaplayer/MPMoviePlayerController.h"
#include "Platform/mediaplayer/MPMoviePlayerViewController.h"
#include "Platform/mediaplayer/MovieControls.h"
#include "Platform/mediaplayer/MoviePicture.h"
#include "Platform/uikit/NSBundle.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/UIView.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Player/PlayerState.h"
#include "Support/LogCapture.h"
#include "PlayerTestContext.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "Support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
double g_TestNow = 100.0;
double TestClock()
{
    return g_TestNow;
}

MPMoviePlayerViewController* MakeController(const std::string& url)
{
    return new MPMoviePlayerViewController(url);
}

MPMoviePlayerViewController* MakeNothing(const std::string&)
{
    return nullptr;
}

class iPhoneVideoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The pause only acts once the build settings are loaded.
        static Object* settings = PlayerTestContext::Create(ClassID::BuildSettings);
        SetManagerInTable(kBuildSettingsIndex, settings);
        SetPlayerPauseStateOnly(kPlayerRunning);
        std::filesystem::create_directories(bundle / "Data/Raw");
        const std::string command = std::string("'") + TestPath(ORREX_MAKE_MOVIE_PATH) + "' '" + (bundle / "Data/Raw/clip.mp4") +
                                    "' 64 48 5 40 E628C8";
        ASSERT_EQ(0, std::system(command.c_str()));
        std::ofstream(bundle / "Data/Raw/bad.mp4") << "no movie";
        NSBundle::MainBundle().SetBundlePath(bundle.Path());
        ResetBundlePathCache();
        RegisterMovieViewControllerClass("OrrexVideoViewController", &MakeController);
        RegisterMovieViewControllerClass("OrrexVideoViewController_IOS6", &MakeController);
        UseSystem("6.0", true);
        g_TestNow = 100.0;
        SetMovieClockForTests(&TestClock);
        ResetMovieState();
        rootView.reset(new UIView(CGRectMake(0, 0, 320, 480)));
        root.SetView(rootView.get());
        window.AddSubview(rootView.get());
        window.SetRootViewController(&root);
    }
    void TearDown() override
    {
        // Whatever still plays is let go before the window.
        for (int i = 0; i < 400 && IsMoviePlaying(); ++i)
        {
            if (MPMoviePlayerController* player = MPMoviePlayerController::GetNewestPlayer())
                player->Stop();
            GetMainRunLoop().RunInMode(0.01, false);
        }
        GetMainRunLoop().RunInMode(0.05, false);
        SetMovieClockForTests(nullptr);
        SetSimulatedDevice(SimulatedDevice());
        ResetHostDeviceFacts();
        NSBundle::MainBundle().SetBundlePath("");
        ResetBundlePathCache();
        SetPlayerPauseStateOnly(kPlayerRunning);
        SetManagerInTable(kBuildSettingsIndex, nullptr);
    }

    void UseSystem(const char* version, bool mediaPlayer)
    {
        SimulatedDevice device;
        device.systemVersion = version;
        device.mediaPlayer = mediaPlayer;
        SetSimulatedDevice(device);
        ResetHostDeviceFacts();
        SetHostDeviceFacts({version});
    }

    bool Play(const std::string& path, int controlMode = 0)
    {
        const unsigned char black[4] = {0, 0, 0, 255};
        return PlayFullScreenMovie(path, black, controlMode, kMPMovieScalingModeAspectFit);
    }

    // Serves the run loop until the movie ended or the time ran out.
    void ServeUntilEnded(double seconds)
    {
        for (int i = 0; i < int(seconds / 0.01) && IsMoviePlaying(); ++i)
            GetMainRunLoop().RunInMode(0.01, false);
    }

    // The cancel view (or the movie's controls) is the window's frontmost
    // subview, over the root view.
    UIView* CancelView() const
    {
        const std::vector<UIView*>& views = window.GetSubviews();
        return views.size() > 1 && views.back()->TakesTouches() ? views.back() : nullptr;
    }

    TemporaryFolder bundle;
    UIWindow window{CGRectMake(0, 0, 320, 480)};
    UIViewController root;
    std::unique_ptr<UIView> rootView;
};

TEST_F(iPhoneVideoTest, PathsComeFromTheBundlesRawFolderUnlessAbsoluteOrURLs)
{
    const struct
    {
        std::string path;
        std::string location;
    } cases[] = {
        {"clip.mp4", bundle.Path() + "/Data/Raw/clip.mp4"},
        {"/abs/x.mp4", "/abs/x.mp4"},
        {"http://127.0.0.1:9/x.mp4", "http://127.0.0.1:9/x.mp4"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        LogCapture log;
        EXPECT_TRUE(Play(c.path));
        ASSERT_TRUE(IsMoviePlaying());
        MPMoviePlayerController* player = MPMoviePlayerController::GetNewestPlayer();
        ASSERT_NE(nullptr, player);
        EXPECT_EQ(c.location, player->GetContentURL());
        EXPECT_EQ(kPlayerPaused, GetPlayerPause());
        // A second request while one plays is ignored.
        EXPECT_TRUE(Play("other.mp4"));
        EXPECT_EQ(player, MPMoviePlayerController::GetNewestPlayer());
        player->Stop();
        ServeUntilEnded(5.0);
        EXPECT_FALSE(IsMoviePlaying());
        EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    }
}

TEST_F(iPhoneVideoTest, NothingPlaysForAnEmptyPathOrWithoutTheMediaPlayer)
{
    EXPECT_TRUE(Play(""));
    EXPECT_FALSE(IsMoviePlaying());
    UseSystem("6.0", false);
    EXPECT_TRUE(Play("clip.mp4"));
    EXPECT_FALSE(IsMoviePlaying());
    EXPECT_EQ(nullptr, MPMoviePlayerController::GetNewestPlayer());
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
}

TEST_F(iPhoneVideoTest, ControlModesMapToEachAPI)
{
    const struct
    {
        const char* version;
        int mode;
        int control; // the newer API's style, the older one's mode
        bool cancelView;
        MovieControlsKind controls; // what the player draws and takes touches on
    } cases[] = {
        {"6.0", 0, kMPMovieControlStyleFullscreen, false, kMovieControlsFull},
        {"6.0", 1, kMPMovieControlStyleEmbedded, false, kMovieControlsEmbedded},
        {"6.0", 2, kMPMovieControlStyleNone, true, kMovieControlsNone},
        {"6.0", 3, kMPMovieControlStyleNone, false, kMovieControlsNone},
        {"3.1", 0, kMPMovieControlModeDefault, false, kMovieControlsFull},
        {"3.1", 1, kMPMovieControlModeVolumeOnly, false, kMovieControlsVolume},
        {"3.1", 2, kMPMovieControlModeHidden, false, kMovieControlsNone},
        {"3.1", 3, kMPMovieControlModeHidden, false, kMovieControlsNone},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << " mode " << c.mode);
        UseSystem(c.version, true);
        g_TestNow += 10.0;
        Play("clip.mp4", c.mode);
        MPMoviePlayerController* player = MPMoviePlayerController::GetNewestPlayer();
        ASSERT_NE(nullptr, player);
        const bool newer = std::string(c.version) == "6.0";
        EXPECT_EQ(c.control, newer ? player->GetControlStyle() : player->GetMovieControlMode());
        // Only the newer API presents a view controller over the window.
        EXPECT_EQ(newer, root.GetModalViewController() != nullptr);
        EXPECT_EQ(c.controls, player->GetControlsKind());
        // The cancel view or the controls' view takes the touches over the game.
        EXPECT_EQ(c.cancelView || c.controls != kMovieControlsNone, CancelView() != nullptr);
        EXPECT_EQ(kPlayerPaused, GetPlayerPause());
        player->Stop();
        ServeUntilEnded(5.0);
        EXPECT_FALSE(IsMoviePlaying());
        EXPECT_EQ(nullptr, root.GetModalViewController());
        EXPECT_EQ(nullptr, CancelView());
    }
}

TEST_F(iPhoneVideoTest, ATouchCancelsOnlyHalfASecondAfterTheStart)
{
    Play("clip.mp4", 2);
    UIView* cancel = CancelView();
    ASSERT_NE(nullptr, cancel);
    EXPECT_EQ(cancel, window.HitTest(CGPoint{160, 240})) << "the frontmost view that takes touches";
    g_TestNow += 0.3;
    cancel->TouchesEnded(UITouchSet(), UIEvent());
    EXPECT_TRUE(IsMoviePlaying());
    EXPECT_EQ(cancel, CancelView());
    g_TestNow += 0.3;
    const double end = g_TestNow;
    cancel->TouchesEnded(UITouchSet(), UIEvent());
    EXPECT_FALSE(IsMoviePlaying());
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_EQ(nullptr, CancelView());

    // The older API waits out 0.75 s after the last end, plus 0.1 s.
    UseSystem("3.1", true);
    g_TestNow = end + 0.5;
    Play("clip.mp4");
    EXPECT_TRUE(IsMoviePlaying());
    MPMoviePlayerController* before = MPMoviePlayerController::GetNewestPlayer();
    GetMainRunLoop().RunInMode(0.2, false);
    EXPECT_EQ(before, MPMoviePlayerController::GetNewestPlayer()) << "not yet started";
    GetMainRunLoop().RunInMode(0.3, false);
    EXPECT_NE(before, MPMoviePlayerController::GetNewestPlayer()) << "started 0.35 s later";
}

TEST_F(iPhoneVideoTest, AMovieThatCannotPlayFinishesAtOnce)
{
    for (const char* version : {"3.1", "6.0"})
    {
        SCOPED_TRACE(version);
        UseSystem(version, true);
        g_TestNow += 10.0;
        LogCapture log;
        Play("bad.mp4");
        EXPECT_TRUE(IsMoviePlaying());
        ServeUntilEnded(5.0);
        EXPECT_FALSE(IsMoviePlaying());
        EXPECT_EQ(kPlayerRunning, GetPlayerPause());
        // Only the older API hears of the preload's error.
        EXPECT_EQ(std::string(version) == "3.1", log.Contains("The movie could not be"));
    }

    RegisterMovieViewControllerClass("OrrexVideoViewController_IOS6", &MakeNothing);
    LogCapture log;
    Play("clip.mp4");
    EXPECT_FALSE(IsMoviePlaying());
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_TRUE(log.Contains("no movie player"));
    RegisterMovieViewControllerClass("OrrexVideoViewController_IOS6", &MakeController);
}
} // namespace
