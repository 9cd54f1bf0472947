// Splicing walked polygon lists into a corridor's path.
#include "External/DetourCrowd/Include/NavAgentCorridor.h"

#include <algorithm>
#include <cstring>

namespace
{
// For each path index in the given direction, the smallest visited index
// holding the same polygon; the first path index with a match wins.
bool FindCommonPolygon(const NavPolygonRef* path, int count, const NavPolygonRef* visited, int visitedCount, bool fromEnd,
                       int* pathIndex, int* visitedIndex)
{
    for (int k = 0; k < count; ++k)
    {
        const int i = fromEnd ? count - 1 - k : k;
        bool found = false;
        for (int j = visitedCount - 1; j >= 0; --j)
        {
            if (path[i] == visited[j])
            {
                *pathIndex = i;
                *visitedIndex = j;
                found = true;
            }
        }
        if (found)
            return true;
    }
    return false;
}
} // namespace

// Visited runs from the old front to the new one, so its part from the shared polygon on is
// written backwards ahead of the remaining path. With path A B C D and visited A B X, the match is
// B at i = 1 and j = 1, and the result is X B C D.
int MergePathFrontMoved(NavPolygonRef* path, int count, int capacity, const NavPolygonRef* visited, int visitedCount)
{
    int i = 0, j = 0;
    if (!FindCommonPolygon(path, count, visited, visitedCount, true, &i, &j))
        return count;
    const int required = std::min(visitedCount - j, capacity);
    const int origin = std::min(i + 1, count);
    const int keep = std::max(0, std::min(count - origin, capacity - required));
    // The tail has to move before the new front is written over it, and source and target may
    // overlap, hence memmove.
    if (keep > 0)
        std::memmove(path + required, path + origin, sizeof(NavPolygonRef) * size_t(keep));
    for (int k = 0; k < required; ++k)
        path[k] = visited[visitedCount - 1 - k];
    return required + keep;
}

// The path is cut after its first shared polygon, so stepping back shortens it: A B C with visited
// C B becomes A B, while visited C D makes it A B C D.
int MergePathBackMoved(NavPolygonRef* path, int count, int capacity, const NavPolygonRef* visited, int visitedCount)
{
    int i = 0, j = 0;
    if (!FindCommonPolygon(path, count, visited, visitedCount, false, &i, &j))
        return count;
    const int appended = std::max(0, std::min(visitedCount - j - 1, capacity - i - 1));
    if (appended > 0)
        std::memcpy(path + i + 1, visited + j + 1, sizeof(NavPolygonRef) * size_t(appended));
    return i + 1 + appended;
}

// The polygons visited before the shared one replace all that stood ahead of it in the path: A B C
// D with visited A X D gives i = 3, j = 2 and the path A X D.
int MergePathFrontShortcut(NavPolygonRef* path, int count, int capacity, const NavPolygonRef* visited, int visitedCount)
{
    int i = 0, j = 0;
    if (!FindCommonPolygon(path, count, visited, visitedCount, true, &i, &j))
        return count;
    if (j <= 0)
        return count;
    const int prefix = std::min(j, capacity);
    const int keep = std::max(0, std::min(count - i, capacity - prefix));
    if (keep > 0)
        std::memmove(path + prefix, path + i, sizeof(NavPolygonRef) * size_t(keep));
    std::memcpy(path, visited, sizeof(NavPolygonRef) * size_t(prefix));
    return prefix + keep;
}
