// Rays over the surface: the plain wall ray, the wide ray made of offset
// rays, the ray that prices the ground it crosses, and the disc sweep.
#include "External/Detour/Include/NavMeshPathQuery.h"

#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshTileSet.h"
#include "External/Detour/Source/NavSearchNodes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Height is dropped before scaling, so the result has unit length in x/z even when the input
// slopes.
void NormalizeHorizontal(float* v)
{
    v[1] = 0;
    NavVNormalize(v);
}
} // namespace

// Walks from polygon to polygon through the edge where the ray leaves each one. On a wall, t is
// the fraction of the ray travelled and hitPoint and hitNormal are filled; if the ray ends on the
// surface, t is FLT_MAX, the normal is zero and hitPoint is not written. The filter is asked about
// polygons being entered, not about the start polygon.
NavMeshStatus NavMeshPathQuery::CastRay(NavPolygonRef startRef, const float* start, const float* end, const NavAreaFilter* filter,
                                        float* t, float* hitPoint, float* hitNormal, NavPolygonRef* path, int* pathCount,
                                        int maxPath) const
{
    *t = 0;
    if (pathCount != nullptr)
        *pathCount = 0;
    if (startRef == 0 || !m_TileSet->IsRefValid(startRef))
        return kNavFailure | kNavInvalidParam;
    NavVSet(hitNormal, 0, 0, 0);
    NavMeshStatus status = kNavSuccess;
    int count = 0;
    NavPolygonRef currentRef = startRef;
    // A ray enters each polygon once; more steps than polygons mean the links
    // of broken data run in a circle.
    for (int64_t steps = 0; currentRef != 0; ++steps)
    {
        if (steps > m_TileSet->GetPolygonCount())
        {
            status = kNavFailure | kNavInvalidParam;
            break;
        }
        const NavMeshTile* tile;
        const NavMeshPolygon* polygon;
        m_TileSet->ResolveRefUnchecked(currentRef, &tile, &polygon);
        float vertices[kNavMaxPolygonVertices * 3];
        const int vertexCount = GetPolygonVertices(tile, polygon, vertices);
        float tmin, tmax;
        int entryEdge, exitEdge;
        if (!ClipSegmentByPolygon2D(start, end, vertices, vertexCount, &tmin, &tmax, &entryEdge, &exitEdge))
        {
            if (exitEdge != -1)
                break;
            exitEdge = -1;
        }
        *t = std::max(*t, tmax);
        // A null path sets the buffer flag as well, so callers that want no path should test the
        // status for failure only.
        if (path != nullptr && count < maxPath)
            path[count++] = currentRef;
        else
            status |= kNavBufferTooSmall;
        // No exit edge means that the ray ends inside this polygon, so no wall was met.
        if (exitEdge == -1)
        {
            *t = FLT_MAX;
            break;
        }

        NavPolygonRef nextRef = 0;
        for (uint32_t i = polygon->firstLink; i != kNavNullLink; i = tile->links[i].next)
        {
            const NavMeshPolygonLink& link = tile->links[i];
            if (link.edge != exitEdge)
                continue;
            const NavMeshTile* nextTile;
            const NavMeshPolygon* nextPolygon;
            m_TileSet->ResolveRefUnchecked(link.ref, &nextTile, &nextPolygon);
            // Off-mesh connections and polygons the filter rejects are passed over. If no other
            // link fits, their edge acts as a wall.
            if (nextPolygon->IsOffMesh() || !filter->Passes(nextPolygon))
                continue;
            // Such a link covers the whole edge, so where the ray crosses does not matter.
            if (link.side == kNavInsideTile || (link.spanMin == 0 && link.spanMax == 255))
            {
                nextRef = link.ref;
                break;
            }
            const float* left = &vertices[exitEdge * 3];
            const float* right = &vertices[((exitEdge + 1) % vertexCount) * 3];
            // Tile borders on sides 0 and 4 run along z and the others along x, so the crossing is
            // compared on the axis the edge follows. Spans count in 1/255 of the edge: from z = 10
            // to z = 20, a span of 51 to 102 covers 12 to 14, so a ray crossing at 13 passes and
            // one at 15 does not.
            const int axis = (link.side == 0 || link.side == 4) ? 2 : 0;
            float lo = left[axis] + (right[axis] - left[axis]) * (link.spanMin / 255.0f);
            float hi = left[axis] + (right[axis] - left[axis]) * (link.spanMax / 255.0f);
            // The edge may run towards smaller coordinates, which would turn the interval round.
            if (lo > hi)
                std::swap(lo, hi);
            const float at = start[axis] + (end[axis] - start[axis]) * tmax;
            if (at >= lo && at <= hi)
            {
                nextRef = link.ref;
                break;
            }
        }
        if (nextRef == 0)
        {
            const float* a = &vertices[exitEdge * 3];
            const float* b = &vertices[((exitEdge + 1) % vertexCount) * 3];
            // A quarter turn of the edge in x/z, facing into the polygon the ray is leaving.
            NavVSet(hitNormal, b[2] - a[2], 0, -(b[0] - a[0]));
            NavVNormalize(hitNormal);
            NavVLerp(hitPoint, start, end, *t);
            // The height comes from the wall edge, not from the ray, which may run above or below
            // the surface. With ends at heights 1 and 3 and a hit 1 along an edge 4 long, the
            // fraction is 0.25 and the height 1.5.
            float e[3] = {b[0] - a[0], 0, b[2] - a[2]};
            const float length = NavVLen(e);
            const float toHit[3] = {hitPoint[0] - a[0], 0, hitPoint[2] - a[2]};
            hitPoint[1] = a[1] + (b[1] - a[1]) * ((NavVDot(toHit, e) / length) / length);
            break;
        }
        currentRef = nextRef;
    }
    if (pathCount != nullptr)
        *pathCount = count;
    return status;
}

// Casts rays on both sides of the centre line, takes the earliest stop among them, and then casts
// the centre line only to collect the polygons up to that stop. A t of FLT_MAX means that no
// offset ray was stopped. A radius of 0 or less is a plain CastRay.
NavMeshStatus NavMeshPathQuery::CastWideRay(NavPolygonRef startRef, const float* start, const float* end, const NavAreaFilter* filter,
                                            float radius, float* t, float* hitPoint, float* hitNormal, NavPolygonRef* path,
                                            int* pathCount, int maxPath) const
{
    if (radius <= 0)
        return CastRay(startRef, start, end, filter, t, hitPoint, hitNormal, path, pathCount, maxPath);
    // The spacing of the rays comes from the agent radius stored in the first tile, so without
    // that tile nothing can be cast.
    const NavMeshTile* first = m_TileSet->TileInSlot(0);
    if (first == nullptr || first->header == nullptr)
        return kNavFailure;
    const float step = first->header->agentRadius;
    float delta[3];
    NavVSub(delta, end, start);
    const float length = NavVLen(delta);
    float dir[3];
    NavVScale(dir, delta, 1.0f / length);
    float side[3] = {dir[2], 0, -dir[0]};
    NormalizeHorizontal(side);
    // One offset ray per agent radius; a radius of 0 stands for one ray.
    int rays = 1;
    if (step > 0)
    {
        // The quotient is limited before it becomes an int, so a tiny step cannot overflow it.
        // Radius 1 with step 0.4 gives 2 whole steps and a remainder of 0.2, hence 3 rays per
        // side, at 0.4, 0.8 and 1.0; the minimum in the loop holds the last one to the radius.
        const float n = std::floor(radius / step);
        rays = n < 1024 ? int(n) : 1024;
        if (radius - rays * step > 0.001f)
            ++rays;
    }

    float best = FLT_MAX;
    float bestHeight = 0;
    float bestNormal[3] = {0, 0, 0};
    for (int sign = 1; sign >= -1; sign -= 2)
    {
        for (int i = 1; i <= rays; ++i)
        {
            const float offset = step > 0 ? std::min(radius, step * i) : radius;
            float from[3], to[3];
            NavVMad(from, start, side, sign * offset);
            NavVMad(to, end, side, sign * offset);
            // The rays run on past the end by the radius, because the front of the wide shape
            // reaches that far beyond its centre.
            NavVMad(to, to, dir, radius);
            float f, point[3] = {0, 0, 0}, normal[3];
            const NavMeshStatus status = CastRay(startRef, from, to, filter, &f, point, normal, nullptr, nullptr, 0);
            if (NavStatusFailed(status))
                return status;
            // Also covers FLT_MAX, the value for a ray that met no wall.
            if (f >= 1)
                continue;
            // Moves the stop back by the radius, so that the centre halts before the wall. With
            // length 10 and radius 1, a hit at 0.6 becomes 0.5.
            const float fraction = (length * f - radius) / length;
            if (fraction < best)
            {
                best = fraction;
                bestHeight = point[1];
                NavVCopy(bestNormal, normal);
            }
        }
    }

    NavMeshStatus status;
    // The path must end where the wide ray stops, so the centre line is cast only that far and its
    // own hit is dropped. The hit point takes x and z from the centre line and its height from the
    // wall the offset ray met.
    if (best < 1)
    {
        float stop[3];
        NavVLerp(stop, start, end, best);
        float unusedT, unusedPoint[3], unusedNormal[3];
        status = CastRay(startRef, start, stop, filter, &unusedT, unusedPoint, unusedNormal, path, pathCount, maxPath);
        NavVSet(hitPoint, stop[0], bestHeight, stop[2]);
        NavVCopy(hitNormal, bestNormal);
    }
    else
    {
        float unusedT, unusedPoint[3], unusedNormal[3];
        status = CastRay(startRef, start, end, filter, &unusedT, unusedPoint, unusedNormal, path, pathCount, maxPath);
        NavVSet(hitNormal, 0, 0, 0);
    }
    *t = best;
    return status;
}

// Follows the ray in x/z and adds the length inside each polygon times the cost of its area. A t
// of 1 with a zero normal means the end was reached. If the ray is stopped, a mask of 0 points to
// an edge with no neighbour, while a rejected polygon leaves its flags there. An invalid start
// returns before any output is written.
NavMeshStatus NavMeshPathQuery::CastCostRay(NavPolygonRef startRef, const float* start, const float* end, const NavAreaFilter* filter,
                                            float* t, float* hitNormal, uint32_t* hitMask, float* cost) const
{
    if (startRef == 0 || !m_TileSet->IsRefValid(startRef))
        return kNavFailure | kNavInvalidParam;
    *t = 0;
    *cost = 0;
    *hitMask = 0;
    NavVSet(hitNormal, 0, 0, 0);
    float dir[3];
    NavVSub(dir, end, start);
    dir[1] = 0;
    const float length = NavVLen(dir);

    NavPolygonRef currentRef = startRef;
    for (int64_t steps = 0; currentRef != 0; ++steps)
    {
        if (steps > m_TileSet->GetPolygonCount())
            return kNavFailure | kNavInvalidParam; // links in a circle, as in CastRay
        const NavMeshTile* tile;
        const NavMeshPolygon* polygon;
        m_TileSet->ResolveRefUnchecked(currentRef, &tile, &polygon);
        // Unlike CastRay, this tests the start polygon too. The normal is still that of the edge
        // just crossed, and t is the point of entry.
        if (!filter->Passes(polygon))
        {
            *hitMask = polygon->flags;
            break;
        }
        const float entry = *t;
        // These values hold if no exit edge is found: the ray then ends in this polygon and the
        // whole remainder is charged to it.
        float exit = 1;
        float run = length * (1 - entry);
        NavPolygonRef nextRef = 0;
        const int count = polygon->vertexCount;
        for (int j = 0; j < count; ++j)
        {
            const float* p = &tile->vertices[polygon->vertices[j] * 3];
            const float* q = &tile->vertices[polygon->vertices[(j + 1) % count] * 3];
            // The signs tell on which side of the ray each corner lies. Only an edge going from
            // the positive to the negative side is an exit; the edge the ray came in by goes the
            // other way and is skipped. One corner may lie exactly on the ray, so a ray through a
            // corner still finds an exit.
            const float sp = dir[0] * (p[2] - start[2]) - dir[2] * (p[0] - start[0]);
            const float sq = dir[0] * (q[2] - start[2]) - dir[2] * (q[0] - start[0]);
            if (!((sp > 0.0001f && sq <= 0) || (sp >= 0 && sq < -0.0001f)))
                continue;
            const float ex = q[0] - p[0];
            const float ez = q[2] - p[2];
            // The fraction of the ray at which it meets the edge. From the origin along (10, 0),
            // an edge from (4, 1) to (4, -1) gives -8 / -20 = 0.4.
            const float w = ((p[0] - start[0]) * ez - (p[2] - start[2]) * ex) / (dir[0] * ez - dir[2] * ex);
            // The nearest exit wins. On a tie, as at a corner, a later edge replaces the earlier
            // one only if that one led nowhere, so the ray prefers the way that goes on. The
            // negated form also skips a fraction that is not a number.
            if (!(w < exit || (w == exit && nextRef == 0)))
                continue;
            exit = w;
            nextRef = 0;
            for (uint32_t i = polygon->firstLink; i != kNavNullLink; i = tile->links[i].next)
            {
                if (tile->links[i].edge == j)
                {
                    nextRef = tile->links[i].ref;
                    break;
                }
            }
            NavVSet(hitNormal, q[2] - p[2], 0, p[0] - q[0]);
            // With length 10, entry at 0.2 and exit at 0.5, the run is 3; an area cost of 2 then
            // adds 6.
            run = length * (w - entry);
        }
        *cost += run * filter->GetAreaCost(polygon->GetArea());
        // An edge met right at the end may already have written its normal, so it is cleared
        // again.
        if (exit > 0.9999f)
        {
            *t = 1;
            NavVSet(hitNormal, 0, 0, 0);
            return kNavSuccess;
        }
        *t = std::max(exit, 0.0f);
        currentRef = nextRef;
    }
    NavVNormalize(hitNormal);
    return kNavSuccess;
}

// Adds a polygon to the edge search or lowers its key. The key is stored as the total and nothing
// is added along the way, so it stands for the edge alone, not for a route. A closed node is never
// opened again, unlike in the path search.
void NavMeshPathQuery::OfferEdgeNode(NavPolygonRef ref, float key, NavSearchNode* parent, int edge)
{
    NavSearchNode* node = m_MainPool->Find(ref);
    if (node != nullptr)
    {
        if (node->IsClosed() || key >= node->total)
            return;
        node->total = key;
        node->SetParent(m_MainPool->IndexOf(parent));
        node->SetEdge(edge);
        m_OpenList->Reposition(node);
        return;
    }
    // With the pool full, the polygon is left out and the caller is not told.
    node = m_MainPool->Acquire(ref);
    if (node == nullptr)
        return;
    node->cost = 0;
    node->total = key;
    node->SetParent(m_MainPool->IndexOf(parent));
    node->SetEdge(edge);
    node->SetState(kNavNodeOpen);
    m_OpenList->Push(node);
}

// The stored edge number counts in the parent's polygon, not in the node's own. The first node has
// no parent and so no edge, which gives false.
bool NavMeshPathQuery::EdgeSearchEdge(const NavSearchNode* node, float* a, float* b) const
{
    const NavSearchNode* parent = m_MainPool->NodeAt(node->GetParent());
    return parent != nullptr && GetPolygonEdge(parent->ref, node->GetEdge(), a, b);
}

namespace
{
// Reaches DiscContactKey through an untyped pointer, so both sides must agree on this type. It
// only borrows the caller's points and must not outlive the call to SweepDisc.
struct DiscSweep
{
    const float* start;
    const float* end;
    float radius;
};

// Edges the disc starts strictly outside of are never crossed.
bool DiscContactKey(const float* a, const float* b, const void* context, float* key)
{
    const DiscSweep& sweep = *static_cast<const DiscSweep*>(context);
    const float* start = sweep.start;
    if ((start[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (start[2] - a[2]) < 0)
        return false;
    // The key is the time of contact as a fraction of the sweep. Contact at 1 or later lies beyond
    // the end and does not count.
    return DiscContactTime(a, b, start, sweep.end, sweep.radius, key) && *key >= 0 && *key < 1;
}
} // namespace

// Runs the edge search with contact times as keys, so the total of the node it stops at is the
// time of the hit. Without a stop, t stays 1 and hitNormal is not written.
NavMeshStatus NavMeshPathQuery::SweepDisc(NavPolygonRef startRef, const float* start, const float* end, float radius,
                                          const NavAreaFilter* filter, uint32_t* hitMask, float* hitNormal, float* t)
{
    *t = 1;
    if (startRef == 0 || m_MainPool == nullptr || !m_TileSet->IsRefValid(startRef))
        return kNavFailure;
    const DiscSweep sweep = {start, end, radius};
    const NavSearchNode* stop = RunEdgeSearch(startRef, filter, DiscContactKey, &sweep, hitMask);
    if (stop == nullptr)
        return kNavSuccess;
    float a[3], b[3];
    if (!EdgeSearchEdge(stop, a, b))
        return kNavFailure;
    NavVSet(hitNormal, b[2] - a[2], 0, a[0] - b[0]);
    NavVNormalize(hitNormal);
    *t = stop->total;
    return kNavSuccess;
}
