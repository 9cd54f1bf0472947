/*
 * Looks after the download caches, each a folder below one root, with a DownloadCache object for
 * the one in use. Construction first repairs entries left by an interrupted replacement, then
 * opens the shared cache and clears temporary folders that are not locked. The entry methods go
 * through GetEntryFolder and so see only the current cache, while GetCacheIndex scans the root for
 * the caches there. An empty root turns caching off: lookups fail and the index stays empty.
 */
#include "Runtime/Settings/CachingManager.h"

#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/NoBackupFlag.h"
#include "Runtime/Settings/DownloadCacheInfo.h"
#include "Runtime/Core/Utilities/CrashSafeFileWriter.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <atomic>
#include <cstdio>
#include <dirent.h>

namespace
{
const uint64_t kUnlimitedDiskSpace = 0x7FFFFFFFFFFFFFFFull;

std::unique_ptr<CachingManager>& Manager()
{
    static std::unique_ptr<CachingManager> manager;
    return manager;
}

// Shared by the whole process, so the message is logged once, even if the manager is destroyed and
// made again.
std::atomic<bool> g_OffLogged{false};
} // namespace

std::string GetDownloadCacheRoot()
{
    std::string library = GetLibraryDirectory();
    if (library.empty())
        return std::string();
    return AppendPathComponent(library, "OrrexCache");
}

CachingManager::CachingManager(const std::string& cacheRoot)
    : m_Enabled(false), m_CacheIndexBuilt(false), m_CacheRoot(cacheRoot)
{
    // Comes before OpenCache, so the cache loads with the restored entries in place.
    RestoreReplacedEntries();
    OpenCache(kSharedCacheName, kUnlimitedDiskSpace);
    CleanTempFolders();
    m_Enabled = true;
}

CachingManager::~CachingManager()
{
    // Each DownloadCache was given a pointer to this manager, so they are destroyed here while the
    // manager's members still exist.
    m_CacheIndex.clear();
    m_CurrentCache.reset();
}

bool CachingManager::CheckAvailable() const
{
    if (!m_CacheRoot.empty())
        return true;
    if (!g_OffLogged.exchange(true))
        ErrorString("There is no library folder: downloads are not cached");
    return false;
}

void CachingManager::OpenCache(const std::string& name, uint64_t maximumAvailableDiskSpace)
{
    m_CurrentCache.reset();
    m_CurrentCache.reset(new DownloadCache(m_CacheRoot, name, this));
    if (CheckAvailable() && DirectoryExists(m_CurrentCache->GetFolder()))
        m_CurrentCache->WriteInfo(true);
    m_CurrentCache->SetMaximumAvailableDiskSpace(maximumAvailableDiskSpace);
    m_CurrentCache->Load(name, true);
}

void CachingManager::CleanTempFolders()
{
    if (m_CacheRoot.empty())
        return;
    set_labeled<std::string> children;
    GetDirectoryContents(AppendPathComponent(m_CacheRoot, kCacheTempFolderName), &children);
    for (const std::string& child : children)
    {
        std::string lock = AppendPathComponent(child, kCacheLockFileName);
        // A locked lock file marks a folder still in use; a folder without the file, or with one
        // nobody holds, is left over and goes.
        if (FileExists(lock) && IsFileOrDirectoryLocked(lock))
            continue;
        DeleteFileOrDirectory(child);
    }
}

// A replacement moves the old entry aside, moves the new one in, then
// deletes the old one. Killed between the two moves it leaves only the old
// entry, aside: that goes back. Killed after them it leaves both: the aside
// one goes.
void CachingManager::RestoreReplacedEntries()
{
    if (m_CacheRoot.empty())
        return;
    const std::string suffix = kCacheReplacedEntrySuffix;
    set_labeled<std::string> caches;
    GetDirectoryContents(m_CacheRoot, &caches);
    for (const std::string& cache : caches)
    {
        if (GetLastPathComponent(cache) == kCacheTempFolderName)
            continue;
        // The listing of the cache folder skips the "*.tmp" names looked for.
        DIR* directory = opendir(cache.c_str());
        if (directory == nullptr)
            continue;
        // Collected first and handled after closedir, because renaming or deleting while readdir
        // runs can change what the listing returns.
        std::vector<std::string> aside;
        while (dirent* entry = readdir(directory))
        {
            const std::string name = entry->d_name;
            // The length test keeps out a name that is only the suffix, which would leave an empty
            // entry name.
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                aside.push_back(name);
        }
        closedir(directory);
        for (const std::string& name : aside)
        {
            const std::string from = AppendPathComponent(cache, name);
            const std::string entry = AppendPathComponent(cache, name.substr(0, name.size() - suffix.size()));
            if (DirectoryExists(entry))
                DeleteFileOrDirectory(from);
            else
                std::rename(from.c_str(), entry.c_str());
        }
        SyncFolder(cache);
    }
}

std::string CachingManager::GetEntryFolder(const std::string& address, int version) const
{
    if (m_CacheRoot.empty())
        return std::string();
    return AppendPathComponent(m_CurrentCache->GetFolder(), GetCacheEntryName(address, version));
}

bool CachingManager::ReadEntryInfo(const std::string& address, int version, CacheEntryInfo* info) const
{
    if (!CheckAvailable())
        return false;
    std::string text;
    return ReadCacheText(AppendPathComponent(GetEntryFolder(address, version), kCacheInfoFileName), &text) &&
           ParseCacheEntryInfo(text, info);
}

bool CachingManager::IsVersionCached(const std::string& address, int version)
{
    CacheEntryInfo info;
    // Cached means that the info file reads and parses; the files it lists aren't checked.
    return ReadEntryInfo(address, version, &info);
}

bool CachingManager::MarkAsUsed(const std::string& address, int version)
{
    CacheEntryInfo info;
    if (!ReadEntryInfo(address, version, &info))
        return false;
    std::string folder = GetEntryFolder(address, version);
    // One time value goes to both the info file and the cache object, so the two agree.
    info.lastUsed = DownloadCache::Now();
    WriteCacheTextAtomically(AppendPathComponent(folder, kCacheInfoFileName), FormatCacheEntryInfo(info));
    m_CurrentCache->TouchEntry(folder, info.lastUsed);
    return true;
}

void CachingManager::SetNoBackupFlag(const std::string& address, int version)
{
    CacheEntryInfo info;
    if (!ReadEntryInfo(address, version, &info))
        return;
    std::string folder = GetEntryFolder(address, version);
    for (const std::string& file : info.files)
        ::SetNoBackupFlag(AppendPathComponent(folder, file));
}

void CachingManager::ResetNoBackupFlag(const std::string& address, int version)
{
    CacheEntryInfo info;
    if (!ReadEntryInfo(address, version, &info))
        return;
    std::string folder = GetEntryFolder(address, version);
    for (const std::string& file : info.files)
        ::ResetNoBackupFlag(AppendPathComponent(folder, file));
}

bool CachingManager::DeleteCacheFolder(const std::string& name)
{
    // The name has to be a single folder directly below the root: "..", "a/b" or an empty name
    // would point elsewhere.
    if (!CheckAvailable() || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    std::string folder = AppendPathComponent(m_CacheRoot, name);
    if (!DirectoryExists(folder) || IsFileOrDirectoryLocked(folder))
        return false;
    // Drops the index even if the delete then fails; the next GetCacheIndex scans again. Pointers
    // taken from the earlier list are invalid from here on.
    m_CacheIndex.clear();
    m_CacheIndexBuilt = false;
    return DeleteFileOrDirectory(folder);
}

std::string CachingManager::CreateTempFolder()
{
    if (!CheckAvailable())
        return std::string();
    GUID guid = GenerateGUID();
    // Four 32-bit values at 8 hex digits each make 32 characters, plus the terminating null.
    char name[33];
    std::snprintf(name, sizeof(name), "%08x%08x%08x%08x", guid.data[0], guid.data[1], guid.data[2], guid.data[3]);
    std::string folder = AppendPathComponent(AppendPathComponent(m_CacheRoot, kCacheTempFolderName), name);
    return CreateDirectoryRecursive(folder) ? folder : std::string();
}

const std::vector<std::unique_ptr<DownloadCache>>& CachingManager::GetCacheIndex()
{
    if (m_CacheIndexBuilt || !CheckAvailable())
        return m_CacheIndex;
    // Set before the scan and left set even when nothing is found, so an empty result isn't
    // scanned for again until DeleteCacheFolder resets it.
    m_CacheIndexBuilt = true;
    set_labeled<std::string> children;
    GetDirectoryContents(m_CacheRoot, &children);
    for (const std::string& child : children)
    {
        std::string name = GetLastPathComponent(child);
        if (name == kCacheTempFolderName || !DirectoryExists(child))
            continue;
        std::unique_ptr<DownloadCache> cache(new DownloadCache(m_CacheRoot, name, this));
        cache->Load(name, true);
        // An expiration time equal to now still counts as valid: at time 100, a cache expiring at
        // 100 stays and one expiring at 99 is deleted with its folder.
        if (cache->GetExpirationTime() >= DownloadCache::Now())
        {
            m_CacheIndex.push_back(std::move(cache));
        }
        else
        {
            // The object goes before its folder is deleted.
            cache.reset();
            DeleteFileOrDirectory(child);
        }
    }
    return m_CacheIndex;
}

CachingManager& GetCachingManager()
{
    std::unique_ptr<CachingManager>& manager = Manager();
    // Made on the first call, and again on the first call after DestroyCachingManager, which
    // invalidates references returned earlier.
    if (!manager)
        manager.reset(new CachingManager(GetDownloadCacheRoot()));
    return *manager;
}

void DestroyCachingManager()
{
    Manager().reset();
}
