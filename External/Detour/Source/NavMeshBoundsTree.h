#pragma once
// The polygons of one tile whose bounds overlap a box: through the tile's
// quantised bounds tree when it has one, else by each polygon's vertex bounds.

#include "External/Detour/Include/NavMeshTileSet.h"

class NavAreaFilter;

// Clamps the box to the tile bounds and quantises it: the minimum rounded
// down to even, the maximum up to odd, so the inclusive overlap test is safe.
void QuantiseQueryBox(const NavMeshTileHeader& header, const float* boxMin, const float* boxMax, uint16_t* qmin, uint16_t* qmax);

// References base | polygon index, at most max; off-mesh connections only
// through the tree. With a filter, only polygons it passes.
int CollectPolygonsInTile(const NavMeshTile* tile, NavPolygonRef base, const float* boxMin, const float* boxMax,
                          const NavAreaFilter* filter, NavPolygonRef* refs, int max);
