/*
 * Computes a triangle's area as half its edges' cross product length.
 */
#pragma once

#include "Runtime/Math/Vector3.h"

inline float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Magnitude(Cross(b - a, c - a)) * 0.5f;
}
