/*
 * Splits, joins and compares '/'-separated paths as plain text, and keeps the process-wide base
 * directory that relative paths are resolved against. Only PathFromWorkingDirectory asks the
 * system for anything; the other functions never check that a path exists, and "." and ".." are
 * left as they are. The base directory has no lock, so it should be set before other threads read
 * it.
 */
#include "Runtime/Core/Utilities/PathNames.h"

#include "Runtime/Core/Utilities/StringOperations.h"

#include <unistd.h>

namespace
{
// A function-local static is built on first use, so static initialisers in other source files can
// already call this.
std::string& BaseDirectory()
{
    static std::string s_BaseDirectory;
    return s_BaseDirectory;
}

bool EqualsIgnoringCase(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        if (ToLower(a[i]) != ToLower(b[i]))
            return false;
    }
    return true;
}

// Position of the extension's '.', or npos.
size_t ExtensionDot(const std::string& path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return dot;
    // A dot before the last slash belongs to a folder: "a.b/c" has its dot at 1 and its slash at
    // 3, so there is no extension.
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > dot)
        return std::string::npos;
    return dot;
}
} // namespace

bool IsAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

const std::string& GetBaseDirectory()
{
    return BaseDirectory();
}

void SetBaseDirectory(const std::string& path)
{
    // Paths resolved against a relative base would be resolved again when
    // passed back in (the persistent manager does), so keep the base absolute.
    if (path.empty() || IsAbsolutePath(path))
    {
        BaseDirectory() = path;
        return;
    }
    BaseDirectory() = PathFromWorkingDirectory(path);
}

std::string PathFromWorkingDirectory(const std::string& path)
{
    if (path.empty() || IsAbsolutePath(path))
        return path;
    char buffer[4096];
    const char* current = getcwd(buffer, sizeof(buffer));
    // getcwd gives null when the folder's name does not fit the buffer or cannot be found; the
    // path then stays relative.
    return current != nullptr ? AppendPathComponent(current, path) : path;
}

std::string PathToAbsolutePath(const std::string& path)
{
    if (IsAbsolutePath(path))
        return path;
    // With no base directory set, the relative path comes back unchanged; an empty path gives the
    // base directory itself.
    return AppendPathComponent(BaseDirectory(), path);
}

std::string AppendPathComponent(const std::string& a, const std::string& b, char separator)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    bool aEnds = a.back() == separator;
    bool bStarts = b.front() == separator;
    // "a/" and "/b" give "a/b": one of the two separators is dropped.
    if (aEnds && bStarts)
        return a + b.substr(1);
    if (aEnds || bStarts)
        return a + b;
    std::string result;
    result.reserve(a.size() + 1 + b.size());
    result += a;
    result += separator;
    result += b;
    return result;
}

std::string AppendPathNameExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    return path + "." + extension;
}

std::string GetLastPathComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetParentPath(const std::string& path)
{
    size_t slash = path.rfind('/');
    // A file directly under the root, such as "/a", gives an empty string, the same as a path
    // without a slash.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string GetPathNameExtension(const std::string& path)
{
    size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string DeletePathNameExtension(const std::string& path)
{
    // For a name like ".profile" the dot is at 0, so the whole name counts as extension and
    // nothing is left.
    size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

void ConvertBackslashes(std::string& path)
{
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
    }
}

bool IsPathPrefix(const std::string& path, const std::string& prefix)
{
    if (prefix.empty())
        return true;
    // The size test must come first, because the comparison reads prefix.size() characters of both
    // strings.
    if (prefix.size() > path.size() || !EqualsIgnoringCase(path.data(), prefix.data(), prefix.size()))
        return false;
    // "assets" is a prefix of "Assets/x" but not of "AssetsOld". Pass the prefix without a
    // trailing '/': "Assets/" fails for "Assets/x", as the next character is 'x'.
    return prefix.size() == path.size() || path[prefix.size()] == '/';
}

bool IsHiddenOrTemporaryName(const char* name, size_t length)
{
    // The empty case must be settled first, since the tests below read name[length - 1].
    if (length == 0 || name[0] == '.')
        return true;
    if (length == 3 && EqualsIgnoringCase(name, "cvs", 3))
        return true;
    if (name[length - 1] == '~')
        return true;
    return length >= 4 && EqualsIgnoringCase(name + length - 4, ".tmp", 4);
}
