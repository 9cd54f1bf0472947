#pragma once
// Questions about one tile set: polygons near a point, heights, polygon
// paths (A*, run in slices), straight paths, rays, walls and local walks.
// A query keeps mutable search state: one thread at a time. All scratch space
// is in its pools or on the stack; nothing allocates after Init.

#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshStatus.h"
#include "External/Detour/Include/NavMeshTileData.h"

#include <cstdint>

class NavMeshTileSet;
class dtHeightQuery;
class NavSearchNodePool;
class NavSearchOpenList;
struct NavMeshTile;
struct NavSearchNode;

const int kNavAreaCount = 32;

// Which polygons a query may use and what walking over each area costs.
class NavAreaFilter
{
public:
    NavAreaFilter();
    // Scripts pass their walkable mask.
    explicit NavAreaFilter(uint32_t includeMask);

    // Flags share a bit with the include mask and none with the exclude
    // mask; an off-mesh connection must also be activated.
    bool Passes(const NavMeshPolygon* polygon) const
    {
        if ((polygon->flags & m_IncludeMask) == 0 || (polygon->flags & m_ExcludeMask) != 0)
            return false;
        return !polygon->IsOffMesh() || (polygon->OffMeshState() & kNavOffMeshActivated) != 0;
    }
    // |b - a| times the cost of the polygon's area.
    float AreaCost(const float* a, const float* b, const NavMeshPolygon* polygon) const
    {
        return NavVDist(a, b) * m_AreaCosts[polygon->GetArea()];
    }

    float GetAreaCost(int area) const { return m_AreaCosts[area]; }
    void SetAreaCost(int area, float cost) { m_AreaCosts[area] = cost; }
    uint32_t GetIncludeMask() const { return m_IncludeMask; }
    void SetIncludeMask(uint32_t mask) { m_IncludeMask = mask; }
    uint32_t GetExcludeMask() const { return m_ExcludeMask; }
    void SetExcludeMask(uint32_t mask) { m_ExcludeMask = mask; }
    // Agent radius of the clearance-aware queries; 0 disables them.
    float GetClearanceRadius() const { return m_ClearanceRadius; }
    void SetClearanceRadius(float radius) { m_ClearanceRadius = radius; }

private:
    float m_AreaCosts[kNavAreaCount];
    uint32_t m_IncludeMask;
    uint32_t m_ExcludeMask;
    float m_ClearanceRadius;
};

class NavMeshPathQuery
{
public:
    NavMeshPathQuery();
    ~NavMeshPathQuery();
    NavMeshPathQuery(const NavMeshPathQuery&) = delete;
    NavMeshPathQuery& operator=(const NavMeshPathQuery&) = delete;

    // Binds the tile set (not owned) and sizes the main pool and open list
    // for maxNodes [Limit: 1..65534] search nodes.
    NavMeshStatus Init(const NavMeshTileSet* tileSet, int maxNodes);
    const NavMeshTileSet* GetTileSet() const { return m_TileSet; }
    // Not owned; null uses the detail meshes.
    void SetHeightQuery(const dtHeightQuery* heightQuery) { m_HeightQuery = heightQuery; }
    const dtHeightQuery* GetHeightQuery() const { return m_HeightQuery; }

    // Polygons and points. Points and extents are 3 floats.
    bool PolygonPassesFilter(NavPolygonRef ref, const NavAreaFilter* filter) const;
    // 0xFFFF when ref does not resolve.
    uint32_t GetPolygonMask(NavPolygonRef ref) const;
    float StepCost(const float* a, const float* b, const NavMeshTile* tile, const NavMeshPolygon* polygon, const NavAreaFilter* filter) const;
    int CollectTilePolygons(const NavMeshTile* tile, const float* boxMin, const float* boxMax, const NavAreaFilter* filter,
                            NavPolygonRef* refs, int max) const;
    // Cells by rows of y, x within a row; kNavBufferTooSmall once max is reached.
    NavMeshStatus CollectPolygons(const float* centre, const float* extents, const NavAreaFilter* filter, NavPolygonRef* refs,
                                  int* count, int max) const;
    // ref 0 when none; nearest (optional) is written only when one is found.
    NavMeshStatus FindNearestPolygon(const float* centre, const float* extents, const NavAreaFilter* filter, NavPolygonRef* ref,
                                     float* nearest) const;
    NavMeshStatus NearestPointOnPolygon(NavPolygonRef ref, const float* point, float* nearest) const;
    // No height lookup.
    NavMeshStatus NearestPointOnPolygonRim(NavPolygonRef ref, const float* point, float* nearest) const;
    NavMeshStatus GetHeightOnPolygon(NavPolygonRef ref, const float* point, float* height) const;
    NavMeshStatus GetFanHeight(const NavMeshTile* tile, const NavMeshPolygon* polygon, const float* point, float* height) const;

    // The portal between two linked polygons; a point for an off-mesh end.
    // Types are 0 ground, 1 off-mesh connection (optional).
    NavMeshStatus GetCrossing(NavPolygonRef fromRef, NavPolygonRef toRef, float* left, float* right, unsigned char* fromType,
                              unsigned char* toType) const;
    NavMeshStatus GetCrossingMidpoint(NavPolygonRef fromRef, NavPolygonRef toRef, float* midpoint) const;

    // Sliced A*: Begin, Continue until no longer in progress, then Finish.
    // Filter is not owned and must outlive the search.
    NavMeshStatus BeginPathSearch(NavPolygonRef startRef, NavPolygonRef endRef, const float* startPoint, const float* endPoint,
                                  const NavAreaFilter* filter);
    NavMeshStatus ContinuePathSearch(int maxIterations, int* doneIterations);
    NavMeshStatus FinishPathSearch(NavPolygonRef* path, int* count, int max);
    // Toward the last polygon of existing that the search visited.
    NavMeshStatus FinishPartialPathSearch(const NavPolygonRef* existing, int existingCount, NavPolygonRef* path, int* count, int max);

    // Corner points (3 floats each) along path; flags 1 start, 2 end, 4
    // off-mesh connection start. flags and refs are optional.
    NavMeshStatus BuildStraightPath(const float* startPoint, const float* endPoint, const NavPolygonRef* path, int pathCount,
                                    int options, float* points, unsigned char* flags, NavPolygonRef* refs, int* count, int max) const;

    // Surface helpers.
    int GetPolygonVertices(const NavMeshTile* tile, const NavMeshPolygon* polygon, float* points) const;
    bool GetPolygonEdge(NavPolygonRef ref, int edge, float* a, float* b) const;
    // Per edge, the target of a link on it (the last in list order), 0 for none.
    void GetEdgeNeighbours(const NavMeshTile* tile, const NavMeshPolygon* polygon, NavPolygonRef* refs) const;

    // Rays stop at walls; t is the fraction of start-end, float max when the
    // ray ends inside the mesh.
    NavMeshStatus CastRay(NavPolygonRef startRef, const float* start, const float* end, const NavAreaFilter* filter, float* t,
                          float* hitPoint, float* hitNormal, NavPolygonRef* path, int* pathCount, int maxPath) const;
    NavMeshStatus CastWideRay(NavPolygonRef startRef, const float* start, const float* end, const NavAreaFilter* filter, float radius,
                              float* t, float* hitPoint, float* hitNormal, NavPolygonRef* path, int* pathCount, int maxPath) const;
    // Sums area costs along the ray; t < 1 when a wall or a rejected polygon stopped it.
    NavMeshStatus CastCostRay(NavPolygonRef startRef, const float* start, const float* end, const NavAreaFilter* filter, float* t,
                              float* hitNormal, uint32_t* hitMask, float* cost) const;
    NavMeshStatus SweepDisc(NavPolygonRef startRef, const float* start, const float* end, float radius, const NavAreaFilter* filter,
                            uint32_t* hitMask, float* hitNormal, float* t);

    // Edges and walls. These use the main pool and discard a sliced search.
    NavMeshStatus FindNearestEdge(NavPolygonRef startRef, const float* point, const NavAreaFilter* filter, uint32_t* hitMask,
                                  float* hitNormal, float* hitPoint);
    NavMeshStatus MeasureWallDistance(NavPolygonRef startRef, const float* centre, float maxRadius, const NavAreaFilter* filter,
                                      float* distance, float* hitPoint, float* hitNormal);
    NavMeshStatus PushAwayFromWalls(const float* point, NavPolygonRef ref, const NavAreaFilter* filter, const float* referencePoint,
                                    NavPolygonRef* outRef, float* outPoint);
    NavMeshStatus FindNearestPolygonWithClearance(const float* centre, const float* extents, const NavAreaFilter* filter,
                                                  NavPolygonRef* ref, float* point);

    // Local walks over the small pool.
    NavMeshStatus SlideAlongSurface(NavPolygonRef startRef, const float* start, const float* end, const NavAreaFilter* filter,
                                    float* point, NavPolygonRef* visited, int* visitedCount, int maxVisited);
    NavMeshStatus CollectLocalPolygons(NavPolygonRef startRef, const float* centre, float radius, const NavAreaFilter* filter,
                                       NavPolygonRef* refs, NavPolygonRef* parents, int* count, int max);
    // Segments are 6 floats; with segmentRefs, portals are stored too.
    NavMeshStatus CollectWallSegments(NavPolygonRef ref, const NavAreaFilter* filter, float* segments, NavPolygonRef* segmentRefs,
                                      int* count, int max) const;

private:
    struct SearchState
    {
        NavMeshStatus status;
        NavSearchNode* bestNode;
        float bestHeuristic;
        NavPolygonRef startRef;
        NavPolygonRef endRef;
        float startPoint[3];
        float endPoint[3];
        const NavAreaFilter* filter;
    };

    void ClearSearch();
    NavMeshStatus ProjectOntoPolygon(NavPolygonRef ref, const NavMeshTile* tile, const NavMeshPolygon* polygon, const float* point,
                                     float* nearest) const;
    void NearestPointOnResolvedPolygon(NavPolygonRef ref, const NavMeshTile* tile, const NavMeshPolygon* polygon, const float* point,
                                       float* nearest) const;
    NavMeshStatus HeightOnResolvedPolygon(NavPolygonRef ref, const NavMeshTile* tile, const NavMeshPolygon* polygon, const float* point,
                                          float* height) const;
    NavMeshStatus GetDetailHeight(const NavMeshTile* tile, const NavMeshPolygon* polygon, const float* point, float* height) const;
    NavMeshStatus GetCrossingSegment(NavPolygonRef fromRef, const NavMeshPolygon* fromPolygon, const NavMeshTile* fromTile,
                                     NavPolygonRef toRef, const NavMeshPolygon* toPolygon, const NavMeshTile* toTile, float* left,
                                     float* right) const;
    float DistanceToGoal(NavPolygonRef ref, const NavMeshTile* tile, const NavMeshPolygon* polygon, const float* goal) const;
    int ExtractPath(NavSearchNode* last, NavPolygonRef* path, int max, NavMeshStatus* status) const;
    void OfferEdgeNode(NavPolygonRef ref, float key, NavSearchNode* parent, int edge);
    // Best-first from startRef over polygon edges, each offered with the key
    // edgeKey gives it (false: not offered); all walls share the node of
    // reference 0. Returns the node it stops at (a wall, or a polygon the
    // filter rejects, whose flags go to mask), or null when none is reached.
    typedef bool (*EdgeKeyFunction)(const float* a, const float* b, const void* context, float* key);
    NavSearchNode* RunEdgeSearch(NavPolygonRef startRef, const NavAreaFilter* filter, EdgeKeyFunction edgeKey, const void* context,
                                 uint32_t* mask);
    bool EdgeSearchEdge(const NavSearchNode* node, float* a, float* b) const;

    const NavMeshTileSet* m_TileSet;
    const dtHeightQuery* m_HeightQuery;
    SearchState m_Search;
    NavSearchNodePool* m_SmallPool;
    NavSearchNodePool* m_MainPool;
    NavSearchOpenList* m_OpenList;
    // The path search's heuristic of each main-pool node, by pool position:
    // it depends only on the node and the goal, so it is worked out on the
    // node's first visit and read on the later ones.
    float* m_NodeHeuristics;
};

NavMeshPathQuery* CreateNavMeshPathQuery();
void DestroyNavMeshPathQuery(NavMeshPathQuery* query);
