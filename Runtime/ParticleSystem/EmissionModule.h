#pragma once
// How many particles a system starts per step: a rate per second of system
// time (or per unit the emitter travels) and up to four bursts at fixed
// times of the cycle. The same count runs on copies of sub-emitters'
// settings and when simulating ahead.

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

// Time per particle (a fraction of the step) and the fractional particle
// carried to the next count.
struct EmissionAccumulator
{
    float timePerParticle = 0.0f;
    float carriedFraction = 0.0f;
};

struct EmissionCount
{
    int total;
    int rateCount;
};

enum EmissionType
{
    kEmissionTime = 0,
    kEmissionDistance = 1,
};

class EmissionModule : public ParticleSystemModule
{
public:
    static const int kMaxBursts = 4;
    PARTICLE_MODULE_NAME(EmissionModule)

    EmissionModule();

    // rate at least 0, burst times in use at least 0, at most 4 bursts.
    void CheckConsistency() override;

    // Particles to start over the cycle interval [t0, t1] (t1 < t0 when the
    // cycle wrapped inside it) lasting dt seconds of a cycle of duration
    // seconds; the accumulator carries the fraction. Counts saturate at
    // INT_MAX.
    EmissionCount EmitCount(EmissionAccumulator& accumulator, const Vector3f& emitterVelocity, float t0, float t1,
                            float dt, float duration) const;
    // Sum of the bursts in use with a <= time < b.
    int BurstsInRange(float a, float b) const;
    int GetBurstCount() const { return m_BurstCount > kMaxBursts ? kMaxBursts : m_BurstCount; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(rate, "rate");
        static const char* const kCountNames[kMaxBursts] = {"cnt0", "cnt1", "cnt2", "cnt3"};
        static const char* const kTimeNames[kMaxBursts] = {"time0", "time1", "time2", "time3"};
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(burstCounts[i], kCountNames[i]);
        for (int i = 0; i < kMaxBursts; ++i)
            transfer.Transfer(burstTimes[i], kTimeNames[i]);
        transfer.Transfer(m_BurstCount, "m_BurstCount");
        transfer.Align();
    }

    int32_t m_Type;
    MinMaxCurve rate;
    float burstTimes[kMaxBursts];
    uint16_t burstCounts[kMaxBursts];
    uint8_t m_BurstCount;
};

// Float to int, saturating; NaN gives 0.
int SaturatingFloatToInt(float value);
