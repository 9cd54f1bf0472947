#pragma once
// Our application object in place of UIKit's: it launches its delegate, hands
// it the life-cycle events and received notifications through the main run
// loop, keeps the status-bar orientation and the idle timer, records the
// addresses it is asked to open, schedules local notifications and registers
// with the push service (ApplicationNotifications.cpp), and serves the main
// run loop until the process ends. SIGTERM and SIGINT arrive as the terminate
// event; a second SIGINT while it is handled ends the process at once.
// Main thread only, except PostApplicationEvent.

#include "Platform/uikit/CGGeometry.h"
#include "Platform/uikit/NSError.h"
#include "Platform/uikit/PropertyList.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/UILocalNotification.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIWindow;

// What the application was launched for.
struct ApplicationLaunchOptions
{
    // A local notification the user opened the application from, or null.
    std::shared_ptr<const UILocalNotification> localNotification;
    // A remote notification's payload dictionary, or none.
    std::optional<PropertyListValue> remoteNotification;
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
    // payload: a dictionary.
    virtual void DidReceiveRemoteNotification(const PropertyListValue& /*payload*/) {}
    virtual void DidRegisterForRemoteNotifications(const std::vector<uint8_t>& /*deviceToken*/) {}
    virtual void DidFailToRegisterForRemoteNotifications(const NSError& /*error*/) {}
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

    // Active from launch until the application resigns active or enters the
    // background; again when it becomes active.
    bool IsActive() const { return m_Active; }

    // Since it entered the background, until it enters the foreground.
    bool IsInBackground() const { return m_InBackground; }

    // Local notifications. The application keeps a copy of each scheduled
    // one, in scheduling order, and hands the due ones to its delegate
    // (through the main run loop) while it is active: at their fire date by
    // the notification clock (a notification without one at once), a
    // repeating one again a repeat interval (a minute to a year) later on
    // its calendar in its time zone. One due while the application is not
    // active is shown as the system's banner (SystemScreenStack.h) when it
    // has an alert body, with its action when it has one (the system's
    // "View" without an alert action); a newer banner takes the place of
    // the last. A tap on it brings the application back: it enters the
    // foreground (when it was in the background), its delegate receives
    // the notification, and it becomes active. A notification without an
    // alert body shows nothing. The banner goes when the application
    // becomes active otherwise; only repeating notifications stay
    // scheduled.
    void ScheduleLocalNotification(const UILocalNotification& notification);
    // Handed to the delegate at once when active; shown as a banner
    // otherwise.
    void PresentLocalNotificationNow(const UILocalNotification& notification);
    // Unschedules every scheduled notification equal to it.
    void CancelLocalNotification(const UILocalNotification& notification);
    void CancelAllLocalNotifications();
    // Whether the application answers the scheduled-notifications query:
    // "4.2" or later.
    bool RespondsToScheduledLocalNotifications() const;
    // Copies of the scheduled notifications, in scheduling order.
    std::vector<std::shared_ptr<UILocalNotification>> GetScheduledLocalNotifications() const;
    // Hands over what is due by the notification clock now; the scheduler's
    // timer runs it, tests that set the clock call it.
    void ServeDueLocalNotifications();

    // Remote notifications through the push service (PushService.h): a
    // registration waits for the service's answer, which reaches the
    // delegate; the types are enabled once a token arrives.
    void RegisterForRemoteNotificationTypes(unsigned types);
    void UnregisterForRemoteNotifications();
    unsigned GetEnabledRemoteNotificationTypes() const { return m_EnabledRemoteTypes; }

private:
    friend void SendApplicationEvent(ApplicationEvent event);
    friend bool AnswerPushRegistration(const std::vector<uint8_t>& deviceToken);
    friend bool FailPushRegistration(const NSError& error);
    friend bool IsPushRegistrationPending();
    friend void SetLocalNotificationClock(double (*clock)());
    void ArmNotificationTimer();
    static void NotificationTimerFired(void* application);

    ApplicationDelegate* m_Delegate = nullptr;
    int m_StatusBarOrientation = 1;
    bool m_IdleTimerDisabled = false;
    std::vector<std::string> m_OpenedURLs;
    bool m_Active = true;
    bool m_InBackground = false;
    std::vector<std::shared_ptr<UILocalNotification>> m_ScheduledNotifications;
    RunLoop::TimerID m_NotificationTimer = 0;
    bool m_PushRegistrationPending = false;
    unsigned m_RequestedRemoteTypes = 0;
    unsigned m_EnabledRemoteTypes = 0;
};

// The clock local notifications fall due by: seconds since 2001-01-01 UTC.
// The system's by default; tests set their own (null gives the system's
// back). While a test clock is set the scheduler's timer is not armed.
typedef double (*LocalNotificationClock)();
void SetLocalNotificationClock(LocalNotificationClock clock);
double LocalNotificationClockNow();

// Launches the delegate with the options and serves the main run loop until
// nothing is left to serve. Returns the status to exit with.
int ApplicationMain(int argc, char** argv, ApplicationDelegate& delegate,
                    const ApplicationLaunchOptions& options = ApplicationLaunchOptions());

// Any thread. The event reaches the delegate from the main run loop.
void PostApplicationEvent(ApplicationEvent event);
// Hands the event to the delegate now.
void SendApplicationEvent(ApplicationEvent event);
// Takes down the banner of a notification shown while the application was
// not active, without a tap (it became active otherwise).
void TakeDownNotificationBanner();
// A notification arriving while the application runs, through the run loop.
void PostReceivedLocalNotification(const UILocalNotification& notification);
void PostReceivedRemoteNotification(const PropertyListValue& payload);

// Ends the process with the status at once; standard output and error are
// flushed first. Engine threads and the managed runtime are not torn down.
[[noreturn]] void TerminateApplication(int status);
