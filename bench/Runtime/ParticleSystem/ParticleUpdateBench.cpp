// One particle system's update at 10,000 and 100,000 live particles (a cone
// emitting at the rate that keeps the count, lifetime 1 s, gravity), next to
// a plain structure-of-arrays loop doing the same per-step integration,
// kills and emission, measured in the same run; the same with the common
// modules (velocity on polynomial curves, force, clamp, rotation) against a
// plain loop with the same constants, and with keyframe curves (reported);
// 64 systems across the job scheduler's workers and 1,000 parents dying
// into a burst of 5 per frame (reported only).
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/LifetimeModules.h"
#include "Runtime/ParticleSystem/VelocityModules.h"
#include "Runtime/ParticleSystem/SubModule.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float kFrame = 0.03f;

Vector3f Gravity() { return Vector3f(0, -9.81f, 0); }

ParticleSystem& NewFountain(int liveParticles)
{
    static bool started = false;
    if (!started)
    {
        StartEngineForTests();
        CreateJobScheduler();
        GetEngineServices().getGravity = &Gravity;
        started = true;
    }
    const char* const components[] = {"Transform", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject("fountain", components);
    ParticleSystem& system = *static_cast<ParticleSystem*>(
        Object::CreateByClassID(ClassID::ParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
    system.Reset();
    system.GetSettings().randomSeed = 5;
    system.GetSettings().playOnAwake = false;
    gameObject.AddComponentInternal(&system);
    system.GetInitialModule().maxNumParticles = liveParticles;
    system.SetStartLifetime(1.0f);
    system.SetGravityModifier(1.0f);
    system.SetEmissionRate(float(liveParticles));
    system.Play();
    return system;
}

// Velocity over life on straight curves (polynomial), or on four keys
// (keyframe evaluation), a constant force, a magnitude clamp and a
// constant rotation.
void AddCommonModules(ParticleSystem& system, bool keyframes)
{
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.enabled = true;
    for (MinMaxCurve* curve : {&velocity.x, &velocity.y, &velocity.z})
    {
        std::vector<Keyframe> keys;
        const int count = keyframes ? 4 : 2;
        for (int k = 0; k < count; ++k)
        {
            Keyframe key(float(k) / float(count - 1), 0.5f * float(k) / float(count - 1));
            key.inSlope = key.outSlope = 0.5f;
            keys.push_back(key);
        }
        curve->minMaxState = kMMCCurve;
        curve->maxCurve.SetKeys(keys.data(), int(keys.size()));
        curve->BuildPolynomials();
    }
    ForceModule& force = system.GetForceModule();
    force.enabled = true;
    force.x.SetScalar(0.5f);
    force.y.SetScalar(0.0f);
    force.z.SetScalar(0.25f);
    ClampVelocityModule& clamp = system.GetClampVelocityModule();
    clamp.enabled = true;
    clamp.magnitude.SetScalar(4.0f);
    clamp.dampen = 0.5f;
    RotationModule& rotation = system.GetRotationModule();
    rotation.enabled = true;
    rotation.curve.SetScalar(1.0f);
}

// Out of the update list, so that later benchmarks update only their own.
void Retire(ParticleSystem& system)
{
    system.Stop();
    system.Clear();
}

// The plain loop: the same arrays, the same step, gravity, death by
// swapping the last particle in, and emission of the same count.
struct PlainParticles
{
    std::vector<Vector3f> position, velocity;
    std::vector<float> lifetime;
    float carried = 0.0f;
    uint32_t seed = 5;

    float Unit()
    {
        seed = seed * 1664525u + 1013904223u;
        return float(seed & 0x7FFFFF) * 1.1920930e-7f;
    }
    void Remove(size_t i)
    {
        position[i] = position.back();
        velocity[i] = velocity.back();
        lifetime[i] = lifetime.back();
        position.pop_back();
        velocity.pop_back();
        lifetime.pop_back();
    }
    // The rate's particles of the step, as many as fit.
    int DueCount(float dt, float rate, size_t limit)
    {
        carried += rate * dt;
        const int count = int(carried);
        carried -= float(count);
        return int(std::min(size_t(count), limit - std::min(limit, lifetime.size())));
    }
    void Start()
    {
        const float a = Unit() * 6.2831855f, r = std::sqrt(Unit()) * 0.4f;
        position.push_back(Vector3f(0.1f * std::cos(a), 0.1f * std::sin(a), 0));
        velocity.push_back(Vector3f(r * std::cos(a), r * std::sin(a), 1.0f));
        lifetime.push_back(1.0f);
    }
    void Step(float dt, float rate, size_t limit)
    {
        const Vector3f g = Gravity() * dt;
        size_t i = 0;
        while (i < lifetime.size())
        {
            lifetime[i] -= dt;
            if (lifetime[i] < 0.0f)
            {
                Remove(i);
                continue;
            }
            velocity[i] += g;
            position[i] += dt * velocity[i];
            ++i;
        }
        for (int k = DueCount(dt, rate, limit); k > 0; --k)
            Start();
    }
};

// The plain loop with the common modules' work inlined, same constants.
struct PlainModuleParticles : PlainParticles
{
    std::vector<Vector3f> moduleVelocity;
    std::vector<float> rotation;

    void Step(float dt, float rate, size_t limit)
    {
        const Vector3f g = Gravity() * dt;
        const Vector3f force = Vector3f(0.5f, 0.0f, 0.25f) * dt;
        size_t i = 0;
        while (i < lifetime.size())
        {
            const float t = 1.0f - lifetime[i];
            const float v = 0.5f * t;
            velocity[i] += g + force;
            moduleVelocity[i] = Vector3f(v, v, v);
            const Vector3f total = velocity[i] + moduleVelocity[i];
            const float speed = Magnitude(total);
            if (speed > 4.0f)
                velocity[i] = total * ((4.0f + (speed - 4.0f) * 0.5f) / speed) - moduleVelocity[i];
            lifetime[i] -= dt;
            if (lifetime[i] < 0.0f)
            {
                Remove(i);
                moduleVelocity[i] = moduleVelocity.back();
                rotation[i] = rotation.back();
                moduleVelocity.pop_back();
                rotation.pop_back();
                continue;
            }
            position[i] += dt * (velocity[i] + moduleVelocity[i]);
            rotation[i] += dt;
            ++i;
        }
        for (int k = DueCount(dt, rate, limit); k > 0; --k)
        {
            Start();
            moduleVelocity.push_back(Vector3f(0, 0, 0));
            rotation.push_back(0.0f);
        }
    }
};

// range(1): 0 no modules, 1 the common modules, 2 those on keyframe curves.
void BM_Update(benchmark::State& state)
{
    const int live = int(state.range(0));
    ParticleSystem& system = NewFountain(live);
    if (state.range(1) > 0)
        AddCommonModules(system, state.range(1) == 2);
    for (int i = 0; i < 40; ++i)
        ParticleSystem::UpdateSystems(GetParticleSystemUpdateList(), kFrame, false);
    for (auto _ : state)
        ParticleSystem::UpdateSystems(GetParticleSystemUpdateList(), kFrame, false);
    state.counters["particles"] = double(system.GetParticleCount());
    Retire(system);
}

// Plain: PlainParticles or PlainModuleParticles.
template<class Plain>
void BM_PlainLoop(benchmark::State& state)
{
    const int live = int(state.range(0));
    Plain plain;
    for (int i = 0; i < 40; ++i)
        plain.Step(kFrame, float(live), size_t(live));
    for (auto _ : state)
    {
        plain.Step(kFrame, float(live), size_t(live));
        benchmark::DoNotOptimize(plain.position.data());
    }
    state.counters["particles"] = double(plain.lifetime.size());
}

// 1,000 particles of one frame's life born and dying every frame, each
// death a burst of 5 in a sub-emitter.
void BM_SubEmitterDeaths(benchmark::State& state)
{
    ParticleSystem& sub = NewFountain(100000);
    sub.SetEmissionRate(0.0f);
    sub.SetStartLifetime(0.05f);
    EmissionModule& burst = sub.GetEmissionModule();
    burst.m_BurstCount = 1;
    burst.burstCounts[0] = 5;
    burst.burstTimes[0] = 0.0f;
    ParticleSystem& parent = NewFountain(1000);
    parent.SetStartLifetime(0.05f);
    parent.SetEmissionRate(1000.0f / kFrame);
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().subEmitterDeath = &sub;
    for (int i = 0; i < 40; ++i)
        ParticleSystem::UpdateSystems(GetParticleSystemUpdateList(), kFrame, false);
    for (auto _ : state)
        ParticleSystem::UpdateSystems(GetParticleSystemUpdateList(), kFrame, false);
    state.counters["events"] =
        benchmark::Counter(double(state.iterations()) * 1000.0, benchmark::Counter::kIsRate);
    state.counters["subParticles"] = double(sub.GetParticleCount());
    Retire(parent);
    Retire(sub);
}

void BM_SixtyFourSystems(benchmark::State& state)
{
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 64; ++i)
        systems.push_back(&NewFountain(2000));
    for (int i = 0; i < 40; ++i)
        ParticleSystem::UpdateSystems(GetParticleSystemUpdateList(), kFrame, false);
    for (auto _ : state)
        ParticleSystem::UpdateSystems(GetParticleSystemUpdateList(), kFrame, false);
    for (ParticleSystem* system : systems)
        Retire(*system);
}
} // namespace

BENCHMARK(BM_PlainLoop<PlainParticles>)->Name("Update10k/baseline")->Arg(10000);
BENCHMARK(BM_Update)->Name("Update10k/system")->Args({10000, 0});
BENCHMARK(BM_PlainLoop<PlainParticles>)->Name("Update100k/baseline")->Arg(100000);
BENCHMARK(BM_Update)->Name("Update100k/system")->Args({100000, 0});
BENCHMARK(BM_PlainLoop<PlainModuleParticles>)->Name("Modules10k/baseline")->Arg(10000);
BENCHMARK(BM_Update)->Name("Modules10k/system")->Args({10000, 1});
BENCHMARK(BM_Update)->Name("Modules10k/keyframes")->Args({10000, 2});
BENCHMARK(BM_PlainLoop<PlainModuleParticles>)->Name("Modules100k/baseline")->Arg(100000);
BENCHMARK(BM_Update)->Name("Modules100k/system")->Args({100000, 1});
BENCHMARK(BM_Update)->Name("Modules100k/keyframes")->Args({100000, 2});
BENCHMARK(BM_SubEmitterDeaths)->Name("SubEmitterDeaths/burst5");
BENCHMARK(BM_SixtyFourSystems)->Name("SixtyFourSystems/jobs");
