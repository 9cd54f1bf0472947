/*
 * Compares the folder tree with the library graph and returns one line of text per fault. It first
 * collects each library's sources in the tree, then checks in turn for sources outside their
 * library's folder, library folders inside one another, folders that merely contain libraries, and
 * includes that run from a lower Runtime folder to a higher one. The layers are computed once from
 * the links and shared by the last check and its messages. Paths are compared as text with '/'
 * separators, relative to root.
 */
#include "FolderCheck.h"

#include "IncludeCheck.h"
#include "TreeFiles.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace
{
// The wing whose libraries' folders may sit inside its own.
const char* const kBindingAreas = "Runtime/Export";

bool Below(const std::string& path, const std::string& folder)
{
    // The slash test keeps "Runtime/MathExtra/A.cpp" from counting as below "Runtime/Math", and
    // the length test means a folder is not below itself.
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Runtime/<Name> for a path below it, Runtime/Export/<area> for one in a
// binding area, else "".
std::string RuntimeFolderOf(const std::string& path)
{
    if (!Below(path, "Runtime"))
        return "";
    // The search starts at 8, just past "Runtime/". A file lying directly in Runtime has no
    // further slash and so belongs to no folder.
    size_t slash = path.find('/', 8);
    if (slash == std::string::npos)
        return "";
    std::string folder = path.substr(0, slash);
    if (folder != kBindingAreas)
        return folder;
    // "Runtime/Export/Math/A.cpp" gives "Runtime/Export/Math", while "Runtime/Export/A.cpp" has no
    // area and gives "Runtime/Export".
    size_t area = path.find('/', slash + 1);
    return area == std::string::npos ? folder : path.substr(0, area);
}

// Joins the names in the set's sorted order, so the same fault reads the same on each run.
std::string Listed(const std::set<std::string>& names, const char* separator = " ")
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : separator) + name;
    return text;
}

// Finds layers by depth-first recursion over the links, keeping each result in the map so that a
// library is worked out once. If C links B and B links A, the layers are A 1, B 2 and C 3. Links
// to names the graph does not hold are ignored.
std::map<std::string, int> LayersOf(const LibraryGraph& graph)
{
    std::map<std::string, int> layers;
    std::function<int(const std::string&)> layer = [&](const std::string& name) {
        auto it = layers.find(name);
        if (it != layers.end())
            return it->second;
        // The provisional value must be stored before the recursion. If A and B link each other
        // and A is asked first, B sees A's 1 and becomes 2, then A becomes 3.
        layers[name] = 1;   // a cycle (the layering check names it) stops here
        int highest = 0;
        for (const std::string& link : graph.libraries.at(name).links)
            if (graph.libraries.count(link) != 0)
                highest = std::max(highest, layer(link));
        return layers[name] = highest + 1;
    };
    for (const auto& [name, library] : graph.libraries)
        layer(name);
    return layers;
}
}

std::vector<std::string> CheckFolders(const std::string& root, const LibraryGraph& graph)
{
    std::vector<std::string> problems;
    std::map<std::string, int> layers = LayersOf(graph);

    // The libraries with sources in the tree, by folder, and their sources.
    std::map<std::string, std::set<std::string>> libraryFolders;
    std::map<std::string, std::vector<std::string>> sourcesOf;
    for (const auto& [name, library] : graph.libraries)
    {
        for (const std::string& source : library.sources)
            if (!fs::path(source).is_absolute() && !InBuildFolder(root, source))
                sourcesOf[name].push_back(source);
        // A library whose sources are all generated or outside the tree gets no folder here, so
        // the checks below pass over it.
        if (sourcesOf.count(name) != 0)
            libraryFolders[library.folder].insert(name);
    }

    for (const auto& [name, sources] : sourcesOf)
    {
        const std::string& folder = graph.libraries.at(name).folder;
        std::vector<std::string> outside;
        for (const std::string& source : sources)
            if (!Below(source, folder))
                outside.push_back(source);
        if (!outside.empty())
            problems.push_back("library " + name + " has " + std::to_string(outside.size()) + " sources outside its folder " + folder +
                               " (first " + outside.front() + "): keep a library's sources in its own folder");
    }

    for (const auto& [folder, names] : libraryFolders)
    {
        // Only Runtime/Export itself is excused for holding other folders; a binding area that
        // holds another library's folder is still reported.
        if (folder == kBindingAreas)
            continue;
        std::set<std::string> nested;
        // Below matches at any depth, so a library two levels down is reported for each library
        // folder above it.
        for (const auto& [other, otherNames] : libraryFolders)
            if (Below(other, folder))
                for (const std::string& name : otherNames)
                    nested.insert(name + " in " + other);
        if (!nested.empty())
            problems.push_back("folder " + folder + " of " + Listed(names) + " holds the folders of " + std::to_string(nested.size()) +
                               " other libraries (" + Listed(nested, ", ") + "): give each a folder of its own beside it");
    }

    // A folder below one of the tree's top folders (Runtime/, External/,
    // tools/ ...) -> the libraries below it; the top folders are areas.
    std::map<std::string, std::set<std::string>> containers;
    // Walks up from each library folder's parent and stops at the top folder, which has no parent
    // path. "Runtime/A/B/C" tests "Runtime/A/B" and "Runtime/A" but not "Runtime".
    for (const auto& [folder, names] : libraryFolders)
        for (fs::path up = fs::path(folder).parent_path(); up.has_parent_path(); up = up.parent_path())
            if (libraryFolders.count(up.generic_string()) == 0)
                containers[up.generic_string()].insert(names.begin(), names.end());
    for (const auto& [folder, names] : containers)
        problems.push_back("folder " + folder + " is no library's but holds the folders of " + std::to_string(names.size()) + " libraries (" +
                           Listed(names) + "): give each a folder of its own in " + fs::path(folder).begin()->generic_string() + "/");

    // Runtime/'s folders with their layers; a folder's lowest library names it.
    std::map<std::string, std::pair<int, std::string>> folderLayers;
    for (const auto& [name, sources] : sourcesOf)
    {
        for (const std::string& source : sources)
        {
            std::string folder = RuntimeFolderOf(source);
            if (folder.empty())
                continue;
            auto it = folderLayers.find(folder);
            // The folder is taken from the source's own path, not from the library's folder. On
            // equal layers the earlier name stays, as sourcesOf runs in name order.
            if (it == folderLayers.end() || layers[name] < it->second.first)
                folderLayers[folder] = {layers[name], name};
        }
    }
    FileOwners owners = OwnFiles(root, graph);
    struct Arrow
    {
        int count = 0;
        std::string file, header;
    };
    // Keyed by the pair of folders, so many includes between the same two make one line with a
    // count and the first example.
    std::map<std::pair<std::string, std::string>, Arrow> upward;
    for (const std::string& file : TreeFiles(root, kIncludingEndings))
    {
        auto from = folderLayers.find(RuntimeFolderOf(file));
        // Files outside Runtime have the folder "", which is never a key of folderLayers, so they
        // drop out here together with folders that hold no library's sources.
        if (from == folderLayers.end())
            continue;
        for (const ResolvedInclude& include : ResolvedIncludes(root, file))
        {
            const std::string& header = include.header;
            auto to = folderLayers.find(RuntimeFolderOf(header));
            // Only a strictly higher target counts: layer 2 to layer 5 is reported, while equal
            // layers pass.
            if (to == folderLayers.end() || to == from || to->second.first <= from->second.first)
                continue;
            Arrow& arrow = upward[{from->first, to->first}];
            if (arrow.count++ == 0)
            {
                arrow.file = file;
                arrow.header = header;
            }
        }
    }
    for (const auto& [pair, arrow] : upward)
    {
        const auto& from = folderLayers.at(pair.first);
        const auto& to = folderLayers.at(pair.second);
        auto owner = owners.owner.find(arrow.file);
        // The file's own library is named because it may sit above its folder's layer. A folder
        // that is layer 2 through one library can hold a file of a layer 6 library, whose include
        // then shows up as upward.
        std::string library = owner == owners.owner.end() ? "no library" : owner->second + ", layer " + std::to_string(layers[owner->second]);
        problems.push_back("upward include from folder " + pair.first + " (layer " + std::to_string(from.first) + ", of " + from.second +
                           ") to " + pair.second + " (layer " + std::to_string(to.first) + ", of " + to.second + "): " +
                           std::to_string(arrow.count) + " includes, first " + arrow.file + " (" + library + ") -> " + arrow.header);
    }
    return problems;
}
