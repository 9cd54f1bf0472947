/*
 * Turns the serialized level list into level file names and answers which files a level load
 * reads. PostLoad must run first: it fills levelFileNames in step with levels, sorts the class
 * hashes for the binary search and packs the version. GetLevelAndAssetPaths builds on the other
 * lookups, trying a streamed level, then a level of the build by name, and logs an error when
 * neither gives a file.
 */
#include "Runtime/Settings/BuildSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Settings/LevelFileNames.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Runtime/Core/Utilities/StringOperations.h"
#include "Runtime/Core/Utilities/VersionNumber.h"

#include <algorithm>

IMPLEMENT_CLASS(BuildSettings)
IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

namespace
{
// The source file the level-loading error names.
const char* const kPlayerSourceFile = "Runtime/Misc/Player";

bool LessClassID(const BuildSettings::ClassHash& a, const BuildSettings::ClassHash& b)
{
    return a.first < b.first;
}
} // namespace

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , hasRenderTexture(true)
    , hasShadows(true)
    , enableDynamicBatching(true)
    , isDebugBuild(true)
    , m_Version("1.6.0")
    , numericVersion(0)
{
}

BuildSettings::~BuildSettings()
{
}

void BuildSettings::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // An empty list gets one unnamed level, so index 0 has a level file name.
    if (levels.empty())
        levels.push_back(std::string());
    // Rebuilt from nothing, so a second PostLoad doesn't append the names twice.
    levelFileNames.clear();
    for (int i = 0; i < int(levels.size()); ++i)
        levelFileNames.push_back(GetLevelDataFileName(i));
    // lower_bound needs this order. Being stable, the sort leaves entries with the same class ID
    // in file order, and the lookup returns the first of them.
    std::stable_sort(runtimeClassHashes.begin(), runtimeClassHashes.end(), &LessClassID);
    numericVersion = PackVersionNumber(m_Version.c_str());
}

std::string BuildSettings::GetLevelFileName(int index) const
{
    if (index < 0 || index >= int(levelFileNames.size()))
        return std::string();
    return levelFileNames[index];
}

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= int(levels.size()))
        return std::string();
    // Only a '.' inside the last component starts an extension.
    return DeletePathNameExtension(GetLastPathComponent(levels[index]));
}

int BuildSettings::GetLevelIndexByName(const std::string& name) const
{
    // Compares names without folder or extension: for a level "Levels/Intro.lvl", "intro" matches
    // and "Levels/Intro" doesn't.
    for (int i = 0; i < int(levels.size()); ++i)
        if (StrICmp(GetLevelName(i), name) == 0)
            return i;
    return -1;
}

uint32_t BuildSettings::GetRuntimeClassHash(int classID) const
{
    vector_labeled<ClassHash>::const_iterator found = std::lower_bound(
        runtimeClassHashes.begin(), runtimeClassHashes.end(), ClassHash(classID, 0), &LessClassID);
    // lower_bound gives the first ID not below the one asked for. With IDs 1, 4 and 21, asking for
    // 5 lands on 21, so the ID is compared before the hash is returned.
    if (found == runtimeClassHashes.end() || found->first != classID)
        return 0;
    return found->second;
}

bool BuildSettings::StreamedLevelExists(const std::string& name) const
{
    PersistentManager* persistent = GetPersistentManager();
    return persistent != nullptr && persistent->IsExplicitlyLoaded(GetStreamedLevelFileName(name));
}

bool BuildSettings::GetLevelAndAssetPaths(const std::string& name, int index, std::string* levelPath,
                                          std::string* sharedAssetsPath, int* levelIndex) const
{
    levelPath->clear();
    sharedAssetsPath->clear();
    *levelIndex = -1;
    // Only -1 searches by name; with another index the name serves the error message alone. A
    // streamed level leaves levelIndex at -1, as it was not found in the build's list.
    if (index == -1)
    {
        if (StreamedLevelExists(name))
        {
            *levelPath = GetStreamedLevelFileName(name);
            *sharedAssetsPath = GetStreamedLevelSharedAssetsFileName(name);
            return true;
        }
        // A name not found gives -1 again, which makes the file name empty, skips both file checks
        // and ends at the error below.
        index = GetLevelIndexByName(name);
    }

    const std::string file = GetLevelFileName(index);
    // A folder in the level file's place is damage, not a level left out of
    // the build: it is named as such, and the run ends with status 1.
    PersistentManager* persistent = GetPersistentManager();
    if (!file.empty() && persistent != nullptr && persistent->RefuseFolder(file))
        return false;
    if (!file.empty() && FileExists(file))
    {
        *levelPath = file;
        *levelIndex = index;
        *sharedAssetsPath = GetSharedAssetsFileName(index);
        return true;
    }
    // The origin is the log line's own name, not this source file.
    LogMessageString(FormatString("Level '%s' (%d) couldn't be loaded because it has not been added to the build "
                                  "settings.\nTo add a level to the build settings use the menu File->Build Settings...",
                                  name.c_str(), index),
                     0, kPlayerSourceFile, __LINE__, kErrorMode);
    return false;
}

BuildSettings& GetBuildSettings()
{
    return *static_cast<BuildSettings*>(GetManagerFromTable(kBuildSettingsIndex));
}

BuildSettings* GetBuildSettingsPtr()
{
    return static_cast<BuildSettings*>(GetManagerFromTable(kBuildSettingsIndex));
}
