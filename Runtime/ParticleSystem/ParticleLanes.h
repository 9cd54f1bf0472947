#pragma once
// Four particles at a time for the step's passes: each lane does exactly the
// float operations of the one-particle code, in the same order, so that the
// results are the same bits. Curves without a lane form (keyframes) are
// evaluated lane by lane through MinMaxCurve.

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleArrays.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// The lane helpers are small and sit in every pass's loop; the compiler
// would otherwise keep some as calls passing vectors through memory.
#define PARTICLE_LANES_INLINE inline __attribute__((always_inline))

typedef float FourLanes __attribute__((vector_size(16)));
typedef int32_t FourMasks __attribute__((vector_size(16)));
typedef uint32_t FourWords __attribute__((vector_size(16)));

// Lanes I0..I3 of a then b (4 to 7 are b's), in either compiler's form.
template<int I0, int I1, int I2, int I3, class Lanes>
PARTICLE_LANES_INLINE Lanes Shuffle(const Lanes& a, const Lanes& b)
{
#if defined(__clang__)
    return __builtin_shufflevector(a, b, I0, I1, I2, I3);
#else
    return __builtin_shuffle(a, b, FourMasks{I0, I1, I2, I3});
#endif
}

PARTICLE_LANES_INLINE FourLanes LoadLanes(const float* f)
{
    FourLanes v;
    std::memcpy(&v, f, sizeof(v));
    return v;
}

PARTICLE_LANES_INLINE void StoreLanes(float* f, const FourLanes& v)
{
    std::memcpy(f, &v, sizeof(v));
}

PARTICLE_LANES_INLINE FourLanes Broadcast(float value)
{
    return FourLanes{value, value, value, value};
}

PARTICLE_LANES_INLINE FourLanes Select(const FourMasks& mask, const FourLanes& yes, const FourLanes& no)
{
    return mask ? yes : no;
}

// Whether any lane of a comparison's mask is set.
PARTICLE_LANES_INLINE bool AnyLane(const FourMasks& mask)
{
#if defined(__SSE__)
    return __builtin_ia32_movmskps(FourLanes(mask)) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

// The first set lane of a mask with a lane set.
PARTICLE_LANES_INLINE size_t FirstLane(const FourMasks& mask)
{
    return mask[0] ? 0 : mask[1] ? 1 : mask[2] ? 2 : 3;
}

PARTICLE_LANES_INLINE FourLanes SquareRoot(const FourLanes& v)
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

// Three loads of x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3, shuffled apart.
// Each shuffle takes its low two lanes from its first operand and its high
// two from its second, one instruction on SSE.
PARTICLE_LANES_INLINE LaneVectors LoadVectors(const Vector3f* v)
{
    const float* f = &v->x;
    const FourLanes a = LoadLanes(f), b = LoadLanes(f + 4), c = LoadLanes(f + 8);
    const FourLanes b2c1 = Shuffle<2, 2, 5, 5>(b, c);
    const FourLanes a1b0 = Shuffle<1, 1, 4, 4>(a, b);
    const FourLanes b3c2 = Shuffle<3, 3, 6, 6>(b, c);
    const FourLanes a2b1 = Shuffle<2, 2, 5, 5>(a, b);
    return LaneVectors{Shuffle<0, 3, 4, 6>(a, b2c1),
                       Shuffle<0, 2, 4, 6>(a1b0, b3c2),
                       Shuffle<0, 2, 4, 7>(a2b1, c)};
}

PARTICLE_LANES_INLINE void StoreVectors(Vector3f* v, const LaneVectors& lanes)
{
    const FourLanes &x = lanes.x, &y = lanes.y, &z = lanes.z;
    // Pairs of lanes interleaved, then joined half by half.
    const FourLanes xyLow = Shuffle<0, 4, 1, 5>(x, y);
    const FourLanes zxLow = Shuffle<0, 4, 1, 5>(z, x);
    const FourLanes yzLow = Shuffle<0, 4, 1, 5>(y, z);
    const FourLanes xyHigh = Shuffle<2, 6, 3, 7>(x, y);
    const FourLanes zxHigh = Shuffle<2, 6, 3, 7>(z, x);
    const FourLanes yzHigh = Shuffle<2, 6, 3, 7>(y, z);
    float* f = &v->x;
    StoreLanes(f, Shuffle<0, 1, 4, 7>(xyLow, zxLow));
    StoreLanes(f + 4, Shuffle<2, 3, 4, 5>(yzLow, xyHigh));
    StoreLanes(f + 8, Shuffle<0, 3, 6, 7>(zxHigh, yzHigh));
}

PARTICLE_LANES_INLINE LaneVectors operator+(const LaneVectors& a, const LaneVectors& b)
{
    return LaneVectors{a.x + b.x, a.y + b.y, a.z + b.z};
}

PARTICLE_LANES_INLINE LaneVectors operator-(const LaneVectors& a, const LaneVectors& b)
{
    return LaneVectors{a.x - b.x, a.y - b.y, a.z - b.z};
}

// NormalizedAge of particles i to i + 3.
PARTICLE_LANES_INLINE FourLanes NormalizedAges(const ParticleArrays& particles, size_t i)
{
    const FourLanes initial = LoadLanes(particles.initialLifetime.data() + i);
    const FourLanes age = (initial - LoadLanes(particles.remainingLifetime.data() + i)) / initial;
    // x - x is 0 exactly for finite x.
    return Select(age - age == Broadcast(0.0f), age, Broadcast(1.0f));
}

// RandomFromLowBits of each lane.
PARTICLE_LANES_INLINE FourLanes RandomsFromLowBits(const FourWords& bits)
{
    const FourMasks low = FourMasks(bits & FourWords{0x7fffff, 0x7fffff, 0x7fffff, 0x7fffff});
    return __builtin_convertvector(low, FourLanes) * Broadcast(1.1920930e-7f);
}

// ThreeRandomValues of particles i to i + 3.
PARTICLE_LANES_INLINE void ThreeRandomLanes(const ParticleArrays& particles, size_t i, FourLanes values[3])
{
    values[0] = LoadLanes(particles.randomValue.data() + i);
    FourWords x;
    std::memcpy(&x, &values[0], sizeof(x));
    // Rand::SetSeed, then two Rand::Get.
    const FourWords y = x * 1812433253U + 1U;
    const FourWords z = y * 1812433253U + 1U;
    const FourWords w = z * 1812433253U + 1U;
    FourWords t = x ^ (x << 11);
    const FourWords first = w ^ (w >> 19) ^ t ^ (t >> 8);
    t = y ^ (y << 11);
    const FourWords second = first ^ (first >> 19) ^ t ^ (t >> 8);
    values[1] = RandomsFromLowBits(first);
    values[2] = RandomsFromLowBits(second);
}

// A polynomial's coefficients in lanes, taken once per pass: the passes
// store floats, which the compiler cannot tell from the curve's.
struct LanePolynomial
{
    explicit LanePolynomial(const PolynomialCurve& curve) : split(Broadcast(curve.splitTime))
    {
        for (int k = 0; k < 4; ++k)
        {
            early[k] = Broadcast(curve.segments[0][k]);
            late[k] = Broadcast(curve.segments[1][k]);
        }
        const float* a = curve.segments[0];
        const float* b = curve.segments[1];
        const float value = a[3];
        constant = std::isfinite(curve.splitTime) && std::isfinite(value) && value != 0.0f && b[3] == value;
        for (int k = 0; k < 3; ++k)
            constant = constant && a[k] == 0.0f && b[k] == 0.0f;
    }
    // The same coefficients, bit for bit.
    bool SameAs(const LanePolynomial& other) const
    {
        static_assert(sizeof(early) == 4 * sizeof(FourLanes) && sizeof(late) == 4 * sizeof(FourLanes), "no padding");
        return std::memcmp(&split, &other.split, sizeof(FourLanes)) == 0 &&
               std::memcmp(early, other.early, sizeof(early)) == 0 && std::memcmp(late, other.late, sizeof(late)) == 0;
    }
    // PolynomialCurve::Evaluate of each lane.
    PARTICLE_LANES_INLINE FourLanes Evaluate(const FourLanes& t) const
    {
        // Zero terms of a finite s are zeros, and a zero plus a non-zero
        // constant is the constant.
        if (constant && !AnyLane(t - t != Broadcast(0.0f)))
            return early[3];
        const FourMasks isLate = t > split;
        if (!AnyLane(isLate))
            return ((early[0] * t + early[1]) * t + early[2]) * t + early[3];
        const FourLanes s = Select(isLate, t - split, t);
        FourLanes value = Select(isLate, late[0], early[0]);
        for (int k = 1; k < 4; ++k)
            value = value * s + Select(isLate, late[k], early[k]);
        return value;
    }

    FourLanes split;
    FourLanes early[4];
    FourLanes late[4];
    // Only the last coefficient, non-zero, finite and the same in both
    // segments, over a finite split.
    bool constant;
};

// A MinMaxCurve evaluated four lanes at a time, its mode and constants taken
// once per pass.
class LaneCurve
{
public:
    LaneCurve(const MinMaxCurve& curve)
        : m_Curve(curve), m_Mode(curve.minMaxState), m_Polynomial(curve.hasPolynomialForm),
          m_Shared(curve.polynomialsShared), m_Max(curve.maxPolynomial), m_Min(curve.minPolynomial),
          m_Scalar(Broadcast(curve.scalar)), m_MaxConstant(Broadcast(curve.scalar * FirstKey(curve.maxCurve))),
          m_MinConstant(Broadcast(curve.scalar * FirstKey(curve.minCurve)))
    {
    }
    // MinMaxCurve::EvaluateCurve of each lane.
    PARTICLE_LANES_INLINE FourLanes EvaluateCurve(const FourLanes& t, const FourLanes& r) const
    {
        if (!m_Polynomial)
            return EvaluateSlow(t, r);
        const FourLanes a = m_Max.Evaluate(t);
        const FourLanes b = m_Shared ? a : m_Min.Evaluate(t);
        return r * a + (Broadcast(1.0f) - r) * b;
    }
    // Whether Evaluate goes through the polynomials.
    bool UsesPolynomials() const { return m_Mode != kMMCScalar && m_Mode != kMMCTwoConstants && m_Polynomial; }
    // Whether other evaluates as this curve does at every t and r.
    bool SameAs(const LaneCurve& other) const
    {
        return m_Mode == other.m_Mode && m_Polynomial == other.m_Polynomial && m_Shared == other.m_Shared &&
               m_Max.SameAs(other.m_Max) && m_Min.SameAs(other.m_Min);
    }
    // EvaluateCurve of three curves at t, each with its own random values,
    // the polynomials evaluated once when all three are the same curve.
    static PARTICLE_LANES_INLINE LaneVectors EvaluateAxes(const LaneCurve& x, const LaneCurve& y, const LaneCurve& z,
                                                          bool sameAxes, const FourLanes& t, const FourLanes r[3])
    {
        if (!sameAxes || !x.UsesPolynomials())
            return LaneVectors{x.Evaluate(t, r[0]), y.Evaluate(t, r[1]), z.Evaluate(t, r[2])};
        const FourLanes a = x.m_Max.Evaluate(t);
        const FourLanes b = x.m_Shared ? a : x.m_Min.Evaluate(t);
        const FourLanes one = Broadcast(1.0f);
        return LaneVectors{r[0] * a + (one - r[0]) * b, r[1] * a + (one - r[1]) * b, r[2] * a + (one - r[2]) * b};
    }
    // MinMaxCurve::Evaluate of each lane.
    PARTICLE_LANES_INLINE FourLanes Evaluate(const FourLanes& t, const FourLanes& r) const
    {
        if (m_Mode == kMMCScalar)
            return m_Scalar;
        if (m_Mode == kMMCTwoConstants)
            return r * m_MaxConstant + (Broadcast(1.0f) - r) * m_MinConstant;
        return EvaluateCurve(t, r);
    }

private:
    __attribute__((noinline)) FourLanes EvaluateSlow(const FourLanes& t, const FourLanes& r) const
    {
        return FourLanes{m_Curve.EvaluateSlow(t[0], r[0]), m_Curve.EvaluateSlow(t[1], r[1]),
                         m_Curve.EvaluateSlow(t[2], r[2]), m_Curve.EvaluateSlow(t[3], r[3])};
    }
    static float FirstKey(const AnimationCurve& curve) { return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f; }

    const MinMaxCurve& m_Curve;
    int m_Mode;
    bool m_Polynomial;
    bool m_Shared;
    LanePolynomial m_Max;
    LanePolynomial m_Min;
    FourLanes m_Scalar;
    FourLanes m_MaxConstant;
    FourLanes m_MinConstant;
};

// Matrix4x4f::MultiplyVector3 of each lane.
PARTICLE_LANES_INLINE LaneVectors MultiplyVectors(const Matrix4x4f& m, const LaneVectors& v)
{
    auto row = [&](int k) {
        return Broadcast(m[k]) * v.x + Broadcast(m[k + 4]) * v.y + Broadcast(m[k + 8]) * v.z;
    };
    return LaneVectors{row(0), row(1), row(2)};
}
