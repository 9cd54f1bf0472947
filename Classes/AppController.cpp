#include "Classes/AppController.h"

#include "Classes/CreateGfxDeviceForHost.h"
#include "Classes/CreateWindowAndContext.h"
#include "Classes/OrrexViewController.h"
#include "Classes/iPhone_GlesSupport.h"
#include "Platform/gles/CADisplayLink.h"
#include "Platform/gles/GLESContext.h"
#include "Platform/gamekit/GameKitSimulation.h"
#include "Platform/gles/HostDeviceFacts.h"
#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/NSBundle.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/urlloading/URLLoadingSettings.h"
#include "Platform/uikit/ScriptedInput.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "PlatformDependent/NativeKit/NativeKit.h"
#include "Platform/uikit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/GameCenter.h"
#include "PlatformDependent/iPhonePlayer/PluginMessages.h"
#include "PlatformDependent/iPhonePlayer/ReceivedNotifications.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Export/core/ScriptRandomSeed.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/CaptureScreenshot.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerQuit.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
// The device the host stands for, from the --device profile or the default
// phone; the device facts follow it.
void ApplySimulatedDevice(const std::string& path)
{
    SimulatedDevice device;
    std::string error;
    if (!path.empty() && !LoadSimulatedDevice(path, &device, &error))
        ErrorString(error + "; the default phone is used");
    SetSimulatedDevice(device);
    for (const std::string& certificate : device.trustedCertificates)
        AddTrustedCAFile(certificate);
    InstallSimulatedGameKit(device);
    EnableNativeKit(true);
    HostDeviceFacts facts;
    facts.systemVersion = device.systemVersion.c_str();
    SetHostDeviceFacts(facts);
}

void RunHostPlayerFrame()
{
    if (AppController* controller = GetHostState().controller)
        controller->RunPlayerFrame();
}
} // namespace

void QuitPlayer()
{
    PlayerQuit(true, true);
}

void OpenURL(const char* url)
{
    UIApplication::SharedApplication().OpenURL(url != nullptr ? url : "");
}

AppController::AppController(const PlayerOptions& options)
    : m_Options(options), m_RepaintCount(0), m_AccelerometerCountdown(kForcedAccelerometerRegistrationFrames)
{
    HostState& host = GetHostState();
    host.controller = this;
    host.runPlayerFrame = &RunHostPlayerFrame;
    ApplySimulatedDevice(options.deviceFile);
    if (!options.frameTimesFile.empty())
        m_FrameTimes.Open(options.frameTimesFile);
    if (options.seeded)
        SeedScriptRandom(uint32_t(options.seed));
    RegisterMovieViewControllerClasses();
    NSBundle::MainBundle().SetBundlePath(options.bundlePath);
    // Each bundle keeps its own preferences and documents.
    SetApplicationIdentifier(NSBundle::MainBundle().GetBundleIdentifier());

    GLESContextSettings context = GetGLESContextSettings();
    context.display = options.windowed ? "" : nullptr;
    context.forceAPI1 = options.gles1;
    SetGLESContextSettings(context);
    // Deterministic runs take no real time per frame: the display link fires
    // on every turn of the run loop, and a load takes the same frames
    // whatever the loading thread's speed.
    if (options.fixedFrameTime > 0.0)
    {
        CADisplayLink::SetRefreshPeriod(0.0);
        SetPreloadCompletesEachFrame(true);
    }
    // A fixed frame time mixes exactly the audio the game clock has reached,
    // so runs repeat sample for sample.
    GetAudioOutputOptions().wavFile = options.audioOutFile;
    GetAudioOutputOptions().microphoneFile = options.microphoneFile;
    GetAudioOutputOptions().stepped = options.fixedFrameTime > 0.0;

    // The presentation takes a script's screenshot just before it presents.
    SetPendingScreenshotHooks(PendingScreenshotHooks{&IsScreenshotRequested, &PerformPendingScreenshot});
    SetTargetFrameRateListener(&TargetFrameRateChanged);
    EngineServices& services = GetEngineServices();
    services.shutdownInput = &ShutdownHostInput;
    services.hideKeyboard = &CloseKeyboardIfOpen;
    services.createScreenManager = &CreateScreenManagerIPhone;
    services.createPlatformWWW = &CreateIPhoneWWW;
    InitializePluginMessages();
    GetFrameSubsystems().processPluginMessages = &ProcessPluginMessages;
    GetFrameSubsystems().deliverGameCenterResult = &DeliverGameCenterResult;
    RegisterHostGfxDevice();
}

AppController::~AppController()
{
    if (m_RenderThread != nullptr)
    {
        // The render thread may be waiting for a Repaint: serve the run loop
        // until it has seen the request to stop.
        m_StopRendering = true;
        while (m_RenderThread->IsRunning())
            GetMainRunLoop().RunInMode(0.001, false);
        m_RenderThread->WaitForExit();
    }
    m_DisplayLink.reset();
    // The device goes before the context it drew with.
    CleanupGfxDevice();
    ReleaseWindowAndContext();
    UnregisterHostGfxDevice();
    EngineServices& services = GetEngineServices();
    services.shutdownInput = nullptr;
    services.hideKeyboard = nullptr;
    services.createScreenManager = nullptr;
    services.createPlatformWWW = nullptr;
    GetFrameSubsystems().processPluginMessages = nullptr;
    GetFrameSubsystems().deliverGameCenterResult = nullptr;
    SetTargetFrameRateListener(nullptr);
    GetHostState().controller = nullptr;
    GetHostState().runPlayerFrame = nullptr;
}

bool AppController::DidFinishLaunching(int, char**, const ApplicationLaunchOptions& options)
{
    ConsolePrintf("-> applicationDidFinishLaunching()\n");
    if (options.localNotification != nullptr)
        AddReceivedLocalNotification(*options.localNotification);
    if (options.remoteNotification.has_value())
        AddReceivedRemoteNotification(*options.remoteNotification);
    UIDevice& device = UIDevice::CurrentDevice();
    if (!device.IsGeneratingDeviceOrientationNotifications())
        device.BeginGeneratingDeviceOrientationNotifications();
    StartOrrex();
    return false;
}

void AppController::DidEnterBackground()
{
    ConsolePrintf("-> applicationDidEnterBackground()\n");
}

void AppController::WillEnterForeground()
{
    ConsolePrintf("-> applicationWillEnterForeground()\n");
}

void AppController::WillResignActive()
{
    ConsolePrintf("-> applicationWillResignActive()\n");
    PauseHost(true);
    GetHostState().applicationInactive = true;
}

void AppController::DidBecomeActive()
{
    ConsolePrintf("-> applicationDidBecomeActive()\n");
    HostState& host = GetHostState();
    if (host.applicationInactive)
        PauseHost(false);
    host.applicationInactive = false;
}

void AppController::DidReceiveMemoryWarning()
{
    ConsolePrintf("WARNING -> applicationDidReceiveMemoryWarning()\n");
}

void AppController::WillTerminate()
{
    ConsolePrintf("-> applicationWillTerminate()\n");
    Quit();
}

void AppController::DidReceiveLocalNotification(const UILocalNotification& notification)
{
    AddReceivedLocalNotification(notification);
}

void AppController::DidReceiveRemoteNotification(const PropertyListValue& payload)
{
    AddReceivedRemoteNotification(payload);
}

void AppController::DidRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken)
{
    SetDeviceToken(deviceToken);
}

void AppController::DidFailToRegisterForRemoteNotifications(const NSError& error)
{
    SetRegistrationError(error);
}

uint32_t AppController::SupportedInterfaceOrientationsForWindow(UIWindow*)
{
    return 30;
}

void AppController::Quit()
{
    // GameKit's completions may call scripts from their thread: they finish
    // before the managed runtime goes.
    WaitForGameKitCompletions();
    // A damaged file of the bundle was named when it was refused; the run
    // played on without it, as on the device, and its status tells the checks.
    const bool damagedData = PlayerFoundADamagedFile() || NSBundle::MainBundle().FoundADamagedFile();
    // The host's quits are forced: a script's CancelQuit cannot keep it alive.
    QuitPlayer();
    // The player's quit closed the sound kit, which completed the mix file.
    const bool frameTimesFailed = !m_Options.frameTimesFile.empty() && !m_FrameTimes.Close();
    const bool outputFailed = m_AheadOfTimeFailed || m_ScreenshotFailed || frameTimesFailed ||
                              (!m_Options.audioOutFile.empty() && AudioOutputFileFailed());
    TerminateApplication(outputFailed || damagedData ? 1 : 0);
}

void AppController::ShutdownHostInput()
{
    ShutdownInput();
    if (AppController* controller = GetHostState().controller)
        controller->m_ScriptedInput.reset();
}
