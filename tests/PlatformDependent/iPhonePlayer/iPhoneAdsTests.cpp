// Banner and interstitial ads over the simulated iAd, in-process: a window
// with the GL view and the root view controller as the host makes them, the
// screen manager the layout reads, and the ad network's lines served
// directly.
#include "Platform/gles/EAGLLayer.h"
#include "Platform/iad/ADBannerView.h"
#include "Platform/iad/ADInterstitialAd.h"
#include "Platform/iad/AdLines.h"
#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/PlayerPrefs.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/UIView.h"
#include "Platform/uikit/UIViewController.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneAds.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Player/PlayerState.h"
#include "PlayerTestContext.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Builds the surroundings the ad code works in: a window holding the root view, the GL view inside
// that, the root view controller and a screen manager. A test that keeps its ad stores it in
// m_Banner or m_Interstitial, so TearDown destroys it even when an ASSERT ends the test early. A
// test that destroys such an ad itself must set the member back to null.
class AdsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The pause only acts once the build settings are loaded.
        static Object* settings = PlayerTestContext::Create(ClassID::BuildSettings);
        // The settings object is static, so it is created once and shared by the tests; TearDown
        // only takes it out of the table.
        SetManagerInTable(kBuildSettingsIndex, settings);
        SetPlayerPauseStateOnly(kPlayerRunning);
        SetSandboxRoot(m_Sandbox.Path());
        PlayerPrefs::Reload();
        // System 6.0 with iAd offers both banners and interstitials. Tests about other systems
        // call UseDevice again.
        UseDevice("6.0", true);
        // The frame is in points. At the scale of 2 set below, 320 by 480 points match the 640 by
        // 960 pixels given to the screen manager, and the expected banner positions rest on the
        // two agreeing.
        m_GLView.reset(new UIView(CGRectMake(0, 0, 320, 480), std::unique_ptr<CALayer>(new EAGLLayer())));
        m_GLView->SetContentScaleFactor(2.0f);
        m_RootView.reset(new UIView(CGRectMake(0, 0, 320, 480)));
        m_RootView->AddSubview(m_GLView.get());
        m_Window.AddSubview(m_RootView.get());
        m_Root.SetView(m_RootView.get());
        m_Window.SetRootViewController(&m_Root);
        SetRootView(m_RootView.get());
        // The plain pointer is kept for turning the screen in the tests. The manager is given up
        // through ReleaseScreenManager and not deleted through m_Screen.
        m_Screen = static_cast<ScreenManagerIPhone*>(CreateScreenManagerIPhone());
        InstallScreenManager(m_Screen);
        m_Screen->SetScreenOrientation(kPortrait);
        m_Screen->SetScreenSize(640, 960);
    }
    void TearDown() override
    {
        // The ads go first, while the views and the screen manager they were laid out with still
        // exist. A pointer is null in a test that made no such ad, so both calls must accept null.
        BannerDestroy(m_Banner);
        InterstitialDestroy(m_Interstitial);
        ReleaseScreenManager();
        SetRootView(nullptr);
        SetSimulatedDevice(SimulatedDevice());
        ResetSizeIdentifiersForTests();
        // The pause state is global, and a test that stopped during an action or a presented ad
        // would leave the player paused for the next one.
        SetPlayerPauseStateOnly(kPlayerRunning);
        SetManagerInTable(kBuildSettingsIndex, nullptr);
        PlayerPrefs::Reload();
        SetSandboxRoot("");
    }

    // Replaces the whole device description, not just the named fields. The size identifiers
    // depend on the system version, so they are reset with it; otherwise those found for the
    // previous device could stay in use.
    void UseDevice(const char* version, bool iAd, UIUserInterfaceIdiom idiom = kUIUserInterfaceIdiomPhone)
    {
        SimulatedDevice device;
        device.systemVersion = version;
        device.iAd = iAd;
        device.idiom = idiom;
        SetSimulatedDevice(device);
        ResetSizeIdentifiersForTests();
    }

    // Hands one event of the ad network to the ads that exist, and it has taken effect when the
    // call returns. With leave set, a tap takes the user out of the application, which decides
    // whether the banner pauses the player.
    static void Serve(ScriptedAdLine::Kind kind, ScriptedAdLine::Happening happening, bool leave = false)
    {
        ScriptedAdLine line;
        line.kind = kind;
        line.happening = happening;
        line.leave = leave;
        ServeAdLine(line);
    }
    static void LoadBanners() { Serve(ScriptedAdLine::kBanner, ScriptedAdLine::kLoad); }

    // The host's view controller turning the screen.
    void Rotate(int orientation)
    {
        // The order matters. Visible banners are hidden on the first notification and laid out on
        // the second, so the screen manager must already report the new orientation by then.
        NSNotificationCenter::DefaultCenter().PostNotification("kOrrexViewWillRotate", nullptr);
        m_Screen->SetScreenOrientation(orientation);
        NSNotificationCenter::DefaultCenter().PostNotification("kOrrexViewDidRotate", nullptr);
    }

    // Members are destroyed in reverse order, so the GL view goes before the root view, and both
    // before the controller and the window. The views are owned here; the hierarchy was only given
    // plain pointers to them.
    TemporaryFolder m_Sandbox;
    UIWindow m_Window{CGRectMake(0, 0, 320, 480)};
    UIViewController m_Root;
    std::unique_ptr<UIView> m_RootView;
    std::unique_ptr<UIView> m_GLView;
    ScreenManagerIPhone* m_Screen = nullptr;
    iPhoneADBannerView* m_Banner = nullptr;
    iPhoneADInterstitialAd* m_Interstitial = nullptr;
};

TEST_F(AdsTest, WithoutTheAdClassesEveryCallIsInert)
{
    // The banners flag tells whether the system has the banner view. None of the three cases
    // offers interstitials, so those checks stand outside the branch and run for each case.
    const struct
    {
        const char* name;
        const char* version;
        bool iAd;
        bool banners;
    } cases[] = {
        {"no iAd", "6.0", false, false},
        {"iAd on 3.1", "3.1", true, false},
        {"iAd on 4.2: banners only", "4.2", true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UseDevice(c.version, c.iAd);
        iPhoneADBannerView* banner = BannerInitWrapper();
        iPhoneADInterstitialAd* ad = InterstitialInitWrapper();
        LoadBanners();
        Serve(ScriptedAdLine::kInterstitial, ScriptedAdLine::kLoad);
        if (!c.banners)
        {
            // The setters are given values that differ from the inert answers, such as position
            // (5, 6) against (0, 0), so the getters below would reveal anything that was stored.
            BannerShow(banner);
            BannerSetPosition(banner, CGPoint{5, 6});
            BannerSetCurrentSizeIdentifier(banner, kADSizeIdentifierLandscape);
            BannerSetRequiredSizeIdentifiers(banner, {1, 2});
            EXPECT_FALSE(BannerGetVisible(banner));
            EXPECT_FALSE(BannerGetLoaded(banner));
            EXPECT_FALSE(BannerGetActionInProgress(banner));
            EXPECT_EQ(nullptr, BannerGetError(banner));
            EXPECT_EQ(0, BannerGetCurrentSizeIdentifier(banner));
            EXPECT_TRUE(BannerGetRequiredSizeIdentifiers(banner).empty());
            EXPECT_EQ(0.0f, BannerGetPosition(banner).x);
            EXPECT_EQ(0.0f, BannerGetPosition(banner).y);
            EXPECT_EQ(0.0f, BannerGetSizeFromSizeIdentifier(kADSizeIdentifierPortrait).width);
            EXPECT_EQ(0.0f, BannerGetSizeFromSizeIdentifier(kADSizeIdentifierPortrait).height);
            EXPECT_EQ(nullptr, SizeIdentifierForCode(kADSizeIdentifierPortrait));
            EXPECT_TRUE(m_GLView->GetSubviews().empty());
        }
        else
        {
            // The same load line reaches the banner on 4.2, so the missing classes are what kept
            // it from having an effect in the other two cases.
            EXPECT_TRUE(BannerGetLoaded(banner));
        }
        // The settings are kept without a view.
        BannerSetAutoPosition(banner, kADBannerPositionBottom);
        BannerSetAutoSize(banner, true);
        EXPECT_EQ(kADBannerPositionBottom, BannerGetAutoPosition(banner));
        EXPECT_TRUE(BannerGetAutoSize(banner));
        EXPECT_FALSE(InterstitialGetLoaded(ad));
        EXPECT_FALSE(InterstitialGetVisible(ad));
        EXPECT_FALSE(InterstitialGetActionInProgress(ad));
        EXPECT_EQ(nullptr, InterstitialGetError(ad));
        // A refused Present must leave no trace: the player keeps running and the root controller
        // gets no modal controller.
        EXPECT_FALSE(InterstitialPresent(ad));
        EXPECT_EQ(kPlayerRunning, GetPlayerPause());
        EXPECT_EQ(nullptr, m_Root.GetModalViewController());
        // Each case makes its own pair, kept in locals and destroyed before the next case changes
        // the device.
        BannerDestroy(banner);
        InterstitialDestroy(ad);
    }
}

TEST_F(AdsTest, IdentifiersAndSizesFollowTheSystemAndTheIdiom)
{
    // The names follow the system version: 4.1 names a banner by its size, 4.2 and 5.0 by its
    // orientation. The sizes follow the idiom: the phone has 320x50 and 480x32 on either version,
    // the pad 768x66 and 1024x66.
    const struct
    {
        const char* version;
        UIUserInterfaceIdiom idiom;
        const char* portrait;
        const char* landscape;
        float portraitWidth, portraitHeight, landscapeWidth, landscapeHeight;
    } cases[] = {
        {"4.2", kUIUserInterfaceIdiomPhone, "ADBannerContentSizeIdentifierPortrait",
         "ADBannerContentSizeIdentifierLandscape", 320, 50, 480, 32},
        {"4.1", kUIUserInterfaceIdiomPhone, "ADBannerContentSizeIdentifier320x50",
         "ADBannerContentSizeIdentifier480x32", 320, 50, 480, 32},
        {"5.0", kUIUserInterfaceIdiomPad, "ADBannerContentSizeIdentifierPortrait",
         "ADBannerContentSizeIdentifierLandscape", 768, 66, 1024, 66},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        UseDevice(c.version, true, c.idiom);
        EXPECT_STREQ(c.portrait, SizeIdentifierForCode(kADSizeIdentifierPortrait));
        EXPECT_STREQ(c.landscape, SizeIdentifierForCode(kADSizeIdentifierLandscape));
        // Unknown values are turned down in both directions: code 3 gives no identifier, and an
        // unknown identifier gives code 0.
        EXPECT_EQ(nullptr, SizeIdentifierForCode(3));
        EXPECT_EQ(kADSizeIdentifierLandscape, CodeForSizeIdentifier(c.landscape));
        EXPECT_EQ(0, CodeForSizeIdentifier("ADBannerContentSizeIdentifierSquare"));
        const CGSize portrait = BannerGetSizeFromSizeIdentifier(kADSizeIdentifierPortrait);
        const CGSize landscape = BannerGetSizeFromSizeIdentifier(kADSizeIdentifierLandscape);
        EXPECT_EQ(c.portraitWidth, portrait.width);
        EXPECT_EQ(c.portraitHeight, portrait.height);
        EXPECT_EQ(c.landscapeWidth, landscape.width);
        EXPECT_EQ(c.landscapeHeight, landscape.height);

        iPhoneADBannerView* banner = BannerInitWrapper();
        EXPECT_EQ(kADSizeIdentifierPortrait, BannerGetCurrentSizeIdentifier(banner));
        EXPECT_EQ((std::vector<int>{1, 2}), BannerGetRequiredSizeIdentifiers(banner));
        // Neither 0 nor 7 is a known code and the second 2 is a duplicate, so {2, 0, 7, 2} is
        // reduced to {2}.
        BannerSetRequiredSizeIdentifiers(banner, {2, 0, 7, 2});
        EXPECT_EQ((std::vector<int>{2}), BannerGetRequiredSizeIdentifiers(banner));
        BannerDestroy(banner);
    }
}

TEST_F(AdsTest, AutoPositionPlacesTheBannerAtTheBottomOrTheTop)
{
    m_Banner = BannerInitWrapper();
    BannerSetPosition(m_Banner, CGPoint{7, 9});
    EXPECT_EQ(9.0f, BannerGetPosition(m_Banner).y);
    // 960 pixels at scale 2 less the 50-point banner.
    BannerSetAutoPosition(m_Banner, kADBannerPositionBottom);
    // Auto position sets both coordinates, so the x of 7 chosen by hand is replaced by 0.
    EXPECT_EQ(0.0f, BannerGetPosition(m_Banner).x);
    EXPECT_EQ(430.0f, BannerGetPosition(m_Banner).y);
    // The player runs without the status bar.
    BannerSetAutoPosition(m_Banner, kADBannerPositionTop);
    EXPECT_EQ(0.0f, BannerGetPosition(m_Banner).y);
    // Without auto position a rotation leaves the script's place alone.
    BannerSetAutoPosition(m_Banner, kADBannerPositionNone);
    BannerSetPosition(m_Banner, CGPoint{12, 34});
    Rotate(kLandscapeLeft);
    EXPECT_EQ(12.0f, BannerGetPosition(m_Banner).x);
    EXPECT_EQ(34.0f, BannerGetPosition(m_Banner).y);
}

TEST_F(AdsTest, AutoSizeFollowsTheScreensOrientation)
{
    m_Banner = BannerInitWrapper();
    BannerSetAutoSize(m_Banner, true);
    BannerSetAutoPosition(m_Banner, kADBannerPositionBottom);
    // The new size has to be chosen before the position is worked out. With the old height of 50
    // the banner would land at 320 - 50 = 270 instead of 320 - 32 = 288.
    Rotate(kLandscapeRight);
    EXPECT_EQ(kADSizeIdentifierLandscape, BannerGetCurrentSizeIdentifier(m_Banner));
    // 640 pixels high in landscape, at scale 2, less the 32-point banner.
    EXPECT_EQ(288.0f, BannerGetPosition(m_Banner).y);
    // Upside down counts as portrait, so the banner is back at 480 - 50 = 430.
    Rotate(kPortraitUpsideDown);
    EXPECT_EQ(kADSizeIdentifierPortrait, BannerGetCurrentSizeIdentifier(m_Banner));
    EXPECT_EQ(430.0f, BannerGetPosition(m_Banner).y);
    // Without auto size the identifier stays.
    BannerSetAutoSize(m_Banner, false);
    Rotate(kLandscapeLeft);
    EXPECT_EQ(kADSizeIdentifierPortrait, BannerGetCurrentSizeIdentifier(m_Banner));
    // With auto size off the script may choose a size whatever the orientation.
    BannerSetCurrentSizeIdentifier(m_Banner, kADSizeIdentifierLandscape);
    EXPECT_EQ(kADSizeIdentifierLandscape, BannerGetCurrentSizeIdentifier(m_Banner));
    // Code 5 names no size, so the call changes nothing and the landscape identifier stays.
    BannerSetCurrentSizeIdentifier(m_Banner, 5);
    EXPECT_EQ(kADSizeIdentifierLandscape, BannerGetCurrentSizeIdentifier(m_Banner));
}

TEST_F(AdsTest, ARotationShowsAgainOnlyWhatItHid)
{
    m_Banner = BannerInitWrapper();
    EXPECT_FALSE(BannerGetVisible(m_Banner));
    // The script hides the banner before the turn, so the rotation finds nothing visible to hide
    // and must not bring it back afterwards.
    BannerShow(m_Banner);
    BannerHide(m_Banner);
    Rotate(kLandscapeLeft);
    EXPECT_FALSE(BannerGetVisible(m_Banner));

    // This time the banner is visible when the turn begins, so the rotation hides it and has to
    // show it again at the end.
    BannerShow(m_Banner);
    Rotate(kPortrait);
    EXPECT_TRUE(BannerGetVisible(m_Banner));
    // Hidden after that rotation, it stays hidden when an auto setting lays
    // the banners out again.
    BannerHide(m_Banner);
    BannerSetAutoSize(m_Banner, true);
    EXPECT_FALSE(BannerGetVisible(m_Banner));
}

TEST_F(AdsTest, AFailureIsKeptUntilTheNextLoad)
{
    m_Banner = BannerInitWrapper();
    ScriptedAdLine fail;
    fail.kind = ScriptedAdLine::kBanner;
    fail.happening = ScriptedAdLine::kFail;
    fail.code = 3;
    fail.description = "No ad";
    fail.reason = "Inventory unavailable";
    ServeAdLine(fail);
    // The checks through this pointer are all made before the next load, after which
    // BannerGetError answers null.
    const iPhoneADError* error = BannerGetError(m_Banner);
    ASSERT_NE(nullptr, error);
    EXPECT_EQ(3, error->code);
    EXPECT_EQ("No ad", error->description);
    EXPECT_EQ("Inventory unavailable", error->reason);
    EXPECT_FALSE(BannerGetLoaded(m_Banner));
    // A failed load does not put the banner on the GL view; that waits for the first ad.
    EXPECT_TRUE(m_GLView->GetSubviews().empty());

    LoadBanners();
    EXPECT_EQ(nullptr, BannerGetError(m_Banner));
    EXPECT_TRUE(BannerGetLoaded(m_Banner));
    // The first ad puts the banner on the GL view, still hidden until shown.
    ASSERT_EQ(1u, m_GLView->GetSubviews().size());
    EXPECT_FALSE(BannerGetVisible(m_Banner));
    // A further ad must reuse the view that is already there, so the count stays at 1.
    LoadBanners();
    EXPECT_EQ(1u, m_GLView->GetSubviews().size());

    m_Interstitial = InterstitialInitWrapper();
    // The same line object now serves the interstitial. Its description is left as it was; kind,
    // code and reason change.
    fail.kind = ScriptedAdLine::kInterstitial;
    fail.code = 5;
    fail.reason.clear();
    ServeAdLine(fail);
    ASSERT_NE(nullptr, InterstitialGetError(m_Interstitial));
    EXPECT_EQ(5, InterstitialGetError(m_Interstitial)->code);
    EXPECT_EQ("", InterstitialGetError(m_Interstitial)->reason);
    Serve(ScriptedAdLine::kInterstitial, ScriptedAdLine::kLoad);
    EXPECT_EQ(nullptr, InterstitialGetError(m_Interstitial));

    BannerDestroy(m_Banner);
    // The banner has been destroyed here, so TearDown must not get the pointer a second time.
    m_Banner = nullptr;
    EXPECT_TRUE(m_GLView->GetSubviews().empty());
    // The destroyed banner's observer is gone.
    Rotate(kLandscapeLeft);
}

TEST_F(AdsTest, ABannerActionPausesThePlayerUnlessItLeavesTheApplication)
{
    m_Banner = BannerInitWrapper();
    LoadBanners();
    // A hidden banner cannot be tapped.
    Serve(ScriptedAdLine::kBanner, ScriptedAdLine::kAction);
    EXPECT_FALSE(BannerGetActionInProgress(m_Banner));
    BannerShow(m_Banner);

    // The banner is visible now, so the tap starts an action. The player is paused from here until
    // the network reports the action done.
    Serve(ScriptedAdLine::kBanner, ScriptedAdLine::kAction);
    EXPECT_TRUE(BannerGetActionInProgress(m_Banner));
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    Serve(ScriptedAdLine::kBanner, ScriptedAdLine::kActionDone);
    EXPECT_FALSE(BannerGetActionInProgress(m_Banner));
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());

    // When the tap leaves the application, the action still counts as in progress but the banner
    // does not pause the player, so its end has nothing to resume.
    Serve(ScriptedAdLine::kBanner, ScriptedAdLine::kAction, true);
    EXPECT_TRUE(BannerGetActionInProgress(m_Banner));
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    Serve(ScriptedAdLine::kBanner, ScriptedAdLine::kActionDone);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());

    // Cancelling ends the action and resumes the player.
    Serve(ScriptedAdLine::kBanner, ScriptedAdLine::kAction);
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    // No kActionDone line is served here: cancelling alone has to clear the action and undo the
    // pause.
    BannerCancelAction(m_Banner);
    EXPECT_FALSE(BannerGetActionInProgress(m_Banner));
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
}

TEST_F(AdsTest, PresentingAnInterstitialPausesThePlayerUntilItUnloads)
{
    m_Interstitial = InterstitialInitWrapper();
    // With no ad loaded yet, Present answers false and neither pauses the player nor touches the
    // root controller.
    EXPECT_FALSE(InterstitialPresent(m_Interstitial));
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_EQ(nullptr, m_Root.GetModalViewController());

    Serve(ScriptedAdLine::kInterstitial, ScriptedAdLine::kLoad);
    EXPECT_TRUE(InterstitialGetLoaded(m_Interstitial));
    EXPECT_FALSE(InterstitialGetVisible(m_Interstitial));
    EXPECT_TRUE(InterstitialPresent(m_Interstitial));
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    ASSERT_NE(nullptr, m_Root.GetModalViewController());
    EXPECT_TRUE(InterstitialGetVisible(m_Interstitial));
    // Asking again while the ad is on screen answers true as well, although nothing new is
    // presented.
    EXPECT_TRUE(InterstitialPresent(m_Interstitial));

    // The ad on screen is tapped; its action does not pause again.
    Serve(ScriptedAdLine::kInterstitial, ScriptedAdLine::kAction);
    EXPECT_TRUE(InterstitialGetActionInProgress(m_Interstitial));
    Serve(ScriptedAdLine::kInterstitial, ScriptedAdLine::kActionDone);
    EXPECT_FALSE(InterstitialGetActionInProgress(m_Interstitial));
    // The end of the action must not resume the player, because the ad still covers the screen.
    // The unload below does that.
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());

    Serve(ScriptedAdLine::kInterstitial, ScriptedAdLine::kUnload);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_EQ(nullptr, m_Root.GetModalViewController());
    EXPECT_FALSE(InterstitialGetLoaded(m_Interstitial));
    // Being visible takes both a presented flag and a loaded ad. Here the load is gone, which is
    // enough to make the answer false.
    EXPECT_FALSE(InterstitialGetVisible(m_Interstitial));

    // The presented flag stays: the next ad counts as visible once loaded,
    // and Present answers true without showing it or pausing.
    Serve(ScriptedAdLine::kInterstitial, ScriptedAdLine::kLoad);
    EXPECT_TRUE(InterstitialGetVisible(m_Interstitial));
    EXPECT_TRUE(InterstitialPresent(m_Interstitial));
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_EQ(nullptr, m_Root.GetModalViewController());
}

TEST_F(AdsTest, WithoutARootViewControllerNothingIsPresentedOrPaused)
{
    // The ad itself gets loaded, so the missing root view controller is the only reason left for
    // Present to fail.
    m_Window.SetRootViewController(nullptr);
    m_Interstitial = InterstitialInitWrapper();
    Serve(ScriptedAdLine::kInterstitial, ScriptedAdLine::kLoad);
    EXPECT_FALSE(InterstitialPresent(m_Interstitial));
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    // The failed Present must not set the presented flag either, or the loaded ad would count as
    // visible here.
    EXPECT_FALSE(InterstitialGetVisible(m_Interstitial));
}

TEST_F(AdsTest, AnInterstitialDestroyedOnScreenLeavesIt)
{
    m_Interstitial = InterstitialInitWrapper();
    Serve(ScriptedAdLine::kInterstitial, ScriptedAdLine::kLoad);
    ASSERT_TRUE(InterstitialPresent(m_Interstitial));
    // The window holds the root view and, while the ad is presented, the ad's view as well.
    // Destroying the ad has to take its view out again, which leaves 1.
    ASSERT_EQ(2u, m_Window.GetSubviews().size());
    InterstitialDestroy(m_Interstitial);
    // Cleared so that TearDown does not destroy the interstitial again.
    m_Interstitial = nullptr;
    EXPECT_EQ(nullptr, m_Root.GetModalViewController());
    EXPECT_EQ(1u, m_Window.GetSubviews().size());
}
} // namespace
