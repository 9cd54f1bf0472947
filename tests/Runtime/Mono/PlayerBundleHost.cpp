#include "PlayerBundleHost.h"

#include "Classes/FixedFrameTimeSource.h"
#include "Platform/iad/AdLines.h"
#include "Platform/uikit/Application.h"
#include "Platform/corelocation/SimulatedLocationSink.h"
#include "Platform/gamekit/GameKitSimulation.h"
#include "Platform/coremotion/SimulatedMotionSink.h"
#include "Platform/posix/SystemInfo.h"
#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/ScriptedInput.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/SimulatedScreens.h"
#include "Platform/uikit/UIView.h"
#include "Platform/urlloading/URLLoadingSettings.h"
#include "PlatformDependent/iPhonePlayer/GameCenter.h"
#include "PlatformDependent/NativeKit/NativeKit.h"
#include "PlatformDependent/iPhonePlayer/PluginMessages.h"
#include "PlatformDependent/iPhonePlayer/ReceivedNotifications.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNotifications.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneGyroscope.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/ApplicationPaths.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "tests/Runtime/GfxDevice/SurfaceRecordingGfxDevice.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
// Set from the settings before the clock is first used.
double g_FrameTime = 1.0 / 30.0;

FixedFrameTimeSource& Clock()
{
    static FixedFrameTimeSource clock(g_FrameTime);
    return clock;
}

// The bundle is the application's contents; the sandbox (Documents, Caches,
// the preferences) is a folder of the run's own under the temporary folder,
// removed at exit.
std::string g_BundleFolder;
std::string g_SandboxFolder;

std::string BundleContents()
{
    return g_BundleFolder;
}

void RemoveSandbox()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_SandboxFolder, ignored);
}

bool InstallBundleFolders(const std::string& bundleFolder)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orrex-bundle-XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr)
        return false;
    g_BundleFolder = bundleFolder;
    g_SandboxFolder = pattern;
    atexit(&RemoveSandbox);
    SetSandboxRoot(g_SandboxFolder);
    ApplicationFolders folders;
    folders.contentsPath = &BundleContents;
    folders.documentsFolder = &GetDocumentsFolder;
    folders.cachesFolder = &GetCachesFolder;
    SetApplicationFolders(folders);
    return true;
}

// The view touches reach, in place of the player's GL view: it hands them to
// the touch table the same way.
class TouchTableView : public UIView
{
public:
    TouchTableView() : UIView(CGRect()) {}
    void TouchesBegan(const UITouchSet& touches, const UIEvent& event) override { UpdateTouches(touches, event.allTouches); }
    void TouchesMoved(const UITouchSet& touches, const UIEvent& event) override { UpdateTouches(touches, event.allTouches); }
    void TouchesEnded(const UITouchSet& touches, const UIEvent& event) override { UpdateTouches(touches, event.allTouches); }
    void TouchesCancelled(const UITouchSet& touches, const UIEvent& event) override
    {
        UpdateTouches(touches, event.allTouches);
    }
};

std::unique_ptr<TouchTableView> g_TouchView;
std::unique_ptr<ScriptedInput> g_ScriptedInput;
int g_PlayedFrames = 0;

void InstallDevice(const std::string& profile)
{
    SimulatedDevice device;
    std::string error;
    if (!profile.empty() && !LoadSimulatedDevice(profile, &device, &error))
        ConsolePrintf("%s; the default phone stands in\n", error.c_str());
    SetSimulatedDevice(device);
    // The profile's "gameKit", as the player's host installs it.
    InstallSimulatedGameKit(device);
    EnableNativeKit(true);
    for (const std::string& certificate : device.trustedCertificates)
        AddTrustedCAFile(certificate);
}

// What the player's application delegate does with notifications and the
// push service's answers; the host's launch is not simulated.
class BundleHostDelegate : public ApplicationDelegate
{
public:
    bool DidFinishLaunching(int, char**, const ApplicationLaunchOptions&) override { return true; }
    void DidReceiveLocalNotification(const UILocalNotification& notification) override
    {
        AddReceivedLocalNotification(notification);
    }
    void DidReceiveRemoteNotification(const PropertyListValue& payload) override
    {
        AddReceivedRemoteNotification(payload);
    }
    void DidRegisterForRemoteNotifications(const std::vector<uint8_t>& deviceToken) override
    {
        SetDeviceToken(deviceToken);
    }
    void DidFailToRegisterForRemoteNotifications(const NSError& error) override { SetRegistrationError(error); }
};

void InstallInput(const std::string& inputFile)
{
    static BundleHostDelegate delegate;
    if (UIApplication::SharedApplication().GetDelegate() == nullptr)
        UIApplication::SharedApplication().SetDelegate(&delegate);
    SetInputFrameCounter(1);
    ResetTouches();
    ClearAcceleration();
    RegisterAccelerometer();
    g_TouchView.reset(new TouchTableView());
    if (inputFile.empty())
        return;
    ScriptedInputFile file;
    if (!file.Load(inputFile))
        return;
    g_ScriptedInput.reset(new ScriptedInput(std::move(file)));
    g_ScriptedInput->SetTouchView(g_TouchView.get());
    g_ScriptedInput->SetMotionSink(SimulatedMotionSink());
    g_ScriptedInput->SetLocationSink(SimulatedLocationSink());
    g_ScriptedInput->SetScreenSink(SimulatedScreenSink());
    g_ScriptedInput->SetAdSink(SimulatedAdSink());
}

// The frame's system events through the main run loop, then what the
// player's frame driver does before the player loop.
void UpdateInputBeforeFrame(int frame)
{
    if (g_ScriptedInput != nullptr)
        g_ScriptedInput->PostSystemEvents(frame);
    // What is pending (system events, the downloads' connection callbacks),
    // as the player's frame driver serves it before each frame.
    RunLoop& runLoop = GetMainRunLoop();
    while (runLoop.RunInMode(0.001, true) == RunLoop::kRunHandledSource)
    {
    }
    PollMotion();
    if (g_ScriptedInput != nullptr)
    {
        if (InputManager* input = GetInputManagerPtr())
            g_ScriptedInput->ApplyFrame(frame, *input);
    }
    EndTouchFrame();
}

// On the device a frame lasts a display refresh, in which the loading thread
// reads on. These frames take no real time, so after each one the loading
// thread gets until it has handed the main thread work (an object read
// whole to integrate, a finish, a callback) or has nothing left to do; a
// level load then moves on every frame. The limit only keeps a hung load from hanging
// the run.
const double kLoadingStepLimitSeconds = 30.0;
const double kLoadingStepPollSeconds = 0.001;

void WaitForLoadingStep()
{
    PreloadManager* preload = GetPreloadManagerPtr();
    if (preload == nullptr)
        return;
    const double start = GetTimeSinceStartup();
    while (preload->IsLoading() && !preload->IsWaitingForMainThread())
    {
        PersistentManager* persistent = GetPersistentManager();
        if ((persistent != nullptr && persistent->HasIntegrationReady()) ||
            GetTimeSinceStartup() - start > kLoadingStepLimitSeconds)
            return;
        Thread::Sleep(kLoadingStepPollSeconds);
    }
}

bool Fail(const char* line)
{
    ConsolePrintf("%s", line);
    return false;
}
} // namespace

bool StartPlayerBundle(const PlayerBundleSettings& settings)
{
    // The engine resolves its paths against the data folder: make it absolute.
    char* resolved = realpath(settings.bundleFolder.c_str(), nullptr);
    if (resolved == nullptr)
        return Fail("   the bundle folder does not exist\n");
    const std::string bundleFolder = resolved;
    free(resolved);
    if (!InstallBundleFolders(bundleFolder))
        return Fail("   no temporary folder for the application's documents\n");
    const std::string dataFolder = AppendPathComponent(bundleFolder, "Data");
    const std::string managedFolder = AppendPathComponent(dataFolder, "Managed");
    ManagedSearchPaths paths;
    paths.push_back(managedFolder);
    paths.push_back(ORREX_MONO_CLASS_LIBRARY_DIR);
    // The installed runtime's configuration, as the other test hosts use it:
    // its library maps are what the class libraries need to format numbers.
    InstallDevice(settings.deviceProfile);
    // The packs' native entry points, by name, as the player registers them.
    RegisterNativeKitEntryPoints();
    RegisterPluginMessageEntryPoints();
    if (!StartManagedRuntime(paths, "/etc", &RegisterBindings))
        return Fail("   mono intialization failed\n");
    if (settings.registerCalls != nullptr)
        settings.registerCalls();
    // The platform's screen manager, over the default simulated phone.
    GetEngineServices().createScreenManager = &CreateScreenManagerIPhone;
    // Native plug-ins' messages reach scripts once a frame, as in the player.
    InitializePluginMessages();
    GetFrameSubsystems().processPluginMessages = &ProcessPluginMessages;
    // Scripts' downloads, as the player's host installs them.
    GetEngineServices().createPlatformWWW = &CreateIPhoneWWW;
    // Queued Game Center answers reach scripts one a frame, as in the player.
    GetFrameSubsystems().deliverGameCenterResult = &DeliverGameCenterResult;
    // Read when the audio manager starts the sound system, as it loads.
    GetAudioOutputOptions().wavFile = settings.audioOutFile;
    GetAudioOutputOptions().microphoneFile = settings.microphoneFile;
    GetAudioOutputOptions().stepped = !settings.audioOutFile.empty() || !settings.microphoneFile.empty();
    RegisterAllClasses();
    if (!PlayerInitEngineNoGraphics(dataFolder, bundleFolder))
        return Fail("   engine intialization failed\n");
    // The device lives as long as the process. The default one's render
    // surfaces are records, so render textures work once the caps allow them.
    GfxDevice* gfxDevice = settings.createDevice != nullptr ? settings.createDevice() : new SurfaceRecordingGfxDevice();
    if (gfxDevice == nullptr)
        return Fail("   no graphics device\n");
    SetGfxDevice(gfxDevice);
    if (!PlayerInitEngineGraphics())
        return Fail(PlayerScriptAssembliesFailed() ? "   script assembly loading failed\n" : "   gfx intialization failed\n");

    MonoManager& manager = GetMonoManager();
    vector_labeled<std::string, kMemMono>& names = manager.GetAssemblyNames();
    names.clear();
    names.push_back("OrrexEngine.dll");
    for (const std::string& name : settings.assemblyNames)
        names.push_back(name);
    if (manager.ReloadAssembly(AssemblyMask(names.size(), true)) != MonoManager::kEverythingLoaded)
        return Fail("   the test assemblies did not load\n");

    const SimulatedDevice& device = GetSimulatedDevice();
    const int screenWidth = int(device.screenWidth * device.screenScale);
    const int screenHeight = int(device.screenHeight * device.screenScale);
    SetScreenSize(screenWidth, screenHeight);
    // As the player's host does once it has its drawable, so that cameras
    // map screen points as they do there.
    if (RenderManager* render = GetRenderManagerPtr())
        render->SetWindowRect(Rectf(0.0f, 0.0f, float(screenWidth), float(screenHeight)));
    g_FrameTime = settings.frameTime;
    GetTimeManager().SetTimeSource(&Clock());
    InstallInput(settings.inputFile);
    PlayerLoadFirstLevel();
    return true;
}

void PlayBundleFrames(int count, double* playerLoopSeconds)
{
    for (int i = 0; i < count; ++i)
    {
        UpdateInputBeforeFrame(g_PlayedFrames++);
        Clock().AdvanceFrame();
        const double start = playerLoopSeconds != nullptr ? GetTimeSinceStartup() : 0.0;
        PlayerLoop(false, true, nullptr);
        if (playerLoopSeconds != nullptr)
            *playerLoopSeconds += GetTimeSinceStartup() - start;
        WaitForLoadingStep();
    }
}

int GetPlayedBundleFrames()
{
    return g_PlayedFrames;
}
