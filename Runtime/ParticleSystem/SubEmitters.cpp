// Sub-emitters: the slots, the events a parent's job queues (births along
// living particles, deaths, collisions) and their processing on the main
// thread once every job has finished.

#include "Runtime/ParticleSystem/ParticleSystem.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

// Turns what happens to one system's particles into particles of up to three others.
// EstimateSubEmitterEvents snapshots the slots into the parent's state: presence flags, copies of
// the emission modules and the birth timing. SubModule::Update and QueueSubEmitterEvent read that
// snapshot instead of the sub-emitters and append to state.events. ProcessSubEmitterEvents then
// starts each event's particles in its sub-emitter and steps them forward by the event's age.
// ClearSubEmitterEvents has to run between two estimates, because an estimate sets presence flags
// but does not lower them.
void RemoveDuplicateSubEmitters(ParticleSystem* systems[SubModule::kSlotCount])
{
    // Slots A, A, B become null, A, B, and A, A, A becomes null, null, A. Once slot i is cleared,
    // the null test ends its further matches.
    for (int i = 0; i < SubModule::kSlotCount; ++i)
        for (int j = i + 1; j < SubModule::kSlotCount; ++j)
            if (systems[i] != nullptr && systems[i] == systems[j])
                systems[i] = nullptr;
}

void SubModule::GetSubEmitters(ParticleSystem* systems[kSlotCount]) const
{
    // The array order has to match SubEmitterIndex, since callers index it with those values and
    // with event.subEmitterIndex. One system may appear in several slots here.
    systems[0] = subEmitterBirth.Dereference();
    systems[1] = subEmitterDeath.Dereference();
    systems[2] = subEmitterCollision.Dereference();
}

bool SubModule::HasSubEmitter(int index) const
{
    ParticleSystem* systems[kSlotCount];
    GetSubEmitters(systems);
    // The range test comes before the array read, so an index outside the slots gives false.
    return index >= 0 && index < kSlotCount && systems[index] != nullptr;
}

void SubModule::Update(ParticleSystem& system, size_t first, size_t end, float dt) const
{
    ParticleSystemState& state = system.m_State;
    ParticleArrays& p = system.m_Particles;
    // A sub-emitter whose particles outlive less than what is left of this
    // update gets no births from it.
    if (!state.subEmitterPresent[kSubEmitterBirth] || state.birthLifetime < state.accumulatedTime)
        return;
    // When the queue is full the loop stops, and the particles not reached keep their emission
    // remainder unchanged for this step.
    for (size_t i = first; i < end && system.EventQueueHasRoom(); ++i)
    {
        // Age at the start of the step on the sub-emitter's timeline. With lifetime 5, 3
        // remaining, dt 0.5 and a start delay of 1, it is 5 - 3 - 0.5 - 1 = 0.5. The clamp comes
        // before the delay is taken off, so a particle younger than dt counts from age 0 and is
        // not mistaken for a delayed one.
        const float age0 =
            std::max(p.initialLifetime[i] - p.remainingLifetime[i] - dt, 0.0f) - state.birthStartDelay;
        // Negative means the start delay is still running. A looping sub-emitter has FLT_MAX as
        // its limit and so does not run out.
        if (age0 < 0.0f || age0 >= state.birthCycleLimit)
            continue;
        // The carried fraction belongs to the parent particle, so it is loaded before and stored
        // back after the call, even if no event was queued. A shared accumulator would mix the
        // emission of different particles.
        EmissionAccumulator accumulator;
        accumulator.carriedFraction = p.birthEmissionRemainder[i];
        system.QueueSubEmitterEvent(accumulator, kSubEmitterBirth, i, age0, dt, state.birthCycleLimit);
        p.birthEmissionRemainder[i] = accumulator.carriedFraction;
    }
}

void ParticleSystem::WorldPositionAndVelocity(size_t i, Vector3f& position, Vector3f& velocity) const
{
    const ParticleArrays& p = m_Particles;
    position = p.position[i];
    velocity = p.velocity[i] + p.moduleVelocity[i];
    // With moveWithTransform the particles are simulated in local space. The velocity goes through
    // as a vector, so the translation does not enter it.
    if (m_Settings.moveWithTransform)
    {
        position = m_State.localToWorld.MultiplyPoint3(position);
        velocity = m_State.localToWorld.MultiplyVector3(velocity);
    }
}

// Nothing here compares eventCount with the capacity, so the caller has to make sure of room
// first, as SubModule::Update does with EventQueueHasRoom.
int ParticleSystem::QueueSubEmitterEvent(EmissionAccumulator& accumulator, int subEmitterIndex, size_t particle,
                                         float t0, float dt, float duration)
{
    ParticleSystemState& state = m_State;
    SubEmitterEvent event;
    WorldPositionAndVelocity(particle, event.position, event.velocity);
    // Counts with the parent's own copy of the emission module, taken by EstimateSubEmitterEvents,
    // so the job does not read the sub-emitter.
    const EmissionCount count =
        m_Modules->subEmission[subEmitterIndex].EmitCount(accumulator, event.velocity, t0, t0 + dt, dt, duration);
    if (count.total <= 0)
        return count.total;
    // Stored after EmitCount has run, so StartParticles later receives the accumulator as this
    // emission left it.
    event.accumulator = accumulator;
    event.subEmitterIndex = subEmitterIndex;
    event.count = count.total;
    event.rateCount = count.rateCount;
    event.dt = dt;
    event.emitTime = t0;
    event.age = 0.0f;
    state.events[state.eventCount++] = event;
    return count.total;
}

int ParticleSystem::EstimateSubEmitterEvents(float dt, bool fixedStep)
{
    ParticleSystemState& state = m_State;
    if (!m_Modules->subModule.enabled)
        return 0;
    ParticleSystem* slots[SubModule::kSlotCount];
    m_Modules->subModule.GetSubEmitters(slots);
    int present = 0;
    for (int k = 0; k < SubModule::kSlotCount; ++k)
    {
        ParticleSystem* sub = slots[k];
        if (sub == nullptr)
            continue;
        state.subEmitterPresent[k] = true;
        m_Modules->subEmission[k] = sub->m_Modules->emissionModule;
        // These two flags are written into the sub-emitter itself, and ClearSubEmitterEvents on
        // the parent does not take them back.
        sub->m_State.stopEmitting = true;
        sub->m_State.isSubEmitter = true;
        ++present;
    }
    if (ParticleSystem* birth = slots[kSubEmitterBirth])
    {
        state.birthStartDelay = birth->m_Settings.startDelay;
        state.birthCycleLimit = birth->m_Settings.looping ? FLT_MAX : birth->m_Settings.lengthInSec;
        state.birthLifetime = birth->GetStartLifetime();
    }
    if (present == 0)
        return 0;

    // The system's own counts over the coming update, the accumulator left
    // as it was. Steps are counted as integers under the update's step cap.
    const EmissionAccumulator saved = m_Modules->emission;
    const float step = SubStepLength(dt, fixedStep);
    const float duration = m_Settings.lengthInSec;
    const int64_t limit = SubModule::kMaxEvents;
    int64_t c = static_cast<int64_t>(m_Particles.array_size());
    int64_t sum = 0;
    // A step this small skips the simulation and also keeps the division below away from zero; the
    // estimate then rests on the living particles alone.
    if (step >= 1e-5f)
    {
        // The cap is compared as a double before the cast, because converting a value too large
        // for int is undefined.
        const double whole = std::floor(double(dt) / double(step));
        const int steps = whole >= double(kMaxSteps) ? kMaxSteps : static_cast<int>(whole);
        float t = state.time;
        for (int k = 1; k <= steps && sum <= limit; ++k)
        {
            const float remaining = dt - float(k) * step;
            float t1 = t + (dt - remaining);
            float length = step;
            // After the wrap t1 can lie before t: with duration 5, 5.1 becomes 0.1. The length
            // passed on therefore stays step instead of t1 - t.
            if (m_Settings.looping)
                t1 = std::fmod(t1, duration);
            else
            {
                t1 = std::min(t1, duration);
                length = t1 - t;
            }
            c +=
                m_Modules->emissionModule.EmitCount(m_Modules->emission, state.emitterVelocity, t, t1, length, duration)
                    .total;
            sum += c;
            t = t1;
        }
    }
    m_Modules->emission = saved;
    // Each particle is taken to cause one event per step and slot. With 10 particles, two steps
    // emitting 3 each and one slot, c goes 13, 16, sum is 29 and the estimate 29 + 16 + 5 = 50.
    // The 64-bit sum is clamped to kMaxEvents before it is narrowed.
    const int64_t estimate = (sum + c + 5) * present;
    return static_cast<int>(std::min(estimate, limit));
}

void ParticleSystem::ProcessSubEmitterEvents(bool fixedStep)
{
    ParticleSystemState& state = m_State;
    ParticleSystem* slots[SubModule::kSlotCount];
    m_Modules->subModule.GetSubEmitters(slots);
    // All events of a pass share the update's step cap: 1024 events of a
    // huge playback speed would otherwise each run it in full.
    int stepBudget = kMaxSteps;
    for (int32_t e = 0; e < state.eventCount; ++e)
    {
        SubEmitterEvent& event = state.events[e];
        ParticleSystem* sub = slots[event.subEmitterIndex];
        // The slots were resolved again for this pass, so an event whose sub-emitter is gone by
        // now is skipped.
        if (sub == nullptr || event.count <= 0)
            continue;
        const Vector3f forward = NormalizeSafe(event.velocity);
        const float c = std::fabs(Dot(forward, Vector3f(0, 0, 1)));
        // Up slides from Z to Y as the velocity turns towards the Z axis, so it does not become
        // parallel to forward: forward (1, 0, 0) gives up Z, forward (0, 0, 1) gives up Y.
        const Vector3f up = (1.0f - c) * Vector3f(0, 0, 1) + c * Vector3f(0, 1, 0);
        Matrix3x3f rotation;
        if (!LookRotationToMatrix(forward, up, &rotation))
            rotation.SetIdentity();
        Matrix4x4f matrix;
        matrix.SetIdentity();
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                matrix.Get(row, column) = rotation.Get(row, column);
        matrix.SetPosition(event.position);
        Vector3f velocity = event.velocity;
        // Events are in world space, so a sub-emitter simulating locally needs both matrix and
        // velocity taken into its own space. Without a transform, identity leaves them as they
        // are.
        if (sub->m_Settings.moveWithTransform)
        {
            const Orrex::GameObject* gameObject = sub->GetGameObjectPtr();
            const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
            const Matrix4x4f localToWorld =
                transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
            Matrix4x4f worldToLocal;
            Matrix4x4f::InvertAffine(localToWorld, worldToLocal);
            Matrix4x4f local;
            MultiplyMatrices4x4(&worldToLocal, &matrix, &local);
            matrix = local;
            velocity = worldToLocal.MultiplyVector3(velocity);
        }
        const float step = SubStepLength(event.age, fixedStep);
        float emitTime = event.emitTime;
        // A birth event's time can pass the sub-emitter's length when it loops: 7 with length 5
        // becomes 2.
        if (sub->m_Settings.looping)
            emitTime = std::fmod(emitTime, sub->m_Settings.lengthInSec);
        const size_t first = sub->AddParticles(event.count);
        sub->StartParticles(first, matrix, event.dt, emitTime, event.rateCount, event.accumulator, velocity);
        // New particles go at the end, so index 0 means the sub-emitter was empty before this
        // event.
        if (first == 0)
            sub->PlayIfStopped();
        if (step > 1e-4f)
        {
            // Whole steps, counted as integers; the rest below a step is
            // dropped.
            const double whole = std::floor(double(event.age) / double(step));
            // An age of 0.05 at step 0.02 gives 2 steps. Once the budget is spent, later events
            // still start their particles but do not move them forward.
            const int steps = whole >= double(stepBudget) ? stepBudget : static_cast<int>(whole);
            stepBudget -= steps;
            // Passing first limits the catch-up to this event's particles; older ones must not
            // advance again.
            for (int k = 0; k < steps; ++k)
                sub->UpdateParticles(first, step);
        }
    }
}

void ParticleSystem::ClearSubEmitterEvents()
{
    ParticleSystemState& state = m_State;
    // The queue is only forgotten here, not freed, so its storage has to be owned elsewhere.
    state.events = nullptr;
    state.eventCount = 0;
    state.eventCapacity = 0;
    state.birthStartDelay = 0.0f;
    state.birthCycleLimit = 0.0f;
    state.birthLifetime = 0.0f;
    for (bool& present : state.subEmitterPresent)
        present = false;
}
