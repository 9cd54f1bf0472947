#pragma once
// The texture coordinate at a hit on a mesh collider, from the hit
// triangle's barycentric coordinate.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Collider;

// The terrain subsystem's branch: true, with the coordinate of the hit point,
// when the collider is one of its terrain colliders.
typedef bool (*TerrainRaycastTexCoord)(const Collider& collider, const Vector3f& point, Vector2f* texCoord);
void SetTerrainRaycastTexCoord(TerrainRaycastTexCoord branch);

// UV set 0 or 1 (set 1 falls back to set 0 when the mesh has no second set).
// A terrain collider's hit gives its point over the terrain size. (0, 0) for
// other colliders, a collider without a mesh or UVs, and a face
// past the mesh's triangles.
Vector2f CalculateRaycastTexCoord(const Collider* collider, const Vector2f& barycentric, const Vector3f& point,
                                  uint32_t face, int uvSet);
