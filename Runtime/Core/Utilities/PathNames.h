#pragma once
// Path names: '/'-separated strings. A path that does not start with '/' is
// relative to the process-wide base directory, which is set once at start-up.

#include <cstddef>
#include <string>

bool IsAbsolutePath(const std::string& path);

const std::string& GetBaseDirectory();
void SetBaseDirectory(const std::string& path);
// The path itself when absolute, else the base directory joined with it.
std::string PathToAbsolutePath(const std::string& path);
// The path itself when absolute or empty, else the process's working folder
// joined with it: for paths a user typed on a command line.
std::string PathFromWorkingDirectory(const std::string& path);

// Joins with exactly one separator between a and b; an empty side gives the
// other side unchanged.
std::string AppendPathComponent(const std::string& a, const std::string& b, char separator = '/');
// path + "." + extension, or the path alone for an empty extension.
std::string AppendPathNameExtension(const std::string& path, const std::string& extension);

// After the last '/', or the whole path.
std::string GetLastPathComponent(const std::string& path);
// Before the last '/', or empty.
std::string GetParentPath(const std::string& path);
// After the last '.' of the last component, or empty.
std::string GetPathNameExtension(const std::string& path);
std::string DeletePathNameExtension(const std::string& path);
void ConvertBackslashes(std::string& path);

// ASCII case-insensitive: true for an empty prefix, the whole path, or a
// prefix followed in the path by '/'.
bool IsPathPrefix(const std::string& path, const std::string& prefix);

// Names that directory listings skip: empty, dot files, "cvs", editor
// backups ending in '~' and "*.tmp" (case-insensitive).
bool IsHiddenOrTemporaryName(const char* name, size_t length);
inline bool IsHiddenOrTemporaryName(const std::string& name)
{
    return IsHiddenOrTemporaryName(name.data(), name.size());
}
