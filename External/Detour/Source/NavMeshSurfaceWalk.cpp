// Breadth-first walks around a point over the small pool: sliding over the
// surface, the polygons around an agent, and a polygon's wall segments.
#include "External/Detour/Include/NavMeshPathQuery.h"

#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshTileSet.h"
#include "External/Detour/Source/NavSearchNodes.h"

#include <cfloat>
#include <cstring>

namespace
{
// Bounds the nodes waiting at one moment, not the total visited, because each taken node frees a
// place.
const int kMaxStack = 48;
const int kMaxEdgeNeighbours = 8;
// Counts the two end markers that CollectWallSegments inserts as well as the neighbour spans.
const int kMaxIntervals = 16;

// A first-in, first-out queue of at most kMaxStack nodes.
struct NodeQueue
{
    NavSearchNode* nodes[kMaxStack];
    int count = 0;

    bool Full() const { return count >= kMaxStack; }
    // Does no bounds check. Apart from the first push onto an empty queue, callers test Full()
    // beforehand.
    void Push(NavSearchNode* node) { nodes[count++] = node; }
    // Needs count > 0, which both walks test in their loop condition. The remaining pointers shift
    // down so that the oldest stays at index 0, which keeps the walks breadth-first.
    NavSearchNode* TakeFirst()
    {
        NavSearchNode* first = nodes[0];
        --count;
        std::memmove(&nodes[0], &nodes[1], sizeof(NavSearchNode*) * size_t(count));
        return first;
    }
};

// A stretch of one border edge in 1/255 steps of its length. The fields are signed 16-bit because
// the end markers use -1 and 256, which a byte can't hold. A ref of 0 marks such an end marker.
struct SegmentInterval
{
    NavPolygonRef ref;
    int16_t start;
    int16_t end;
};

// Keeps the list sorted along the edge by comparing the new end with the stored starts. With
// 0..100 stored, 100..255 goes after it since 255 > 0, while -1..0 goes before it since 0 > 0
// fails. A full list drops the new interval silently.
void InsertInterval(SegmentInterval* intervals, int* count, int start, int end, NavPolygonRef ref)
{
    if (*count + 1 > kMaxIntervals)
        return;
    int index = 0;
    while (index < *count && end > intervals[index].start)
        ++index;
    std::memmove(&intervals[index + 1], &intervals[index], sizeof(SegmentInterval) * size_t(*count - index));
    intervals[index].ref = ref;
    intervals[index].start = int16_t(start);
    intervals[index].end = int16_t(end);
    ++*count;
}
} // namespace

// Floods outward from startRef through polygons the filter accepts. If one contains the end, the
// end itself is the result; otherwise it is the closest point on any edge looked at. The result's
// y comes from the end or from the edge, not from a height lookup. On failure point stays
// unwritten and the count is 0.
NavMeshStatus NavMeshPathQuery::SlideAlongSurface(NavPolygonRef startRef, const float* start, const float* end,
                                                  const NavAreaFilter* filter, float* point, NavPolygonRef* visited,
                                                  int* visitedCount, int maxVisited)
{
    *visitedCount = 0;
    if (m_SmallPool == nullptr || !m_TileSet->IsRefValid(startRef))
        return kNavFailure | kNavInvalidParam;
    NavMeshStatus status = kNavSuccess;
    // The pool is shared by the walks of this query, so nodes from the last one must go first or
    // their closed state would hide polygons from this one.
    m_SmallPool->Clear();
    NavSearchNode* startNode = m_SmallPool->Acquire(startRef);
    // Closed here means already queued. Marking at push time rather than at take time keeps a
    // polygon from entering the queue twice.
    startNode->SetState(kNavNodeClosed);
    NodeQueue queue;
    queue.Push(startNode);

    float bestPoint[3];
    NavVCopy(bestPoint, start);
    float bestDistance = FLT_MAX;
    NavSearchNode* bestNode = startNode;
    float searchCentre[3];
    NavVLerp(searchCentre, start, end, 0.5f);
    // The search circle has the movement as its diameter: from x = 0 to x = 4 the centre is 2 and
    // the radius 2.001. The small extra keeps a radius above zero when start and end coincide, and
    // absorbs rounding.
    const float searchRadius = NavVDist(start, end) * 0.5f + 0.001f;
    const float searchRadiusSqr = searchRadius * searchRadius;

    while (queue.count > 0)
    {
        NavSearchNode* current = queue.TakeFirst();
        const NavMeshTile* tile;
        const NavMeshPolygon* polygon;
        m_TileSet->ResolveRefUnchecked(current->ref, &tile, &polygon);
        float vertices[kNavMaxPolygonVertices * 3];
        const int count = GetPolygonVertices(tile, polygon, vertices);
        // Nothing can be nearer than the end itself, so the walk stops at the first polygon that
        // contains it.
        if (PointInConvexPolygon(end, vertices, count))
        {
            bestNode = current;
            NavVCopy(bestPoint, end);
            break;
        }
        const NavPolygonRef base = m_TileSet->RefBaseOfTile(tile);
        // Edge j runs from vertex j to vertex i, with j trailing i. For four vertices the order is
        // 3-0, 0-1, 1-2, 2-3, so the closing edge comes first.
        for (int i = 0, j = count - 1; i < count; j = i++)
        {
            NavPolygonRef neighbours[kMaxEdgeNeighbours];
            int neighbourCount = 0;
            const uint16_t code = polygon->neighbours[j];
            // A border edge can touch several polygons of other tiles, which are found through the
            // links. An inner edge has at most one neighbour, stored as its index plus one, with 0
            // for none.
            if (code & kNavBorderEdge)
            {
                for (uint32_t k = polygon->firstLink; k != kNavNullLink; k = tile->links[k].next)
                {
                    const NavMeshPolygonLink& link = tile->links[k];
                    if (link.edge != j || link.ref == 0 || neighbourCount >= kMaxEdgeNeighbours)
                        continue;
                    const NavMeshTile* neighbourTile;
                    const NavMeshPolygon* neighbourPolygon;
                    m_TileSet->ResolveRefUnchecked(link.ref, &neighbourTile, &neighbourPolygon);
                    if (filter->Passes(neighbourPolygon))
                        neighbours[neighbourCount++] = link.ref;
                }
            }
            else if (code != 0 && filter->Passes(&tile->polygons[code - 1]))
                neighbours[neighbourCount++] = base | NavPolygonRef(code - 1);

            const float* vj = &vertices[j * 3];
            const float* vi = &vertices[i * 3];
            float t;
            const float distSqr = DistancePointSegmentSquared2D(end, vj, vi, &t);
            // Walls and crossable edges compete alike. The strict comparison keeps the edge found
            // first on a tie.
            if (distSqr < bestDistance)
            {
                NavVLerp(bestPoint, vj, vi, t);
                bestDistance = distSqr;
                bestNode = current;
            }
            for (int k = 0; k < neighbourCount; ++k)
            {
                NavSearchNode* neighbour = m_SmallPool->Acquire(neighbours[k]);
                // A null node means the small pool has run out; the walk then carries on with the
                // polygons it already has.
                if (neighbour == nullptr || neighbour->IsClosed())
                    continue;
                float unused;
                // Skipping leaves the neighbour unclosed, so it can still be entered later through
                // another edge that does reach the circle.
                if (DistancePointSegmentSquared2D(searchCentre, vj, vi, &unused) > searchRadiusSqr)
                    continue;
                if (queue.Full())
                    continue;
                // The parent index is what lets the path back to the start be rebuilt after the
                // loop.
                neighbour->SetParent(m_SmallPool->IndexOf(current));
                neighbour->SetState(kNavNodeClosed);
                queue.Push(neighbour);
            }
        }
    }

    // The chain from the start to the best node; filling the list, even
    // exactly, counts as cut.
    int n = 0;
    // Parents lead from the best node back to the start, so the chain is reversed first and then
    // followed in walking order. A short buffer therefore loses the far end, not the start.
    for (NavSearchNode* node = m_SmallPool->ReverseParentChain(bestNode); node != nullptr && n < maxVisited;
         node = m_SmallPool->NodeAt(node->GetParent()))
    {
        visited[n++] = node->ref;
        if (n >= maxVisited)
            status |= kNavBufferTooSmall;
    }
    NavVCopy(point, bestPoint);
    *visitedCount = n;
    return status;
}

// Gathers polygons reachable from startRef whose entry edge lies within the radius of the centre,
// leaving out those that overlap an already gathered one in 2D. This keeps stacked floors from
// being mixed in one flat neighbourhood. parents may be null; otherwise it receives the polygon
// each entry was reached from.
NavMeshStatus NavMeshPathQuery::CollectLocalPolygons(NavPolygonRef startRef, const float* centre, float radius,
                                                     const NavAreaFilter* filter, NavPolygonRef* refs, NavPolygonRef* parents,
                                                     int* count, int max)
{
    *count = 0;
    if (m_SmallPool == nullptr || !m_TileSet->IsRefValid(startRef))
        return kNavFailure | kNavInvalidParam;
    m_SmallPool->Clear();
    NavSearchNode* startNode = m_SmallPool->Acquire(startRef);
    startNode->SetState(kNavNodeClosed);
    NodeQueue queue;
    queue.Push(startNode);

    NavMeshStatus status = kNavSuccess;
    int n = 0;
    if (max > 0)
    {
        // The start is stored without a filter or distance test, and its parent is 0.
        refs[n] = startRef;
        if (parents != nullptr)
            parents[n] = 0;
        ++n;
    }
    else
        status |= kNavBufferTooSmall;
    const float radiusSqr = radius * radius;

    while (queue.count > 0)
    {
        NavSearchNode* current = queue.TakeFirst();
        const NavMeshTile* tile;
        const NavMeshPolygon* polygon;
        m_TileSet->ResolveRefUnchecked(current->ref, &tile, &polygon);
        for (uint32_t k = polygon->firstLink; k != kNavNullLink; k = tile->links[k].next)
        {
            const NavPolygonRef neighbourRef = tile->links[k].ref;
            if (neighbourRef == 0)
                continue;
            NavSearchNode* neighbour = m_SmallPool->Acquire(neighbourRef);
            if (neighbour == nullptr || neighbour->IsClosed())
                continue;
            const NavMeshTile* neighbourTile;
            const NavMeshPolygon* neighbourPolygon;
            m_TileSet->ResolveRefUnchecked(neighbourRef, &neighbourTile, &neighbourPolygon);
            // Off-mesh connections are links between places rather than ground, so the walk
            // doesn't pass through them.
            if (neighbourPolygon->IsOffMesh() || !filter->Passes(neighbourPolygon))
                continue;
            float left[3], right[3];
            if (NavStatusFailed(GetCrossingSegment(current->ref, polygon, tile, neighbourRef, neighbourPolygon, neighbourTile, left,
                                                   right)))
                continue;
            float t;
            // Measures to the shared edge, not to the polygon's middle, so a large polygon counts
            // as soon as its entry edge is in range.
            if (DistancePointSegmentSquared2D(centre, left, right, &t) > radiusSqr)
                continue;
            // Closing comes before the overlap test, so a polygon rejected for overlap is not
            // tried again from another side. The rejections above leave it open for another try.
            neighbour->SetState(kNavNodeClosed);
            neighbour->SetParent(m_SmallPool->IndexOf(current));

            float candidate[kNavMaxPolygonVertices * 3];
            const int candidateCount = GetPolygonVertices(neighbourTile, neighbourPolygon, candidate);
            bool overlaps = false;
            for (int j = 0; j < n && !overlaps; ++j)
            {
                bool linked = false;
                // Gathered polygons that the current one links to are exempt from the overlap
                // test; the others are compared by outline.
                for (uint32_t l = polygon->firstLink; l != kNavNullLink; l = tile->links[l].next)
                {
                    if (tile->links[l].ref == refs[j])
                    {
                        linked = true;
                        break;
                    }
                }
                if (linked)
                    continue;
                const NavMeshTile* pastTile;
                const NavMeshPolygon* pastPolygon;
                m_TileSet->ResolveRefUnchecked(refs[j], &pastTile, &pastPolygon);
                float past[kNavMaxPolygonVertices * 3];
                const int pastCount = GetPolygonVertices(pastTile, pastPolygon, past);
                overlaps = PolygonsOverlap2D(candidate, candidateCount, past, pastCount);
            }
            if (overlaps)
                continue;
            // A full result list sets the status bit but doesn't end the walk.
            if (n < max)
            {
                refs[n] = neighbourRef;
                if (parents != nullptr)
                    parents[n] = current->ref;
                ++n;
            }
            else
                status |= kNavBufferTooSmall;
            // With a full queue the polygon stays in the result, but its own neighbours are not
            // explored from it.
            if (!queue.Full())
                queue.Push(neighbour);
        }
    }
    *count = n;
    return status;
}

// Splits the outline of one polygon into stretches that are wall or, when segmentRefs is given,
// also portals. A segment ref of 0 means wall. It needs no node pool, and it checks the ref
// itself, so an invalid one fails with a count of 0.
NavMeshStatus NavMeshPathQuery::CollectWallSegments(NavPolygonRef ref, const NavAreaFilter* filter, float* segments,
                                                    NavPolygonRef* segmentRefs, int* count, int max) const
{
    *count = 0;
    const NavMeshTile* tile;
    const NavMeshPolygon* polygon;
    if (NavStatusFailed(m_TileSet->ResolveRef(ref, &tile, &polygon)))
        return kNavFailure | kNavInvalidParam;
    NavMeshStatus status = kNavSuccess;
    const bool storePortals = segmentRefs != nullptr;
    int n = 0;
    // Each segment takes six floats, start then end, so segments needs room for 6 * max. Once
    // full, further segments only set the status bit.
    auto emit = [&](const float* a, const float* b, float t0, float t1, NavPolygonRef target) {
        if (n >= max)
        {
            status |= kNavBufferTooSmall;
            return;
        }
        NavVLerp(&segments[n * 6], a, b, t0);
        NavVLerp(&segments[n * 6 + 3], a, b, t1);
        if (segmentRefs != nullptr)
            segmentRefs[n] = target;
        ++n;
    };

    const int vertexCount = polygon->vertexCount;
    for (int i = 0, j = vertexCount - 1; i < vertexCount; j = i++)
    {
        const float* vj = &tile->vertices[polygon->vertices[j] * 3];
        const float* vi = &tile->vertices[polygon->vertices[i] * 3];
        const uint16_t code = polygon->neighbours[j];
        if (code & kNavBorderEdge)
        {
            SegmentInterval intervals[kMaxIntervals];
            int intervalCount = 0;
            for (uint32_t k = polygon->firstLink; k != kNavNullLink; k = tile->links[k].next)
            {
                const NavMeshPolygonLink& link = tile->links[k];
                if (link.edge != j || link.ref == 0)
                    continue;
                const NavMeshTile* neighbourTile;
                const NavMeshPolygon* neighbourPolygon;
                m_TileSet->ResolveRefUnchecked(link.ref, &neighbourTile, &neighbourPolygon);
                // A neighbour the filter rejects adds no interval, so its stretch remains a gap
                // and comes out as wall.
                if (filter->Passes(neighbourPolygon))
                    InsertInterval(intervals, &intervalCount, link.spanMin, link.spanMax, link.ref);
            }
            // The markers at both ends let the gap test below cover the whole edge. With one
            // neighbour at 0..100 the list is -1..0, 0..100, 255..256, which gives one wall from
            // 100/255 to 1. With no neighbours the single gap is 0..255, the full edge.
            InsertInterval(intervals, &intervalCount, -1, 0, 0);
            InsertInterval(intervals, &intervalCount, 255, 256, 0);
            for (int k = 0; k < intervalCount; ++k)
            {
                if (storePortals && intervals[k].ref != 0)
                    emit(vj, vi, intervals[k].start / 255.0f, intervals[k].end / 255.0f, intervals[k].ref);
                // The first interval has nothing before it to form a gap with.
                if (k == 0)
                    continue;
                const int gapStart = intervals[k - 1].end;
                const int gapEnd = intervals[k].start;
                // Touching intervals leave no gap, so no zero-length wall is written.
                if (gapStart != gapEnd)
                    emit(vj, vi, gapStart / 255.0f, gapEnd / 255.0f, 0);
            }
            continue;
        }
        if (code != 0)
        {
            const NavPolygonRef neighbourRef = m_TileSet->RefBaseOfTile(tile) | NavPolygonRef(code - 1);
            if (storePortals)
                emit(vj, vi, 0, 1, neighbourRef);
            else if (!filter->Passes(&tile->polygons[code - 1]))
                emit(vj, vi, 0, 1, 0);
            continue;
        }
        // An edge with no neighbour at all is wall over its full length.
        emit(vj, vi, 0, 1, 0);
    }
    *count = n;
    return status;
}
