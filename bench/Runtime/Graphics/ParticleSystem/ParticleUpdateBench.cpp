// One particle system's update at 10,000 and 100,000 live particles (a cone
// emitting at the rate that keeps the count, lifetime 1 s, gravity), next to
// a plain structure-of-arrays loop doing the same per-step integration,
// kills and emission, measured in the same run; and 64 systems across the
// job scheduler's workers (reported only).
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Threads/JobScheduler.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Times a particle system's update against a hand-written loop over the same population.
// NewFountain starts the engine on first use and returns a playing system. BM_Update and
// BM_SixtyFourSystems then drive the global update list, so whatever is still in that list is part
// of the measured time and every benchmark must retire its systems. BM_PlainLoop steps a
// PlainParticles by itself. Both sides run 40 untimed steps first, 1.2 s of simulated time against
// a 1 s lifetime, so births and deaths are balanced when timing starts.
constexpr float kFrame = 0.03f;

Vector3f Gravity() { return Vector3f(0, -9.81f, 0); }

ParticleSystem& NewFountain(int liveParticles)
{
    // The benchmark library may call a benchmark function several times while it looks for an
    // iteration count, so the process-wide setup is guarded to run once. Gravity is hooked up to
    // the same function the plain loop calls.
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
    // With a lifetime of 1 s, a rate equal to the wanted count holds the population there;
    // maxNumParticles caps it at the same number.
    system.SetEmissionRate(float(liveParticles));
    system.Play();
    return system;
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
    // Index i is one particle in these arrays, so they must grow and shrink together.
    std::vector<Vector3f> position, velocity;
    std::vector<float> lifetime;
    // Fraction of a particle left over from the last step. At 1.5 births per step it emits 1,
    // keeps 0.5, then emits 2.
    float carried = 0.0f;
    uint32_t seed = 5;

    float Unit()
    {
        // Unsigned wraparound is part of the generator. The low 23 bits are scaled by about 2^-23,
        // giving values from 0 to about 1.
        seed = seed * 1664525u + 1013904223u;
        return float(seed & 0x7FFFFF) * 1.1920930e-7f;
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
                position[i] = position.back();
                velocity[i] = velocity.back();
                lifetime[i] = lifetime.back();
                position.pop_back();
                velocity.pop_back();
                lifetime.pop_back();
                // The index stays put, because the particle just moved into slot i has not been
                // aged in this step.
                continue;
            }
            velocity[i] += g;
            position[i] += dt * velocity[i];
            ++i;
        }
        carried += rate * dt;
        const int count = int(carried);
        carried -= float(count);
        // Births beyond the limit are dropped, not carried over. At 10,000 per second a step asks
        // for about 300.
        for (int k = 0; k < count && lifetime.size() < limit; ++k)
        {
            // The square root spreads the sideways velocities evenly over a disc of radius 0.4
            // instead of crowding its centre.
            const float a = Unit() * 6.2831855f, r = std::sqrt(Unit()) * 0.4f;
            position.push_back(Vector3f(0.1f * std::cos(a), 0.1f * std::sin(a), 0));
            velocity.push_back(Vector3f(r * std::cos(a), r * std::sin(a), 1.0f));
            lifetime.push_back(1.0f);
        }
    }
};

void BM_Update(benchmark::State& state)
{
    const int live = int(state.range(0));
    ParticleSystem& system = NewFountain(live);
    for (int i = 0; i < 40; ++i)
        ParticleSystem::UpdateSystems(GetParticleSystemUpdateList(), kFrame, false);
    for (auto _ : state)
        ParticleSystem::UpdateSystems(GetParticleSystemUpdateList(), kFrame, false);
    // Reported on both sides, so a difference in population shows up next to the times.
    state.counters["particles"] = double(system.GetParticleCount());
    Retire(system);
}

void BM_PlainLoop(benchmark::State& state)
{
    const int live = int(state.range(0));
    PlainParticles plain;
    for (int i = 0; i < 40; ++i)
        plain.Step(kFrame, float(live), size_t(live));
    for (auto _ : state)
    {
        plain.Step(kFrame, float(live), size_t(live));
        benchmark::DoNotOptimize(plain.position.data());
    }
    state.counters["particles"] = double(plain.lifetime.size());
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

BENCHMARK(BM_PlainLoop)->Name("Update10k/baseline")->Arg(10000);
BENCHMARK(BM_Update)->Name("Update10k/system")->Arg(10000);
BENCHMARK(BM_PlainLoop)->Name("Update100k/baseline")->Arg(100000);
BENCHMARK(BM_Update)->Name("Update100k/system")->Arg(100000);
BENCHMARK(BM_SixtyFourSystems)->Name("SixtyFourSystems/jobs");
