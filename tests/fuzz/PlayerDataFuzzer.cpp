// libFuzzer target: mutated "mainData" bytes through the player's own
// start-up. Each input becomes the data folder's "mainData"; a fresh
// persistent manager then preloads and loads the global managers and, when
// they are there, reads every object of the file the way the first level's
// load does (a preallocated load on the loading path, then integration and
// the post-load steps), here on one thread so that no poll of the loader's
// wait sets the pace. The engine (classes, messages, graphics stage on the
// recording device, managed runtime) starts once per process; every object
// and the manager go after each input. Built with clang, AddressSanitizer and
// UndefinedBehaviorSanitizer (tests/fuzz/README.md).

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/GlobalManagers.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/ObjectTeardown.h"
#include "Support/TestPaths.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// As the player's persistent manager.
const int kCacheBlockCount = 8;

std::string g_Folder;
std::string g_DataFolder;

void RemoveDataFolder()
{
    unlink(AppendPathComponent(g_DataFolder, "mainData").c_str());
    rmdir(g_DataFolder.c_str());
    rmdir(g_Folder.c_str());
}

bool WriteMainData(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(AppendPathComponent(g_DataFolder, "mainData").c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

void DestroyEverything()
{
    DestroyEveryObject();
    for (int slot = 0; slot < kManagerCount; ++slot)
        SetManagerInTable(slot, nullptr);
    ResetLevelState(-1);
}
} // namespace

// The engine keeps what a run keeps (resource images, the managed runtime's
// heap and domains), so leaks are not looked for here; SerializedFileFuzz
// does.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every rejected input logs; the console would be the bottleneck.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    const char* tmp = std::getenv("TMPDIR");
    g_Folder = std::string(tmp != nullptr ? tmp : "/tmp") + "/orrex-player-data-fuzz-XXXXXX";
    if (mkdtemp(&g_Folder[0]) == nullptr)
        return 1;
    g_DataFolder = AppendPathComponent(g_Folder, "Data");
    if (mkdir(g_DataFolder.c_str(), 0755) != 0)
        return 1;
    std::atexit(&RemoveDataFolder);

    ManagedSearchPaths paths;
    paths.push_back(AppendPathComponent(g_DataFolder, "Managed"));
    paths.push_back(ORREX_MONO_CLASS_LIBRARY_DIR);
    if (!StartManagedRuntime(paths, "/etc", &RegisterBindings))
        return 1;
    static RecordingGfxDevice device;
    SetGfxDevice(&device);
    RegisterAllClasses();
    InitializeEngine();
    SetIsPlaying(true);
    InitializeEngineGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteMainData(data, size))
        return 0;
    PersistentManager* persistent = new PathNamePersistentManager(kCacheBlockCount);
    SetBaseDirectory(g_DataFolder);
    persistent->RemapPathName(kBuiltinResourcesPath, TestPath(ORREX_BUILTIN_RESOURCES_PATH));
    GetDefaultResourceStore().Build();

    if (PreloadGlobalManagers("mainData").empty() && PlayerLoadGlobalManagers("mainData").empty())
    {
        ResetLevelState(0);
        RebuildManagerTable(InstanceIDList());
        vector_labeled<int> localIDs;
        vector_labeled<int> instanceIDs;
        persistent->LoadFileCompletelyThreaded("mainData", localIDs, instanceIDs, -1, true, nullptr);
        persistent->IntegrateAllThreadedObjects();
    }

    DestroyEverything();
    delete persistent;
    return 0;
}
