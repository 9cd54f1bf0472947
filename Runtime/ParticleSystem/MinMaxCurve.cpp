/*
 * Turns short keyframe curves into cubic polynomials with the scalar already multiplied in, and
 * blends curves, constants or colours by a random value. The polynomials are a copy: after a
 * change to the keys, scalar or minMaxState, BuildPolynomials must run before EvaluateCurve is
 * used, as SetScalar and a reading Transfer do. Gradients keep no such copy and are evaluated
 * directly from their mode.
 */
#include "Runtime/ParticleSystem/MinMaxCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Keys at exactly 0 and 1 keep a constant curve within what IsCompatible accepts.
void SetConstantKeys(AnimationCurve& curve, float value)
{
    const Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.SetKeys(keys, 2);
}

float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

uint8_t ToByte(float channel)
{
    const float clamped = std::min(std::max(channel, 0.0f), 1.0f);
    // Adding a half rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}
} // namespace

PolynomialCurve::PolynomialCurve() : splitTime(1.0f)
{
    std::memset(segments, 0, sizeof(segments));
}

bool PolynomialCurve::IsCompatible(const AnimationCurve& curve)
{
    const int count = curve.GetKeyCount();
    if (count > 3)
        return false;
    if (count < 2)
        return true;
    // PolynomialCurve::Evaluate feeds t straight into segment 0, which is right only when the
    // first key sits at 0. Curves with no key or one key are constant and need no such test.
    return std::fabs(curve.GetKey(0).time) < 1e-4f && std::fabs(curve.GetKey(count - 1).time - 1.0f) < 1e-4f;
}

bool PolynomialCurve::Build(const AnimationCurve& curve, float factor)
{
    if (!IsCompatible(curve))
        return false;
    // Cleared only after the test above, so a refused curve leaves the old polynomial intact.
    std::memset(segments, 0, sizeof(segments));
    splitTime = 1.0f;
    const int count = curve.GetKeyCount();
    if (count == 0)
        return true;
    if (count == 1)
    {
        segments[0][3] = segments[1][3] = curve.GetKey(0).value * factor;
        return true;
    }
    float startTimes[2] = {0.0f, 1.0f};
    for (int i = 0; i < 2; ++i)
    {
        if (i + 1 >= count)
        {
            // With two keys there is no second segment: the first is repeated and the split put at
            // 1, so times up to 1 use segment 0.
            std::memcpy(segments[i], segments[i - 1], sizeof(segments[i]));
            startTimes[i] = 1.0f;
            continue;
        }
        const Keyframe& lhs = curve.GetKey(i);
        const Keyframe& rhs = curve.GetKey(i + 1);
        // The lower bound keeps keys at the same time from dividing by zero below.
        const float dx = std::max(rhs.time - lhs.time, 1e-4f);
        const float dy = rhs.value - lhs.value;
        const float d1 = lhs.outSlope * dx;
        const float d2 = rhs.inSlope * dx;
        // Cubic Hermite form in unscaled time. Keys (0, 0) and (1, 1) with flat slopes give -2, 3,
        // 0, 0, which is 0.5 at s = 0.5.
        segments[i][0] = (d1 + d2 - 2.0f * dy) / (dx * dx * dx);
        segments[i][1] = (3.0f * dy - 2.0f * d1 - d2) / (dx * dx);
        segments[i][2] = lhs.outSlope;
        segments[i][3] = lhs.value;
        startTimes[i] = lhs.time;
    }
    splitTime = startTimes[1];
    // The value is linear in its coefficients, so scaling all four scales the curve.
    for (auto& segment : segments)
        for (float& c : segment)
            c *= factor;
    return true;
}

// hasPolynomialForm starts false, so EvaluateCurve reads the keyframes until BuildPolynomials has
// run.
MinMaxCurve::MinMaxCurve() : scalar(1.0f), minMaxState(kMMCScalar), hasPolynomialForm(false), polynomialsShared(false)
{
    SetConstantKeys(maxCurve, 1.0f);
    SetConstantKeys(minCurve, 0.0f);
    maxPolynomial.Build(maxCurve, 1.0f);
    minPolynomial.Build(minCurve, 1.0f);
}

float MinMaxCurve::EvaluateTwoConstants(float r) const
{
    // r = 1 gives the max constant and r = 0 the min. Scalar 2 with first keys 3 and 1 at r = 0.25
    // gives 1.5 + 1.5 = 3.
    return r * (scalar * FirstKeyValue(maxCurve)) + (1.0f - r) * (scalar * FirstKeyValue(minCurve));
}

float MinMaxCurve::EvaluateSlow(float t, float r) const
{
    const float a = maxCurve.EvaluateWithoutCache(t) * scalar;
    if (minMaxState != kMMCTwoCurves)
        return a;
    return r * a + (1.0f - r) * (minCurve.EvaluateWithoutCache(t) * scalar);
}

void MinMaxCurve::BuildPolynomials()
{
    // Two constants count as two curves here because EvaluateCurve never looks at the mode, and
    // its blend needs minCurve's own values.
    const bool twoCurves = minMaxState == kMMCTwoCurves || minMaxState == kMMCTwoConstants;
    bool ok = maxPolynomial.Build(maxCurve, scalar);
    if (ok)
        ok = minPolynomial.Build(twoCurves ? minCurve : maxCurve, scalar);
    hasPolynomialForm = ok;
    polynomialsShared = ok && !twoCurves;
}

MinMaxGradient::MinMaxGradient()
    : minColor(255, 255, 255, 255), maxColor(255, 255, 255, 255), minMaxState(kMMGColor)
{
}

ColorRGBAf MinMaxGradient::Evaluate(float t, float r) const
{
    ColorRGBAf result;
    switch (minMaxState)
    {
    case kMMGColor:
        result.SetFromBytes(maxColor);
        break;
    case kMMGRandomBetweenTwoColors:
        // The blend weight is a whole number from 0 to 255; r = 0.5 becomes 128.
        result.SetFromBytes(ColorRGBA32::LerpBytes(minColor, maxColor, static_cast<int>(r * 255.0f + 0.5f)));
        break;
    case kMMGGradient:
        result.SetFromBytes(maxGradient.Evaluate(t));
        break;
    // Any other mode value also lands here and blends the two gradients in floats.
    default:
    {
        ColorRGBAf a, b;
        a.SetFromBytes(maxGradient.Evaluate(t));
        b.SetFromBytes(minGradient.Evaluate(t));
        for (int i = 0; i < 4; ++i)
            result[i] = (1.0f - r) * b[i] + r * a[i];
        break;
    }
    }
    return result;
}

ColorRGBA32 MinMaxGradient::Evaluate32(float t, float r) const
{
    // Bytes to floats and back give every byte unchanged.
    if (minMaxState == kMMGColor)
        return maxColor;
    const ColorRGBAf c = Evaluate(t, r);
    return ColorRGBA32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
}
