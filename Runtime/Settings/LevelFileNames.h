#pragma once
// Names of the player's data files, relative to the data folder. Level 0 and
// the project's settings are in "mainData"; level i >= 1 is in "level%d" for
// i - 1; the assets level i shares are in "sharedassets%d.assets" for i. A
// level streamed in as an asset bundle is named after the level.

#include <string>

extern const char* const kMainDataFileName; // "mainData"

std::string GetLevelDataFileName(int levelIndex);
std::string GetSharedAssetsFileName(int levelIndex);
// "BuildPlayer-<name>"
std::string GetStreamedLevelFileName(const std::string& levelName);
// "BuildPlayer-<name>.sharedAssets"
std::string GetStreamedLevelSharedAssetsFileName(const std::string& levelName);
