#include "Classes/AppController.h"

#include "Classes/BackBufferCapture.h"
#include "Platform/gles/GLESContext.h"
#include "Platform/gles/HostDeviceFacts.h"
#include "Platform/uikit/ScriptedInput.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerQuit.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Misc/RenderManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNames.h"

#include <GLES2/gl2.h>

#include <cstdio>

namespace
{
const double kFirstLevelDelay = 0.1;
const double kRunLoopSliceSeconds = 0.001;
const double kDisplayRefreshRate = 60.0;

AppController* g_Controller = nullptr;

// The four start-up failures end the process after their line.
[[noreturn]] void FailStartup(const char* line)
{
    ConsolePrintf("%s", line);
    std::fflush(stdout);
    TerminateApplication(1);
}

// Clears the new drawable, so that frames before anything draws show black
// rather than whatever the buffer held.
void ClearNewDrawable(int width, int height)
{
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
} // namespace

int RequestedOrientationForDefault(int defaultScreenOrientation)
{
    switch (defaultScreenOrientation)
    {
    case 0: return kPortrait;
    case 1: return kPortraitUpsideDown;
    case 2: return kLandscapeRight;
    case 3: return kLandscapeLeft;
    case 4: return kAutoRotation;
    default: return kScreenOrientationUnknown;
    }
}

int GetHostTargetFrameRate(int targetFrameRate)
{
    if (targetFrameRate <= 0)
        return 30;
    return targetFrameRate < 60 ? targetFrameRate : 60;
}

int FrameIntervalAtStart(int targetFrameRate)
{
    return int(kDisplayRefreshRate / GetHostTargetFrameRate(targetFrameRate));
}

int FrameIntervalAfterChange(int targetFrameRate)
{
    const double fps = targetFrameRate < 1 ? kDisplayRefreshRate : double(targetFrameRate);
    const int interval = int(kDisplayRefreshRate / fps);
    return interval < 1 ? 1 : interval;
}

AppController::AppController(const PlayerOptions& options)
    : m_Options(options), m_DisplayLink(0), m_FrameCount(0)
{
    g_Controller = this;
    SetTargetFrameRateListener(&TargetFrameRateChanged);
    GetEngineServices().shutdownInput = &ShutdownInput;
}

AppController::~AppController()
{
    GetEngineServices().shutdownInput = nullptr;
    SetTargetFrameRateListener(nullptr);
    g_Controller = nullptr;
}

void AppController::TargetFrameRateChanged(int targetFrameRate)
{
    if (g_Controller != nullptr)
        g_Controller->UpdateDisplayLinkInterval(targetFrameRate);
}

void AppController::UpdateDisplayLinkInterval(int targetFrameRate)
{
    if (m_DisplayLink == 0 || m_FixedTime != nullptr)
        return;
    GetMainRunLoop().SetTimerInterval(m_DisplayLink, FrameIntervalAfterChange(targetFrameRate) / kDisplayRefreshRate);
}

bool AppController::DidFinishLaunching(int, char**)
{
    std::printf("-> applicationDidFinishLaunching()\n");
    std::fflush(stdout);
    StartOrrex();
    return false;
}

void AppController::WillResignActive()
{
    SetPlayerPause(kPlayerPaused);
}

void AppController::DidBecomeActive()
{
    SetPlayerPause(kPlayerRunning);
}

void AppController::StartOrrex()
{
    const char* version = GetSystemVersion();
    m_Facts.osAtLeast30 = CompareVersionNumbers(version, "3.0") >= 0;
    m_Facts.osAtLeast31 = CompareVersionNumbers(version, "3.1") >= 0;
    m_Facts.osAtLeast50 = CompareVersionNumbers(version, "5.0") >= 0;
    m_Facts.osAtLeast60 = CompareVersionNumbers(version, "6.0") >= 0;
    StartPlayer(m_Options.bundlePath);
    GetMainRunLoop().PerformAfterDelay(kFirstLevelDelay, &PrepareRunLoopCallback, this);
}

void AppController::StartPlayer(const std::string& bundlePath)
{
    const std::string dataFolder = AppendPathComponent(bundlePath, "Data");
    const std::string managedFolder = AppendPathComponent(dataFolder, "Managed");

    // The class libraries stay where Debian installs them; on the device they
    // sit in the managed folder itself.
    ManagedSearchPaths paths;
    paths.push_back(managedFolder);
    paths.push_back(ORREX_MONO_CLASS_LIBRARY_DIR);
    if (!StartManagedRuntime(paths, managedFolder.c_str()))
        FailStartup("   mono intialization failed\n");

    if (!PlayerInitEngineNoGraphics(dataFolder, bundlePath))
        FailStartup("   engine intialization failed\n");

    ScreenManager* screen = GetScreenManagerPtr();
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (screen != nullptr && settings != nullptr)
    {
        screen->SetAllowedOrientationBit(kAutorotateToPortrait, settings->allowedAutorotateToPortrait);
        screen->SetAllowedOrientationBit(kAutorotateToPortraitUpsideDown,
                                         settings->allowedAutorotateToPortraitUpsideDown);
        screen->SetAllowedOrientationBit(kAutorotateToLandscapeRight, settings->allowedAutorotateToLandscapeRight);
        screen->SetAllowedOrientationBit(kAutorotateToLandscapeLeft, settings->allowedAutorotateToLandscapeLeft);
        screen->RequestOrientation(RequestedOrientationForDefault(settings->defaultScreenOrientation));
    }

    GLESContextSettings context = DefaultGLESContextSettings();
    if (m_Options.windowed)
        context.display = "";
    // A 16-bit depth buffer, as the device's surface has.
    context.depthBits = 16;
    SetGLESContextSettings(context);
    if (!InitializeGfxDevice())
        FailStartup("   gfx device intialization failed\n");
    int width = 0;
    int height = 0;
    GetGLESDrawableSize(&width, &height);
    if (screen != nullptr)
        screen->SetScreenSize(width, height);
    if (RenderManager* render = GetRenderManagerPtr())
        render->SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
    ClearNewDrawable(width, height);

    if (!PlayerInitEngineGraphics())
        FailStartup("   gfx intialization failed\n");

    if (m_Options.fixedFrameTime > 0.0)
    {
        m_FixedTime.reset(new FixedFrameTimeSource(m_Options.fixedFrameTime));
        GetTimeManager().SetTimeSource(m_FixedTime.get());
    }
    if (!m_Options.inputFile.empty())
    {
        ScriptedInputFile file;
        if (file.Load(m_Options.inputFile))
            m_ScriptedInput.reset(new ScriptedInput(file));
    }
}

void AppController::PrepareRunLoopCallback(void* controller)
{
    static_cast<AppController*>(controller)->PrepareRunLoop();
}

void AppController::DisplayLinkCallback(void* controller)
{
    static_cast<AppController*>(controller)->RepaintDisplayLink();
}

void AppController::PrepareRunLoop()
{
    PlayerLoadFirstLevel();
    GetGfxDevice().ResetFrameStats();
    m_Facts.playerStarted = true;
    m_Facts.runLoopPrepared = true;

    // Deterministic runs take no real time per frame: the timer fires on every
    // turn of the run loop.
    const int interval = FrameIntervalAtStart(GetTargetFrameRate());
    const double seconds = m_FixedTime != nullptr ? 0.0 : interval / kDisplayRefreshRate;
    m_DisplayLink = GetMainRunLoop().AddTimer(seconds, true, &DisplayLinkCallback, this);

    Repaint();
    Repaint();
}

void AppController::RepaintDisplayLink()
{
    RunLoop& runLoop = GetMainRunLoop();
    runLoop.SetTimerPaused(m_DisplayLink, true);
    while (runLoop.RunInMode(kRunLoopSliceSeconds, true) == RunLoop::kRunHandledSource)
    {
    }
    runLoop.SetTimerPaused(m_DisplayLink, false);
    Repaint();
}

void AppController::Repaint()
{
    // Paused (inactive, a movie, quitting): no time, scripts or rendering.
    if (GetPlayerPause() != kPlayerRunning)
        return;
    UpdateInputBeforeFrame();
    RunPlayerFrame();
}

void AppController::UpdateInputBeforeFrame()
{
    if (m_ScriptedInput != nullptr)
    {
        if (InputManager* input = GetInputManagerPtr())
            m_ScriptedInput->ApplyFrame(m_FrameCount, *input);
    }
}

void AppController::RunPlayerFrame()
{
    if (m_FixedTime != nullptr)
        m_FixedTime->AdvanceFrame();
    PlayerLoop(false, true, nullptr);
    ++m_FrameCount;
    AfterFrame();
    InputManager* input = GetInputManagerPtr();
    if ((input != nullptr && input->GetQuitRequested()) || m_FrameCount == m_Options.frameLimit)
        Quit();
}

void AppController::AfterFrame()
{
    if (m_FrameCount != m_Options.screenshotFrame)
        return;
    int width = 0;
    int height = 0;
    GetGLESDrawableSize(&width, &height);
    if (SaveBackBufferAsPNG(m_Options.screenshotPath, width, height))
        ConsolePrintf("Saved frame %d to '%s'\n", m_FrameCount, m_Options.screenshotPath.c_str());
}

void AppController::Quit()
{
    // The host's quits are forced: a script's CancelQuit cannot keep it alive.
    PlayerQuit(true, true);
    TerminateApplication(0);
}

void AppController::ShutdownInput()
{
    if (g_Controller != nullptr)
        g_Controller->m_ScriptedInput.reset();
}
