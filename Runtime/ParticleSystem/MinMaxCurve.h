#pragma once
// Particle settings that vary: a float (MinMaxCurve) or a colour
// (MinMaxGradient) as a constant, a curve, a random value between two curves
// or between two constants. Modules evaluate them at a time in [0, 1] with a
// random value in [0, 1]. Curves of at most three keys spanning [0, 1] are
// also kept as two cubic polynomials, which are cheaper to evaluate.

#include "Runtime/AnimationCurves/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"

#include <cstdint>

// Two cubic segments, value = ((c0 s + c1) s + c2) s + c3; segment 1 at
// s = t - split for t > split, else segment 0 at s = t.
struct PolynomialCurve
{
    float segments[2][4];
    float splitTime;

    PolynomialCurve();
    // Inline: modules evaluate curves per particle and step.
    float Evaluate(float t) const
    {
        const float* c = segments[0];
        float s = t;
        if (t > splitTime)
        {
            c = segments[1];
            s = t - splitTime;
        }
        return ((c[0] * s + c[1]) * s + c[2]) * s + c[3];
    }
    // At most 3 keys, and with 2 or more the first at 0 and the last at 1
    // (within 1e-4).
    static bool IsCompatible(const AnimationCurve& curve);
    // The curve times factor; false (the polynomial unchanged) when the curve
    // does not qualify.
    bool Build(const AnimationCurve& curve, float factor);
};

enum MinMaxCurveState
{
    kMMCScalar = 0,
    kMMCCurve = 1,
    kMMCTwoCurves = 2,
    kMMCTwoConstants = 3,
};

class MinMaxCurve
{
public:
    // Constant 1; maxCurve constant 1, minCurve constant 0.
    MinMaxCurve();

    float Evaluate(float t, float r) const
    {
        if (minMaxState == kMMCScalar)
            return scalar;
        if (minMaxState == kMMCTwoConstants)
            return EvaluateTwoConstants(r);
        return EvaluateCurve(t, r);
    }
    // Through the keyframe curves (modes 1 and 2; the others are not special).
    float EvaluateSlow(float t, float r) const;
    float EvaluatePolynomial(float t, float r) const
    {
        const float a = maxPolynomial.Evaluate(t);
        // Built from the same keys outside the two-curve modes: one
        // evaluation serves both.
        const float b = polynomialsShared ? a : minPolynomial.Evaluate(t);
        return r * a + (1.0f - r) * b;
    }
    // Evaluate by curve only: the polynomials when there are any.
    float EvaluateCurve(float t, float r) const
    {
        return hasPolynomialForm ? EvaluatePolynomial(t, r) : EvaluateSlow(t, r);
    }
    void BuildPolynomials();
    float EvaluateTwoConstants(float r) const;

    float GetScalar() const { return scalar; }
    // Stored unclamped; the polynomials follow.
    void SetScalar(float value)
    {
        scalar = value;
        BuildPolynomials();
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "MinMaxCurve"; }

    PolynomialCurve maxPolynomial;
    PolynomialCurve minPolynomial;
    float scalar;
    int16_t minMaxState;
    bool hasPolynomialForm;
    // minPolynomial was built from maxCurve, so it equals maxPolynomial.
    bool polynomialsShared;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;
};

template<class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(maxCurve, "maxCurve");
    transfer.Transfer(minCurve, "minCurve");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if (transfer.IsReading())
        BuildPolynomials();
}

enum MinMaxGradientState
{
    kMMGColor = 0,
    kMMGGradient = 1,
    kMMGRandomBetweenTwoColors = 2,
    kMMGRandomBetweenTwoGradients = 3,
};

class MinMaxGradient
{
public:
    // Opaque white, mode 0.
    MinMaxGradient();

    ColorRGBAf Evaluate(float t, float r) const;
    // Each channel clamped to [0, 1], times 255, plus 0.5, truncated.
    ColorRGBA32 Evaluate32(float t, float r) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
    }
    static const char* GetTypeString() { return "MinMaxGradient"; }

    Gradient maxGradient;
    Gradient minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    int16_t minMaxState;
};
