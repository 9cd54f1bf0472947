/*
 * Finds the polygons of one tile whose bounds meet a box. The box is first brought into the tile's
 * 16-bit grid, then the bounds nodes are walked in one forward pass that jumps over missed
 * subtrees. A tile without nodes has its polygons measured one by one instead. Both ways stop
 * storing at the caller's limit.
 */
#include "External/Detour/Source/NavMeshBoundsTree.h"

#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshPathQuery.h"
#include "Runtime/Math/ScalarMath.h"

#include <algorithm>

namespace
{
uint16_t QuantiseBound(float value)
{
    const int32_t q = FloatToInt32Saturated(value);
    // Clamped before the cast, since a value such as 65536 would wrap to 0 in 16 bits.
    return uint16_t(std::min(std::max(q, 0), 0xffff));
}
} // namespace

void QuantiseQueryBox(const NavMeshTileHeader& header, const float* boxMin, const float* boxMax, uint16_t* qmin, uint16_t* qmax)
{
    const float* tmin = header.boundsMin;
    const float* tmax = header.boundsMax;
    const float factor = header.boundsQuantFactor;
    for (int k = 0; k < 3; ++k)
    {
        const float lo = Clamp(boxMin[k], tmin[k], tmax[k]) - tmin[k];
        const float hi = Clamp(boxMax[k], tmin[k], tmax[k]) - tmin[k];
        qmin[k] = uint16_t(QuantiseBound(factor * lo) & 0xfffe);
        // The added 1 makes up for a fraction lost in conversion: a scaled 7.0 becomes 8 and then
        // 9, so quantising can widen the box.
        qmax[k] = uint16_t(QuantiseBound(factor * hi + 1) | 1);
    }
}

int CollectPolygonsInTile(const NavMeshTile* tile, NavPolygonRef base, const float* boxMin, const float* boxMax,
                          const NavAreaFilter* filter, NavPolygonRef* refs, int max)
{
    int count = 0;
    if (tile->boundsNodes != nullptr)
    {
        uint16_t qmin[3], qmax[3];
        QuantiseQueryBox(*tile->header, boxMin, boxMax, qmin, qmax);
        const int end = tile->header->boundsNodeCount;
        // The step depends on the node, so the loop header has none: at node 3, an index of -5 on
        // a missed box moves on to node 8.
        for (int i = 0; i < end;)
        {
            const NavMeshBoundsNode& node = tile->boundsNodes[i];
            const bool overlap = QuantisedBoxesOverlap(qmin, qmax, node.boundsMin, node.boundsMax);
            const bool leaf = node.index >= 0;
            if (leaf && overlap && count < max && (filter == nullptr || filter->Passes(&tile->polygons[node.index])))
                refs[count++] = base | NavPolygonRef(node.index);
            // A subtree that misses the box is skipped whole.
            if (overlap || leaf)
                ++i;
            else
                i += -node.index;
        }
        return count;
    }
    for (int i = 0; i < tile->header->polygonCount && count < max; ++i)
    {
        const NavMeshPolygon& polygon = tile->polygons[i];
        if (polygon.IsOffMesh() || (filter != nullptr && !filter->Passes(&polygon)))
            continue;
        float lo[3], hi[3];
        // Seeding from the first vertex lets the loop start at 1, and needs a polygon with at
        // least one vertex.
        NavVCopy(lo, &tile->vertices[polygon.vertices[0] * 3]);
        NavVCopy(hi, lo);
        for (int j = 1; j < polygon.vertexCount; ++j)
        {
            NavVMin(lo, &tile->vertices[polygon.vertices[j] * 3]);
            NavVMax(hi, &tile->vertices[polygon.vertices[j] * 3]);
        }
        if (BoxesOverlap(boxMin, boxMax, lo, hi))
            refs[count++] = base | NavPolygonRef(i);
    }
    return count;
}
