// The frame driver: prepareRunLoop, then one Repaint per display-link tick,
// or per turn of the render thread below system 3.1.
#include "Classes/AppController.h"

#include "Runtime/Mono/AheadOfTimeFailures.h"

#include "Classes/BackBufferCapture.h"
#include "Classes/EAGLView.h"
#include "Classes/OrientationSupport.h"
#include "Classes/WindowComposition.h"
#include "Platform/gles/CADisplayLink.h"
#include "Platform/gles/GLESContext.h"
#include "Platform/mediaplayer/MPMoviePlayerController.h"
#include "Platform/mediaplayer/MovieScreen.h"
#include "Platform/posix/SystemInfo.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/ScriptedInput.h"
#include "Platform/uikit/SystemScreenDrawing.h"
#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/UIView.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/AheadOfTimeFailures.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{
// A fixed-frame-time run's clock of repaints, read by movie decoder threads.
// [Units: s]
std::atomic<double> g_FrameClockSeconds{0.0};

// UseFrameClockForMovies hands this to the movie player as a plain function pointer with no
// argument, so the clock it reads has to live outside the controller.
double FrameClockNow()
{
    return g_FrameClockSeconds.load();
}

// Longest wait of a fixed-frame-time frame for a movie's decoder. [Units: s]
const double kMovieCatchUpSeconds = 5.0;
const double kRunLoopSliceSeconds = 0.001;
const double kDisplayRefreshRate = 60.0;

// Lets the run loop deliver what is pending: slices of 1 ms, again while
// they handle a source.
void ServeRunLoopSlices()
{
    RunLoop& runLoop = GetMainRunLoop();
    // Ends with the first slice that handles no source, so a burst of pending events is drained in
    // one call.
    while (runLoop.RunInMode(kRunLoopSliceSeconds, true) == RunLoop::kRunHandledSource)
    {
    }
}

void FinishRendering()
{
    if (GfxDevice* device = GetGfxDevicePtr())
        device->FinishRendering();
}

// What the window shows: the game's frame, or the movie covering it.
bool SaveFrame(int width, int height, void* path)
{
    // The path travels as a void pointer because ReadSurfaceFrame takes a callback with one
    // untyped argument; it must point to a std::string.
    const std::string& file = *static_cast<const std::string*>(path);
    MovieScreen screen;
    if (!ComposeCoveringMovie(&screen, width, height))
        return SaveBackBufferAsPNG(file, width, height);
    const std::vector<uint8_t>& movie = screen.GetPixels();
    // The movie's rows start at the top and the PNG writer is given them bottom first, at four
    // bytes a pixel. With a height of 480, row 0 goes to row 479.
    std::vector<unsigned char> bottomFirst(movie.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy(&movie[size_t(y) * row], &movie[size_t(y) * row] + row, &bottomFirst[size_t(height - 1 - y) * row]);
    return SavePixelsAsPNG(file, width, height, bottomFirst.data());
}

// The frame as the GL view shows it: with the system's web views and
// screens over it when any are up.
bool SaveGLViewFrame(const std::string& path)
{
    // A copy, since the callback's argument is a pointer to non-const data and path is const.
    std::string file = path;
    if (!HasSystemScreensToDraw(GetHostState().glView.get()))
        return ReadSurfaceFrame(&GetHostState().surface, &SaveFrame, &file);
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!ComposeGLViewPicture(&rgba, &width, &height))
    {
        ErrorString("Failed to read the frame for '" + path + "'");
        return false;
    }
    std::vector<uint8_t> bottomFirst(rgba.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy(&rgba[size_t(y) * row], &rgba[size_t(y) * row] + row, &bottomFirst[size_t(height - 1 - y) * row]);
    return SavePixelsAsPNG(path, width, height, bottomFirst.data());
}

// A Repaint the render thread asks the main thread for.
struct RepaintRequest
{
    // The request lives on the render thread's stack, in RenderThreadMain. The main thread may
    // touch it only until it signals done. The signal also orders targetFrameRate: written before
    // it, read after the wait.
    AppController* controller;
    Semaphore done;
    int targetFrameRate;
};
} // namespace

// The result lies between 1 and 60: -1 gives 30, 45 stays 45 and 120 gives 60.
int GetHostTargetFrameRate(int targetFrameRate)
{
    if (targetFrameRate <= 0)
        return 30;
    return targetFrameRate < 60 ? targetFrameRate : 60;
}

// The quotient is cut to a whole number of refreshes: a target of 25 gives 60 / 25 = 2.4, so 2,
// which is 30 frames a second. It can't fall below 1, as the divisor is at most 60.
int FrameIntervalAtStart(int targetFrameRate)
{
    return int(kDisplayRefreshRate / GetHostTargetFrameRate(targetFrameRate));
}

// Here a target below 1 means the full refresh rate, unlike at the start: -1 gives interval 1,
// where FrameIntervalAtStart gives 2. A target of 120 gives 0.5, cut to 0 and raised to 1.
int FrameIntervalAfterChange(int targetFrameRate)
{
    const double fps = targetFrameRate < 1 ? kDisplayRefreshRate : double(targetFrameRate);
    const int interval = int(kDisplayRefreshRate / fps);
    return interval < 1 ? 1 : interval;
}

void AppController::TargetFrameRateChanged(int targetFrameRate)
{
    // A change that comes before the controller is known is dropped here; PrepareRunLoop reads the
    // target itself when it makes the display link.
    if (AppController* controller = GetHostState().controller)
        controller->UpdateDisplayLinkInterval(targetFrameRate);
}

void AppController::UpdateDisplayLinkInterval(int targetFrameRate)
{
    // Without a display link the render thread sets the pace, and it gets the new target with the
    // answer to its next repaint request.
    if (m_DisplayLink != nullptr)
        m_DisplayLink->SetFrameInterval(FrameIntervalAfterChange(targetFrameRate));
}

void AppController::PrepareRunLoopCallback(void* controller)
{
    static_cast<AppController*>(controller)->PrepareRunLoop();
}

void AppController::DisplayLinkCallback(void* controller)
{
    static_cast<AppController*>(controller)->RepaintDisplayLink();
}

// The first level loads while the launch image still covers the GL view. Then the image goes,
// frames get their source (display link or render thread), and two frames are run directly, before
// control returns to the caller.
void AppController::PrepareRunLoop()
{
    HostState& host = GetHostState();
    // The launch image is up until the first level is loaded.
    PresentComposedWindow();
    // Frame 0 is the state before the first level is loaded, with the launch image still showing.
    SaveScreenshotsOfFrame(0);
    PlayerLoadFirstLevel();
    if (GfxDevice* device = GetGfxDevicePtr())
        device->ResetFrameStats();
    host.facts.playerStarted = true;
    ProbeSurfaceExtensions();
    // From here on ApplyOrientation waits for the device to finish rendering before it turns the
    // view, so this is set ahead of the orientation notification below.
    host.facts.runLoopPrepared = true;

    if (host.loadingIndicator != nullptr)
        host.loadingIndicator->StopAnimating();
    host.loadingIndicator.reset();
    host.launchImageView.reset();
    NSNotificationCenter::DefaultCenter().PostNotification(UIDeviceOrientationDidChangeNotification,
                                                           &UIDevice::CurrentDevice());

    if (host.facts.osAtLeast31)
    {
        const int interval = FrameIntervalAtStart(GetTargetFrameRate());
        if (interval < 1)
            AssertString("animationFrameInterval >= 1");
        m_DisplayLink.reset(new CADisplayLink(&DisplayLinkCallback, this));
        m_DisplayLink->SetFrameInterval(interval);
        m_DisplayLink->AddToRunLoop(GetMainRunLoop());
    }
    RegisterAccelerometer();
    CreateKeyboard();
    if (m_DisplayLink == nullptr)
        StartRenderThread();

    for (int i = 0; i < 2; ++i)
    {
        DeliverSystemEvents();
        Repaint();
    }
}

bool AppController::PostScriptedEvents()
{
    // Events go out at most once per repaint count. The count rises only in Repaint, so a second
    // call before the next frame posts nothing and returns false.
    if (m_ScriptedInput == nullptr || m_RepaintCount == m_LastScriptedFrame)
        return false;
    m_LastScriptedFrame = m_RepaintCount;
    m_ScriptedInput->SetTouchView(GetHostState().glView.get());
    return m_ScriptedInput->PostSystemEvents(m_RepaintCount);
}

void AppController::DeliverSystemEvents()
{
    // Serves the run loop only when scripted events were posted, whereas RepaintDisplayLink serves
    // it on each tick.
    if (PostScriptedEvents())
        ServeRunLoopSlices();
}

void AppController::RepaintDisplayLink()
{
    // The link is paused while the run loop is served from inside its own callback; otherwise a
    // tick falling due there could enter this method again.
    m_DisplayLink->SetPaused(true);
    PostScriptedEvents();
    ServeRunLoopSlices();
    m_DisplayLink->SetPaused(false);
    Repaint();
}

void AppController::UseFrameClockForMovies()
{
    MPMoviePlayerController::SetPlaybackClock(&FrameClockNow);
}

void AppController::Repaint()
{
    m_FrameTimes.BeginFrame();
    // Also while a movie pauses the game, whose own clock then stands still.
    if (m_FixedTime != nullptr)
    {
        // A separate load and store are enough, as this is the clock's one writer. With a frame
        // time of 0.04 s the third repaint runs at 0.12 s.
        g_FrameClockSeconds.store(g_FrameClockSeconds.load() + m_Options.fixedFrameTime);
        // The frame shows what a movie has due by then, however loaded the machine.
        MPMoviePlayerController::WaitForPicturesDue(g_FrameClockSeconds.load(), kMovieCatchUpSeconds);
    }
    RepaintFrame();
    // The paused game presents no frame while a movie covers it, nor while
    // it is not active, when a system screen may be up over it.
    if (IsMoviePlaying() || (GetHostState().applicationInactive && HasSystemScreensToDraw(GetHostState().glView.get())))
        PresentComposedWindow();
    // Raised only after the frame, so the first frame takes its scripted input under the old count
    // and is logged and saved under the new one. AfterRepaint follows EndFrame so that saving
    // pictures stays out of the frame's times.
    ++m_RepaintCount;
    m_FrameTimes.EndFrame(m_RepaintCount);
    AfterRepaint();
}

void AppController::RepaintFrame()
{
    HostState& host = GetHostState();
    // An inactive application draws nothing and keeps its orientation, but Repaint still counts
    // the frame.
    if (host.applicationInactive)
        return;
    // A surface that is gone is made again here, before the frame that needs it. If
    // surfaceRecreating is set, one extra player frame fills the new surface, and the flag is
    // cleared before the regular frame so that this one can be presented.
    if (host.surface.renderbuffer == 0 && host.glView != nullptr)
    {
        CreateSurface(host.glView.get(), &host.surface);
        if (host.surfaceRecreating)
        {
            RunPlayerFrame();
            FinishRendering();
            host.surfaceRecreating = false;
        }
    }
    UpdateInputBeforeFrame();
    RunPlayerFrame();
    // Comes after the player frame, since a rotation may destroy the surface and run player frames
    // of its own.
    CheckOrientationRequest();
    KeepAccelerometerRegistered();
}

void AppController::KeepAccelerometerRegistered()
{
    if (GetAccelerometerFrequency() <= 0 || IsAccelerometerSampleReceived())
        return;
    // Until a first sample arrives, registration is repeated. The countdown is set and lowered in
    // the same call, so two forced registrations lie exactly
    // kForcedAccelerometerRegistrationFrames calls apart.
    if (m_AccelerometerCountdown <= 0)
    {
        ConsolePrintf("-> force accelerometer registration\n");
        RegisterAccelerometer();
        m_AccelerometerCountdown = kForcedAccelerometerRegistrationFrames;
    }
    --m_AccelerometerCountdown;
}

void AppController::UpdateInputBeforeFrame()
{
    if (GetPlayerPause() != kPlayerRunning)
        return;
    PollMotion();
    if (m_ScriptedInput != nullptr)
    {
        // m_RepaintCount is here still the number of repaints finished before this one, the same
        // key PostScriptedEvents used for this frame.
        if (InputManager* input = GetInputManagerPtr())
            m_ScriptedInput->ApplyFrame(m_RepaintCount, *input);
    }
    EndTouchFrame();
}

void AppController::RunPlayerFrame()
{
    if (GetPlayerPause() != kPlayerRunning)
        return;
    // The clock moves before the loop, so the frame already sees its own step. Each unpaused call
    // advances it, including the extra frames that fill a new surface, so game time can run ahead
    // of the repaint count.
    if (m_FixedTime != nullptr)
        m_FixedTime->AdvanceFrame();
    PlayerLoop(false, true, nullptr);
    // Checked after the loop, so a quit requested during this frame takes effect in this frame.
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && input->GetQuitRequested())
        Quit();
}

void AppController::AfterRepaint()
{
    // A method without compiled code ends the player at the end of its frame.
    std::vector<std::string> unlogged;
    if (TakeAheadOfTimeFailures(&unlogged))
    {
        for (const std::string& method : unlogged)
            ErrorString(AheadOfTimeFailureLine(method));
        m_AheadOfTimeFailed = true;
        Quit();
    }
    // Saved before the frame limit is checked, so a screenshot of the last frame is still written.
    SaveScreenshotsOfFrame(m_RepaintCount);
    if (m_RepaintCount == m_Options.frameLimit)
        Quit();
}

void AppController::SaveScreenshotsOfFrame(int frame)
{
    for (PlayerScreenshot& screenshot : m_Options.screenshots)
    {
        // Several entries may name the same frame. One that fails sets m_ScreenshotFailed and the
        // rest are still saved.
        if (frame != screenshot.frame)
            continue;
        const bool saved = screenshot.window ? SaveWindowPicture(screenshot.path) : SaveGLViewFrame(screenshot.path);
        if (saved)
            ConsolePrintf("Saved %s %d to '%s'\n", screenshot.window ? "window of frame" : "frame", frame,
                          screenshot.path.c_str());
        else
            m_ScreenshotFailed = true;
    }
}

void AppController::StartRenderThread()
{
    m_RenderThread.reset(new Thread());
    m_RenderThread->SetName("OrrexRender");
    // Taken before the thread starts, because RenderThreadMain releases it as it ends and the
    // release must not come first.
    GetMainRunLoop().AddKeepAlive();
    m_RenderThread->Run(&RenderThreadMain, this);
}

void AppController::RepaintOnMainThread(void* request)
{
    RepaintRequest& repaint = *static_cast<RepaintRequest*>(request);
    // A controller going away lets the thread go without another frame.
    if (!repaint.controller->m_StopRendering)
    {
        repaint.controller->DeliverSystemEvents();
        repaint.controller->Repaint();
    }
    repaint.targetFrameRate = GetHostTargetFrameRate(GetTargetFrameRate());
    // Signalled last, and also when no frame was run: the render thread waits without a timeout,
    // and once awake it may reuse the request or leave the function that holds it.
    repaint.done.Signal();
}

void* AppController::RenderThreadMain(void* controller)
{
    AppController* self = static_cast<AppController*>(controller);
    RepaintRequest request;
    request.controller = self;
    request.targetFrameRate = GetHostTargetFrameRate(GetTargetFrameRate());
    // One request is under way at a time. The thread posts it, sleeps until the main thread has
    // repainted, then waits out the rest of the frame time, so repaints can't pile up in the run
    // loop.
    while (!self->m_StopRendering)
    {
        const int target = request.targetFrameRate;
        const double start = GetTimeSinceStartup();
        GetMainRunLoop().PostEvent(&RepaintOnMainThread, &request);
        request.done.WaitForSignal();
        // At a target of 30 a repaint of 10 ms leaves 33.3 - 10 = 23.3 ms to sleep. One of 40 ms
        // leaves -6.7 ms, which becomes a pause of 1 ms. Between -1 ms and 0 there is no sleep.
        double remaining = 1.0 / target - (GetTimeSinceStartup() - start);
        if (remaining < -0.001)
            remaining = 0.001;
        // With a refresh period of 0 there is no pacing, and the next request follows at once.
        if (remaining > 0.0 && CADisplayLink::GetRefreshPeriod() > 0.0)
            Thread::Sleep(remaining);
    }
    GetMainRunLoop().RemoveKeepAlive();
    return nullptr;
}
