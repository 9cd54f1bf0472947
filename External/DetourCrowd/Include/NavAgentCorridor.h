#pragma once
// The polygons a crowd agent walks from the polygon it stands on to its
// goal's polygon. Kept consistent as the agent and its goal move, shortened
// by visibility shortcuts and short re-plans, and cut when the agent enters
// an off-mesh connection. The path array is allocated once (Init); every
// later operation works in place with bounded scratch lists.

#include "External/Detour/Include/NavMeshStatus.h"

#include <cstdint>

class NavMeshTileSet;
class NavMeshPathQuery;
class NavAreaFilter;

const uint32_t kNavCorridorValid = 1u;
const uint32_t kNavCorridorPartial = 2u;

class NavAgentCorridor
{
public:
    NavAgentCorridor();
    ~NavAgentCorridor();
    NavAgentCorridor(const NavAgentCorridor&) = delete;
    NavAgentCorridor& operator=(const NavAgentCorridor&) = delete;
    // The path moves along with the rest; the source is left without one.
    NavAgentCorridor(NavAgentCorridor&& other) noexcept;
    NavAgentCorridor& operator=(NavAgentCorridor&& other) noexcept;

    // tileSet is not owned. False when the path cannot be allocated.
    bool Init(const NavMeshTileSet* tileSet, int capacity);
    void Release();
    void Reset(NavPolygonRef ref, const float* point);
    // The caller guarantees count <= capacity. The stamp is unchanged.
    void SetPath(const float* goal, const NavPolygonRef* polygons, int count, bool partial);
    void SetValid(bool valid);
    void SetPartial(bool partial);
    // 0 (stale) or the tile set's change counter.
    void StampRevision(bool stale);
    void JumpToGoal();

    // The next corners (3 floats each) with their straight-path flags and
    // polygons; none closer than 0.01 unless it starts an off-mesh
    // connection, and none past the first off-mesh start.
    int CollectCorners(float* points, unsigned char* flags, NavPolygonRef* refs, int max, const NavMeshPathQuery* query,
                       const NavAreaFilter* filter) const;
    // Skips polygons when a ray toward next (range long) gets through.
    void ShortcutAhead(const float* next, float range, const NavMeshPathQuery* query, const NavAreaFilter* filter);
    // A search of at most 8 iterations from the first polygon toward the
    // goal; true when it shortened the front.
    bool ReplanStart(NavMeshPathQuery* query, const NavAreaFilter* filter);
    // refs gets (polygon before, connection); start and end the connection's
    // end points seen from the polygon before. The path then starts after it.
    bool EnterOffMeshConnection(NavPolygonRef connectionRef, NavPolygonRef* refs, float* start, float* end,
                                const NavMeshPathQuery* query);
    void MoveFront(const float* point, NavMeshPathQuery* query, const NavAreaFilter* filter);
    void MoveGoal(const float* point, NavMeshPathQuery* query, const NavAreaFilter* filter);

    const float* GetPosition() const { return m_Position; }
    const float* GetGoal() const { return m_Goal; }
    const NavPolygonRef* GetPath() const { return m_Path; }
    int GetCount() const { return m_Count; }
    int GetCapacity() const { return m_Capacity; }
    NavPolygonRef GetFirstPolygon() const { return m_Count > 0 ? m_Path[0] : 0; }
    NavPolygonRef GetLastPolygon() const { return m_Count > 0 ? m_Path[m_Count - 1] : 0; }
    uint32_t GetFlags() const { return m_Flags; }
    bool IsValid() const { return (m_Flags & kNavCorridorValid) != 0; }
    bool IsPartial() const { return (m_Flags & kNavCorridorPartial) != 0; }
    int32_t GetChangeStamp() const { return m_ChangeStamp; }

private:
    float m_Position[3];
    float m_Goal[3];
    const NavMeshTileSet* m_TileSet;
    NavPolygonRef* m_Path;
    int32_t m_Count;
    int32_t m_Capacity;
    uint32_t m_Flags;
    int32_t m_ChangeStamp;
};

// Merges of a walked polygon list into a path of count polygons (room for
// capacity); each returns the new count, count itself when the two share
// no polygon.
// Visited from the path's first polygon: the front moved.
int MergePathFrontMoved(NavPolygonRef* path, int count, int capacity, const NavPolygonRef* visited, int visitedCount);
// Visited from the path's last polygon: the goal moved.
int MergePathBackMoved(NavPolygonRef* path, int count, int capacity, const NavPolygonRef* visited, int visitedCount);
// Visited from the first polygon to a polygon further along: a shortcut.
int MergePathFrontShortcut(NavPolygonRef* path, int count, int capacity, const NavPolygonRef* visited, int visitedCount);
