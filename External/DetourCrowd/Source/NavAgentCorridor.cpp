/*
 * Keeps an agent's position, its goal and the polygon path between them in step. The methods rely
 * on the position lying on the first polygon and the goal on the last. MoveFront and MoveGoal
 * slide one end along the surface and merge the walked polygons into that end of the path, while
 * ShortcutAhead and ReplanStart merge in a shorter front. Init has to supply the path array first;
 * with an empty path the moving and shortening methods do nothing. A failed slide, ray or search
 * leaves the corridor as it was.
 */
#include "External/DetourCrowd/Include/NavAgentCorridor.h"

#include "External/Detour/Include/DetourAlloc.h"
#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshPathQuery.h"
#include "External/Detour/Include/NavMeshTileSet.h"

#include <algorithm>
#include <cstring>

namespace
{
const unsigned char kStraightPathOffMeshStart = 4;
const int kMaxMoveVisited = 16;
const int kMaxShortcutVisited = 32;
const int kMaxReplanPolygons = 8;
const int kReplanIterations = 8;
// Square of 0.01, since it is compared with a squared distance.
const float kCornerDropDistanceSqr = 0.0001f;
} // namespace

NavAgentCorridor::NavAgentCorridor()
    : m_TileSet(nullptr), m_Path(nullptr), m_Count(0), m_Capacity(0), m_Flags(kNavCorridorValid), m_ChangeStamp(0)
{
    NavVSet(m_Position, 0, 0, 0);
    NavVSet(m_Goal, 0, 0, 0);
}

NavAgentCorridor::~NavAgentCorridor()
{
    Release();
}

// Delegating to the default constructor makes m_Path null before the assignment below calls
// Release, which would otherwise free an uninitialised pointer.
NavAgentCorridor::NavAgentCorridor(NavAgentCorridor&& other) noexcept : NavAgentCorridor()
{
    *this = static_cast<NavAgentCorridor&&>(other);
}

NavAgentCorridor& NavAgentCorridor::operator=(NavAgentCorridor&& other) noexcept
{
    if (this == &other)
        return *this;
    Release();
    NavVCopy(m_Position, other.m_Position);
    NavVCopy(m_Goal, other.m_Goal);
    m_TileSet = other.m_TileSet;
    m_Path = other.m_Path;
    m_Count = other.m_Count;
    m_Capacity = other.m_Capacity;
    m_Flags = other.m_Flags;
    m_ChangeStamp = other.m_ChangeStamp;
    // Ownership of the array has passed over, so the source must forget it or both destructors
    // would free it.
    other.m_Path = nullptr;
    other.m_Count = 0;
    other.m_Capacity = 0;
    return *this;
}

bool NavAgentCorridor::Init(const NavMeshTileSet* tileSet, int capacity)
{
    Release();
    if (capacity <= 0)
        return false;
    m_Path = static_cast<NavPolygonRef*>(NavAlloc(sizeof(NavPolygonRef) * size_t(capacity)));
    if (m_Path == nullptr)
        return false;
    m_TileSet = tileSet;
    m_Capacity = capacity;
    m_Count = 0;
    m_Flags = kNavCorridorValid;
    m_ChangeStamp = tileSet != nullptr ? tileSet->GetChangeCounter() : 0;
    return true;
}

void NavAgentCorridor::Release()
{
    NavFree(m_Path);
    m_Path = nullptr;
    m_Count = 0;
    m_Capacity = 0;
}

void NavAgentCorridor::Reset(NavPolygonRef ref, const float* point)
{
    NavVCopy(m_Position, point);
    NavVCopy(m_Goal, point);
    // Without an array the count stays 0, and only the points, flags and stamp are reset.
    if (m_Capacity > 0)
    {
        m_Path[0] = ref;
        m_Count = 1;
    }
    m_Flags = kNavCorridorValid;
    m_ChangeStamp = m_TileSet != nullptr ? m_TileSet->GetChangeCounter() : 0;
}

void NavAgentCorridor::SetPath(const float* goal, const NavPolygonRef* polygons, int count, bool partial)
{
    NavVCopy(m_Goal, goal);
    // A count beyond the capacity is cut at the end, which would leave the goal off the last
    // polygon. The position is not touched, so the new path should start at the polygon the agent
    // stands on.
    m_Count = std::max(0, std::min(count, m_Capacity));
    if (m_Count > 0)
        std::memmove(m_Path, polygons, sizeof(NavPolygonRef) * size_t(m_Count));
    m_Flags = kNavCorridorValid | (partial ? kNavCorridorPartial : 0u);
}

void NavAgentCorridor::SetValid(bool valid)
{
    m_Flags = valid ? (m_Flags | kNavCorridorValid) : (m_Flags & ~kNavCorridorValid);
}

void NavAgentCorridor::SetPartial(bool partial)
{
    m_Flags = partial ? (m_Flags | kNavCorridorPartial) : (m_Flags & ~kNavCorridorPartial);
}

void NavAgentCorridor::StampRevision(bool stale)
{
    m_ChangeStamp = (stale || m_TileSet == nullptr) ? 0 : m_TileSet->GetChangeCounter();
}

void NavAgentCorridor::JumpToGoal()
{
    NavVCopy(m_Position, m_Goal);
    if (m_Count > 0)
    {
        // Keeps the last polygon, the one the goal lies on, so the path still matches the new
        // position.
        m_Path[0] = m_Path[m_Count - 1];
        m_Count = 1;
    }
}

int NavAgentCorridor::CollectCorners(float* points, unsigned char* flags, NavPolygonRef* refs, int max,
                                     const NavMeshPathQuery* query, const NavAreaFilter* filter) const
{
    // The straight path takes the clearance radius's bits in its options word,
    // which it does not read.
    int options = 0;
    const float clearance = filter->GetClearanceRadius();
    std::memcpy(&options, &clearance, sizeof(options));
    int count = 0;
    query->BuildStraightPath(m_Position, m_Goal, m_Path, m_Count, options, points, flags, refs, &count, max);

    int dropped = 0;
    // Drops leading corners the agent has practically reached, as steering toward them would give
    // no usable direction. An off-mesh start is kept even at distance 0, because the connection is
    // entered from it. Dropping happens after the query has filled at most max corners, so fewer
    // may come back although the path goes on.
    while (dropped < count && (flags[dropped] & kStraightPathOffMeshStart) == 0 &&
           NavVDist2DSqr(&points[dropped * 3], m_Position) <= kCornerDropDistanceSqr)
        ++dropped;
    if (dropped > 0)
    {
        count -= dropped;
        std::memmove(points, points + dropped * 3, sizeof(float) * 3 * size_t(count));
        std::memmove(flags, flags + dropped, size_t(count));
        std::memmove(refs, refs + dropped, sizeof(NavPolygonRef) * size_t(count));
    }

    for (int i = 0; i < count; ++i)
    {
        if ((flags[i] & kStraightPathOffMeshStart) != 0)
            return i + 1;
    }
    return count;
}

void NavAgentCorridor::ShortcutAhead(const float* next, float range, const NavMeshPathQuery* query, const NavAreaFilter* filter)
{
    if (m_Count == 0)
        return;
    float distance = NavVDist2D(m_Position, next);
    if (distance < 0.01f)
        return;
    // Extends the ray past next to about range. With next 2 away and range 10, the scale is 10 /
    // 2.01 = 4.975 and the ray ends about 9.95 from the position.
    distance = std::min(distance + 0.01f, range);
    float delta[3], end[3];
    NavVSub(delta, next, m_Position);
    NavVMad(end, m_Position, delta, range / distance);

    NavPolygonRef visited[kMaxShortcutVisited];
    int visitedCount = 0;
    float t = 0, hitPoint[3], hitNormal[3];
    const NavMeshStatus status = query->CastWideRay(m_Path[0], m_Position, end, filter, filter->GetClearanceRadius(), &t, hitPoint,
                                                    hitNormal, visited, &visitedCount, kMaxShortcutVisited);
    if (NavStatusFailed(status))
        return;
    // Merges only when the ray got practically all the way and left the first polygon; with a
    // single visited polygon there is nothing to skip.
    if (visitedCount > 1 && t > 0.99f)
        m_Count = MergePathFrontShortcut(m_Path, m_Count, m_Capacity, visited, visitedCount);
}

bool NavAgentCorridor::ReplanStart(NavMeshPathQuery* query, const NavAreaFilter* filter)
{
    // With two polygons or fewer, nothing lies between start and goal to cut out.
    if (m_Count <= 2)
        return false;
    // The search state lives in the query between these calls, so query must not be in the middle
    // of another sliced search.
    NavMeshStatus status = query->BeginPathSearch(m_Path[0], m_Path[m_Count - 1], m_Position, m_Goal, filter);
    if (!NavStatusFailed(status))
        status = query->ContinuePathSearch(kReplanIterations, nullptr);
    if (!NavStatusSucceeded(status))
        return false;
    NavPolygonRef result[kMaxReplanPolygons];
    int resultCount = 0;
    status = query->FinishPartialPathSearch(m_Path, m_Count, result, &resultCount, kMaxReplanPolygons);
    if (!NavStatusSucceeded(status) || resultCount == 0)
        return false;
    m_Count = MergePathFrontShortcut(m_Path, m_Count, m_Capacity, result, resultCount);
    // True means a result was merged; the count can still be the same as before.
    return true;
}

bool NavAgentCorridor::EnterOffMeshConnection(NavPolygonRef connectionRef, NavPolygonRef* refs, float* start, float* end,
                                              const NavMeshPathQuery* query)
{
    if (m_Count == 0)
        return false;
    NavPolygonRef previous = 0;
    NavPolygonRef current = m_Path[0];
    int k = 0;
    // The first pass only reads m_Path[0] again, so k ends one past the connection. For a path A B
    // C D and connection B, k is 2, previous is A, and C D remains. If the connection is missing
    // or is the last polygon, k reaches m_Count and the path is left alone.
    while (k < m_Count && current != connectionRef)
    {
        previous = current;
        current = m_Path[k];
        ++k;
    }
    if (k == m_Count)
        return false;
    m_Count -= k;
    std::memmove(m_Path, m_Path + k, sizeof(NavPolygonRef) * size_t(m_Count));
    refs[0] = previous;
    refs[1] = current;

    const NavMeshTileSet* tileSet = query->GetTileSet();
    if (tileSet == nullptr || NavStatusFailed(tileSet->GetOffMeshConnectionEndpoints(previous, current, start, end)))
        return false;
    // The agent now counts as standing at the far end, where the shortened path begins.
    NavVCopy(m_Position, end);
    return true;
}

void NavAgentCorridor::MoveFront(const float* point, NavMeshPathQuery* query, const NavAreaFilter* filter)
{
    // The test is horizontal, so a change in height alone does not move the front.
    if (m_Count == 0 || NavVDist2DSqr(point, m_Position) == 0)
        return;
    float reached[3];
    NavPolygonRef visited[kMaxMoveVisited];
    int visitedCount = 0;
    const NavMeshStatus status = query->SlideAlongSurface(m_Path[0], m_Position, point, filter, reached, visited, &visitedCount,
                                                          kMaxMoveVisited);
    if (NavStatusFailed(status))
        return;
    // The merge has to come before the height lookup, which reads m_Path[0] as the polygon the
    // slide ended on.
    m_Count = MergePathFrontMoved(m_Path, m_Count, m_Capacity, visited, visitedCount);

    float height = m_Position[1];
    // If no height is found, the old one is kept, whatever the call wrote to height.
    if (NavStatusFailed(query->GetHeightOnPolygon(m_Path[0], reached, &height)))
        height = m_Position[1];
    NavVSet(m_Position, reached[0], height, reached[2]);
}

void NavAgentCorridor::MoveGoal(const float* point, NavMeshPathQuery* query, const NavAreaFilter* filter)
{
    if (m_Count == 0)
        return;
    float reached[3];
    NavPolygonRef visited[kMaxMoveVisited];
    int visitedCount = 0;
    const NavMeshStatus status = query->SlideAlongSurface(m_Path[m_Count - 1], m_Goal, point, filter, reached, visited,
                                                          &visitedCount, kMaxMoveVisited);
    if (NavStatusFailed(status))
        return;
    m_Count = MergePathBackMoved(m_Path, m_Count, m_Capacity, visited, visitedCount);
    // Stores the point the slide reached, not the one asked for, so the goal stays on the last
    // polygon when a wall stops it. Unlike in MoveFront, no height is looked up.
    NavVCopy(m_Goal, reached);
}
