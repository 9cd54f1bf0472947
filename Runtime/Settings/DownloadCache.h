#pragma once
// DownloadCache: one cache folder (cache root / name) of downloaded bundles.
// Entries are sub-folders named by GetCacheEntryName, each with its entry
// "__info"; the cache's own "__info" holds its expiration time. A scan
// thread adds up the entries at load, so start-up does not wait for the disk;
// until it ends IsReady is false.
//
// Threads: the scan thread, the web streams' processing threads (MakeRoom,
// AddEntry), the loading thread (TouchEntry) and the main thread all use a
// cache; the mutex guards space used and the entries.

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CachingManager;

// 150 days in seconds: the default and the largest expiration delay.
const int kMaxCacheExpirationDelay = 12960000;

class DownloadCache
{
public:
    struct Entry
    {
        std::string path;
        uint32_t size;
        int lastUsed;
        bool operator<(const Entry& other) const { return lastUsed < other.lastUsed; }
    };

    // manager (may be null) forgets its cache index when this cache deletes
    // its folder. cacheRoot empty: no folder is ever touched.
    DownloadCache(const std::string& cacheRoot, const std::string& name, CachingManager* manager);
    // Stops a running scan and waits for it.
    ~DownloadCache();
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    // Takes the expiration time from the cache "__info" when it is valid;
    // with scan, rebuilds the entries on the scan thread.
    void Load(const std::string& name, bool scan);
    // An entry whose last use is older than now - expiration delay is
    // deleted instead.
    void AddEntry(const std::string& entryFolder, uint32_t size);
    void TouchEntry(const std::string& entryFolder, int time);
    // Deletes the least recently used entries not in use until bytes fit.
    bool MakeRoom(uint64_t bytes);
    // Writes the cache "__info" when the folder exists; refresh moves the
    // expiration to now + delay first.
    void WriteInfo(bool refresh);
    // Deletes the whole folder when nothing in it is in use.
    bool Clean();
    // Above kMaxCacheExpirationDelay, and below 0, is an error and clamped.
    void SetExpirationDelay(int seconds);

    const std::string& GetName() const { return m_Name; }
    std::string GetFolder() const;
    int GetExpirationTime() const { return m_ExpirationTime; }
    int GetExpirationDelay() const { return m_ExpirationDelay; }
    uint64_t GetSpaceUsed();
    uint64_t GetMaximumAvailableDiskSpace() const { return m_MaximumAvailableDiskSpace; }
    void SetMaximumAvailableDiskSpace(uint64_t bytes) { m_MaximumAvailableDiskSpace = bytes; }
    // Maximum - used; 0 when used is above the maximum.
    uint64_t GetFreeSpace();
    bool IsReady() const { return m_Ready.load(); }
    // Oldest first.
    std::vector<Entry> GetEntries();

    // Seconds since 1970.
    static int Now();

    // Tests only: called on the scan thread before it reads the folder, so
    // that a test can hold a cache not ready. Null (the default) calls nothing.
    typedef void (*ScanGate)();
    static void SetScanGateForTests(ScanGate gate);

private:
    static void* ScanThreadEntry(void* cache);
    void Scan();
    void WriteInfoLocked(bool refresh);
    uint64_t FreeSpaceLocked() const;
    void StopScan();

    std::string m_Name;
    int m_ExpirationTime;
    uint64_t m_SpaceUsed;
    uint64_t m_MaximumAvailableDiskSpace;
    int m_ExpirationDelay;
    Thread m_ScanThread;
    Mutex m_Mutex;
    std::atomic<bool> m_Ready;
    std::multiset<Entry> m_Entries;
    std::string m_CacheRoot;
    CachingManager* m_Manager;
};
