#pragma once
// Conversions between the two forms of a submesh's indices: a triangle list,
// and one triangle strip of 16-bit indices. Strip window i is the triangle
// (v[i], v[i+1], v[i+2]), wound (v[i+1], v[i], v[i+2]) when i is odd; a
// window with two equal indices is degenerate and draws nothing. Everything
// here runs on the calling thread and keeps no state between calls.

#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

// Non-degenerate windows of the strip; 0 for fewer than 3 indices.
int CountTrianglesInStrip(const uint16_t* strip, int count);

// Writes each non-degenerate window as a triangle, in order. out holds
// 3 x CountTrianglesInStrip indices.
void ConvertStripToTriangles(const uint16_t* strip, int count, uint16_t* out);
void ConvertStripToTriangles32(const uint16_t* strip, int count, uint32_t* out);

// Grows triangles by 3 x CountTrianglesInStrip and writes the strip's
// triangles after what it held.
void AppendStripAsTriangles(const uint16_t* strip, int count, dynamic_array<uint32_t>& triangles);

// One strip covering every triangle of the list (indexCount / 3 triangles).
// On success out is replaced by the strip and true is returned. False, with
// out unchanged, for an empty list and for a mesh the strip builder cannot
// walk: an edge shared by three or more triangles, or no memory. Logs nothing.
bool Stripify(const uint32_t* indices, int indexCount, dynamic_array<uint32_t>& out);
