// The per-frame update of particle systems: the four passes over a list, the
// update job of one system and its step loop, emission and the start and
// death of particles, bounds.

#include "Runtime/ParticleSystem/ParticleSystem.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/ModuleLanes.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Core/Threads/JobScheduler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// Passes that may unlink systems walk a moved-out copy of the list; each
// system goes back to the end of the list before its body runs, so the body
// may unlink it.
template<class Body>
void ForEachSafely(List<ParticleSystem>& systems, Body body)
{
    List<ParticleSystem> pending;
    pending.append(systems);
    while (!pending.empty())
    {
        ListNode<ParticleSystem>& node = pending.front();
        systems.push_back(node);
        body(*node.GetData());
    }
}
} // namespace

float ParticleSystem::SubStepLength(float dt, bool fixedStep)
{
    if (fixedStep)
        return GetTimeManager().GetFixedDeltaTime();
    if (dt <= kMaxStepLength)
        return dt;
    return dt / std::ceil(dt / kMaxStepLength);
}

void ParticleSystem::UpdateSystems(List<ParticleSystem>& systems, float dt, bool fixedStep)
{
    if (dt < 1e-4f)
    {
        ForEachSafely(systems, [dt](ParticleSystem& system) {
            if (system.BeginUpdate(dt))
                system.UpdateBounds();
        });
        return;
    }
    // Pass 1: each system's room in one shared block of events.
    int systemCount = 0;
    size_t totalEvents = 0;
    for (ListNode<ParticleSystem>& node : systems)
    {
        ParticleSystem& system = *node.GetData();
        const int capacity = std::min(system.EstimateSubEmitterEvents(dt, fixedStep), int(SubModule::kMaxEvents));
        system.m_State.eventCapacity = capacity;
        totalEvents += static_cast<size_t>(capacity);
        ++systemCount;
    }
    dynamic_array<SubEmitterEvent> block(kMemGeometryTemp);
    block.resize_filled(totalEvents, SubEmitterEvent());
    if (systemCount > 0)
    {
        JobScheduler* scheduler = GetJobScheduler();
        const int group = scheduler != nullptr ? scheduler->BeginGroup(systemCount) : -1;
        // The last system's job is the caller's own: it would otherwise wait
        // idle for a worker to wake, which is most of the time of one system.
        ParticleSystem* callersJob = nullptr;
        size_t offset = 0;
        for (ListNode<ParticleSystem>& node : systems)
        {
            ParticleSystem& system = *node.GetData();
            ParticleSystemState& state = system.m_State;
            const size_t capacity = static_cast<size_t>(state.eventCapacity);
            state.events = capacity > 0 ? block.data() + offset : nullptr;
            state.eventCount = 0;
            offset += capacity;
            if (!system.BeginUpdate(dt))
            {
                state.eventCapacity = 0;
                continue;
            }
            system.m_JobDeltaTime = dt;
            system.m_JobFixedStep = fixedStep;
            // Without a scheduler (none made yet, or already gone) the
            // update runs here; a scheduler without a free group leaves the
            // systems where they were.
            if (scheduler == nullptr)
            {
                ParticleSystem::UpdateJob(&system);
                continue;
            }
            if (group < 0)
                continue;
            if (callersJob != nullptr)
                scheduler->SubmitJob(group, &ParticleSystem::UpdateJob, callersJob, nullptr);
            callersJob = &system;
        }
        if (group >= 0)
        {
            if (callersJob != nullptr)
                ParticleSystem::UpdateJob(callersJob);
            scheduler->WaitForGroup(group);
        }
    }
    // Pass 3, in list order. A sub-emitter that starts playing relinks
    // itself, so the order is taken first.
    dynamic_array<ParticleSystem*> order(kMemParticlesTemp);
    for (ListNode<ParticleSystem>& node : systems)
        order.push_back(node.GetData());
    for (ParticleSystem* system : order)
        if (system->m_State.eventCount > 0)
            system->ProcessSubEmitterEvents(fixedStep);
    for (ParticleSystem* system : order)
        system->ClearSubEmitterEvents();
    ForEachSafely(systems, [](ParticleSystem& system) { system.UpdateBounds(); });
}

bool ParticleSystem::BeginUpdate(float dt)
{
    if (!IsGameObjectActive())
        return false;
    ParticleSystemState& state = m_State;
    state.emitByDistance = m_Modules->emissionModule.m_Type == kEmissionDistance;
    const Transform* transform = GetGameObjectPtr()->GetTransformComponent();
    state.localToWorld = transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
    if (state.playing && dt > 1e-4f && transform != nullptr)
    {
        const Vector3f position = transform->GetPosition();
        state.emitterVelocity =
            m_Settings.moveWithTransform ? Vector3f(0, 0, 0) : (position - state.previousPosition) * (1.0f / dt);
        state.previousPosition = position;
    }
    if (m_Modules->collisionModule.enabled)
        m_Modules->collisionModule.Prepare(m_Settings.moveWithTransform, state.localToWorld);
    if (const ParticleSystemRenderer* renderer = GetRenderer())
    {
        state.sortMode = renderer->GetSortMode();
        if (renderer->GetRenderMode() == kParticleRenderMesh && !m_Particles.usesRotationAxis)
            m_Particles.EnableRotationAxis();
    }
    if (m_Modules->subModule.enabled && m_Modules->subModule.HasSubEmitter(kSubEmitterBirth) &&
        !m_Particles.usesBirthEmissionRemainder)
        m_Particles.EnableBirthEmissionRemainder();
    // Gravity is read here, on the main thread, for the job.
    m_JobGravity = m_Modules->initialModule.GetGravity(m_Settings.moveWithTransform, state.localToWorld);
    return true;
}

void* ParticleSystem::UpdateJob(void* data)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(data);
    ParticleSystemState& state = system.m_State;
    const ParticleSystemSettings& settings = system.m_Settings;
    const float scaled = system.m_JobDeltaTime * std::max(settings.speed, 0.0f);
    const float step = SubStepLength(scaled, system.m_JobFixedStep);
    if (!(step >= 1e-5f))
        return nullptr;
    if (state.playing)
    {
        state.accumulatedTime += scaled;
        if (state.emitByDistance)
        {
            const float t0 = state.time;
            float t1 = state.time + state.accumulatedTime;
            t1 = settings.looping ? std::fmod(t1, settings.lengthInSec) : std::min(t1, settings.lengthInSec);
            system.EmitForStep(t0, t1, scaled, true);
        }
        system.StepLoop(step);
        system.UpdateSizeScales();
    }
    system.ComputeBounds();
    if (state.sortMode > 1)
        SortParticles(Matrix4x4f::identity, system.m_Particles, state.sortMode);
    return nullptr;
}

void ParticleSystem::StepLoop(float step)
{
    ParticleSystemState& state = m_State;
    if (state.delayRemaining > 0.0f)
    {
        const float delay = state.delayRemaining - state.accumulatedTime;
        state.accumulatedTime = std::max(0.0f, state.accumulatedTime - state.delayRemaining);
        state.delayRemaining = std::max(0.0f, delay);
    }
    const float whole = std::floor(state.accumulatedTime / step);
    state.remainingSteps = whole >= float(INT_MAX) ? INT_MAX - 1 : static_cast<int32_t>(whole) - 1;
    // Counted as an integer: past 2^24 steps a float accumulator no longer
    // shrinks by a step.
    int steps = 0;
    size_t particleSteps = 0;
    while (step <= state.accumulatedTime)
    {
        if (steps == kMaxSteps || particleSteps >= kMaxParticleSteps)
        {
            state.accumulatedTime = std::fmod(state.accumulatedTime, step);
            break;
        }
        ++steps;
        particleSteps += m_Particles.array_size();
        const float t0 = state.time;
        AdvanceTime(step);
        if (!m_Settings.looping && state.time >= m_Settings.lengthInSec)
        {
            state.stopped = true;
            state.stopEmitting = true;
        }
        UpdateParticles(0, step);
        particleSteps += EmitForStep(t0, state.time, step, !state.emitByDistance && !state.stopEmitting);
        state.accumulatedTime -= step;
    }
    state.remainingSteps = 0;
}

void ParticleSystem::AdvanceTime(float step)
{
    ParticleSystemState& state = m_State;
    state.time += step;
    for (int32_t i = 0; i < state.eventCount; ++i)
        state.events[i].age += step;
    if (!m_Settings.looping)
        state.time = std::min(state.time, m_Settings.lengthInSec);
    else if (state.time > m_Settings.lengthInSec)
        state.time -= m_Settings.lengthInSec;
}

void ParticleSystem::PreIntegrate(size_t first, size_t end, float dt)
{
    ParticleArrays& p = m_Particles;
    const bool worldSimulation = !m_Settings.moveWithTransform;
    const Matrix4x4f& localToWorld = m_State.localToWorld;
    m_Modules->initialModule.Update(p, first, end, dt, m_JobGravity);
    if (m_Modules->velocityModule.enabled || m_Modules->rotationModule.enabled ||
        m_Modules->rotationBySpeedModule.enabled)
        p.stepTermsCleared = false;
    if (m_Modules->rotationModule.enabled)
        m_Modules->rotationModule.Update(p, first, end);
    if (m_Modules->velocityModule.enabled)
        m_Modules->velocityModule.Update(p, first, end, worldSimulation, localToWorld);
    if (m_Modules->forceModule.enabled)
        m_Modules->forceModule.Update(p, first, end, dt, worldSimulation, localToWorld);
    if (m_Modules->clampVelocityModule.enabled)
        m_Modules->clampVelocityModule.Update(p, first, end);
    if (m_Modules->rotationBySpeedModule.enabled)
        m_Modules->rotationBySpeedModule.Update(p, first, end);
}

void ParticleSystem::PostIntegrate(size_t first, size_t& end, float dt)
{
    if (m_Modules->subModule.enabled)
        m_Modules->subModule.Update(*this, first, end, dt);
    if (m_Modules->collisionModule.enabled)
        m_Modules->collisionModule.Update(*this, first, end, dt);
}

void ParticleSystem::UpdateParticles(size_t from, float dt)
{
    ParticleArrays& p = m_Particles;
    const size_t count = p.array_size();
    // Only the initial module before integration: one pass does both (each
    // particle, a moved-in one included, is reset once).
    const bool fused = !m_Modules->rotationModule.enabled && !m_Modules->velocityModule.enabled &&
                       !m_Modules->forceModule.enabled && !m_Modules->clampVelocityModule.enabled &&
                       !m_Modules->rotationBySpeedModule.enabled;
    size_t firstDead = count;
    // Only a death event reads a dead particle.
    if (fused && p.stepTermsCleared && !m_State.subEmitterPresent[kSubEmitterDeath])
        firstDead = Integrate<true, true, false>(from, count, dt);
    else if (fused && p.stepTermsCleared)
        firstDead = Integrate<true, true>(from, count, dt);
    else if (fused)
    {
        firstDead = Integrate<true, false>(from, count, dt);
        if (from == 0)
            p.stepTermsCleared = true;
    }
    else
    {
        size_t first = from;
        // Fused: each particle visited once by every module and the
        // integration, where every enabled module has a lane form.
        if (MotionLanes::Covers(m_Modules->rotationBySpeedModule, m_Modules->forceModule,
                                m_Modules->clampVelocityModule))
        {
            first = from + (count - from) / 4 * 4;
            firstDead = m_State.subEmitterPresent[kSubEmitterDeath] ? StepInLanes<true>(from, first, dt)
                                                                     : StepInLanes<false>(from, first, dt);
        }
        // Else, and for the last few, a chunk at a time through every module
        // and the integration, so that its arrays stay in cache between the
        // passes. A particle's step reads only its own values, and the force
        // module's draws keep their order.
        for (; first < count; first += kUpdateChunk)
        {
            const size_t end = std::min(count, first + kUpdateChunk);
            PreIntegrate(first, end, dt);
            firstDead = std::min(firstDead, Integrate<false, false>(first, end, dt));
        }
    }
    KillDead(firstDead);
    size_t end = p.array_size();
    PostIntegrate(from, end, dt);
}

// Every particle is stepped where it stands (one that dies keeps its
// position and rotation, as the kill would have left them); KillDead then
// swaps the dead out in the order of the single kill-as-you-go loop. A
// particle's step does not depend on its index, so stepping the last
// particle before it is moved in changes nothing. Four particles at a time:
// their vectors are three lanes of four floats, lane for lane the scalar
// operations. Returns the first dead index, or end for none.
template<bool WithInitialModule, bool TermsCleared, bool KeepDead>
size_t ParticleSystem::Integrate(size_t first, size_t end, float dt)
{
    static_assert(WithInitialModule || !TermsCleared, "cleared terms come from the initial module's step");
    ParticleArrays& p = m_Particles;
    const Vector3f gravityStep = m_JobGravity * dt;
    float* __restrict position = reinterpret_cast<float*>(p.position.data());
    float* __restrict velocity = reinterpret_cast<float*>(p.velocity.data());
    float* __restrict moduleVelocity = reinterpret_cast<float*>(p.moduleVelocity.data());
    float* __restrict rotation = p.rotation.data();
    float* __restrict angularSpeed = p.angularSpeed.data();
    float* __restrict lifetime = p.remainingLifetime.data();
    const FourLanes step = Broadcast(dt), zero = Broadcast(0.0f);
    const FourLanes gravity[3] = {{gravityStep.x, gravityStep.y, gravityStep.z, gravityStep.x},
                                  {gravityStep.y, gravityStep.z, gravityStep.x, gravityStep.y},
                                  {gravityStep.z, gravityStep.x, gravityStep.y, gravityStep.z}};
    size_t firstDead = end;
    size_t i = first;
    for (; i + 4 <= end; i += 4)
    {
        const FourLanes life = LoadLanes(lifetime + i) - step;
        StoreLanes(lifetime + i, life);
        const FourMasks dead = life < zero;
        if (firstDead == end && AnyLane(dead))
            firstDead = i + FirstLane(dead);
        // Each particle's mask over its three components.
        const FourMasks deadComponents[3] = {Shuffle<0, 0, 0, 1>(dead, dead), Shuffle<1, 1, 2, 2>(dead, dead),
                                             Shuffle<2, 3, 3, 3>(dead, dead)};
        for (int k = 0; k < 3; ++k)
        {
            float* const v = velocity + 3 * i + 4 * k;
            float* const x = position + 3 * i + 4 * k;
            FourLanes speed = LoadLanes(v);
            FourLanes extra = zero;
            if (WithInitialModule)
            {
                speed += gravity[k];
                StoreLanes(v, speed);
                if (!TermsCleared)
                    StoreLanes(moduleVelocity + 3 * i + 4 * k, zero);
            }
            else
                extra = LoadLanes(moduleVelocity + 3 * i + 4 * k);
            const FourLanes moved = LoadLanes(x);
            if (KeepDead)
                StoreLanes(x, deadComponents[k] ? moved : moved + step * (speed + extra));
            else
                StoreLanes(x, moved + step * (speed + extra));
        }
        if (!TermsCleared)
        {
            FourLanes spin = zero;
            if (WithInitialModule)
                StoreLanes(angularSpeed + i, zero);
            else
                spin = LoadLanes(angularSpeed + i);
            const FourLanes turned = LoadLanes(rotation + i);
            StoreLanes(rotation + i, dead ? turned : turned + step * spin);
        }
    }
    const Vector3f noExtra(0, 0, 0);
    for (; i < end; ++i)
    {
        Vector3f& v = p.velocity[i];
        if (WithInitialModule)
        {
            v += gravityStep;
            if (!TermsCleared)
            {
                p.moduleVelocity[i] = noExtra;
                angularSpeed[i] = 0.0f;
            }
        }
        lifetime[i] -= dt;
        if (lifetime[i] < 0.0f)
        {
            firstDead = std::min(firstDead, i);
            continue;
        }
        p.position[i] += dt * (v + (WithInitialModule ? noExtra : p.moduleVelocity[i]));
        if (!TermsCleared)
            rotation[i] += dt * angularSpeed[i];
    }
    return firstDead;
}

// PreIntegrate and Integrate<false, false> in one visit of each particle,
// four at a time: the same operations in the same order on each particle.
// [Limit: end - first is a multiple of 4; no rotation by speed, per-frame
// force draws or per-axis clamp] Without KeepDead the dead move and turn
// too, as in Integrate.
template<bool KeepDead>
size_t ParticleSystem::StepInLanes(size_t first, size_t end, float dt)
{
    ParticleArrays& p = m_Particles;
    const MotionLanes motion(m_Modules->rotationModule, m_Modules->velocityModule, m_Modules->forceModule,
                             m_Modules->clampVelocityModule, !m_Settings.moveWithTransform, m_State.localToWorld);
    if (motion.WritesTerms())
        p.stepTermsCleared = false;
    const FourLanes step = Broadcast(dt), zero = Broadcast(0.0f);
    size_t firstDead = end;
    for (size_t i = first; i < end; i += 4)
    {
        LaneVectors velocity, moduleVelocity;
        FourLanes spin;
        motion.PreIntegrate(p, i, step, m_JobGravity, velocity, moduleVelocity, spin);
        StoreVectors(p.velocity.data() + i, velocity);
        StoreVectors(p.moduleVelocity.data() + i, moduleVelocity);
        StoreLanes(p.angularSpeed.data() + i, spin);
        // Integrate: the dead keep their position and rotation.
        float* const lifetime = p.remainingLifetime.data() + i;
        const FourLanes life = LoadLanes(lifetime) - step;
        StoreLanes(lifetime, life);
        const FourMasks dead = life < zero;
        if (firstDead == end && AnyLane(dead))
            firstDead = i + FirstLane(dead);
        const LaneVectors total = velocity + moduleVelocity;
        const LaneVectors position = LoadVectors(p.position.data() + i);
        const LaneVectors moved{position.x + step * total.x, position.y + step * total.y,
                                position.z + step * total.z};
        float* const turned = p.rotation.data() + i;
        const FourLanes angle = LoadLanes(turned);
        const FourLanes spun = angle + step * spin;
        if (KeepDead)
        {
            StoreVectors(p.position.data() + i, LaneVectors{Select(dead, position.x, moved.x),
                                                            Select(dead, position.y, moved.y),
                                                            Select(dead, position.z, moved.z)});
            StoreLanes(turned, Select(dead, angle, spun));
        }
        else
        {
            StoreVectors(p.position.data() + i, moved);
            StoreLanes(turned, spun);
        }
    }
    return firstDead;
}

void ParticleSystem::KillDead(size_t from)
{
    ParticleArrays& p = m_Particles;
    size_t count = p.array_size();
    size_t i = from;
    const FourLanes zero = Broadcast(0.0f);
    while (i < count)
    {
        // Four living particles stay as they are.
        if (i + 4 <= count && !AnyLane(LoadLanes(p.remainingLifetime.data() + i) < zero))
        {
            i += 4;
            continue;
        }
        if (p.remainingLifetime[i] < 0.0f)
        {
            QueueDeathEvent(i);
            --count;
            p.MoveParticle(i, count);
        }
        else
            ++i;
    }
    if (count != p.array_size())
        ResizeParticles(count);
}

size_t ParticleSystem::EmitForStep(float t0, float t1, float dt, bool emit)
{
    ParticleSystemState& state = m_State;
    int rateCount = 0;
    if (emit && m_Modules->emissionModule.enabled)
    {
        const EmissionCount count = m_Modules->emissionModule.EmitCount(m_Modules->emission, state.emitterVelocity, t0,
                                                                        t1, dt, m_Settings.lengthInSec);
        const long long pending = static_cast<long long>(state.pendingEmission) + count.total;
        state.pendingEmission = static_cast<int32_t>(std::min<long long>(pending, INT32_MAX));
        rateCount = count.rateCount;
    }
    size_t started = 0;
    if (state.pendingEmission > 0)
    {
        const size_t first = AddParticles(state.pendingEmission);
        started = m_Particles.array_size() - first;
        const Matrix4x4f& matrix = m_Settings.moveWithTransform ? Matrix4x4f::identity : state.localToWorld;
        StartParticles(first, matrix, dt, t1, rateCount, m_Modules->emission, state.emitterVelocity);
    }
    state.pendingEmission = 0;
    return started;
}

size_t ParticleSystem::AddParticles(int count)
{
    const size_t oldCount = m_Particles.array_size();
    // A negative limit allows no particles.
    const size_t limit = static_cast<size_t>(std::max(m_Modules->initialModule.maxNumParticles, 0));
    const size_t wanted = oldCount + static_cast<size_t>(std::max(count, 0));
    // A lowered limit shrinks the arrays here; a refused growth keeps them.
    m_Particles.Resize(std::min(wanted, limit));
    return oldCount;
}

void ParticleSystem::StartParticles(size_t first, const Matrix4x4f& matrix, float dt, float t, int rateCount,
                                    const EmissionAccumulator& accumulator, const Vector3f& emitterVelocity)
{
    ParticleArrays& p = m_Particles;
    const ParticleSystemState& state = m_State;
    const float duration = m_Settings.lengthInSec;
    m_Modules->initialModule.Start(p, duration, matrix, first, t);
    if (m_Modules->shapeModule.enabled)
        m_Modules->shapeModule.Start(p, matrix, first);
    const float tn = t / duration;
    const Vector3f inherited = emitterVelocity * m_Modules->initialModule.inheritVelocity;
    const MinMaxCurve& startSpeed = m_Modules->initialModule.startSpeed;
    auto startFraction = [&](size_t i) {
        const size_t k = i - first;
        return k < static_cast<size_t>(std::max(rateCount, 0))
                   ? (float(k) + accumulator.carriedFraction) * accumulator.timePerParticle
                   : 0.0f;
    };
    const size_t prepared = PrepareStartsInLanes(first, dt, tn, startFraction);
    size_t i = first;
    while (i < p.array_size())
    {
        const float frac = startFraction(i);
        if (i >= prepared)
        {
            p.velocity[i] *= startSpeed.Evaluate(tn, p.randomValue[i]);
            PreIntegrate(i, i + 1, dt * frac);
        }
        p.velocity[i] += inherited;
        p.position[i] -= dt * (float(state.remainingSteps) + frac) * emitterVelocity;
        p.remainingLifetime[i] -= dt * frac;
        if (p.remainingLifetime[i] < 0.0f)
        {
            KillParticle(i);
            continue;
        }
        p.position[i] += dt * frac * (p.velocity[i] + p.moduleVelocity[i]);
        p.rotation[i] += dt * frac * p.angularSpeed[i];
        // A kill here moves an unstarted particle into i, which is then
        // started like the others.
        const size_t count = p.array_size();
        size_t end = i + 1;
        PostIntegrate(i, end, dt * frac);
        if (p.array_size() == count)
            ++i;
    }
}

// The start speed and PreIntegrate of new particles from first on, four at
// a time, ahead of the rest of their start: each particle's own values, so
// the order changes nothing while no start kills a particle (a kill moves
// another particle into the place). Returns the end of the prepared ones.
template<class StartFraction>
size_t ParticleSystem::PrepareStartsInLanes(size_t first, float dt, float tn, const StartFraction& startFraction)
{
    ParticleArrays& p = m_Particles;
    const size_t count = p.array_size();
    const size_t end = first + (count - first) / 4 * 4;
    if (end == first || m_Modules->subModule.enabled || m_Modules->collisionModule.enabled ||
        !MotionLanes::Covers(m_Modules->rotationBySpeedModule, m_Modules->forceModule, m_Modules->clampVelocityModule))
        return first;
    for (size_t i = first; i < count; ++i)
        if (p.remainingLifetime[i] - dt * startFraction(i) < 0.0f)
            return first;
    const MotionLanes motion(m_Modules->rotationModule, m_Modules->velocityModule, m_Modules->forceModule,
                             m_Modules->clampVelocityModule, !m_Settings.moveWithTransform, m_State.localToWorld);
    if (motion.WritesTerms())
        p.stepTermsCleared = false;
    const MinMaxCurve& startSpeed = m_Modules->initialModule.startSpeed;
    for (size_t i = first; i < end; i += 4)
    {
        float steps[4];
        for (size_t k = 0; k < 4; ++k)
        {
            p.velocity[i + k] *= startSpeed.Evaluate(tn, p.randomValue[i + k]);
            steps[k] = dt * startFraction(i + k);
        }
        LaneVectors velocity, moduleVelocity;
        FourLanes spin;
        motion.PreIntegrate(p, i, LoadLanes(steps), m_JobGravity, velocity, moduleVelocity, spin);
        StoreVectors(p.velocity.data() + i, velocity);
        StoreVectors(p.moduleVelocity.data() + i, moduleVelocity);
        StoreLanes(p.angularSpeed.data() + i, spin);
    }
    return end;
}

void ParticleSystem::QueueDeathEvent(size_t index)
{
    if (m_State.subEmitterPresent[kSubEmitterDeath] && EventQueueHasRoom())
    {
        EmissionAccumulator accumulator;
        QueueSubEmitterEvent(accumulator, kSubEmitterDeath, index, 0.0f, 1e-4f, 1.0f);
    }
}

void ParticleSystem::KillParticle(size_t index)
{
    QueueDeathEvent(index);
    const size_t last = m_Particles.array_size() - 1;
    m_Particles.MoveParticle(index, last);
    ResizeParticles(last);
}

void ParticleSystem::ResizeParticles(size_t count)
{
    // Shrinking keeps the capacity, so it cannot fail.
    m_Particles.Resize(count);
}

void ParticleSystem::ComputeBounds()
{
    const ParticleArrays& p = m_Particles;
    ParticleBounds& bounds = m_State.bounds;
    if (p.array_size() == 0)
    {
        bounds = ParticleBounds();
        return;
    }
    // Lane by lane over the floats, four particles (twelve floats, three
    // vectors) at a time; the selects keep std::min/max's NaN rule per lane,
    // and every lane starts from the first particle.
    const float* f = &p.position[0].x;
    const size_t floats = p.array_size() * 3;
    float lo[12], hi[12];
    for (int k = 0; k < 12; ++k)
        lo[k] = hi[k] = f[k % 3];
    FourLanes lo0, lo1, lo2, hi0, hi1, hi2;
    std::memcpy(&lo0, lo, 16);
    std::memcpy(&lo1, lo + 4, 16);
    std::memcpy(&lo2, lo + 8, 16);
    hi0 = lo0;
    hi1 = lo1;
    hi2 = lo2;
    size_t j = 0;
    for (; j + 12 <= floats; j += 12)
    {
        FourLanes v0, v1, v2;
        std::memcpy(&v0, f + j, 16);
        std::memcpy(&v1, f + j + 4, 16);
        std::memcpy(&v2, f + j + 8, 16);
        lo0 = v0 < lo0 ? v0 : lo0;
        lo1 = v1 < lo1 ? v1 : lo1;
        lo2 = v2 < lo2 ? v2 : lo2;
        hi0 = hi0 < v0 ? v0 : hi0;
        hi1 = hi1 < v1 ? v1 : hi1;
        hi2 = hi2 < v2 ? v2 : hi2;
    }
    const FourLanes lanesLo[3] = {lo0, lo1, lo2}, lanesHi[3] = {hi0, hi1, hi2};
    std::memcpy(lo, lanesLo, sizeof(lo));
    std::memcpy(hi, lanesHi, sizeof(hi));
    for (; j < floats; ++j)
    {
        lo[j % 3] = std::min(lo[j % 3], f[j]);
        hi[j % 3] = std::max(hi[j % 3], f[j]);
    }
    for (int k = 3; k < 12; ++k)
    {
        lo[k % 3] = std::min(lo[k % 3], lo[k]);
        hi[k % 3] = std::max(hi[k % 3], hi[k]);
    }
    const Vector3f lo3(lo[0], lo[1], lo[2]), hi3(hi[0], hi[1], hi[2]);
    const float grow = m_State.maxSize * 1.42f * 0.5f;
    bounds.min = lo3 - Vector3f(grow, grow, grow);
    bounds.max = hi3 + Vector3f(grow, grow, grow);
}

void ParticleSystem::UpdateSizeScales()
{
    ParticleSystemState& state = m_State;
    float maxSize = m_Modules->initialModule.startSize.scalar;
    if (m_Modules->sizeModule.enabled)
        maxSize *= m_Modules->sizeModule.curve.scalar;
    if (m_Modules->sizeBySpeedModule.enabled)
        maxSize *= m_Modules->sizeBySpeedModule.curve.scalar;
    state.maxSize = maxSize;
    state.tilesX = m_Modules->uvModule.enabled ? m_Modules->uvModule.tilesX : 1;
    state.tilesY = m_Modules->uvModule.enabled ? m_Modules->uvModule.tilesY : 1;
}

void ParticleSystem::UpdateBounds()
{
    ParticleSystemState& state = m_State;
    if (m_Particles.array_size() == 0 && state.playing && state.stopEmitting)
    {
        state.playing = false;
        m_UpdateNode.RemoveFromList();
    }
    ParticleSystemRenderer* renderer = GetRenderer();
    if (renderer == nullptr)
        return;
    AABB box((state.bounds.min + state.bounds.max) * 0.5f, (state.bounds.max - state.bounds.min) * 0.5f);
    const Transform* transform = GetGameObjectPtr()->GetTransformComponent();
    if (m_Settings.moveWithTransform && transform != nullptr)
        TransformAABBByPositionRotation(box, transform->GetPosition(), transform->GetRotation(), box);
    renderer->SetWorldAABB(box);
}
