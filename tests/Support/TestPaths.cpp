/*
 * Resolves test paths that begin with a root's name. TestPath splits off that name and joins the
 * rest to the root, which Roots looks up once by climbing from the executable's folder to the file
 * that records it. The results are kept in a set so that the returned pointers stay valid.
 */
#include "Support/TestPaths.h"

#include "Runtime/Core/Threads/Mutex.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace
{
const char kRootsFile[] = "OrrexTestPaths.txt";

struct TreeRoots
{
    std::string build;
    std::string source;
};

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "TestPath: %s\n", message.c_str());
    std::abort();
}

TreeRoots FindRoots()
{
    char executable[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for the one added below.
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    if (length <= 0)
        Fail("cannot read /proc/self/exe");
    executable[length] = '\0';
    std::string folder(executable, static_cast<size_t>(length));
    // Each pass cuts the last component: "/w/build/tests/t" tries "/w/build/tests", then
    // "/w/build", "/w" and the file system's root, after which no slash is left and the search
    // fails.
    for (;;)
    {
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos)
            Fail(std::string("no ") + kRootsFile + " in a folder above " + executable);
        folder.erase(slash);
        std::ifstream file(folder + "/" + kRootsFile);
        if (!file)
            continue;
        TreeRoots roots;
        // The first line is the build root, the second the source root.
        if (!std::getline(file, roots.build) || !std::getline(file, roots.source) ||
            roots.build.empty() || roots.source.empty())
            Fail(folder + "/" + kRootsFile + " does not name the build and source roots");
        return roots;
    }
}

const TreeRoots& Roots()
{
    // A local static is initialised on first use, by one thread while others wait, so this also
    // works during static initialisation.
    static const TreeRoots roots = FindRoots();
    return roots;
}

// "@build" or "@build/..." (likewise "@source"): the rest after the root's
// name, or nullptr when `value` does not start with it.
const char* AfterRoot(const char* value, const char* root)
{
    const size_t length = std::strlen(root);
    // The name must end there or be followed by a slash: "@build/x" gives "/x", while "@builder"
    // is no match.
    if (std::strncmp(value, root, length) != 0 || (value[length] != '\0' && value[length] != '/'))
        return nullptr;
    return value + length;
}
}

const char* TestPath(const char* value)
{
    std::string path;
    if (const char* rest = AfterRoot(value, "@build"))
        path = Roots().build + rest;
    else if (const char* rest = AfterRoot(value, "@source"))
        path = Roots().source + rest;
    else
        return value;

    static Mutex mutex;
    static std::set<std::string> paths;
    MutexAutoLock lock(mutex);
    // Set elements do not move when others are inserted, so earlier pointers hold; the same path
    // again gives the same pointer.
    return paths.insert(path).first->c_str();
}
