/*
 * Answers each path query afresh from the installed platform functions. Query turns a missing
 * function into an empty path, and the later steps pass that emptiness on instead of building a
 * relative path such as "Data". The bundle paths are only computed, while the documents and caches
 * paths are also created before they are returned.
 */
#include "Runtime/Core/Utilities/ApplicationPaths.h"

#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/PathNames.h"

namespace
{
// This player keeps its data directly in the folder, without a subfolder
// per application.
const char* const kApplicationSubfolder = "";

// Read without a lock, so it has to be set before other threads start asking.
ApplicationFolders g_Folders;

std::string Query(std::string (*folder)())
{
    return folder != nullptr ? folder() : std::string();
}

std::string CreatedOrEmpty(const std::string& folder)
{
    if (folder.empty())
        return std::string();
    std::string path = AppendPathComponent(folder, kApplicationSubfolder);
    return CreateDirectoryRecursive(path) ? path : std::string();
}
} // namespace

void SetApplicationFolders(const ApplicationFolders& folders)
{
    g_Folders = folders;
}

std::string GetDataFolder()
{
    const std::string contents = Query(g_Folders.contentsPath);
    return contents.empty() ? std::string() : AppendPathComponent(contents, "Data");
}

std::string GetStreamingAssetsPath()
{
    const std::string data = GetDataFolder();
    return data.empty() ? std::string() : AppendPathComponent(data, "Raw");
}

std::string GetPersistentDataPath()
{
    return CreatedOrEmpty(Query(g_Folders.documentsFolder));
}

std::string GetTemporaryCachePath()
{
    return CreatedOrEmpty(Query(g_Folders.cachesFolder));
}
