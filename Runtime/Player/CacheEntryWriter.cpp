/*
 * Collects the decoded bytes of a download in a temporary folder and publishes them as a cache
 * entry by renaming that folder. The expected order is construction, ReserveSpace, Write for each
 * run of bytes, then Commit; without a successful Commit the destructor removes the folder. One
 * data file is open at a time, named by m_OpenFileName, while m_Complete records which directory
 * entries are finished and m_Written adds up the size reported to the cache.
 */
#include "Runtime/Player/CacheEntryWriter.h"

#include "Platform/uikit/NoBackupFlag.h"
#include "PlatformDependent/CommonWebPlugin/OrrexWebStream.h"
#include "Runtime/Settings/CachingManager.h"
#include "Runtime/Settings/DownloadCache.h"
#include "Runtime/Player/CompressedFileStreamDiskCache.h"
#include "Runtime/Settings/DownloadCacheInfo.h"
#include "Runtime/Settings/URLCredentials.h"
#include "Runtime/Player/UncompressedFileStreamDiskCache.h"
#include "Runtime/Core/Utilities/CrashSafeFileWriter.h"
#include "Runtime/Core/Utilities/Directories.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <cstdio>
#include <unistd.h>

namespace
{
const char* const kWriteError = "Couldn't write to cache file!";
CacheEntryReplaceHook g_ReplaceHook = nullptr;

// A name that stays inside the folder and is not one of the cache's own.
bool IsSafeEntryFileName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name == kCacheInfoFileName || name == kCacheLockFileName)
        return false;
    size_t start = 0;
    // The test is <= so that a trailing slash is caught: for "a/" the second round starts at 2,
    // equal to the size, finds an empty part and refuses the name.
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool FlushAndClose(File& file)
{
    if (!file.IsOpen())
        return true;
    // fflush hands the stdio buffer to the system and fsync asks for it to reach the storage.
    // Close stands first in the return expression, so the file is closed even when the sync
    // failed.
    bool synced = std::fflush(file.GetStream()) == 0 && fsync(fileno(file.GetStream())) == 0;
    return file.Close() && synced;
}

FileStream* CreateDiskCacheFileStream(bool compressed, const std::string& cacheKey, int cacheVersion)
{
    if (compressed)
        return new CompressedFileStreamDiskCache(cacheKey, cacheVersion);
    return new UncompressedFileStreamDiskCache(cacheKey, cacheVersion);
}
} // namespace

CacheEntryWriter::CacheEntryWriter(const std::string& address, int version)
    : m_Address(address), m_Version(version), m_Written(0), m_Committed(false)
{
    // An empty folder name is kept as the sign of failure, which ReserveSpace later reports as an
    // error.
    m_TemporaryFolder = GetCachingManager().CreateTempFolder();
    if (!m_TemporaryFolder.empty() &&
        m_LockFile.Open(AppendPathComponent(m_TemporaryFolder, kCacheLockFileName), kWritePermission))
        LockFile(m_LockFile, kFileLockExclusive, false);
}

CacheEntryWriter::~CacheEntryWriter()
{
    // After a commit the folder has been renamed to the entry, so there is nothing left to remove.
    // Otherwise both files are closed before their folder is deleted.
    if (!m_Committed && !m_TemporaryFolder.empty() && DirectoryExists(m_TemporaryFolder))
    {
        m_DataFile.Close();
        m_LockFile.Close();
        DeleteFileOrDirectory(m_TemporaryFolder);
    }
}

bool CacheEntryWriter::ReserveSpace(uint32_t totalSize, std::string* error)
{
    DownloadCache& cache = GetCachingManager().GetCurrentCache();
    // MakeRoom is called only when the free space is too small.
    if (m_TemporaryFolder.empty() || (cache.GetFreeSpace() < totalSize && !cache.MakeRoom(totalSize)))
    {
        *error = "Not enough space in cache to write file.";
        return false;
    }
    return true;
}

void CacheEntryWriter::CloseDataFile()
{
    FlushAndClose(m_DataFile);
    m_OpenFileName.clear();
}

bool CacheEntryWriter::OpenEntry(const FileStreamEntry& entry, std::string* error)
{
    // Returning false with no error text means that another file is still open and this entry must
    // wait; Write tells this from a real failure by looking at the error.
    if (!m_OpenFileName.empty())
        return m_OpenFileName == entry.name;
    std::string path = AppendPathComponent(m_TemporaryFolder, entry.name);
    // The name is checked before any directory is made, so "../x" creates nothing outside the
    // folder.
    if (!IsSafeEntryFileName(entry.name) || !CreateDirectoryRecursive(GetParentPath(path)) ||
        !m_DataFile.Open(path, kWritePermission, kSilentReturnOnOpenFail))
    {
        *error = kWriteError;
        return false;
    }
    m_OpenFileName = entry.name;
    return true;
}

void CacheEntryWriter::Write(const FileStream::Directory& directory, uint32_t position, const uint8_t* bytes,
                             size_t length, std::string* error)
{
    // Flags from earlier calls survive the resize; entries not seen before start as incomplete.
    m_Complete.resize(directory.size(), false);
    // The sum is taken in 64 bits because a 32-bit position plus the length could wrap.
    const uint64_t stepEnd = uint64_t(position) + length;
    // An entry waits for the open file before it; every pass must close one
    // file, so entries that overlap end the writing instead of looping.
    bool anotherPass = true;
    while (anotherPass && error->empty())
    {
        anotherPass = false;
        bool progress = false;
        for (size_t i = 0; i < directory.size() && error->empty(); ++i)
        {
            const FileStreamEntry& entry = directory[i];
            // An entry that ends before it starts is never marked complete, so Commit refuses a
            // directory that contains one.
            if (m_Complete[i] || entry.end < entry.start)
                continue;
            // Clips the entry to this step. With entry [100, 250), position 80 and length 100,
            // start is 100 and end is 180: 80 bytes from bytes + 20 go to file offset 0. A next
            // step at position 180 continues at file offset 80.
            const uint64_t start = entry.start > position ? entry.start : position;
            const uint64_t end = entry.end < stepEnd ? entry.end : stepEnd;
            // A zero-length entry has no bytes to trigger it, so it is handled when the step
            // reaches its position: the file is created, closed and marked complete in one go.
            const bool empty = entry.start == entry.end && entry.start >= position && entry.start <= stepEnd;
            if (start >= end && !empty)
                continue;
            if (!OpenEntry(entry, error))
            {
                // Happens when the directory order differs from the byte order. With A [0, 100)
                // open, B [100, 200) listed before it and a step over [50, 150), B waits, A is
                // finished, and the second pass opens B.
                if (error->empty())
                    anotherPass = true;
                continue;
            }
            if (end > start && !m_DataFile.Write(int64_t(start - entry.start), bytes + (start - position), end - start))
            {
                *error = kWriteError;
                break;
            }
            m_Written += uint32_t(end - start);
            if (end == entry.end)
            {
                CloseDataFile();
                m_Complete[i] = true;
                progress = true;
            }
        }
        if (anotherPass && !progress)
            *error = kWriteError;
    }
}

bool CacheEntryWriter::Commit(const FileStream::Directory& directory, std::string* error)
{
    CachingManager& manager = GetCachingManager();
    std::string cacheFolder = manager.GetCurrentCache().GetFolder();
    CacheEntryInfo info;
    info.lastUsed = DownloadCache::Now();
    for (size_t i = 0; i < directory.size(); ++i)
    {
        // The size test covers a commit with no Write before it, when m_Complete is still empty.
        if (i >= m_Complete.size() || !m_Complete[i])
        {
            *error = kWriteError;
            return false;
        }
        info.files.push_back(directory[i].name);
    }
    CloseDataFile();
    const std::string infoText = FormatCacheEntryInfo(info);
    if (cacheFolder.empty() || !CreateDirectoryRecursive(cacheFolder) ||
        !WriteCacheTextAtomically(AppendPathComponent(m_TemporaryFolder, kCacheInfoFileName), infoText))
    {
        *error = "Couldn't write cache header file.";
        return false;
    }
    // The entry's size is the data bytes plus the info text.
    m_Written += uint32_t(infoText.size());
    // The old entry waits aside until the new one is in: a process killed
    // between the two moves leaves it for the next start to put back
    // (CachingManager::RestoreReplacedEntries).
    const std::string entryFolder = manager.GetEntryFolder(m_Address, m_Version);
    const std::string aside = entryFolder + kCacheReplacedEntrySuffix;
    // rename cannot replace a folder that has files in it, so a leftover from an earlier
    // replacement must go first. The existing entry is moved aside below for the same reason.
    if (DirectoryExists(aside))
        DeleteFileOrDirectory(aside);
    const bool replacing = DirectoryExists(entryFolder);
    if (replacing && std::rename(entryFolder.c_str(), aside.c_str()) != 0)
    {
        *error = "Couldn't remove existing cached file.";
        return false;
    }
    if (g_ReplaceHook != nullptr)
        g_ReplaceHook();
    // The lock belongs to the temporary folder only and must not travel into the finished entry.
    m_LockFile.Close();
    DeleteFileOrDirectory(AppendPathComponent(m_TemporaryFolder, kCacheLockFileName));
    // On failure the old entry is moved back, and m_Committed stays false so that the destructor
    // deletes the temporary folder.
    if (std::rename(m_TemporaryFolder.c_str(), entryFolder.c_str()) != 0)
    {
        if (replacing)
            std::rename(aside.c_str(), entryFolder.c_str());
        *error = "Couldn't move cache data into place.";
        return false;
    }
    SyncFolder(cacheFolder);
    if (replacing)
        DeleteFileOrDirectory(aside);
    // From here the destructor leaves the files alone. The flags are set afterwards because the
    // files have their final paths only after the move.
    m_Committed = true;
    for (const std::string& file : info.files)
        SetNoBackupFlag(AppendPathComponent(entryFolder, file));
    ConsolePrintf("%s cached to %s\n", MaskURLCredentials(m_Address).c_str(), entryFolder.c_str());
    manager.GetCurrentCache().AddEntry(entryFolder, m_Written);
    return true;
}

void SetCacheEntryReplaceHookForTests(CacheEntryReplaceHook hook)
{
    g_ReplaceHook = hook;
}

void InstallDownloadCacheFileStreams()
{
    SetCacheFileStreamFactory(CreateDiskCacheFileStream);
}
