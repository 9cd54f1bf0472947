// Legacy particles at the population limit: an ellipsoid emitter with an
// animator keeping 16250 particles alive (rate 16250 per second, lifetime
// 1 s, 1/60 s frames) next to a plain loop doing the same ageing, colour
// ramp, motion, removal and refill on an array of the same records,
// measured in the same run; and the sorted arrangement's depth sort right
// after a 180-degree camera turn (the array arrives in reverse order, the
// gnome sort's worst case) against std::sort of the same depths, and the
// world collider over 16250 falling particles against as many direct ray
// queries of the physics manager (both reported).
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/RandomSampling.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Sets three costs of legacy particles beside simpler code doing comparable work: the emitter and
// animator update, the depth sort and the world collider. Helpers build the input outside the
// timed loops: a warmed-up emitter, a seeded spread of depths, and a floor with falling particles.
// The emitter and the depths are made afresh for each call, while the floor scene is static and
// shared by the collider and raycast benchmarks. Every helper goes through StartOnce first, so the
// benchmarks can run in any order or alone.
constexpr float kFrame = 1.0f / 60.0f;

void StartOnce()
{
    static bool started = false;
    if (!started)
    {
        StartEngineForTests();
        started = true;
    }
}

// Equal minimum and maximum values fix the emission rate and the lifetime. The 90 warm-up frames
// cover 1.5 s, longer than the 1 s lifetime, so births and deaths already balance when the emitter
// is returned. The caller has to destroy its game object.
EllipsoidParticleEmitter& NewFullEmitter()
{
    StartOnce();
    const char* const components[] = {"Transform", "EllipsoidParticleEmitter", "ParticleAnimator", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject("sparks", components);
    auto& emitter = *static_cast<EllipsoidParticleEmitter*>(gameObject.QueryComponent(ClassID::EllipsoidParticleEmitter));
    auto& animator = *static_cast<ParticleAnimator*>(gameObject.QueryComponent(ClassID::ParticleAnimator));
    emitter.SetMinEmission(16250.0f);
    emitter.SetMaxEmission(16250.0f);
    emitter.SetMinEnergy(1.0f);
    emitter.SetMaxEnergy(1.0f);
    emitter.SetRndVelocity(Vector3f(1, 1, 1));
    animator.SetDamping(0.9f);
    animator.SetForce(Vector3f(0, -9.81f, 0));
    for (int i = 0; i < 90; ++i)
        emitter.UpdateParticles(kFrame);
    return emitter;
}

void BM_EmitterAndAnimator(benchmark::State& state)
{
    EllipsoidParticleEmitter& emitter = NewFullEmitter();
    for (auto _ : state)
        emitter.UpdateParticles(kFrame);
    // Read before the game object, and the emitter with it, is destroyed.
    state.counters["particles"] = emitter.GetParticleCount();
    DestroyGameObjectHierarchy(*emitter.GetGameObjectPtr());
}
BENCHMARK(BM_EmitterAndAnimator)->Unit(benchmark::kMicrosecond);

// The same records aged, coloured, moved, removed and refilled by a plain
// loop with the animator's per-frame constants.
void BM_PlainLoop(benchmark::State& state)
{
    EllipsoidParticleEmitter& emitter = NewFullEmitter();
    ParticleArray particles(kMemParticles);
    // Starts from the emitter's own steady state, with ages already spread out. The copy has to
    // come before the game object is destroyed.
    particles.assign(emitter.GetParticleArray().begin(), emitter.GetParticleArray().end());
    DestroyGameObjectHierarchy(*emitter.GetGameObjectPtr());
    Rand rand(2);
    const ColorRGBA32 ramp[5] = {ColorRGBA32(255, 255, 255, 10), ColorRGBA32(255, 255, 255, 180),
                                 ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 180),
                                 ColorRGBA32(255, 255, 255, 10)};
    // Damping is a per-second factor, so a frame takes its 1/60 power, about 0.99825; sixty frames
    // multiply back to 0.9.
    const float damping = std::pow(0.9f, kFrame);
    const Vector3f force = Vector3f(0, -9.81f, 0) * kFrame;
    float owed = 0.0f;
    for (auto _ : state)
    {
        // No increment here: i moves on only past a survivor. After KillParticle the same index is
        // looked at again, since another particle may now be there, and the size is read afresh
        // each time.
        for (size_t i = 0; i < particles.size();)
        {
            Particle& p = particles[i];
            p.energy -= kFrame;
            if (!(p.energy > 0.0f))
            {
                KillParticle(particles, i);
                continue;
            }
            // Remaining energy runs the ramp backwards, from ramp[4] at birth to ramp[0] at death.
            // Energy 0.625 of 1 gives t = 2.5, so k = 2 and a blend of 128 out of 255. The clamp
            // just below 4 keeps k at 3 for a newborn, so ramp[k + 1] stays inside the five
            // entries.
            const float t = std::min(p.energy * 4.0f / p.startEnergy, 4.0f - 0.00001f);
            const int k = int(t);
            p.color = ColorRGBA32::LerpBytes(ramp[k], ramp[k + 1], int((t - float(k)) * 255.0f + 0.5f));
            // The random range is zero, so the velocity doesn't change; the call stands for the
            // animator's random force step.
            p.velocity = p.velocity * damping + force + RandomVectorInRange(rand, Vector3f(0, 0, 0));
            p.position += p.velocity * kFrame;
            p.rotation += p.angularVelocity * kFrame;
            ++i;
        }
        // A frame owes 16250 / 60 = 270.83 births. The first one makes 270 and carries 0.83, the
        // next reaches 271.67 and makes 271.
        owed += 16250.0f * kFrame;
        // The subtraction is unsigned, so the array must never exceed kMaxLegacyParticles. Births
        // cut off by this cap are dropped, not postponed, because only the fraction of owed is
        // kept.
        const size_t born = std::min(size_t(owed), size_t(kMaxLegacyParticles) - particles.size());
        owed -= std::trunc(owed);
        for (size_t n = 0; n < born; ++n)
        {
            Particle& p = particles.push_back();
            // startEnergy divides in the ramp step above, so it has to be set to a nonzero value
            // along with energy.
            p.energy = p.startEnergy = 1.0f;
            p.position = RandomPointOnUnitSphere(rand);
            p.velocity = Scale(RandomPointInsideUnitSphere(rand), Vector3f(1, 1, 1));
            p.size = RandomInRange(rand, 0.1f, 0.1f);
            p.rotation = p.angularVelocity = 0.0f;
            p.color = ColorRGBA32(255, 255, 255, 255);
        }
        benchmark::DoNotOptimize(particles.data());
    }
    state.counters["particles"] = double(particles.size());
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

// The fixed seed gives both sort benchmarks the same depths in the same order.
ParticleArray DepthSpread()
{
    StartOnce();
    ParticleArray particles(kMemParticles);
    Rand rand(7);
    for (int i = 0; i < kMaxLegacyParticles; ++i)
    {
        Particle& p = particles.push_back();
        p = Particle{};
        p.position = Vector3f(0, 0, RandomInRange(rand, -50.0f, 50.0f));
    }
    return particles;
}

// Sorted for a camera looking along +z, then drawn by one looking along -z.
void BM_SortAfterHalfTurn(benchmark::State& state)
{
    ParticleArray particles = DepthSpread();
    Matrix4x4f forward = Matrix4x4f::identity, back;
    // Negating z reverses the depth order, which is all a half turn changes for particles lying on
    // the z axis.
    back.SetScale(Vector3f(1, 1, -1));
    for (auto _ : state)
    {
        state.PauseTiming();
        // Puts the array back in forward order, untimed. Without it, each round after the first
        // would time an array already sorted for the back view.
        SortLegacyParticlesByDepth(forward, particles);
        state.ResumeTiming();
        SortLegacyParticlesByDepth(back, particles);
    }
}
// A gnome sort of n reversed items needs n(n - 1) / 2 swaps, about 132 million for 16250, so the
// iteration count is set by hand.
BENCHMARK(BM_SortAfterHalfTurn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StdSortOfTheSameDepths(benchmark::State& state)
{
    ParticleArray particles = DepthSpread();
    std::vector<float> depths(particles.size());
    for (auto _ : state)
    {
        state.PauseTiming();
        for (size_t i = 0; i < particles.size(); ++i)
            depths[i] = particles[i].position.z;
        // Sorting and then negating leaves the values in descending order, the reverse of what the
        // timed sort produces: -3, 1, 2 becomes 3, -1, -2. Only bare floats move here, not whole
        // particles.
        std::sort(depths.begin(), depths.end());
        for (float& d : depths)
            d = -d;
        state.ResumeTiming();
        std::sort(depths.begin(), depths.end());
        benchmark::DoNotOptimize(depths.data());
    }
}
BENCHMARK(BM_StdSortOfTheSameDepths)->Unit(benchmark::kMillisecond);

// A floor collider 2 units below 16250 particles falling at 1 unit per
// second: one ray each, few hits.
ParticleArray& FallingOverFloor()
{
    // Both users share this one scene and must leave the array unchanged. A second build would add
    // another floor and another set of particles.
    static ParticleArray particles(kMemParticles);
    static bool made = false;
    if (made)
        return particles;
    StartOnce();
    PhysicsManager::InitializePhysics();
    Object* physics = Object::CreateByClassID(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault);
    physics->Reset();
    // The physics manager is registered before the floor's collider is created, and
    // GetPhysicsManager is used only after this function has run.
    SetManagerInTable(kPhysicsManagerIndex, physics);
    const char* const floor[] = {"Transform", "BoxCollider", nullptr};
    CreateGameObject("floor", floor).GetTransformComponent()->SetPosition(Vector3f(0, -2.5f, 0));
    Rand rand(9);
    for (int i = 0; i < kMaxLegacyParticles; ++i)
    {
        Particle& p = particles.push_back();
        p = Particle{};
        p.position = Vector3f(RandomInRange(rand, -0.5f, 0.5f), 0, RandomInRange(rand, -0.5f, 0.5f));
        p.velocity = Vector3f(0, -1, 0);
        p.size = 0.1f;
        p.energy = p.startEnergy = 10.0f;
    }
    made = true;
    return particles;
}

void BM_ColliderOverFallingParticles(benchmark::State& state)
{
    ParticleArray& source = FallingOverFloor();
    const char* const components[] = {"Transform", "WorldParticleCollider", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject("collider", components);
    auto& collider = *static_cast<WorldParticleCollider*>(gameObject.QueryComponent(ClassID::WorldParticleCollider));
    ParticleArray particles(kMemParticles);
    ParticleEmitterInfo info;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Each round gets a fresh copy, so whatever Update does to the particles doesn't carry
        // into the next round or into the shared source.
        particles.assign(source.begin(), source.end());
        state.ResumeTiming();
        collider.Update(particles, info, kFrame);
    }
    DestroyGameObjectHierarchy(gameObject);
}
BENCHMARK(BM_ColliderOverFallingParticles)->Unit(benchmark::kMicrosecond);

void BM_DirectRaycasts(benchmark::State& state)
{
    ParticleArray& source = FallingOverFloor();
    PhysicsManager& physics = GetPhysicsManager();
    for (auto _ : state)
    {
        int hits = 0;
        for (const Particle& p : source)
        {
            const Vector3f step = p.velocity * kFrame;
            const float length = Magnitude(step);
            RaycastHit hit;
            // The ray starts one step behind the particle and reaches half its size beyond it:
            // from y = 1/60 down to y = -0.05, well above the floor. Dividing by length needs a
            // nonzero velocity, which the source particles all have.
            hits += physics.Raycast(Ray(p.position - step, step / length), p.size * 0.5f + length, hit, ~0u) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_DirectRaycasts)->Unit(benchmark::kMicrosecond);
} // namespace
