// Sub-emitters: events queued by a parent's job at births, deaths and
// collisions, turned into the sub-emitter's particles after the jobs and
// moved forward by each event's age.

#include "ParticleTestContext.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/SubModule.h"

#include <cmath>
#include <vector>

namespace
{
// Drives a parent system and a sub-emitter through whole Update calls and checks what the parent's
// events leave in the sub-emitter's particle arrays; one test checks the slot array alone. The
// usual path is NewSubEmitter, then a parent given hand-made particles by DyingParent or PlayWith,
// then the link in the parent's SubModule, then Update. Lifetimes are chosen against the 0.025 s
// step, so a test can tell in which step a particle dies and how much of the update is left for
// what it starts. Sub-emitter particles live 10 s unless a test changes that, so later counts
// still include the early ones.
class SubEmitterTest : public ParticleTest
{
protected:
    // A sub-emitter that starts still particles of lifetime 10: a burst of
    // burst at burstTime, or none.
    ParticleSystem& NewSubEmitter(const char* name, int burst, float burstTime = 0.0f, float speed = 0.0f)
    {
        ParticleSystem& sub = NewSystem(name);
        sub.SetStartLifetime(10.0f);
        sub.SetStartSpeed(speed);
        EmissionModule& emission = sub.GetEmissionModule();
        // The first slot is filled in either way; a count of 0 is what turns the burst off.
        emission.m_BurstCount = burst > 0 ? 1 : 0;
        emission.burstCounts[0] = static_cast<uint16_t>(burst);
        emission.burstTimes[0] = burstTime;
        return sub;
    }
    // A parent whose n particles die in the first step of the next update.
    ParticleSystem& DyingParent(int n, ParticleSystem& deathSub, const Vector3f& velocity = Vector3f(1, 0, 0))
    {
        ParticleSystem& parent = NewSystem("parent");
        // Leaves room for the largest n used here, 1100, which is more than the limit of 1000 the
        // last test meets on a system left at its default.
        parent.GetInitialModule().maxNumParticles = 5000;
        std::vector<ParticleRecord> records;
        for (int i = 0; i < n; ++i)
            records.push_back(MakeParticle(Vector3f(0, float(i), 0), velocity, 1.0f, 0.01f));
        PlayWith(parent, records);
        parent.GetSubModule().enabled = true;
        parent.GetSubModule().subEmitterDeath = &deathSub;
        return parent;
    }
};
} // namespace

TEST_F(SubEmitterTest, EveryDeathStartsTheBurstMovedForwardByTheEventsAge)
{
    ParticleSystem& sub = NewSubEmitter("sub", 5, 0.0f, 1.0f);
    ParticleSystem& parent = DyingParent(100, sub);
    Update(0.1f); // four steps of 0.025 s; the deaths come in the first
    EXPECT_EQ(0, parent.GetParticleCount());
    // 100 deaths with a burst of 5 each.
    ASSERT_EQ(500, sub.GetParticleCount());
    EXPECT_TRUE(sub.IsPlaying());
    const ParticleArrays& p = sub.GetParticles();
    for (size_t i = 0; i < p.array_size(); ++i)
    {
        // Along the parent's velocity for three steps, at 1 u/s.
        ASSERT_NEAR(0.075f, p.position[i].x, 1e-5f) << i;
        // The height is not compared, because each parent particle sits at its own y.
        ASSERT_NEAR(0.0f, p.position[i].z, 1e-5f) << i;
        // The event's age shortens the life as well as moving the particle: 0.1 s less the first
        // step leaves 0.075 s.
        ASSERT_NEAR(10.0f - 0.075f, p.remainingLifetime[i], 1e-5f) << i;
    }
}

TEST_F(SubEmitterTest, EventsAreProcessedInQueueOrder)
{
    ParticleSystem& sub = NewSubEmitter("sub", 2);
    ParticleSystem& parent = NewSystem("parent");
    // The second dies in the first step, the first in the third.
    PlayWith(parent, {MakeParticle(Vector3f(5, 0, 0), Vector3f(0, 0, 0), 1.0f, 0.06f),
                      MakeParticle(Vector3f(-5, 0, 0), Vector3f(0, 0, 0), 1.0f, 0.01f)});
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().subEmitterDeath = &sub;
    Update(0.1f);
    // Two deaths with a burst of 2 each.
    ASSERT_EQ(4, sub.GetParticleCount());
    const ParticleArrays& p = sub.GetParticles();
    // The particle stored second comes out first, so the order follows the time of death and not
    // the parent's array.
    EXPECT_EQ(-5.0f, p.position[0].x);
    EXPECT_EQ(-5.0f, p.position[1].x);
    EXPECT_EQ(5.0f, p.position[2].x);
    EXPECT_NEAR(10.0f - 0.075f, p.remainingLifetime[0], 1e-5f);
    // A life of 0.06 s ends in the third step, at 0.075 s, which leaves one step of 0.025 s to
    // catch up.
    EXPECT_NEAR(10.0f - 0.025f, p.remainingLifetime[2], 1e-5f);
}

TEST_F(SubEmitterTest, AFullQueueDropsEventsButParticlesStillDie)
{
    ParticleSystem& sub = NewSubEmitter("sub", 1);
    // Lifted above the number of deaths so that the event queue, not the particle limit, is what
    // cuts the count.
    sub.GetInitialModule().maxNumParticles = 5000;
    ParticleSystem& parent = DyingParent(1100, sub);
    Update(0.03f);
    EXPECT_EQ(0, parent.GetParticleCount());
    // With a burst of 1, the particle count equals the number of events the queue took; the rest
    // of the 1100 deaths start nothing.
    EXPECT_EQ(SubModule::kMaxEvents, sub.GetParticleCount());
}

TEST_F(SubEmitterTest, SubEmitterParticlesAppearInTheirOwnSpace)
{
    struct Case
    {
        bool subLocal;
        Vector3f expected;
    };
    // Parent at (10, 0, 0) in local space, its particle at local (1, 0, 0);
    // a local sub-emitter sits at (0, 5, 0).
    const Case cases[] = {{false, Vector3f(11, 0, 0)}, {true, Vector3f(11, -5, 0)}};
    for (const Case& c : cases)
    {
        ParticleSystem& sub = NewSubEmitter("sub", 1);
        sub.GetSettings().moveWithTransform = c.subLocal;
        TransformOf(*sub.GetGameObjectPtr()).SetPosition(Vector3f(0, 5, 0));
        ParticleSystem& parent = NewSystem("parent");
        TransformOf(*parent.GetGameObjectPtr()).SetPosition(Vector3f(10, 0, 0));
        PlayWith(parent, {MakeParticle(Vector3f(1, 0, 0), Vector3f(0, 0, 0), 1.0f, 0.01f)});
        parent.GetSubModule().enabled = true;
        parent.GetSubModule().subEmitterDeath = &sub;
        Update(0.02f);
        ASSERT_EQ(1, sub.GetParticleCount());
        const Vector3f position = sub.GetParticles().position[0];
        EXPECT_NEAR(c.expected.x, position.x, 1e-5f) << c.subLocal;
        EXPECT_NEAR(c.expected.y, position.y, 1e-5f) << c.subLocal;
        // Emptying both systems and cutting the link keeps this pair from starting anything while
        // the next case runs.
        parent.Clear();
        sub.Clear();
        parent.GetSubModule().enabled = false;
    }
}

TEST_F(SubEmitterTest, ASubEmitterIgnoresPlayAndStartsOnlyFromEvents)
{
    ParticleSystem& sub = NewSubEmitter("sub", 3);
    sub.SetEmissionRate(100.0f);
    ParticleSystem& parent = NewSystem("parent");
    PlayWith(parent, {MakeParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0))});
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().subEmitterDeath = &sub;
    // The sub-emitter flag is read after an update in which the parent already refers to the
    // system.
    Update(0.02f);
    EXPECT_TRUE(sub.GetState().isSubEmitter);
    sub.Play();
    EXPECT_FALSE(sub.IsPlaying());
    Update(0.02f);
    // Left to play by itself, it would owe 100 * 0.02 = 2 particles from the rate and 3 from the
    // burst at time 0.
    EXPECT_EQ(0, sub.GetParticleCount()) << "its own rate and bursts are stopped";
}

TEST_F(SubEmitterTest, LoopingBirthSubEmitterEmitsItsRateAlongEachLife)
{
    ParticleSystem& sub = NewSubEmitter("sub", 0);
    sub.SetEmissionRate(10.0f);
    ParticleSystem& parent = NewSystem("parent");
    PlayWith(parent, {MakeParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0)),
                      MakeParticle(Vector3f(3, 0, 0), Vector3f(0, 0, 0))});
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().subEmitterBirth = &sub;
    for (int frame = 0; frame < 20; ++frame)
        Update(0.1f);
    // Two parents, 2 s and 10 per second make 40; the tolerance allows one particle either way for
    // each parent.
    EXPECT_NEAR(40, sub.GetParticleCount(), 2) << "about 10 per second of each of two lives";
    int atSecond = 0;
    // The exact comparison holds because neither the parents nor the particles they start have any
    // speed.
    for (size_t i = 0; i < sub.GetParticles().array_size(); ++i)
        atSecond += sub.GetParticles().position[i].x == 3.0f ? 1 : 0;
    EXPECT_NEAR(20, atSecond, 1);
}

TEST_F(SubEmitterTest, BirthBurstsFireOncePerParentAfterTheStartDelay)
{
    ParticleSystem& sub = NewSubEmitter("sub", 3, 0.5f);
    sub.GetSettings().looping = false;
    sub.GetSettings().startDelay = 0.2f;
    ParticleSystem& parent = NewSystem("parent");
    PlayWith(parent, {MakeParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0)),
                      MakeParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0))});
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().subEmitterBirth = &sub;
    std::vector<int> counts;
    for (int frame = 0; frame < 20; ++frame)
    {
        Update(0.1f);
        counts.push_back(sub.GetParticleCount());
    }
    // Index 5 is the sixth update. The burst is due at 0.2 + 0.5 = 0.7 s, and index 6, which falls
    // right on that time, is left unchecked.
    EXPECT_EQ(0, counts[5]) << "parents 0.6 s old";
    EXPECT_EQ(6, counts[7]) << "the burst at 0.5 s after a delay of 0.2 s";
    // At 2 s the count is still two parents times 3: without looping the burst does not come round
    // again.
    EXPECT_EQ(6, counts[19]);
}

TEST_F(SubEmitterTest, OneSystemInTwoSlotsStaysInTheLast)
{
    ParticleSystem& a = NewSystem("a");
    ParticleSystem& b = NewSystem("b");
    ParticleSystem* slots[SubModule::kSlotCount] = {&a, &a, &b};
    // The array is edited in place: an earlier slot holding the same system becomes null, and the
    // other entries keep their positions.
    RemoveDuplicateSubEmitters(slots);
    EXPECT_EQ(nullptr, slots[0]);
    EXPECT_EQ(&a, slots[1]);
    EXPECT_EQ(&b, slots[2]);
}

TEST_F(SubEmitterTest, AHugePlaybackSpeedSharesOneStepCapAcrossEvents)
{
    // Every event of the update once ran the whole step cap on its own.
    ParticleSystem& sub = NewSubEmitter("sub", 5);
    // The update simulates about 0.03 * 1e9 = 3e7 s, so a life of 10 s could end before the count
    // is read.
    sub.SetStartLifetime(1e30f);
    ParticleSystem& parent = DyingParent(1000, sub);
    parent.GetSettings().speed = 1e9f;
    Update(0.03f);
    EXPECT_EQ(0, parent.GetParticleCount());
    // 1000 deaths with a burst of 5 ask for 5000 particles.
    EXPECT_EQ(1000, sub.GetParticleCount()) << "the sub-emitter's limit";
}
