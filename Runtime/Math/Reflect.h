#pragma once
// Mirroring a vector at a plane, for particles bouncing off planes.

#include "Runtime/Math/Vector3.h"

// v mirrored at the plane through the origin with the unit normal n.
inline Vector3f ReflectVector(const Vector3f& v, const Vector3f& n)
{
    return v - 2.0f * Dot(v, n) * n;
}
