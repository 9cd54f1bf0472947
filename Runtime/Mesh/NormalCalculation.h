#pragma once
// Smooth vertex normals from triangles: each vertex gets the normalised sum
// of the face normals (b - a) x (c - a) of the triangles that use it, so
// larger faces weigh more. Vertices no triangle uses keep (0, 0, 0).

#include "Runtime/MeshSkinning/StrideIterator.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

// Overwrites vertexCount normals. indices: three per triangle, each below
// vertexCount.
void CalculateNormals(StrideIterator<Vector3f> positions, const uint32_t* indices, int vertexCount, int triangleCount,
                      StrideIterator<Vector3f> normals);
