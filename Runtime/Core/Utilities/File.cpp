/*
 * Wraps a C stream so that callers name the position they want and the stream is moved only when
 * it has to be. m_Position mirrors the stream's offset: positioned calls go through SeekTo, then
 * SwitchDirection, then transfer their bytes and advance it by the count. The value -1 marks the
 * offset as unknown, which makes the next positioned call seek and the next plain write ask the
 * stream.
 */
#include "Runtime/Core/Utilities/File.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <cerrno>
#include <sys/file.h>

namespace
{
FileRetrySleepFunction g_RetrySleep = Thread::Sleep;

const char* ModeString(FilePermission permission)
{
    switch (permission)
    {
        case kReadPermission:
            return "rb";
        case kWritePermission:
            return "wb";
        case kReadWritePermission:
            return "r+b";
        case kAppendPermission:
            return "ab";
    }
    return "rb";
}
} // namespace

void SetFileOpenRetrySleep(FileRetrySleepFunction sleep)
{
    g_RetrySleep = sleep != nullptr ? sleep : Thread::Sleep;
}

FILE* OpenFileRaw(const std::string& path, FilePermission permission)
{
    return fopen(PathToAbsolutePath(path).c_str(), ModeString(permission));
}

File::File() : m_Position(0), m_Stream(nullptr), m_LastWasWrite(false)
{
}

File::~File()
{
    // A forgotten Close must not leak the stream.
    if (m_Stream != nullptr)
        Close();
}

bool File::Open(const std::string& path, FilePermission permission, int flags)
{
    Close();
    m_Path = path;
    int tries = (flags & kRetryOnOpenFail) ? kFileOpenRetryCount : 1;
    for (int i = 0; i < tries; ++i)
    {
        // Pauses only between tries, so five failed tries sleep four times, 0.8 seconds in all.
        if (i != 0)
            g_RetrySleep(kFileOpenRetryPause);
        m_Stream = OpenFileRaw(path, permission);
        if (m_Stream != nullptr)
            break;
    }
    if (m_Stream == nullptr)
    {
        // Logging may change errno, so the reason is saved and put back for the caller.
        const int reason = errno;
        if (!(flags & kSilentReturnOnOpenFail))
            ErrorString("Failed to open file at path: " + path);
        m_Path.clear();
        errno = reason;
        return false;
    }
    m_LastWasWrite = false;
    // An appending stream need not start at zero, so it is asked for its offset.
    m_Position = permission == kAppendPermission ? int64_t(ftello(m_Stream)) : 0;
    return true;
}

bool File::Close()
{
    bool ok = true;
    if (m_Stream != nullptr)
    {
        // fclose flushes what is still buffered, so a full disk may show only here. The stream is
        // gone even when this fails, which is why the pointer is dropped either way.
        if (fclose(m_Stream) != 0)
        {
            const int reason = errno;
            ErrorString("Closing file " + m_Path);
            errno = reason;
            ok = false;
        }
        m_Stream = nullptr;
    }
    m_Path.clear();
    return ok;
}

bool File::SeekTo(int64_t position)
{
    // Sequential access ends here: after 100 bytes read at 0, a read at 100 needs no seek.
    if (position == m_Position)
        return true;
    if (fseeko(m_Stream, off_t(position), SEEK_SET) != 0)
    {
        m_Position = -1;
        ErrorString("Seeking in file " + m_Path);
        return false;
    }
    m_Position = position;
    return true;
}

void File::SwitchDirection(bool writing)
{
    if (writing != m_LastWasWrite)
    {
        // A move by zero satisfies the C rule and leaves the offset where it was.
        fseeko(m_Stream, 0, SEEK_CUR);
        m_LastWasWrite = writing;
    }
}

size_t File::Read(int64_t position, void* buffer, size_t size)
{
    if (m_Stream == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (!SeekTo(position))
        return 0;
    SwitchDirection(false);
    size_t read = fread(buffer, 1, size, m_Stream);
    // A short count alone may just be the end of the file; ferror tells a real failure apart. The
    // flag is then cleared so that it cannot make a later short read look failed.
    if (read < size && ferror(m_Stream))
    {
        clearerr(m_Stream);
        m_Position = -1;
        ErrorString("Reading from file " + m_Path);
        return 0;
    }
    m_Position += int64_t(read);
    return read;
}

bool File::Write(int64_t position, const void* data, size_t size)
{
    if (m_Stream == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (!SeekTo(position))
        return false;
    return Write(data, size);
}

bool File::Write(const void* data, size_t size)
{
    if (m_Stream == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    SwitchDirection(true);
    // After a failure the stream position is the only true one.
    if (m_Position < 0)
        m_Position = int64_t(ftello(m_Stream));
    size_t written = fwrite(data, 1, size, m_Stream);
    // Part of the data may have gone out, so the offset counts as unknown from here.
    if (written < size)
    {
        const int reason = errno;
        clearerr(m_Stream);
        m_Position = -1;
        ErrorString("Writing to file " + m_Path);
        errno = reason;
        return false;
    }
    m_Position += int64_t(written);
    return true;
}

bool LockFile(File& file, FileLockOperation operation, bool blocking)
{
    if (file.GetStream() == nullptr)
        return false;
    // The enum's values are flock's own operation codes and pass straight through; with LOCK_NB
    // added, a lock held elsewhere fails at once instead of waiting.
    int op = int(operation);
    if (!blocking)
        op |= LOCK_NB;
    return flock(fileno(file.GetStream()), op) == 0;
}
