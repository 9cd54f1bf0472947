#pragma once

// Files of the source tree, by paths relative to its root.

#include <string>
#include <vector>

// The endings of the headers, and of every file that may include one.
extern const std::vector<std::string> kHeaderEndings;
extern const std::vector<std::string> kIncludingEndings;
bool IsHeader(const std::string& path);

// Every file below root whose name is one of names or ends with one of them,
// sorted; hidden folders and build folders (those holding a CMakeCache.txt)
// are left out.
std::vector<std::string> TreeFiles(const std::string& root, const std::vector<std::string>& names);

// path (absolute, or relative to folder, itself relative to root) relative to
// root, normalised; an absolute path outside root stays absolute.
std::string TreeRelativePath(const std::string& root, const std::string& folder, const std::string& path);

// Whether path (relative to root) lies in a build folder, one holding a
// CMakeCache.txt.
bool InBuildFolder(const std::string& root, const std::string& path);

// The file's bytes, or "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
