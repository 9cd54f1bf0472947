#pragma once
// The motion and rotation modules' work on four particles at a time, their
// curves, constants and space taken once per pass. The modules' own passes
// and the fused step (every module and the integration in one visit of each
// particle) share them.

#include "Runtime/ParticleSystem/LifetimeModules.h"
#include "Runtime/ParticleSystem/ParticleLanes.h"
#include "Runtime/ParticleSystem/VelocityModules.h"

// What ThreeRandomValues gives when a module needs no random values.
struct RandomLanes
{
    FourLanes values[3] = {Broadcast(0.0f), Broadcast(0.0f), Broadcast(0.0f)};
};

// Three axis curves in the module's space, shared by velocity and force.
class AxisCurveLanes
{
public:
    template<class Module>
    AxisCurveLanes(const Module& module, bool worldSimulation, const Matrix4x4f& localToWorld)
        : m_X(module.x), m_Y(module.y), m_Z(module.z), m_Random(module.AxesUseRandom()),
          m_SameAxes(m_X.SameAs(m_Y) && m_X.SameAs(m_Z))
    {
        m_Transform = SpaceTransform(worldSimulation, module.inWorldSpace, localToWorld, m_Matrix);
    }
    bool UsesRandom() const { return m_Random; }

protected:
    // The curves at t, turned into the simulation's space; r from
    // ThreeRandomLanes when UsesRandom.
    PARTICLE_LANES_INLINE LaneVectors Evaluate(const FourLanes& t, const RandomLanes& r) const
    {
        const RandomLanes none;
        const FourLanes* values = m_Random ? r.values : none.values;
        LaneVectors v = LaneCurve::EvaluateAxes(m_X, m_Y, m_Z, m_SameAxes, t, values);
        if (m_Transform)
            v = MultiplyVectors(m_Matrix, v);
        return v;
    }

private:
    LaneCurve m_X, m_Y, m_Z;
    bool m_Random;
    bool m_SameAxes;
    bool m_Transform;
    Matrix4x4f m_Matrix;
};

class VelocityLanes : public AxisCurveLanes
{
public:
    VelocityLanes(const VelocityModule& module, bool worldSimulation, const Matrix4x4f& localToWorld)
        : AxisCurveLanes(module, worldSimulation, localToWorld)
    {
    }
    // The velocity added to moduleVelocity.
    PARTICLE_LANES_INLINE LaneVectors Velocity(const FourLanes& t, const RandomLanes& r) const { return Evaluate(t, r); }
};

// Without randomizePerFrame, whose draws come one particle after another.
class ForceLanes : public AxisCurveLanes
{
public:
    ForceLanes(const ForceModule& module, bool worldSimulation, const Matrix4x4f& localToWorld)
        : AxisCurveLanes(module, worldSimulation, localToWorld)
    {
    }
    // The velocity the force adds in a step of each lane's length.
    PARTICLE_LANES_INLINE LaneVectors Impulse(const FourLanes& t, const RandomLanes& r, const FourLanes& step) const
    {
        const LaneVectors f = Evaluate(t, r);
        return LaneVectors{f.x * step, f.y * step, f.z * step};
    }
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

// Every motion module's lane form for one pass, and which modules are on.
class MotionLanes
{
public:
    MotionLanes(const RotationModule& rotation, const VelocityModule& velocity, const ForceModule& force,
                const ClampVelocityModule& clamp, bool worldSimulation, const Matrix4x4f& localToWorld)
        : m_Rotate(rotation.enabled), m_Move(velocity.enabled), m_Push(force.enabled), m_Clamp(clamp.enabled),
          m_Rotation(rotation), m_Velocity(velocity, worldSimulation, localToWorld),
          m_Force(force, worldSimulation, localToWorld), m_ClampLanes(clamp),
          m_Random((m_Move && m_Velocity.UsesRandom()) || (m_Push && m_Force.UsesRandom()))
    {
    }
    // Whether every enabled module has a lane form: no rotation by speed,
    // per-frame force draws or per-axis clamp.
    static bool Covers(const RotationBySpeedModule& bySpeed, const ForceModule& force, const ClampVelocityModule& clamp)
    {
        return !bySpeed.enabled && !(force.enabled && force.randomizePerFrame) && !(clamp.enabled && clamp.separateAxis);
    }
    // Whether the step writes module velocities or angular speeds.
    bool WritesTerms() const { return m_Rotate || m_Move; }
    // The initial module's step and then the others in their order, for
    // particles i to i + 3 with steps of each lane's length: the results
    // for the caller to store.
    PARTICLE_LANES_INLINE void PreIntegrate(const ParticleArrays& p, size_t i, const FourLanes& step,
                                            const Vector3f& gravity, LaneVectors& velocity,
                                            LaneVectors& moduleVelocity, FourLanes& spin) const
    {
        const FourLanes t = NormalizedAges(p, i);
        const FourLanes randomValue = LoadLanes(p.randomValue.data() + i);
        RandomLanes r;
        if (m_Random)
            ThreeRandomLanes(p, i, r.values);
        const FourLanes zero = Broadcast(0.0f);
        velocity = LoadVectors(p.velocity.data() + i) +
                   LaneVectors{Broadcast(gravity.x) * step, Broadcast(gravity.y) * step, Broadcast(gravity.z) * step};
        moduleVelocity = LaneVectors{zero, zero, zero};
        spin = zero;
        if (m_Rotate)
            spin = spin + m_Rotation.Spin(t, randomValue);
        if (m_Move)
            moduleVelocity = moduleVelocity + m_Velocity.Velocity(t, r);
        if (m_Push)
            velocity = velocity + m_Force.Impulse(t, r, step);
        if (m_Clamp)
            velocity = m_ClampLanes.Clamp(t, randomValue, velocity, moduleVelocity);
    }

private:
    bool m_Rotate, m_Move, m_Push, m_Clamp;
    RotationLanes m_Rotation;
    VelocityLanes m_Velocity;
    ForceLanes m_Force;
    ClampLanes m_ClampLanes;
    bool m_Random;
};
