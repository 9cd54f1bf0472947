/*
 * Evaluates a curve or gradient for each particle, at its normalized age or at its speed mapped to
 * 0..1, and combines the result with a per-particle array. Colours and sizes are multiplied in
 * place in arrays the caller has filled, while the sheet position is written outright. The
 * rotation modules add to angularSpeed over [first, end), so that term must hold its starting
 * value before they run.
 */
#include "Runtime/ParticleSystem/LifetimeModules.h"

#include "Runtime/AnimationCurves/AnimationCurve.h"
#include "Runtime/ParticleSystem/ModuleLanes.h"

namespace
{
// Each channel's product divided by 255, truncated.
ColorRGBA32 ModulateColor(const ColorRGBA32& a, const ColorRGBA32& b)
{
    // The bytes widen to int, so a product of up to 65025 fits. 255 leaves the other channel
    // unchanged; 128 with 128 gives 16384 / 255 = 64.
    return ColorRGBA32(static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255),
                       static_cast<uint8_t>(a.b * b.b / 255), static_cast<uint8_t>(a.a * b.a / 255));
}

float Speed(const ParticleArrays& particles, size_t i)
{
    return Magnitude(particles.velocity[i] + particles.moduleVelocity[i]);
}
} // namespace

float SpeedToCurveTime(const ParticleArrays& particles, size_t i, const Vector2f& range)
{
    // Needs range.x below range.y, as equal ends would divide by zero. For range 2..6 and speed 5,
    // k is 0.25 and s is 1.25 - 0.5 = 0.75.
    const float k = 1.0f / (range.y - range.x);
    const float s = Speed(particles, i) * k - range.x * k;
    // An overflowed velocity gives no number: time 0.
    return s >= 0.0f ? std::min(s, 1.0f) : 0.0f;
}

void ColorModule::Apply(const ParticleArrays& particles, ColorRGBA32* colors) const
{
    for (size_t i = 0; i < particles.array_size(); ++i)
        colors[i] = ModulateColor(colors[i], gradient.Evaluate32(NormalizedAge(particles, i), particles.randomValue[i]));
}

void ColorBySpeedModule::Apply(const ParticleArrays& particles, ColorRGBA32* colors) const
{
    for (size_t i = 0; i < particles.array_size(); ++i)
    {
        const float s = SpeedToCurveTime(particles, i, range);
        colors[i] = ModulateColor(colors[i], gradient.Evaluate32(s, particles.randomValue[i]));
    }
}

void SizeModule::Apply(const ParticleArrays& particles, float* sizes) const
{
    // EvaluateCurve skips the mode check, so a scalar setting still goes through maxCurve times
    // scalar. A negative value gives size 0 instead of a flipped particle.
    for (size_t i = 0; i < particles.array_size(); ++i)
        sizes[i] *= std::max(curve.EvaluateCurve(NormalizedAge(particles, i), particles.randomValue[i]), 0.0f);
}

void SizeBySpeedModule::Apply(const ParticleArrays& particles, float* sizes) const
{
    for (size_t i = 0; i < particles.array_size(); ++i)
    {
        const float s = SpeedToCurveTime(particles, i, range);
        sizes[i] *= std::max(curve.EvaluateCurve(s, particles.randomValue[i]), 0.0f);
    }
}

void RotationModule::Update(ParticleArrays& particles, size_t first, size_t end) const
{
    size_t i = first;
    // first must not exceed end, since the unsigned difference would wrap. The lanes are set up
    // only when at least one group of four exists.
    if (end - first >= 4)
    {
        const RotationLanes lanes(*this);
        // Stops before a group would cross end: for 0..10 the lanes take 0 to 7 and the loop below
        // takes 8 and 9.
        for (; i + 4 <= end; i += 4)
        {
            float* const spin = particles.angularSpeed.data() + i;
            const FourLanes turn =
                lanes.Spin(NormalizedAges(particles, i), LoadLanes(particles.randomValue.data() + i));
            StoreLanes(spin, LoadLanes(spin) + turn);
        }
    }
    for (; i < end; ++i)
        particles.angularSpeed[i] += curve.EvaluateCurve(NormalizedAge(particles, i), particles.randomValue[i]);
}

void RotationBySpeedModule::Update(ParticleArrays& particles, size_t first, size_t end) const
{
    // Speed includes moduleVelocity as it stands now, so velocity changes made earlier in the step
    // affect the result.
    for (size_t i = first; i < end; ++i)
        particles.angularSpeed[i] += curve.EvaluateCurve(SpeedToCurveTime(particles, i, range), particles.randomValue[i]);
}

void UVModule::Apply(const ParticleArrays& particles, float* positions) const
{
    const bool singleRow = animationType == 1;
    // In floats: stored tile counts may multiply past the int range.
    const float a = singleRow ? float(tilesX) * (1.0f / (float(tilesX) * float(tilesY))) : 1.0f;
    for (size_t i = 0; i < particles.array_size(); ++i)
    {
        const float r = particles.randomValue[i];
        const float v = frameOverTime.Evaluate(NormalizedAge(particles, i), r);
        const float d = Repeat(cycles * v, 1.0f);
        if (!singleRow)
        {
            positions[i] = d;
            continue;
        }
        // With 4 x 2 tiles a is 0.5, the share of the sheet one row covers. rowIndex 1 gives row 1
        // and h 0.5, and d 0.25 then lands at 0.25 * 1 + 0.75 * 0.5 = 0.625, which is frame 5 of
        // 8.
        const float row = randomRow ? std::floor(float(tilesY) * r) : std::floor(float(rowIndex) * a * float(tilesY));
        const float h = a * row;
        positions[i] = d * (h + a) + (1.0f - d) * h;
    }
}
