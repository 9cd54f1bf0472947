/*
 * Builds data file names by plain formatting; only level 0 has a fixed name, and no index is
 * range-checked.
 */
#include "Runtime/Settings/LevelFileNames.h"

#include "Runtime/Core/Utilities/StringOperations.h"

const char* const kMainDataFileName = "mainData";

std::string GetLevelDataFileName(int levelIndex)
{
    if (levelIndex == 0)
        return kMainDataFileName;
    // Level 1 gives "level0", while its shared assets keep the unshifted index,
    // "sharedassets1.assets".
    return FormatString("level%d", levelIndex - 1);
}

std::string GetSharedAssetsFileName(int levelIndex)
{
    return FormatString("sharedassets%d.assets", levelIndex);
}

std::string GetStreamedLevelFileName(const std::string& levelName)
{
    return FormatString("BuildPlayer-%s", levelName.c_str());
}

std::string GetStreamedLevelSharedAssetsFileName(const std::string& levelName)
{
    return FormatString("BuildPlayer-%s.sharedAssets", levelName.c_str());
}
