// library-layers: checks the layering of the engine's libraries (its README.md).
//
//   library-layers --root DIR --graph FILE [--allow FILE] [--list] [--uses NAME]
//
// Exits with status 0 when the layers hold, 1 with one line per problem on
// standard output when they do not, 2 on a usage or input error. --list also
// prints each library with the libraries it links; --uses prints each
// include by library NAME of another library's header.

#include "IncludeCheck.h"
#include "LayerCheck.h"
#include "LibraryGraph.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    std::string root, graphFile, allowFile, uses;
    bool list = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string option = argv[i];
        if (option == "--list")
            list = true;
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
        std::fprintf(stderr, "usage: library-layers --root DIR --graph FILE [--allow FILE] [--list] [--uses NAME]\n");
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
    std::vector<std::string> problems = CheckLayers(root, graph, allowed);
    for (const std::string& problem : problems)
        std::printf("%s\n", problem.c_str());
    std::printf("%zu libraries, %zu allowed exceptions, %zu problems\n", graph.libraries.size(), allowed.size(), problems.size());
    return problems.empty() ? 0 : 1;
}
