// library-layers: checks the layering of the engine's libraries (its README.md).
//
//   library-layers --root DIR --graph FILE [--allow FILE] [--list] [--uses NAME] [--doors] [--folders]
//   library-layers --root DIR --graph FILE --relative-includes
//
// Exits with status 0 when the layers hold, 1 with one line per problem on
// standard output when they do not, 2 on a usage or input error. --list also
// prints each library with the libraries it links; --uses prints each
// include by library NAME of another library's header; --doors prints how
// much of each library is public and which public headers nothing outside
// it needs directly (PublicShare.h). --folders checks the folders instead of
// the layers (FolderCheck.h). --relative-includes only refuses another
// library's private header reached by a relative path, naming file and line
// (the build runs it: cmake/OrrexFrontDoors.cmake).

#include "FolderCheck.h"
#include "IncludeCheck.h"
#include "LayerCheck.h"
#include "LibraryGraph.h"
#include "PublicShare.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// Per library: public of all headers, the public headers no other library
// or tool needs (used by nothing outside, or by tests only), and those public
// only because a needed header includes them; the engine's sums (tools'
// libraries left out) last.
void PrintPublicShares(const std::string& root, const LibraryGraph& graph)
{
    int headers = 0, publicHeaders = 0, unused = 0, testsOnly = 0, throughPublic = 0;
    for (const PublicShare& share : PublicShares(root, graph, OwnFiles(root, graph)))
    {
        const char* name = share.library.c_str();
        std::printf("door %s: %d of %d headers public; %zu used by nothing outside, %zu by tests only, %zu public for a header\n", name,
                    share.publicHeaders, share.headers, share.unused.size(), share.testsOnly.size(), share.throughPublic.size());
        for (const std::string& header : share.unused)
            std::printf("door %s:   used by nothing outside: %s\n", name, header.c_str());
        for (const std::string& header : share.testsOnly)
            std::printf("door %s:   used by tests only: %s\n", name, header.c_str());
        for (const std::string& header : share.throughPublic)
            std::printf("door %s:   public for a header: %s\n", name, header.c_str());
        if (graph.libraries.at(share.library).folder.rfind("tools/", 0) == 0)
            continue;
        headers += share.headers;
        publicHeaders += share.publicHeaders;
        unused += static_cast<int>(share.unused.size());
        testsOnly += static_cast<int>(share.testsOnly.size());
        throughPublic += static_cast<int>(share.throughPublic.size());
    }
    std::printf("doors of the engine: %d of %d headers public (%d%%); %d used by nothing outside their library, %d by tests only, "
                "%d public only for a header that includes them\n",
                publicHeaders, headers, headers == 0 ? 0 : (publicHeaders * 100 + headers / 2) / headers, unused, testsOnly, throughPublic);
}
}

int main(int argc, char** argv)
{
    std::string root, graphFile, allowFile, uses;
    bool list = false, doors = false, folders = false, relative = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string option = argv[i];
        if (option == "--list")
            list = true;
        else if (option == "--doors")
            doors = true;
        else if (option == "--folders")
            folders = true;
        else if (option == "--relative-includes")
            relative = true;
        else if (i + 1 < argc && option == "--root")
            root = argv[++i];
        else if (i + 1 < argc && option == "--graph")
            graphFile = argv[++i];
        else if (i + 1 < argc && option == "--allow")
            allowFile = argv[++i];
        else if (i + 1 < argc && option == "--uses")
            uses = argv[++i];
        else
        {
            std::fprintf(stderr, "library-layers: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (root.empty() || graphFile.empty())
    {
        std::fprintf(stderr, "usage: library-layers --root DIR --graph FILE [--allow FILE] [--list] [--uses NAME] [--doors] [--folders] [--relative-includes]\n");
        return 2;
    }

    // The graph names the build's sources by absolute paths.
    root = std::filesystem::absolute(root).lexically_normal().generic_string();
    LibraryGraph graph;
    std::string error;
    if (!ReadConfiguredGraph(graphFile, root, &graph, &error))
    {
        std::fprintf(stderr, "library-layers: %s\n", error.c_str());
        return 2;
    }
    if (relative)
    {
        std::vector<std::string> problems = RelativePrivateIncludes(root, graph, OwnFiles(root, graph));
        for (const std::string& problem : problems)
            std::fprintf(stderr, "%s\n", problem.c_str());
        return problems.empty() ? 0 : 1;
    }
    AddLinksOfCMakeFiles(root, &graph);
    std::vector<AllowedEdge> allowed;
    if (!allowFile.empty() && !ReadAllowList(allowFile, graph, &allowed, &error))
    {
        std::fprintf(stderr, "library-layers: %s\n", error.c_str());
        return 2;
    }

    if (list)
    {
        for (const auto& [name, library] : graph.libraries)
        {
            std::printf("%s:", name.c_str());
            for (const std::string& link : library.links)
                std::printf(" %s", link.c_str());
            std::printf("\n");
        }
    }
    if (!uses.empty())
    {
        for (const HiddenInclude& include : IncludesOf(root, uses, OwnFiles(root, graph)))
            std::printf("%s uses %s: %s -> %s\n", include.from.c_str(), include.to.c_str(), include.file.c_str(), include.header.c_str());
    }
    if (doors)
        PrintPublicShares(root, graph);
    std::vector<std::string> problems = folders ? CheckFolders(root, graph) : CheckLayers(root, graph, allowed);
    for (const std::string& problem : problems)
        std::printf("%s\n", problem.c_str());
    std::printf("%zu libraries, %zu allowed exceptions, %zu problems\n", graph.libraries.size(), allowed.size(), problems.size());
    return problems.empty() ? 0 : 1;
}
