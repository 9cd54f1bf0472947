// Scripted-input `call` lines, on the running player: they reach the
// bindings through the runtime, and what does not fit the binding's
// signature is a bad line.
#include "PlayerBindingTestContext.h"

#include "Platform/audiotoolbox/AudioServices.h"
#include "Platform/gles/HostDeviceFacts.h"
#include "Platform/iad/AdLines.h"
#include "Platform/uikit/NSBundle.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "PlatformDependent/iPhonePlayer/CopyBuffer.h"
#include "PlatformDependent/iPhonePlayer/GameCenter.h"
#include "PlatformDependent/iPhonePlayer/ServiceCalls.h"
#include "PlatformDependent/iPhonePlayer/iPhoneAds.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "Support/LogCapture.h"

#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Feeds single call lines to RunServiceCall and compares what they print or log. The tests change
// state shared by the whole process, such as the device profile and the bundle path, so the
// fixture saves both and puts them back.
class ServiceCallBindingTest : public PlayerBindingTest
{
protected:
    // Taken before the test body runs, so TearDown can restore the values however the test changed
    // them.
    void SetUp() override
    {
        m_Device = GetSimulatedDevice();
        m_BundlePath = NSBundle::MainBundle().GetBundlePath();
    }

    void TearDown() override
    {
        // Forgets the objects listed by earlier lines, so the numbering starts again at @1 in each
        // test.
        ResetServiceCallObjects();
        ClearPlayedSystemSounds();
        SetSimulatedDevice(m_Device);
        // Comes after the device is restored, so facts read from the test's profile are not kept
        // for the next test.
        ResetHostDeviceFacts();
        NSBundle::MainBundle().SetBundlePath(m_BundlePath);
        // The path is cached on first use, so restoring it in the bundle is not enough: without
        // this reset, GetBundlePath would go on answering the test's path.
        ResetBundlePathCache();
        PlayerBindingTest::TearDown();
    }

    // The result lines the call printed (the log's lines left out); false
    // for a bad line, with the log's text. output gets all it printed.
    static bool Run(const std::string& line, std::string* printed, std::string* logged = nullptr,
                    std::string* output = nullptr)
    {
        ScriptedCall call;
        std::string error;
        // Parsing must succeed here, so a refusal seen by these tests comes from RunServiceCall
        // and not from the parser.
        EXPECT_TRUE(ParseScriptedCall(line, &call, &error)) << error;
        // Filled in by hand, as no file is read. Both texts come back in the log message:
        // "calls.txt:3: <reason>; line skipped: call <line>".
        call.where = "calls.txt:3";
        call.lineText = "call " + line;
        LogCapture log;
        testing::internal::CaptureStdout();
        const bool ran = RunServiceCall(call);
        const std::string all = testing::internal::GetCapturedStdout();
        printed->clear();
        // Walks the output line by line. Each step starts one past the newline just found; a last
        // line without one ends at the size of the text, which makes the next start larger than
        // the size and ends the loop.
        for (size_t start = 0, end; start < all.size(); start = end + 1)
        {
            end = all.find('\n', start);
            if (end == std::string::npos)
                end = all.size();
            // Result lines are told apart by their first five characters. Each one kept gets a
            // newline, even if the output ended without it.
            if (all.compare(start, 5, "call ") == 0)
                *printed += all.substr(start, end - start) + "\n";
        }
        // One message is handed over as it is. Any other number becomes a text such as "2
        // entries", so a comparison with the expected message fails and shows the count.
        if (logged != nullptr)
        {
            const std::vector<std::string> messages = log.Messages();
            *logged = messages.size() == 1 ? messages[0] : std::to_string(messages.size()) + " entries";
        }
        if (output != nullptr)
            *output = all;
        return ran;
    }

    // For lines that must run. A call without a result prints no line, so it gives an empty text.
    static std::string Result(const std::string& line)
    {
        std::string printed;
        EXPECT_TRUE(Run(line, &printed)) << line;
        return printed;
    }

    // The bad line's log text, "" when it ran.
    static std::string Refusal(const std::string& line)
    {
        std::string printed, logged;
        // A line that ran by mistake gives an empty text, which then fails the caller's comparison
        // with the expected message.
        if (Run(line, &printed, &logged))
            return "";
        EXPECT_EQ("", printed) << line;
        return logged;
    }

private:
    SimulatedDevice m_Device;
    std::string m_BundlePath;
};

TEST_F(ServiceCallBindingTest, CallsReachTheBindingsWithTheirArgumentsAndResults)
{
    // The setter returns nothing and so prints nothing; the getter on the next line shows that the
    // argument arrived.
    EXPECT_EQ("", Result("Random::set_seed 1234"));
    EXPECT_EQ("call Random::get_seed -> 1234\n", Result("Random::get_seed"));
    // 70 lies between 64 and 128, at distances of 6 and 58, so the answer is 64.
    EXPECT_EQ("call Mathf::ClosestPowerOfTwo -> 64\n", Result("Mathf::ClosestPowerOfTwo 70"));
    EXPECT_EQ("call Mathf::IsPowerOfTwo -> false\n", Result("Mathf::IsPowerOfTwo 70"));
    EXPECT_EQ("call Mathf::GammaToLinearSpace -> 1\n", Result("Mathf::GammaToLinearSpace 1"));
    EXPECT_EQ("call LayerMask::NameToLayer -> 0\n", Result("LayerMask::NameToLayer \"Default\""));
    EXPECT_EQ("call LayerMask::LayerToName -> \"Default\"\n", Result("LayerMask::LayerToName 0"));
    EXPECT_EQ("call Application::get_dataPath -> " + FormatCallText(GetDataPath()) + "\n",
              Result("Application::get_dataPath"))
        << "the same folder as the lines of hosts without scripts";

    // An object result is listed as @N; an instance member takes it first.
    EXPECT_EQ("call GameObject::CreatePrimitive -> @1\n", Result("GameObject::CreatePrimitive 3"));
    // @1 is the cube made by the line before. These lines build on each other and must stay in
    // order.
    EXPECT_EQ("call Object::get_name -> \"Cube\"\n", Result("Object::get_name @1"));
    EXPECT_EQ("", Result("Object::set_name @1 \"Crate\""));
    // Find returns the object already listed, so it prints @1 again instead of taking a new
    // number.
    EXPECT_EQ("call GameObject::Find -> @1\n", Result("GameObject::Find \"Crate\""));
    EXPECT_EQ("call GameObject::Find -> null\n", Result("GameObject::Find \"Nothing\""));
}

// The copy buffer is the process's own: empty at first, any text kept.
TEST_F(ServiceCallBindingTest, CopyBufferLinesReachTheGUIUtilityBinding)
{
    EXPECT_EQ("call GUIUtility::get_systemCopyBuffer -> \"\"\n", Result("GUIUtility::get_systemCopyBuffer"));
    // Bytes outside ASCII come back as they are, quotes and backslashes are escaped both in the
    // line and in the printout, and null reads back as an empty text.
    const struct
    {
        const char* argument;
        const char* printed;
    } cases[] = {
        {"\"\xC3\xA9\xE2\x98\x83\"", "\"\xC3\xA9\xE2\x98\x83\""},
        {"\"say \\\"hi\\\" \\\\ now\"", "\"say \\\"hi\\\" \\\\ now\""},
        {"null", "\"\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ("", Result(std::string("GUIUtility::set_systemCopyBuffer ") + c.argument));
        EXPECT_EQ(std::string("call GUIUtility::get_systemCopyBuffer -> ") + c.printed + "\n",
                  Result("GUIUtility::get_systemCopyBuffer"));
    }
    // The buffer belongs to the process and the fixture's TearDown does not touch it, so the test
    // empties it itself.
    SetCopyBuffer("");
}

TEST_F(ServiceCallBindingTest, ArgumentsThatDoNotFitAndRaisesAreBadLines)
{
    // Most rows fail while the arguments are converted: 4294967296 is 2 to the power of 32, too
    // large for 32 bits, and no call made an @9. Two differ: ConvertStringToCString is refused for
    // its result type, and GetKeyInt 5000 reaches the binding, which raises.
    const struct
    {
        const char* line;
        const char* reason;
    } cases[] = {
        {"Mathf::ClosestPowerOfTwo 1.5", "argument 1 must be an integer (32 bits)"},
        {"Mathf::ClosestPowerOfTwo \"70\"", "argument 1 must be an integer (32 bits)"},
        {"Mathf::IsPowerOfTwo 4294967296", "argument 1 must be an integer (32 bits)"},
        {"LayerMask::NameToLayer 3", "argument 1 must be a text or null"},
        {"Application::set_runInBackground 2", "argument 1 must be 0 or 1"},
        {"Object::get_name 1", "argument 1 must be the object @N a call made"},
        {"Object::get_name @9", "argument 1 must be the object @N a call made"},
        {"Event::ConvertStringToCString 0 \"a\"", "its result is a System.IntPtr, which a call line does not read"},
        {"Input::GetKeyInt 5000", "it raised OrrexException: Invalid KeyCode enum."},
        {"GUIUtility::set_systemCopyBuffer 12", "argument 1 must be a text or null"},
    };
    for (const auto& bad : cases)
    {
        SCOPED_TRACE(bad.line);
        std::string printed, logged;
        EXPECT_FALSE(Run(bad.line, &printed, &logged));
        EXPECT_EQ("", printed);
        // The message is put together from the line's position, the reason and the line's own
        // text, and is compared whole.
        EXPECT_EQ(std::string("calls.txt:3: ") + bad.reason + "; line skipped: call " + bad.line, logged);
    }
    std::string printed, logged;
    // Bindings are found by name and argument count together. With two arguments nothing matches,
    // so the line is reported as an unknown call and not as one with a bad argument.
    EXPECT_FALSE(Run("Mathf::ClosestPowerOfTwo 1 2", &printed, &logged)) << "no such overload: not bound";
    EXPECT_EQ("calls.txt:3: unknown call 'Mathf::ClosestPowerOfTwo'; line skipped: call Mathf::ClosestPowerOfTwo 1 2",
              logged);
}
// A small struct result comes back through the managed caller, whole.
TEST_F(ServiceCallBindingTest, SmallStructResultsPrintTheirFields)
{
    const std::string printed = Result("Random::get_onUnitSphere");
    std::smatch fields;
    // The direction is random, so the pattern checks the form of three fields between commas and
    // leaves the values to the sum below.
    const std::regex vector("call Random::get_onUnitSphere -> \\(([^,]+),([^,]+),([^,]+)\\)\n");
    ASSERT_TRUE(std::regex_match(printed, fields, vector)) << printed;
    const double x = std::stod(fields[1]), y = std::stod(fields[2]), z = std::stod(fields[3]);
    // The squares of a unit vector's components add up to 1. The tolerance leaves room for float
    // rounding and for the digits lost in printing.
    EXPECT_NEAR(1.0, x * x + y * y + z * z, 1e-4) << printed;
}

TEST_F(ServiceCallBindingTest, GenerationComesFromTheProfilesModel)
{
    SimulatedDevice device = GetSimulatedDevice();
    device.model = "iPhone5,1";
    SetSimulatedDevice(device);
    // The facts are reset after the profile has changed, so that the generation is worked out from
    // the new model. Both classes must then give the same number.
    ResetHostDeviceFacts();
    EXPECT_EQ("call iPhone::get_generation -> 13\n", Result("iPhone::get_generation"));
    EXPECT_EQ("call iPhoneSettings::get_generation -> 13\n", Result("iPhoneSettings::get_generation"));
}

TEST_F(ServiceCallBindingTest, VibrateTwicePlaysTheVibrationSoundTwice)
{
    // Clears sounds noted earlier, so the list compared below holds just the two from this test.
    ClearPlayedSystemSounds();
    EXPECT_EQ("", Result("Handheld::Vibrate"));
    EXPECT_EQ("", Result("iPhoneUtils::Vibrate"));
    // The two calls go through different classes, and each adds its own entry of the same sound.
    EXPECT_EQ((std::vector<SystemSoundID>{4095, 4095}), GetPlayedSystemSounds());
}

TEST_F(ServiceCallBindingTest, BundlePathIsAskedOnce)
{
    NSBundle::MainBundle().SetBundlePath("/tmp/first.app");
    ResetBundlePathCache();
    EXPECT_EQ("call Application::get_streamingAssetsPath -> \"/tmp/first.app/Data/Raw\"\n",
              Result("Application::get_streamingAssetsPath"));
    // The cache was filled by the call above, so this change is not seen: the data path below
    // still lies under first.app.
    NSBundle::MainBundle().SetBundlePath("/tmp/second.app");
    EXPECT_EQ("/tmp/first.app", GetBundlePath());
    EXPECT_EQ("call Application::get_dataPath -> \"/tmp/first.app/Data\"\n", Result("Application::get_dataPath"));

    NSBundle::MainBundle().SetBundlePath("relative.app");
    // Drops the cached path so that the relative one is read, then joined to the working
    // directory.
    ResetBundlePathCache();
    char directory[4096];
    ASSERT_NE(nullptr, getcwd(directory, sizeof(directory)));
    EXPECT_EQ(std::string(directory) + "/relative.app", GetBundlePath()) << "absolute";
}

TEST_F(ServiceCallBindingTest, UnknownCallsAndWrongArgumentsAreBadLines)
{
    // The first rows have an unknown name, an argument too many, one argument where four are
    // needed, a number where the movie's path belongs, and five arguments instead of four.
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
        // Run has a capture of its own; this outer one is expected to receive the same single
        // entry. The texts are checked in part, since the reason differs from row to row.
        LogCapture log;
        std::string printed;
        EXPECT_FALSE(Run(line, &printed));
        EXPECT_EQ("", printed);
        ASSERT_EQ(1u, log.Count());
        EXPECT_TRUE(log.Contains(std::string("calls.txt:3: ")));
        EXPECT_TRUE(log.Contains(std::string("line skipped: call ") + line));
    }
}

TEST_F(ServiceCallBindingTest, GameCenterCallsAnswerInertlyWithoutGameKitAndCheckTheirArguments)
{
    // Uses a default device profile instead of the current one, and clears the Game Center state,
    // so the queue count below starts from nothing.
    SetSimulatedDevice(SimulatedDevice());
    ResetGameCenter();
    const std::string platform = "SocialPlatforms.GameCenter.GameCenterPlatform::";
    std::string printed, output;
    // Calls Run directly, because Result drops lines that do not begin with "call " and the
    // warning is one of those.
    EXPECT_TRUE(Run(platform + "Internal_UserName", &printed, nullptr, &output));
    EXPECT_EQ("call " + platform + "Internal_UserName -> \"\"\n", printed);
    EXPECT_NE(std::string::npos, output.find("Warning, GameCenter is not supported on this device\n")) << output;
    EXPECT_EQ(Result(platform + "Internal_Authenticated"), "call " + platform + "Internal_Authenticated -> false\n");
    // Prints no result, but leaves one queued, which the next line counts.
    EXPECT_EQ(Result(platform + "Internal_ReportScore 12 \"hi\""), "");
    EXPECT_EQ(GetQueuedGameCenterResultCount(), 1);
    EXPECT_EQ(Result(platform + "Internal_LoadUsers [\"a\",\"b\"]"), "");

    // A leaderboard's load leaves its object out: the line makes it.
    const std::string board = "SocialPlatforms.GameCenter.GcLeaderboard::";
    // The line gives just the five arguments after the object. The new leaderboard is listed as @1
    // and is what the two lines below refer to.
    EXPECT_EQ("call " + board + "Internal_LoadScores -> @1\n", Result(board + "Internal_LoadScores \"hi\" 1 10 0 2"));
    EXPECT_EQ("call " + board + "Loading -> false\n", Result(board + "Loading @1"));
    EXPECT_EQ("", Result(board + "Dispose @1"));

    // A single text is not taken as a list of one; it needs the brackets.
    EXPECT_EQ("calls.txt:3: argument 1 must be a text list [\"a\",\"b\"] or null; line skipped: call " + platform +
                  "Internal_LoadUsers \"a\"",
              Refusal(platform + "Internal_LoadUsers \"a\""));
    EXPECT_EQ("calls.txt:3: argument 1 must be the object @N a call made; line skipped: call " + board + "Loading @2",
              Refusal(board + "Loading @2"));
    // Reporting the score left a result in the queue, and TearDown does not clear it.
    ResetGameCenter();
}

// ---- Ads ----
TEST_F(ServiceCallBindingTest, AdCallsPrintTheirRecordsAndADestroyedAdReadsAsNone)
{
    SimulatedDevice device = GetSimulatedDevice();
    // Changes one field in a copy of the current profile, so everything else about the device
    // stays as it was.
    device.iAd = true;
    SetSimulatedDevice(device);
    // The size identifiers outlive a test, so they are reset both here and at the end.
    ResetSizeIdentifiersForTests();
    EXPECT_EQ("call ADBannerView::InitWrapper -> @1\n", Result("ADBannerView::InitWrapper"));
    // Banners and interstitials share one numbering, so this ad becomes @2.
    EXPECT_EQ("call ADInterstitialAd::InitWrapper -> @2\n", Result("ADInterstitialAd::InitWrapper"));
    EXPECT_EQ("call ADBannerView::get_error -> null\n", Result("ADBannerView::get_error @1"));
    ScriptedAdLine fail;
    fail.happening = ScriptedAdLine::kFail;
    fail.code = 3;
    fail.description = "No \"ad\"";
    // Before this the banner's error reads as null. Afterwards it prints as a record with the code
    // 3 first and the quotes in the description escaped.
    ServeAdLine(fail);
    EXPECT_EQ("call ADBannerView::get_error -> (3,\"No \\\"ad\\\"\",\"\")\n", Result("ADBannerView::get_error @1"));
    // Of the two identifiers given, 9 is not kept: the banner reads back just 2.
    EXPECT_EQ("", Result("ADBannerView::set_requiredSizeIdentifiers @1 (2,9)"));
    EXPECT_EQ("call ADBannerView::get_requiredSizeIdentifiers -> [2]\n",
              Result("ADBannerView::get_requiredSizeIdentifiers @1"));
    EXPECT_EQ("", Result("ADBannerView::INTERNAL_set_position @1 (10,20.5)"));
    EXPECT_EQ("call ADBannerView::INTERNAL_get_position -> (10,20.5)\n",
              Result("ADBannerView::INTERNAL_get_position @1"));
    EXPECT_EQ("call ADBannerView::GetSizeFromSizeIdentifier -> (480,32)\n",
              Result("ADBannerView::GetSizeFromSizeIdentifier 2"));
    // Present answers nothing, as a script's call; the ad shows whether it
    // is up.
    EXPECT_EQ("", Result("ADInterstitialAd::Present @2"));
    EXPECT_EQ("call ADInterstitialAd::get_visible -> false\n", Result("ADInterstitialAd::get_visible @2"));

    // @1 is a banner and @2 an interstitial. Passing one where the other belongs gives the same
    // message as a number that no call made.
    const struct
    {
        const char* line;
        const char* reason;
    } cases[] = {
        {"ADBannerView::INTERNAL_set_position @1 (1,2,3)", "argument 2 must be a OrrexEngine.Vector2 (x,y)"},
        {"ADBannerView::set_requiredSizeIdentifiers @1 (1.5)",
         "argument 2 must be a list (1,2) of which each is an integer (32 bits), or null"},
        {"ADBannerView::get_loaded @2", "argument 1 must be the object @N a call made"},
        {"ADInterstitialAd::get_loaded @1", "argument 1 must be the object @N a call made"},
    };
    for (const auto& bad : cases)
        EXPECT_EQ(std::string("calls.txt:3: ") + bad.reason + "; line skipped: call " + bad.line, Refusal(bad.line));
    // A destroyed banner keeps its @N and reads as no banner.
    EXPECT_EQ("", Result("ADBannerView::Destroy @1"));
    EXPECT_EQ("call ADBannerView::get_loaded -> false\n", Result("ADBannerView::get_loaded @1"));
    EXPECT_EQ("call ADBannerView::INTERNAL_get_position -> (0,0)\n", Result("ADBannerView::INTERNAL_get_position @1"));
    ResetSizeIdentifiersForTests();
}
// ---- end of ads ----

TEST_F(ServiceCallBindingTest, NotificationCallsListTheirObjectsAndKeepEveryDigitOfADate)
{
    // Each line and what it prints, in order.
    const struct
    {
        const char* line;
        const char* printed;
    } transcript[] = {
        {"LocalNotification::InitWrapper", "-> @1"},
        {"LocalNotification::set_alertBody @1 \"see you\"", ""},
        {"LocalNotification::get_alertBody @1", "-> \"see you\""},
        {"LocalNotification::set_timeZone @1 null", ""},
        {"LocalNotification::get_timeZone @1", "-> null"},
        {"LocalNotification::SetFireDate @1 0.1", ""},
        {"LocalNotification::GetFireDate @1", "-> 0.10000000000000001"},
        {"NotificationServices::ScheduleLocalNotification @1", ""},
        // A copy, listed as a new object.
        {"NotificationServices::get_scheduledLocalNotifications", "-> [@2]"},
        {"LocalNotification::get_alertBody @2", "-> \"see you\""},
        {"NotificationServices::CancelAllLocalNotifications", ""},
        {"NotificationServices::get_scheduledLocalNotifications", "-> []"},
    };
    for (const auto& step : transcript)
    {
        const std::string line = step.line;
        // Builds the full line from the call's name, which is the text up to the first space, or
        // all of it when there are no arguments. The first step becomes "call
        // LocalNotification::InitWrapper -> @1". An empty entry means that nothing is printed.
        const std::string expected =
            *step.printed != '\0' ? "call " + line.substr(0, line.find(' ')) + " " + step.printed + "\n" : "";
        EXPECT_EQ(expected, Result(line));
    }
    // A plain 1 is a number, not a reference; the object has to be written as @1.
    EXPECT_EQ("calls.txt:3: argument 1 must be a OrrexEngine.LocalNotification @N a call made, or null; line skipped: "
              "call NotificationServices::ScheduleLocalNotification 1",
              Refusal("NotificationServices::ScheduleLocalNotification 1"));
}
} // namespace
