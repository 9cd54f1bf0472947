// Bindings of OrrexEngine.Application for the levels of the build and their
// loading on the preload manager. Hosts that have not loaded the build
// settings yet answer as a build without levels.
#include "Runtime/Export/core/AsyncOperationExport.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedStrings.h"

#include <string>

namespace
{
bool IsLevelIndexInBuild(int index)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && index >= 0 && index < settings->GetLevelCount();
}
} // namespace

// Index -1 selects by name (a level a loaded bundle carries first), any
// other index by index; the name then only appears in the error.
MonoObject* OrrexEngine_Application_LoadLevelAsync(MonoString* levelName, int index, MonoBoolean additive,
                                                   MonoBoolean mustCompleteNextFrame)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    std::string levelPath, sharedAssetsPath;
    int levelIndex = -1;
    if (!settings->GetLevelAndAssetPaths(ManagedStringToUtf8(levelName), index, &levelPath, &sharedAssetsPath,
                                         &levelIndex))
        return nullptr;
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(
        levelPath, sharedAssetsPath, levelIndex, additive ? kAdditiveLevel : kReplaceLevel, mustCompleteNextFrame);
    return NewManagedAsyncOperation(operation);
}

MonoBoolean OrrexEngine_Application_CanStreamedLevelBeLoaded(int index)
{
    return IsLevelIndexInBuild(index);
}

MonoBoolean OrrexEngine_Application_CanStreamedLevelBeLoadedByName(MonoString* levelName)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr)
        return false;
    const std::string name = ManagedStringToUtf8(levelName);
    return settings->GetLevelIndexByName(name) != -1 || settings->StreamedLevelExists(name);
}

// Every level of the build is on the device in full.
float OrrexEngine_Application_GetStreamProgressForLevel(int index)
{
    return IsLevelIndexInBuild(index) ? 1.0f : 0.0f;
}

void OrrexEngine_Application_DontDestroyOnLoad(MonoObject* target)
{
    if (Object* object = NativeObjectOfWrapper(target))
        KeepObjectAcrossLevelLoads(object);
}
