// Start-up: from didFinishLaunching to the engine's graphics and input.
#include "Classes/AppController.h"

#include "Platform/corelocation/SimulatedLocationSink.h"
#include "Platform/coremotion/SimulatedMotionSink.h"
#include "Platform/gamekit/GameKitSimulation.h"
#include "Platform/iad/AdLines.h"
#include "Platform/uikit/NSBundle.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/ScriptedInput.h"
#include "Platform/uikit/ScriptedInputFile.h"
#include "Platform/uikit/SimulatedScreens.h"
#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/UIView.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/ServiceCalls.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Mono/AssemblyRecord.h"
#include "Runtime/Mono/CompiledAssemblyImages.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"

namespace
{
const double kFirstLevelDelay = 0.1;

// The four start-up failures end the process after their line.
[[noreturn]] void FailStartup(const char* line)
{
    ConsolePrintf("%s", line);
    TerminateApplication(1);
}

void SetAllowedOrientation(ScreenManager& screen, uint32_t bit, bool allowed)
{
    if (ScreenManagerIPhone* iphone = dynamic_cast<ScreenManagerIPhone*>(&screen))
        iphone->SetAllowedOrientation(bit, allowed);
    else
        screen.SetAllowedOrientationBit(bit, allowed);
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

void AppController::StartOrrex()
{
    GetHostState().facts = StartupFactsForSystemVersion(UIDevice::CurrentDevice().GetSystemVersion());
    StartPlayer(NSBundle::MainBundle().GetBundlePath());
    if (UIActivityIndicatorView* indicator = GetHostState().loadingIndicator.get())
        indicator->StartAnimating();
    GetMainRunLoop().PerformAfterDelay(kFirstLevelDelay, &PrepareRunLoopCallback, this);
}

namespace
{
// The bundle's record as far as it reads; a damaged one is named when the
// assemblies load, and its images are then checked by their structure alone.
bool ReadBundleRecord(const std::string& dataFolder, AssemblyRecord* record)
{
    const std::string path = AppendPathComponent(dataFolder, kAssemblyRecordFileName);
    std::string text;
    return FileExists(path) && ReadStringFromFile(&text, path) && ParseAssemblyRecord(text, record);
}

// Every image the runtime may open is looked at first, in every mode (the
// runtime opens one beside an assembly it loads even when it compiles at run
// time), and a refused one ends start-up with its line. Ahead-of-time-only
// mode then needs compiled code for every assembly the bundle brings itself:
// a bundle without any images (one built before they were made) runs
// compiled at run time, as with --jit, and says so; one with some refuses
// to start, as its scripts would fail one by one as they run.
void ChooseCompiledCodeMode(const std::string& dataFolder, const std::string& managedFolder, bool jit)
{
    AssemblyRecord record;
    const bool recorded = ReadBundleRecord(dataFolder, &record);
    const BundleImages images = CheckBundleImages(managedFolder, recorded ? &record : nullptr);
    for (const std::string& refusal : images.refusals)
        ConsolePrintf("%s\n", refusal.c_str());
    if (!images.refusals.empty())
        TerminateApplication(1);
    if (!IsAheadOfTimeOnly())
        return;
    std::string without;
    for (const std::string& name : images.withoutImage)
        without += (without.empty() ? "" : ", ") + name;
    if (jit || images.withImage.empty())
    {
        if (jit)
            ConsolePrintf("Scripts are compiled at run time (--jit); assemblies without a compiled image: %s\n",
                          without.empty() ? "none" : without.c_str());
        else if (!images.withoutImage.empty())
            ConsolePrintf("Scripts are compiled at run time (the bundle has no compiled images; '%s' makes them); "
                          "assemblies without a compiled image: %s\n",
                          kDataBuildCommand, without.c_str());
        SetAheadOfTimeOnly(false);
        SetUseCompiledScriptEntries(false);
        return;
    }
    if (!images.withoutImage.empty())
    {
        ConsolePrintf("The bundle's assemblies %s have no compiled image while its others have; make the images with "
                      "'%s' or play with --jit\n",
                      without.c_str(), kDataBuildCommand);
        TerminateApplication(1);
    }
}
} // namespace

void AppController::StartPlayer(const std::string& bundlePath)
{
    const std::string dataFolder = AppendPathComponent(bundlePath, "Data");
    const std::string managedFolder = AppendPathComponent(dataFolder, "Managed");
    ChooseCompiledCodeMode(dataFolder, managedFolder, m_Options.jit);

    // The class libraries and the runtime's configuration (which maps their
    // native helpers) stay where Debian installs them; on the device they sit
    // in the managed folder itself.
    ManagedSearchPaths paths;
    paths.push_back(managedFolder);
    paths.push_back(ORREX_MONO_CLASS_LIBRARY_DIR);
    if (!StartManagedRuntime(paths, ORREX_MONO_CONFIG_DIR, &RegisterBindings))
        FailStartup("   mono intialization failed\n");

    RegisterAllClasses();
    if (!PlayerInitEngineNoGraphics(dataFolder, bundlePath))
        FailStartup("   engine intialization failed\n");

    ScreenManager* screen = GetScreenManagerPtr();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (screen != nullptr && settings != nullptr)
    {
        SetAllowedOrientation(*screen, kAutorotateToPortrait, settings->allowedAutorotateToPortrait);
        SetAllowedOrientation(*screen, kAutorotateToPortraitUpsideDown, settings->allowedAutorotateToPortraitUpsideDown);
        SetAllowedOrientation(*screen, kAutorotateToLandscapeRight, settings->allowedAutorotateToLandscapeRight);
        SetAllowedOrientation(*screen, kAutorotateToLandscapeLeft, settings->allowedAutorotateToLandscapeLeft);
        screen->RequestOrientation(RequestedOrientationForDefault(settings->defaultScreenOrientation));
    }

    if (!InitializeGfxDevice())
        FailStartup("   gfx device intialization failed\n");
    if (!PlayerInitEngineGraphics())
        FailStartup(PlayerScriptAssembliesFailed() ? "   script assembly loading failed\n" : "   gfx intialization failed\n");
    InitializeInput();

    if (m_Options.fixedFrameTime > 0.0)
    {
        m_FixedTime.reset(new FixedFrameTimeSource(m_Options.fixedFrameTime));
        GetTimeManager().SetTimeSource(m_FixedTime.get());
        UseFrameClockForMovies();
    }
    if (!m_Options.inputFile.empty())
    {
        ScriptedInputFile file;
        if (file.Load(m_Options.inputFile))
        {
            m_ScriptedInput.reset(new ScriptedInput(file));
            m_ScriptedInput->SetMotionSink(SimulatedMotionSink());
            m_ScriptedInput->SetLocationSink(SimulatedLocationSink());
            ScriptedCallSink calls;
            calls.run = [](const ScriptedCall& call) { RunServiceCall(call); };
            m_ScriptedInput->SetCallSink(calls);
            m_ScriptedInput->SetGameKitSink(SimulatedGameKitSink());
            m_ScriptedInput->SetAdSink(SimulatedAdSink());
            m_ScriptedInput->SetScreenSink(SimulatedScreenSink());
        }
    }
}

void AppController::InitializeInput()
{
    SetInputFrameCounter(1);
    ResetTouches();
    ClearAcceleration();
}
