#pragma once
// Start values of new particles (lifetime, colour, size, rotation, direction,
// position, random value), the start speed, the particle limit and gravity.
// It owns the system's random generator. Always enabled.

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rand.h"

#include <cstdint>

class ParticleArrays;

class InitialModule : public ParticleSystemModule
{
public:
    PARTICLE_MODULE_NAME(InitialModule)

    InitialModule();

    // startLifetime above 0.05 and startSize above 0, else those bounds.
    void CheckConsistency() override;

    // randomSeed, or when it is 0 the next value of a counter shared by all
    // systems (the first such seed is 4920).
    void SeedRandom(int32_t randomSeed);
    // Start values of particles [first, count) at system time t of a cycle
    // of duration seconds; the particles start at the matrix's translation
    // moving along its z axis.
    void Start(ParticleArrays& particles, float duration, const Matrix4x4f& matrix, size_t first, float t);
    // Start of every step: module velocity and angular speed to zero, then
    // gravity.
    void Update(ParticleArrays& particles, size_t first, size_t end, float dt, const Vector3f& gravity) const;
    // The engine's gravity times gravityModifier, in simulation space: turned
    // by the inverse of localToWorld when the system is in local space.
    Vector3f GetGravity(bool localSpace, const Matrix4x4f& localToWorld) const;

    Rand& GetRandom() { return m_Random; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        enabled = true;
        TransferEnabled(transfer);
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(startSpeed, "startSpeed");
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(startSize, "startSize");
        transfer.Transfer(startRotation, "startRotation");
        transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
    }

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    float gravityModifier;
    float inheritVelocity;
    int32_t maxNumParticles;

private:
    Rand m_Random;
};

// The seed counter behind randomSeed 0; 4919 at start-up. Main thread.
uint32_t& InitialModuleSeedCounter();
