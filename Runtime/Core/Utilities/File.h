#pragma once
// Plain file handle over a C stream, with positioned reads and writes and
// logged failures; after a failed open, write or close errno still holds the
// system's reason. Positions are 64-bit; formats that store 32-bit offsets
// convert at their own boundary. After a failed read, write or seek the
// position is -1, so the next positioned access seeks again.
// A File belongs to one thread at a time.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

enum FilePermission
{
    kReadPermission = 0,      // "rb"
    kWritePermission = 1,     // "wb"
    kReadWritePermission = 2, // "r+b"
    kAppendPermission = 3,    // "ab"
};

enum FileOpenFlags
{
    kFileFlagNone = 0,
    kSilentReturnOnOpenFail = 1 << 0,
    // Five tries with a pause of kFileOpenRetryPause between them.
    kRetryOnOpenFail = 1 << 1,
};

const int kFileOpenRetryCount = 5;
const double kFileOpenRetryPause = 0.2;

// The pause between open retries, in seconds. Tests install a recording one;
// null restores the real sleep.
typedef void (*FileRetrySleepFunction)(double seconds);
void SetFileOpenRetrySleep(FileRetrySleepFunction sleep);

// fopen of the path (relative paths resolved against the base directory)
// with the mode string of the permission; null on failure, never logged.
FILE* OpenFileRaw(const std::string& path, FilePermission permission);

class File
{
public:
    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes any open stream first. Logs "Failed to open file at path: <path>"
    // on failure unless kSilentReturnOnOpenFail is given.
    bool Open(const std::string& path, FilePermission permission, int flags = kFileFlagNone);
    // False (logged) when the stream could not be flushed and closed.
    bool Close();
    bool IsOpen() const { return m_Stream != nullptr; }

    // Bytes read; a short read at end of file is not an error. 0 on failure.
    size_t Read(int64_t position, void* buffer, size_t size);
    bool Write(int64_t position, const void* data, size_t size);
    // Writes at the current position without seeking.
    bool Write(const void* data, size_t size);

    int64_t GetPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }
    FILE* GetStream() const { return m_Stream; }

private:
    bool SeekTo(int64_t position);
    // C streams need a positioning call between a read and a write.
    void SwitchDirection(bool writing);

    int64_t m_Position;
    FILE* m_Stream;
    std::string m_Path;
    bool m_LastWasWrite;
};

enum FileLockOperation
{
    kFileLockExclusive = 2,
    kFileUnlock = 8,
};

// flock on the file's descriptor; non-blocking unless blocking is set.
// Locks belong to the open file, so two Files on one path conflict even in
// one process.
bool LockFile(File& file, FileLockOperation operation, bool blocking);
