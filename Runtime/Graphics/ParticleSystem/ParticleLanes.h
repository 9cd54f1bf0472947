/*
 * Loads particle fields into four-wide vectors, turns them into ages, random values and curve
 * results, and writes vectors back. A pass takes t from NormalizedAges, fills r with
 * ThreeRandomLanes where its curves need it, and hands both to EvaluateLanes for an axis;
 * MultiplyVectors then takes the result into the other space. Choices that depend on a particle
 * become Select masks, while choices by a curve's state stay ordinary branches, as the four lanes
 * share the curve. Loads and stores touch four whole elements, so a caller must stop when fewer
 * remain.
 */
#pragma once
// Four particles at a time for the step's passes: each lane does exactly the
// float operations of the one-particle code, in the same order, so that the
// results are the same bits. Curves without a lane form (keyframes) are
// evaluated lane by lane through MinMaxCurve.

#include "Runtime/Graphics/ParticleSystem/MinMaxCurve.h"
#include "Runtime/Graphics/ParticleSystem/ParticleArrays.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <cstdint>
#include <cstring>

typedef float FourLanes __attribute__((vector_size(16)));
typedef int32_t FourMasks __attribute__((vector_size(16)));
typedef uint32_t FourWords __attribute__((vector_size(16)));

// Copying with memcpy lets f have any float alignment, as it does when a range starts at an index
// that is no multiple of four.
inline FourLanes LoadLanes(const float* f)
{
    FourLanes v;
    std::memcpy(&v, f, sizeof(v));
    return v;
}

inline void StoreLanes(float* f, const FourLanes& v)
{
    std::memcpy(f, &v, sizeof(v));
}

inline FourLanes Broadcast(float value)
{
    return FourLanes{value, value, value, value};
}

// Both sides are computed before the choice, so a lane that is not taken may hold a NaN or an
// infinity without spoiling the result.
inline FourLanes Select(const FourMasks& mask, const FourLanes& yes, const FourLanes& no)
{
    return mask ? yes : no;
}

inline FourLanes SquareRoot(const FourLanes& v)
{
#if defined(__SSE2__)
    return __builtin_ia32_sqrtps(v);
#else
    return FourLanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// Four particles' vectors, component by component.
struct LaneVectors
{
    FourLanes x, y, z;
};

inline LaneVectors LoadVectors(const Vector3f* v)
{
    const float* f = &v->x;
    // Relies on Vector3f being three packed floats: particle k has its x at f[3 * k], and the last
    // read is f[11].
    return LaneVectors{FourLanes{f[0], f[3], f[6], f[9]}, FourLanes{f[1], f[4], f[7], f[10]},
                       FourLanes{f[2], f[5], f[8], f[11]}};
}

inline void StoreVectors(Vector3f* v, const LaneVectors& lanes)
{
    const FourLanes &x = lanes.x, &y = lanes.y, &z = lanes.z;
    // Twelve floats in memory order: particle 1 starts in the last lane of a and goes on in b.
    const FourLanes a = {x[0], y[0], z[0], x[1]};
    const FourLanes b = {y[1], z[1], x[2], y[2]};
    const FourLanes c = {z[2], x[3], y[3], z[3]};
    float* f = &v->x;
    StoreLanes(f, a);
    StoreLanes(f + 4, b);
    StoreLanes(f + 8, c);
}

inline LaneVectors operator+(const LaneVectors& a, const LaneVectors& b)
{
    return LaneVectors{a.x + b.x, a.y + b.y, a.z + b.z};
}

inline LaneVectors operator-(const LaneVectors& a, const LaneVectors& b)
{
    return LaneVectors{a.x - b.x, a.y - b.y, a.z - b.z};
}

// NormalizedAge of particles i to i + 3.
inline FourLanes NormalizedAges(const ParticleArrays& particles, size_t i)
{
    // An initial lifetime of 4 with 1 remaining gives age 0.75. An initial lifetime of 0 divides
    // to a NaN or an infinity, which the Select turns into age 1.
    const FourLanes initial = LoadLanes(particles.initialLifetime.data() + i);
    const FourLanes age = (initial - LoadLanes(particles.remainingLifetime.data() + i)) / initial;
    // x - x is 0 exactly for finite x.
    return Select(age - age == Broadcast(0.0f), age, Broadcast(1.0f));
}

// RandomFromLowBits of each lane.
inline FourLanes RandomsFromLowBits(const FourWords& bits)
{
    // The mask leaves 23 bits, which stay positive in a signed conversion and fit a float exactly;
    // 0x400000 comes out at about 0.5.
    const FourMasks low = FourMasks(bits & FourWords{0x7fffff, 0x7fffff, 0x7fffff, 0x7fffff});
    return __builtin_convertvector(low, FourLanes) * Broadcast(1.1920930e-7f);
}

// ThreeRandomValues of particles i to i + 3.
inline void ThreeRandomLanes(const ParticleArrays& particles, size_t i, FourLanes values[3])
{
    values[0] = LoadLanes(particles.randomValue.data() + i);
    // The seed is the bit pattern of the stored random value, not its number. A particle therefore
    // gets the same three values in each step while its randomValue is unchanged.
    FourWords x;
    std::memcpy(&x, &values[0], sizeof(x));
    // Rand::SetSeed, then two Rand::Get.
    const FourWords y = x * 1812433253U + 1U;
    const FourWords z = y * 1812433253U + 1U;
    const FourWords w = z * 1812433253U + 1U;
    FourWords t = x ^ (x << 11);
    // x, y, z and w are the generator's state, oldest first. The first draw mixes x with w, the
    // second mixes y with the first draw; z is needed here just to derive w.
    const FourWords first = w ^ (w >> 19) ^ t ^ (t >> 8);
    t = y ^ (y << 11);
    const FourWords second = first ^ (first >> 19) ^ t ^ (t >> 8);
    values[1] = RandomsFromLowBits(first);
    values[2] = RandomsFromLowBits(second);
}

inline FourLanes EvaluateLanes(const PolynomialCurve& curve, const FourLanes& t)
{
    // A lane exactly at splitTime stays in the first segment. With a split at 0.5, t = 0.75 uses
    // the second segment at s = 0.25. Coefficients run from the cubic term down to the constant.
    const FourMasks late = t > Broadcast(curve.splitTime);
    const float* c0 = curve.segments[0];
    const float* c1 = curve.segments[1];
    const FourLanes s = Select(late, t - Broadcast(curve.splitTime), t);
    FourLanes value = Select(late, Broadcast(c1[0]), Broadcast(c0[0]));
    value = value * s + Select(late, Broadcast(c1[1]), Broadcast(c0[1]));
    value = value * s + Select(late, Broadcast(c1[2]), Broadcast(c0[2]));
    return value * s + Select(late, Broadcast(c1[3]), Broadcast(c0[3]));
}

// MinMaxCurve::EvaluateCurve of each lane.
inline FourLanes EvaluateCurveLanes(const MinMaxCurve& curve, const FourLanes& t, const FourLanes& r)
{
    if (!curve.hasPolynomialForm)
        return FourLanes{curve.EvaluateSlow(t[0], r[0]), curve.EvaluateSlow(t[1], r[1]),
                         curve.EvaluateSlow(t[2], r[2]), curve.EvaluateSlow(t[3], r[3])};
    // r = 1 gives the maximum curve, r = 0 the minimum.
    const FourLanes a = EvaluateLanes(curve.maxPolynomial, t);
    const FourLanes b = curve.polynomialsShared ? a : EvaluateLanes(curve.minPolynomial, t);
    return r * a + (Broadcast(1.0f) - r) * b;
}

// MinMaxCurve::Evaluate of each lane.
inline FourLanes EvaluateLanes(const MinMaxCurve& curve, const FourLanes& t, const FourLanes& r)
{
    if (curve.minMaxState == kMMCScalar)
        return Broadcast(curve.scalar);
    if (curve.minMaxState == kMMCTwoConstants)
    {
        // The constants are the curves' first keys, and a curve without keys counts as 0. With
        // scalar 2, keys 1 and 0.5 and r = 0.25, the result is 0.25 * 2 + 0.75 * 1 = 1.25.
        const float a = curve.scalar * (curve.maxCurve.GetKeyCount() > 0 ? curve.maxCurve.GetKey(0).value : 0.0f);
        const float b = curve.scalar * (curve.minCurve.GetKeyCount() > 0 ? curve.minCurve.GetKey(0).value : 0.0f);
        return r * Broadcast(a) + (Broadcast(1.0f) - r) * Broadcast(b);
    }
    return EvaluateCurveLanes(curve, t, r);
}

// Matrix4x4f::MultiplyVector3 of each lane.
inline LaneVectors MultiplyVectors(const Matrix4x4f& m, const LaneVectors& v)
{
    auto row = [&](int k) {
        // Elements 12 to 14 are not read, so a translation in the matrix leaves the vectors alone.
        return Broadcast(m[k]) * v.x + Broadcast(m[k + 4]) * v.y + Broadcast(m[k + 8]) * v.z;
    };
    return LaneVectors{row(0), row(1), row(2)};
}
