#pragma once
// The legacy particle record the emitters, the animator, the world collider
// and the particle renderer share, the emitter's per-frame summary, and the
// native mirrors of the script-side records. Main thread.

#include "Runtime/Geometry/BoundsMinMax.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstddef>

// No path grows an emitter's array beyond this.
constexpr int kMaxLegacyParticles = 16250;

struct Particle
{
    Vector3f position; // world space, or the emitter's local space
    Vector3f velocity; // per second, in the same space
    float size;
    float rotation;        // radians
    float angularVelocity; // radians per second
    float energy;          // seconds left
    float startEnergy;     // seconds given at birth
    ColorRGBA32 color;
};

typedef dynamic_array<Particle> ParticleArray;

// Removal everywhere in the set: the last particle moves into slot i.
inline void KillParticle(ParticleArray& particles, size_t i)
{
    particles[i] = particles.back();
    particles.pop_back();
}

// What the emitter hands its companions each frame.
struct ParticleEmitterInfo
{
    BoundsMinMax bounds; // of the particle positions, in particle space
    float maxEmitterParticleSize = 0.0f;
    float maxParticleSize = 0.0f; // the animator's growth included
    float maxEnergy = 0.0f;
    bool useWorldSpace = true;
    bool hasEverEmitted = false;
    bool isEmitting = false;
};

// The managed OrrexEngine.Particle: angles in degrees, colour as floats.
struct ScriptParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;
    float angularVelocity;
    float energy;
    float startEnergy;
    ColorRGBAf color;
};
static_assert(sizeof(ScriptParticle) == 60, "the script particle is 60 bytes");
static_assert(offsetof(ScriptParticle, color) == 44, "the script particle's colour follows startEnergy");

// The managed OrrexEngine.InternalEmitParticleArguments of the one-particle
// emit call.
struct InternalEmitParticleArguments
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float energy;
    ColorRGBAf color;
    float rotation;        // degrees
    float angularVelocity; // degrees per second
};
static_assert(sizeof(InternalEmitParticleArguments) == 56, "the emit arguments are 56 bytes");
static_assert(offsetof(InternalEmitParticleArguments, rotation) == 48, "rotation follows the colour");

inline float LegacyDegreesToRadians(float degrees)
{
    return degrees / 360.0f * 6.2831855f;
}
inline float LegacyRadiansToDegrees(float radians)
{
    return radians / 6.2831855f * 360.0f;
}
