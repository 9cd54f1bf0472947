/*
 * Applies the velocity, force and speed limit modules to a range of particles, in groups of four
 * and then singly for the rest. Velocity adds to moduleVelocity and force adds to velocity, so a
 * second call in the same step would add again. The limit works on the sum of the two and writes
 * its result back to velocity, so it has to run after both to see their effect. The lane and the
 * single loops carry out the same formula; a change to one needs the same change in the other.
 */
#include "Runtime/Graphics/ParticleSystem/VelocityModules.h"

#include "Runtime/Graphics/ParticleSystem/ParticleLanes.h"

#include <algorithm>
#include <cmath>

// Returns false when curves and simulation share a space; matrix is then left unset and must not
// be read. World simulation with a local module takes localToWorld, and local simulation with a
// world module takes its inverse.
bool SpaceTransform(bool worldSimulation, bool moduleInWorld, const Matrix4x4f& localToWorld, Matrix4x4f& matrix)
{
    if (worldSimulation == moduleInWorld)
        return false;
    if (worldSimulation)
        matrix = localToWorld;
    else
        Matrix4x4f::InvertAffine(localToWorld, matrix);
    return true;
}

void VelocityModule::Update(ParticleArrays& particles, size_t first, size_t end, bool worldSimulation,
                            const Matrix4x4f& localToWorld) const
{
    Matrix4x4f matrix;
    const bool transform = SpaceTransform(worldSimulation, inWorldSpace, localToWorld, matrix);
    const bool random = AxesUseRandom();
    size_t i = first;
    // Groups of four while they fit: for particles 0 to 5 the lanes take 0 to 3 and the loop below
    // takes 4 and 5.
    for (; i + 4 <= end; i += 4)
    {
        const FourLanes t = NormalizedAges(particles, i);
        FourLanes r[3] = {Broadcast(0.0f), Broadcast(0.0f), Broadcast(0.0f)};
        if (random)
            ThreeRandomLanes(particles, i, r);
        LaneVectors v = {EvaluateLanes(x, t, r[0]), EvaluateLanes(y, t, r[1]), EvaluateLanes(z, t, r[2])};
        if (transform)
            v = MultiplyVectors(matrix, v);
        Vector3f* moduleVelocity = particles.moduleVelocity.data() + i;
        StoreVectors(moduleVelocity, LoadVectors(moduleVelocity) + v);
    }
    for (; i < end; ++i)
    {
        const float t = NormalizedAge(particles, i);
        float r[3] = {0.0f, 0.0f, 0.0f};
        if (random)
            ThreeRandomValues(particles, i, r);
        Vector3f v(x.Evaluate(t, r[0]), y.Evaluate(t, r[1]), z.Evaluate(t, r[2]));
        if (transform)
            v = matrix.MultiplyVector3(v);
        particles.moduleVelocity[i] += v;
    }
}

void ForceModule::Update(ParticleArrays& particles, size_t first, size_t end, float dt, bool worldSimulation,
                         const Matrix4x4f& localToWorld)
{
    Matrix4x4f matrix;
    const bool transform = SpaceTransform(worldSimulation, inWorldSpace, localToWorld, matrix);
    // These values come from the particle's own randomValue and stay the same from step to step,
    // unlike the per-frame draws, which advance the module's generator.
    const bool derived = !randomizePerFrame && AxesUseRandom();
    size_t i = first;
    // Per-frame draws come one particle after the other.
    for (; !randomizePerFrame && i + 4 <= end; i += 4)
    {
        const FourLanes t = NormalizedAges(particles, i);
        FourLanes r[3] = {Broadcast(0.0f), Broadcast(0.0f), Broadcast(0.0f)};
        if (derived)
            ThreeRandomLanes(particles, i, r);
        LaneVectors f = {EvaluateLanes(x, t, r[0]), EvaluateLanes(y, t, r[1]), EvaluateLanes(z, t, r[2])};
        if (transform)
            f = MultiplyVectors(matrix, f);
        const FourLanes step = Broadcast(dt);
        Vector3f* velocity = particles.velocity.data() + i;
        StoreVectors(velocity, LoadVectors(velocity) + LaneVectors{f.x * step, f.y * step, f.z * step});
    }
    for (; i < end; ++i)
    {
        const float t = NormalizedAge(particles, i);
        float r[3] = {0.0f, 0.0f, 0.0f};
        if (randomizePerFrame)
        {
            // Three draws per particle in x, y, z order, even when a curve ignores its value, so
            // the sequence does not depend on the curves' states.
            for (float& value : r)
                value = RandomFromLowBits(random.Get());
        }
        else if (derived)
            ThreeRandomValues(particles, i, r);
        Vector3f f(x.Evaluate(t, r[0]), y.Evaluate(t, r[1]), z.Evaluate(t, r[2]));
        if (transform)
            f = matrix.MultiplyVector3(f);
        // The curve value acts as an acceleration: 10 over a dt of 0.02 adds 0.2 to the velocity.
        particles.velocity[i] += dt * f;
    }
}

void ClampVelocityModule::CheckConsistency()
{
    dampen = std::min(std::max(dampen, 0.0f), 1.0f);
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
    {
        // Written as a comparison, this also turns a NaN scalar into 0. The polynomials are
        // evaluated without a further multiplication by scalar, so they are rebuilt after it has
        // changed.
        curve->scalar = curve->scalar > 0.0f ? curve->scalar : 0.0f;
        curve->BuildPolynomials();
    }
}

// Limits velocity plus moduleVelocity, then takes moduleVelocity off again so that it is not
// counted twice. With 8 and 4 along x, a limit of 10 and dampen 0.5, the total 12 shrinks to 11
// and velocity becomes 7. No dt enters, so the effect depends on how often this is called.
void ClampVelocityModule::Update(ParticleArrays& particles, size_t first, size_t end) const
{
    size_t i = first;
    for (; !separateAxis && i + 4 <= end; i += 4)
    {
        const FourLanes t = NormalizedAges(particles, i);
        const FourLanes limit = EvaluateCurveLanes(magnitude, t, LoadLanes(particles.randomValue.data() + i));
        Vector3f* velocity = particles.velocity.data() + i;
        const LaneVectors module = LoadVectors(particles.moduleVelocity.data() + i);
        const LaneVectors total = LoadVectors(velocity) + module;
        // NormalizeSafe(total) * Damp(Magnitude(total), limit, dampen).
        const FourLanes length = SquareRoot(total.x * total.x + total.y * total.y + total.z * total.z);
        // Particles almost at rest would divide by a length near 0; their lanes take zero instead.
        const FourMasks measurable = length > Broadcast(Vector3f::epsilon);
        const FourLanes size = Select(length < Broadcast(0.0f), -length, length);
        // Keeps 1 - dampen of the excess over the limit: dampen 1 cuts to the limit, dampen 0
        // changes nothing.
        const FourLanes shrunk = limit + (size - limit) * Broadcast(1.0f - dampen);
        const FourLanes damped =
            Select(size <= limit, length, Select(length < Broadcast(0.0f), -shrunk, shrunk));
        const LaneVectors clamped = {Select(measurable, total.x / length, Broadcast(0.0f)) * damped,
                                     Select(measurable, total.y / length, Broadcast(0.0f)) * damped,
                                     Select(measurable, total.z / length, Broadcast(0.0f)) * damped};
        StoreVectors(velocity, clamped - module);
    }
    for (; i < end; ++i)
    {
        const float t = NormalizedAge(particles, i);
        const Vector3f total = particles.velocity[i] + particles.moduleVelocity[i];
        Vector3f damped;
        if (separateAxis)
        {
            float r[3] = {0.0f, 0.0f, 0.0f};
            if (AxesUseRandom())
                ThreeRandomValues(particles, i, r);
            // Each axis has its own limit here, so the direction of the total can change, while
            // the magnitude form keeps it.
            damped = Vector3f(Damp(total.x, x.Evaluate(t, r[0]), dampen), Damp(total.y, y.Evaluate(t, r[1]), dampen),
                              Damp(total.z, z.Evaluate(t, r[2]), dampen));
        }
        else
        {
            const float limit = magnitude.EvaluateCurve(t, particles.randomValue[i]);
            damped = NormalizeSafe(total) * Damp(Magnitude(total), limit, dampen);
        }
        particles.velocity[i] = damped - particles.moduleVelocity[i];
    }
}
