#pragma once
// CachingManager: the process's download cache. It owns the current cache
// ("Shared") under the cache root (the library folder's "OrrexCache"),
// cleans the temporary folders of downloads left behind, answers the
// scripts' caching calls and keeps the index of every cache folder.
//
// Without a cache root (no library folder) caching is off: every query
// answers "not cached" and nothing is written or deleted.
// Main thread, except the current cache's own calls (DownloadCache.h).

#include "Runtime/Settings/DownloadCache.h"
#include "Runtime/Settings/DownloadCacheInfo.h"

#include <memory>
#include <string>
#include <vector>

const char* const kSharedCacheName = "Shared";
const char* const kCacheTempFolderName = "Temp";
const char* const kCacheLockFileName = "__lock";
// An entry being replaced waits under its name with this suffix until the
// new one is in (a "*.tmp" name, which listings and scans skip).
const char* const kCacheReplacedEntrySuffix = ".replaced.tmp";

// The library folder joined with "OrrexCache"; empty without one.
std::string GetDownloadCacheRoot();

class AsyncCachedOrrexWebStream;

class CachingManager
{
public:
    // Puts back the entries a replacement killed half-way left aside, opens
    // "Shared" (its scan starts), cleans the temporary folders that are not
    // in use and enables caching.
    explicit CachingManager(const std::string& cacheRoot);
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Queues the load of the cached bundle with the preload manager; the
    // caller owns the returned reference. (With the loader, in the player.)
    AsyncCachedOrrexWebStream* LoadCached(const std::string& address, int version);
    bool IsVersionCached(const std::string& address, int version);
    bool MarkAsUsed(const std::string& address, int version);
    void SetNoBackupFlag(const std::string& address, int version);
    void ResetNoBackupFlag(const std::string& address, int version);
    // Deletes cache root / name when it is a direct child of the root (a
    // name without "/" that is not "." or "..") and nothing in it is in use;
    // forgets the cache index then.
    bool DeleteCacheFolder(const std::string& name);
    // cache root / "Temp" / 32 hex digits, made with its parents; "" on failure.
    std::string CreateTempFolder();
    // cache root / current cache / entry name; "" when caching is off.
    std::string GetEntryFolder(const std::string& address, int version) const;
    // The entry "__info" of the address, when valid.
    bool ReadEntryInfo(const std::string& address, int version, CacheEntryInfo* info) const;

    // The index behind the scripts' cache list, built on first use: every
    // cache folder but "Temp" that has not expired (expired ones are deleted).
    const std::vector<std::unique_ptr<DownloadCache>>& GetCacheIndex();

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool IsAvailable() const { return !m_CacheRoot.empty(); }
    const std::string& GetCacheRoot() const { return m_CacheRoot; }
    DownloadCache& GetCurrentCache() { return *m_CurrentCache; }

private:
    void OpenCache(const std::string& name, uint64_t maximumAvailableDiskSpace);
    void CleanTempFolders();
    void RestoreReplacedEntries();
    // Logs once that caching is off; false then.
    bool CheckAvailable() const;

    std::unique_ptr<DownloadCache> m_CurrentCache;
    bool m_Enabled;
    std::vector<std::unique_ptr<DownloadCache>> m_CacheIndex;
    bool m_CacheIndexBuilt;
    std::string m_CacheRoot;
};

// Created on first use over GetDownloadCacheRoot.
CachingManager& GetCachingManager();
// Destroys the manager (a later GetCachingManager makes a new one).
void DestroyCachingManager();
