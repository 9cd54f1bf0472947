#pragma once
// The index strips of a terrain patch's 17 x 17 vertices (vertex 17 * x + y),
// one per edge mask. A set mask bit means that side uses every border vertex;
// a clear one that its neighbour is one level coarser, so that side skips the
// odd border vertices and no crack opens. Bits: 1 the x = 0 side, 2 x = 16,
// 4 y = 16, 8 y = 0. Built on first use and kept for the run. Main thread.

#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

namespace PatchStripCache
{
// The strip of mask & 15 and its index count. When the stripifier cannot
// make a single strip of the mask's triangles the entry keeps the triangle
// list instead and isStrip says false (an empty strip would hide the patch).
const uint16_t* GetStrip(int mask, int* count, bool* isStrip = nullptr);

// The triangle list of mask & 15: 480 + 8 x (set bits) triangles, one winding.
void BuildTriangleList(int mask, dynamic_array<uint32_t>& triangles);
} // namespace PatchStripCache
