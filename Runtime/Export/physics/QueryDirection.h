#pragma once
// The direction preparation of the ray, cast and sweep bindings.

#include "Runtime/Math/Vector3.h"

#include <cmath>

// Directions this short (or NaN) find nothing without a query.
const float kMinimumQueryDirectionLength = 0.00001f;

// The direction at unit length; false when it is too short or NaN.
inline bool NormalizeQueryDirection(const Vector3f& direction, Vector3f& normalized)
{
    const float length = Magnitude(direction);
    if (!(length > kMinimumQueryDirectionLength))
        return false;
    normalized = direction / length;
    return true;
}
