// Whole systems stepped for many updates, every particle's 80 bytes hashed
// after each update and compared with pinned values: the update's fast
// paths (passes skipped, chunks, four particles at a time, kills in one
// batch) give the same bits as the plain per-module passes they replace.
// The cases cross chunk and lane boundaries, switch modules on and off, and
// start from script-written particles holding -0 and non-zero terms.

#include "ParticleTestContext.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/LifetimeModules.h"
#include "Runtime/ParticleSystem/VelocityModules.h"
#include "Runtime/ParticleSystem/CollisionModule.h"
#include "Runtime/ParticleSystem/SubModule.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
Vector3f EarthGravity()
{
    return Vector3f(0, -9.81f, 0);
}

// FNV-1a over the records of every system, in order.
void HashRecords(ParticleSystem& system, uint64_t& hash)
{
    std::vector<ParticleRecord> records(static_cast<size_t>(system.GetParticleCount()));
    system.GetParticles(records.data(), int(records.size()));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(records.data());
    for (size_t i = 0; i < records.size() * sizeof(ParticleRecord); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    hash = (hash ^ records.size()) * 1099511628211ull;
}

class ParticleStepRecordsTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        GetEngineServices().getGravity = &EarthGravity;
    }
    // A cone fountain in world space, its seed fixed, emitting rate per
    // second up to limit particles of lifetime 0.6 s.
    ParticleSystem& Fountain(const char* name, float rate, int limit)
    {
        ParticleSystem& system = NewSystem(name);
        system.GetSettings().randomSeed = 11;
        system.GetSettings().moveWithTransform = false;
        system.GetShapeModule().enabled = true;
        system.GetInitialModule().maxNumParticles = limit;
        system.SetStartLifetime(0.6f);
        system.SetGravityModifier(0.5f);
        system.SetEmissionRate(rate);
        TransformOf(*system.GetGameObjectPtr()).SetPosition(Vector3f(1, 2, 3));
        return system;
    }
    // Plays every system not yet holding particles and hashes after each of updates frames of dt,
    // calling between(frame) before each.
    uint64_t Play(const std::vector<ParticleSystem*>& systems, int updates, float dt,
                  const std::function<void(int)>& between = nullptr)
    {
        for (ParticleSystem* system : systems)
            if (system->GetParticleCount() == 0)
                system->Play();
        m_Stepped = 0;
        uint64_t hash = 1469598103934665603ull;
        for (int frame = 0; frame < updates; ++frame)
        {
            if (between)
                between(frame);
            Update(dt);
            for (ParticleSystem* system : systems)
            {
                HashRecords(*system, hash);
                m_Stepped += system->GetParticleCount();
            }
        }
        return hash;
    }
    // Particles hashed over the last Play, summed over its updates.
    int m_Stepped = 0;
};

// Velocity on straight curves, a force, a magnitude clamp and a rotation.
void CommonModules(ParticleSystem& system)
{
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.enabled = true;
    velocity.x = StraightCurve(0.0f, 0.5f);
    velocity.y = StraightCurve(0.0f, 0.5f);
    velocity.z = StraightCurve(0.25f, -0.5f);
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

// Four keys (no polynomial), random between two constants, a force drawn
// anew each step, a clamp per axis and a rotation by speed.
void UnusualModules(ParticleSystem& system)
{
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.enabled = true;
    velocity.inWorldSpace = true;
    std::vector<Keyframe> keys;
    for (int k = 0; k < 4; ++k)
        keys.push_back(Keyframe(float(k) / 3.0f, float(k % 2)));
    velocity.x.minMaxState = kMMCCurve;
    velocity.x.maxCurve = MakeCurve(keys);
    velocity.x.BuildPolynomials();
    velocity.y.minMaxState = kMMCTwoConstants;
    velocity.y.minCurve = MakeCurve({Keyframe(0.0f, -1.0f), Keyframe(1.0f, -1.0f)});
    velocity.y.maxCurve = MakeCurve({Keyframe(0.0f, 2.0f), Keyframe(1.0f, 2.0f)});
    velocity.y.BuildPolynomials();
    velocity.z = StraightCurve(1.0f, 0.0f);
    ForceModule& force = system.GetForceModule();
    force.enabled = true;
    force.randomizePerFrame = true;
    force.x.minMaxState = kMMCTwoConstants;
    force.x.minCurve = MakeCurve({Keyframe(0.0f, -3.0f), Keyframe(1.0f, -3.0f)});
    force.x.BuildPolynomials();
    ClampVelocityModule& clamp = system.GetClampVelocityModule();
    clamp.enabled = true;
    clamp.separateAxis = true;
    clamp.x.SetScalar(0.7f);
    clamp.y.SetScalar(2.0f);
    clamp.z.SetScalar(1.5f);
    clamp.dampen = 0.25f;
    RotationBySpeedModule& bySpeed = system.GetRotationBySpeedModule();
    bySpeed.enabled = true;
    bySpeed.curve = StraightCurve(-1.0f, 3.0f);
    bySpeed.range = Vector2f(0.5f, 4.0f);
}
} // namespace

TEST_F(ParticleStepRecordsTest, AFountainWithoutMotionModules)
{
    ParticleSystem& system = Fountain("fountain", 3000.0f, 1203);
    system.GetInitialModule().startRotation.SetScalar(-0.0f);
    EXPECT_EQ(0xcf6aa54faad98c85ull, Play({&system}, 40, 0.031f));
    EXPECT_EQ(40930, m_Stepped);
}

TEST_F(ParticleStepRecordsTest, TheCommonModules)
{
    ParticleSystem& system = Fountain("fountain", 3000.0f, 1203);
    CommonModules(system);
    EXPECT_EQ(0x484fef85073d4dfcull, Play({&system}, 40, 0.031f));
    EXPECT_EQ(40930, m_Stepped);
}

TEST_F(ParticleStepRecordsTest, KeyframesConstantsPerFrameForcesAndAxisClamps)
{
    ParticleSystem& system = Fountain("fountain", 2000.0f, 1001);
    system.GetSettings().moveWithTransform = true;
    UnusualModules(system);
    EXPECT_EQ(0xbeb23375900740e8ull, Play({&system}, 30, 0.045f));
    EXPECT_EQ(24948, m_Stepped);
}

TEST_F(ParticleStepRecordsTest, MotionModulesSwitchedOnAndOffBetweenUpdates)
{
    ParticleSystem& system = Fountain("fountain", 2500.0f, 1500);
    CommonModules(system);
    const uint64_t hash = Play({&system}, 36, 0.02f, [&](int frame) {
        const bool on = frame % 6 < 3;
        system.GetVelocityModule().enabled = on;
        system.GetRotationModule().enabled = frame % 4 == 1;
        system.GetForceModule().enabled = on;
        system.GetClampVelocityModule().enabled = false;
    });
    EXPECT_EQ(0xf8700098a6a1795bull, hash);
    EXPECT_EQ(32236, m_Stepped);
}

TEST_F(ParticleStepRecordsTest, ScriptParticlesWithNegativeZerosAndLeftoverTerms)
{
    ParticleSystem& system = Fountain("fountain", 500.0f, 700);
    std::vector<ParticleRecord> records;
    for (int i = 0; i < 203; ++i)
    {
        ParticleRecord record = MakeParticle(Vector3f(-0.0f, float(i) * 0.01f, -0.0f),
                                             Vector3f(-0.0f, 1.0f, float(i % 5) - 2.0f), 1.0f, 0.05f + 0.004f * i);
        record.rotation = i % 3 == 0 ? -0.0f : float(i);
        record.angularSpeed = float(i % 7);
        record.moduleVelocity = Vector3f(0.5f, -0.25f, float(i % 2));
        records.push_back(record);
    }
    system.Play();
    system.SetParticles(records.data(), int(records.size()));
    EXPECT_EQ(0x9df4bf80dc64cba3ull, Play({&system}, 12, 0.03f));
    EXPECT_EQ(3155, m_Stepped);
}

TEST_F(ParticleStepRecordsTest, DeathAndBirthSubEmittersAndACollisionPlane)
{
    ParticleSystem& parent = Fountain("parent", 1500.0f, 900);
    ParticleSystem& births = Fountain("births", 0.0f, 4000);
    ParticleSystem& deaths = Fountain("deaths", 0.0f, 4000);
    births.SetEmissionRate(20.0f);
    EmissionModule& burst = deaths.GetEmissionModule();
    burst.m_BurstCount = 1;
    burst.burstCounts[0] = 3;
    burst.burstTimes[0] = 0.0f;
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().subEmitterBirth = &births;
    parent.GetSubModule().subEmitterDeath = &deaths;
    Transform& floor = TransformOf(NewGameObject("floor"));
    floor.SetPosition(Vector3f(0, 2.5f, 0));
    CollisionModule& collision = parent.GetCollisionModule();
    collision.enabled = true;
    collision.planes[0] = &floor;
    collision.bounce = 0.5f;
    collision.energyLossOnCollision = 0.3f;
    EXPECT_EQ(0x994078e730bc705full, Play({&parent, &births, &deaths}, 30, 0.03f));
    EXPECT_EQ(100029, m_Stepped);
}
