/*
 * Runs the emission and per-frame update of legacy particle emitters and gives scripts access to
 * their particles. TickParticleEmitters, installed as a frame hook, walks the global list and
 * calls UpdateParticles, which emits first and then runs the animator, the collider and the
 * renderer on the same array and info record. TimedEmit turns the rate into a whole count, and
 * Emit makes room and leaves the filling to the concrete class's InitNewParticles. The current and
 * previous emitter positions link these steps: their difference spreads the births along the path
 * and gives them inherited velocity, so it is zeroed wherever a jump must not count as movement.
 */
#include "Runtime/Particles/ParticleEmitter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS_WITH_CALLBACKS(ParticleEmitter, &ParticleEmitter::InitializeClass, &ParticleEmitter::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)

namespace
{
// The frame's delta time, which new particles' lifetimes and spawn times
// use; 0 before a time manager is loaded.
float FrameDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

// A population limited to [0, kMaxLegacyParticles], rounded up or to the
// nearest; stored values can be negative or no number.
unsigned ReserveCount(float value, bool roundUp)
{
    // The negated test sends a value that is not a number to 0 as well; converting it to unsigned
    // would be undefined.
    if (!(value > 0.0f))
        return 0;
    const float limited = std::min(value, float(kMaxLegacyParticles));
    // For 3.1, rounding up gives 4 and rounding to the nearest gives 3.
    return static_cast<unsigned>(roundUp ? std::ceil(limited) : std::floor(limited + 0.5f));
}

const Transform* TransformOf(const Orrex::Component& component)
{
    const Orrex::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
}

// The cast is unchecked, so classID must name T or a class derived from it. The result is null
// without a game object or without such a component.
template<class T>
T* Companion(const Orrex::Component& component, int classID)
{
    const Orrex::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<T*>(gameObject->QueryComponent(classID)) : nullptr;
}
} // namespace

Rand& ParticleEmitter::GetEmitterRandom()
{
    static Rand rand(5);
    return rand;
}

List<ParticleEmitter>& GetParticleEmitterList()
{
    static List<ParticleEmitter> list;
    return list;
}

void ParticleEmitter::InitializeClass()
{
    GetFrameSubsystems().updateLegacyParticles = &TickParticleEmitters;
    RegisterLevelReseededGenerator(kParticleEmitterRandom, &GetEmitterRandom());
}

void ParticleEmitter::CleanupClass()
{
    GetParticleEmitterList().clear();
    RegisterLevelReseededGenerator(kParticleEmitterRandom, nullptr);
}

ParticleEmitter::ParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Enabled(true), m_Emit(true), m_MinSize(0.1f), m_MaxSize(0.1f), m_MinEnergy(3.0f),
      m_MaxEnergy(3.0f), m_MinEmission(50.0f), m_MaxEmission(50.0f), m_WorldVelocity(0, 0, 0),
      m_LocalVelocity(0, 0, 0), m_RndVelocity(0, 0, 0), m_EmitterVelocityScale(0.05f), m_TangentVelocity(0, 0, 0),
      m_AngularVelocity(0.0f), m_RndAngularVelocity(0.0f), m_RndRotation(false), m_UseWorldSpace(true),
      m_OneShot(false), m_Particles(kMemParticles), m_EmitterPosition(0, 0, 0), m_PreviousEmitterPosition(0, 0, 0),
      m_EmissionFraction(0.0f), m_FirstEmit(true), m_ListNode(this)
{
}

ParticleEmitter::~ParticleEmitter()
{
    // The global list must not keep a node that lies inside a destroyed emitter.
    m_ListNode.RemoveFromList();
}

void ParticleEmitter::PostLoad(int mode)
{
    Super::PostLoad(mode);
    if (IsGameObjectActive())
        ResetEmitterPosition();
    // A one-shot emitter fires only into an empty array, so dropping the loaded particles lets its
    // burst start afresh.
    if (m_OneShot)
        ClearParticles();
    UpdateListMembership();
}

void ParticleEmitter::Deactivate(int mode)
{
    Super::Deactivate(mode);
    // An armed animator takes "has emitted, now off" as finished, so the flag must not carry over
    // to the next activation.
    m_Info.hasEverEmitted = false;
    m_ListNode.RemoveFromList();
}

// Membership depends only on the game object being active, not on m_Emit: an emitter that is
// switched off must still be ticked so that its living particles age and die. An emitter already
// in the list keeps its place.
void ParticleEmitter::UpdateListMembership()
{
    if (!IsGameObjectActive())
        m_ListNode.RemoveFromList();
    else if (!m_ListNode.IsInList())
        GetParticleEmitterList().push_back(m_ListNode);
}

void ParticleEmitter::ResetEmitterPosition()
{
    const Transform* transform = TransformOf(*this);
    if (m_UseWorldSpace && transform != nullptr)
        m_EmitterPosition = transform->GetPosition();
    else
        m_EmitterPosition = Vector3f(0, 0, 0);
    // Equal positions mean no movement, so the next births get neither a path to spread along nor
    // inherited velocity.
    m_PreviousEmitterPosition = m_EmitterPosition;
}

void ParticleEmitter::SetEmit(bool emit)
{
    if (emit == m_Emit)
        return;
    m_Emit = emit;
    UpdateListMembership();
    // The emitter may have moved while it was off; without the reset that distance could count as
    // one frame's movement.
    if (emit)
        ResetEmitterPosition();
}

void TickParticleEmitters()
{
    const float dt = FrameDeltaTime();
    if (dt < 0.0001f)
        return;
    List<ParticleEmitter>& list = GetParticleEmitterList();
    // The successor first: an emitter may leave the list in its update.
    for (List<ParticleEmitter>::iterator it = list.begin(); it != list.end();)
    {
        ParticleEmitter& emitter = *(*it).GetData();
        ++it;
        emitter.UpdateParticles(dt);
    }
}

void ParticleEmitter::UpdateParticles(float dt)
{
    if (!IsGameObjectActive() || !m_Enabled)
        return;
    // The info must be complete before the animator is asked or run. The animator raises
    // maxParticleSize for growth, but returns early when the array is empty or its simulation is
    // stopped, and then this value stands.
    m_Info.maxEmitterParticleSize = m_MaxSize;
    m_Info.maxParticleSize = m_MaxSize;
    m_Info.maxEnergy = std::clamp(m_MaxEnergy, 0.0f, 1e20f);
    m_Info.useWorldSpace = m_UseWorldSpace;
    m_Info.isEmitting = m_Emit;
    if (m_Emit)
        m_Info.hasEverEmitted = true;

    ParticleAnimator* animator = Companion<ParticleAnimator>(*this, ClassID::ParticleAnimator);
    // Without this check TimedEmit would refill the empty array before the animator could find it
    // empty, and the game object would never be destroyed. On the very first frame an armed
    // animator does not yet report an end, because the emitter is still on, so the burst does
    // fire.
    if (m_Emit)
    {
        // A finished one-shot effect about to be destroyed fires no burst.
        const bool ending = animator != nullptr && m_OneShot && m_Particles.empty() &&
                            animator->WillAutodestruct(m_Info);
        if (!ending)
            TimedEmit(dt);
    }
    // The animator goes first, so the collider does not handle particles that died in this step.
    if (animator != nullptr)
        animator->Update(m_Particles, m_Info, dt);
    if (WorldParticleCollider* collider = Companion<WorldParticleCollider>(*this, ClassID::WorldParticleCollider))
        collider->Update(m_Particles, m_Info, dt);
    if (ParticleRenderer* renderer = Companion<ParticleRenderer>(*this, ClassID::ParticleRenderer))
        renderer->SetInUpdateList(true);
}

void ParticleEmitter::TimedEmit(float dt)
{
    // A one-shot emitter needs space for one burst. A continuous one needs its largest steady
    // population: 50 per second living 3 s make 150.
    const unsigned reserve = m_OneShot ? ReserveCount(m_MaxEmission, false)
                                       : ReserveCount(m_MaxEmission * m_MaxEnergy, true);
    m_Particles.reserve(reserve);

    const float rate = std::min(RandomInRange(GetEmitterRandom(), m_MinEmission, m_MaxEmission), float(reserve));
    unsigned count = 0;
    if (!m_OneShot)
    {
        // The fraction carries over between frames, so slow rates still emit. At 50 per second and
        // 0.016 s each frame adds 0.8: the first emits none, the second reaches 1.6, emits one and
        // keeps 0.6.
        m_EmissionFraction += rate * dt;
        const float whole = std::trunc(m_EmissionFraction);
        m_EmissionFraction -= whole;
        count = whole > 0.0f ? static_cast<unsigned>(whole) : 0;
    }
    else if (m_Particles.empty())
    {
        const float rounded = std::floor(rate + 0.5f);
        count = rounded > 0.0f ? static_cast<unsigned>(rounded) : 0;
    }
    // Timed emission stays within the reserved capacity. Births that find no room are lost, not
    // postponed, since the fraction has already been reduced.
    const size_t room = m_Particles.capacity() - m_Particles.size();
    count = static_cast<unsigned>(std::min<size_t>(count, room));

    // Done every frame, even when nothing is born, so that the two positions are never more than
    // one timed step apart.
    m_PreviousEmitterPosition = m_EmitterPosition;
    const Transform* transform = TransformOf(*this);
    if (m_UseWorldSpace && transform != nullptr)
        m_EmitterPosition = transform->GetPosition();
    else
        m_PreviousEmitterPosition = m_EmitterPosition = Vector3f(0, 0, 0);

    // The inverse turns the distance moved in the frame into a speed: 0.1 units in 0.02 s are 5
    // units per second.
    if (count > 0)
        Emit(count, dt > 0.00001f ? 1.0f / dt : 1.0f);
}

void ParticleEmitter::Emit(unsigned count, float invDeltaTime)
{
    if (count == 0)
        return;
    // The first emission starts from a standstill, whatever positions were stored before.
    if (m_FirstEmit)
    {
        ResetEmitterPosition();
        m_FirstEmit = false;
    }
    const size_t oldSize = m_Particles.size();
    const size_t newSize = std::min<size_t>(oldSize + count, kMaxLegacyParticles);
    if (newSize <= oldSize)
        return;
    // The new slots hold garbage until InitNewParticles has written them, so nothing may read them
    // before that.
    m_Particles.resize_uninitialized(newSize);

    const Transform* transform = TransformOf(*this);
    Matrix3x3f orientation;
    orientation.SetIdentity();
    Vector3f baseVelocity;
    if (m_UseWorldSpace)
    {
        if (transform != nullptr)
        {
            m_EmitterPosition = transform->GetPosition();
            QuaternionToMatrix3x3(transform->GetRotation(), orientation);
        }
        // Movement at 5 units per second with a scale of 0.05 adds 0.25 to the velocity. An
        // invDeltaTime of 0 removes this term.
        baseVelocity = orientation.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity +
                       (m_EmitterPosition - m_PreviousEmitterPosition) * invDeltaTime * m_EmitterVelocityScale;
    }
    else
    {
        // In local space the emitter's movement adds nothing, the orientation stays identity, and
        // the world velocity is turned into the local frame.
        baseVelocity = m_LocalVelocity +
                       (transform != nullptr ? transform->InverseTransformDirection(m_WorldVelocity) : m_WorldVelocity);
    }
    // Slots the emitter could not fill hold no particle: drop them.
    if (!InitNewParticles(m_Particles, baseVelocity, orientation, oldSize))
        m_Particles.resize_uninitialized(oldSize);
}

void ParticleEmitter::EmitNow(unsigned count)
{
    ResetEmitterPosition();
    Emit(count, 0.0f);
}

void ParticleEmitter::InitParticleEnergy(Rand& rand, Particle& particle) const
{
    const float energy = std::clamp(RandomInRange(rand, m_MinEnergy, m_MaxEnergy), 0.0f, 1e20f);
    particle.startEnergy = energy;
    // The animator takes this frame's step off at once.
    particle.energy = energy + FrameDeltaTime() + 0.001f;
}

void ParticleEmitter::PlaceInFrame(Rand& rand, const Vector3f& baseVelocity, Particle& particle) const
{
    // Born at a random moment of the last frame, on the emitter's path.
    particle.position = m_PreviousEmitterPosition;
    // The two draws are independent: one drifts the particle by up to a frame of its velocity, the
    // other picks a point on the emitter's path, so a fast emitter leaves a trail and not clumps.
    particle.position += baseVelocity * RandomInRange(rand, 0.0f, FrameDeltaTime());
    particle.position += (m_EmitterPosition - m_PreviousEmitterPosition) * rand.GetFloat();
}

void ParticleEmitter::InitRotationColorAndSize(Rand& rand, Particle& particle) const
{
    // The rotation is drawn only when it is random, so switching m_RndRotation changes the draws
    // that the later values receive from the same generator.
    particle.rotation = m_RndRotation ? RandomInRange(rand, 0.0f, 6.2831855f) : 0.0f;
    particle.angularVelocity =
        LegacyDegreesToRadians(m_AngularVelocity + RandomInRange(rand, -m_RndAngularVelocity, m_RndAngularVelocity));
    particle.color = ColorRGBA32(255, 255, 255, 255);
    particle.size = RandomInRange(rand, m_MinSize, m_MaxSize);
}

void ParticleEmitter::EmitParticle(const Vector3f& position, const Vector3f& velocity, float size, float energy,
                                   const ColorRGBA32& color, float rotation, float angularVelocity)
{
    // A full array drops the particle without a message.
    if (m_Particles.size() >= size_t(kMaxLegacyParticles))
        return;
    Particle& particle = m_Particles.push_back();
    particle.position = position;
    particle.velocity = velocity;
    particle.size = size;
    particle.energy = energy;
    // Both energies are equal here, without the extra time that InitParticleEnergy adds, so the
    // next animator step shortens the given lifetime.
    particle.startEnergy = energy;
    particle.color = color;
    particle.rotation = LegacyDegreesToRadians(rotation);
    particle.angularVelocity = LegacyDegreesToRadians(angularVelocity);
    m_Info.bounds.Encapsulate(position);
    UpdateListMembership();
}

void ParticleEmitter::EmitParticle(const InternalEmitParticleArguments& arguments)
{
    EmitParticle(arguments.position, arguments.velocity, arguments.size, arguments.energy,
                 ColorRGBA32(arguments.color), arguments.rotation, arguments.angularVelocity);
}

void ParticleEmitter::ClearParticles()
{
    // For a one-shot emitter that is still emitting, the empty array allows another burst.
    m_Particles.clear();
    UpdateListMembership();
}

void ParticleEmitter::SetParticles(const ScriptParticle* records, int count)
{
    if (count > kMaxLegacyParticles)
    {
        ErrorString(FormatString("You are assigning more than %d particles", kMaxLegacyParticles));
        count = kMaxLegacyParticles;
    }
    if (count < 0 || records == nullptr)
        count = 0;
    m_Info.bounds.Init();
    // Sized for all records first and cut to the kept ones at the end. used never passes i, so
    // each write stays inside the array.
    m_Particles.resize_uninitialized(size_t(count));
    size_t used = 0;
    for (int i = 0; i < count; ++i)
    {
        const ScriptParticle& record = records[i];
        Particle& particle = m_Particles[used];
        particle.position = record.position;
        particle.velocity = record.velocity;
        m_Info.bounds.Encapsulate(record.position);
        particle.size = record.size;
        particle.rotation = LegacyDegreesToRadians(record.rotation);
        particle.angularVelocity = LegacyDegreesToRadians(record.angularVelocity);
        particle.energy = record.energy;
        // Keeps energy / startEnergy at 1 or below, the range the animator's colour ramp expects.
        particle.startEnergy = std::max(record.startEnergy, record.energy);
        particle.color = ColorRGBA32(record.color);
        // A record with no energy left is overwritten by the next one.
        if (particle.energy > 0.0f)
            ++used;
    }
    // Energies of 1, 0 and 2 leave used at 2, with the third record in slot 1.
    m_Particles.resize_uninitialized(used);
}

void ParticleEmitter::GetParticles(ScriptParticle* out, int first, int count) const
{
    // The signs are tested before the casts, which would turn negatives into huge values, and
    // adding as size_t avoids int overflow.
    if (first < 0 || count < 0 || size_t(first) + size_t(count) > m_Particles.size())
    {
        ErrorString("Reading out of bounds particles");
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        const Particle& particle = m_Particles[size_t(first + i)];
        ScriptParticle& record = out[i];
        record.position = particle.position;
        record.velocity = particle.velocity;
        record.size = particle.size;
        // Scripts get back the units that SetParticles takes: degrees here, and float colours
        // below.
        record.rotation = LegacyRadiansToDegrees(particle.rotation);
        record.angularVelocity = LegacyRadiansToDegrees(particle.angularVelocity);
        record.energy = particle.energy;
        record.startEnergy = particle.startEnergy;
        record.color.SetFromBytes(particle.color);
    }
}
