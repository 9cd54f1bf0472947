/*
 * Reads the list of allowed exceptions and checks the library graph against the files of the tree.
 * Allowed pairs and found includes share the key "From To", which is how an entry meets the fault
 * it excuses. CheckLayers reports link cycles, headers without a clear owner, hidden and private
 * includes and folders shared by libraries, and then turns on the list itself to find entries that
 * no longer excuse anything. The entries are expected to have passed ReadAllowList, which refuses
 * names the graph does not know.
 */
#include "LayerCheck.h"

#include "IncludeCheck.h"
#include "TreeFiles.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

// Stops at the first bad line with its file and number in *error. Entries are appended as they are
// read, so those before the bad line stay in *entries.
bool ReadAllowList(const std::string& file, const LibraryGraph& graph, std::vector<AllowedEdge>* entries, std::string* error)
{
    std::ifstream in(file);
    if (!in)
    {
        *error = "cannot read " + file;
        return false;
    }
    std::string line;
    // The number also advances over blank and comment lines, so it matches what an editor shows.
    for (int number = 1; std::getline(in, line); ++number)
    {
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::string where = file + ":" + std::to_string(number) + ": ";
        // Only the first colon splits the line, so a reason may contain colons itself.
        size_t colon = line.find(':');
        std::string reason = colon == std::string::npos ? "" : line.substr(colon + 1);
        // A missing colon leaves the reason empty and is refused here too, so below this point
        // colon is a real position.
        if (reason.find_first_not_of(" \t") == std::string::npos)
        {
            *error = where + "an entry needs its reason after a ':'";
            return false;
        }
        AllowedEdge entry;
        std::stringstream words(line.substr(0, colon));
        std::string extra;
        // Exactly three words must stand before the colon. "link A B: shared types" gives kind
        // link, from A and to B; a fourth word or another kind is an error.
        if (!(words >> entry.kind >> entry.from >> entry.to) || (words >> extra) || (entry.kind != "link" && entry.kind != "include"))
        {
            *error = where + "expected \"link A B: reason\" or \"include A B: reason\"";
            return false;
        }
        for (const std::string& name : {entry.from, entry.to})
        {
            if (graph.libraries.count(name) == 0)
            {
                *error = where + "no library " + name;
                return false;
            }
        }
        entry.reason = reason.substr(reason.find_first_not_of(" \t"));
        entry.line = number;
        entries->push_back(entry);
    }
    return true;
}

namespace
{
// The includes by pair of libraries, "From To".
std::map<std::string, std::vector<HiddenInclude>> ByLibraryPair(const std::vector<HiddenInclude>& includes)
{
    // Within a pair the includes keep the order they came in, so front() is the first one found.
    std::map<std::string, std::vector<HiddenInclude>> byPair;
    for (const HiddenInclude& include : includes)
        byPair[include.from + " " + include.to].push_back(include);
    return byPair;
}

// The libraries each folder of the tree feeds with sources; generated
// sources (in a build folder) and those outside the tree are left out.
std::map<std::string, std::set<std::string>> LibrariesByFolder(const std::string& root, const LibraryGraph& graph)
{
    std::map<std::string, std::set<std::string>> byFolder;
    // Groups by the folder a source lies in directly, not by the library's declared folder, so
    // subfolders are judged separately.
    for (const auto& [name, library] : graph.libraries)
        for (const std::string& source : library.sources)
            if (!fs::path(source).is_absolute() && !InBuildFolder(root, source))
                byFolder[fs::path(source).parent_path().generic_string()].insert(name);
    return byFolder;
}
}

// Gathers the problems of all checks instead of stopping at the first; an empty result means that
// none found any.
std::vector<std::string> CheckLayers(const std::string& root, const LibraryGraph& graph, const std::vector<AllowedEdge>& allowed)
{
    std::vector<std::string> problems;
    std::set<std::string> skipLinks, skipIncludes;
    for (const AllowedEdge& entry : allowed)
        (entry.kind == "link" ? skipLinks : skipIncludes).insert(entry.from + " " + entry.to);

    // The cycles are also taken without the allowed links, for the stale test at the end. An entry
    // that does its work removes its cycle from the filtered result and would look unused there.
    std::vector<LibraryGraph::Cycle> all = graph.Cycles();
    for (const LibraryGraph::Cycle& cycle : graph.Cycles(skipLinks))
    {
        std::string members;
        for (const std::string& name : cycle.members)
            members += " " + name;
        // members starts with a blank, which substr(1) drops.
        problems.push_back("link cycle of " + std::to_string(cycle.members.size()) + " libraries (" + members.substr(1) + "): " + cycle.path);
    }

    FileOwners owners = OwnFiles(root, graph);
    // Ambiguous headers have no owner, so the include checks below cannot see includes of them;
    // they are reported here instead.
    for (const std::string& header : owners.ambiguous)
        problems.push_back("header of no one library, list it in the SOURCES of its own: " + header);

    CheckedIncludes checked = CheckIncludes(root, graph, owners);
    std::map<std::string, std::vector<HiddenInclude>> byPair = ByLibraryPair(checked.hidden);
    for (const auto& [pair, includes] : byPair)
    {
        // Allowed pairs are skipped in the report but stay in byPair, where the stale test looks
        // them up.
        if (skipIncludes.count(pair) != 0)
            continue;
        const HiddenInclude& first = includes.front();
        problems.push_back(first.from + " includes " + first.to + " without depending on it (" + std::to_string(includes.size()) +
                           " includes, first " + first.file + " -> " + first.header + ")");
    }

    // The allow-list is not consulted for private headers, so no entry can excuse one.
    for (const auto& [pair, includes] : ByLibraryPair(checked.privateHeaders))
    {
        const HiddenInclude& first = includes.front();
        problems.push_back(first.from + " includes private headers of " + first.to + " (" + std::to_string(includes.size()) +
                           " includes, first " + first.file + " -> " + first.header + "): include its public headers or add to them");
    }

    for (const auto& [folder, names] : LibrariesByFolder(root, graph))
    {
        if (names.size() < 2)
            continue;
        std::string list;
        for (const std::string& name : names)
            list += " " + name;
        problems.push_back("folder " + folder + " holds sources of " + std::to_string(names.size()) + " libraries (" + list.substr(1) +
                           "): give each library a folder of its own");
    }

    // An entry is stale once what it allows is gone.
    for (const AllowedEdge& entry : allowed)
    {
        bool used = false;
        if (entry.kind == "link")
        {
            for (const LibraryGraph::Cycle& cycle : all)
            {
                std::set<std::string> members(cycle.members.begin(), cycle.members.end());
                // A link entry is used when both libraries share a cycle and the first links the
                // second directly. In the cycle A to B to C to A, "link A B" is used, but "link B
                // A" is stale if B links only C.
                if (members.count(entry.from) != 0 && members.count(entry.to) != 0 &&
                    graph.libraries.at(entry.from).links.count(entry.to) != 0)
                    used = true;
            }
        }
        else
            used = byPair.count(entry.from + " " + entry.to) != 0;
        if (!used)
            problems.push_back("allow-list line " + std::to_string(entry.line) + " (" + entry.kind + " " + entry.from + " " + entry.to +
                               ") allows nothing any more: remove it");
    }
    return problems;
}
