// The legacy animator on an emitter's particles: the colour ramp, damping,
// growth, freezing, removal and the autodestruct states.
#include "LegacyParticleTestContext.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Support/ObjectBytes.h"
#include "Runtime/Math/Rand.h"

#include <cmath>

using namespace GameObjectTestContext;

namespace
{
// Puts an animator beside an emitter on one game object and checks what it does to the emitter's
// particle array. Tests of the simulation itself place particles with AddParticle and step them
// with Animate, which calls the animator directly, so no emission mixes in. The autodestruct test
// goes through the emitter's UpdateParticles instead and then runs the delayed calls before
// looking for the object. The fixture therefore adds a delayed call manager and the playing state
// to what the base class sets up.
class ParticleAnimatorTest : public LegacyParticleTest
{
protected:
    void SetUp() override
    {
        LegacyParticleTest::SetUp();
        m_Emitter = &NewEmitter();
        m_Animator = &AddTo<ParticleAnimator>(GameObjectOf(*m_Emitter));
        m_Calls = Object::CreateByClassID(ClassID::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerInTable(kDelayedCallManagerIndex, m_Calls);
        SetIsPlaying(true);
    }
    void TearDown() override
    {
        SetIsPlaying(false);
        // The base class tears down while the delayed call manager is still in the table. The
        // entry is then cleared before the object is destroyed, so the table does not point at a
        // dead manager.
        LegacyParticleTest::TearDown();
        SetManagerInTable(kDelayedCallManagerIndex, nullptr);
        Object::DestroyLocked(m_Calls);
    }
    void RunDelayedCalls() { GetDelayedCallManager().Update(DelayedCallManager::kRunAfterUpdate); }
    // One particle at rest at the origin with the given energies.
    Particle& AddParticle(float energy, float startEnergy, const Vector3f& velocity = Vector3f(0, 0, 0))
    {
        m_Emitter->EmitParticle(Vector3f(0, 0, 0), velocity, 1.0f, energy, ColorRGBA32(0, 0, 0, 0), 0.0f, 0.0f);
        // The reference points into the emitter's array, so it holds only until the array next
        // grows or loses particles.
        Particle& p = m_Emitter->GetParticleArray().back();
        // Set by hand so that a test can place a particle anywhere in its life: energy 3 of 4 is a
        // quarter through.
        p.startEnergy = startEnergy;
        return p;
    }
    void Animate(float dt) { m_Animator->Update(m_Emitter->GetParticleArray(), m_Emitter->GetInfo(), dt); }
    EllipsoidParticleEmitter* m_Emitter = nullptr;
    ParticleAnimator* m_Animator = nullptr;
    Object* m_Calls = nullptr;
};
} // namespace

TEST_F(ParticleAnimatorTest, TheRampShowsEachKeyAtTheQuarterPointsOfALife)
{
    m_Animator->ColorKey(1) = ColorRGBA32(10, 20, 30, 40);
    m_Animator->ColorKey(2) = ColorRGBA32(50, 60, 70, 80);
    AddParticle(4.0f, 4.0f);
    AddParticle(3.0f, 4.0f);
    // After 1 s the energies are 3 and 2 of 4, a quarter and a half of the life spent, which falls
    // exactly on keys 1 and 2.
    Animate(1.0f);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), m_Emitter->GetParticleArray()[0].color);
    EXPECT_EQ(ColorRGBA32(50, 60, 70, 80), m_Emitter->GetParticleArray()[1].color);

    // Start energy 0: held at the top of the ramp.
    m_Emitter->ClearParticles();
    AddParticle(2.0f, 0.0f);
    Animate(0.5f);
    // The expected colour goes through LerpBytes at 255, the largest byte weight, so any rounding
    // in the blend is part of the expectation.
    EXPECT_EQ(ColorRGBA32::LerpBytes(m_Animator->ColorKey(1), m_Animator->ColorKey(0), 255),
              m_Emitter->GetParticleArray()[0].color);
}

TEST_F(ParticleAnimatorTest, DampingForceAndGrowthActPerSecond)
{
    m_Animator->SetDamping(0.5f);
    m_Animator->SetForce(Vector3f(0, 1, 0));
    AddParticle(10.0f, 10.0f, Vector3f(4, 0, 0));
    Animate(1.0f);
    const Particle& p = m_Emitter->GetParticleArray()[0];
    // Damping is the share of velocity kept after one second: 4 * 0.5 = 2.
    EXPECT_FLOAT_EQ(2.0f, p.velocity.x);
    // The force is added after the damping; the other way round it would be halved to 0.5.
    EXPECT_FLOAT_EQ(1.0f, p.velocity.y);
    // The position moves by the new velocity, 2 * 1 s, and not by the old one of 4.
    EXPECT_FLOAT_EQ(2.0f, p.position.x);

    m_Emitter->SetMaxSize(0.5f);
    m_Emitter->UpdateParticles(0.0f); // refreshes the info
    m_Animator->SetSizeGrow(-1.0f);
    Animate(0.25f);
    EXPECT_EQ(0.0f, m_Emitter->GetParticleArray()[0].size);
    // Particles that shrink are largest at birth, so the bound stays at the emitter's maximum
    // size.
    EXPECT_EQ(0.5f, m_Emitter->GetInfo().maxParticleSize);
    m_Animator->SetSizeGrow(1.0f);
    Animate(0.25f);
    // The bound allows for growth over the longest life: it doubles each second for the maximum
    // energy of 10, giving 0.5 * 1024 = 512.
    EXPECT_FLOAT_EQ(0.5f * std::pow(2.0f, 10.0f), m_Emitter->GetInfo().maxParticleSize);
}

TEST_F(ParticleAnimatorTest, StopSimulationFreezesTheParticles)
{
    AddParticle(1.0f, 1.0f, Vector3f(1, 0, 0));
    m_Animator->SetStopSimulation(true);
    Animate(0.5f);
    EXPECT_EQ(1.0f, m_Emitter->GetParticleArray()[0].energy);
    EXPECT_EQ(Vector3f(0, 0, 0), m_Emitter->GetParticleArray()[0].position);
}

TEST_F(ParticleAnimatorTest, AParticleWhoseEnergyReachesExactlyZeroIsRemoved)
{
    AddParticle(0.5f, 1.0f);
    AddParticle(0.75f, 1.0f);
    AddParticle(0.5f, 1.0f);
    // These values are exact in binary, so 0.5 - 0.5 is exactly 0. The two spent particles lie on
    // both sides of the survivor, so removal has to work at the front and at the back.
    Animate(0.5f);
    ASSERT_EQ(1, m_Emitter->GetParticleCount());
    EXPECT_EQ(0.25f, m_Emitter->GetParticleArray()[0].energy);
}

TEST_F(ParticleAnimatorTest, EverySurvivorDrawsThreeRandomValuesEvenWithoutARandomForce)
{
    AddParticle(2.0f, 2.0f);
    AddParticle(2.0f, 2.0f);
    Animate(0.1f);
    // Seed 2 is what the level reseeding in SetUp gives the animator's generator. After two
    // particles with three draws each, both generators must agree on the seventh value.
    Rand expected(2);
    for (int i = 0; i < 6; ++i)
        expected.Get();
    EXPECT_EQ(expected.Get(), ParticleAnimator::GetAnimatorRandom().Get());
}

TEST_F(ParticleAnimatorTest, AutodestructWaitsForTheEmitterToHaveEmittedAndStopped)
{
    Orrex::GameObject& gameObject = GameObjectOf(*m_Emitter);
    // Kept because the object itself cannot be asked once it is destroyed.
    const int id = gameObject.GetInstanceID();
    m_Animator->SetAutodestruct(true);
    EXPECT_EQ(ParticleAnimator::kAutodestructArmed, m_Animator->GetAutodestructState());
    // Emission never on: kept.
    m_Emitter->SetEmit(false);
    for (int i = 0; i < 3; ++i)
        m_Emitter->UpdateParticles(0.1f);
    RunDelayedCalls();
    EXPECT_NE(nullptr, FindLiveObjectByInstanceID(id));
    EXPECT_FALSE(m_Animator->WillAutodestruct(m_Emitter->GetInfo()));

    // On for one frame at a rate too low to emit, then off: destroyed.
    m_Emitter->SetMinEmission(0.1f);
    m_Emitter->SetMaxEmission(0.1f);
    m_Emitter->SetEmit(true);
    m_Emitter->UpdateParticles(0.1f);
    // 0.1 per second for 0.1 s owes 0.01 of a particle. Having had emission on is enough; no
    // particle needs to have existed.
    ASSERT_EQ(0, m_Emitter->GetParticleCount());
    m_Emitter->SetEmit(false);
    m_Emitter->UpdateParticles(0.1f);
    RunDelayedCalls();
    // m_Emitter and m_Animator belonged to this object and must not be used after this point.
    EXPECT_EQ(nullptr, FindLiveObjectByInstanceID(id));
}

TEST_F(ParticleAnimatorTest, TheStoredFlagKeepsAnArmedState)
{
    AddParticle(1.0f, 1.0f);
    m_Animator->SetAutodestruct(true);
    // A step with a live particle moves the state from armed to armed and seen.
    Animate(0.1f);
    EXPECT_EQ(ParticleAnimator::kAutodestructArmedAndSeen, m_Animator->GetAutodestructState());
    // Written and read back as true: the state stays.
    std::vector<uint8_t> bytes = WriteObjectBytes(*m_Animator);
    ASSERT_TRUE(ReadObjectBytes(*m_Animator, bytes));
    EXPECT_EQ(ParticleAnimator::kAutodestructArmedAndSeen, m_Animator->GetAutodestructState());
    // Unlike reading the stored flag, the setter starts again from armed.
    m_Animator->SetAutodestruct(true);
    EXPECT_EQ(ParticleAnimator::kAutodestructArmed, m_Animator->GetAutodestructState());
    ColorRGBAf ramp[5];
    m_Animator->GetColorAnimation(ramp);
    // Key 1 has not been set here, so this is its default alpha of 180, turned from a byte into a
    // float.
    EXPECT_NEAR(180.0f / 255.0f, ramp[1].a, 1e-6f);
    ramp[4] = ColorRGBAf(0.5f, 1.5f, -1.0f, 1.0f);
    m_Animator->SetColorAnimation(ramp);
    // Channels are clamped to 0..1 and rounded: 0.5 * 255 = 127.5 becomes 128, 1.5 becomes 255 and
    // -1 becomes 0.
    EXPECT_EQ(ColorRGBA32(128, 255, 0, 255), m_Animator->ColorKey(4));
}
