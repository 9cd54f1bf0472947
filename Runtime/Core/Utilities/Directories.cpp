#include "Runtime/Core/Utilities/Directories.h"

#include "Runtime/Core/Utilities/File.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool StatIs(const std::string& path, mode_t type)
{
    struct stat info;
    return stat(PathToAbsolutePath(path).c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

int DeleteEntryAt(int parentFd, const char* name);

// Deletes everything inside the open directory; takes ownership of dirFd.
int DeleteDirectoryContents(int dirFd)
{
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr)
    {
        close(dirFd);
        return -1;
    }
    int result = 0;
    while (dirent* entry = readdir(dir))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        result = DeleteEntryAt(dirfd(dir), entry->d_name);
        if (result != 0)
            break;
    }
    closedir(dir);
    return result;
}

// Works relative to open directories with O_NOFOLLOW, so a link swapped in
// for a directory while we walk is never followed.
int DeleteEntryAt(int parentFd, const char* name)
{
    struct stat info;
    if (fstatat(parentFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return unlinkat(parentFd, name, 0) == 0 ? 0 : errno;
    int dirFd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return -1;
    int result = DeleteDirectoryContents(dirFd);
    if (result != 0)
        return result;
    return unlinkat(parentFd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

bool IsFileLocked(const std::string& path)
{
    File file;
    if (!file.Open(path, kReadPermission))
        return true;
    if (!LockFile(file, kFileLockExclusive, false))
        return true;
    LockFile(file, kFileUnlock, false);
    return false;
}
} // namespace

bool FileExists(const std::string& path)
{
    return StatIs(path, S_IFREG);
}

bool DirectoryExists(const std::string& path)
{
    return StatIs(path, S_IFDIR);
}

bool CreateDirectory(const std::string& path)
{
    if (FileExists(path))
        return false;
    if (DirectoryExists(path))
        return true;
    if (mkdir(PathToAbsolutePath(path).c_str(), 0755) == 0)
        return true;
    // Another process (or thread) may have made it between the check and
    // the mkdir: a folder that is there now is what the caller asked for.
    return errno == EEXIST && DirectoryExists(path);
}

bool CreateDirectoryRecursive(const std::string& path)
{
    std::string parent = GetParentPath(path);
    // An absolute path's top folder has the empty parent, which stands for "/".
    if (DirectoryExists(parent.empty() && IsAbsolutePath(path) ? std::string("/") : parent))
        return CreateDirectory(path); // also true for an existing folder, false for a file
    if (path.find('/') == std::string::npos)
        return false;
    return CreateDirectoryRecursive(parent) && CreateDirectory(path);
}

bool DeleteFileOrDirectory(const std::string& path)
{
    std::string absolute = PathToAbsolutePath(path);
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    std::string parent = GetParentPath(absolute);
    std::string name = GetLastPathComponent(absolute);
    if (name.empty())
        return false;
    int parentFd = open(parent.empty() ? "/" : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return false;
    int result = DeleteEntryAt(parentFd, name.c_str());
    close(parentFd);
    return result == 0;
}

bool GetDirectoryContents(const std::string& path, set_labeled<std::string>* paths)
{
    DIR* dir = opendir(PathToAbsolutePath(path).c_str());
    if (dir == nullptr)
        return false;
    while (dirent* entry = readdir(dir))
    {
        size_t length = std::strlen(entry->d_name);
        // Covers "." and ".." too: both start with a dot.
        if (IsHiddenOrTemporaryName(entry->d_name, length))
            continue;
        paths->insert(AppendPathComponent(path, entry->d_name));
    }
    closedir(dir);
    return true;
}

bool IsFileOrDirectoryLocked(const std::string& path)
{
    struct stat info;
    if (lstat(PathToAbsolutePath(path).c_str(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode))
    {
        set_labeled<std::string> entries;
        GetDirectoryContents(path, &entries);
        for (const std::string& entry : entries)
        {
            if (IsFileOrDirectoryLocked(entry))
                return true;
        }
        return false;
    }
    if (S_ISLNK(info.st_mode))
    {
        // A link to a file is tested as that file; linked folders are skipped
        // so that a link cycle cannot recurse forever.
        if (!FileExists(path))
            return false;
        return IsFileLocked(path);
    }
    if (S_ISREG(info.st_mode))
        return IsFileLocked(path);
    return false;
}
