#pragma once
// The modules that move particles during their life, before each step's
// integration, in the order velocity, force, clamp velocity. Velocity and
// force may be given in the other space than the system simulates in.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rand.h"

#include <cstdint>

// The rotation taking a module's space to the simulation space; false when
// both agree.
bool SpaceTransform(bool worldSimulation, bool moduleInWorld, const Matrix4x4f& localToWorld, Matrix4x4f& matrix);
// The excess of |value| over limit shrunk by the share dampen.
inline float Damp(float value, float limit, float dampen)
{
    const float magnitude = value < 0.0f ? -value : value;
    if (magnitude <= limit)
        return value;
    const float damped = limit + (magnitude - limit) * (1.0f - dampen);
    return value < 0.0f ? -damped : damped;
}

// The x, y and z curves the three motion modules store first.
struct MinMaxCurveAxes
{
    template<class TransferFunction>
    void TransferAxes(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
    bool AxesArePolynomial() const { return x.hasPolynomialForm && y.hasPolynomialForm && z.hasPolynomialForm; }
    // Constants ignore the random values, which are then not derived.
    bool AxesUseRandom() const
    {
        return x.minMaxState != kMMCScalar || y.minMaxState != kMMCScalar || z.minMaxState != kMMCScalar;
    }
    MinMaxCurve x, y, z;
};

class VelocityModule : public ParticleSystemModule, public MinMaxCurveAxes
{
public:
    PARTICLE_MODULE_NAME(VelocityModule)
    VelocityModule() : ParticleSystemModule(false), inWorldSpace(false) {}
    bool IsTimeDriven() const override { return AxesArePolynomial(); }
    // Adds the curves' velocity to moduleVelocity for this step.
    void Update(ParticleArrays& particles, size_t first, size_t end, bool worldSimulation,
                const Matrix4x4f& localToWorld) const;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        TransferAxes(transfer);
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
    bool inWorldSpace;
};

class ForceModule : public ParticleSystemModule, public MinMaxCurveAxes
{
public:
    PARTICLE_MODULE_NAME(ForceModule)
    ForceModule() : ParticleSystemModule(false), inWorldSpace(false), randomizePerFrame(false), random(0) {}
    bool IsTimeDriven() const override { return AxesArePolynomial() && !randomizePerFrame; }
    // Accelerates velocity; draws from its own generator with
    // randomizePerFrame, so only the system's job may call it.
    void Update(ParticleArrays& particles, size_t first, size_t end, float dt, bool worldSimulation,
                const Matrix4x4f& localToWorld);
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        TransferAxes(transfer);
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
    bool inWorldSpace;
    bool randomizePerFrame;
    Rand random;
};

class ClampVelocityModule : public ParticleSystemModule, public MinMaxCurveAxes
{
public:
    PARTICLE_MODULE_NAME(ClampVelocityModule)
    ClampVelocityModule() : ParticleSystemModule(false), separateAxis(false), dampen(1.0f) {}
    // dampen to [0, 1]; limits not above 0 become 0.
    void CheckConsistency() override;
    // Limits the total velocity per axis or as a whole, in simulation space,
    // writing the result back into the particle's own velocity.
    void Update(ParticleArrays& particles, size_t first, size_t end) const;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        TransferAxes(transfer);
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }
    MinMaxCurve magnitude;
    bool separateAxis;
    float dampen;
};
