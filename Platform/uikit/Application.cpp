/*
 * Carries lifecycle events, notifications and termination signals to the application's delegate
 * through the main run loop. Post functions queue an event, and its Send handler later calls the
 * delegate; SendApplicationEvent also updates the active and background state first. Signal
 * handlers normally just set a flag that the run loop watches, and SendTerminate turns it into the
 * terminate event. ApplicationMain sets the delegate before launch and clears it once the loop
 * returns.
 */
#include "Platform/uikit/Application.h"

#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/RunLoop.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{
volatile sig_atomic_t g_TerminateSignalled = 0;
// Set once the terminate event is under way: a second interrupt then ends
// the process at once, as a terminal user expects of a second Ctrl-C.
volatile sig_atomic_t g_Terminating = 0;

void OnTerminateSignal(int)
{
    g_TerminateSignalled = 1;
}

void OnInterruptSignal(int signal)
{
    if (g_Terminating != 0)
    {
        // With the default action restored, the raised signal ends the process as a real
        // interrupt, which a parent shell can see. It is blocked while this handler runs, so it
        // takes effect on return.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_TerminateSignalled = 1;
}

void InstallTerminateHandlers()
{
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where the system supports it, rather than
    // failing with EINTR in code that does not expect it.
    action.sa_flags = SA_RESTART;
    action.sa_handler = &OnTerminateSignal;
    sigaction(SIGTERM, &action, nullptr);
    action.sa_handler = &OnInterruptSignal;
    sigaction(SIGINT, &action, nullptr);
}

void SendEvent(void* event)
{
    // The event number travels in the pointer value itself, as PostApplicationEvent packed it, so
    // there is nothing to free.
    SendApplicationEvent(ApplicationEvent(reinterpret_cast<intptr_t>(event)));
}

void SendTerminate(void*)
{
    // Set before the delegate is called, so that an interrupt can still end the process if
    // WillTerminate hangs.
    g_Terminating = 1;
    SendApplicationEvent(kApplicationWillTerminate);
}

void SendLocalNotification(void* notification)
{
    // Takes ownership before looking for a delegate, so the posted copy is freed even when none is
    // set.
    std::unique_ptr<UILocalNotification> owned(static_cast<UILocalNotification*>(notification));
    if (ApplicationDelegate* delegate = UIApplication::SharedApplication().GetDelegate())
        delegate->DidReceiveLocalNotification(*owned);
}

void SendRemoteNotification(void* payload)
{
    std::unique_ptr<PropertyListValue> owned(static_cast<PropertyListValue*>(payload));
    if (ApplicationDelegate* delegate = UIApplication::SharedApplication().GetDelegate())
        delegate->DidReceiveRemoteNotification(*owned);
}
} // namespace

UIApplication& UIApplication::SharedApplication()
{
    static UIApplication application;
    return application;
}

bool UIApplication::OpenURL(const std::string& url)
{
    m_OpenedURLs.push_back(url);
    return true;
}

int ApplicationMain(int argc, char** argv, ApplicationDelegate& delegate, const ApplicationLaunchOptions& options)
{
    UIApplication::SharedApplication().SetDelegate(&delegate);
    g_Terminating = 0;
    // Installed before the launch, so a signal that arrives during it is kept in the flag instead
    // of ending the process.
    InstallTerminateHandlers();
    GetMainRunLoop().WatchSignalFlag(&g_TerminateSignalled, &SendTerminate, nullptr);
    InstallApplicationFolders();
    delegate.DidFinishLaunching(argc, argv, options);
    // The managed runtime, started by the launch, takes SIGINT for its
    // console and keeps the process running: interrupt is terminate here.
    InstallTerminateHandlers();
    GetMainRunLoop().Run();
    UIApplication::SharedApplication().SetDelegate(nullptr);
    return 0;
}

void PostApplicationEvent(ApplicationEvent event)
{
    GetMainRunLoop().PostEvent(&SendEvent, reinterpret_cast<void*>(intptr_t(event)));
}

void SendApplicationEvent(ApplicationEvent event)
{
    // The state changes before the delegate is called, so its callbacks see the new values, and it
    // changes even without a delegate. Entering the background also clears active; entering the
    // foreground clears only the background flag, and active waits for DidBecomeActive.
    UIApplication& application = UIApplication::SharedApplication();
    if (event == kApplicationWillResignActive || event == kApplicationDidEnterBackground)
        application.m_Active = false;
    else if (event == kApplicationDidBecomeActive)
    {
        application.m_Active = true;
        TakeDownNotificationBanner();
    }
    if (event == kApplicationDidEnterBackground)
        application.m_InBackground = true;
    else if (event == kApplicationWillEnterForeground)
        application.m_InBackground = false;
    ApplicationDelegate* delegate = application.GetDelegate();
    if (delegate == nullptr)
        return;
    switch (event)
    {
    case kApplicationWillResignActive: delegate->WillResignActive(); break;
    case kApplicationDidBecomeActive: delegate->DidBecomeActive(); break;
    case kApplicationDidEnterBackground: delegate->DidEnterBackground(); break;
    case kApplicationWillEnterForeground: delegate->WillEnterForeground(); break;
    case kApplicationDidReceiveMemoryWarning: delegate->DidReceiveMemoryWarning(); break;
    case kApplicationWillTerminate: delegate->WillTerminate(); break;
    }
}

void PostReceivedLocalNotification(const UILocalNotification& notification)
{
    // The handler runs later, when the caller's object may be gone, so it gets a heap copy that
    // SendLocalNotification frees.
    GetMainRunLoop().PostEvent(&SendLocalNotification, new UILocalNotification(notification));
}

void PostReceivedRemoteNotification(const PropertyListValue& payload)
{
    GetMainRunLoop().PostEvent(&SendRemoteNotification, new PropertyListValue(payload));
}

void TerminateApplication(int status)
{
    // _exit skips the C library's own flushing, exit handlers and static destructors, so buffered
    // output would be lost without these two calls.
    std::fflush(stdout);
    std::fflush(stderr);
    // Engine threads and the managed runtime are not torn down one by one:
    // the process ends here, as it does on the device.
    _exit(status);
}
