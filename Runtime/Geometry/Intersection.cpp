/*
 * Tests pairs of shapes for overlap. The plane tests reject a shape as soon as one plane has it
 * wholly behind, so a shape outside near a corner, yet behind no single plane, still counts as
 * intersecting. The frustum versions run the same tests over six planes, which must be normalized
 * for spheres because the radius is added to a plane distance.
 */
#include "Runtime/Geometry/Intersection.h"

#include <cmath>
#include <limits>

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBSphere(const AABB& aabb, const Sphere& sphere)
{
    // Strict, so a sphere of radius 0 never intersects, even inside the box: 0 < 0 fails.
    return aabb.SqrDistance(sphere.m_Center) < sphere.m_Radius * sphere.m_Radius;
}

namespace
{
inline bool IsWhollyBehind(const AABB& aabb, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    const Vector3f& e = aabb.m_Extent;
    float s = Dot(n, aabb.m_Center) + plane.distance;
    // Reach of the box from its centre along the normal, so s + r belongs to the corner furthest
    // in front. With s = -3 and r = 2 even that corner is at -1, and the box is behind.
    float r = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
    return s + r < 0.0f;
}
}

bool IntersectAABBPlaneBounds(const AABB& aabb, const Plane* planes, int planeCount)
{
    for (int i = 0; i < planeCount; ++i)
        if (IsWhollyBehind(aabb, planes[i]))
            return false;
    return true;
}

bool IntersectAABBFrustum(const AABB& aabb, const Plane planes[6])
{
    return IntersectAABBPlaneBounds(aabb, planes, 6);
}

bool IntersectAABBPlaneBoundsMasked(const AABB& aabb, const Plane* planes, uint32_t mask)
{
    // Bit 31 is the last; a wider step would wrap to 0 and never pass mask.
    uint32_t bit = 1;
    for (int i = 0; i < 32 && bit <= mask; ++i, bit <<= 1)
        if ((mask & bit) && IsWhollyBehind(aabb, planes[i]))
            return false;
    return true;
}

bool IntersectSpherePlaneBounds(const Vector3f& center, float radius, const Plane* planes, int planeCount)
{
    for (int i = 0; i < planeCount; ++i)
        if (planes[i].GetDistanceToPoint(center) + radius < 0.0f)
            return false;
    return true;
}

bool IntersectSphereFrustum(const Vector3f& center, float radius, const Plane planes[6])
{
    return IntersectSpherePlaneBounds(center, radius, planes, 6);
}

bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* tNear, float* tFar)
{
    float nearT = -std::numeric_limits<float>::infinity();
    float farT = std::numeric_limits<float>::infinity();
    const Vector3f d = aabb.m_Center - ray.m_Origin;
    for (int i = 0; i < 3; ++i)
    {
        // A zero direction component gives infinite slab distances; a NaN
        // (origin exactly on the slab face) fails every comparison and is ignored.
        float inv = 1.0f / ray.m_Direction[i];
        // For direction 2, d 10 and extent 2, t1 is 6 and t2 is 4: the slab is entered at 4 and
        // left at 6. A negative direction swaps their roles.
        float t1 = (d[i] + aabb.m_Extent[i]) * inv;
        float t2 = (d[i] - aabb.m_Extent[i]) * inv;
        if (t1 < t2)
        {
            if (t1 > nearT)
                nearT = t1;
            if (t2 < farT)
                farT = t2;
        }
        else
        {
            if (t2 > nearT)
                nearT = t2;
            if (t1 < farT)
                farT = t1;
        }
        // The slab intervals no longer overlap, or the box ends behind the origin; tNear and tFar
        // stay unwritten on a miss.
        if (nearT > farT || farT < 0.0f)
            return false;
    }
    *tNear = nearT;
    *tFar = farT;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& aabb, float* tNear)
{
    float tFar;
    return IntersectRayAABB(ray, aabb, tNear, &tFar);
}
