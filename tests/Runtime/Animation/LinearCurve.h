#pragma once
// A straight-line curve for animation tests: two keys whose slopes follow
// the line, so that values in between are exact.

#include "Runtime/AnimationCurves/AnimationCurve.h"

inline AnimationCurve LinearCurve(float t0, float v0, float t1, float v1)
{
    const float slope = (v1 - v0) / (t1 - t0);
    AnimationCurve curve;
    curve.AddKey(Keyframe(t0, v0, slope, slope));
    curve.AddKey(Keyframe(t1, v1, slope, slope));
    return curve;
}
