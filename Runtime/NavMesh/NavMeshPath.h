#pragma once
// The records navigation queries fill for scripts: the hit record, whose
// layout the managed side shares, and the planned path a managed NavMeshPath
// owns.

#include "External/Detour/Include/NavMeshStatus.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct NavMeshHit
{
    Vector3f position;
    // Surface or edge normal, or zero.
    Vector3f normal;
    float distance;
    // Layer mask of the polygon at the point.
    int32_t mask;
    // 0 or 1.
    int32_t hit;
};
static_assert(sizeof(NavMeshHit) == 36, "scripts read the hit record as 36 bytes");

enum NavMeshPathStatus
{
    kNavMeshPathComplete = 0,
    kNavMeshPathPartial = 1,
    kNavMeshPathInvalid = 2,
};

struct NavMeshPath
{
    static const int kMaxPolygons = 256;

    int32_t status = kNavMeshPathInvalid;
    NavPolygonRef polygons[kMaxPolygons];
    int32_t polygonCount = 0;
    // Both snapped onto the mesh.
    Vector3f source;
    Vector3f target;
};
