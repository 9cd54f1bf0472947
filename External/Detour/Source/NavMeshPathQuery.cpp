// Query set-up, the filter and cost model, polygons near a point, heights
// and the crossings between linked polygons.
#include "External/Detour/Include/NavMeshPathQuery.h"

#include "External/Detour/Include/DetourAlloc.h"
#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshInterfaces.h"
#include "External/Detour/Include/NavMeshTileSet.h"
#include "External/Detour/Source/NavMeshBoundsTree.h"
#include "External/Detour/Source/NavSearchNodes.h"
#include "Runtime/Math/ScalarMath.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace
{
const int kSmallPoolCapacity = 64;
const int kSmallPoolBuckets = 32;
// FindNearestPolygon compares at most this many polygons, taken in the order the walk meets them.
const int kMaxNearestCandidates = 128;
const int kMaxTilesPerCell = 32;
const int kMaxNodeCapacity = 65535;

// Cells in row order as one unsigned key: y, then x, both offset to unsigned.
uint64_t CellKey(int64_t x, int64_t y)
{
    // Subtracting INT32_MIN maps the signed range onto 0 to 2^32 - 1, so comparing keys gives the
    // same order as comparing y and then x. Cell (-1, 0) has 0x80000000 in the high half and
    // 0x7fffffff in the low half, just below cell (0, 0). CollectPolygons undoes the offset to get
    // the cell back.
    return (uint64_t(y - INT32_MIN) << 32) | uint64_t(x - INT32_MIN);
}

// The smallest key of a placed tile's cell within the range after last (or
// the smallest of all when first).
bool NextOccupiedCell(const NavMeshTileSet& tileSet, int minX, int minY, int maxX, int maxY, bool first, uint64_t last, uint64_t* next)
{
    bool found = false;
    for (int i = 0; i < tileSet.GetTileCapacity(); ++i)
    {
        // A null header marks an empty slot. Every slot is scanned on each call, which pays off
        // for sparse ranges but not for dense ones.
        const NavMeshTileHeader* header = tileSet.TileInSlot(i)->header;
        if (header == nullptr || header->x < minX || header->x > maxX || header->y < minY || header->y > maxY)
            continue;
        const uint64_t cell = CellKey(header->x, header->y);
        // The strict comparison steps past the cell just handled, so several tiles sharing a cell
        // yield its key once. first is a separate flag because no key is free to mean "none": 0
        // belongs to the lowest possible cell.
        if ((first || cell > last) && (!found || cell < *next))
        {
            *next = cell;
            found = true;
        }
    }
    return found;
}
} // namespace

// Starts out open: every include bit set, no exclude bit, and the same cost for each area.
NavAreaFilter::NavAreaFilter() : m_IncludeMask(0xFFFFFFFF), m_ExcludeMask(0), m_ClearanceRadius(0)
{
    for (float& cost : m_AreaCosts)
        cost = 1.0f;
}

NavAreaFilter::NavAreaFilter(uint32_t includeMask) : NavAreaFilter()
{
    m_IncludeMask = includeMask;
}

// The query has no tile set until Init is called, and the methods that resolve references use it
// unchecked. Release the query with DestroyNavMeshPathQuery, which matches this allocation.
NavMeshPathQuery* CreateNavMeshPathQuery()
{
    return NavNew<NavMeshPathQuery>();
}

void DestroyNavMeshPathQuery(NavMeshPathQuery* query)
{
    NavDelete(query);
}

NavMeshPathQuery::NavMeshPathQuery()
    : m_TileSet(nullptr), m_HeightQuery(nullptr), m_Search(), m_SmallPool(nullptr), m_MainPool(nullptr), m_OpenList(nullptr),
      m_NodeHeuristics(nullptr)
{
    ClearSearch();
}

// Init can stop halfway, so these members may still be null. The tile set and the height query are
// borrowed and are not released here.
NavMeshPathQuery::~NavMeshPathQuery()
{
    NavSearchNodePool::Destroy(m_SmallPool);
    NavSearchNodePool::Destroy(m_MainPool);
    NavSearchOpenList::Destroy(m_OpenList);
    NavFree(m_NodeHeuristics);
}

// May be called again on the same query: storage that is large enough is cleared and kept, smaller
// storage is replaced. A search in progress is dropped first, since the pools are about to be
// cleared or replaced under it. Running out of memory leaves the new tile set in place but the
// query not ready to search.
NavMeshStatus NavMeshPathQuery::Init(const NavMeshTileSet* tileSet, int maxNodes)
{
    // Node indices are 16-bit with 0xFFFF as the end mark.
    if (maxNodes <= 0 || maxNodes >= kMaxNodeCapacity)
        return kNavFailure | kNavInvalidParam;
    m_TileSet = tileSet;
    ClearSearch();

    // The heuristics array keeps no capacity of its own. It is created and dropped together with
    // the main pool, so the pool's capacity speaks for both.
    if (m_MainPool != nullptr && m_MainPool->GetCapacity() >= maxNodes)
        m_MainPool->Clear();
    else
    {
        NavSearchNodePool::Destroy(m_MainPool);
        NavFree(m_NodeHeuristics);
        // A maxNodes of 1 to 3 divides down to 0, and the max keeps at least one bucket.
        const int buckets = std::max(1, int(NextPowerOfTwo(uint32_t(maxNodes / 4))));
        m_MainPool = NavSearchNodePool::Create(maxNodes, buckets);
        m_NodeHeuristics = static_cast<float*>(NavAlloc(sizeof(float) * size_t(maxNodes)));
        if (m_MainPool == nullptr || m_NodeHeuristics == nullptr)
        {
            NavSearchNodePool::Destroy(m_MainPool);
            NavFree(m_NodeHeuristics);
            // Clearing both pointers keeps the pair in step: a retry finds no pool and builds
            // both, and the destructor does not free them a second time.
            m_MainPool = nullptr;
            m_NodeHeuristics = nullptr;
            return kNavFailure | kNavOutOfMemory;
        }
    }
    if (m_SmallPool != nullptr)
        m_SmallPool->Clear();
    else
    {
        m_SmallPool = NavSearchNodePool::Create(kSmallPoolCapacity, kSmallPoolBuckets);
        if (m_SmallPool == nullptr)
            return kNavFailure | kNavOutOfMemory;
    }
    // Tested apart from the main pool, because an earlier Init may have built the pool and then
    // run out of memory before the list.
    if (m_OpenList != nullptr && m_OpenList->GetCapacity() >= maxNodes)
        m_OpenList->Clear();
    else
    {
        NavSearchOpenList::Destroy(m_OpenList);
        m_OpenList = NavSearchOpenList::Create(maxNodes);
        if (m_OpenList == nullptr)
            return kNavFailure | kNavOutOfMemory;
    }
    return kNavSuccess;
}

void NavMeshPathQuery::ClearSearch()
{
    // No search: finishing or continuing fails until the next Begin.
    std::memset(&m_Search, 0, sizeof(m_Search));
    // Set after the memset, which would wipe it. The memset also requires the search state to stay
    // plain data.
    m_Search.status = kNavFailure;
}

bool NavMeshPathQuery::PolygonPassesFilter(NavPolygonRef ref, const NavAreaFilter* filter) const
{
    const NavMeshTile* tile;
    const NavMeshPolygon* polygon;
    // A reference that does not resolve counts as not passing.
    if (NavStatusFailed(m_TileSet->ResolveRef(ref, &tile, &polygon)))
        return false;
    return filter->Passes(polygon);
}

uint32_t NavMeshPathQuery::GetPolygonMask(NavPolygonRef ref) const
{
    const NavMeshTile* tile;
    const NavMeshPolygon* polygon;
    // An unresolved reference gives 0xFFFF rather than 0, so a caller that must know whether the
    // polygon exists has to check the reference itself.
    if (NavStatusFailed(m_TileSet->ResolveRef(ref, &tile, &polygon)))
        return 0xFFFF;
    return polygon->flags;
}

float NavMeshPathQuery::StepCost(const float* a, const float* b, const NavMeshTile* tile, const NavMeshPolygon* polygon,
                                 const NavAreaFilter* filter) const
{
    // An off-mesh connection may carry its own price per unit of distance, which replaces the
    // filter's area cost: an override of 3 over 2 units costs 6. If no record is found, the filter
    // decides after all.
    if (polygon->IsOffMesh() && (polygon->OffMeshState() & kNavOffMeshCostOverride))
    {
        // The index comes from pointer subtraction, so polygon must point into this tile's own
        // array.
        const NavOffMeshRecord* record = m_TileSet->OffMeshRecordOf(tile, uint32_t(polygon - tile->polygons));
        if (record != nullptr)
            return record->costOverride * NavVDist(a, b);
    }
    return filter->AreaCost(a, b, polygon);
}

int NavMeshPathQuery::CollectTilePolygons(const NavMeshTile* tile, const float* boxMin, const float* boxMax,
                                          const NavAreaFilter* filter, NavPolygonRef* refs, int max) const
{
    return CollectPolygonsInTile(tile, m_TileSet->RefBaseOfTile(tile), boxMin, boxMax, filter, refs, max);
}

// Turns the box into a range of grid cells, trims it to the cells in use and gathers polygons tile
// by tile until refs is full. count is written before the arguments are checked, so it must not be
// null.
NavMeshStatus NavMeshPathQuery::CollectPolygons(const float* centre, const float* extents, const NavAreaFilter* filter,
                                                NavPolygonRef* refs, int* count, int max) const
{
    *count = 0;
    if (m_TileSet == nullptr || centre == nullptr || extents == nullptr || filter == nullptr || refs == nullptr || max < 0)
        return kNavFailure | kNavInvalidParam;
    float lo[3], hi[3];
    NavVSub(lo, centre, extents);
    NavVAdd(hi, centre, extents);
    int minX, minY, maxX, maxY;
    m_TileSet->CellOfPosition(lo, &minX, &minY);
    m_TileSet->CellOfPosition(hi, &maxX, &maxY);
    // Cells without tiles hold nothing: only the occupied range is walked,
    // in the same order, so a huge box costs no more than the mesh.
    int occupiedMinX, occupiedMinY, occupiedMaxX, occupiedMaxY;
    if (!m_TileSet->GetOccupiedCells(&occupiedMinX, &occupiedMinY, &occupiedMaxX, &occupiedMaxY))
        return kNavSuccess;
    minX = std::max(minX, occupiedMinX);
    minY = std::max(minY, occupiedMinY);
    maxX = std::min(maxX, occupiedMaxX);
    maxY = std::min(maxY, occupiedMaxY);

    // A box wholly outside the occupied cells is an empty result, not an error.
    if (minX > maxX || minY > maxY)
        return kNavSuccess;

    int n = 0;
    // Worked out in double, because the width, the height and their product can each overflow an
    // int.
    const double cellCount = (double(maxX) - minX + 1) * (double(maxY) - minY + 1);
    // Each jump scans all slots, so plain cell-by-cell visiting is kept until cells outnumber
    // slots four to one. A range of 1000 by 1000 cells with 1024 slots compares 1000000 with 4096
    // and jumps.
    const bool walkTiles = cellCount > double(m_TileSet->GetTileCapacity()) * 4;
    bool first = true;
    uint64_t lastCell = 0;
    // A 64-bit counter can step past a bound of INT32_MAX and end the loop, which an int could
    // not.
    for (int64_t y = minY; y <= maxY; ++y)
    {
        for (int64_t x = minX; x <= maxX; ++x)
        {
            if (walkTiles)
            {
                // A sparse grid: jump to the next cell in row order that holds a tile.
                uint64_t next = 0;
                if (!NextOccupiedCell(*m_TileSet, minX, minY, maxX, maxY, first, lastCell, &next))
                {
                    *count = n;
                    return kNavSuccess;
                }
                first = false;
                lastCell = next;
                // Overwrites both loop counters. Their own increments do not matter afterwards,
                // since the next pass jumps again from lastCell; when the jump lands on the last
                // cell of the range, the loops end by themselves.
                y = int64_t(next >> 32) + INT32_MIN;
                x = int64_t(next & 0xffffffffu) + INT32_MIN;
            }
            NavMeshTile* tiles[kMaxTilesPerCell];
            const int tileCount = m_TileSet->FindTilesInCell(int(x), int(y), tiles, kMaxTilesPerCell);
            for (int i = 0; i < tileCount; ++i)
            {
                // Each tile appends after the earlier ones and is told how much room is left, so n
                // cannot exceed max.
                n += CollectTilePolygons(tiles[i], lo, hi, filter, refs + n, max - n);
                // Also reached when the box holds exactly max polygons, as the walk stops without
                // looking for more. The stored references are still usable, so the status keeps
                // its success flag.
                if (n >= max)
                {
                    *count = n;
                    return kNavSuccess | kNavBufferTooSmall;
                }
            }
        }
    }
    *count = n;
    return kNavSuccess;
}

// Collects the polygons around the box and keeps the one whose nearest point is closest to the
// centre, height included. Candidates are chosen by their bounds, so the point found may lie
// outside the box.
NavMeshStatus NavMeshPathQuery::FindNearestPolygon(const float* centre, const float* extents, const NavAreaFilter* filter,
                                                   NavPolygonRef* ref, float* nearest) const
{
    *ref = 0;
    NavPolygonRef refs[kMaxNearestCandidates];
    int count = 0;
    if (NavStatusFailed(CollectPolygons(centre, extents, filter, refs, &count, kMaxNearestCandidates)))
        return kNavFailure | kNavInvalidParam;
    NavPolygonRef best = 0;
    float bestDistance = FLT_MAX;
    float bestPoint[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i)
    {
        float candidate[3];
        NearestPointOnPolygon(refs[i], centre, candidate);
        const float d = NavVDistSqr(centre, candidate);
        // Strictly smaller, so on a tie the polygon met first stays.
        if (d < bestDistance)
        {
            bestDistance = d;
            best = refs[i];
            NavVCopy(bestPoint, candidate);
        }
    }
    *ref = best;
    // Finding nothing is a success with ref 0 and nearest untouched, so callers must test ref
    // before they use the point.
    if (best != 0 && nearest != nullptr)
        NavVCopy(nearest, bestPoint);
    return kNavSuccess;
}

// points needs room for three floats per vertex; the callers here size it for
// kNavMaxPolygonVertices.
int NavMeshPathQuery::GetPolygonVertices(const NavMeshTile* tile, const NavMeshPolygon* polygon, float* points) const
{
    for (int i = 0; i < polygon->vertexCount; ++i)
        NavVCopy(&points[i * 3], &tile->vertices[polygon->vertices[i] * 3]);
    return polygon->vertexCount;
}

NavMeshStatus NavMeshPathQuery::NearestPointOnPolygon(NavPolygonRef ref, const float* point, float* nearest) const
{
    const NavMeshTile* tile;
    const NavMeshPolygon* polygon;
    if (NavStatusFailed(m_TileSet->ResolveRef(ref, &tile, &polygon)))
        return kNavFailure | kNavInvalidParam;
    NearestPointOnResolvedPolygon(ref, tile, polygon, point, nearest);
    return kNavSuccess;
}

// An off-mesh connection is treated as two points without a surface, so the answer is its nearer
// end and not a point between them. On a tie the second end is taken.
void NavMeshPathQuery::NearestPointOnResolvedPolygon(NavPolygonRef ref, const NavMeshTile* tile, const NavMeshPolygon* polygon,
                                                     const float* point, float* nearest) const
{
    if (!polygon->IsOffMesh())
    {
        ProjectOntoPolygon(ref, tile, polygon, point, nearest);
        return;
    }
    const float* a = &tile->vertices[polygon->vertices[0] * 3];
    const float* b = &tile->vertices[polygon->vertices[1] * 3];
    NavVCopy(nearest, NavVDistSqr(point, a) < NavVDistSqr(point, b) ? a : b);
}

namespace
{
// The point itself when inside in x/z, else the nearest point of the first
// strictly nearest edge.
void RimPoint(const float* point, const float* vertices, int count, float* nearest)
{
    float distances[kNavMaxPolygonVertices], fractions[kNavMaxPolygonVertices];
    if (PointInPolygonCrossing(point, vertices, count, distances, fractions))
    {
        NavVCopy(nearest, point);
        return;
    }
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (distances[i] < distances[best])
            best = i;
    // The remainder closes the polygon: with 5 vertices, edge 4 runs from vertex 4 back to vertex
    // 0.
    NavVLerp(nearest, &vertices[best * 3], &vertices[((best + 1) % count) * 3], fractions[best]);
}
} // namespace

// Settles x and z first and then asks for the height at the moved point, because the original
// point may lie outside the polygon, where there is no height to find.
NavMeshStatus NavMeshPathQuery::ProjectOntoPolygon(NavPolygonRef ref, const NavMeshTile* tile, const NavMeshPolygon* polygon,
                                                   const float* point, float* nearest) const
{
    float vertices[kNavMaxPolygonVertices * 3];
    const int count = GetPolygonVertices(tile, polygon, vertices);
    RimPoint(point, vertices, count, nearest);
    float height;
    if (!NavStatusFailed(HeightOnResolvedPolygon(ref, tile, polygon, nearest, &height)))
        nearest[1] = height;
    else if ((tile->header->flags & kNavTileHeightMesh) && !NavStatusFailed(GetFanHeight(tile, polygon, nearest, &height)))
        nearest[1] = height;
    // Success even if no height was found. y is then the point's own when it was inside, or the
    // height interpolated along the nearest edge.
    return kNavSuccess;
}

// Unlike NearestPointOnPolygon, this looks up no surface height and does not single out off-mesh
// connections. A point inside in x/z comes back unchanged, its y included.
NavMeshStatus NavMeshPathQuery::NearestPointOnPolygonRim(NavPolygonRef ref, const float* point, float* nearest) const
{
    const NavMeshTile* tile;
    const NavMeshPolygon* polygon;
    if (NavStatusFailed(m_TileSet->ResolveRef(ref, &tile, &polygon)))
        return kNavFailure | kNavInvalidParam;
    float vertices[kNavMaxPolygonVertices * 3];
    const int count = GetPolygonVertices(tile, polygon, vertices);
    RimPoint(point, vertices, count, nearest);
    return kNavSuccess;
}

NavMeshStatus NavMeshPathQuery::GetHeightOnPolygon(NavPolygonRef ref, const float* point, float* height) const
{
    const NavMeshTile* tile;
    const NavMeshPolygon* polygon;
    if (NavStatusFailed(m_TileSet->ResolveRef(ref, &tile, &polygon)))
        return kNavFailure | kNavInvalidParam;
    return HeightOnResolvedPolygon(ref, tile, polygon, point, height);
}

// Off-mesh connections are answered from their two ends, whether or not a height query is set. For
// other polygons a height query replaces the tile's detail triangles altogether: if it fails, its
// status is returned and the triangles are not tried.
NavMeshStatus NavMeshPathQuery::HeightOnResolvedPolygon(NavPolygonRef ref, const NavMeshTile* tile, const NavMeshPolygon* polygon,
                                                        const float* point, float* height) const
{
    if (polygon->IsOffMesh())
    {
        const float* a = &tile->vertices[polygon->vertices[0] * 3];
        const float* b = &tile->vertices[polygon->vertices[1] * 3];
        // The two distances weight the end heights: 1 away from a at height 0 and 3 away from b at
        // height 10 gives 10 * 1 / 4 = 2.5.
        const float da = NavVDist(point, a);
        const float db = NavVDist(point, b);
        // Both ends on the point: the start's height.
        *height = da + db > 0 ? a[1] + (b[1] - a[1]) * da / (da + db) : a[1];
        return kNavSuccess;
    }
    if (m_HeightQuery != nullptr)
        return m_HeightQuery->GetHeight(ref, point, height);
    return GetDetailHeight(tile, polygon, point, height);
}

NavMeshStatus NavMeshPathQuery::GetDetailHeight(const NavMeshTile* tile, const NavMeshPolygon* polygon, const float* point,
                                                float* height) const
{
    // Detail meshes run parallel to the polygon array, so the polygon's position gives its mesh.
    const NavMeshDetailSubMesh& mesh = tile->detailMeshes[polygon - tile->polygons];
    // Tiles with a height mesh are searched to the end for the highest hit; in others the first
    // triangle over the point answers.
    const bool highest = (tile->header->flags & kNavTileHeightMesh) != 0;
    bool found = false;
    float best = -FLT_MAX;
    for (int j = 0; j < mesh.triangleCount; ++j)
    {
        const NavMeshDetailTriangle& triangle = tile->detailTriangles[mesh.triangleBase + j];
        const float* v[3];
        for (int k = 0; k < 3; ++k)
        {
            // Indices below vertexCount name the polygon's own corners, the rest its extra detail
            // vertices. With 6 corners and vertexBase 100, index 8 is detail vertex 102.
            const uint16_t index = triangle.vertices[k];
            v[k] = index < polygon->vertexCount ? &tile->vertices[polygon->vertices[index] * 3]
                                                 : &tile->detailVertices[(mesh.vertexBase + index - polygon->vertexCount) * 3];
        }
        float h;
        if (!HeightInTriangle(point, v[0], v[1], v[2], &h))
            continue;
        if (!highest)
        {
            *height = h;
            return kNavSuccess;
        }
        if (!found || h > best)
            best = h;
        found = true;
    }
    // height has not been written at this point, so the caller's value survives a miss.
    if (!found)
        return kNavFailure | kNavInvalidParam;
    *height = best;
    return kNavSuccess;
}

NavMeshStatus NavMeshPathQuery::GetFanHeight(const NavMeshTile* tile, const NavMeshPolygon* polygon, const float* point,
                                             float* height) const
{
    if (height == nullptr)
        return kNavFailure | kNavInvalidParam;
    const float* first = &tile->vertices[polygon->vertices[0] * 3];
    // Splits the polygon into triangles that share vertex 0 and ignores the detail mesh. Five
    // vertices give (0, 1, 2), (0, 2, 3) and (0, 3, 4); fewer than three give no triangle, and the
    // call fails.
    for (int i = 2; i < polygon->vertexCount; ++i)
    {
        if (HeightInTriangle(point, first, &tile->vertices[polygon->vertices[i - 1] * 3], &tile->vertices[polygon->vertices[i] * 3],
                             height))
            return kNavSuccess;
    }
    return kNavFailure;
}

// Finds the segment through which a path passes from one polygon to the next. The link must be in
// the from polygon's own list, so the two directions are separate questions. Links are chained by
// index through the tile's array up to kNavNullLink, and the first one that leads to toRef is
// used.
NavMeshStatus NavMeshPathQuery::GetCrossingSegment(NavPolygonRef fromRef, const NavMeshPolygon* fromPolygon,
                                                   const NavMeshTile* fromTile, NavPolygonRef toRef,
                                                   const NavMeshPolygon* toPolygon, const NavMeshTile* toTile, float* left,
                                                   float* right) const
{
    const NavMeshPolygonLink* link = nullptr;
    for (uint32_t i = fromPolygon->firstLink; i != kNavNullLink; i = fromTile->links[i].next)
    {
        if (fromTile->links[i].ref == toRef)
        {
            link = &fromTile->links[i];
            break;
        }
    }
    if (link == nullptr)
        return kNavFailure | kNavInvalidParam;

    // A connection is left at a single point, so left and right are equal. The lowest bit of the
    // link's edge picks one of its two vertices.
    if (fromPolygon->IsOffMesh())
    {
        const float* v = &fromTile->vertices[fromPolygon->vertices[link->edge & 1] * 3];
        NavVCopy(left, v);
        NavVCopy(right, v);
        return kNavSuccess;
    }
    // Going onto a connection, the vertex comes from the connection's own link back to fromRef.
    // Without that link the end is unknown and the call fails, even though the forward link
    // exists.
    if (toPolygon->IsOffMesh())
    {
        for (uint32_t i = toPolygon->firstLink; i != kNavNullLink; i = toTile->links[i].next)
        {
            if (toTile->links[i].ref == fromRef)
            {
                const float* v = &toTile->vertices[toPolygon->vertices[toTile->links[i].edge & 1] * 3];
                NavVCopy(left, v);
                NavVCopy(right, v);
                return kNavSuccess;
            }
        }
        return kNavFailure | kNavInvalidParam;
    }

    const int count = fromPolygon->vertexCount;
    // Every step of a search comes here: no division for an edge in range.
    const int edge = link->edge < count ? link->edge : link->edge % count;
    const float* a = &fromTile->vertices[fromPolygon->vertices[edge] * 3];
    const float* b = &fromTile->vertices[fromPolygon->vertices[edge + 1 < count ? edge + 1 : 0] * 3];
    NavVCopy(left, a);
    NavVCopy(right, b);
    // A link to another tile may cover just part of the edge, stored in 255ths: on an edge 10
    // long, a span of 51 to 204 runs from 2 to 8. A full span skips this and keeps the exact
    // vertices.
    if (link->side != kNavInsideTile && (link->spanMin != 0 || link->spanMax != 255))
    {
        NavVLerp(left, a, b, std::max(link->spanMin / 255.0f, 0.0f));
        NavVLerp(right, a, b, std::min(link->spanMax / 255.0f, 1.0f));
    }
    return kNavSuccess;
}

NavMeshStatus NavMeshPathQuery::GetCrossing(NavPolygonRef fromRef, NavPolygonRef toRef, float* left, float* right,
                                            unsigned char* fromType, unsigned char* toType) const
{
    const NavMeshTile* fromTile;
    const NavMeshPolygon* fromPolygon;
    const NavMeshTile* toTile;
    const NavMeshPolygon* toPolygon;
    if (NavStatusFailed(m_TileSet->ResolveRef(fromRef, &fromTile, &fromPolygon)) ||
        NavStatusFailed(m_TileSet->ResolveRef(toRef, &toTile, &toPolygon)))
        return kNavFailure | kNavInvalidParam;
    // The types are written before the crossing is looked for, so they are set even if the two
    // polygons turn out not to be linked.
    if (fromType != nullptr)
        *fromType = (unsigned char)fromPolygon->GetType();
    if (toType != nullptr)
        *toType = (unsigned char)toPolygon->GetType();
    return GetCrossingSegment(fromRef, fromPolygon, fromTile, toRef, toPolygon, toTile, left, right);
}

NavMeshStatus NavMeshPathQuery::GetCrossingMidpoint(NavPolygonRef fromRef, NavPolygonRef toRef, float* midpoint) const
{
    float left[3], right[3];
    const NavMeshStatus status = GetCrossing(fromRef, toRef, left, right, nullptr, nullptr);
    if (NavStatusFailed(status))
        return status;
    // When either polygon is an off-mesh connection, left and right are the same point, and so is
    // the midpoint. On failure above, midpoint is left as it was.
    NavVLerp(midpoint, left, right, 0.5f);
    return kNavSuccess;
}

