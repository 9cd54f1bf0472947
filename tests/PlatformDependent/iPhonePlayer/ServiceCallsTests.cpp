/*
 * Drives scripted service calls from their text to their effect: a line is parsed into a call, run
 * against the simulated device, and its standard output, log messages or side effects are
 * compared. Run does the parsing and capturing and tells whether the call was accepted; Result
 * wraps it for calls that must succeed. Ads made by calls are numbered @1, @2 and so on, and later
 * lines name them by that number, so the order of calls within a test matters. Teardown resets the
 * shared state, including that numbering.
 */
#include "Platform/audiotoolbox/AudioServices.h"
#include "Platform/gles/HostDeviceFacts.h"
#include "Platform/iad/AdLines.h"
#include "Platform/uikit/NSBundle.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "PlatformDependent/iPhonePlayer/GameCenter.h"
#include "PlatformDependent/iPhonePlayer/ServiceCalls.h"
#include "PlatformDependent/iPhonePlayer/iPhoneAds.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace
{
class ServiceCallsTest : public testing::Test
{
protected:
    void TearDown() override
    {
        ClearPlayedSystemSounds();
        ResetServiceCallObjects();
        SetSimulatedDevice(SimulatedDevice());
        ResetHostDeviceFacts();
        NSBundle::MainBundle().SetBundlePath("");
        // The bundle path is kept once it has been asked for, so a new path takes effect only
        // after this reset.
        ResetBundlePathCache();
    }

    // What the call printed on standard output; false for a bad line.
    bool Run(const std::string& line, std::string* printed)
    {
        ScriptedCall call;
        std::string error;
        if (!ParseScriptedCall(line, &call, &error))
        {
            // A line that does not even parse is a mistake in the test, so it fails at once. The
            // bad lines that tests expect do parse and are refused by RunServiceCall.
            ADD_FAILURE() << error;
            return false;
        }
        // Messages about a skipped line quote this place and this text, which is how the tests
        // recognise them in the log.
        call.where = "calls.txt:1";
        call.lineText = "call " + line;
        // gtest allows one stdout capture at a time, so it is closed right after the call, whether
        // or not the call was accepted.
        testing::internal::CaptureStdout();
        const bool ran = RunServiceCall(call);
        *printed = testing::internal::GetCapturedStdout();
        return ran;
    }

    std::string Result(const std::string& line)
    {
        std::string printed;
        // ASSERT macros need a function returning void, so a refused call is recorded as a failure
        // and the printed text is still returned.
        EXPECT_TRUE(Run(line, &printed)) << line;
        return printed;
    }
};

TEST_F(ServiceCallsTest, GenerationComesFromTheProfilesModel)
{
    SimulatedDevice device;
    device.model = "iPhone5,1";
    SetSimulatedDevice(device);
    ResetHostDeviceFacts();
    EXPECT_EQ("call iPhone::get_generation -> 13\n", Result("iPhone::get_generation"));
    EXPECT_EQ("call iPhoneSettings::get_generation -> 13\n", Result("iPhoneSettings::get_generation"));
}

TEST_F(ServiceCallsTest, VibrateTwicePlaysTheVibrationSoundTwice)
{
    EXPECT_EQ("", Result("Handheld::Vibrate"));
    EXPECT_EQ("", Result("iPhoneUtils::Vibrate"));
    // Neither call prints a result, so the sounds played are the only evidence that both ran.
    EXPECT_EQ((std::vector<SystemSoundID>{4095, 4095}), GetPlayedSystemSounds());
}

TEST_F(ServiceCallsTest, BundlePathIsAskedOnce)
{
    NSBundle::MainBundle().SetBundlePath("/tmp/first.app");
    ResetBundlePathCache();
    EXPECT_EQ("call Application::get_streamingAssetsPath -> \"/tmp/first.app/Data/Raw\"\n",
              Result("Application::get_streamingAssetsPath"));
    // Changed without resetting the cache, so both the path and the data path must still come from
    // first.app.
    NSBundle::MainBundle().SetBundlePath("/tmp/second.app");
    EXPECT_EQ("/tmp/first.app", GetBundlePath());
    EXPECT_EQ("call Application::get_dataPath -> \"/tmp/first.app/Data\"\n", Result("Application::get_dataPath"));

    NSBundle::MainBundle().SetBundlePath("relative.app");
    ResetBundlePathCache();
    // A relative bundle path is joined to the working directory, so the expected text is built
    // from getcwd.
    char directory[4096];
    ASSERT_NE(nullptr, getcwd(directory, sizeof(directory)));
    EXPECT_EQ(std::string(directory) + "/relative.app", GetBundlePath()) << "absolute";
}

TEST_F(ServiceCallsTest, UnknownCallsAndWrongArgumentsAreBadLines)
{
    // The first five lines have an unknown name, an extra argument, too few arguments, a number in
    // place of a text, and an extra argument again. The integers then lie one step outside their
    // types: 2147483647 is the largest 32-bit value, -2147483648 the smallest, and
    // 9223372036854775807 the largest 64-bit one.
    const char* bad[] = {
        "iPhone::get_nothing",
        "iPhone::get_generation 1",
        "Handheld::INTERNAL_CALL_PlayFullScreenMovie \"clip.mp4\"",
        "Handheld::INTERNAL_CALL_PlayFullScreenMovie 12 (0,0,0,1) 2 1",
        "Handheld::INTERNAL_CALL_PlayFullScreenMovie \"clip.mp4\" (0,0,0,1) 2 1 0",
        // Integers the argument's type cannot hold.
        "ADBannerView::GetSizeFromSizeIdentifier 2147483648",
        "ADBannerView::GetSizeFromSizeIdentifier -2147483649",
        "SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore 9223372036854775808 \"board\"",
    };
    for (const char* line : bad)
    {
        SCOPED_TRACE(line);
        LogCapture log;
        std::string printed;
        EXPECT_FALSE(Run(line, &printed));
        // The arrow appears only in a printed result, so a refused call must not have answered
        // before it was skipped.
        EXPECT_EQ(std::string::npos, printed.find(" -> "));
        ASSERT_EQ(1u, log.Count());
        EXPECT_TRUE(log.Contains(std::string("calls.txt:1: ")));
        EXPECT_TRUE(log.Contains(std::string("line skipped: call ") + line));
    }
}
} // namespace

TEST_F(ServiceCallsTest, GameCenterCallsAnswerInertlyWithoutGameKitAndCheckTheirArguments)
{
    // The queue must start empty for the count of 1 below. The fixture's teardown does not call
    // this reset, so the test repeats it at the end.
    ResetGameCenter();
    const std::string platform = "SocialPlatforms.GameCenter.GameCenterPlatform::";
    EXPECT_EQ(Result(platform + "Internal_UserName"),
              "Warning, GameCenter is not supported on this device\ncall " + platform + "Internal_UserName -> \"\"\n");
    EXPECT_EQ(Result(platform + "Internal_Authenticated"), "call " + platform + "Internal_Authenticated -> false\n");
    EXPECT_EQ(Result(platform + "Internal_ReportScore 12 \"hi\""), "");
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 1);

    LogCapture log;
    std::string printed;
    EXPECT_FALSE(Run(platform + "Internal_LoadUsers \"a\"", &printed));
    // No call in this test made a leaderboard, so @1 refers to nothing.
    EXPECT_FALSE(Run("SocialPlatforms.GameCenter.GcLeaderboard::Loading @1", &printed));
    EXPECT_TRUE(log.Contains("argument 1 must be a text list"));
    EXPECT_TRUE(log.Contains("argument 1 must be a leaderboard @N a call made"));
    ResetGameCenter();
}

// ---- Ads ----
TEST_F(ServiceCallsTest, AdCallsPrintTheirRecordsAndRefuseDestroyedAds)
{
    SimulatedDevice device;
    device.iAd = true;
    SetSimulatedDevice(device);
    ResetSizeIdentifiersForTests();
    // Banners and interstitials share one counter, so the interstitial made next is @2, not a
    // second @1.
    EXPECT_EQ("call ADBannerView::InitWrapper -> @1\n", Result("ADBannerView::InitWrapper"));
    EXPECT_EQ("call ADInterstitialAd::InitWrapper -> @2\n", Result("ADInterstitialAd::InitWrapper"));
    EXPECT_EQ("call ADBannerView::get_error -> null\n", Result("ADBannerView::get_error @1"));
    ScriptedAdLine fail;
    fail.happening = ScriptedAdLine::kFail;
    fail.code = 3;
    fail.description = "No \"ad\"";
    ServeAdLine(fail);
    // The error reads back as code, description and a further text, with quotes inside a text
    // escaped by a backslash.
    EXPECT_EQ("call ADBannerView::get_error -> (3,\"No \\\"ad\\\"\",\"\")\n", Result("ADBannerView::get_error @1"));
    // Of the two codes given, 9 is not kept, so the list reads back as [2].
    EXPECT_EQ("", Result("ADBannerView::set_requiredSizeIdentifiers @1 (2,9)"));
    EXPECT_EQ("call ADBannerView::get_requiredSizeIdentifiers -> [2]\n",
              Result("ADBannerView::get_requiredSizeIdentifiers @1"));
    EXPECT_EQ("", Result("ADBannerView::INTERNAL_set_position @1 (10,20.5)"));
    EXPECT_EQ("call ADBannerView::INTERNAL_get_position -> (10,20.5)\n",
              Result("ADBannerView::INTERNAL_get_position @1"));
    EXPECT_EQ("call ADBannerView::GetSizeFromSizeIdentifier -> (480,32)\n",
              Result("ADBannerView::GetSizeFromSizeIdentifier 2"));
    // The one ad line served in this test was a failure, so there is no loaded ad to present.
    EXPECT_EQ("call ADInterstitialAd::Present -> false\n", Result("ADInterstitialAd::Present @2"));

    LogCapture log;
    std::string printed;
    // Both lines have the right number of arguments but the wrong shape: three coordinates for a
    // point, and a fraction where integer codes are wanted.
    EXPECT_FALSE(Run("ADBannerView::INTERNAL_set_position @1 (1,2,3)", &printed));
    EXPECT_FALSE(Run("ADBannerView::set_requiredSizeIdentifiers @1 (1.5)", &printed));
    EXPECT_TRUE(log.Contains("argument 2 must be a point (x,y)"));
    EXPECT_TRUE(log.Contains("argument 2 must be a struct of integer codes (1,2)"));
    EXPECT_EQ("", Result("ADBannerView::Destroy @1"));
    // @1 is now a destroyed banner and @2 is a living interstitial; asked for as banners, both get
    // the same message, hence the count of 2. Asking for @1 as an interstitial gives the other
    // message.
    EXPECT_FALSE(Run("ADBannerView::get_loaded @1", &printed));
    EXPECT_FALSE(Run("ADBannerView::get_loaded @2", &printed));
    EXPECT_FALSE(Run("ADInterstitialAd::get_loaded @1", &printed));
    EXPECT_EQ(2u, log.CountContaining("argument 1 must be a banner @N a call made and did not destroy"));
    EXPECT_TRUE(log.Contains("argument 1 must be an interstitial @N a call made and did not destroy"));
    ResetSizeIdentifiersForTests();
}
// ---- end of ads ----
