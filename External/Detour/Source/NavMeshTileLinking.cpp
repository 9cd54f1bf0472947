// Connecting a placed tile: its polygons to each other, across its borders,
// and to the off-mesh connections that start or land in it.
#include "External/Detour/Include/NavMeshTileSet.h"

#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Source/NavMeshBoundsTree.h"
#include "Runtime/Math/ScalarMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Limits how many polygons of one target tile a single border edge can link to.
const int kMaxBorderMatches = 4;
// Caps the candidates FindNearestTilePolygon compares; it picks only among those collected.
const int kMaxNearestCandidates = 128;

// Takes a slot off the tile's free list; none left means the link is not made.
void AddLink(NavMeshTile* tile, NavMeshPolygon* polygon, NavPolygonRef target, uint8_t edge, uint8_t side, uint8_t spanMin,
             uint8_t spanMax)
{
    const uint32_t index = tile->linkFreeHead;
    if (index == kNavNullLink)
        return;
    NavMeshPolygonLink& link = tile->links[index];
    // The free head must advance before link.next is overwritten below, since the same field
    // chains both the free list and the polygon's list.
    tile->linkFreeHead = link.next;
    link.ref = target;
    link.edge = edge;
    link.side = side;
    link.spanMin = spanMin;
    link.spanMax = spanMax;
    // New links go to the front, so a polygon's list runs from the newest link to the oldest.
    link.next = polygon->firstLink;
    polygon->firstLink = index;
}

// Maps a position along an edge from 0..1 to 0..255, rounding down: 0.5 gives 127.5 and is stored
// as 127, while 1 gives 255.
uint8_t SpanByte(float t)
{
    const float clamped = Clamp01(t) * 255.0f;
    return clamped >= 0 ? uint8_t(clamped) : 0; // NaN gives 0
}

const float* VertexOf(const NavMeshTile* tile, const NavMeshPolygon& polygon, int j)
{
    return &tile->vertices[polygon.vertices[j] * 3];
}
} // namespace

// Has to run before the other linking steps, because it resets each polygon's link list and they
// only add to it.
void NavMeshTileSet::LinkInternalEdges(NavMeshTile* tile)
{
    const NavPolygonRef base = RefBaseOfTile(tile);
    for (int i = 0; i < tile->header->polygonCount; ++i)
    {
        NavMeshPolygon& polygon = tile->polygons[i];
        polygon.firstLink = kNavNullLink;
        // Off-mesh connections get their links from AnchorOffMeshConnections; here their list is
        // only emptied.
        if (polygon.IsOffMesh())
            continue;
        // Counting down and adding at the front leaves the finished list in ascending edge order.
        for (int j = polygon.vertexCount - 1; j >= 0; --j)
        {
            const uint16_t code = polygon.neighbours[j];
            if (code == 0 || (code & kNavBorderEdge))
                continue;
            // The code is the neighbour's index plus one, so a code of 5 links to polygon 4 of
            // this tile.
            AddLink(tile, &polygon, base | NavPolygonRef(code - 1), uint8_t(j), kNavInsideTile, 0, 0);
        }
    }
}

// Adds links in one direction only, from polygons of tile to those of target. The caller makes the
// return links by calling again with the tiles swapped. Side -1 accepts border edges of any
// direction, for two tiles sharing a cell.
void NavMeshTileSet::LinkTileBorder(NavMeshTile* tile, NavMeshTile* target, int side)
{
    for (int i = 0; i < tile->header->polygonCount; ++i)
    {
        NavMeshPolygon& polygon = tile->polygons[i];
        const int count = polygon.vertexCount;
        for (int j = 0; j < count; ++j)
        {
            const uint16_t code = polygon.neighbours[j];
            if ((code & kNavBorderEdge) == 0)
                continue;
            // The low byte of a border code is the side the edge faces.
            const int dir = code & 0xff;
            if (side != -1 && dir != side)
                continue;
            const float* va = VertexOf(tile, polygon, j);
            const float* vb = VertexOf(tile, polygon, (j + 1) % count);
            NavPolygonRef refs[kMaxBorderMatches];
            float intervals[kMaxBorderMatches * 2];
            const int matches = FindBorderMatches(va, vb, target, NavOppositeSide(dir), refs, intervals, kMaxBorderMatches);
            // Sides 0 and 4 face along x, so their border runs along z; for the rest x is used to
            // measure the position.
            const int axis = (dir == 0 || dir == 4) ? 2 : 0;
            for (int k = 0; k < matches; ++k)
            {
                // Turns the overlap from world coordinates into fractions of this edge. An edge
                // from z = 0 to 10 with an overlap of 5..10 gives 0.5 and 1, stored as 127 and
                // 255.
                const float t0 = (intervals[k * 2] - va[axis]) / (vb[axis] - va[axis]);
                const float t1 = (intervals[k * 2 + 1] - va[axis]) / (vb[axis] - va[axis]);
                // An edge may run against the axis, which swaps the two fractions: from z = 10 to
                // 0 the same overlap gives 0.5 and 0. Ordering them keeps spanMin at or below
                // spanMax.
                AddLink(tile, &polygon, refs[k], uint8_t(j), uint8_t(dir), SpanByte(std::min(t0, t1)), SpanByte(std::max(t0, t1)));
            }
        }
    }
}

// Finds the polygons of target whose edges on the given side, seen from target, lie against the
// edge va-vb. Each match yields a ref and the shared range along the border in world units.
// Matches beyond max are dropped.
int NavMeshTileSet::FindBorderMatches(const float* va, const float* vb, const NavMeshTile* target, int side, NavPolygonRef* refs,
                                      float* intervals, int max) const
{
    const float kBorderTolerance = 0.01f;
    float amin[2], amax[2];
    SlabEndPoints(va, vb, side, amin, amax);
    const float apos = SlabCoordinate(va, side);
    const uint16_t wanted = uint16_t(kNavBorderEdge | side);
    const NavPolygonRef base = RefBaseOfTile(target);
    int count = 0;
    for (int i = 0; i < target->header->polygonCount; ++i)
    {
        const NavMeshPolygon& polygon = target->polygons[i];
        const int vertexCount = polygon.vertexCount;
        for (int j = 0; j < vertexCount; ++j)
        {
            if (polygon.neighbours[j] != wanted)
                continue;
            const float* vc = VertexOf(target, polygon, j);
            const float* vd = VertexOf(target, polygon, (j + 1) % vertexCount);
            // Both edges must lie on the same border line; comparing one vertex of each is enough
            // for edges that follow it.
            if (std::fabs(apos - SlabCoordinate(vc, side)) > kBorderTolerance)
                continue;
            float bmin[2], bmax[2];
            SlabEndPoints(vc, vd, side, bmin, bmax);
            // The climb height gives slack vertically, so that edges an agent can step between
            // still connect.
            if (!SlabsOverlap(amin, amax, bmin, bmax, kBorderTolerance, target->header->agentClimb))
                continue;
            if (count < max)
            {
                refs[count] = base | NavPolygonRef(i);
                // The shared range is the larger minimum to the smaller maximum: 0..10 against
                // 4..16 gives 4..10.
                intervals[count * 2] = std::max(amin[0], bmin[0]);
                intervals[count * 2 + 1] = std::min(amax[0], bmax[0]);
                ++count;
            }
            // One match per polygon is enough, so its remaining edges are not tried.
            break;
        }
    }
    return count;
}

// Snaps this tile's own off-mesh connections to its ground and links them. The end point is
// handled here only if it lies in the same tile; otherwise LinkOffMeshConnectionsAcross does it
// once the other tile is present.
void NavMeshTileSet::AnchorOffMeshConnections(NavMeshTile* tile)
{
    const NavPolygonRef base = RefBaseOfTile(tile);
    for (int i = 0; i < tile->header->offMeshConnectionCount; ++i)
    {
        const NavOffMeshRecord& record = tile->offMeshRecords[i];
        NavMeshPolygon& connection = tile->polygons[record.polygon];
        const float extents[3] = {record.radius, tile->header->agentClimb, record.radius};
        const int ends = record.side == kNavInsideTile ? 2 : 1;
        for (int j = 0; j < ends; ++j)
        {
            const float* point = j == 0 ? record.start : record.end;
            float nearest[3];
            const NavPolygonRef landing = FindNearestTilePolygon(tile, point, extents, nearest);
            // The search box has corners outside the radius: with radius 1, an offset of 0.9 on
            // both axes gives 1.62 > 1 and is refused. The test for 0 must come first, as nearest
            // may then be unwritten.
            if (landing == 0 || NavVDist2DSqr(nearest, point) > record.radius * record.radius)
                continue;
            // Moves the connection's vertex to the ground; the record keeps the original position.
            NavVCopy(&tile->vertices[connection.vertices[j] * 3], nearest);
            // Edge 0 stands for the start and edge 1 for the end, which
            // GetOffMeshConnectionEndpoints relies on.
            AddLink(tile, &connection, landing, uint8_t(j), kNavInsideTile, 0, 0);
            // The ground at the start always leads into the connection. The ground at the end does
            // so only if it is bidirectional, which is what makes the others one-way.
            if (j == 0 || (record.flags & kNavOffMeshBidirectional))
                AddLink(tile, &tile->polygons[PolygonIndexOfRef(landing)], base | record.polygon, kNavOffMeshLinkEdge,
                        kNavInsideTile, 0, 0);
        }
    }
}

// Completes connections stored in target whose end lands in tile. side is where target lies as
// seen from tile, so a fitting record names the opposite side: with side 0 it must be 4.
void NavMeshTileSet::LinkOffMeshConnectionsAcross(NavMeshTile* tile, NavMeshTile* target, int side)
{
    // With side -1 (tiles of one cell) this compares against side 3.
    const uint8_t opposite = uint8_t(NavOppositeSide(side));
    const NavPolygonRef targetBase = RefBaseOfTile(target);
    for (int i = 0; i < target->header->offMeshConnectionCount; ++i)
    {
        const NavOffMeshRecord& record = target->offMeshRecords[i];
        if (record.side != opposite)
            continue;
        const float extents[3] = {record.radius, target->header->agentClimb, record.radius};
        float nearest[3];
        const NavPolygonRef landing = FindNearestTilePolygon(tile, record.end, extents, nearest);
        if (landing == 0 || NavVDist2DSqr(nearest, record.end) > record.radius * record.radius)
            continue;
        NavMeshPolygon& connection = target->polygons[record.polygon];
        NavVCopy(&target->vertices[connection.vertices[1] * 3], nearest);
        AddLink(target, &connection, landing, 1, opposite, 0, 0);
        // This return link belongs to the landing polygon, so it takes a slot from tile, while the
        // link above took one from target.
        if (record.flags & kNavOffMeshBidirectional)
            AddLink(tile, &tile->polygons[PolygonIndexOfRef(landing)], targetBase | record.polygon, kNavOffMeshLinkEdge,
                    uint8_t(side), 0, 0);
    }
}

int NavMeshTileSet::CollectTilePolygons(const NavMeshTile* tile, const float* boxMin, const float* boxMax, NavPolygonRef* refs,
                                        int max) const
{
    return CollectPolygonsInTile(tile, RefBaseOfTile(tile), boxMin, boxMax, nullptr, refs, max);
}

// Splits the polygon into a fan around vertex 0 and keeps the closest point of its triangles; five
// vertices give 0-1-2, 0-2-3 and 0-3-4. With fewer than three vertices the result stays at
// FLT_MAX.
void NavMeshTileSet::NearestPointInTilePolygon(const NavMeshTile* tile, int polygonIndex, const float* point, float* nearest) const
{
    const NavMeshPolygon& polygon = tile->polygons[polygonIndex];
    NavVSet(nearest, FLT_MAX, FLT_MAX, FLT_MAX);
    float best = FLT_MAX;
    for (int j = 2; j < polygon.vertexCount; ++j)
    {
        float candidate[3];
        ClosestPointOnTriangle(point, VertexOf(tile, polygon, 0), VertexOf(tile, polygon, j - 1), VertexOf(tile, polygon, j),
                               candidate);
        const float d = NavVDistSqr(point, candidate);
        if (d < best)
        {
            best = d;
            NavVCopy(nearest, candidate);
        }
    }
}

// Returns 0 and leaves nearest unwritten if no polygon is found in the box. Distance is measured
// in 3D from the centre, and the first candidate wins a tie.
NavPolygonRef NavMeshTileSet::FindNearestTilePolygon(const NavMeshTile* tile, const float* centre, const float* extents,
                                                     float* nearest) const
{
    float lo[3], hi[3];
    NavVSub(lo, centre, extents);
    NavVAdd(hi, centre, extents);
    NavPolygonRef refs[kMaxNearestCandidates];
    const int count = CollectTilePolygons(tile, lo, hi, refs, kMaxNearestCandidates);
    NavPolygonRef best = 0;
    float bestDistance = FLT_MAX;
    for (int i = 0; i < count; ++i)
    {
        float candidate[3];
        NearestPointInTilePolygon(tile, int(PolygonIndexOfRef(refs[i])), centre, candidate);
        const float d = NavVDistSqr(centre, candidate);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = refs[i];
            NavVCopy(nearest, candidate);
        }
    }
    return best;
}
