/*
 * Builds the folder paths of the application. The data folder and the streaming assets folder
 * inside it are only joined as text, while the persistent and cache folders are also created on
 * request and come back as an empty string on failure.
 */
#include "Runtime/Utilities/ApplicationPaths.h"

#include "Platform/uikit/ApplicationFolders.h"
#include "Runtime/Utilities/Directories.h"
#include "Runtime/Utilities/PathNames.h"

namespace
{
// This player keeps its data directly in the folder, without a subfolder
// per application.
const char* const kApplicationSubfolder = "";

// Nothing is remembered between calls, so creation is tried each time.
std::string CreatedOrEmpty(const std::string& folder)
{
    std::string path = AppendPathComponent(folder, kApplicationSubfolder);
    return CreateDirectoryRecursive(path) ? path : std::string();
}
} // namespace

std::string GetDataFolder()
{
    return AppendPathComponent(GetApplicationContentsPath(), "Data");
}

std::string GetStreamingAssetsPath()
{
    return AppendPathComponent(GetDataFolder(), "Raw");
}

std::string GetPersistentDataPath()
{
    return CreatedOrEmpty(GetDocumentsFolder());
}

std::string GetTemporaryCachePath()
{
    return CreatedOrEmpty(GetCachesFolder());
}
