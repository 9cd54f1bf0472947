#pragma once

// The engine's libraries and their links, as the build configured them and as
// every CMake file of the tree declares them, with the questions the layering
// check asks of them. Names are without the orrex_ prefix.

#include <map>
#include <set>
#include <string>
#include <vector>

struct Library
{
    std::string folder;                 // relative to the tree root
    std::set<std::string> links;        // engine libraries it links directly
    std::vector<std::string> sources;   // relative to the tree root when inside it
    std::set<std::string> publicHeaders;   // its front door, relative to the tree root
};

struct LibraryGraph
{
    std::map<std::string, Library> libraries;

    // Every library reached from name through links, name itself left out.
    std::set<std::string> Reachable(const std::string& name) const;
    // The groups of two or more libraries that reach each other, each sorted,
    // with one cycle through each group, as "A -> B -> A". skip holds edges
    // ("A B") to leave out.
    struct Cycle
    {
        std::vector<std::string> members;
        std::string path;
    };
    std::vector<Cycle> Cycles(const std::set<std::string>& skip = {}) const;
};

// Reads the file cmake/LibraryGraph.cmake writes: lines "library NAME FOLDER",
// "link NAME OTHER", "source NAME PATH" and "public NAME HEADER",
// tab-separated; a relative source path is relative to the library's folder,
// a header's to the root. Paths are made relative to root.
bool ReadConfiguredGraph(const std::string& file, const std::string& root, LibraryGraph* graph, std::string* error);

// Adds the links of every target_link_libraries(orrex_X ... orrex_Y ...) in
// the CMake files below root, taken or not by this configuration (a link
// made only in a sanitized build closes a cycle there as much as anywhere).
// Only links between libraries of the graph count.
void AddLinksOfCMakeFiles(const std::string& root, LibraryGraph* graph);
