/*
 * Gives new particles a random place in a possibly hollow ellipsoid, a random velocity and a swirl
 * around or away from the centre. InitializeClass registers the shared generator for reseeding and
 * CleanupClass withdraws it. InitNewParticles draws everything from that generator, so the order
 * of its calls decides what each particle gets for a given seed.
 */
#include "Runtime/Particles/EllipsoidParticleEmitter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/RandomSampling.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(EllipsoidParticleEmitter, &EllipsoidParticleEmitter::InitializeClass,
                               &EllipsoidParticleEmitter::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)

Rand& EllipsoidParticleEmitter::GetEllipsoidRandom()
{
    // Constructed on first use, so it exists by the time InitializeClass takes its address.
    static Rand rand(3);
    return rand;
}

void EllipsoidParticleEmitter::InitializeClass()
{
    RegisterLevelReseededGenerator(kEllipsoidParticleEmitterRandom, &GetEllipsoidRandom());
}

void EllipsoidParticleEmitter::CleanupClass()
{
    RegisterLevelReseededGenerator(kEllipsoidParticleEmitterRandom, nullptr);
}

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Ellipsoid(1, 1, 1), m_MinEmitterRange(0.0f)
{
}

EllipsoidParticleEmitter::~EllipsoidParticleEmitter()
{
}

bool EllipsoidParticleEmitter::InitNewParticles(ParticleArray& particles, const Vector3f& baseVelocity,
                                                const Matrix3x3f& orientation, size_t firstIndex)
{
    Rand& rand = GetEllipsoidRandom();
    // Only the tail from firstIndex on is new; earlier particles are left alone.
    for (size_t i = firstIndex; i < particles.size(); ++i)
    {
        Particle& particle = particles[i];
        InitParticleEnergy(rand, particle);
        PlaceInFrame(rand, baseVelocity, particle);

        const Vector3f direction = RandomPointOnUnitSphere(rand);
        // The cube root keeps the density even; the hollow core has the
        // radius fraction cbrt(min range).
        const float radius = std::pow(RandomInRange(rand, m_MinEmitterRange, 1.0f), 1.0f / 3.0f);
        // With ellipsoid (2, 1, 1), direction (1, 0, 0) and minimum range 0.125, the radius runs
        // from 0.5 to 1 and the x offset from 1 to 2.
        const Vector3f offset = Scale(m_Ellipsoid, direction) * radius;
        // The position adds to what PlaceInFrame set, while the velocity below is assigned afresh
        // from baseVelocity.
        particle.position += orientation.MultiplyVector3(offset);
        particle.velocity =
            baseVelocity + orientation.MultiplyVector3(Scale(RandomPointInsideUnitSphere(rand), m_RndVelocity));

        // The tangent speeds draw nothing, so they may follow the size.
        InitRotationColorAndSize(rand, particle);
        // Swirl about the Y axis, a second tangent, and outwards.
        const Vector3f a = NormalizeSafe(Vector3f(offset.z, 0.0f, -offset.x));
        const Vector3f b = NormalizeSafe(Vector3f(offset.x, 0.0f, -offset.y));
        const Vector3f c = NormalizeSafe(offset);
        // The three directions come from the unrotated offset, so each is turned by orientation
        // before it is added.
        particle.velocity += orientation.MultiplyVector3(m_TangentVelocity.x * a) +
                             orientation.MultiplyVector3(m_TangentVelocity.y * b) +
                             orientation.MultiplyVector3(m_TangentVelocity.z * c);
        m_Info.bounds.Encapsulate(particle.position);
    }
    return true;
}
