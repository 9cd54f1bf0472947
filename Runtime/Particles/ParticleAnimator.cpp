/*
 * Steps an emitter's particles through one frame and destroys the game object once an armed effect
 * has run out. Update first decides whether there is anything to simulate, then empties the
 * bounds, and Animate ages, recolours and moves the particles and rebuilds those bounds from the
 * survivors. Factors shared by the whole step are worked out once before the loop. The array and
 * the info record belong to the calling emitter, which must fill in the info's sizes, energy and
 * space flag beforehand.
 */
#include "Runtime/Particles/ParticleAnimator.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(ParticleAnimator, &ParticleAnimator::InitializeClass, &ParticleAnimator::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)

Rand& ParticleAnimator::GetAnimatorRandom()
{
    static Rand rand(2);
    return rand;
}

void ParticleAnimator::InitializeClass()
{
    RegisterLevelReseededGenerator(kParticleAnimatorRandom, &GetAnimatorRandom());
}

void ParticleAnimator::CleanupClass()
{
    RegisterLevelReseededGenerator(kParticleAnimatorRandom, nullptr);
}

ParticleAnimator::ParticleAnimator(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_DoesAnimateColor(true), m_WorldRotationAxis(0, 0, 0), m_LocalRotationAxis(0, 0, 0),
      m_SizeGrow(0.0f), m_RndForce(0, 0, 0), m_Force(0, 0, 0), m_Damping(1.0f), m_StopSimulation(false),
      m_Autodestruct(kAutodestructOff)
{
    m_ColorAnimation[0] = ColorRGBA32(255, 255, 255, 10);
    m_ColorAnimation[1] = ColorRGBA32(255, 255, 255, 180);
    m_ColorAnimation[2] = ColorRGBA32(255, 255, 255, 255);
    m_ColorAnimation[3] = ColorRGBA32(255, 255, 255, 180);
    m_ColorAnimation[4] = ColorRGBA32(255, 255, 255, 10);
}

ParticleAnimator::~ParticleAnimator()
{
}

void ParticleAnimator::GetColorAnimation(ColorRGBAf* out) const
{
    for (int i = 0; i < kColorKeys; ++i)
        out[i].SetFromBytes(m_ColorAnimation[i]);
}

void ParticleAnimator::SetColorAnimation(const ColorRGBAf* colors)
{
    for (int i = 0; i < kColorKeys; ++i)
        m_ColorAnimation[i] = ColorRGBA32(colors[i]);
}

bool ParticleAnimator::WillAutodestruct(const ParticleEmitterInfo& info) const
{
    if (m_Autodestruct == kAutodestructOff || !::IsPlaying())
        return false;
    // Once particles have been seen, the emitter's own state no longer counts: it may still be
    // emitting. Update asks only when the array is empty.
    if (m_Autodestruct == kAutodestructArmedAndSeen)
        return true;
    // Armed: the emitter has emitted, or tried to, and was switched off.
    return info.hasEverEmitted && !info.isEmitting;
}

void ParticleAnimator::Update(ParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    if (particles.empty())
    {
        // Due at the next processing of delayed calls; repeated each frame
        // until the object is gone.
        if (WillAutodestruct(info))
            DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
        return;
    }
    // Comes before the stop check, so an effect whose simulation is stopped is still marked as
    // seen.
    if (m_Autodestruct == kAutodestructArmed)
        m_Autodestruct = kAutodestructArmedAndSeen;
    if (m_StopSimulation)
        return;
    info.bounds.Init();
    Animate(particles, info, dt);
    // An upper limit for any age: size 0.1, growth 1 and 3 s of energy give 0.1 * 2^3 = 0.8.
    // Negative growth shrinks particles, so the birth size remains the limit.
    if (m_SizeGrow >= 0.0f)
        info.maxParticleSize = info.maxEmitterParticleSize * std::pow(1.0f + m_SizeGrow, info.maxEnergy);
    else
        info.maxParticleSize = info.maxEmitterParticleSize;
}

void ParticleAnimator::Animate(ParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    const Vector3f force = m_Force * dt;
    Vector3f axis;
    // The axis has to be in the space of the velocities it turns, so whichever of the two axes is
    // in the other space is converted first.
    if (info.useWorldSpace)
        axis = m_WorldRotationAxis +
               (transform != nullptr ? transform->TransformDirection(m_LocalRotationAxis) : m_LocalRotationAxis);
    else
        axis = m_LocalRotationAxis +
               (transform != nullptr ? transform->InverseTransformDirection(m_WorldRotationAxis) : m_WorldRotationAxis);
    axis *= dt;
    // The damping is the share of velocity kept per second. With 0.5, two steps of 0.5 s each keep
    // about 0.707, together 0.5 as in one full step.
    const float damping = std::pow(m_Damping, dt);
    const Vector3f randomForce = m_RndForce * dt;
    const float growth = std::pow(m_SizeGrow + 1.0f, dt);
    // Reversed because the lookup runs on remaining energy: a newborn reads the high end, which
    // holds key 0, and a dying particle the low end, key 4.
    const ColorRGBA32 ramp[kColorKeys] = {m_ColorAnimation[4], m_ColorAnimation[3], m_ColorAnimation[2],
                                          m_ColorAnimation[1], m_ColorAnimation[0]};
    // Just under 4, so k is at most 3 and ramp[k + 1] stays inside the five keys.
    const float top = 4.0f - 0.00001f;
    Rand& rand = GetAnimatorRandom();

    for (size_t i = 0; i < particles.size();)
    {
        Particle& p = particles[i];
        p.energy -= dt;
        // Written as a negation so that an energy that is not a number also removes the particle.
        if (!(p.energy > 0.0f))
        {
            // The particle moved into slot i is processed next.
            KillParticle(particles, i);
            continue;
        }
        if (m_DoesAnimateColor)
        {
            // No number (0 / 0) shows the first key, as the top does.
            float t = p.energy * 4.0f / p.startEnergy;
            t = t < top ? t : top;
            t = t > 0.0f ? t : 0.0f;
            // With 1.2 s left of 3, t is 1.6: k = 1 and f = 0.6, a blend of 153 out of 255 from
            // key 3 towards key 2.
            const int k = static_cast<int>(t);
            const float f = t - float(k);
            p.color = ColorRGBA32::LerpBytes(ramp[k], ramp[k + 1], static_cast<int>(f * 255.0f + 0.5f));
        }
        p.velocity = p.velocity * damping + force;
        p.velocity += RandomVectorInRange(rand, randomForce);
        p.velocity += Cross(axis, p.velocity);
        p.position += p.velocity * dt;
        p.size *= growth;
        info.bounds.Encapsulate(p.position);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
}
