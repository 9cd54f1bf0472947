/*
 * Sorts each library's public headers by who outside the library needs them. One pass over the
 * including files splits their resolved includes into three: those within a library, those from
 * tests or benchmarks, and those from other outsiders. Closure then extends the two outside sets
 * along the includes within libraries, and each public header is judged by which of the two
 * results holds it.
 */
#include "PublicShare.h"

#include "TreeFiles.h"

#include <deque>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace
{
// Expects a path relative to the tree root; the match at position 0 means a "tests/" folder deeper
// in the tree does not count.
bool SeesTheSourceRoot(const std::string& file)
{
    return file.rfind("tests/", 0) == 0 || file.rfind("bench/", 0) == 0;
}

// The headers reached from start through includes among a library's own
// files, each with the one that first included it ("" for a start).
std::map<std::string, std::string> Closure(const std::set<std::string>& start, std::map<std::string, std::vector<std::string>>& ownIncludes)
{
    std::map<std::string, std::string> reachedBy;
    std::deque<std::string> queue;
    for (const std::string& header : start)
    {
        // Starts go in before the search, so a header included directly from outside keeps "" even
        // when a sibling header includes it as well.
        reachedBy[header] = "";
        queue.push_back(header);
    }
    while (!queue.empty())
    {
        std::string header = queue.front();
        queue.pop_front();
        // The [] adds an empty list for a header that includes none of its own library, which is
        // why the map is not const.
        for (const std::string& next : ownIncludes[header])
            if (reachedBy.emplace(next, header).second)
                queue.push_back(next);
    }
    return reachedBy;
}
}

std::vector<PublicShare> PublicShares(const std::string& root, const LibraryGraph& graph, const FileOwners& owners)
{
    // Every file that may include a library's header: the tree's own (tests,
    // benchmarks and the tools' programs among them, owned by no library)
    // and the libraries' generated sources.
    std::set<std::string> files;
    for (const std::string& file : TreeFiles(root, kIncludingEndings))
        files.insert(file);
    for (const auto& [file, library] : owners.owner)
        files.insert(file);

    std::set<std::string> neededOutside, testedOutside;
    std::map<std::string, std::vector<std::string>> ownIncludes;   // file -> headers of its own library it includes
    for (const std::string& file : files)
    {
        auto from = owners.owner.find(file);
        std::string fromLibrary = from == owners.owner.end() ? "" : from->second;
        for (const ResolvedInclude& include : ResolvedIncludes(root, file))
        {
            auto to = owners.owner.find(include.header);
            if (to == owners.owner.end())
                continue;
            // Own includes are no need by themselves; they only carry a need onwards in Closure. A
            // file under tests/ that a library owns falls through to neededOutside when it
            // includes another library's header.
            if (to->second == fromLibrary)
                ownIncludes[file].push_back(include.header);
            else if (fromLibrary.empty() && SeesTheSourceRoot(file))
                testedOutside.insert(include.header);
            else
                neededOutside.insert(include.header);
        }
    }
    std::map<std::string, std::string> needed = Closure(neededOutside, ownIncludes);
    std::map<std::string, std::string> tested = Closure(testedOutside, ownIncludes);

    std::map<std::string, PublicShare> shares;
    for (const auto& [file, library] : owners.owner)
    {
        if (!IsHeader(file))
            continue;
        PublicShare& share = shares[library];
        share.library = library;
        ++share.headers;
        // owners has to match the graph, as at() throws for a library the graph lacks.
        if (graph.libraries.at(library).publicHeaders.count(file) != 0)
            ++share.publicHeaders;
    }
    // shares[name] may create the entry here, for a library that has public headers but owns none
    // of the headers counted above.
    for (const auto& [name, library] : graph.libraries)
    {
        for (const std::string& header : library.publicHeaders)
        {
            PublicShare& share = shares[name];
            share.library = name;
            auto by = needed.find(header);
            // If an outsider includes a.h and a.h includes b.h, needed holds a.h with "" and b.h
            // with "a.h". So b.h is listed as "b.h (by a.h)" and a.h goes in no list. A header
            // both needed and tested counts as needed.
            if (by != needed.end() && !by->second.empty())
                share.throughPublic.push_back(header + " (by " + by->second + ")");
            else if (by == needed.end() && tested.count(header) != 0)
                share.testsOnly.push_back(header);
            else if (by == needed.end())
                share.unused.push_back(header);
        }
    }
    std::vector<PublicShare> result;
    for (auto& [name, share] : shares)
        result.push_back(share);
    return result;
}
