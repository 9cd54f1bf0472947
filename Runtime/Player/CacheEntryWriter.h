#pragma once
// Writes one download's decoded files into a temporary folder of the
// download cache and, once the download is complete, moves the folder into
// place as the cache entry of its address and version. Both cache-writing
// file streams write through it. A writer destroyed without a commit
// deletes its temporary folder.
//
// Threads: the web stream's processing thread.

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/Core/Utilities/File.h"

#include <cstdint>
#include <string>
#include <vector>

class CacheEntryWriter
{
public:
    // Makes the temporary folder and holds its "__lock" open and locked.
    CacheEntryWriter(const std::string& address, int version);
    ~CacheEntryWriter();
    CacheEntryWriter(const CacheEntryWriter&) = delete;
    CacheEntryWriter& operator=(const CacheEntryWriter&) = delete;

    // Before the first bytes: room for totalSize bytes in the current cache.
    // False with the error "Not enough space in cache to write file.".
    bool ReserveSpace(uint32_t totalSize, std::string* error);
    // The decoded bytes [position, position + length) into the directory's
    // files, never outside an entry's range. A file that cannot be written,
    // a name that would leave the folder and entries that overlap give
    // "Couldn't write to cache file!".
    void Write(const FileStream::Directory& directory, uint32_t position, const uint8_t* bytes, size_t length,
               std::string* error);
    // Writes the entry "__info" and moves the folder into place; an entry
    // already there is moved aside first and deleted once the new one is in
    // (CachingManager restores it after a kill between the two moves). False
    // with the error of the step that failed.
    bool Commit(const FileStream::Directory& directory, std::string* error);

    const std::string& GetTemporaryFolder() const { return m_TemporaryFolder; }

private:
    // Opens the entry's file when no other one is open; false when another is.
    bool OpenEntry(const FileStreamEntry& entry, std::string* error);
    void CloseDataFile();

    File m_DataFile;
    File m_LockFile;
    std::string m_OpenFileName;
    std::string m_TemporaryFolder;
    std::string m_Address;
    int m_Version;
    uint32_t m_Written;
    // Per directory entry: every byte written and the file closed.
    std::vector<bool> m_Complete;
    bool m_Committed;
};

// Called by a commit that replaces an entry, between moving the old entry
// aside and moving the new one in; null for none. Tests stop a process there.
typedef void (*CacheEntryReplaceHook)();
void SetCacheEntryReplaceHookForTests(CacheEntryReplaceHook hook);

// Registers the two cache-writing file streams with the web streams. Any
// number of calls.
void InstallDownloadCacheFileStreams();
