#pragma once
// The base of the particle system's fifteen modules: the enabled switch,
// stored first in every module, and the check that clamps loaded values. A
// module's per-step work is not virtual: the system calls each module type
// at its fixed place in the step.

#include "Runtime/ParticleSystem/ParticleArrays.h"
#include "Runtime/Math/Rand.h"

#include <cmath>
#include <cstring>

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabledByDefault) : enabled(enabledByDefault) {}
    virtual ~ParticleSystemModule() {}

    // After every transfer of the module.
    virtual void CheckConsistency() {}
    // The module's type name, also its stored field name.
    virtual const char* GetName() const = 0;
    // Whether the module's effect depends on the particle's age alone.
    virtual bool IsTimeDriven() const { return false; }

    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

    template<class TransferFunction>
    void TransferEnabled(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled;
};

// Declares the stored name of a module type.
#define PARTICLE_MODULE_NAME(Name)                        \
    static const char* GetTypeString() { return #Name; } \
    const char* GetName() const override { return #Name; }

// The curve time of particle i: its normalised age. A zero lifetime (a
// start curve at or below 0, or a script's particle) would give no number,
// which curves and gradients cannot take; such a particle counts as at the
// end of its life.
inline float NormalizedAge(const ParticleArrays& particles, size_t i)
{
    const float age = (particles.initialLifetime[i] - particles.remainingLifetime[i]) / particles.initialLifetime[i];
    return std::isfinite(age) ? age : 1.0f;
}

// A random value in [0, 1) from the low 23 bits of a draw.
inline float RandomFromLowBits(uint32_t bits)
{
    return float(bits & 0x7fffff) * 1.1920930e-7f;
}

// Three independent random values of particle i, one per axis: its own
// value, then two draws of a generator seeded with that value's bits.
inline void ThreeRandomValues(const ParticleArrays& particles, size_t i, float values[3])
{
    values[0] = particles.randomValue[i];
    uint32_t bits;
    std::memcpy(&bits, &values[0], sizeof(bits));
    Rand random(bits);
    values[1] = RandomFromLowBits(random.Get());
    values[2] = RandomFromLowBits(random.Get());
}
