// Our application object: launch, life-cycle events and notifications
// delivered through the main run loop, SIGTERM as the terminate event, and
// the scripted input's system events.
#include "Platform/uikit/Application.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/ScriptedInput.h"
#include "Platform/uikit/UIDevice.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace
{
// Writes a short word for the callbacks it receives into one list, in call order, so a test can
// compare a whole run with a single vector. The flags let it raise signals from inside the launch,
// from the run loop or from inside the terminate callback.
class RecordingDelegate : public ApplicationDelegate
{
public:
    std::vector<std::string> calls;
    bool raiseTerminate = false;
    int terminateSignal = SIGTERM;
    // Raised again while the terminate event is handled.
    bool raiseDuringTerminate = false;
    // The launch takes SIGINT as the managed runtime does, and the signal
    // comes once the run loop runs.
    bool launchTakesInterrupt = false;

    bool DidFinishLaunching(int, char**, const ApplicationLaunchOptions& options) override
    {
        const PropertyListValue* aps = options.remoteNotification ? options.remoteNotification->Find("aps") : nullptr;
        // Tells a launch made by a remote notification from a plain one: the payload is looked up
        // for "aps", and a missing notification or a missing key both give "launch none".
        calls.push_back(std::string("launch ") + (aps != nullptr ? "aps" : "none"));
        if (launchTakesInterrupt)
        {
            // SIG_IGN replaces whatever handler was there before the launch. The raise is put off
            // to the run loop, so it comes after this method has returned and would be ignored if
            // the setting made here still held.
            std::signal(SIGINT, SIG_IGN);
            GetMainRunLoop().PerformAfterDelay(0.0, [](void*) { std::raise(SIGINT); }, nullptr);
        }
        if (raiseTerminate)
            std::raise(terminateSignal);
        return false;
    }
    void WillResignActive() override { calls.push_back("resign"); }
    void DidBecomeActive() override { calls.push_back("active"); }
    void DidEnterBackground() override { calls.push_back("background"); }
    void WillEnterForeground() override { calls.push_back("foreground"); }
    void DidReceiveMemoryWarning() override { calls.push_back("memory"); }
    void WillTerminate() override
    {
        // Recorded before the second raise, which is expected to end the process; Stop comes last
        // and lets ApplicationMain return in the tests that survive the quit.
        calls.push_back("terminate");
        if (raiseDuringTerminate)
            std::raise(SIGINT);
        GetMainRunLoop().Stop();
    }
    void DidReceiveLocalNotification(const UILocalNotification& n) override
    {
        calls.push_back("local " + n.alertBody.value_or("none"));
    }
    void DidReceiveRemoteNotification(const PropertyListValue& payload) override
    {
        calls.push_back("remote " + std::to_string(payload.dictionary.size()));
    }
};

void ServeMainRunLoop()
{
    // Another pass is made as long as the last one handled a source, so several queued events are
    // all served by one call; the first pass with any other result ends the loop.
    while (GetMainRunLoop().RunInMode(0.001, true) == RunLoop::kRunHandledSource)
    {
    }
}

TEST(ApplicationTest, SIGTERMReachesTheDelegateAsTheTerminateEventOnTheMainRunLoop)
{
    RecordingDelegate delegate;
    delegate.raiseTerminate = true;
    ApplicationLaunchOptions options;
    options.remoteNotification = PropertyListValue::Dictionary();
    options.remoteNotification->dictionary["aps"] = PropertyListValue::Dictionary();
    // A keep-alive: with nothing scheduled Run would return before the signal is served.
    GetMainRunLoop().AddKeepAlive();
    // Returns because WillTerminate stops the main run loop; if the signal were not turned into
    // that callback, the keep-alive would hold the loop open.
    ApplicationMain(0, nullptr, delegate, options);
    GetMainRunLoop().RemoveKeepAlive();
    EXPECT_EQ((std::vector<std::string>{"launch aps", "terminate"}), delegate.calls);
    // The delegate lives on this test's stack, so the shared application must not keep a pointer
    // to it once ApplicationMain is done.
    EXPECT_EQ(nullptr, UIApplication::SharedApplication().GetDelegate());
}

// Ctrl-C quits as SIGTERM does, during the launch and after the managed
// runtime (started by the launch) took SIGINT for itself; a second one
// during the quit ends the process at once.
TEST(ApplicationTest, SIGINTIsTheTerminateEventAndASecondOneDuringItEndsTheProcess)
{
    for (bool duringLaunch : {true, false})
    {
        SCOPED_TRACE(duringLaunch ? "raised during the launch" : "raised after a launch that took it");
        RecordingDelegate delegate;
        delegate.raiseTerminate = duringLaunch;
        delegate.terminateSignal = SIGINT;
        // The two rounds are opposites: either the launch itself raises SIGINT, or the launch sets
        // it to be ignored and the run loop raises it later. Both must give the same two calls.
        delegate.launchTakesInterrupt = !duringLaunch;
        GetMainRunLoop().AddKeepAlive();
        ApplicationMain(0, nullptr, delegate, ApplicationLaunchOptions());
        GetMainRunLoop().RemoveKeepAlive();
        EXPECT_EQ((std::vector<std::string>{"launch none", "terminate"}), delegate.calls);
    }

    // The block runs in a child process, so its death leaves the test program alive. Should the
    // second SIGINT not kill it, exit(0) ends the child normally and the check for a killing
    // signal fails.
    EXPECT_EXIT(
        {
            RecordingDelegate twice;
            twice.launchTakesInterrupt = true;
            twice.raiseDuringTerminate = true;
            GetMainRunLoop().AddKeepAlive();
            ApplicationMain(0, nullptr, twice, ApplicationLaunchOptions());
            std::exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
    // Signal settings belong to the process, so the default is put back for the tests that follow.
    std::signal(SIGINT, SIG_DFL);
}

TEST(ApplicationTest, EventsAndNotificationsArriveThroughTheRunLoopInTheOrderPosted)
{
    RecordingDelegate delegate;
    UIApplication::SharedApplication().SetDelegate(&delegate);
    PostApplicationEvent(kApplicationWillResignActive);
    UILocalNotification first;
    first.alertBody = "one";
    PostReceivedLocalNotification(first);
    // The same object is altered after it was posted; "local one" below shows that the queue holds
    // the notification as it was at posting time.
    first.alertBody = "changed after posting";
    PostReceivedRemoteNotification(PropertyListValue::Dictionary());
    PostApplicationEvent(kApplicationDidReceiveMemoryWarning);
    EXPECT_TRUE(delegate.calls.empty()) << "nothing before the run loop serves them";
    ServeMainRunLoop();
    EXPECT_EQ((std::vector<std::string>{"resign", "local one", "remote 0", "memory"}), delegate.calls);
    // Cleared before the local delegate goes out of scope, or the shared application would point
    // at a dead object.
    UIApplication::SharedApplication().SetDelegate(nullptr);

    // The characters a shell would act on must come back unaltered in the list of opened
    // addresses.
    EXPECT_TRUE(UIApplication::SharedApplication().OpenURL("http://example.invalid/?q=$(rm)"));
    EXPECT_EQ("http://example.invalid/?q=$(rm)", UIApplication::SharedApplication().GetOpenedURLs().back())
        << "recorded only";
}

TEST(ScriptedSystemEventsTest, AFramesSystemEventsArePostedInFileOrder)
{
    ScriptedInputFile file;
    // A "frame" line sets the frame for the lines after it, up to the next one: three events
    // belong to frame 2 and four to frame 4.
    file.Parse("frame 2\napp resign\ndevice orientation 3\napp background\nframe 4\napp foreground\napp active\n"
               "app memory-warning\napp terminate\n",
               "events.txt");
    ScriptedInput feed(file);
    RecordingDelegate delegate;
    UIApplication::SharedApplication().SetDelegate(&delegate);
    UIDevice::CurrentDevice().SetOrientation(kUIDeviceOrientationPortrait);

    // The result tells whether the frame had events: frame 1 has none.
    EXPECT_FALSE(feed.PostSystemEvents(1));
    EXPECT_TRUE(feed.PostSystemEvents(2));
    // Posting alone changes nothing; the orientation turns when the run loop serves the event.
    EXPECT_EQ(kUIDeviceOrientationPortrait, UIDevice::CurrentDevice().GetOrientation());
    ServeMainRunLoop();
    // The orientation line stands between the two app lines but makes no delegate call; its
    // effect, 3 as landscape left, shows in the device.
    EXPECT_EQ((std::vector<std::string>{"resign", "background"}), delegate.calls);
    EXPECT_EQ(kUIDeviceOrientationLandscapeLeft, UIDevice::CurrentDevice().GetOrientation());

    delegate.calls.clear();
    EXPECT_TRUE(feed.PostSystemEvents(4));
    ServeMainRunLoop();
    EXPECT_EQ((std::vector<std::string>{"foreground", "active", "memory", "terminate"}), delegate.calls);
    UIApplication::SharedApplication().SetDelegate(nullptr);
    // The current device is shared by the whole process, so the orientation is put back for later
    // tests.
    UIDevice::CurrentDevice().SetOrientation(kUIDeviceOrientationPortrait);
}
} // namespace
