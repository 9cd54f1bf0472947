#pragma once
// Directory queries, creation, listing, recursive deletion and lock tests.
// Relative paths are resolved against the base directory.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <string>

// An existing regular file / directory (stat, so links are followed).
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// False when a file of that name exists, true when the directory exists or
// was made (permissions 0755).
bool CreateDirectory(const std::string& path);
// Creates the missing parents first; false when any step fails.
bool CreateDirectoryRecursive(const std::string& path);

// Deletes a file, or a directory with everything in it. Symbolic links are
// deleted themselves and never followed. True only when all of it went.
bool DeleteFileOrDirectory(const std::string& path);

// Full paths of the entries, without ".", ".." and hidden or temporary names.
bool GetDirectoryContents(const std::string& path, set_labeled<std::string>* paths);

// A file is locked when it cannot be opened for reading (logged) or an
// exclusive lock on it fails; a directory is when any file below it is.
// Linked directories are not entered.
bool IsFileOrDirectoryLocked(const std::string& path);
