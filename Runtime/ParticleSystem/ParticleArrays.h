#pragma once
// The live particles of one system as parallel arrays, all of the particle
// count: each module loops over only the attributes it needs. Two arrays are
// optional and, once made, stay for the life of the system. Owned by one
// thread at a time: a worker during its system's update job, else the main
// thread.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// The 80-byte particle scripts read and write (GetParticles, SetParticles),
// little-endian, fields back to back.
struct ParticleRecord
{
    Vector3f position;
    Vector3f velocity;
    Vector3f moduleVelocity;
    Vector3f rotationAxis;
    float rotation;
    float angularSpeed;
    float size;
    ColorRGBA32 color;
    float randomValue;
    float remainingLifetime;
    float initialLifetime;
    float birthEmissionRemainder;
};
static_assert(sizeof(ParticleRecord) == 80, "the managed particle is 80 bytes");
static_assert(offsetof(ParticleRecord, rotationAxis) == 36 && offsetof(ParticleRecord, rotation) == 48 &&
                  offsetof(ParticleRecord, color) == 60 && offsetof(ParticleRecord, randomValue) == 64 &&
                  offsetof(ParticleRecord, birthEmissionRemainder) == 76,
              "the managed particle's field offsets");

class ParticleArrays
{
public:
    // Bytes per particle in a packed block with both optional arrays.
    static const size_t kPackedParticleBytes = 80;

    explicit ParticleArrays(MemLabelId label = kMemParticles);

    size_t array_size() const { return position.size(); }

    // Every array to n; new elements are left for the caller to fill. Growth
    // is exact (no doubling). False, with every array at its old size, when
    // any array cannot grow.
    bool Resize(size_t n);
    // Existing particles get (0, 1, 0).
    void EnableRotationAxis();
    // Zero-filled.
    void EnableBirthEmissionRemainder();
    void Swap(size_t i, size_t j);
    void MoveParticle(size_t to, size_t from);
    // [Limit: destination holds offset + count particles and the same
    // optional arrays]
    void CopyInto(ParticleArrays& destination, size_t offset) const;
    // Views of capacity particles over block, laid out as position, velocity,
    // module velocity, rotation, angular speed, size, colour, random value,
    // remaining and initial lifetime, then the rotation axis and the birth
    // remainder when their flags are set. The views do not own the block and
    // are never resized. [Limit: block holds BlockBytes(capacity)]
    void ViewOverBlock(void* block, size_t capacity);
    size_t BlockBytes(size_t capacity) const;
    // [Limit: n <= array_size()] Missing optional arrays read as zero.
    void CopyFromRecords(const ParticleRecord* records, size_t n);
    void CopyToRecords(ParticleRecord* records, size_t n) const;

    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> moduleVelocity;
    dynamic_array<Vector3f> rotationAxis;
    dynamic_array<float> rotation;
    dynamic_array<float> angularSpeed;
    dynamic_array<float> size;
    dynamic_array<ColorRGBA32> color;
    dynamic_array<float> randomValue;
    dynamic_array<float> remainingLifetime;
    dynamic_array<float> initialLifetime;
    dynamic_array<float> birthEmissionRemainder;
    bool usesRotationAxis;
    bool usesBirthEmissionRemainder;
    // Every module velocity and angular speed is +0, and adding +0 leaves
    // every rotation as it is (none is -0 or a signalling NaN): a step
    // without motion modules may then leave those three arrays alone. Set by
    // such a step; cleared by whatever writes them otherwise. New particles
    // start with zeros and have +0 added to their rotation.
    bool stepTermsCleared;
};
