/*
 * Turns matrices into frustum planes and corners, and plane counts into bit masks of the kind
 * IntersectAABBPlaneBoundsMasked takes.
 */
#include "Runtime/Geometry/Frustum.h"

void FrustumPlanesFromMatrix(const Matrix4x4f& worldToClip, Plane planes[kPlaneFrustumNum])
{
    const Vector4f r0 = worldToClip.GetRow(0);
    const Vector4f r1 = worldToClip.GetRow(1);
    const Vector4f r2 = worldToClip.GetRow(2);
    const Vector4f r3 = worldToClip.GetRow(3);
    // A visible point has -w <= x <= w in clip space. Row 3 plus row 0 gives x + w >= 0, the
    // inward left plane; the order must follow the enum.
    const Vector4f combined[kPlaneFrustumNum] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < kPlaneFrustumNum; ++i)
    {
        planes[i] = Plane(combined[i].x, combined[i].y, combined[i].z, combined[i].w);
        NormalizePlane(planes[i]);
    }
}

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f points[8])
{
    static const Vector3f kClipCorners[8] = {
        Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
        Vector3f(-1, -1, 1),  Vector3f(1, -1, 1),  Vector3f(1, 1, 1),  Vector3f(-1, 1, 1)};
    for (int i = 0; i < 8; ++i)
        clipToWorld.ProjectPoint(kClipCorners[i], points[i]);
}

uint32_t PlaneCountToMask(int count)
{
    if (count == 6)
        return 63;
    uint32_t mask = 0;
    // Stops at 32, since a wider shift is undefined; count 3 gives 7.
    for (int i = 0; i < count && i < 32; ++i)
        mask |= 1u << i;
    return mask;
}
