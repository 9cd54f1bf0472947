/*
 * Builds the paths of the bundle folder and of the current identifier's Documents, Library and
 * Caches folders, and hands three of these queries to the engine as function pointers. The root
 * and the identifier are the only state kept, both behind one mutex. Paths are put together afresh
 * from them on every call, so a changed root or identifier shows in the next query. No function
 * here calls another that takes the mutex while it holds it itself.
 */
#include "Platform/uikit/ApplicationFolders.h"

#include "Platform/uikit/BundleIdentifier.h"

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/ApplicationPaths.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace
{
const char* const kBundleFolderName = "Orrex.app";

Mutex& RootMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

std::string& RootStorage()
{
    static std::string s_Root;
    return s_Root;
}

std::string& IdentifierStorage()
{
    static std::string s_Identifier = kPlayerBundleIdentifier;
    return s_Identifier;
}

// The folder that holds the application's Documents and Library.
std::string ApplicationSandbox()
{
    // Two separate locked reads, one for the identifier and one for the root, so a change made
    // between them could mix old and new; both are set before other threads query.
    const std::string identifier = GetApplicationIdentifier();
    if (identifier == kPlayerBundleIdentifier)
        return GetSandboxRoot();
    return AppendPathComponent(AppendPathComponent(GetSandboxRoot(), "Applications"), identifier);
}

std::string HomeFolder()
{
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return home;
    passwd entry;
    passwd* result = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &result) == 0 && result != nullptr)
        return result->pw_dir;
    return "/tmp";
}

std::string CurrentFolder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof(buffer)) != nullptr ? std::string(buffer) : std::string("/");
}

std::string NormalizeRoot(const std::string& root)
{
    std::string path = root;
    if (path == "~" || path.compare(0, 2, "~/") == 0)
        path = HomeFolder() + path.substr(1);
    // "~" or "~/" was expanded above, so "~/games/" with the home "/home/me" ends as
    // "/home/me/games". A name such as "~bob" is not expanded and counts as relative to the
    // current directory. The loop below keeps the last character, so "/" stays "/".
    if (!IsAbsolutePath(path))
        path = AppendPathComponent(CurrentFolder(), path);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

std::string GetDefaultSandboxRoot()
{
    // A relative XDG_DATA_HOME is ignored, like an unset one.
    const char* dataHome = getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return AppendPathComponent(dataHome, "orrex");
    return AppendPathComponent(HomeFolder(), ".local/share/orrex");
}

void SetSandboxRoot(const std::string& root)
{
    std::string normalized = root.empty() ? GetDefaultSandboxRoot() : NormalizeRoot(root);
    {
        MutexAutoLock lock(RootMutex());
        RootStorage() = normalized;
    }
    InstallApplicationFolders();
}

std::string GetSandboxRoot()
{
    MutexAutoLock lock(RootMutex());
    // The default is worked out at the first query and then kept, so later changes to the
    // environment do not move the root.
    if (RootStorage().empty())
        RootStorage() = GetDefaultSandboxRoot();
    return RootStorage();
}

void SetApplicationIdentifier(const std::string& identifier)
{
    MutexAutoLock lock(RootMutex());
    IdentifierStorage() = identifier.empty() ? std::string(kPlayerBundleIdentifier) : identifier;
}

std::string GetApplicationIdentifier()
{
    MutexAutoLock lock(RootMutex());
    return IdentifierStorage();
}

std::string GetApplicationContentsPath()
{
    return AppendPathComponent(GetSandboxRoot(), kBundleFolderName);
}

std::string GetDocumentsFolder()
{
    return AppendPathComponent(ApplicationSandbox(), "Documents");
}

std::string GetLibraryDirectory()
{
    return AppendPathComponent(ApplicationSandbox(), "Library");
}

std::string GetCachesFolder()
{
    return AppendPathComponent(GetLibraryDirectory(), "Caches");
}

void InstallApplicationFolders()
{
    ApplicationFolders folders;
    folders.contentsPath = &GetApplicationContentsPath;
    folders.documentsFolder = &GetDocumentsFolder;
    folders.cachesFolder = &GetCachesFolder;
    SetApplicationFolders(folders);
}
