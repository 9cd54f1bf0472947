/*
 * Tracks the bundles in one cache folder and frees disk space on request. Load settles the
 * expiration time and can start the scan thread, which measures sub-folders and hands them to
 * AddEntry, where expired ones are deleted instead of recorded. Entries are ordered by last use,
 * so MakeRoom evicts from the front and the cache's info file takes its oldest time from there.
 * Nothing may wait for the scan thread while holding m_Mutex, because the scan takes that mutex
 * too.
 */
#include "Runtime/Settings/DownloadCache.h"

#include "Runtime/Settings/CachingManager.h"
#include "Runtime/Settings/DownloadCacheInfo.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <ctime>
#include <sys/stat.h>

namespace
{
std::atomic<DownloadCache::ScanGate> g_ScanGate{nullptr};

// Every file below path, counted recursively; links are not followed.
uint64_t FolderSize(const std::string& path)
{
    struct stat info;
    // lstat describes a link itself, which is neither directory nor regular file, so a link adds 0
    // and a cycle of links cannot make the recursion endless.
    if (lstat(path.c_str(), &info) != 0)
        return 0;
    if (!S_ISDIR(info.st_mode))
        return S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
    set_labeled<std::string> children;
    if (!GetDirectoryContents(path, &children))
        return 0;
    uint64_t total = 0;
    for (const std::string& child : children)
        total += FolderSize(child);
    return total;
}
} // namespace

void DownloadCache::SetScanGateForTests(ScanGate gate)
{
    g_ScanGate.store(gate);
}

int DownloadCache::Now()
{
    return static_cast<int>(std::time(nullptr));
}

DownloadCache::DownloadCache(const std::string& cacheRoot, const std::string& name, CachingManager* manager)
    : m_Name(name), m_ExpirationTime(2147483647), m_SpaceUsed(0), m_MaximumAvailableDiskSpace(0),
      m_ExpirationDelay(kMaxCacheExpirationDelay), m_Ready(false), m_CacheRoot(cacheRoot), m_Manager(manager)
{
    m_ScanThread.SetName("DownloadCacheScan");
}

DownloadCache::~DownloadCache()
{
    // Scan checks this flag between children, so setting it ends the loop early; the wait must
    // follow because the scan thread uses this object's members.
    m_Ready = true;
    StopScan();
}

void DownloadCache::StopScan()
{
    m_ScanThread.WaitForExit(true);
}

std::string DownloadCache::GetFolder() const
{
    if (m_CacheRoot.empty())
        return std::string();
    return AppendPathComponent(m_CacheRoot, m_Name);
}

void DownloadCache::Load(const std::string& name, bool scan)
{
    m_Name = name;
    // This default holds only if the info file is missing or invalid; a valid one replaces it
    // below.
    m_ExpirationTime = Now() + m_ExpirationDelay;
    std::string text;
    int expiration = 0;
    if (!m_CacheRoot.empty() && ReadCacheText(AppendPathComponent(GetFolder(), kCacheInfoFileName), &text) &&
        ParseCacheInfo(text, &expiration))
        m_ExpirationTime = expiration;
    if (!scan || m_CacheRoot.empty())
    {
        m_Ready = true;
        return;
    }
    // An earlier scan sets m_Ready to true as it ends, so it must be finished before the flag is
    // cleared and the entries are reset.
    StopScan();
    m_Ready = false;
    {
        MutexAutoLock lock(m_Mutex);
        m_SpaceUsed = 0;
        m_Entries.clear();
    }
    m_ScanThread.Run(ScanThreadEntry, this, 0, -1);
}

void* DownloadCache::ScanThreadEntry(void* cache)
{
    static_cast<DownloadCache*>(cache)->Scan();
    return nullptr;
}

void DownloadCache::Scan()
{
    if (ScanGate gate = g_ScanGate.load())
        gate();
    set_labeled<std::string> children;
    GetDirectoryContents(GetFolder(), &children);
    for (const std::string& child : children)
    {
        // The test runs once per child, so a stop request still waits for the folder being
        // measured.
        if (m_Ready.load() || m_ScanThread.IsQuitSignaled())
            break;
        if (DirectoryExists(child))
            AddEntry(child, static_cast<uint32_t>(FolderSize(child)));
    }
    // AddEntry locks for itself, so the mutex is taken only after the loop. The info file is
    // written without a refresh, which keeps the expiration time Load settled, and m_Ready is set
    // last.
    MutexAutoLock lock(m_Mutex);
    WriteInfoLocked(false);
    m_Ready = true;
}

void DownloadCache::AddEntry(const std::string& entryFolder, uint32_t size)
{
    std::string text;
    CacheEntryInfo info;
    int lastUsed = 0;
    if (ReadCacheText(AppendPathComponent(entryFolder, kCacheInfoFileName), &text) &&
        ParseCacheEntryInfo(text, &info, true))
        lastUsed = info.lastUsed;
    // An unreadable info file leaves lastUsed at 0, which never counts as expired but sorts first
    // for eviction. With a delay of 12960000 and a current time of 1700000000, entries last used
    // before 1687040000 are deleted.
    if (lastUsed > 0 && lastUsed < Now() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(entryFolder);
        return;
    }
    MutexAutoLock lock(m_Mutex);
    m_SpaceUsed += size;
    // multiset::insert puts an equal key after the ones already there.
    m_Entries.insert(Entry{entryFolder, size, lastUsed});
}

void DownloadCache::TouchEntry(const std::string& entryFolder, int time)
{
    MutexAutoLock lock(m_Mutex);
    // The set is ordered by time, not path, so the search is linear. Its elements are constant,
    // hence the copy, erase and insert; an unknown path changes nothing.
    for (auto entry = m_Entries.begin(); entry != m_Entries.end(); ++entry)
    {
        if (entry->path == entryFolder)
        {
            Entry touched = *entry;
            touched.lastUsed = time;
            m_Entries.erase(entry);
            m_Entries.insert(touched);
            return;
        }
    }
}

uint64_t DownloadCache::FreeSpaceLocked() const
{
    // The comparison comes first because an unsigned subtraction below zero would wrap to a huge
    // amount of free space.
    return m_MaximumAvailableDiskSpace > m_SpaceUsed ? m_MaximumAvailableDiskSpace - m_SpaceUsed : 0;
}

bool DownloadCache::MakeRoom(uint64_t bytes)
{
    MutexAutoLock lock(m_Mutex);
    auto entry = m_Entries.begin();
    // With a maximum of 100, 90 used and 30 wanted, 10 are free; evicting an entry of 25 leaves 65
    // used and 35 free, which ends the loop.
    while (entry != m_Entries.end() && FreeSpaceLocked() < bytes)
    {
        // A folder that has already disappeared is dropped from the books as well; one that is
        // locked or cannot be deleted is skipped and stays counted.
        bool gone = !DirectoryExists(entry->path) ||
                    (!IsFileOrDirectoryLocked(entry->path) && DeleteFileOrDirectory(entry->path));
        if (gone)
        {
            m_SpaceUsed -= entry->size < m_SpaceUsed ? entry->size : m_SpaceUsed;
            entry = m_Entries.erase(entry);
        }
        else
        {
            ++entry;
        }
    }
    return FreeSpaceLocked() >= bytes;
}

void DownloadCache::WriteInfo(bool refresh)
{
    MutexAutoLock lock(m_Mutex);
    WriteInfoLocked(refresh);
}

// The caller holds m_Mutex, since the oldest time is read from the entries.
void DownloadCache::WriteInfoLocked(bool refresh)
{
    std::string folder = GetFolder();
    if (folder.empty() || !DirectoryExists(folder))
        return;
    if (refresh)
        m_ExpirationTime = Now() + m_ExpirationDelay;
    int oldest = m_Entries.empty() ? 0 : m_Entries.begin()->lastUsed;
    WriteCacheTextAtomically(AppendPathComponent(folder, kCacheInfoFileName), FormatCacheInfo(m_ExpirationTime, oldest),
                             true);
}

bool DownloadCache::Clean()
{
    // This wait comes before the lock: the scan needs m_Mutex to finish, so waiting with it held
    // would deadlock.
    if (!m_Ready.load())
        StopScan();
    MutexAutoLock lock(m_Mutex);
    bool deleted = m_Manager ? m_Manager->DeleteCacheFolder(m_Name) : false;
    if (deleted)
    {
        m_SpaceUsed = 0;
        m_Entries.clear();
    }
    return deleted;
}

void DownloadCache::SetExpirationDelay(int seconds)
{
    m_ExpirationDelay = seconds;
    if (seconds > kMaxCacheExpirationDelay)
    {
        ErrorString("Cache expiration may not be higher then " + std::to_string(kMaxCacheExpirationDelay));
        m_ExpirationDelay = kMaxCacheExpirationDelay;
    }
    else if (seconds < 0)
    {
        ErrorString("Cache expiration may not be negative");
        m_ExpirationDelay = 0;
    }
    // Runs after clamping, so the new expiration time uses the corrected delay; -5, for example,
    // is stored as 0 and the cache expires now.
    WriteInfo(true);
}

uint64_t DownloadCache::GetSpaceUsed()
{
    MutexAutoLock lock(m_Mutex);
    return m_SpaceUsed;
}

uint64_t DownloadCache::GetFreeSpace()
{
    MutexAutoLock lock(m_Mutex);
    return FreeSpaceLocked();
}

std::vector<DownloadCache::Entry> DownloadCache::GetEntries()
{
    MutexAutoLock lock(m_Mutex);
    return std::vector<Entry>(m_Entries.begin(), m_Entries.end());
}
