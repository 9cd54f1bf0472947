#pragma once
// Axis-aligned box as minimum and maximum corners, for accumulating points.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

struct BoundsMinMax
{
    Vector3f m_Min;
    Vector3f m_Max;

    BoundsMinMax() { Init(); }

    // The empty state: min +infinity, max -infinity, so the first point
    // encapsulated becomes both corners.
    void Init()
    {
        m_Min = Vector3f::infinity;
        m_Max = -Vector3f::infinity;
    }
    // False exactly while both corners still hold the empty state.
    bool IsValid() const { return !(m_Min == Vector3f::infinity && m_Max == -Vector3f::infinity); }

    void Encapsulate(const Vector3f& point)
    {
        m_Min = Min(m_Min, point);
        m_Max = Max(m_Max, point);
    }
    void EncapsulateAABB(const AABB& aabb)
    {
        Encapsulate(aabb.m_Center + aabb.m_Extent);
        Encapsulate(aabb.m_Center - aabb.m_Extent);
    }

    AABB ToAABB() const { return AABB((m_Min + m_Max) * 0.5f, (m_Max - m_Min) * 0.5f); }
    void FromAABB(const AABB& aabb)
    {
        m_Min = aabb.m_Center - aabb.m_Extent;
        m_Max = aabb.m_Center + aabb.m_Extent;
    }
};
