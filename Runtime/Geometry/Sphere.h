/*
 * Sphere as centre and radius; a default-constructed one has radius 0.
 */
#pragma once

#include "Runtime/Math/Vector3.h"

struct Sphere
{
    Vector3f m_Center;
    float m_Radius;

    Sphere() : m_Radius(0.0f) {}
    Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}
};
