#pragma once
// View frustums as six inward-facing planes: left, right, bottom, top, near, far.

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

enum
{
    kPlaneFrustumLeft = 0,
    kPlaneFrustumRight,
    kPlaneFrustumBottom,
    kPlaneFrustumTop,
    kPlaneFrustumNear,
    kPlaneFrustumFar,
    kPlaneFrustumNum
};

// Normalized planes of the clip volume of a world-to-clip matrix.
void FrustumPlanesFromMatrix(const Matrix4x4f& worldToClip, Plane planes[kPlaneFrustumNum]);

// The eight corners of the clip cube -1..1 taken back through clipToWorld, in
// the order (-1,-1,-1), (1,-1,-1), (1,1,-1), (-1,1,-1), then the same with z = 1.
// A corner that cannot be projected comes back as the zero vector.
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f points[8]);

// Mask with bit i set for each of the first count planes.
uint32_t PlaneCountToMask(int count);
