// The simulated iAd: which classes the device has, the `ad` lines as the
// scripted input reads them, and what each line does to every ad alive.
#include "Platform/iad/ADBannerView.h"
#include "Platform/iad/ADInterstitialAd.h"
#include "Platform/iad/AdLines.h"
#include "Platform/uikit/ScriptedInputFile.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/UIViewController.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records what the ads tell it; refuses actions when asked to.
class RecordingDelegate final : public ADBannerViewDelegate, public ADInterstitialAdDelegate
{
public:
    void BannerViewDidLoadAd(ADBannerView*) override { heard.push_back("loaded"); }
    // Both kinds of ad share the two private helpers, so a failure or a tap is written down in the
    // same words for a banner and an interstitial.
    void BannerViewDidFailToReceiveAdWithError(ADBannerView*, const NSError& error) override { Failed(error); }
    bool BannerViewActionShouldBegin(ADBannerView*, bool leave) override { return Begin(leave); }
    void BannerViewActionDidFinish(ADBannerView*) override { heard.push_back("finished"); }
    void InterstitialAdDidLoad(ADInterstitialAd*) override { heard.push_back("loaded"); }
    void InterstitialAdDidUnload(ADInterstitialAd*) override { heard.push_back("unloaded"); }
    void InterstitialAdDidFailWithError(ADInterstitialAd*, const NSError& error) override { Failed(error); }
    bool InterstitialAdActionShouldBegin(ADInterstitialAd*, bool leave) override { return Begin(leave); }
    void InterstitialAdActionDidFinish(ADInterstitialAd*) override { heard.push_back("finished"); }

    // Keeps the calls in the order they came. Comparing the whole list therefore also catches a
    // call too many or one in the wrong place.
    std::vector<std::string> heard;
    // Read anew at each tap, so a test can change the answer between two lines.
    bool refuse = false;

private:
    // Puts the whole error in one string, with a bar between description and reason. A fail line
    // with code 1 and two null texts comes out as "failed ADErrorDomain 1 |", which shows that
    // both texts are empty.
    void Failed(const NSError& error)
    {
        heard.push_back("failed " + error.domain + " " + std::to_string(error.code) + " " +
                        error.localizedDescription + "|" + error.localizedFailureReason);
    }
    // The question is written down before it is answered, so a refused action still leaves its
    // "begin" in the list.
    bool Begin(bool leave)
    {
        heard.push_back(leave ? "begin leaving" : "begin");
        return !refuse;
    }
};

class IAdTest : public testing::Test
{
protected:
    // System 6.0 with iAd has both the banner and the interstitial, so tests that don't care about
    // availability can make either.
    void SetUp() override { Use("6.0", true); }
    void TearDown() override { SetSimulatedDevice(SimulatedDevice()); }

    // Builds a fresh profile each time, so nothing from an earlier call carries over except what
    // is passed again.
    static void Use(const char* version, bool iAd)
    {
        SimulatedDevice device;
        device.systemVersion = version;
        device.iAd = iAd;
        SetSimulatedDevice(device);
    }

    // The file's lines, served in order.
    static void Serve(const std::string& text)
    {
        ScriptedInputFile file;
        // The frame line in front puts all the given lines into frame 0, where they are fetched
        // below. A line that the parser rejects yields no event, so a misspelt one shows up later
        // as a call the delegate did not hear.
        file.Parse("frame 0\n" + text, "ads.txt");
        for (const ScriptedInputEvent& event : file.GetFrameEvents(0))
        {
            EXPECT_EQ(ScriptedInputEvent::kAd, event.kind);
            // The ads and their delegates react before this returns, so a test can check them
            // straight after Serve.
            ServeAdLine(event.ad);
        }
    }
};

TEST_F(IAdTest, TheClassesComeWithTheProfileAndTheSystem)
{
    // The banner arrives with 4.0, the portrait and landscape identifiers with 4.2 and the
    // interstitial with 4.3. Without iAd in the profile even 6.0 has none of them.
    const struct
    {
        const char* version;
        bool iAd;
        bool banner;
        bool interstitial;
        bool portrait;
    } cases[] = {
        {"6.0", false, false, false, false}, {"3.2", true, false, false, false}, {"4.0", true, true, false, false},
        {"4.2", true, true, false, true},    {"4.3", true, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) + (c.iAd ? " with iAd" : " without iAd"));
        Use(c.version, c.iAd);
        EXPECT_EQ(c.banner, ADBannerView::IsAvailable());
        EXPECT_EQ(c.interstitial, ADInterstitialAd::IsAvailable());
        // A missing identifier is null, so callers can test the constant itself before using it.
        EXPECT_EQ(c.banner, ADBannerContentSizeIdentifier320x50() != nullptr);
        EXPECT_EQ(c.portrait, ADBannerContentSizeIdentifierPortrait() != nullptr);
        EXPECT_EQ(c.portrait, ADBannerContentSizeIdentifierLandscape() != nullptr);
    }
}

TEST_F(IAdTest, BadAdLinesAreLoggedAndSkipped)
{
    // The lines fail for different reasons: no action, an unknown kind, an unload for a banner, a
    // missing text, a code that is not a whole number, an unknown word after action, and a word
    // too many.
    const char* bad[] = {
        "ad banner",
        "ad poster load",
        "ad banner unload",
        "ad banner fail 3 \"only one text\"",
        "ad banner fail x \"a\" \"b\"",
        "ad banner fail 3.5 \"a\" \"b\"",
        "ad interstitial action stay",
        "ad banner load now",
    };
    for (const char* line : bad)
    {
        SCOPED_TRACE(line);
        // The capture must exist before Parse runs, because the message is logged during parsing.
        // A new one for each line keeps the count at that line's own messages.
        LogCapture log;
        ScriptedInputFile file;
        file.Parse(std::string("frame 0\n") + line, "ads.txt");
        EXPECT_TRUE(file.GetFrameEvents(0).empty());
        EXPECT_EQ(1u, log.CountContaining("ads.txt:2:"));
    }
}

TEST_F(IAdTest, EachLineReachesEveryLiveAdOfItsKind)
{
    RecordingDelegate first;
    RecordingDelegate second;
    RecordingDelegate interstitialDelegate;
    ADBannerView a(CGRectMake(0, 0, 0, 0));
    ADBannerView b(CGRectMake(0, 0, 0, 0));
    ADInterstitialAd ad;
    a.SetDelegate(&first);
    b.SetDelegate(&second);
    ad.SetDelegate(&interstitialDelegate);
    // The banners were made with an empty frame and take the size of a banner by themselves.
    EXPECT_EQ(320.0f, a.GetFrame().size.width);
    EXPECT_EQ(50.0f, a.GetFrame().size.height);

    // The comma inside the quotes belongs to the text and must not split it.
    Serve("ad banner fail 3 \"No ad, sorry\" \"Inventory unavailable\"\nad banner load\n");
    const std::vector<std::string> expected = {"failed ADErrorDomain 3 No ad, sorry|Inventory unavailable", "loaded"};
    EXPECT_EQ(expected, first.heard);
    EXPECT_EQ(expected, second.heard);
    EXPECT_TRUE(interstitialDelegate.heard.empty());
    EXPECT_TRUE(a.IsBannerLoaded());
    EXPECT_TRUE(a.TakesTouches());

    // The hidden banner cannot be tapped; the delegate may refuse.
    b.SetHidden(true);
    second.refuse = false;
    first.refuse = true;
    // The first banner is asked and refuses, so no action starts and the action-done line has
    // nothing to finish: "begin leaving" stays its last entry. The hidden one is not even asked,
    // so its last entry is still "loaded" from before.
    Serve("ad banner action leave\nad banner action-done\n");
    EXPECT_EQ("begin leaving", first.heard.back());
    EXPECT_EQ("loaded", second.heard.back());
    EXPECT_FALSE(a.IsBannerViewActionInProgress());

    // An unquoted null stands for a text that is absent, and it reaches the delegate as an empty
    // string.
    Serve("ad interstitial fail 1 null null\nad interstitial load\n");
    EXPECT_EQ((std::vector<std::string>{"failed ADErrorDomain 1 |", "loaded"}), interstitialDelegate.heard);
}

TEST_F(IAdTest, AnInterstitialIsTappedOnlyOnScreenAndLeavesItWhenItUnloads)
{
    RecordingDelegate delegate;
    ADInterstitialAd ad;
    ad.SetDelegate(&delegate);
    // The controller's view is put into a window first, so that the ad's screen has a window to
    // cover and the hit test below has something to search.
    UIWindow window(CGRectMake(0, 0, 320, 480));
    UIView rootView(CGRectMake(0, 0, 320, 480));
    window.AddSubview(&rootView);
    UIViewController root;
    root.SetView(&rootView);
    {
        LogCapture log;
        EXPECT_FALSE(ad.PresentFromViewController(&root));
        EXPECT_TRUE(log.Contains("before its ad loaded"));
    }
    // Being loaded is not enough for a tap: this action line comes before the ad is presented, so
    // the delegate is not asked.
    Serve("ad interstitial load\nad interstitial action\n");
    EXPECT_FALSE(ad.IsActionInProgress());
    ASSERT_TRUE(ad.PresentFromViewController(&root));
    EXPECT_TRUE(ad.IsOnScreen());
    // The screen covers the window and takes its touches.
    EXPECT_EQ(ad.GetScreen()->GetView(), window.HitTest(CGPoint{10, 400}));

    // The same line works now that the ad is on screen.
    Serve("ad interstitial action\n");
    EXPECT_TRUE(ad.IsActionInProgress());
    // Unloading in the middle of an action has to clear everything at once: the screen, the loaded
    // state, the action and the controller's modal child.
    Serve("ad interstitial unload\n");
    EXPECT_FALSE(ad.IsOnScreen());
    EXPECT_FALSE(ad.IsLoaded());
    EXPECT_FALSE(ad.IsActionInProgress());
    EXPECT_EQ(nullptr, root.GetModalViewController());
    // Two action lines were served but there is one "begin", as the first came too early. The
    // action cut short by the unload brings no "finished".
    EXPECT_EQ((std::vector<std::string>{"loaded", "begin", "unloaded"}), delegate.heard);
    // Only a loaded ad unloads.
    Serve("ad interstitial unload\n");
    // The count stays at 3, so the second unload told the delegate nothing.
    EXPECT_EQ(3u, delegate.heard.size());
}
} // namespace
