#pragma once
// The folders the scripts' path queries report, built on the platform's
// application folders.

#include <string>

// The bundle's "Data" folder.
std::string GetDataFolder();
// GetDataFolder() + "/Raw".
std::string GetStreamingAssetsPath();
// The Documents folder, created when missing; empty when it cannot be.
std::string GetPersistentDataPath();
// The caches folder, created when missing; empty when it cannot be.
std::string GetTemporaryCachePath();
