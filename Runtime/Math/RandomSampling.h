#pragma once
// Points in shapes drawn from a Rand, each function in a fixed order of
// draws so that a generator state always gives the same result. The particle
// shapes, the legacy emitters and the scripts' Random share them. A "unit
// draw" is Rand::GetFloat: the low 23 bits times the float just above 2^-23,
// so the raw value 0x7FFFFF gives exactly 1.

#include "Runtime/Math/Rand.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>
#include <cstdint>

// [min, max) for min < max, (max, min] for min > max, min with no draw when
// they are equal.
inline int32_t RandomRangeInt(Rand& rand, int32_t min, int32_t max)
{
    if (min == max)
        return min;
    const uint32_t r = rand.Get();
    if (min < max)
        return static_cast<int32_t>(static_cast<uint32_t>(min) +
                                    r % (static_cast<uint32_t>(max) - static_cast<uint32_t>(min)));
    return static_cast<int32_t>(static_cast<uint32_t>(min) -
                                r % (static_cast<uint32_t>(min) - static_cast<uint32_t>(max)));
}

inline Vector2f RandomPointOnUnitCircle(Rand& rand)
{
    const float angle = RandomInRange(rand, 0.0f, 6.2831855f);
    return Vector2f(std::cos(angle), std::sin(angle));
}

// Uniform over the disc's area.
inline Vector2f RandomPointInsideUnitCircle(Rand& rand)
{
    const Vector2f p = RandomPointOnUnitCircle(rand);
    const float v = rand.GetFloat();
    const float scale = std::sqrt(1.0f - v);
    return Vector2f(p.x * scale, p.y * scale);
}

// Uniform height and azimuth: uniform over the surface.
inline Vector3f RandomPointOnUnitSphere(Rand& rand)
{
    const float u = rand.GetFloat();
    const float z = 1.0f - u - u;
    const float angle = RandomInRange(rand, 0.0f, 6.2831855f);
    const float r = std::sqrt(1.0f - z * z);
    return Vector3f(r * std::cos(angle), r * std::sin(angle), z);
}

// Uniform over the ball's volume.
inline Vector3f RandomPointInsideUnitSphere(Rand& rand)
{
    const Vector3f p = RandomPointOnUnitSphere(rand);
    const float w = rand.GetFloat();
    return p * std::pow(w, 0.33333334f);
}

// Weights of a point uniform over a triangle; they sum to 1.
inline Vector3f RandomBarycentric(Rand& rand)
{
    float a = rand.GetFloat();
    float b = rand.GetFloat();
    if (a + b > 1.0f)
    {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    return Vector3f(a, b, 1.0f - a - b);
}

// Weights of a point on one of the three edges, each edge equally likely:
// the corner opposite the edge gives its weight half to each other corner.
inline Vector3f RandomBarycentricOnEdge(Rand& rand)
{
    const Vector3f w = RandomBarycentric(rand);
    switch (RandomRangeInt(rand, 0, 3))
    {
    case 0:
        return Vector3f(0.0f, w.y + w.x * 0.5f, w.z + w.x * 0.5f);
    case 1:
        return Vector3f(w.x + w.y * 0.5f, 0.0f, w.z + w.y * 0.5f);
    default:
        return Vector3f(w.x + w.z * 0.5f, w.y + w.z * 0.5f, 0.0f);
    }
}
