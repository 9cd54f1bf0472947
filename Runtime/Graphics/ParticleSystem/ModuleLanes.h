#pragma once
// The motion and rotation modules' work on four particles at a time, their
// curves, constants and space taken once per pass. The modules' own passes
// and the fused step (every module and the integration in one visit of each
// particle) share them.

#include "Runtime/Graphics/ParticleSystem/LifetimeModules.h"
#include "Runtime/Graphics/ParticleSystem/ParticleLanes.h"
#include "Runtime/Graphics/ParticleSystem/VelocityModules.h"

// What ThreeRandomValues gives when a module needs no random values.
struct RandomLanes
{
    FourLanes values[3] = {Broadcast(0.0f), Broadcast(0.0f), Broadcast(0.0f)};
};

class VelocityLanes
{
public:
    VelocityLanes(const VelocityModule& module, bool worldSimulation, const Matrix4x4f& localToWorld)
        : m_X(module.x), m_Y(module.y), m_Z(module.z), m_Random(module.AxesUseRandom())
    {
        m_Transform = SpaceTransform(worldSimulation, module.inWorldSpace, localToWorld, m_Matrix);
    }
    bool UsesRandom() const { return m_Random; }
    // The velocity added to moduleVelocity; r from ThreeRandomLanes when
    // UsesRandom.
    PARTICLE_LANES_INLINE LaneVectors Velocity(const FourLanes& t, const RandomLanes& r) const
    {
        const RandomLanes none;
        const FourLanes* values = m_Random ? r.values : none.values;
        LaneVectors v = {m_X.Evaluate(t, values[0]), m_Y.Evaluate(t, values[1]), m_Z.Evaluate(t, values[2])};
        if (m_Transform)
            v = MultiplyVectors(m_Matrix, v);
        return v;
    }

private:
    LaneCurve m_X, m_Y, m_Z;
    bool m_Random;
    bool m_Transform;
    Matrix4x4f m_Matrix;
};

// Without randomizePerFrame, whose draws come one particle after another.
class ForceLanes
{
public:
    ForceLanes(const ForceModule& module, float dt, bool worldSimulation, const Matrix4x4f& localToWorld)
        : m_X(module.x), m_Y(module.y), m_Z(module.z), m_Random(module.AxesUseRandom()), m_Step(Broadcast(dt))
    {
        m_Transform = SpaceTransform(worldSimulation, module.inWorldSpace, localToWorld, m_Matrix);
    }
    bool UsesRandom() const { return m_Random; }
    // The velocity the force adds in the step.
    PARTICLE_LANES_INLINE LaneVectors Impulse(const FourLanes& t, const RandomLanes& r) const
    {
        const RandomLanes none;
        const FourLanes* values = m_Random ? r.values : none.values;
        LaneVectors f = {m_X.Evaluate(t, values[0]), m_Y.Evaluate(t, values[1]), m_Z.Evaluate(t, values[2])};
        if (m_Transform)
            f = MultiplyVectors(m_Matrix, f);
        return LaneVectors{f.x * m_Step, f.y * m_Step, f.z * m_Step};
    }

private:
    LaneCurve m_X, m_Y, m_Z;
    bool m_Random;
    bool m_Transform;
    FourLanes m_Step;
    Matrix4x4f m_Matrix;
};

// The magnitude clamp; per-axis clamps stay one particle at a time.
class ClampLanes
{
public:
    explicit ClampLanes(const ClampVelocityModule& module)
        : m_Limit(module.magnitude), m_Keep(Broadcast(1.0f - module.dampen))
    {
    }
    // The new velocity: NormalizeSafe(total) * Damp(Magnitude(total), limit,
    // dampen) less the module velocity.
    PARTICLE_LANES_INLINE LaneVectors Clamp(const FourLanes& t, const FourLanes& randomValue,
                                            const LaneVectors& velocity, const LaneVectors& moduleVelocity) const
    {
        const FourLanes limit = m_Limit.EvaluateCurve(t, randomValue);
        const LaneVectors total = velocity + moduleVelocity;
        const FourLanes zero = Broadcast(0.0f);
        const FourLanes length = SquareRoot(total.x * total.x + total.y * total.y + total.z * total.z);
        const FourMasks measurable = length > Broadcast(Vector3f::epsilon);
        const FourLanes size = Select(length < zero, -length, length);
        const FourLanes shrunk = limit + (size - limit) * m_Keep;
        const FourLanes damped = Select(size <= limit, length, Select(length < zero, -shrunk, shrunk));
        const LaneVectors clamped = {Select(measurable, total.x / length, zero) * damped,
                                     Select(measurable, total.y / length, zero) * damped,
                                     Select(measurable, total.z / length, zero) * damped};
        return clamped - moduleVelocity;
    }

private:
    LaneCurve m_Limit;
    FourLanes m_Keep;
};

class RotationLanes
{
public:
    explicit RotationLanes(const RotationModule& module) : m_Curve(module.curve) {}
    // The angular speed added in the step.
    PARTICLE_LANES_INLINE FourLanes Spin(const FourLanes& t, const FourLanes& randomValue) const
    {
        return m_Curve.EvaluateCurve(t, randomValue);
    }

private:
    LaneCurve m_Curve;
};
