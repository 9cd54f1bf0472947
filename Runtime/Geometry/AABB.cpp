/*
 * Works on boxes held as a center and half-sizes, mostly axis by axis on a point's offset from the
 * center. The transforms move the center like a point and pass the half-sizes through the absolute
 * values of the matrix, which gives an axis-aligned box around the turned one. The result can
 * therefore be larger than the original, and transforming back does not shrink it again.
 */
#include "Runtime/Geometry/AABB.h"

#include "Runtime/Geometry/BoundsMinMax.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>

const AABB AABB::zero(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

bool AABB::Contains(const Vector3f& point) const
{
    // Points exactly on a face count as inside.
    for (int i = 0; i < 3; ++i)
    {
        if (point[i] < m_Center[i] - m_Extent[i])
            return false;
        if (point[i] > m_Center[i] + m_Extent[i])
            return false;
    }
    return true;
}

void AABB::Encapsulate(const Vector3f& point)
{
    // Growing one side shifts both the center and the half-size, so the work is done on minimum
    // and maximum corners and converted back.
    BoundsMinMax bounds;
    bounds.FromAABB(*this);
    bounds.Encapsulate(point);
    *this = bounds.ToAABB();
}

float AABB::SqrDistance(const Vector3f& point) const
{
    float sqrDistance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float d = point[i] - m_Center[i];
        float e = m_Extent[i];
        // Only the part beyond a face counts: with center 0, half-size 1 and a point at 3, d is 3
        // and the axis adds 4. An axis within the faces adds nothing.
        if (d < -e)
            sqrDistance += (d + e) * (d + e);
        else if (d > e)
            sqrDistance += (d - e) * (d - e);
    }
    return sqrDistance;
}

void CalculateClosestPoint(const Vector3f& point, const AABB& aabb, Vector3f& closest, float& sqrDistance)
{
    Vector3f clamped;
    float total = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float d = point[i] - aabb.m_Center[i];
        float e = aabb.m_Extent[i];
        if (d < -e)
        {
            total += (d + e) * (d + e);
            d = -e;
        }
        else if (d > e)
        {
            total += (d - e) * (d - e);
            d = e;
        }
        clamped[i] = d;
    }

    sqrDistance = total;
    // clamped is relative to the center, hence the addition. A zero total returns the point
    // itself, free of rounding from that sum.
    closest = total != 0.0f ? aabb.m_Center + clamped : point;
}

namespace
{
// Each row yields the farthest reach of any corner along one axis. A 45 degree turn about z takes
// (1, 1, 1) to about (1.41, 1.41, 1).
Vector3f AbsoluteTimes(const Matrix3x3f& m, const Vector3f& v)
{
    Vector3f result;
    for (int row = 0; row < 3; ++row)
        result[row] = std::fabs(m.Get(row, 0)) * v.x + std::fabs(m.Get(row, 1)) * v.y + std::fabs(m.Get(row, 2)) * v.z;
    return result;
}
}

void TransformAABB(const AABB& aabb, const Matrix4x4f& m, AABB& result)
{
    Matrix3x3f rotationScale;
    rotationScale.FromMatrix4x4(m);
    // Computed before result is written, so result may be the same box as aabb.
    Vector3f extent = AbsoluteTimes(rotationScale, aabb.m_Extent);
    result.m_Center = m.MultiplyPoint3(aabb.m_Center);
    result.m_Extent = extent;
}

void TransformAABBByPositionRotation(const AABB& aabb, const Vector3f& position, const Quaternionf& rotation,
                                     AABB& result)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    Vector3f extent = AbsoluteTimes(r, aabb.m_Extent);
    result.m_Center = r.MultiplyVector3(aabb.m_Center) + position;
    result.m_Extent = extent;
}

void InverseTransformAABB(const AABB& aabb, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(Inverse(rotation), r);
    Vector3f extent = AbsoluteTimes(r, aabb.m_Extent);
    // The position comes off before the inverse rotation is applied, the reverse of the order in
    // TransformAABBByPositionRotation.
    result.m_Center = r.MultiplyVector3(aabb.m_Center - position);
    result.m_Extent = extent;
}
