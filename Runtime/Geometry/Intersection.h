#pragma once
// Overlap tests between boxes, spheres, rays and plane sets. Plane sets face
// inwards: a shape is outside only when wholly behind one plane.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"

#include <cstdint>

// Strict: boxes that only touch do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBSphere(const AABB& aabb, const Sphere& sphere);

// A box straddling a plane counts as inside it.
bool IntersectAABBPlaneBounds(const AABB& aabb, const Plane* planes, int planeCount);
bool IntersectAABBFrustum(const AABB& aabb, const Plane planes[6]);
// Only the planes whose bit is set in mask (bit i is plane i).
bool IntersectAABBPlaneBoundsMasked(const AABB& aabb, const Plane* planes, uint32_t mask);

bool IntersectSpherePlaneBounds(const Vector3f& center, float radius, const Plane* planes, int planeCount);
bool IntersectSphereFrustum(const Vector3f& center, float radius, const Plane planes[6]);

// Slab test. On a hit, tNear and tFar bound the part of the ray inside the
// box; a ray starting inside has tNear < 0. Boxes wholly behind the origin miss.
bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* tNear, float* tFar);
bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* tNear);
