/*
 * Turns an emission rate and timed bursts into a whole number of particles for one step. EmitCount
 * integrates the rate over the interval, adds it to the fraction carried in the caller's
 * accumulator, takes out the whole part and then adds the bursts. The module itself is not changed
 * by counting, so the same settings can serve several accumulators.
 */
#include "Runtime/ParticleSystem/EmissionModule.h"

#include <algorithm>
#include <climits>
#include <cmath>

int SaturatingFloatToInt(float value)
{
    if (!(value == value))
        return 0;
    // As a float this constant rounds to 2147483648, so the test catches values the cast could not
    // represent.
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

namespace
{
int SaturatingAdd(int a, int b)
{
    const long long sum = static_cast<long long>(a) + b;
    return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}
} // namespace

EmissionModule::EmissionModule() : ParticleSystemModule(true), m_Type(kEmissionTime), m_BurstCount(0)
{
    for (int i = 0; i < kMaxBursts; ++i)
    {
        burstTimes[i] = 0.0f;
        burstCounts[i] = 30;
    }
}

void EmissionModule::CheckConsistency()
{
    // Written as a comparison so that NaN also becomes 0.
    rate.scalar = rate.scalar > 0.0f ? rate.scalar : 0.0f;
    rate.BuildPolynomials();
    for (int i = 0; i < GetBurstCount(); ++i)
        burstTimes[i] = burstTimes[i] > 0.0f ? burstTimes[i] : 0.0f;
}

int EmissionModule::BurstsInRange(float a, float b) const
{
    int total = 0;
    // The interval is half open, so a burst on the border of two adjoining steps fires once, in
    // the later one.
    for (int i = 0; i < GetBurstCount(); ++i)
        if (burstTimes[i] >= a && burstTimes[i] < b)
            total += burstCounts[i];
    return total;
}

EmissionCount EmissionModule::EmitCount(EmissionAccumulator& accumulator, const Vector3f& emitterVelocity, float t0,
                                        float t1, float dt, float duration) const
{
    // The rate is sampled once, at the interval's end.
    auto rateOver = [&](float t, float length) {
        return std::max(rate.Evaluate(t / duration, 1.0f), 0.0f) * length;
    };
    const float a = std::max(t0, 0.0f);
    const float b = std::max(t1, 0.0f);
    float m;
    // By distance, rate times dt times speed is rate times the length travelled. When the cycle
    // wrapped, the two ends are added: a duration of 5 with t0 = 4.9 and t1 = 0.1 counts 0.1
    // seconds at each end.
    if (m_Type == kEmissionDistance)
        m = rateOver(t1, dt) * Magnitude(emitterVelocity);
    else if (a > b)
        m = rateOver(b, b) + rateOver(duration, duration - a);
    else
        m = rateOver(b, b - a);

    // An m of 4 spaces particles a quarter step apart; the threshold avoids dividing by almost
    // nothing.
    accumulator.timePerParticle = m >= 1e-4f ? 1.0f / m : 1.0f;
    accumulator.carriedFraction += m;
    // A carried 0.6 plus 1.7 makes 2.3: two particles start and 0.3 stays for the next count.
    const float whole = std::floor(accumulator.carriedFraction);
    EmissionCount count;
    count.total = SaturatingFloatToInt(whole);
    accumulator.carriedFraction -= whole;
    count.rateCount = count.total;
    if (m_Type == kEmissionDistance)
        return count;

    float upper = b;
    if (a > b)
    {
        count.total = SaturatingAdd(count.total, BurstsInRange(0.0f, b));
        // Slightly past the end, so that a burst set exactly at duration still fires on the wrap.
        upper = duration + 1e-4f;
    }
    count.total = SaturatingAdd(count.total, BurstsInRange(a, upper));
    return count;
}
