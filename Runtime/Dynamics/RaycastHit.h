#pragma once
// RaycastHit: one hit of a ray or a sweep, laid out as the managed struct
// "RaycastHit" so a list of them copies into a managed array as one block.
// The conversions from the kit's hits live with the queries
// (PhysicsQueries.cpp).

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class Collider;
struct PhysicsKitRaycastHit;
struct PhysicsKitSweepHit;

struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    // The kit's triangle index; meaningful on mesh and terrain shapes.
    uint32_t faceID;
    // From the ray origin or the sweep start.
    float distance;
    // (u, v) inside the triangle; (0, 0) for sweeps.
    Vector2f barycentricCoordinate;
    Collider* collider;
};

static_assert(sizeof(RaycastHit) == 48 && offsetof(RaycastHit, collider) == 40,
              "RaycastHit must match the managed struct's layout");

RaycastHit ConvertRaycastHit(const PhysicsKitRaycastHit& hit);
// distance: the length of the motion swept, which the hit's fraction is of.
RaycastHit ConvertSweepHit(const PhysicsKitSweepHit& hit, float distance);
