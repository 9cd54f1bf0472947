/*
 * Keeps particles as parallel arrays in which one index means the same particle everywhere.
 * Resizing, swapping, moving, copying and converting to records therefore treat the arrays
 * together, and a new per-particle field has to be added to each of these and to the block layout.
 * Rotation axis and birth emission remainder are optional: their arrays are touched only while
 * their flags are set. The arrays can also be laid over one caller-supplied block, sized by
 * BlockBytes and divided by ViewOverBlock.
 */
#include "Runtime/ParticleSystem/ParticleArrays.h"

#include <algorithm>
#include <cstring>

namespace
{
// Takes the next capacity elements and moves the cursor just past them. No padding is added, which
// matches the plain sum in BlockBytes, so the block itself must be aligned for the element types.
template<class T>
T* Carve(uint8_t*& cursor, size_t capacity)
{
    T* first = reinterpret_cast<T*>(cursor);
    cursor += capacity * sizeof(T);
    return first;
}

template<class T>
void View(dynamic_array<T>& array, uint8_t*& cursor, size_t capacity)
{
    T* first = Carve<T>(cursor, capacity);
    array.assign_external(first, first + capacity);
}
} // namespace

// Both optional arrays start off and empty, and gain elements only through their Enable method or
// a later Resize with the flag set.
ParticleArrays::ParticleArrays(MemLabelId label)
    : position(label), velocity(label), moduleVelocity(label), rotationAxis(label), rotation(label),
      angularSpeed(label), size(label), color(label), randomValue(label), remainingLifetime(label),
      initialLifetime(label), birthEmissionRemainder(label), usesRotationAxis(false),
      usesBirthEmissionRemainder(false), stepTermsCleared(false)
{
}

bool ParticleArrays::Resize(size_t n)
{
    // Reserve first, so that a refused growth leaves every array at the old
    // count rather than some arrays longer than others.
    bool ok = position.reserve(n) && velocity.reserve(n) && moduleVelocity.reserve(n) && rotation.reserve(n) &&
              angularSpeed.reserve(n) && size.reserve(n) && color.reserve(n) && randomValue.reserve(n) &&
              remainingLifetime.reserve(n) && initialLifetime.reserve(n);
    ok = ok && (!usesRotationAxis || rotationAxis.reserve(n));
    ok = ok && (!usesBirthEmissionRemainder || birthEmissionRemainder.reserve(n));
    if (!ok)
        return false;
    // The memory is reserved by now, so the counts change together. Added elements hold no defined
    // values, and the caller must write every field, including the optional ones in use, before
    // reading them.
    position.resize_uninitialized(n);
    velocity.resize_uninitialized(n);
    moduleVelocity.resize_uninitialized(n);
    rotation.resize_uninitialized(n);
    angularSpeed.resize_uninitialized(n);
    size.resize_uninitialized(n);
    color.resize_uninitialized(n);
    randomValue.resize_uninitialized(n);
    remainingLifetime.resize_uninitialized(n);
    initialLifetime.resize_uninitialized(n);
    if (usesRotationAxis)
        rotationAxis.resize_uninitialized(n);
    if (usesBirthEmissionRemainder)
        birthEmissionRemainder.resize_uninitialized(n);
    return true;
}

// Particles already present get the axis (0, 1, 0), which brings the array to the common count at
// once. Later growth through Resize leaves new axes unset.
void ParticleArrays::EnableRotationAxis()
{
    usesRotationAxis = true;
    rotationAxis.resize_filled(array_size(), Vector3f(0, 1, 0));
}

// Existing particles start with no remainder carried over. The flag also enlarges BlockBytes, so a
// block measured before this call is too small for ViewOverBlock afterwards.
void ParticleArrays::EnableBirthEmissionRemainder()
{
    usesBirthEmissionRemainder = true;
    birthEmissionRemainder.resize_filled(array_size(), 0.0f);
}

// Both indices must be below the count. The optional arrays have to move as well, or a particle
// would take on another's axis or remainder.
void ParticleArrays::Swap(size_t i, size_t j)
{
    std::swap(position[i], position[j]);
    std::swap(velocity[i], velocity[j]);
    std::swap(moduleVelocity[i], moduleVelocity[j]);
    std::swap(rotation[i], rotation[j]);
    std::swap(angularSpeed[i], angularSpeed[j]);
    std::swap(size[i], size[j]);
    std::swap(color[i], color[j]);
    std::swap(randomValue[i], randomValue[j]);
    std::swap(remainingLifetime[i], remainingLifetime[j]);
    std::swap(initialLifetime[i], initialLifetime[j]);
    if (usesRotationAxis)
        std::swap(rotationAxis[i], rotationAxis[j]);
    if (usesBirthEmissionRemainder)
        std::swap(birthEmissionRemainder[i], birthEmissionRemainder[j]);
}

// Overwrites particle to and leaves particle from as it was, so the same particle exists twice
// until the caller drops or overwrites the source.
void ParticleArrays::MoveParticle(size_t to, size_t from)
{
    position[to] = position[from];
    velocity[to] = velocity[from];
    moduleVelocity[to] = moduleVelocity[from];
    rotation[to] = rotation[from];
    angularSpeed[to] = angularSpeed[from];
    size[to] = size[from];
    color[to] = color[from];
    randomValue[to] = randomValue[from];
    remainingLifetime[to] = remainingLifetime[from];
    initialLifetime[to] = initialLifetime[from];
    if (usesRotationAxis)
        rotationAxis[to] = rotationAxis[from];
    if (usesBirthEmissionRemainder)
        birthEmissionRemainder[to] = birthEmissionRemainder[from];
}

namespace
{
template<class T>
void CopyArray(const dynamic_array<T>& from, dynamic_array<T>& to, size_t offset)
{
    // An empty array may have a null data pointer, which memcpy must not be given even for zero
    // bytes. The copy is bytewise, so T has to be trivially copyable.
    if (!from.empty())
        std::memcpy(static_cast<void*>(to.data() + offset), from.data(), from.size() * sizeof(T));
}
} // namespace

// Does not grow the destination, which must already hold offset plus this count: 20 particles at
// offset 100 fill 100 to 119 and need a count of 120.
void ParticleArrays::CopyInto(ParticleArrays& destination, size_t offset) const
{
    CopyArray(position, destination.position, offset);
    CopyArray(velocity, destination.velocity, offset);
    CopyArray(moduleVelocity, destination.moduleVelocity, offset);
    CopyArray(rotation, destination.rotation, offset);
    CopyArray(angularSpeed, destination.angularSpeed, offset);
    CopyArray(size, destination.size, offset);
    CopyArray(color, destination.color, offset);
    CopyArray(randomValue, destination.randomValue, offset);
    CopyArray(remainingLifetime, destination.remainingLifetime, offset);
    CopyArray(initialLifetime, destination.initialLifetime, offset);
    // Copied only when both sides keep the array. If just the destination does, its elements in
    // this range stay as they were and are the caller's to set.
    if (usesRotationAxis && destination.usesRotationAxis)
        CopyArray(rotationAxis, destination.rotationAxis, offset);
    if (usesBirthEmissionRemainder && destination.usesBirthEmissionRemainder)
        CopyArray(birthEmissionRemainder, destination.birthEmissionRemainder, offset);
}

size_t ParticleArrays::BlockBytes(size_t capacity) const
{
    // The three vectors are position, velocity and moduleVelocity. The seven floats include color,
    // whose four bytes take the same room as a float. With 12-byte vectors that is 36 + 28 = 64
    // bytes per particle, or 80 with both optional arrays.
    size_t perParticle = 3 * sizeof(Vector3f) + 7 * sizeof(float);
    if (usesRotationAxis)
        perParticle += sizeof(Vector3f);
    if (usesBirthEmissionRemainder)
        perParticle += sizeof(float);
    return perParticle * capacity;
}

// The block must hold BlockBytes(capacity) bytes under the same flags and outlive the views. For
// capacity 100 and 12-byte vectors, position starts at byte 0, velocity at 1200, moduleVelocity at
// 2400 and rotation at 3600.
void ParticleArrays::ViewOverBlock(void* block, size_t capacity)
{
    uint8_t* cursor = static_cast<uint8_t*>(block);
    View(position, cursor, capacity);
    View(velocity, cursor, capacity);
    View(moduleVelocity, cursor, capacity);
    View(rotation, cursor, capacity);
    View(angularSpeed, cursor, capacity);
    View(size, cursor, capacity);
    View(color, cursor, capacity);
    View(randomValue, cursor, capacity);
    View(remainingLifetime, cursor, capacity);
    View(initialLifetime, cursor, capacity);
    // The optional arrays come last, so turning them on does not shift the offsets of the others.
    if (usesRotationAxis)
        View(rotationAxis, cursor, capacity);
    if (usesBirthEmissionRemainder)
        View(birthEmissionRemainder, cursor, capacity);
}

void ParticleArrays::CopyFromRecords(const ParticleRecord* records, size_t n)
{
    // The records bring their own moduleVelocity and angularSpeed, so these can no longer be taken
    // as cleared.
    stepTermsCleared = false;
    // The arrays must already have at least n elements, as nothing here resizes them. Optional
    // record fields are ignored while their flags are off.
    for (size_t i = 0; i < n; ++i)
    {
        const ParticleRecord& record = records[i];
        position[i] = record.position;
        velocity[i] = record.velocity;
        moduleVelocity[i] = record.moduleVelocity;
        rotation[i] = record.rotation;
        angularSpeed[i] = record.angularSpeed;
        size[i] = record.size;
        color[i] = record.color;
        randomValue[i] = record.randomValue;
        remainingLifetime[i] = record.remainingLifetime;
        initialLifetime[i] = record.initialLifetime;
        if (usesRotationAxis)
            rotationAxis[i] = record.rotationAxis;
        if (usesBirthEmissionRemainder)
            birthEmissionRemainder[i] = record.birthEmissionRemainder;
    }
}

void ParticleArrays::CopyToRecords(ParticleRecord* records, size_t n) const
{
    for (size_t i = 0; i < n; ++i)
    {
        ParticleRecord& record = records[i];
        record.position = position[i];
        record.velocity = velocity[i];
        record.moduleVelocity = moduleVelocity[i];
        // A record has room for the optional fields in every case, so zeros are written when the
        // arrays are off instead of leaving old contents in the caller's memory.
        record.rotationAxis = usesRotationAxis ? rotationAxis[i] : Vector3f(0, 0, 0);
        record.rotation = rotation[i];
        record.angularSpeed = angularSpeed[i];
        record.size = size[i];
        record.color = color[i];
        record.randomValue = randomValue[i];
        record.remainingLifetime = remainingLifetime[i];
        record.initialLifetime = initialLifetime[i];
        record.birthEmissionRemainder = usesBirthEmissionRemainder ? birthEmissionRemainder[i] : 0.0f;
    }
}
