#pragma once
// Merges identical vertex positions of a 16-bit indexed triangle mesh through
// a spatial hash and rewrites the indices. The collision-mesh builder uses it.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

// Hash of the three floats' bit patterns; 0 and -0 hash alike.
uint32_t VertexHash(const Vector3f& position);

// Positions that compare equal as floats are merged, keeping the first
// one's place. remap receives, per input vertex, its output index. Returns
// false when nothing merged (positions and indices unchanged) or, logged, when
// an index refers past the positions or there are too many positions for
// 16-bit indices.
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                  dynamic_array<uint16_t>& remap);
