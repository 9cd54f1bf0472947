#pragma once
// Plane n . p + d = 0; a point is in front when n . p + d >= 0.

#include "Runtime/Math/Vector3.h"

struct Plane
{
    Vector3f normal;
    float distance;

    Plane() : distance(0.0f) {}
    Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}
    Plane(float a, float b, float c, float d) : normal(a, b, c), distance(d) {}

    // Signed: positive in front.
    float GetDistanceToPoint(const Vector3f& point) const { return Dot(normal, point) + distance; }
    void SetNormalAndPosition(const Vector3f& inNormal, const Vector3f& point)
    {
        normal = inNormal;
        distance = -Dot(inNormal, point);
    }
};

static_assert(sizeof(Plane) == 4 * sizeof(float), "planes are four packed floats");

// Divides normal and distance by the normal's length.
inline void NormalizePlane(Plane& plane)
{
    float length = Magnitude(plane.normal);
    plane.normal /= length;
    plane.distance /= length;
}
