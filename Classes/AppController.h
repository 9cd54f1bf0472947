#pragma once
// The application delegate. Start-up takes the process from launch to the
// first frame (the managed runtime, the engine without graphics, the
// orientation settings, the window, context, surface and graphics device, the
// engine's graphics, input); 0.1 s later prepareRunLoop loads the first level
// and the frame driver runs one Repaint per display-link tick (or, below
// system 3.1, per render-thread turn). The life-cycle callbacks pause and
// resume the player, keep received notifications and end the process at
// termination. Any start-up failure prints its line and exits with status 1.

#include "Classes/FixedFrameTimeSource.h"
#include "Classes/FrameTimesLog.h"
#include "Classes/HostState.h"
#include "Classes/PlayerCommandLine.h"
#include "Platform/uikit/Application.h"
#include "PlatformDependent/iPhonePlayer/PauseHost.h"

#include <atomic>
#include <memory>
#include <string>

class CADisplayLink;
class ScriptedInput;
class Thread;

// Host values: 0 none, 1 portrait, 2 upside down, 3 landscape left,
// 4 landscape right, 5 auto-rotation, from the player settings' default
// screen orientation (0 portrait ... 4 auto-rotation).
int RequestedOrientationForDefault(int defaultScreenOrientation);

// The target frame rate as the frame driver uses it: 30 for 0 or less,
// never above 60.
int GetHostTargetFrameRate(int targetFrameRate);
// Display refreshes per frame at start-up, and after a run-time change
// (where a target below 1 counts as 60 frames per second).
int FrameIntervalAtStart(int targetFrameRate);
int FrameIntervalAfterChange(int targetFrameRate);

// The player clean-up, as at termination and after Application.Quit.
void QuitPlayer();
// Records the address with the application; nothing is opened.
void OpenURL(const char* url);

// Forced accelerometer registration: the countdown's start, and the period.
const int kForcedAccelerometerRegistrationFrames = 90;

class AppController : public ApplicationDelegate
{
public:
    explicit AppController(const PlayerOptions& options);
    ~AppController() override;

    bool DidFinishLaunching(int argc, char** argv, const ApplicationLaunchOptions& options) override;
    void WillResignActive() override;
    void DidBecomeActive() override;
    void DidEnterBackground() override;
    void WillEnterForeground() override;
    void DidReceiveMemoryWarning() override;
    void WillTerminate() override;
    void DidReceiveLocalNotification(const UILocalNotification& notification) override;
    void DidReceiveRemoteNotification(const PropertyListValue& payload) override;
    void DidRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken) override;
    void DidFailToRegisterForRemoteNotifications(const NSError& error) override;
    uint32_t SupportedInterfaceOrientationsForWindow(UIWindow* window) override;

    // One frame, whatever drives it; counted also while inactive or paused.
    void Repaint();
    // The screenshots the command line asked of the frame (0: before the
    // first level is loaded).
    void SaveScreenshotsOfFrame(int frame);
    // A fixed-frame-time run shows movies' pictures, and mixes their sound,
    // by its repaints' clock.
    void UseFrameClockForMovies();
    // One PlayerLoop unless the player is paused, then the quit check.
    void RunPlayerFrame();
    // Repaints begun so far.
    int GetFrameCount() const { return m_RepaintCount; }
    const HostStartupFacts& GetStartupFacts() const { return GetHostState().facts; }
    // The display link, or null (before prepareRunLoop, or below system 3.1).
    CADisplayLink* GetDisplayLink() const { return m_DisplayLink.get(); }

private:
    void StartOrrex();
    // The engine start-up proper; returns only on success.
    void StartPlayer(const std::string& bundlePath);
    void InitializeInput();
    void PrepareRunLoop();
    void RepaintDisplayLink();
    void RepaintFrame();
    void UpdateInputBeforeFrame();
    void KeepAccelerometerRegistered();
    void AfterRepaint();
    // The scripted input's system events of the next Repaint, served by the
    // main run loop before it.
    void DeliverSystemEvents();
    // The scripted feed's events of the coming frame, touches to the GL view.
    bool PostScriptedEvents();
    void StartRenderThread();
    // The player clean-up, then the end of the process with status 0.
    [[noreturn]] void Quit();

    void UpdateDisplayLinkInterval(int targetFrameRate);
    static void TargetFrameRateChanged(int targetFrameRate);
    static void PrepareRunLoopCallback(void* controller);
    static void DisplayLinkCallback(void* controller);
    static void ShutdownHostInput();
    static void* RenderThreadMain(void* controller);
    static void RepaintOnMainThread(void* controller);

    PlayerOptions m_Options;
    std::unique_ptr<CADisplayLink> m_DisplayLink;
    int m_RepaintCount;
    // The last frame whose scripted events were posted: a display-link tick
    // served inside the start-up's slices would post the same frame again.
    int m_LastScriptedFrame = -1;
    int m_AccelerometerCountdown;
    // A screenshot the command line asked for could not be saved: the run
    // goes on and ends with status 1, as for a mix that could not be written.
    bool m_ScreenshotFailed = false;
    bool m_AheadOfTimeFailed = false; // ends with status 1
    std::unique_ptr<FixedFrameTimeSource> m_FixedTime;
    FrameTimesLog m_FrameTimes; // open with --frame-times
    std::unique_ptr<ScriptedInput> m_ScriptedInput;
    std::unique_ptr<Thread> m_RenderThread;
    std::atomic<bool> m_StopRendering{false};
};
