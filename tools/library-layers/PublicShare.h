#pragma once

// How wide each library's front door is. Another library and a tool's
// program see only front doors; tests and benchmarks compile against the
// source root and see every header. So a public header is needed when a file
// of another library or a tool includes it, or when a header so needed
// includes it; the rest could be private.

#include "IncludeCheck.h"
#include "LibraryGraph.h"

#include <string>
#include <vector>

struct PublicShare
{
    std::string library;
    int headers = 0;         // its own headers
    int publicHeaders = 0;   // of them, its front door
    // Public headers that no file outside the library includes, directly or
    // through its other headers.
    std::vector<std::string> unused;
    // Public headers that only tests or benchmarks include from outside.
    std::vector<std::string> testsOnly;
    // Public headers needed only because a needed header of the library
    // includes them, each as "header (by that header)".
    std::vector<std::string> throughPublic;
};

// One entry per library with headers, by name.
std::vector<PublicShare> PublicShares(const std::string& root, const LibraryGraph& graph, const FileOwners& owners);
