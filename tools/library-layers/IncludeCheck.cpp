/*
 * Scans source text for quoted includes, resolves each to a file of the tree and decides which
 * library owns each file. OwnFiles has to run first: its owner map drives the walk over files in
 * CrossIncludes, and the public checks sort or filter what that returns. The owners must come from
 * the same graph that is passed to the checks, because library names are looked up there without a
 * fallback. Files are read as plain text and no preprocessor conditions are evaluated.
 */
#include "IncludeCheck.h"

#include "TreeFiles.h"

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace
{
std::string FolderOf(const std::string& path)
{
    return fs::path(path).parent_path().generic_string();
}

// Drops the extension but keeps the folder, so "Runtime/A/Foo.h" and "Runtime/A/Foo.cpp" match
// while a Foo.cpp in another folder does not.
std::string StemOf(const std::string& path)
{
    fs::path p(path);
    return (p.parent_path() / p.stem()).generic_string();
}

}

// Walks the text line by line and takes only lines whose first mark is '#'. An include behind "//"
// is therefore skipped, but one inside a block comment or a disabled #if is still listed.
std::vector<QuotedInclude> QuotedIncludes(const std::string& text)
{
    std::vector<QuotedInclude> includes;
    size_t at = 0;
    for (int line = 1; at < text.size(); ++line)
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        // The search may run past this line or return npos, the largest size_t. Comparing with end
        // rules out both, and the searches below rely on the same test.
        size_t i = text.find_first_not_of(" \t", at);
        if (i < end && text[i] == '#')
        {
            // Blanks between '#' and the word are allowed, so "#  include" counts.
            i = text.find_first_not_of(" \t", i + 1);
            if (i < end && text.compare(i, 7, "include") == 0)
            {
                size_t open = text.find_first_not_of(" \t", i + 7);
                // Includes in angle brackets stop here, and so does "#include_next", whose next
                // character is '_'.
                if (open < end && text[open] == '"')
                {
                    size_t close = text.find('"', open + 1);
                    if (close < end)
                        includes.push_back({text.substr(open + 1, close - open - 1), line});
                }
            }
        }
        // Steps over the newline. On a last line without one, at passes the size and the loop
        // ends.
        at = end + 1;
    }
    return includes;
}

std::string IncludedFile(const std::string& root, const std::string& file, const std::string& name, bool* beside)
{
    // With an error code, exists returns false instead of throwing when a path cannot be queried,
    // so such a file counts as not found.
    std::error_code error;
    fs::path full = fs::path(file).is_absolute() ? fs::path(file) : fs::path(root) / file;
    fs::path besideIt = full.parent_path() / name;
    *beside = fs::exists(besideIt, error);
    // The folder of the including file wins over root when both have the name. *beside is written
    // on each call, so the pointer must not be null.
    if (*beside)
        return TreeRelativePath(root, "", besideIt.string());
    if (fs::exists(fs::path(root) / name, error))
        return TreeRelativePath(root, "", name);
    return "";
}

std::vector<ResolvedInclude> ResolvedIncludes(const std::string& root, const std::string& file)
{
    std::vector<ResolvedInclude> resolved;
    const fs::path full = fs::path(file).is_absolute() ? fs::path(file) : fs::path(root) / file;
    for (const QuotedInclude& include : QuotedIncludes(ReadWholeFile(full.string())))
    {
        bool beside = false;
        std::string header = IncludedFile(root, file, include.name, &beside);
        // Names found neither beside the file nor at root are dropped, so callers see only headers
        // with a path in the tree.
        if (!header.empty())
            resolved.push_back({include.name, include.line, std::move(header), beside});
    }
    return resolved;
}

FileOwners OwnFiles(const std::string& root, const LibraryGraph& graph)
{
    FileOwners owners;
    std::map<std::string, std::string> byStem;                 // source without extension -> library
    std::map<std::string, std::set<std::string>> byFolder;     // folder -> libraries with sources there
    std::map<std::string, std::set<std::string>> reached;
    // Reachable sets are kept by library because the folder rule below asks for them repeatedly.
    // The returned reference stays valid while others are added, as std::map does not move its
    // elements.
    auto reachable = [&](const std::string& name) -> const std::set<std::string>& {
        auto it = reached.find(name);
        if (it == reached.end())
            it = reached.emplace(name, graph.Reachable(name)).first;
        return it->second;
    };
    for (const auto& [name, library] : graph.libraries)
    {
        for (const std::string& source : library.sources)
        {
            // Assignment overwrites while the emplace for public headers does not, so a listing
            // among sources beats one among public headers whichever library comes first.
            owners.owner[source] = name;
            // The first library in name order keeps a stem that several share.
            if (!IsHeader(source))
                byStem.emplace(StemOf(source), name);
            byFolder[FolderOf(source)].insert(name);
        }
        for (const std::string& header : library.publicHeaders)
            owners.owner.emplace(header, name);
    }
    for (const std::string& header : TreeFiles(root, kHeaderEndings))
    {
        if (owners.owner.count(header) != 0)
            continue;
        auto stem = byStem.find(StemOf(header));
        if (stem != byStem.end())
        {
            owners.owner[header] = stem->second;
            continue;
        }
        auto folder = byFolder.find(FolderOf(header));
        // A header in a folder without any library's sources stays without an owner and is not
        // called ambiguous.
        if (folder == byFolder.end())
            continue;
        // The folder's lowest library, which every other one of the folder
        // reaches: what the header includes must then be below it.
        std::vector<std::string> lowest;
        // A candidate is lowest when each other library of the folder reaches it. A lone library
        // passes with nothing to compare. If two do not reach each other neither passes, and if
        // they form a cycle both do; either way the header becomes ambiguous.
        for (const std::string& candidate : folder->second)
        {
            bool below = true;
            for (const std::string& other : folder->second)
                if (other != candidate && reachable(other).count(candidate) == 0)
                    below = false;
            if (below)
                lowest.push_back(candidate);
        }
        if (lowest.size() == 1)
        {
            owners.owner[header] = lowest.front();
            continue;
        }
        std::string line = header + ":";
        for (const std::string& name : folder->second)
            line += " " + name;
        owners.ambiguous.push_back(line);
    }
    return owners;
}

namespace
{
// Each include of a file of the tree by a file of a library in owners (of
// only, when given) of a header another library owns.
std::vector<HiddenInclude> CrossIncludes(const std::string& root, const FileOwners& owners, const std::string& only)
{
    std::vector<HiddenInclude> includes;
    // Goes through owned files in path order. Headers without an owner, the ambiguous ones among
    // them, yield no entry.
    for (const auto& [file, from] : owners.owner)
    {
        if (!only.empty() && from != only)
            continue;
        for (const ResolvedInclude& include : ResolvedIncludes(root, file))
        {
            auto owner = owners.owner.find(include.header);
            if (owner != owners.owner.end() && owner->second != from)
                includes.push_back({from, owner->second, file, include.header, include.name, include.line, include.beside});
        }
    }
    return includes;
}
}

CheckedIncludes CheckIncludes(const std::string& root, const LibraryGraph& graph, const FileOwners& owners)
{
    std::map<std::string, std::set<std::string>> reachable;
    CheckedIncludes checked;
    for (const HiddenInclude& include : CrossIncludes(root, owners, ""))
    {
        auto it = reachable.find(include.from);
        if (it == reachable.end())
            it = reachable.emplace(include.from, graph.Reachable(include.from)).first;
        // Reachability is tested first, so an include lands in one list at most: a private header
        // of a library that is not reached counts as hidden only.
        if (it->second.count(include.to) == 0)
            checked.hidden.push_back(include);
        else if (graph.libraries.at(include.to).publicHeaders.count(include.header) == 0)
            checked.privateHeaders.push_back(include);
    }
    return checked;
}

// An empty library name would select the files of all libraries, since CrossIncludes treats it as
// no filter.
std::vector<HiddenInclude> IncludesOf(const std::string& root, const std::string& library, const FileOwners& owners)
{
    return CrossIncludes(root, owners, library);
}

std::vector<std::string> RelativePrivateIncludes(const std::string& root, const LibraryGraph& graph, const FileOwners& owners)
{
    std::vector<std::string> problems;
    for (const HiddenInclude& include : CrossIncludes(root, owners, ""))
    {
        // Reachability plays no part here, so a private header found beside the file is reported
        // even when its library is linked. Includes found at root are left to CheckIncludes.
        if (!include.beside || fs::path(include.file).is_absolute() || InBuildFolder(root, include.file) ||
            graph.libraries.at(include.to).publicHeaders.count(include.header) != 0)
            continue;
        problems.push_back(include.file + ":" + std::to_string(include.line) + ": \"" + include.name + "\" reaches " + include.header +
                           ", a private header of " + include.to + ", by a relative path: include a header of its front door");
    }
    return problems;
}
