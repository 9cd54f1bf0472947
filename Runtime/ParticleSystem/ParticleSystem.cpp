/*
 * Holds one particle system's settings, modules and play state, and turns calls to play, stop,
 * simulate or emit into changes of that state. Systems are stepped through a shared list that each
 * joins by its own node, and the frame tick hands that whole list to UpdateSystems. Jumping to a
 * time uses the same stepping on a list of one, after working out a start early enough for
 * particles that would still be alive. The flags playing, stopped and stopEmitting together tell a
 * restart from a resume, so a change to one must be weighed against the others.
 */
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

static_assert(ParticleSystemState::kSubEmitterSlots == SubModule::kSlotCount,
              "the state has a sub-emitter flag per slot");

namespace
{
// The consistency check follows each module's transfer at once, so values just read are checked
// before anything else uses them.
template<class TransferFunction, class Module>
void TransferModule(TransferFunction& transfer, Module& module)
{
    transfer.Transfer(module, Module::GetTypeString());
    module.CheckConsistency();
}
} // namespace

template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Settings.lengthInSec, "lengthInSec");
    transfer.Transfer(m_Settings.startDelay, "startDelay");
    transfer.Transfer(m_Settings.speed, "speed");
    transfer.Transfer(m_Settings.randomSeed, "randomSeed");
    transfer.Transfer(m_Settings.looping, "looping");
    transfer.Transfer(m_Settings.prewarm, "prewarm");
    transfer.Transfer(m_Settings.playOnAwake, "playOnAwake");
    transfer.Transfer(m_Settings.moveWithTransform, "moveWithTransform");
    TransferModule(transfer, m_Modules->initialModule);
    TransferModule(transfer, m_Modules->shapeModule);
    TransferModule(transfer, m_Modules->emissionModule);
    TransferModule(transfer, m_Modules->sizeModule);
    TransferModule(transfer, m_Modules->rotationModule);
    TransferModule(transfer, m_Modules->colorModule);
    TransferModule(transfer, m_Modules->uvModule);
    TransferModule(transfer, m_Modules->velocityModule);
    TransferModule(transfer, m_Modules->forceModule);
    TransferModule(transfer, m_Modules->clampVelocityModule);
    TransferModule(transfer, m_Modules->sizeBySpeedModule);
    TransferModule(transfer, m_Modules->rotationBySpeedModule);
    TransferModule(transfer, m_Modules->colorBySpeedModule);
    TransferModule(transfer, m_Modules->collisionModule);
    TransferModule(transfer, m_Modules->subModule);
    // Written as "greater, else the floor" so that a NaN fails the test and gets the floor too.
    // The length stays at least 0.1 because PrepareSimulate divides by it and takes remainders of
    // it.
    m_Settings.lengthInSec = m_Settings.lengthInSec > 0.1f ? m_Settings.lengthInSec : 0.1f;
    m_Settings.startDelay = m_Settings.startDelay > 0.0f ? m_Settings.startDelay : 0.0f;
    m_Settings.speed = m_Settings.speed > 0.0f ? m_Settings.speed : 0.0f;
}

IMPLEMENT_CLASS_WITH_CALLBACKS(ParticleSystem, &ParticleSystem::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ParticleSystem)

List<ParticleSystem>& GetParticleSystemUpdateList()
{
    // A function-local static is built on the first call, so the list exists whenever a system
    // first asks for it.
    static List<ParticleSystem> list;
    return list;
}

ParticleSystem::ParticleSystem(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Particles(kMemParticles), m_Modules(std::make_unique<ParticleSystemModules>()),
      m_JobDeltaTime(1.0f), m_JobFixedStep(false), m_JobGravity(0, 0, 0), m_UpdateNode(this)
{
}

ParticleSystem::~ParticleSystem()
{
    // The list refers to the node inside this object, so the node has to leave before its memory
    // goes.
    m_UpdateNode.RemoveFromList();
}

bool ParticleSystem::GetEnableEmission() const { return m_Modules->emissionModule.enabled; }
void ParticleSystem::SetEnableEmission(bool value) { m_Modules->emissionModule.enabled = value; }
// This and the getters below that read a curve return only its scalar. For a curve in another mode
// that is the multiplier of its keys, not the value at some time.
float ParticleSystem::GetEmissionRate() const { return m_Modules->emissionModule.rate.scalar; }
void ParticleSystem::SetEmissionRate(float value) { m_Modules->emissionModule.rate.SetScalar(value); }
float ParticleSystem::GetStartLifetime() const { return m_Modules->initialModule.startLifetime.scalar; }
void ParticleSystem::SetStartLifetime(float value) { m_Modules->initialModule.startLifetime.SetScalar(value); }
float ParticleSystem::GetStartSpeed() const { return m_Modules->initialModule.startSpeed.scalar; }
void ParticleSystem::SetStartSpeed(float value) { m_Modules->initialModule.startSpeed.SetScalar(value); }
float ParticleSystem::GetStartSize() const { return m_Modules->initialModule.startSize.scalar; }
void ParticleSystem::SetStartSize(float value) { m_Modules->initialModule.startSize.SetScalar(value); }
float ParticleSystem::GetStartRotation() const { return m_Modules->initialModule.startRotation.scalar; }
void ParticleSystem::SetStartRotation(float value) { m_Modules->initialModule.startRotation.SetScalar(value); }
float ParticleSystem::GetGravityModifier() const { return m_Modules->initialModule.gravityModifier; }
void ParticleSystem::SetGravityModifier(float value) { m_Modules->initialModule.gravityModifier = value; }

InitialModule& ParticleSystem::GetInitialModule() { return m_Modules->initialModule; }
ShapeModule& ParticleSystem::GetShapeModule() { return m_Modules->shapeModule; }
EmissionModule& ParticleSystem::GetEmissionModule() { return m_Modules->emissionModule; }
SizeModule& ParticleSystem::GetSizeModule() { return m_Modules->sizeModule; }
RotationModule& ParticleSystem::GetRotationModule() { return m_Modules->rotationModule; }
ColorModule& ParticleSystem::GetColorModule() { return m_Modules->colorModule; }
UVModule& ParticleSystem::GetUVModule() { return m_Modules->uvModule; }
const UVModule& ParticleSystem::GetUVModule() const { return m_Modules->uvModule; }
VelocityModule& ParticleSystem::GetVelocityModule() { return m_Modules->velocityModule; }
ForceModule& ParticleSystem::GetForceModule() { return m_Modules->forceModule; }
ClampVelocityModule& ParticleSystem::GetClampVelocityModule() { return m_Modules->clampVelocityModule; }
SizeBySpeedModule& ParticleSystem::GetSizeBySpeedModule() { return m_Modules->sizeBySpeedModule; }
RotationBySpeedModule& ParticleSystem::GetRotationBySpeedModule() { return m_Modules->rotationBySpeedModule; }
ColorBySpeedModule& ParticleSystem::GetColorBySpeedModule() { return m_Modules->colorBySpeedModule; }
CollisionModule& ParticleSystem::GetCollisionModule() { return m_Modules->collisionModule; }
SubModule& ParticleSystem::GetSubModule() { return m_Modules->subModule; }
const SubModule& ParticleSystem::GetSubModule() const { return m_Modules->subModule; }

namespace
{
void OnDidModifyMesh(Object* receiver, int, const MessagePayload&)
{
    // The shape module holds triangle data derived from the mesh, which has to be rebuilt when the
    // mesh changes.
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().RebuildTriangles();
}

void OnDidModifyMeshDelete(Object* receiver, int, const MessagePayload&)
{
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().ForgetMesh();
}
} // namespace

void ParticleSystem::InitializeClass()
{
    GetFrameSubsystems().updateParticleSystems = &TickParticleSystems;
    RegisterMessageCallback(ClassID::ParticleSystem, kOnDidModifyMesh, &OnDidModifyMesh, 0);
    RegisterMessageCallback(ClassID::ParticleSystem, kOnDidModifyMeshDelete, &OnDidModifyMeshDelete, 0);
}

// The random state and the shape are prepared even for an inactive object; only an active one goes
// on to record its position, play and join the update list. They come before Play because a
// prewarm steps the system right there.
void ParticleSystem::PostLoad(int mode)
{
    Super::PostLoad(mode);
    m_Modules->initialModule.SeedRandom(m_Settings.randomSeed);
    m_Modules->shapeModule.Prepare(*this, m_Settings.randomSeed);
    if (!IsGameObjectActive())
        return;
    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    if (const Transform* transform = gameObject->GetTransformComponent())
        m_State.previousPosition = transform->GetPosition();
    if (::IsPlaying() && m_Settings.playOnAwake)
        Play(true);
    GetParticleSystemUpdateList().push_back(m_UpdateNode);
}

void ParticleSystem::ResetHook()
{
    Super::ResetHook();
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    // A renderer that is already there is kept with its materials; only an added one gets the
    // default material.
    if (gameObject == nullptr || gameObject->QueryComponent(ClassID::ParticleSystemRenderer) != nullptr)
        return;
    std::string error;
    Orrex::Component* added = AddComponent(*gameObject, ClassID::ParticleSystemRenderer, nullptr, &error);
    if (added == nullptr)
    {
        LogMessageString(error, 0, __FILE__, __LINE__, kErrorMode);
        return;
    }
    ParticleSystemRenderer& renderer = static_cast<ParticleSystemRenderer&>(*added);
    // Slot 0 has to exist before the material is put in it.
    if (renderer.GetMaterialCount() == 0)
        renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, GetBuiltinResource<Material>("Default-Particle.mat"));
}

void ParticleSystem::Deactivate(int mode)
{
    Super::Deactivate(mode);
    // Particles and play state are kept; the system merely stops being stepped by the frame tick.
    m_UpdateNode.RemoveFromList();
}

ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    const Orrex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<ParticleSystemRenderer*>(gameObject->QueryComponent(ClassID::ParticleSystemRenderer));
}

// Restarts a stopped system, but only resumes one that is paused or still running: that case
// returns early with its time, delay and emission phase untouched. Sub-emitters ignore the call.
void ParticleSystem::Play(bool autoPrewarm)
{
    ParticleSystemState& state = m_State;
    if (state.isSubEmitter)
        return;
    state.stopEmitting = false;
    state.playing = true;
    if (!state.stopped)
        return;
    // The start delay applies only without prewarm. A prewarmed system has no delay set here, even
    // when autoPrewarm is false.
    if (!m_Settings.prewarm)
        state.delayRemaining = m_Settings.startDelay;
    else if (autoPrewarm && m_Settings.looping)
        AutoPrewarm();
    // Set again because the Simulate call inside AutoPrewarm ends with playing false. A prewarm
    // ends on a cycle boundary, so time 0 is the same point of the loop.
    state.playing = true;
    state.time = 0.0f;
    state.accumulatedTime = 0.0f;
    m_Modules->emission = EmissionAccumulator();
    GetParticleSystemUpdateList().push_back(m_UpdateNode);
}

void ParticleSystem::Stop()
{
    // Live particles are not touched, and playing keeps its value, so they can go on ageing while
    // no new ones are due.
    m_State.stopped = true;
    m_State.stopEmitting = true;
}

void ParticleSystem::Pause()
{
    m_State.playing = false;
    // With stopped false the next Play takes its resume path instead of starting over.
    m_State.stopped = false;
}

void ParticleSystem::Clear()
{
    ResizeParticles(0);
    // With emission stopped and the particles gone, nothing is left to play.
    if (m_State.stopEmitting)
        m_State.playing = false;
    m_UpdateNode.RemoveFromList();
    // Has to follow the resize, so that the bounds come from the emptied arrays.
    ComputeBounds();
    UpdateBounds();
}

namespace
{
// base plus the longest sum of start lifetimes down the sub-emitter chain;
// a system already on the chain ends that branch.
float ChainLifetime(const ParticleSystem& system, float base, dynamic_array<const ParticleSystem*>& chain)
{
    // The chain holds only the systems from the root down to this one, as each is popped on
    // return. A system shared by two branches therefore counts in both, while a cycle still ends.
    chain.push_back(&system);
    float best = 0.0f;
    ParticleSystem* slots[SubModule::kSlotCount];
    system.GetSubModule().GetSubEmitters(slots);
    for (ParticleSystem* slot : slots)
    {
        if (slot == nullptr || std::find(chain.begin(), chain.end(), slot) != chain.end())
            continue;
        // With base 5, a sub-emitter of lifetime 2 gives 7, and one of lifetime 1 below it gives
        // 8. Without sub-emitters the result is 0, not base, which is why the caller takes the
        // larger of the two.
        const float x = base + slot->GetStartLifetime();
        best = std::max(best, x);
        best = std::max(best, ChainLifetime(*slot, x, chain));
    }
    chain.pop_back();
    return best;
}
} // namespace

// Works out how to reach time t without stepping all of it: only the last span seconds can have
// left particles alive, so the state is moved to their start and the caller steps just those.
bool ParticleSystem::PrepareSimulate(float t, float& span)
{
    const float duration = m_Settings.lengthInSec;
    const float lifetime = GetStartLifetime();
    const float step = GetTimeManager().GetFixedDeltaTime();
    // A system that does not loop has no particles left by then: length 5 and lifetime 2 are over
    // after 7. False comes back before the time or emission state is touched.
    if (!m_Settings.looping && lifetime + duration < t)
        return false;
    dynamic_array<const ParticleSystem*> chain(kMemParticlesTemp);
    const float chained = m_Modules->subModule.enabled ? ChainLifetime(*this, lifetime, chain) : 0.0f;
    const float keep = std::max(chained, lifetime);
    // The part of t beyond whole steps goes into the span. For t 10.1, step 0.25 and keep 2, r is
    // 0.1, start 8 and span 2.1.
    const float r = std::fmod(t, step);
    float start = t - keep - r;
    span = keep + r;
    if (!m_Settings.prewarm)
    {
        // Nothing was emitted before time 0 without prewarm: t 1 with keep 2 would start at -1,
        // and instead starts at 0 with span 1.
        start = std::max(start, 0.0f);
        span = std::min(span, t);
    }
    const float sign = start >= 0.0f ? 1.0f : -1.0f;
    const double a = std::fabs(double(start));
    // Wrapped in one go: adding the duration to a far negative start would
    // stop changing it.
    const double w = start < 0.0f ? double(start) - double(duration) * std::floor(double(start) / duration)
                                  : double(start);
    // A prewarm to t 0 with keep 2 and length 5 starts at -2, which wraps to 3; two seconds of
    // stepping then reach the end of the cycle.
    m_State.time = std::fmod(float(w), duration);
    // Only counted, so that the accumulator ends in the right phase; steps
    // are counted by an integer over at most the last cycle of the skipped
    // time (a float count stops growing).
    const double total = std::max(0.0, std::ceil((a - 1e-4) / step));
    // Rounded up to cover the whole cycle: length 5 at step 0.25 is 20 steps. The 1e-4 taken off
    // above keeps a start that rounding put just past a whole step from counting one more.
    const double cycle = std::ceil(double(duration) / step);
    const double countedSteps = std::min(std::min(total, cycle), double(kMaxSteps));
    EmissionAccumulator counted;
    // The step index stays a double: the skipped total can pass any integer.
    const int64_t steps = int64_t(countedSteps);
    for (int64_t j = 0; j < steps; ++j)
    {
        const double c = w + (total - countedSteps + double(j)) * step;
        // Only the local accumulator takes part; the system's own is written once, after the loop.
        m_Modules->emissionModule.EmitCount(counted, Vector3f(0, 0, 0), float(std::fmod(c, double(duration))),
                                   float(std::fmod(c + step, double(duration))), step, duration);
    }
    // The count ran forwards over the length of the skipped time, so for a start before zero the
    // fraction is mirrored: 0.25 becomes 0.75, then 0.7501 with the small addition.
    m_Modules->emission.carriedFraction =
        (sign > 0.0f ? counted.carriedFraction : 1.0f - counted.carriedFraction) + 1e-4f;
    return true;
}

// Brings the system to time t and leaves it paused there, so that a later Play goes on from that
// point.
void ParticleSystem::Simulate(float t)
{
    // Passes false because the stepping below already covers the prewarm.
    if (!m_State.playing)
        Play(false);
    if (m_State.delayRemaining > 0.0f)
    {
        // The delay uses up time first: delay 1 and t 3 leave 2 to simulate, while t 0.4 leaves a
        // delay of 0.6 and simulates to 0.
        const float delay = m_State.delayRemaining;
        m_State.delayRemaining = std::max(0.0f, delay - t);
        t = std::max(0.0f, t - delay);
    }
    float span = 0.0f;
    if (!PrepareSimulate(t, span))
        return;
    // Only this system is updated; it returns to the update list afterwards.
    const bool wasListed = m_UpdateNode.IsInList();
    List<ParticleSystem> single;
    // The node is lent to the local list, so whether it was in the update list has to be noted
    // before this.
    single.push_back(m_UpdateNode);
    UpdateSystems(single, span, true);
    // Unlinks the node before the local list goes out of scope.
    single.clear();
    if (wasListed)
        GetParticleSystemUpdateList().push_back(m_UpdateNode);
    m_State.playing = false;
    m_State.stopped = false;
}

void ParticleSystem::Emit(int count)
{
    PlayIfStopped();
    // Nothing is emitted here; the request is added to what is pending. The sum is made in 64 bits
    // and capped, so repeated large requests cannot wrap, and a negative count adds nothing.
    const long long pending = static_cast<long long>(m_State.pendingEmission) + std::max(count, 0);
    m_State.pendingEmission = static_cast<int32_t>(std::min<long long>(pending, INT32_MAX));
}

void ParticleSystem::PlayIfStopped()
{
    if (!IsStopped())
        return;
    m_State.playing = true;
    // Keeps regular emission off, so that waking a stopped system for Emit yields only the
    // particles asked for.
    m_State.stopEmitting = true;
    GetParticleSystemUpdateList().push_back(m_UpdateNode);
}

bool ParticleSystem::IsAlive() const
{
    // A stopped system lives until its last particle is gone; any other counts as alive even with
    // none.
    if (IsStopped())
        return m_Particles.array_size() > 0;
    return true;
}

// Makes the optional arrays first, so that scripts read the default axis (0, 1, 0) instead of the
// zero a missing array gives. The caller's buffer must hold the smaller of n and the particle
// count.
void ParticleSystem::GetParticles(ParticleRecord* records, int n)
{
    if (!m_Particles.usesRotationAxis)
        m_Particles.EnableRotationAxis();
    if (!m_Particles.usesBirthEmissionRemainder)
        m_Particles.EnableBirthEmissionRemainder();
    const size_t count = std::min(static_cast<size_t>(std::max(n, 0)), m_Particles.array_size());
    m_Particles.CopyToRecords(records, count);
}

// Replaces the whole set; a negative n acts as 0 and empties it. The optional arrays are made
// first so that the records' axis and remainder have somewhere to go. If the arrays cannot grow,
// the old particles stay.
void ParticleSystem::SetParticles(const ParticleRecord* records, int n)
{
    if (!m_Particles.usesRotationAxis)
        m_Particles.EnableRotationAxis();
    if (!m_Particles.usesBirthEmissionRemainder)
        m_Particles.EnableBirthEmissionRemainder();
    const size_t count = static_cast<size_t>(std::max(n, 0));
    if (!m_Particles.Resize(count))
        return;
    m_Particles.CopyFromRecords(records, count);
    for (size_t i = 0; i < m_Particles.array_size();)
    {
        // Negated so that a NaN lifetime is removed too, while exactly 0 stays. After a kill, i is
        // not advanced and the size is read again, since the arrays have changed at that place.
        if (!(m_Particles.remainingLifetime[i] >= 0.0f))
            KillParticle(i);
        else
            ++i;
    }
}

ColorRGBAf ParticleSystem::GetStartColor() const
{
    ColorRGBAf color;
    color.SetFromBytes(m_Modules->initialModule.startColor.maxColor);
    return color;
}

void ParticleSystem::SetStartColor(const ColorRGBAf& color)
{
    auto toByte = [](float channel) {
        // Clamped, then rounded to the nearest step by the added half: 0.5 gives 127.5 and becomes
        // 128.
        return static_cast<uint8_t>(std::min(std::max(channel, 0.0f), 1.0f) * 255.0f + 0.5f);
    };
    m_Modules->initialModule.startColor.maxColor =
        ColorRGBA32(toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a));
}

void ParticleSystem::AutoPrewarm()
{
    if (m_Settings.prewarm && m_Settings.looping)
        Simulate(0.0f);
}

// Works on copies, so the stored colour and size stay the base values and the modules never
// compound from one call to the next. Each output needs room for every particle.
void ParticleSystem::ApplyRenderModules(const ParticleArrays& particles, ColorRGBA32* colors, float* sizes,
                                        float* sheetPositions) const
{
    const size_t count = particles.array_size();
    std::copy(particles.color.begin(), particles.color.begin() + count, colors);
    std::copy(particles.size.begin(), particles.size.begin() + count, sizes);
    if (m_Modules->colorModule.enabled)
        m_Modules->colorModule.Apply(particles, colors);
    // Runs on the output of the colour module, so the two combine; size below goes the same way.
    if (m_Modules->colorBySpeedModule.enabled)
        m_Modules->colorBySpeedModule.Apply(particles, colors);
    if (m_Modules->sizeModule.enabled)
        m_Modules->sizeModule.Apply(particles, sizes);
    if (m_Modules->sizeBySpeedModule.enabled)
        m_Modules->sizeBySpeedModule.Apply(particles, sizes);
    // The sheet positions may be null, and are left unwritten when the module is off.
    if (m_Modules->uvModule.enabled && sheetPositions != nullptr)
        m_Modules->uvModule.Apply(particles, sheetPositions);
}

void TickParticleSystems()
{
    const float dt = GetTimeManager().GetDeltaTime();
    // A frame this short, as when game time stands still, is skipped, and its time is not carried
    // over.
    if (dt < 1e-4f)
        return;
    ParticleSystem::UpdateSystems(GetParticleSystemUpdateList(), dt, false);
}
