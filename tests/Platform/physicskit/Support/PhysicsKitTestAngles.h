#pragma once
// Angles and lengths the kit's joint tests measure poses by.

#include "Platform/physicskit/PhysicsKitTypes.h"

#include <algorithm>
#include <cmath>

const float kPi = 3.14159265f;

inline float Degrees(float radians)
{
    return radians * 180.0f / kPi;
}

// The angle [degrees] the unit x axis turned through under q.
inline float SwingDegrees(const PhysicsKitQuat& q)
{
    const float x = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    return Degrees(std::acos(std::max(-1.0f, std::min(1.0f, x))));
}

// The angle [degrees] of q about x, for a rotation about x alone.
inline float TwistDegrees(const PhysicsKitQuat& q)
{
    return Degrees(2.0f * std::atan2(q.x, q.w));
}

inline float Dot(const PhysicsKitVec3& a, const PhysicsKitVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline float Length(const PhysicsKitVec3& v)
{
    return std::sqrt(Dot(v, v));
}
