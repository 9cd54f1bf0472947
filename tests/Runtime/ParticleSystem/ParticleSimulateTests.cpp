// Simulating ahead and prewarm: only the span that can still leave living
// particles is simulated, in fixed steps; the emission before it is counted.

#include "ParticleTestContext.h"
#include "Runtime/ParticleSystem/SubModule.h"

#include <algorithm>

namespace
{
// Adds an age measure to the fixed-step fixture, so a test can tell from the living particles how
// much time was really simulated.
class ParticleSimulateAheadTest : public FixedStepParticleTest
{
protected:
    // Age is initial minus remaining lifetime, and the largest one is returned. An empty system
    // gives 0, so an upper bound on the result means little unless the particle count is checked
    // too.
    float OldestAge(ParticleSystem& system)
    {
        const ParticleArrays& p = system.GetParticles();
        float oldest = 0.0f;
        for (size_t i = 0; i < p.array_size(); ++i)
            oldest = std::max(oldest, p.initialLifetime[i] - p.remainingLifetime[i]);
        return oldest;
    }
};
} // namespace

TEST_F(ParticleSimulateAheadTest, ALoopingSystemKeepsTheLastLifetimeOfTheSpan)
{
    ParticleSystem& system = NewSystem();
    system.SetStartLifetime(1.0f);
    system.SetEmissionRate(10.0f);
    float span = 0.0f;
    system.Play();
    // Called on its own to see the split: of the 3 s only the last 1 s, one lifetime, needs steps,
    // and the time has already moved to 3 - 1 = 2.
    ASSERT_TRUE(system.PrepareSimulate(3.0f, span));
    EXPECT_NEAR(1.0f, span, 1e-5f);
    EXPECT_NEAR(2.0f, system.GetTime(), 1e-5f);

    // The time ends near 3, not 2 + 3, so the span counts from the start and not from where the
    // call above left the time.
    system.Simulate(3.0f);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_FALSE(system.IsStopped()) << "paused";
    EXPECT_NEAR(3.0f, system.GetTime(), 0.021f);
    EXPECT_LE(OldestAge(system), 1.0f);
    // 10 particles per second that live 1 s leave about 10 alive.
    EXPECT_NEAR(10, system.GetParticleCount(), 1);
    // Play resumes without restarting the time.
    system.Play();
    EXPECT_NEAR(3.0f, system.GetTime(), 0.021f);
}

TEST_F(ParticleSimulateAheadTest, AFinishedNonLoopingSystemFailsAndStaysPlaying)
{
    ParticleSystem& system = NewSystem();
    system.GetSettings().looping = false;
    system.SetStartLifetime(5.0f);
    system.SetEmissionRate(10.0f);
    // Emission and the last lifetime are over long before 100 s, so no particle could be left. The
    // call then returns without pausing the system, unlike a simulation that ran.
    system.Simulate(100.0f);
    EXPECT_EQ(0, system.GetParticleCount());
    EXPECT_TRUE(system.IsPlaying());
    // 5 + 5 is not below 10: simulated.
    system.Simulate(10.0f);
    EXPECT_GT(system.GetParticleCount(), 0);
}

TEST_F(ParticleSimulateAheadTest, PrewarmStartsWithTheLastLifetimeOfACycle)
{
    ParticleSystem& system = NewSystem();
    system.GetSettings().prewarm = true;
    system.SetStartLifetime(2.0f);
    system.SetEmissionRate(10.0f);
    system.Play();
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_EQ(0.0f, system.GetTime());
    // 10 per second over a 2 s lifetime gives 20, although the time still reads 0. Particles come
    // 0.1 s apart, so the oldest must be between 1.9 and 2 s old.
    EXPECT_NEAR(20, system.GetParticleCount(), 1);
    EXPECT_LE(OldestAge(system), 2.0f);
    EXPECT_GT(OldestAge(system), 1.9f);

    // Without looping there is nothing to prewarm.
    ParticleSystem& once = NewSystem("once");
    once.GetSettings().prewarm = true;
    once.GetSettings().looping = false;
    once.SetEmissionRate(10.0f);
    once.Play();
    EXPECT_EQ(0, once.GetParticleCount());
}

TEST_F(ParticleSimulateAheadTest, TheSubEmitterChainLengthensTheKeptSpan)
{
    ParticleSystem& parent = NewSystem("parent");
    parent.SetStartLifetime(1.0f);
    ParticleSystem& sub = NewSystem("sub");
    sub.SetStartLifetime(4.0f);
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().subEmitterDeath = &sub;
    float span = 0.0f;
    parent.Play();
    // A parent particle dies at 1 s and what it spawns lives 4 s more, so 1 + 4 = 5 s can still
    // matter.
    ASSERT_TRUE(parent.PrepareSimulate(10.0f, span));
    EXPECT_NEAR(5.0f, span, 1e-4f);

    // Two systems naming each other: the chain ends where it meets itself.
    sub.GetSubModule().subEmitterBirth = &parent;
    ASSERT_TRUE(parent.PrepareSimulate(10.0f, span));
    EXPECT_NEAR(5.0f, span, 1e-4f);
    // With the module off its links no longer count, even though they are still set, and the span
    // falls back to the parent's own 1 s.
    parent.GetSubModule().enabled = false;
    ASSERT_TRUE(parent.PrepareSimulate(10.0f, span));
    EXPECT_NEAR(1.0f, span, 1e-4f);
}

TEST_F(ParticleSimulateAheadTest, SpeedScalesTheSimulatedSpan)
{
    float travelled[2];
    for (int k = 0; k < 2; ++k)
    {
        ParticleSystem& system = NewSystem(k == 0 ? "normal" : "fast");
        system.GetSettings().speed = float(k + 1);
        // Longer than either run, so the single emitted particle survives to be measured: about 1
        // unit along z at speed 1 and 2 units at speed 2.
        system.SetStartLifetime(10.0f);
        system.SetStartSpeed(1.0f);
        system.Emit(1);
        system.Simulate(1.0f);
        ASSERT_EQ(1, system.GetParticleCount());
        travelled[k] = system.GetParticles().position[0].z;
    }
    EXPECT_NEAR(2.0f * travelled[0], travelled[1], 0.03f);
    EXPECT_GT(travelled[0], 0.9f);
}

TEST_F(ParticleSimulateAheadTest, HugeSpansReturn)
{
    // The skipped time no longer grows a float counter, and a far negative
    // start no longer changes by adding the cycle.
    ParticleSystem& ahead = NewSystem("ahead");
    ahead.SetStartLifetime(1.0f);
    ahead.SetEmissionRate(1.0f);
    // Floats near 1e7 are 1 apart, so adding a small step to such a value would leave it
    // unchanged.
    ahead.Simulate(1e7f);
    EXPECT_FALSE(ahead.IsPlaying());
    EXPECT_GE(ahead.GetTime(), 0.0f);
    EXPECT_LE(ahead.GetTime(), ahead.GetDuration());

    ParticleSystem& prewarmed = NewSystem("prewarmed");
    prewarmed.GetSettings().prewarm = true;
    // Near 1e9 floats are 64 apart, so adding a cycle of a few seconds to a start that far back
    // would never bring it closer to 0.
    prewarmed.SetStartLifetime(1e9f);
    prewarmed.SetEmissionRate(1.0f);
    prewarmed.Play();
    EXPECT_TRUE(prewarmed.IsPlaying());
    EXPECT_GT(prewarmed.GetParticleCount(), 0);
}
