/*
 * Finds and reads files of the source tree and turns paths into one form, relative to the root
 * with forward slashes, so that paths from the build and from the tree can be compared as strings.
 * TreeFiles walks the disk, while TreeRelativePath works on the text of the path alone, so the
 * file need not exist.
 */
#include "TreeFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

const std::vector<std::string> kHeaderEndings = {".h", ".hpp", ".inl"};
const std::vector<std::string> kIncludingEndings = {".h", ".hpp", ".inl", ".inc", ".c", ".cc", ".cpp", ".mm", ".l", ".y"};

bool IsHeader(const std::string& path)
{
    const std::string extension = fs::path(path).extension().string();
    return std::find(kHeaderEndings.begin(), kHeaderEndings.end(), extension) != kHeaderEndings.end();
}

std::vector<std::string> TreeFiles(const std::string& root, const std::vector<std::string>& names)
{
    std::vector<std::string> files;
    std::error_code error;
    // With the error code overload, a root that cannot be opened gives the end iterator and so an
    // empty list.
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
    for (; it != end; it.increment(error))
    {
        const fs::path& path = it->path();
        std::string name = path.filename().string();
        if (it->is_directory(error))
        {
            // Has to happen before the next increment, which would otherwise step into the folder.
            if (name[0] == '.' || fs::exists(path / "CMakeCache.txt", error))
                it.disable_recursion_pending();
            continue;
        }
        bool wanted = std::any_of(names.begin(), names.end(), [&](const std::string& suffix) {
            return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
        });
        if (wanted)
            files.push_back(fs::relative(path, root, error).generic_string());
    }
    // The order of a directory walk is unspecified; sorting keeps results the same between runs.
    std::sort(files.begin(), files.end());
    return files;
}

std::string TreeRelativePath(const std::string& root, const std::string& folder, const std::string& path)
{
    // With root "/src", folder "libs/a" and path "../b/x.h", this becomes "/src/libs/b/x.h" once
    // normalised, and "libs/b/x.h" is returned.
    fs::path full = fs::path(path).is_absolute() ? fs::path(path) : fs::path(root) / folder / path;
    full = full.lexically_normal();
    fs::path base = fs::path(root).lexically_normal();
    // A root ending in a slash has an empty last element, which is cut here.
    if (base.filename().empty())
        base = base.parent_path();
    fs::path relative = full.lexically_relative(base);
    if (relative.empty() || *relative.begin() == "..")
        return full.generic_string();
    return relative.generic_string();
}

bool InBuildFolder(const std::string& root, const std::string& path)
{
    std::error_code error;
    // Tries each parent from the deepest up, but not the root itself: for "a/b/x.h" it looks in
    // a/b, then in a.
    for (fs::path folder = fs::path(path).parent_path(); !folder.empty(); folder = folder.parent_path())
        if (fs::exists(fs::path(root) / folder / "CMakeCache.txt", error))
            return true;
    return false;
}

std::string ReadWholeFile(const std::string& path)
{
    // Binary mode keeps line endings as they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
