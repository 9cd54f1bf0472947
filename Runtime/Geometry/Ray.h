#pragma once

#include "Runtime/Math/Vector3.h"

// Origin and direction; the direction need not be unit length, and hit
// distances are in multiples of it.
struct Ray
{
    Vector3f m_Origin;
    Vector3f m_Direction;

    Ray() {}
    Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}

    Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }
};
