// The nearest mesh edge, the distance to walls and pushing a point away
// from them. Each search runs best-first over the main pool.
#include "External/Detour/Include/NavMeshPathQuery.h"

#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshTileSet.h"
#include "External/Detour/Source/NavSearchNodes.h"

#include <cfloat>

// Copies the two end points of an edge into a and b. On false neither is written.
bool NavMeshPathQuery::GetPolygonEdge(NavPolygonRef ref, int edge, float* a, float* b) const
{
    const NavMeshTile* tile;
    const NavMeshPolygon* polygon;
    if (NavStatusFailed(m_TileSet->ResolveRef(ref, &tile, &polygon)) || edge < 0 || edge >= polygon->vertexCount)
        return false;
    NavVCopy(a, &tile->vertices[polygon->vertices[edge] * 3]);
    // The last edge wraps round: edge 3 of a four-sided polygon runs from vertex 3 to vertex 0.
    NavVCopy(b, &tile->vertices[polygon->vertices[(edge + 1) % polygon->vertexCount] * 3]);
    return true;
}

// Fills refs with one neighbour per edge, 0 where no link exists, so refs needs room for
// vertexCount entries. When several links share an edge, the last in the chain wins.
void NavMeshPathQuery::GetEdgeNeighbours(const NavMeshTile* tile, const NavMeshPolygon* polygon, NavPolygonRef* refs) const
{
    for (int j = 0; j < polygon->vertexCount; ++j)
        refs[j] = 0;
    for (uint32_t i = polygon->firstLink; i != kNavNullLink; i = tile->links[i].next)
        if (tile->links[i].edge < polygon->vertexCount)
            refs[tile->links[i].edge] = tile->links[i].ref;
}

// Expands polygons in order of the key that edgeKey gives their edges, and returns the first
// popped node that cannot be entered. That is either ref 0, meaning an edge without a neighbour,
// or a polygon the filter refuses. The mask is 0 in the first case and the refused polygon's flags
// in the second. Null means the open list ran dry without such a stop, and mask is then left
// alone.
NavSearchNode* NavMeshPathQuery::RunEdgeSearch(NavPolygonRef startRef, const NavAreaFilter* filter, EdgeKeyFunction edgeKey,
                                               const void* context, uint32_t* mask)
{
    ClearSearch();
    m_MainPool->Clear();
    m_OpenList->Clear();
    OfferEdgeNode(startRef, 0, nullptr, -1);
    while (!m_OpenList->Empty())
    {
        NavSearchNode* node = m_OpenList->Pop();
        node->SetState(kNavNodeClosed);
        // Tested before the ref is resolved, since 0 names no polygon.
        if (node->ref == 0)
        {
            *mask = 0;
            return node;
        }
        const NavMeshTile* tile;
        const NavMeshPolygon* polygon;
        m_TileSet->ResolveRefUnchecked(node->ref, &tile, &polygon);
        if (!filter->Passes(polygon))
        {
            *mask = polygon->flags;
            return node;
        }
        NavPolygonRef neighbours[kNavMaxPolygonVertices];
        GetEdgeNeighbours(tile, polygon, neighbours);
        const int count = polygon->vertexCount;
        // From the edge that ends at vertex 0, then onward.
        for (int k = 0; k < count; ++k)
        {
            const int j = (k + count - 1) % count;
            // Closed polygons have already been expanded, so offering them again could make the
            // search run in circles.
            const NavSearchNode* existing = m_MainPool->Find(neighbours[j]);
            if (existing != nullptr && existing->IsClosed())
                continue;
            float key;
            if (edgeKey(&tile->vertices[polygon->vertices[j] * 3], &tile->vertices[polygon->vertices[(j + 1) % count] * 3], context,
                        &key))
                OfferEdgeNode(neighbours[j], key, node, j);
        }
    }
    return nullptr;
}

namespace
{
// Key for FindNearestEdge: the distance from the point passed as context to its nearest place on
// the edge. It accepts any edge, so the search is not limited by range.
bool DistanceToEdge(const float* a, const float* b, const void* context, float* key)
{
    const float* point = static_cast<const float*>(context);
    float nearest[3];
    NavVLerp(nearest, a, b, SegmentFraction2D(point, a, b));
    *key = NavVDist(nearest, point);
    return true;
}
} // namespace

// Runs the edge search with distance as the key, then rebuilds the edge that led to the stopping
// node to get the hit point and normal.
NavMeshStatus NavMeshPathQuery::FindNearestEdge(NavPolygonRef startRef, const float* point, const NavAreaFilter* filter,
                                                uint32_t* hitMask, float* hitNormal, float* hitPoint)
{
    if (m_MainPool == nullptr || !m_TileSet->IsRefValid(startRef))
        return kNavFailure;
    uint32_t mask = 0;
    const NavSearchNode* stop = RunEdgeSearch(startRef, filter, DistanceToEdge, point, &mask);
    // Success without a stop leaves hitMask, hitNormal and hitPoint unwritten, so callers need to
    // set them beforehand to tell the cases apart.
    if (stop == nullptr)
        return kNavSuccess;
    float a[3], b[3];
    if (!EdgeSearchEdge(stop, a, b))
        return kNavFailure;
    *hitMask = mask;
    NavVLerp(hitPoint, a, b, SegmentFraction2D(point, a, b));
    // The edge direction turned a quarter in the xz plane, ignoring height. An edge from (0,0,0)
    // to (0,0,2) gives (2,0,0), then (1,0,0) once normalised.
    NavVSet(hitNormal, b[2] - a[2], 0, a[0] - b[0]);
    NavVNormalize(hitNormal);
    return kNavSuccess;
}

// Spreads out from the start polygon and shrinks the search radius to each nearer wall it meets,
// so the final radius is the distance. With no wall in range, distance is maxRadius, hitPoint is
// the centre and hitNormal is zero.
NavMeshStatus NavMeshPathQuery::MeasureWallDistance(NavPolygonRef startRef, const float* centre, float maxRadius,
                                                    const NavAreaFilter* filter, float* distance, float* hitPoint,
                                                    float* hitNormal)
{
    if (startRef == 0 || m_MainPool == nullptr || !m_TileSet->IsRefValid(startRef))
        return kNavFailure | kNavInvalidParam;
    ClearSearch();
    m_MainPool->Clear();
    m_OpenList->Clear();
    NavSearchNode* start = m_MainPool->Acquire(startRef);
    // Acquire does not set a position, so the start takes the centre, from which the first path
    // lengths are measured.
    NavVCopy(start->position, centre);
    start->cost = 0;
    start->total = 0;
    // Parent and state share this field. It is cleared first so that the start has no parent, then
    // the open state is added.
    start->parentAndState = 0;
    start->SetState(kNavNodeOpen);
    m_OpenList->Push(start);

    // Kept squared to compare without roots. A maxRadius of 4 starts at 16; a wall 3 away lowers
    // it to 9, and walls or crossings farther than 3 are then passed over.
    float radiusSqr = maxRadius * maxRadius;
    float wallPoint[3];
    NavVCopy(wallPoint, centre);
    NavMeshStatus status = kNavSuccess;
    while (!m_OpenList->Empty())
    {
        NavSearchNode* best = m_OpenList->Pop();
        best->SetState(kNavNodeClosed);
        const NavMeshTile* tile;
        const NavMeshPolygon* polygon;
        m_TileSet->ResolveRefUnchecked(best->ref, &tile, &polygon);
        const NavSearchNode* parent = m_MainPool->NodeAt(best->GetParent());
        const NavPolygonRef parentRef = parent != nullptr ? parent->ref : 0;
        const int count = polygon->vertexCount;

        // j trails i by one, so edge j runs from vertex j to vertex i, starting with the closing
        // edge. For four vertices the pairs are 3-0, 0-1, 1-2 and 2-3.
        for (int i = 0, j = count - 1; i < count; j = i++)
        {
            bool wall;
            const uint16_t code = polygon->neighbours[j];
            if (code & kNavBorderEdge)
            {
                // A border edge counts as a wall unless a link leads across it to a polygon the
                // filter accepts. The first link found for the edge decides, even if more follow.
                wall = true;
                for (uint32_t k = polygon->firstLink; k != kNavNullLink; k = tile->links[k].next)
                {
                    const NavMeshPolygonLink& link = tile->links[k];
                    if (link.edge != j)
                        continue;
                    if (link.ref != 0)
                    {
                        const NavMeshTile* neighbourTile;
                        const NavMeshPolygon* neighbourPolygon;
                        m_TileSet->ResolveRefUnchecked(link.ref, &neighbourTile, &neighbourPolygon);
                        wall = !filter->Passes(neighbourPolygon);
                    }
                    break;
                }
            }
            else if (code == 0)
                wall = true;
            else
                wall = !filter->Passes(&tile->polygons[code - 1]);
            if (!wall)
                continue;
            const float* vj = &tile->vertices[polygon->vertices[j] * 3];
            const float* vi = &tile->vertices[polygon->vertices[i] * 3];
            float t;
            const float distSqr = DistancePointSegmentSquared2D(centre, vj, vi, &t);
            if (distSqr > radiusSqr)
                continue;
            // Shrinking the radius here also prunes the link loop below, so the walls of a polygon
            // are handled before its neighbours.
            radiusSqr = distSqr;
            NavVLerp(wallPoint, vj, vi, t);
        }

        for (uint32_t k = polygon->firstLink; k != kNavNullLink; k = tile->links[k].next)
        {
            const NavMeshPolygonLink& link = tile->links[k];
            const NavPolygonRef neighbourRef = link.ref;
            // Going straight back to the parent is pointless, as it is already closed.
            if (neighbourRef == 0 || neighbourRef == parentRef)
                continue;
            const NavMeshTile* neighbourTile;
            const NavMeshPolygon* neighbourPolygon;
            m_TileSet->ResolveRefUnchecked(neighbourRef, &neighbourTile, &neighbourPolygon);
            // Off-mesh connections are not entered, so the search spreads only over polygons
            // joined edge to edge.
            if (neighbourPolygon->IsOffMesh())
                continue;
            const float* va = &tile->vertices[polygon->vertices[link.edge % count] * 3];
            const float* vb = &tile->vertices[polygon->vertices[(link.edge + 1) % count] * 3];
            float t;
            // If the shared edge lies beyond the nearest wall so far, crossing it is not
            // worthwhile, so the neighbour is not queued.
            if (DistancePointSegmentSquared2D(centre, va, vb, &t) > radiusSqr)
                continue;
            if (!filter->Passes(neighbourPolygon))
                continue;
            NavSearchNode* neighbour = m_MainPool->Acquire(neighbourRef);
            if (neighbour == nullptr)
            {
                // The search goes on with the nodes it has and the flag is returned with the
                // result, since walls behind the dropped polygon may have gone unseen.
                status |= kNavOutOfNodes;
                continue;
            }
            if (neighbour->IsClosed())
                continue;
            // State 0 marks a node fresh from the pool, whose position is still unset. It is fixed
            // at the first crossing found and kept when a shorter path turns up later.
            if (neighbour->GetState() == 0)
                GetCrossingMidpoint(best->ref, neighbourRef, neighbour->position);
            const float total = best->total + NavVDist(best->position, neighbour->position);
            if (neighbour->IsOpen() && total >= neighbour->total)
                continue;
            // The parent and total must be updated before the open list is touched, because the
            // heap orders nodes by total.
            neighbour->SetParent(m_MainPool->IndexOf(best));
            neighbour->total = total;
            if (neighbour->IsOpen())
                m_OpenList->Reposition(neighbour);
            else
            {
                neighbour->SetState(kNavNodeOpen);
                m_OpenList->Push(neighbour);
            }
        }
    }

    NavVSub(hitNormal, centre, wallPoint);
    hitNormal[1] = 0;
    // A centre within 0.01 of the wall point leaves the normal short and not normalised.
    // PushAwayFromWalls recognises this by its tiny length and picks another direction.
    if (NavVLenSqr(hitNormal) > 0.0001f)
        NavVNormalize(hitNormal);
    NavVCopy(hitPoint, wallPoint);
    *distance = NavSqrt(radiusSqr);
    return status;
}

// Moves a point off nearby walls in at most three rounds, each measuring the nearest wall and
// stepping away from it. Several rounds are allowed because leaving one wall can bring the point
// close to another. The outputs are written only on success.
NavMeshStatus NavMeshPathQuery::PushAwayFromWalls(const float* point, NavPolygonRef ref, const NavAreaFilter* filter,
                                                  const float* referencePoint, NavPolygonRef* outRef, float* outPoint)
{
    const float clearance = filter->GetClearanceRadius();
    float current[3];
    NavVCopy(current, point);
    NavPolygonRef currentRef = ref;
    for (int iteration = 0; iteration < 3; ++iteration)
    {
        float distance, wall[3], normal[3];
        // Looking twice as far as needed keeps a clear result apart from a close wall. With a
        // clearance of 0.5 and no wall within 1, distance comes back as 1 and the loop ends.
        const NavMeshStatus status = MeasureWallDistance(currentRef, current, clearance * 2, filter, &distance, wall, normal);
        if (NavStatusFailed(status))
            return status;
        if (clearance <= distance)
            break;
        if (NavVLenSqr(normal) < 0.001f)
        {
            // On the wall itself there is no direction away from it, so the line from the
            // reference point to the wall is used. When the reference lies outside the mesh and
            // the point was snapped to its edge, this leads inward.
            NavVSub(normal, wall, referencePoint);
            normal[1] = 0;
            NavVNormalize(normal);
        }
        float target[3];
        // The extra tenth takes the point beyond the bare clearance, so rounding does not trigger
        // another round: 0.5 gives a step of 0.55.
        NavVMad(target, current, normal, clearance * 1.1f);
        const int kMaxRayPolygons = 32;
        NavPolygonRef visited[kMaxRayPolygons];
        int visitedCount = 0;
        float t, hitPoint[3], hitNormal[3];
        const NavMeshStatus ray = CastRay(currentRef, current, target, filter, &t, hitPoint, hitNormal, visited, &visitedCount,
                                          kMaxRayPolygons);
        // The step counts only if the ray reaches the target and the whole polygon list fits.
        // Otherwise the last visited entry would not be the polygon under the target.
        if (NavStatusFailed(ray) || NavStatusHasDetail(ray, kNavBufferTooSmall) || t < 1 || visitedCount == 0)
            return kNavFailure;
        NavVCopy(current, target);
        currentRef = visited[visitedCount - 1];
    }
    *outRef = currentRef;
    NavVCopy(outPoint, current);
    return kNavSuccess;
}

// Finds the nearest polygon and, if the filter asks for clearance, pushes the found point away
// from walls. The query centre serves as the reference for a point lying right on a wall.
NavMeshStatus NavMeshPathQuery::FindNearestPolygonWithClearance(const float* centre, const float* extents, const NavAreaFilter* filter,
                                                                NavPolygonRef* ref, float* point)
{
    float nearest[3];
    NavPolygonRef found = 0;
    const NavMeshStatus status = FindNearestPolygon(centre, extents, filter, &found, nearest);
    // Finding nothing gives ref 0 and the unchanged centre along with the lookup's own status, so
    // callers should test the ref as well as the status.
    if (found == 0)
    {
        *ref = 0;
        NavVCopy(point, centre);
        return status;
    }
    if (filter->GetClearanceRadius() > 0)
        return PushAwayFromWalls(nearest, found, filter, centre, ref, point);
    *ref = found;
    NavVCopy(point, nearest);
    return kNavSuccess;
}
