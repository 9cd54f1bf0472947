#pragma once
// Axis-aligned box as centre and half-size. It contains the points p with
// centre - extent <= p <= centre + extent on every axis.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct Matrix4x4f;

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() {}
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // Boundary included.
    bool Contains(const Vector3f& point) const;
    // Grows the box just enough to hold the point.
    void Encapsulate(const Vector3f& point);
    // Squared distance from the point to the box; 0 inside and on the faces.
    float SqrDistance(const Vector3f& point) const;

    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
    bool operator!=(const AABB& b) const { return !(*this == b); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
    static const char* GetTypeString() { return "AABB"; }

    static const AABB zero;
};

// Closest point of the box to point and its squared distance; a point inside
// is its own closest point at distance 0.
void CalculateClosestPoint(const Vector3f& point, const AABB& aabb, Vector3f& closest, float& sqrDistance);

// The smallest box holding the transformed box. Results may alias the input.
void TransformAABB(const AABB& aabb, const Matrix4x4f& m, AABB& result);
void TransformAABBByPositionRotation(const AABB& aabb, const Vector3f& position, const Quaternionf& rotation,
                                     AABB& result);
// The box expressed in the frame given by position and rotation.
void InverseTransformAABB(const AABB& aabb, const Vector3f& position, const Quaternionf& rotation, AABB& result);
