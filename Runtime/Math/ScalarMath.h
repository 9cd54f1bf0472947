#pragma once
// Scalar helpers shared by the vector, quaternion and matrix code.

#include <cmath>
#include <cstdint>

const float kPI = 3.14159265358979323846f;
const float kTwoPI = 2.0f * kPI;

// Degrees to radians as x / 360 * 2pi (that order keeps results stable
// across builds).
inline float DegreesToRadians(float degrees)
{
    return degrees / 360.0f * kTwoPI;
}

inline float Rad2Deg(float radians)
{
    return radians * 0.5f / kPI * 360.0f;
}

// floor(value + 0.5) without the library call, which costs a fifth of a
// text layout on targets without a rounding instruction; values from 2^23 up
// are whole already, and NaN stays NaN.
inline float RoundHalfUp(float value)
{
    const float shifted = value + 0.5f;
    if (!(std::fabs(shifted) < 8388608.0f))
        return shifted;
    const float truncated = float(int(shifted));
    return truncated > shifted ? truncated - 1.0f : truncated;
}

inline float InvSqrt(float x)
{
    return 1.0f / std::sqrt(x);
}

// 1 / sqrt(x), except that 0 gives 0 (so a zero vector normalises to zero).
inline float FastInvSqrt(float x)
{
    return x == 0.0f ? x : 1.0f / std::sqrt(x);
}

// Smallest power of two not below n; 0 gives 0 (n - 1 wraps to all ones).
inline uint32_t NextPowerOfTwo(uint32_t n)
{
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

// The nearer of the powers of two around value; a tie takes the larger, and
// 0 gives 0. Values above 2^31 give 0, as NextPowerOfTwo does.
inline uint32_t ClosestPowerOfTwo(uint32_t value)
{
    const uint32_t next = NextPowerOfTwo(value);
    const uint32_t previous = next >> 1;
    return value - previous < next - value ? previous : next;
}

// True for 0 as well.
inline bool IsPowerOfTwo(uint32_t value)
{
    return (value & (value - 1)) == 0;
}

// Truncation toward zero; values outside the 32-bit range saturate (a cast
// of such a float is undefined) and NaN gives 0.
inline int32_t FloatToInt32Saturated(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return (int32_t)value;
}

inline float Clamp(float value, float lo, float hi)
{
    if (value < lo)
        return lo;
    if (value > hi)
        return hi;
    return value;
}

inline float Clamp01(float value)
{
    return Clamp(value, 0.0f, 1.0f);
}

// Hermite blend from a to b: t clamped to [0, 1], weight 3t^2 - 2t^3.
inline float SmoothStep(float a, float b, float t)
{
    t = Clamp01(t);
    const float weight = 3.0f * t * t - 2.0f * t * t * t;
    return a * (1.0f - weight) + b * weight;
}

// Steps current towards target by at most maxDelta without overshooting.
inline float MoveTowards(float current, float target, float maxDelta)
{
    if (target > current)
        return current + std::fmin(maxDelta, target - current);
    return current - std::fmin(maxDelta, current - target);
}
