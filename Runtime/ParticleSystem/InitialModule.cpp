/*
 * Gives new particles their start values and applies gravity at the start of a step. SeedRandom
 * sets the generator that Start draws from, one number per particle, so results depend on the seed
 * and the order of spawning. Update resets the per-step module velocity and so has to run before
 * anything that adds to it. GetGravity supplies the vector for Update in the space the particles
 * live in.
 */
#include "Runtime/ParticleSystem/InitialModule.h"

#include "Runtime/ParticleSystem/ParticleArrays.h"
#include "Runtime/EngineHooks/EngineServices.h"

#include <algorithm>

uint32_t& InitialModuleSeedCounter()
{
    // Incremented before use, so this start value itself is not handed out. The function returns a
    // reference, which lets callers set the counter as well as read it.
    static uint32_t counter = 4919;
    return counter;
}

InitialModule::InitialModule()
    : ParticleSystemModule(true), gravityModifier(0.0f), inheritVelocity(0.0f), maxNumParticles(1000), m_Random(0)
{
}

void InitialModule::CheckConsistency()
{
    // NaN fails the comparison too and is replaced by the bound.
    startLifetime.scalar = startLifetime.scalar > 0.05f ? startLifetime.scalar : 0.05f;
    startLifetime.BuildPolynomials();
    startSize.scalar = startSize.scalar > 0.0f ? startSize.scalar : 0.0f;
    startSize.BuildPolynomials();
}

void InitialModule::SeedRandom(int32_t randomSeed)
{
    uint32_t seed = static_cast<uint32_t>(randomSeed);
    if (randomSeed == 0)
        seed = ++InitialModuleSeedCounter();
    m_Random.SetSeed(seed);
}

void InitialModule::Start(ParticleArrays& particles, float duration, const Matrix4x4f& matrix, size_t first, float t)
{
    const float tn = t / duration;
    // The axis is not normalised, so scale in the matrix carries into the velocity. startSpeed is
    // not applied here.
    const Vector3f direction = matrix.MultiplyVector3(Vector3f(0, 0, 1));
    const Vector3f origin(matrix.Get(0, 3), matrix.Get(1, 3), matrix.Get(2, 3));
    const size_t count = particles.array_size();
    for (size_t i = first; i < count; ++i)
    {
        // One random number drives colour, size, lifetime and rotation, so these vary together
        // within a particle. It is also kept in randomValue.
        const float r = Rand::GetFloatFromInt(m_Random.Get());
        particles.color[i] = startColor.Evaluate32(tn, r);
        particles.size[i] = std::max(startSize.Evaluate(tn, r), 0.0f);
        // Curves can evaluate below zero, hence the floor here in addition to the check on the
        // scalar.
        const float lifetime = std::max(startLifetime.Evaluate(tn, r), 0.0f);
        particles.rotation[i] = startRotation.Evaluate(tn, r);
        particles.position[i] = origin;
        particles.velocity[i] = direction;
        particles.moduleVelocity[i] = Vector3f(0, 0, 0);
        particles.remainingLifetime[i] = lifetime;
        // Both start equal; the initial value stays as the reference for losses given as a share
        // of lifetime, as in CollisionModule::Update.
        particles.initialLifetime[i] = lifetime;
        particles.angularSpeed[i] = 0.0f;
        particles.randomValue[i] = r;
        // These arrays are optional and written only when the system uses them.
        if (particles.usesRotationAxis)
            particles.rotationAxis[i] = Vector3f(0, 0, 1);
        if (particles.usesBirthEmissionRemainder)
            particles.birthEmissionRemainder[i] = 0.0f;
    }
}

void InitialModule::Update(ParticleArrays& particles, size_t first, size_t end, float dt,
                           const Vector3f& gravity) const
{
    const Vector3f step = gravity * dt;
    for (size_t i = first; i < end; ++i)
    {
        particles.moduleVelocity[i] = Vector3f(0, 0, 0);
        // Gravity builds up in the lasting velocity, whereas moduleVelocity starts from zero again
        // each step.
        particles.velocity[i] += step;
        particles.angularSpeed[i] = 0.0f;
    }
}

Vector3f InitialModule::GetGravity(bool localSpace, const Matrix4x4f& localToWorld) const
{
    const EngineServices& services = GetEngineServices();
    const Vector3f world = services.getGravity != nullptr ? services.getGravity() : Vector3f(0, 0, 0);
    const Vector3f g = world * gravityModifier;
    if (!localSpace)
        return g;
    Matrix4x4f worldToLocal;
    Matrix4x4f::InvertAffine(localToWorld, worldToLocal);
    // Transformed as a direction, so the system's position has no effect, but its rotation and
    // scale do.
    return worldToLocal.MultiplyVector3(g);
}
