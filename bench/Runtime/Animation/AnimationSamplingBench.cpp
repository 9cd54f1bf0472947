// Sampling keyed float curves, one frame of N curves per iteration (8 keys
// a second apart, smoothed): `baseline` evaluates the same Hermite segments
// with the segment known in advance; `evaluate` is AnimationCurve::Evaluate
// as time advances by 1/60 s (the cache hits inside a segment); and
// `evaluate_jump` moves to another segment at every call.
#include "Runtime/AnimationCurves/AnimationCurve.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
const int kKeys = 8;
const float kFrame = 1.0f / 60.0f;

std::vector<AnimationCurve> MakeCurves(int count)
{
    std::vector<AnimationCurve> curves(count);
    for (int c = 0; c < count; ++c)
        for (int k = 0; k < kKeys; ++k)
            curves[c].AddKeyAndSmooth(float(k), std::sin(float(c + k)));
    return curves;
}

// Wraps inside the last segment's start so every time has a segment.
float Advance(float t, float step)
{
    t += step;
    return t >= float(kKeys - 1) ? t - float(kKeys - 1) : t;
}

void Baseline(benchmark::State& state, int count)
{
    std::vector<AnimationCurve> curves = MakeCurves(count);
    float t = 0.0f;
    for (auto _ : state)
    {
        const int segment = int(t);
        const float u = t - float(segment);
        float sum = 0.0f;
        for (const AnimationCurve& curve : curves)
        {
            const Keyframe& l = curve.GetKey(segment);
            const Keyframe& r = curve.GetKey(segment + 1);
            sum += HermiteValue(u, l.value, l.outSlope, r.inSlope, r.value);
        }
        benchmark::DoNotOptimize(sum);
        t = Advance(t, kFrame);
    }
}

void Evaluate(benchmark::State& state, int count, float step)
{
    std::vector<AnimationCurve> curves = MakeCurves(count);
    float t = 0.0f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (AnimationCurve& curve : curves)
            sum += curve.Evaluate(t);
        benchmark::DoNotOptimize(sum);
        t = Advance(t, step);
    }
}

const bool g_Registered = [] {
    for (int count : {1000, 10000})
    {
        const std::string scenario = "CurveSampling" + std::to_string(count);
        benchmark::RegisterBenchmark((scenario + "/baseline").c_str(), [count](benchmark::State& s) { Baseline(s, count); });
        benchmark::RegisterBenchmark((scenario + "/evaluate").c_str(),
                                     [count](benchmark::State& s) { Evaluate(s, count, kFrame); });
        // 3.5 s a call crosses to another segment every time.
        benchmark::RegisterBenchmark((scenario + "/evaluate_jump").c_str(),
                                     [count](benchmark::State& s) { Evaluate(s, count, 3.5f); });
    }
    return true;
}();
} // namespace
