#pragma once

// The layering check: no link cycle between the engine's libraries, and no
// library including a header of one it does not depend on, apart from what an
// allow-list names with its reason.

#include "LibraryGraph.h"

#include <string>
#include <vector>

// One line of the allow-list: "link A B: reason" lets the link A -> B close a
// cycle; "include A B: reason" lets A include B's headers without depending
// on B. Lines starting with '#' and empty lines are comments.
struct AllowedEdge
{
    std::string kind, from, to, reason;
    int line = 0;
};

// Reads the allow-list; an entry without a reason, of another kind or of an
// unknown library is an error.
bool ReadAllowList(const std::string& file, const LibraryGraph& graph, std::vector<AllowedEdge>* entries, std::string* error);

// What is wrong with the tree: each cycle with its path, each hidden include
// with an example, each header whose library cannot be told, each include of
// another library's private header (one not among its public headers), each
// folder whose sources feed more than one library, and each allow-list entry
// that no longer allows anything. Empty when the layers hold.
std::vector<std::string> CheckLayers(const std::string& root, const LibraryGraph& graph, const std::vector<AllowedEdge>& allowed);
