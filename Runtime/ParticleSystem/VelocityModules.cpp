/*
 * Changes particle velocities over their life. The velocity module adds its curves to
 * moduleVelocity, the force module accelerates velocity, and the clamp module limits the sum of
 * both but writes only velocity. Each Update covers particles [first, end), taking groups of four
 * through a lanes object and the rest through a scalar loop. Both paths carry the same formula, so
 * a change to one has to be made in the other.
 */
#include "Runtime/ParticleSystem/VelocityModules.h"

#include "Runtime/ParticleSystem/ModuleLanes.h"

#include <algorithm>
#include <cmath>

bool SpaceTransform(bool worldSimulation, bool moduleInWorld, const Matrix4x4f& localToWorld, Matrix4x4f& matrix)
{
    // With equal spaces matrix stays unwritten, so callers may use it only after a true result.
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
    // The index is shared by both loops: for particles 0 to 9 the lanes take 0 to 3 and 4 to 7,
    // and the scalar loop goes on at 8.
    size_t i = first;
    // Started particles come one at a time: no lanes for them.
    if (end - first >= 4)
    {
        const VelocityLanes lanes(*this, worldSimulation, localToWorld);
        for (; i + 4 <= end; i += 4)
        {
            RandomLanes r;
            if (lanes.UsesRandom())
                ThreeRandomLanes(particles, i, r.values);
            Vector3f* moduleVelocity = particles.moduleVelocity.data() + i;
            StoreVectors(moduleVelocity,
                         LoadVectors(moduleVelocity) + lanes.Velocity(NormalizedAges(particles, i), r));
        }
    }
    Matrix4x4f matrix;
    const bool transform = SpaceTransform(worldSimulation, inWorldSpace, localToWorld, matrix);
    const bool random = AxesUseRandom();
    for (; i < end; ++i)
    {
        const float t = NormalizedAge(particles, i);
        float r[3] = {0.0f, 0.0f, 0.0f};
        if (random)
            ThreeRandomValues(particles, i, r);
        // The random values are only derived when some axis uses them; otherwise zeros are passed,
        // which constants ignore.
        Vector3f v(x.Evaluate(t, r[0]), y.Evaluate(t, r[1]), z.Evaluate(t, r[2]));
        if (transform)
            v = matrix.MultiplyVector3(v);
        particles.moduleVelocity[i] += v;
    }
}

void ForceModule::Update(ParticleArrays& particles, size_t first, size_t end, float dt, bool worldSimulation,
                         const Matrix4x4f& localToWorld)
{
    size_t i = first;
    // Per-frame random values come one after another from the module's generator, while the lanes
    // derive theirs from the particles, so that mode stays entirely in the scalar loop.
    if (!randomizePerFrame && end - first >= 4)
    {
        const ForceLanes lanes(*this, worldSimulation, localToWorld);
        const FourLanes step = Broadcast(dt);
        for (; i + 4 <= end; i += 4)
        {
            RandomLanes r;
            if (lanes.UsesRandom())
                ThreeRandomLanes(particles, i, r.values);
            Vector3f* velocity = particles.velocity.data() + i;
            StoreVectors(velocity, LoadVectors(velocity) + lanes.Impulse(NormalizedAges(particles, i), r, step));
        }
    }
    Matrix4x4f matrix;
    const bool transform = SpaceTransform(worldSimulation, inWorldSpace, localToWorld, matrix);
    const bool derived = !randomizePerFrame && AxesUseRandom();
    for (; i < end; ++i)
    {
        const float t = NormalizedAge(particles, i);
        float r[3] = {0.0f, 0.0f, 0.0f};
        if (randomizePerFrame)
        {
            // Three draws per particle, in x, y, z order, even for constant curves. The
            // generator's state therefore depends on how many particles were updated before.
            for (float& value : r)
                value = RandomFromLowBits(random.Get());
        }
        else if (derived)
            ThreeRandomValues(particles, i, r);
        Vector3f f(x.Evaluate(t, r[0]), y.Evaluate(t, r[1]), z.Evaluate(t, r[2]));
        if (transform)
            f = matrix.MultiplyVector3(f);
        // A force is scaled by dt because it accumulates in velocity; the velocity module's curves
        // are velocities already and are added unscaled.
        particles.velocity[i] += dt * f;
    }
}

void ClampVelocityModule::CheckConsistency()
{
    dampen = std::min(std::max(dampen, 0.0f), 1.0f);
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
    {
        // Written as a comparison so that NaN, which fails it, also becomes 0. The polynomials are
        // built afterwards and so see the corrected scalar.
        curve->scalar = curve->scalar > 0.0f ? curve->scalar : 0.0f;
        curve->BuildPolynomials();
    }
}

void ClampVelocityModule::Update(ParticleArrays& particles, size_t first, size_t end) const
{
    size_t i = first;
    // The lanes handle only the limit on the whole length; separate axes take the scalar loop for
    // all particles.
    if (!separateAxis && end - first >= 4)
    {
        const ClampLanes lanes(*this);
        for (; i + 4 <= end; i += 4)
        {
            Vector3f* velocity = particles.velocity.data() + i;
            const FourLanes t = NormalizedAges(particles, i);
            StoreVectors(velocity, lanes.Clamp(t, LoadLanes(particles.randomValue.data() + i), LoadVectors(velocity),
                                               LoadVectors(particles.moduleVelocity.data() + i)));
        }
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
            // Each axis is limited by itself, which can turn the direction. A value of -10 with
            // limit 4 and dampen 0.25 becomes -(4 + 6 * 0.75) = -8.5.
            damped = Vector3f(Damp(total.x, x.Evaluate(t, r[0]), dampen), Damp(total.y, y.Evaluate(t, r[1]), dampen),
                              Damp(total.z, z.Evaluate(t, r[2]), dampen));
        }
        else
        {
            const float limit = magnitude.EvaluateCurve(t, particles.randomValue[i]);
            // Only the length is damped, so the direction of the total velocity is kept.
            damped = NormalizeSafe(total) * Damp(Magnitude(total), limit, dampen);
        }
        // Taking the module velocity off again makes the sum of both equal the damped total. Along
        // one axis, velocity 8 plus module velocity 4 with limit 6 and dampen 1 leaves 6 - 4 = 2.
        particles.velocity[i] = damped - particles.moduleVelocity[i];
    }
}
