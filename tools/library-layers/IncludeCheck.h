#pragma once

// Which library each file of the tree belongs to, and the includes that reach
// a library the including one does not depend on.

#include "LibraryGraph.h"

#include <map>
#include <string>
#include <vector>

// The quoted includes of a file's text, each with its line (from 1).
struct QuotedInclude
{
    std::string name;
    int line = 0;
};
std::vector<QuotedInclude> QuotedIncludes(const std::string& text);

// The file of the tree (relative to root) that an include by file names:
// looked for beside file, then at root, as the compiler does; *beside says
// which. "" when neither has it (system and generated headers).
std::string IncludedFile(const std::string& root, const std::string& file, const std::string& name, bool* beside);

// The quoted includes of file (relative to root, or absolute) that name a
// file of the tree, each with the header it reaches.
struct ResolvedInclude
{
    std::string name;
    int line = 0;
    std::string header;
    bool beside = false;   // found beside file, not at root
};
std::vector<ResolvedInclude> ResolvedIncludes(const std::string& root, const std::string& file);

// The library of every source and header of the tree (paths relative to
// root). A header belongs to the library that lists it among its sources or
// its public headers, else to the one that
// lists a source of the same name beside it, else to the lowest library whose
// sources share its folder (the one every other library of the folder
// reaches). A header that none of these decides is ambiguous: the check asks
// for it to be listed in the SOURCES of its library.
struct FileOwners
{
    std::map<std::string, std::string> owner;
    std::vector<std::string> ambiguous;   // "header: Library Library ..."
};
FileOwners OwnFiles(const std::string& root, const LibraryGraph& graph);

struct HiddenInclude
{
    std::string from, to;       // libraries
    std::string file, header;   // the including file and the header it names
    std::string name;           // as written
    int line = 0;
    bool beside = false;        // found beside the file
};

// The includes "..." in a library's files of a header of another library that
// break the layers: hidden, of a library the first neither links nor reaches
// through its links; or private, of a header the other library it depends on
// does not declare among its public headers. An include is looked for beside
// the including file, then at the root; one found in neither (system and
// generated headers) is not the tree's.
struct CheckedIncludes
{
    std::vector<HiddenInclude> hidden;
    std::vector<HiddenInclude> privateHeaders;
};
CheckedIncludes CheckIncludes(const std::string& root, const LibraryGraph& graph, const FileOwners& owners);

// Every include by a file of library of a header of another library, hidden
// or not: what the library uses of the others.
std::vector<HiddenInclude> IncludesOf(const std::string& root, const std::string& library, const FileOwners& owners);

// Each include by a library's file in the tree, found beside it, of another
// library's header outside that library's public headers, as
// "file:line: ...": the compiler finds such a header past the front doors
// ("../GfxDevice/BatchGeometry.h"), so the build runs this over the tree.
std::vector<std::string> RelativePrivateIncludes(const std::string& root, const LibraryGraph& graph, const FileOwners& owners);
