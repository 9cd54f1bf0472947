#include "PlayerBundleHost.h"

#include "Classes/FixedFrameTimeSource.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNames.h"

#include <cstdlib>

namespace
{
const double kFrameTime = 1.0 / 30.0;

FixedFrameTimeSource& Clock()
{
    static FixedFrameTimeSource clock(kFrameTime);
    return clock;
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
    const std::string dataFolder = AppendPathComponent(bundleFolder, "Data");
    const std::string managedFolder = AppendPathComponent(dataFolder, "Managed");
    ManagedSearchPaths paths;
    paths.push_back(managedFolder);
    paths.push_back(ORREX_MONO_CLASS_LIBRARY_DIR);
    // The installed runtime's configuration, as the other test hosts use it:
    // its library maps are what the class libraries need to format numbers.
    if (!StartManagedRuntime(paths, "/etc"))
        return Fail("   mono intialization failed\n");
    if (settings.registerCalls != nullptr)
        settings.registerCalls();
    if (!PlayerInitEngineNoGraphics(dataFolder, bundleFolder))
        return Fail("   engine intialization failed\n");
    // The device lives as long as the process.
    SetGfxDevice(new RecordingGfxDevice());
    if (!PlayerInitEngineGraphics())
        return Fail("   gfx intialization failed\n");

    MonoManager& manager = GetMonoManager();
    vector_labeled<std::string, kMemMono>& names = manager.GetAssemblyNames();
    names.clear();
    names.push_back("OrrexEngine.dll");
    for (const std::string& name : settings.assemblyNames)
        names.push_back(name);
    if (manager.ReloadAssembly(AssemblyMask(names.size(), true)) != MonoManager::kEverythingLoaded)
        return Fail("   the test assemblies did not load\n");

    GetTimeManager().SetTimeSource(&Clock());
    PlayerLoadFirstLevel();
    return true;
}

void PlayBundleFrames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        Clock().AdvanceFrame();
        PlayerLoop(false, true, nullptr);
    }
}
