#pragma once
// Our application object in place of UIKit's: it launches its delegate, hands
// it the life-cycle events and received notifications through the main run
// loop, keeps the status-bar orientation and the idle timer, records the
// addresses it is asked to open, and serves the main run loop until the
// process ends. SIGTERM arrives as the terminate event. Main thread only,
// except PostApplicationEvent.

#include "Platform/uikit/CGGeometry.h"
#include "Platform/uikit/UILocalNotification.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class UIWindow;

// What the application was launched for.
struct ApplicationLaunchOptions
{
    // A local notification the user opened the application from, or null.
    std::shared_ptr<const UILocalNotification> localNotification;
    // A remote notification's payload (a JSON object's text), or empty.
    std::string remoteNotification;
};

class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() {}
    // Once, before the run loop starts.
    virtual bool DidFinishLaunching(int argc, char** argv, const ApplicationLaunchOptions& options) = 0;
    virtual void WillResignActive() {}
    virtual void DidBecomeActive() {}
    virtual void DidEnterBackground() {}
    virtual void WillEnterForeground() {}
    virtual void DidReceiveMemoryWarning() {}
    virtual void WillTerminate() {}
    virtual void DidReceiveLocalNotification(const UILocalNotification&) {}
    virtual void DidReceiveRemoteNotification(const std::string& /*payload*/) {}
    virtual void DidRegisterForRemoteNotifications(const std::vector<uint8_t>& /*deviceToken*/) {}
    virtual void DidFailToRegisterForRemoteNotifications(const std::string& /*error*/) {}
    // UIInterfaceOrientationMask bits the window may take (from system 6.0).
    virtual uint32_t SupportedInterfaceOrientationsForWindow(UIWindow*) { return 30; }
};

// The life-cycle events the system sends.
enum ApplicationEvent
{
    kApplicationWillResignActive,
    kApplicationDidBecomeActive,
    kApplicationDidEnterBackground,
    kApplicationWillEnterForeground,
    kApplicationDidReceiveMemoryWarning,
    kApplicationWillTerminate,
};

class UIApplication
{
public:
    static UIApplication& SharedApplication();

    ApplicationDelegate* GetDelegate() const { return m_Delegate; }
    void SetDelegate(ApplicationDelegate* delegate) { m_Delegate = delegate; }

    // A UIInterfaceOrientation; portrait at launch.
    int GetStatusBarOrientation() const { return m_StatusBarOrientation; }
    void SetStatusBarOrientation(int orientation) { m_StatusBarOrientation = orientation; }
    // The status bar's frame in portrait screen points: empty, as the player
    // runs without the status bar.
    CGRect GetStatusBarFrame() const { return CGRectMake(0.0f, 0.0f, 0.0f, 0.0f); }

    bool IsIdleTimerDisabled() const { return m_IdleTimerDisabled; }
    void SetIdleTimerDisabled(bool disabled) { m_IdleTimerDisabled = disabled; }

    // Records the address and answers true; nothing is opened or run.
    bool OpenURL(const std::string& url);
    const std::vector<std::string>& GetOpenedURLs() const { return m_OpenedURLs; }

private:
    ApplicationDelegate* m_Delegate = nullptr;
    int m_StatusBarOrientation = 1;
    bool m_IdleTimerDisabled = false;
    std::vector<std::string> m_OpenedURLs;
};

// Launches the delegate with the options and serves the main run loop until
// nothing is left to serve. Returns the status to exit with.
int ApplicationMain(int argc, char** argv, ApplicationDelegate& delegate,
                    const ApplicationLaunchOptions& options = ApplicationLaunchOptions());

// Any thread. The event reaches the delegate from the main run loop.
void PostApplicationEvent(ApplicationEvent event);
// Hands the event to the delegate now.
void SendApplicationEvent(ApplicationEvent event);
// A notification arriving while the application runs, through the run loop.
void PostReceivedLocalNotification(const UILocalNotification& notification);
void PostReceivedRemoteNotification(const std::string& payload);

// Ends the process with the status at once; standard output and error are
// flushed first. Engine threads and the managed runtime are not torn down.
[[noreturn]] void TerminateApplication(int status);
