#pragma once
// The quantised query box that walks a tile's bounds tree.

#include "External/Recast/Detour/Include/NavMeshTileData.h"

// Clamps the box to the tile bounds and quantises it: the minimum rounded
// down to even, the maximum up to odd, so the inclusive overlap test is safe.
void QuantiseQueryBox(const NavMeshTileHeader& header, const float* boxMin, const float* boxMax, uint16_t* qmin, uint16_t* qmax);
