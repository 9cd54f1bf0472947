#pragma once
// The folders the scripts' path queries report, built on the platform's
// application folders. The platform layer installs those before the engine
// starts (Platform/uikit does it when the application launches); until then
// every query answers the empty path.

#include <string>

// Each answers a folder of the platform; any thread may call them.
struct ApplicationFolders
{
    // The application bundle, which holds "Data".
    std::string (*contentsPath)() = nullptr;
    std::string (*documentsFolder)() = nullptr;
    std::string (*cachesFolder)() = nullptr;
};
// Before the engine starts; the functions are kept.
void SetApplicationFolders(const ApplicationFolders& folders);

// The bundle's "Data" folder.
std::string GetDataFolder();
// GetDataFolder() + "/Raw".
std::string GetStreamingAssetsPath();
// The Documents folder, created when missing; empty when it cannot be.
std::string GetPersistentDataPath();
// The caches folder, created when missing; empty when it cannot be.
std::string GetTemporaryCachePath();
