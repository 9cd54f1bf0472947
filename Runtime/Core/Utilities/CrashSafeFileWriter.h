#pragma once
// The one way the engine writes a file a user would lose (preferences,
// download-cache entries, screenshots, the audio mix): a kill, a crash or a
// full disk at any moment leaves either the previous file or the whole new
// one under the name. The bytes go to "<name>.tmp.<process ID>" beside it
// (one temporary per process, so two processes never share one), which is
// synced, renamed over the name, and then the folder is synced so that the
// rename lasts too. Opening a name first removes the temporaries other,
// finished processes left beside it.
//
// A name that exists and is not a regular file (a device such as /dev/full)
// is written in place: there is nothing to rename over. A link is followed
// to the file it names. Relative paths resolve against the base directory
// (PathNames.h). Every failure gives the system's reason for the step that
// failed; nothing here logs. One writer belongs to one thread.

#include <cstddef>
#include <cstdint>
#include <string>

class CrashSafeFileWriter
{
public:
    CrashSafeFileWriter() = default;
    // An open writer that was not committed is abandoned.
    ~CrashSafeFileWriter();
    CrashSafeFileWriter(const CrashSafeFileWriter&) = delete;
    CrashSafeFileWriter& operator=(const CrashSafeFileWriter&) = delete;

    bool Open(const std::string& path, std::string* error = nullptr);
    bool IsOpen() const { return m_Descriptor >= 0; }
    // Appends. After a failed write every later one fails too, and so does
    // the commit, with the first failure's reason.
    bool Write(const void* data, size_t size);
    // Overwrites bytes already written (a header completed at the end).
    bool WriteAt(uint64_t position, const void* data, size_t size);
    // Syncs and closes the temporary, renames it over the name and syncs the
    // folder. On failure the temporary is removed and the previous file
    // stays as it was.
    bool Commit(std::string* error = nullptr);
    // Removes the temporary; the previous file stays as it was.
    void Abandon();

    // The temporary's name for a path and a process.
    static std::string TemporaryName(const std::string& path, int processID);

private:
    int m_Descriptor = -1;
    int m_FirstError = 0;
    bool m_InPlace = false;
    std::string m_Target;
    std::string m_Temporary;
};

// The whole of data as the file's new content, through a CrashSafeFileWriter.
bool WriteFileCrashSafe(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

// fsync of a folder, after a rename into it; false with the system's reason.
bool SyncFolder(const std::string& folder, std::string* error = nullptr);

// The sync every step above uses (fsync by default). Tests install a
// recording one; null restores fsync.
typedef int (*FileSyncFunction)(int descriptor);
void SetFileSyncFunction(FileSyncFunction sync);
