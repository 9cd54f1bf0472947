#include "Runtime/Player/Player.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/GlobalManagers.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"

namespace
{
// Cache blocks each file reader of the player's persistent manager keeps.
const int kPlayerCacheBlockCount = 8;

// Where the player looked, and why it found nothing there.
std::string DescribeMissingMainData(const std::string& dataFolder, const std::string& applicationFolder)
{
    std::string bundle = PathFromWorkingDirectory(applicationFolder);
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    std::string text = "It looked for '" + AppendPathComponent(PathFromWorkingDirectory(dataFolder), "mainData") + "': ";
    if (!DirectoryExists(bundle))
        return text + "the bundle folder '" + bundle + "' does not exist.";
    if (GetLastPathComponent(bundle) == "Data" && !DirectoryExists(AppendPathComponent(bundle, "Data")))
        return text + "'" + bundle + "' is a bundle's Data folder itself; the bundle is its parent, '" +
               GetParentPath(bundle) + "'.";
    if (!DirectoryExists(PathFromWorkingDirectory(dataFolder)))
        return text + "the bundle folder '" + bundle + "' has no Data folder.";
    return text + "the bundle's Data folder holds no mainData; orrex-data build writes it.";
}
} // namespace

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    if (!FileExists(AppendPathComponent(dataFolder, "mainData")))
    {
        ConsolePrintf("No mainData file was found, quitting player!\n");
        ConsolePrintf("%s\n", DescribeMissingMainData(dataFolder, applicationFolder).c_str());
        return false;
    }

    PersistentManager* persistent = ORREX_NEW(PathNamePersistentManager, kMemSerialization)(kPlayerCacheBlockCount);
    SetBaseDirectory(dataFolder);
    // A relative path would be taken as one inside the data folder.
    const std::string builtinResources =
        PathFromWorkingDirectory(AppendPathComponent(applicationFolder, "Data/orrex default resources"));
    persistent->RemapPathName(kBuiltinResourcesPath, builtinResources);

    if (!InitializeEngine())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    SetIsPlaying(true);

    const std::string message = PreloadGlobalManagers("mainData");
    if (!message.empty())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", message.c_str());
        return false;
    }
    // Without it the shaders, fonts and GUI skin every bundle leans on are
    // missing, and frames would show the clear colour alone.
    if (!FileExists(builtinResources))
    {
        ConsolePrintf("No built-in resources file was found at '%s', quitting player!\n", builtinResources.c_str());
        return false;
    }
    // Its header and object table are read now: a damaged file is named at
    // start, not when a built-in asset is first asked for, which may be
    // never. The run plays on without it, to status 1.
    persistent->GetSerializedFile(kBuiltinResourcesPath);
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const std::string message = PlayerLoadGlobalManagers("mainData");
    if (!message.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: %s\n", message.c_str());
        return false;
    }
    // Each assembly left out was named when it was refused.
    if (PlayerScriptAssembliesFailed())
        return false;
    RunFrameStep(GetFrameSubsystems().createSharedIdentityTransform);
    return true;
}

bool PlayerScriptAssembliesFailed()
{
    MonoManager* mono = GetMonoManagerPtr();
    return mono != nullptr && mono->AssembliesFailed();
}

bool PlayerFoundADamagedFile()
{
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
        return false;
    persistent->NameFilesOfRepairedObjects();
    return persistent->FoundADamagedFile();
}

void PlayerLoadFirstLevel()
{
    ResetLevelState(0);
    RebuildManagerTable(InstanceIDList());
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, kFirstLevel, true);
    GetPreloadManager().RunQueueUntilEmpty();
    operation->Release();
    GetTimeManager().ResetTime();
}
