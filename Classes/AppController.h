#pragma once
// The host application's delegate: it takes the process from launch to the
// first frame (the managed runtime, the engine without graphics, the screen
// settings, the graphics device, the engine's graphics, input), loads the
// first level 0.1 s later and then drives one frame per display refresh
// from a repeating timer on the main run loop. Any start-up failure prints
// its line and ends the process with status 1.

#include "Classes/FixedFrameTimeSource.h"
#include "Classes/PlayerCommandLine.h"
#include "Platform/uikit/Application.h"
#include "Platform/uikit/RunLoop.h"

#include <memory>
#include <string>

class ScriptedInput;

// What start-up learned about the system.
struct HostStartupFacts
{
    bool osAtLeast30 = false;
    bool osAtLeast31 = false; // frames come from the display link
    bool osAtLeast50 = false;
    bool osAtLeast60 = false;
    bool runLoopPrepared = false;
    bool playerStarted = false;
};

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

class AppController : public ApplicationDelegate
{
public:
    explicit AppController(const PlayerOptions& options);
    ~AppController() override;

    bool DidFinishLaunching(int argc, char** argv) override;
    void WillResignActive() override;
    void DidBecomeActive() override;

    // One frame; what the display link runs after the run-loop slices.
    void Repaint();
    // Frames run so far.
    int GetFrameCount() const { return m_FrameCount; }
    const HostStartupFacts& GetStartupFacts() const { return m_Facts; }

private:
    void StartOrrex();
    // The engine start-up proper; returns only on success.
    void StartPlayer(const std::string& bundlePath);
    void PrepareRunLoop();
    void RepaintDisplayLink();
    void UpdateInputBeforeFrame();
    void RunPlayerFrame();
    void AfterFrame();
    // PlayerQuit, cleaning up the engine, then the end of the process.
    [[noreturn]] void Quit();
    // What PlayerQuit stops of the host's input: the scripted input feed.
    static void ShutdownInput();

    // The display link's interval for a new target frame rate.
    void UpdateDisplayLinkInterval(int targetFrameRate);
    static void TargetFrameRateChanged(int targetFrameRate);
    static void PrepareRunLoopCallback(void* controller);
    static void DisplayLinkCallback(void* controller);

    PlayerOptions m_Options;
    HostStartupFacts m_Facts;
    RunLoop::TimerID m_DisplayLink;
    int m_FrameCount;
    std::unique_ptr<FixedFrameTimeSource> m_FixedTime;
    std::unique_ptr<ScriptedInput> m_ScriptedInput;
};
