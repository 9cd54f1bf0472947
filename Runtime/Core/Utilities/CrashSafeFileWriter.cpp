/*
 * Replaces files through a small state machine. Open resolves the target and chooses between a
 * temporary beside it and writing in place, which m_InPlace records. Write and WriteAt keep the
 * first errno in m_FirstError, so a caller may ignore their results and look only at Commit.
 * Commit and Abandon both leave m_Descriptor at -1 and m_Temporary empty, so the destructor's
 * Abandon does nothing after a commit.
 */
#include "Runtime/Core/Utilities/CrashSafeFileWriter.h"

#include "Runtime/Core/Utilities/PathNames.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
FileSyncFunction g_Sync = &fsync;

void SetError(std::string* error, int number)
{
    // An errno of 0 would read as success, so it is reported as EIO.
    if (error != nullptr)
        *error = std::strerror(number != 0 ? number : EIO);
}

// Loops because the system may take fewer bytes than it was given; on false, errno holds the
// reason. pwrite leaves the descriptor's own offset alone, so plain writes carry on at the end
// after a positioned one.
bool WriteAllAt(int descriptor, const char* bytes, size_t size, off_t position, bool positioned)
{
    while (size > 0)
    {
        const ssize_t written =
            positioned ? pwrite(descriptor, bytes, size, position) : write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // A return of zero sets no errno, so one is supplied for the caller to record.
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        bytes += written;
        size -= size_t(written);
        position += written;
    }
    return true;
}

// The process of that ID has ended (a process we may not signal still runs).
bool ProcessHasEnded(long processID)
{
    // Signal 0 delivers nothing and only tests whether the process exists. IDs of 0 and below are
    // refused because kill takes them as process groups.
    return processID > 0 && kill(pid_t(processID), 0) != 0 && errno == ESRCH;
}

// The folder of a file's path as the system takes it.
std::string FolderOf(const std::string& path)
{
    const std::string parent = GetParentPath(path);
    if (!parent.empty())
        return parent;
    // With no parent, "/a" lies in the root and "a" in the current folder.
    return !path.empty() && path[0] == '/' ? "/" : ".";
}

bool SyncFolderAt(const std::string& folder, std::string* error)
{
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
    {
        SetError(error, errno);
        return false;
    }
    const bool synced = g_Sync(descriptor) == 0;
    // close may overwrite errno, so the reason is taken first.
    const int reason = errno;
    close(descriptor);
    if (!synced)
        SetError(error, reason);
    return synced;
}

// Temporaries of this name that processes which have ended left behind.
void RemoveAbandonedTemporaries(const std::string& target)
{
    const std::string prefix = GetLastPathComponent(target) + ".tmp.";
    DIR* directory = opendir(FolderOf(target).c_str());
    if (directory == nullptr)
        return;
    while (dirent* entry = readdir(directory))
    {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
            continue;
        const char* digits = name + prefix.size();
        char* end = nullptr;
        const long processID = std::strtol(digits, &end, 10);
        // Only a suffix that strtol consumes to its end counts as an ID: "x.tmp.12" qualifies,
        // "x.tmp.12b" does not. This process's own ID is skipped, since another writer here may be
        // using that file.
        if (*digits == '\0' || *end != '\0' || processID == long(getpid()) || !ProcessHasEnded(processID))
            continue;
        // unlinkat leaves a folder of that name alone.
        unlinkat(dirfd(directory), name, 0);
    }
    closedir(directory);
}
} // namespace

void SetFileSyncFunction(FileSyncFunction sync)
{
    g_Sync = sync != nullptr ? sync : &fsync;
}

bool SyncFolder(const std::string& folder, std::string* error)
{
    const std::string absolute = PathToAbsolutePath(folder);
    return SyncFolderAt(absolute.empty() ? "." : absolute, error);
}

std::string CrashSafeFileWriter::TemporaryName(const std::string& path, int processID)
{
    return path + ".tmp." + std::to_string(processID);
}

CrashSafeFileWriter::~CrashSafeFileWriter()
{
    Abandon();
}

bool CrashSafeFileWriter::Open(const std::string& path, std::string* error)
{
    Abandon();
    m_FirstError = 0;
    m_Target = PathToAbsolutePath(path);
    struct stat info;
    const bool exists = stat(m_Target.c_str(), &info) == 0;
    if (exists)
    {
        // The file a link names is the one replaced, not the link.
        char resolved[PATH_MAX];
        if (realpath(m_Target.c_str(), resolved) != nullptr)
            m_Target = resolved;
    }
    m_InPlace = exists && !S_ISREG(info.st_mode);
    if (m_InPlace)
    {
        if (S_ISDIR(info.st_mode))
        {
            SetError(error, EISDIR);
            return false;
        }
        m_Descriptor = open(m_Target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    }
    else
    {
        RemoveAbandonedTemporaries(m_Target);
        // Built from the resolved target, so the temporary lies in the real file's folder and the
        // rename stays within one file system.
        m_Temporary = TemporaryName(m_Target, int(getpid()));
        // The new file keeps the permissions of the one it replaces.
        const mode_t mode = exists ? (info.st_mode & 07777) : 0666;
        m_Descriptor = open(m_Temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
        // open trims the mode by the umask, 0666 under 022 giving 0644, so the exact bits of a
        // replaced file are set again here.
        if (m_Descriptor >= 0 && exists)
            fchmod(m_Descriptor, mode);
    }
    if (m_Descriptor < 0)
    {
        SetError(error, errno);
        m_Temporary.clear();
        return false;
    }
    return true;
}

bool CrashSafeFileWriter::Write(const void* data, size_t size)
{
    if (m_Descriptor < 0)
        return false;
    // Once a write has failed nothing more is written, because the bytes before it are incomplete.
    if (m_FirstError == 0 && !WriteAllAt(m_Descriptor, static_cast<const char*>(data), size, 0, false))
        m_FirstError = errno != 0 ? errno : EIO;
    return m_FirstError == 0;
}

bool CrashSafeFileWriter::WriteAt(uint64_t position, const void* data, size_t size)
{
    if (m_Descriptor < 0)
        return false;
    if (m_FirstError == 0 && !WriteAllAt(m_Descriptor, static_cast<const char*>(data), size, off_t(position), true))
        m_FirstError = errno != 0 ? errno : EIO;
    return m_FirstError == 0;
}

// The sync has to come before the rename; otherwise a power loss could leave the name on a file
// whose bytes never reached the disk. The descriptor is closed whatever happened earlier, but the
// rename runs only while reason is still 0.
bool CrashSafeFileWriter::Commit(std::string* error)
{
    if (m_Descriptor < 0)
    {
        SetError(error, EBADF);
        return false;
    }
    int reason = m_FirstError;
    // A device may refuse to sync; what it took is all there is.
    if (reason == 0 && g_Sync(m_Descriptor) != 0 && !(m_InPlace && (errno == EINVAL || errno == EROFS)))
        reason = errno;
    if (close(m_Descriptor) != 0 && reason == 0)
        reason = errno;
    // Cleared even when close failed, so that Abandon cannot close the same number again after
    // another file has been given it.
    m_Descriptor = -1;
    if (reason == 0 && !m_InPlace && rename(m_Temporary.c_str(), m_Target.c_str()) != 0)
        reason = errno;
    if (reason != 0)
    {
        if (!m_InPlace)
            unlink(m_Temporary.c_str());
        m_Temporary.clear();
        SetError(error, reason);
        return false;
    }
    m_Temporary.clear();
    return m_InPlace || SyncFolderAt(FolderOf(m_Target), error);
}

// Also the reset that Open starts with. A target written in place has no temporary, so it keeps
// whatever bytes it already took.
void CrashSafeFileWriter::Abandon()
{
    if (m_Descriptor >= 0)
        close(m_Descriptor);
    m_Descriptor = -1;
    if (!m_Temporary.empty())
        unlink(m_Temporary.c_str());
    m_Temporary.clear();
}

bool WriteFileCrashSafe(const std::string& path, const void* data, size_t size, std::string* error)
{
    CrashSafeFileWriter writer;
    if (!writer.Open(path, error))
        return false;
    // The result can be ignored: Commit returns the remembered failure and removes the temporary.
    writer.Write(data, size);
    return writer.Commit(error);
}
