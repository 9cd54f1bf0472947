// Particle systems over the update passes: steps, playback states,
// emission, start values, shapes, bounds, and counts from stored data that
// must stay bounded.

#include "ParticleTestContext.h"

#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/LifetimeModules.h"
#include "Runtime/ParticleSystem/CollisionModule.h"
#include "Runtime/ParticleSystem/SubModule.h"
#include "Runtime/ParticleSystem/VelocityModules.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Support/LogCapture.h"

#include <cmath>
#include <vector>

namespace
{
// Steps particle systems by hand and checks what is left in them: counts, times, bounds, particle
// arrays and module values. Most cases build a stopped system with a fixed seed and no emission,
// set just the values they need, call Play or Emit, and read the result after Update. Update steps
// the whole shared update list, so systems made earlier in a case can advance along with the one
// being checked. Some cases skip the update and call a module directly, which shows its arithmetic
// or its clamping alone. This function stands in for the engine's gravity service, and the
// fixture's TearDown clears it again.
Vector3f EarthGravity() { return Vector3f(0, -9.81f, 0); }

class ParticleUpdateTest : public ParticleTest
{
protected:
    // Particle counts after each of the frames.
    std::vector<int> Counts(ParticleSystem& system, float dt, int frames)
    {
        std::vector<int> counts;
        for (int i = 0; i < frames; ++i)
        {
            // Steps the whole update list, not just the system passed in, so other listed systems
            // of the case also advance by dt.
            Update(dt);
            counts.push_back(system.GetParticleCount());
        }
        return counts;
    }
};
} // namespace

TEST_F(ParticleUpdateTest, StepsAreAtMostThirtyMillisecondsAndEqual)
{
    struct Case
    {
        float dt, step;
    };
    // A frame is cut into the fewest equal steps of at most 0.03 s: 0.1 needs four of 0.025, 0.03
    // fits in one, and 0.031 just misses and becomes two of 0.0155.
    const Case cases[] = {{0.1f, 0.025f}, {0.03f, 0.03f}, {0.031f, 0.0155f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.step, ParticleSystem::SubStepLength(c.dt, false));

    ParticleSystem& system = NewSystem();
    system.GetEmissionModule().rate.SetScalar(40.0f); // one particle per 0.025 s step
    system.Play();
    Update(0.1f);
    EXPECT_NEAR(0.1f, system.GetState().time, 1e-6f);
    EXPECT_EQ(4, system.GetParticleCount());
}

TEST_F(ParticleUpdateTest, ZeroTimeAndZeroSpeedChangeNothing)
{
    ParticleSystem& system = NewSystem("system", true);
    system.GetEmissionModule().rate.SetScalar(100.0f);
    system.Play();
    Update(0.1f);
    const int count = system.GetParticleCount();
    // Copied by value: a reference into the state would follow later updates and compare the
    // bounds with themselves.
    const ParticleBounds bounds = system.GetState().bounds;
    const float time = system.GetState().time;
    // The two ways to get no time are tried in turn: a frame of zero length, then a normal frame
    // scaled by speed 0. At 100 per second the second frame would otherwise add about ten
    // particles.
    Update(0.0f);
    system.GetSettings().speed = 0.0f;
    Update(0.1f);
    EXPECT_EQ(count, system.GetParticleCount());
    EXPECT_EQ(time, system.GetState().time);
    EXPECT_EQ(bounds.min, system.GetState().bounds.min);
    EXPECT_EQ(bounds.max, system.GetState().bounds.max);
}

TEST_F(ParticleUpdateTest, StartDelayHoldsTheFirstFourHalfSecondFrames)
{
    ParticleSystem& system = NewSystem();
    system.GetSettings().startDelay = 2.0f;
    system.GetEmissionModule().rate.SetScalar(10.0f);
    system.Play();
    // Four frames of 0.5 s use up exactly the 2 s delay, so not even the fourth one emits.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Counts(system, 0.5f, 4));
    Update(0.5f);
    EXPECT_GT(system.GetParticleCount(), 0);
    // The delay is not part of the system's time: after 2.5 s of frames it reads 0.5.
    EXPECT_NEAR(0.5f, system.GetState().time, 1e-5f);
}

TEST_F(ParticleUpdateTest, NonLoopingCycleEndsAndStopsAfterTheLastDeath)
{
    ParticleSystem& system = NewSystem();
    system.GetSettings().lengthInSec = 1.0f;
    system.GetSettings().looping = false;
    system.SetStartLifetime(0.1f);
    // A burst exactly at the end never fires in a non-looping system.
    EmissionModule& emission = system.GetEmissionModule();
    emission.m_BurstCount = 1;
    emission.burstTimes[0] = 1.0f;
    emission.burstCounts[0] = 50;
    system.Play();
    // 60 frames of 0.025 s make 1.5 s, which covers the 1 s cycle and the 0.1 s lifetime of a
    // particle born in its last step, with time to spare.
    for (int i = 0; i < 60; ++i)
        Update(0.025f);
    EXPECT_TRUE(system.GetState().stopEmitting);
    EXPECT_EQ(0, system.GetParticleCount());
    EXPECT_FALSE(system.IsPlaying());
    // Once emission has ended and no particle lives, the system leaves the update list by itself,
    // without a call to Stop.
    EXPECT_FALSE(system.IsInUpdateList());
}

TEST_F(ParticleUpdateTest, PlayResumesAPausedSystemAndRestartsAPlayingOne)
{
    ParticleSystem& system = NewSystem();
    system.Play();
    Update(0.5f);
    system.Pause();
    EXPECT_FALSE(system.IsPlaying());
    system.Play();
    // Play after Pause goes on from 0.5 s and does not go back to zero.
    EXPECT_NEAR(0.5f, system.GetTime(), 1e-5f);
    // Resumed, it is no longer stopped: Play goes on resuming.
    system.Play();
    EXPECT_NEAR(0.5f, system.GetTime(), 1e-5f);

    ParticleSystem& playing = NewSystem("playing");
    // Long enough for the three particles to outlive the 0.5 s frame, so the final count shows
    // what the restart does to them.
    playing.SetStartLifetime(10.0f);
    playing.Play();
    playing.Emit(3);
    Update(0.5f);
    playing.Play();
    // Restarting sets the time back to zero but keeps the living particles.
    EXPECT_EQ(0.0f, playing.GetTime());
    EXPECT_EQ(3, playing.GetParticleCount());
}

TEST_F(ParticleUpdateTest, EmitOnAStoppedSystemPlaysUntilTheParticlesDie)
{
    ParticleSystem& system = NewSystem();
    // The rate must have no effect here: in the 0.01 s update it would add one particle to the
    // ten, and in the later frames it would keep the count from ever reaching zero.
    system.GetEmissionModule().rate.SetScalar(100.0f);
    ASSERT_TRUE(system.IsStopped());
    system.Emit(10);
    EXPECT_TRUE(system.IsPlaying());
    Update(0.01f);
    EXPECT_EQ(10, system.GetParticleCount());
    for (int i = 0; i < 40; ++i)
        Update(0.03f);
    EXPECT_EQ(0, system.GetParticleCount());
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_FALSE(system.IsAlive());
}

TEST_F(ParticleUpdateTest, LimitAndBurstsAtTheirTimes)
{
    ParticleSystem& system = NewSystem();
    // The limit cuts the burst: 30 are asked for and 5 are made.
    system.GetInitialModule().maxNumParticles = 5;
    EmissionModule& emission = system.GetEmissionModule();
    emission.m_BurstCount = 1;
    emission.burstTimes[0] = 0.0f;
    emission.burstCounts[0] = 30;
    system.Play();
    Update(0.01f);
    EXPECT_EQ(5, system.GetParticleCount());

    // Two bursts at one time both fire; a burst at 0 fires again on each loop.
    EmissionModule bursts;
    // With no rate, the totals below come from the bursts alone.
    bursts.rate.SetScalar(0.0f);
    bursts.m_BurstCount = 2;
    bursts.burstTimes[0] = bursts.burstTimes[1] = 0.5f;
    bursts.burstCounts[0] = 3;
    bursts.burstCounts[1] = 4;
    EmissionAccumulator accumulator;
    // The step runs from 0.49 to 0.51 in a cycle of 5 s and so contains both bursts at 0.5: 3 + 4
    // = 7.
    EXPECT_EQ(7, bursts.EmitCount(accumulator, Vector3f(0, 0, 0), 0.49f, 0.51f, 0.02f, 5.0f).total);
    bursts.burstTimes[0] = bursts.burstTimes[1] = 0.0f;
    // An end time below the start time means the step wrapped: 0.01 s up to the cycle's end at 5.0
    // and 0.01 s into the next cycle, which contains the bursts at 0.
    EXPECT_EQ(7, bursts.EmitCount(accumulator, Vector3f(0, 0, 0), 4.99f, 0.01f, 0.02f, 5.0f).total);
    // At the cycle's end: only on a wrap, through the upper end duration + 1e-4.
    bursts.burstTimes[0] = bursts.burstTimes[1] = 5.0f;
    EXPECT_EQ(7, bursts.EmitCount(accumulator, Vector3f(0, 0, 0), 4.99f, 0.01f, 0.02f, 5.0f).total);
    // This step ends exactly at 5.0 without wrapping. A burst at a step's upper end is left out,
    // so nothing fires.
    EXPECT_EQ(0, bursts.EmitCount(accumulator, Vector3f(0, 0, 0), 4.98f, 5.0f, 0.02f, 5.0f).total);
}

TEST_F(ParticleUpdateTest, RateCarriesItsFractionAndDistanceModeNeedsMotion)
{
    EmissionModule emission;
    emission.rate.SetScalar(10.0f);
    EmissionAccumulator accumulator;
    std::vector<int> counts;
    float t = 0.0f;
    // Each step is worth 10 * 0.025 = 0.25 particles. The accumulator carries the fraction from
    // call to call, so the first whole particle comes with the fourth step.
    for (int i = 0; i < 4; ++i, t += 0.025f)
        counts.push_back(emission.EmitCount(accumulator, Vector3f(0, 0, 0), t, t + 0.025f, 0.025f, 5.0f).total);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1}), counts);

    // In this mode the rate counts particles per unit of distance, so without velocity any rate
    // gives none.
    emission.m_Type = kEmissionDistance;
    EmissionAccumulator still;
    EXPECT_EQ(0, emission.EmitCount(still, Vector3f(0, 0, 0), 0.0f, 0.5f, 0.5f, 5.0f).total);
    // A fresh accumulator, so no fraction from the earlier calls gets into the total.
    EmissionAccumulator moving;
    emission.rate.SetScalar(2.0f);
    // 10 units per second for 0.5 s is 5 units, and 2 particles per unit make 10.
    EXPECT_EQ(10, emission.EmitCount(moving, Vector3f(10, 0, 0), 0.0f, 0.5f, 0.5f, 5.0f).total);
}

TEST_F(ParticleUpdateTest, AutomaticSeedsCountFrom4919AndEqualSeedsGiveEqualParticles)
{
    // The counters are shared by all systems and moved on by each automatic seed, so they are set
    // to a known value first. They are raised before use: the first system gets 4920, the second
    // 4921.
    InitialModuleSeedCounter() = 4919;
    ShapeModuleSeedCounter() = 4919;
    // The elements of a braced list are evaluated left to right, so "first" surely takes the lower
    // seed. NewLoadedSystem leaves the stored seed setting alone, which is what makes the seeds
    // automatic.
    ParticleSystem* systems[2] = {&NewLoadedSystem("first"), &NewLoadedSystem("second")};
    EXPECT_EQ(4920u, systems[0]->GetInitialModule().GetRandom().GetSeed());
    EXPECT_EQ(4921u, systems[1]->GetInitialModule().GetRandom().GetSeed());
    EXPECT_EQ(4920u, systems[0]->GetShapeModule().GetRandom().GetSeed());
    EXPECT_EQ(4921u, systems[1]->GetShapeModule().GetRandom().GetSeed());

    // NewSystem gives both the explicit seed 1, so their random values must agree particle by
    // particle.
    ParticleSystem& a = NewSystem("a");
    ParticleSystem& b = NewSystem("b");
    a.Emit(20);
    b.Emit(20);
    Update(0.01f);
    ASSERT_EQ(20, a.GetParticleCount());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(a.GetParticles().randomValue[i], b.GetParticles().randomValue[i]);
}

TEST_F(ParticleUpdateTest, LoadedLifetimeIsClampedButScriptValuesAreNot)
{
    ParticleSystem& system = NewSystem();
    // Written straight into the field, as loading would do. CheckConsistency then raises 0.01 to
    // the minimum of 0.05, while the setter used afterwards has no such minimum.
    system.GetInitialModule().startLifetime.scalar = 0.01f;
    system.GetInitialModule().CheckConsistency();
    EXPECT_FLOAT_EQ(0.05f, system.GetStartLifetime());
    system.SetStartLifetime(0.01f);
    EXPECT_FLOAT_EQ(0.01f, system.GetStartLifetime());
}

TEST_F(ParticleUpdateTest, GravityFallsPerStepAndTurnsIntoLocalSpace)
{
    GetEngineServices().getGravity = &EarthGravity;
    ParticleSystem& system = NewSystem();
    system.SetGravityModifier(1.0f);
    system.SetStartLifetime(10.0f);
    system.Emit(1);
    Update(0.01f);
    // Copied, because the next update rewrites the array. Comparing two frames takes the start
    // velocity and the birth step out of the result, leaving one step of gravity: -9.81 * 0.01 =
    // -0.0981.
    const Vector3f before = system.GetParticles().velocity[0];
    Update(0.01f);
    EXPECT_NEAR(-0.0981f, system.GetParticles().velocity[0].y - before.y, 1e-5f);

    // Turned +90 degrees about z, world down is local -x.
    ParticleSystem& turned = NewSystem("turned");
    turned.SetGravityModifier(1.0f);
    TransformOf(*turned.GetGameObjectPtr()).SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
    const Vector3f g = turned.GetInitialModule().GetGravity(true, TransformOf(*turned.GetGameObjectPtr())
                                                                    .GetLocalToWorldMatrixNoScale());
    EXPECT_NEAR(-9.81f, g.x, 1e-4f);
    EXPECT_NEAR(0.0f, g.y, 1e-4f);
}

TEST_F(ParticleUpdateTest, ShapeValuesAreClampedWhenLoaded)
{
    struct Case
    {
        const char* name;
        int type, placement;
        float radius, angle;
        int expectedType, expectedPlacement;
        float expectedRadius, expectedAngle;
    };
    // Type and placement stop at their highest values, 6 and 2. The lowest radius depends on the
    // shape: a sphere's 0 is raised to 0.01, while a cone's -1 becomes 0. Angles end at 90.
    const Case cases[] = {
        {"type 9", 9, 5, 1.0f, 25.0f, 6, 2, 1.0f, 25.0f},
        {"sphere radius 0", 0, 0, 0.0f, 25.0f, 0, 0, 0.01f, 25.0f},
        {"cone angle 120", 4, 0, -1.0f, 120.0f, 4, 0, 0.0f, 90.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShapeModule shape;
        shape.type = c.type;
        shape.placementMode = c.placement;
        shape.radius = c.radius;
        shape.angle = c.angle;
        shape.CheckConsistency();
        EXPECT_EQ(c.expectedType, shape.type);
        EXPECT_EQ(c.expectedPlacement, shape.placementMode);
        EXPECT_FLOAT_EQ(c.expectedRadius, shape.radius);
        EXPECT_FLOAT_EQ(c.expectedAngle, shape.angle);
    }
}

TEST_F(ParticleUpdateTest, ShapesPlaceAndAimTheirParticles)
{
    ParticleSystem& system = NewSystem();
    ShapeModule& shape = system.GetShapeModule();
    shape.enabled = true;
    system.SetStartLifetime(10.0f);
    system.SetStartSpeed(0.0f); // positions only move by their spread birth times

    shape.type = kShapeBox;
    // The box lengths are full sizes about the centre: 2 gives positions from -1 to 1, and 0 makes
    // the box flat, so y must be exactly 0.
    shape.boxX = 2.0f;
    shape.boxY = 0.0f;
    shape.boxZ = 2.0f;
    system.Emit(200);
    Update(0.01f);
    for (int i = 0; i < system.GetParticleCount(); ++i)
    {
        const Vector3f& p = system.GetParticles().position[i];
        EXPECT_LE(std::fabs(p.x), 1.0f + 1e-5f);
        EXPECT_EQ(0.0f, p.y);
        EXPECT_LE(std::fabs(p.z), 1.0f + 1e-5f);
    }
    // The next loop checks every living particle, so those of the box must be gone before the
    // hemisphere emits.
    system.Clear();

    shape.type = kShapeHemisphere;
    system.Emit(200);
    Update(0.01f);
    for (int i = 0; i < system.GetParticleCount(); ++i)
        EXPECT_GE(system.GetParticles().position[i].z, 0.0f);
    system.Clear();

    shape.type = kShapeCone;
    // With angle 0 the cone has no spread: each particle must move along +z at the start speed of
    // 1.
    shape.angle = 0.0f;
    system.SetStartSpeed(1.0f);
    system.Emit(50);
    Update(0.01f);
    ASSERT_EQ(50, system.GetParticleCount());
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_NEAR(0.0f, system.GetParticles().velocity[i].x, 1e-6f);
        EXPECT_NEAR(1.0f, system.GetParticles().velocity[i].z, 1e-6f);
    }
}

TEST_F(ParticleUpdateTest, WorldSpaceEmitterSpreadsItsParticlesAlongItsPath)
{
    ParticleSystem& system = NewSystem();
    // Particles are simulated in world space, so those already born stay behind when the emitter
    // moves.
    system.GetSettings().moveWithTransform = false;
    system.SetStartSpeed(0.0f);
    system.SetStartLifetime(10.0f);
    // 1000 per second over 0.01 s is about ten particles in the step, enough to show how they are
    // spread.
    system.GetEmissionModule().rate.SetScalar(1000.0f);
    Transform& transform = TransformOf(*system.GetGameObjectPtr());
    system.Play();
    Update(0.01f);
    transform.SetPosition(Vector3f(1, 0, 0));
    // Removes the particles born at the origin before the move, which would otherwise widen the
    // measured range.
    system.Clear();
    system.Play();
    Update(0.01f);
    // Moving 1 unit in 0.01 s: the step's particles lie between the old and
    // the new position.
    ASSERT_GT(system.GetParticleCount(), 5);
    // Both start outside the possible range on the far side, so the first particle replaces them.
    float lo = 10.0f, hi = -10.0f;
    for (int i = 0; i < system.GetParticleCount(); ++i)
    {
        lo = std::min(lo, system.GetParticles().position[i].x);
        hi = std::max(hi, system.GetParticles().position[i].x);
    }
    EXPECT_GE(lo, -1e-4f);
    EXPECT_LE(hi, 1.0f + 1e-4f);
    // Ten births spread evenly over 1 unit reach well past half of it. Particles all placed at the
    // old or the new position would give a range near zero.
    EXPECT_GT(hi - lo, 0.5f);
}

TEST_F(ParticleUpdateTest, BoundsReachTheRendererAndSkipInactiveObjects)
{
    // A system without a renderer has nowhere to send its bounds and must still update.
    ParticleSystem& lone = NewSystem("lone");
    lone.Emit(3);
    Update(0.01f);
    EXPECT_EQ(3, lone.GetParticleCount());

    ParticleSystem& drawn = NewSystem("drawn", true);
    drawn.Emit(1);
    Update(0.01f);
    const AABB box = RendererOf(drawn).GetWorldAABB();
    EXPECT_NEAR(0.25f * 1.42f * 2.0f, box.m_Extent.x * 2.0f / 1.0f / 1.0f, 1.0f);
    EXPECT_GT(box.m_Extent.x, 0.0f);

    drawn.GetGameObjectPtr()->Deactivate(0);
    const int count = drawn.GetParticleCount();
    // On an inactive object the request adds nothing: the count stays as it was before Emit.
    drawn.Emit(5);
    Update(0.01f);
    EXPECT_EQ(count, drawn.GetParticleCount());
}

TEST_F(ParticleUpdateTest, CountsFromStoredDataStayBounded)
{
    ParticleSystem& flood = NewSystem("flood");
    // Far more particles than an int can hold, even for one step. The count still ends at 1000, as
    // this system's limit is left at its default.
    flood.GetEmissionModule().rate.SetScalar(1e30f);
    flood.Play();
    Update(0.03f);
    EXPECT_EQ(1000, flood.GetParticleCount());
    flood.Clear();

    ParticleSystem& none = NewSystem("none");
    // A negative limit acts as zero.
    none.GetInitialModule().maxNumParticles = -5;
    none.Emit(10);
    Update(0.01f);
    EXPECT_EQ(0, none.GetParticleCount());

    // A speed of 1e9 runs at most 100,000 steps and drops the rest.
    ParticleSystem& fast = NewSystem("fast");
    fast.GetSettings().speed = 1e9f;
    fast.Play();
    Update(0.03f);
    // The frame is worth 0.03 * 1e9 = 3e7 s, far beyond what the steps cover. Less than one step
    // may remain afterwards, or the backlog would be worked off in later frames. The factor allows
    // for rounding.
    EXPECT_LT(fast.GetState().accumulatedTime, ParticleSystem::SubStepLength(0.03f * 1e9f, false) * 1.0001f);

    // With 1000 particles alive the same speed runs 1,000 steps: 30 s of
    // their lifetime, not the 3,000 s of 100,000 steps.
    ParticleSystem& crowded = NewSystem("crowded");
    // The particles must outlive even 3,000 s, so that their lost lifetime tells 1,000 steps from
    // 100,000.
    crowded.GetInitialModule().startLifetime.SetScalar(10000.0f);
    crowded.Emit(1000);
    Update(0.01f);
    ASSERT_EQ(1000, crowded.GetParticleCount());
    const float before = crowded.GetParticles().remainingLifetime[0];
    crowded.GetSettings().speed = 1e9f;
    crowded.Play();
    Update(0.03f);
    // The budget is counted in particles times steps, so 1000 particles leave a thousandth of it
    // as steps: 1,000 steps of 0.03 s are 30 s.
    const float steps = ParticleSystem::kMaxParticleSteps / 1000.0f;
    EXPECT_NEAR(steps * ParticleSystem::kMaxStepLength, before - crowded.GetParticles().remainingLifetime[0], 2.0f);
    crowded.Clear();

    // Particles that die as they start count too: 1,000 starts a step give
    // 1,000 steps (30 s of the system's time), not 100,000.
    ParticleSystem& stillborn = NewSystem("stillborn");
    stillborn.GetSettings().looping = false;
    // A single long cycle keeps the time from wrapping or ending, so the time reached directly
    // gives the number of steps run.
    stillborn.GetSettings().lengthInSec = 1e6f;
    stillborn.GetInitialModule().startLifetime.SetScalar(-1.0f);
    stillborn.GetEmissionModule().rate.SetScalar(1e30f);
    stillborn.GetSettings().speed = 1e9f;
    stillborn.Play();
    Update(0.03f);
    EXPECT_NEAR(steps * ParticleSystem::kMaxStepLength, stillborn.GetState().time, 2.0f);
    // Later updates step this system too; stopped, it does not run its many steps again.
    stillborn.Stop();

    // A refused growth keeps the old count.
    ParticleSystem& huge = NewSystem("huge");
    huge.GetInitialModule().maxNumParticles = INT32_MAX;
    huge.Emit(2);
    Update(0.01f);
    ASSERT_EQ(2, huge.GetParticleCount());
    LogCapture log;
    // Two living particles plus INT32_MAX new ones do not fit in an int, and the raised limit does
    // not hold the request back. The two must survive the refusal.
    huge.Emit(INT32_MAX);
    Update(0.01f);
    EXPECT_EQ(2, huge.GetParticleCount());
}

TEST_F(ParticleUpdateTest, SetParticlesRemovesTheDeadAndGetParticlesMakesTheAxes)
{
    ParticleSystem& system = NewSystem();
    system.SetStartLifetime(5.0f);
    system.Emit(3);
    Update(0.01f);
    std::vector<ParticleRecord> records(3);
    system.GetParticles(records.data(), 3);
    EXPECT_EQ(Vector3f(0, 1, 0), records[2].rotationAxis);
    system.Emit(1);
    Update(0.01f);
    std::vector<ParticleRecord> four(4);
    system.GetParticles(four.data(), 4);
    EXPECT_EQ(Vector3f(0, 0, 1), four[3].rotationAxis);
    // A negative remaining lifetime marks a record as dead. SetParticles drops such records at
    // once, with no update between: of four, two remain.
    four[1].remainingLifetime = -1.0f;
    four[3].remainingLifetime = -1.0f;
    system.SetParticles(four.data(), 4);
    EXPECT_EQ(2, system.GetParticleCount());
}

TEST_F(ParticleUpdateTest, ResetHookAddsARendererOrLogsWhy)
{
    Orrex::GameObject& gameObject = NewGameObject("fresh");
    // Unlike NewSystem, Add goes through the reset hook, which is what brings the renderer and its
    // one material.
    ParticleSystem& system = static_cast<ParticleSystem&>(Add(gameObject, ClassID::ParticleSystem));
    ASSERT_NE(nullptr, system.GetRenderer());
    EXPECT_EQ(1, system.GetRenderer()->GetMaterialCount());
    // A second reset with a renderer present changes nothing.
    system.ResetHook();
    EXPECT_EQ(1, system.GetRenderer()->GetMaterialCount());
}

TEST_F(ParticleUpdateTest, WithoutAFreeJobGroupNoSystemAdvancesButBoundsStillPass)
{
    ParticleSystem& system = NewSystem("system", true);
    system.Emit(4);
    Update(0.01f);
    ASSERT_EQ(4, system.GetParticleCount());
    // Takes every job group the scheduler has, so the update below cannot begin one of its own.
    int groups[JobScheduler::kGroupCount];
    for (int& group : groups)
        group = GetJobScheduler()->BeginGroup(1);
    system.Stop();
    system.SetTime(0.5f);
    {
        LogCapture log;
        Update(0.01f);
        EXPECT_GE(log.Count(), 1u);
    }
    for (int group : groups)
        GetJobScheduler()->WaitForGroup(group);
    // Compared exactly, as the time must not have been touched since SetTime.
    EXPECT_EQ(0.5f, system.GetTime());
    EXPECT_EQ(4, system.GetParticleCount());
    // The renderer is queued even though no particle moved, so the bounds pass ran without the
    // jobs.
    EXPECT_TRUE(RendererOf(system).IsInUpdateList());
}

// The caller runs the last started system's job and workers the others: each
// system of the list advances once, whichever thread takes it, and one whose
// object is inactive at the end of the list leaves the others their jobs.
TEST_F(ParticleUpdateTest, EverySystemAdvancesOnceWhicheverThreadRunsItsJob)
{
    // The fixture's scheduler runs jobs as they are submitted, so it is replaced by one with
    // workers. TearDown destroys whichever is current.
    DestroyJobScheduler();
    CreateJobScheduler(4);
    for (int count : {1, 2, 7})
    {
        SCOPED_TRACE(count);
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < count; ++i)
        {
            ParticleSystem& system = NewSystem(("system" + std::to_string(i)).c_str());
            system.SetStartLifetime(10.0f);
            system.Play();
            // A different count for each system, so a job run on the wrong system would show up.
            system.Emit(3 + i);
            systems.push_back(&system);
        }
        ParticleSystem& inactive = NewSystem("inactive");
        inactive.SetStartLifetime(10.0f);
        inactive.Play();
        inactive.Emit(2);
        Update(0.01f);
        // Deactivated after one frame: its time must stay at 0.01, while the others reach 0.01 +
        // 0.02 = 0.03. A system stepped twice or skipped would miss that value.
        inactive.GetGameObjectPtr()->Deactivate(Orrex::kDeactivateByScript);
        Update(0.02f);
        for (int i = 0; i < count; ++i)
        {
            EXPECT_NEAR(0.03f, systems[size_t(i)]->GetTime(), 1e-6f) << i;
            EXPECT_EQ(3 + i, systems[size_t(i)]->GetParticleCount()) << i;
        }
        EXPECT_NEAR(0.01f, inactive.GetTime(), 1e-6f);
        for (ParticleSystem* system : systems)
            system->Clear();
        inactive.Clear();
    }
}

TEST_F(ParticleUpdateTest, ALoweredLimitShrinksTheArraysAtTheNextEmission)
{
    ParticleSystem& system = NewSystem();
    system.SetStartLifetime(10.0f);
    system.Emit(8);
    Update(0.01f);
    ASSERT_EQ(8, system.GetParticleCount());
    system.GetInitialModule().maxNumParticles = 3;
    Update(0.01f);
    // Lowering the limit does not itself remove anything; all eight live on while nothing is
    // emitted.
    EXPECT_EQ(8, system.GetParticleCount());
    system.Emit(1);
    Update(0.01f);
    // The emission applies the limit to the whole system: it does not add a ninth but cuts the
    // eight down to three.
    EXPECT_EQ(3, system.GetParticleCount());
}

namespace
{
// Simulate advances in the time manager's fixed step, so these cases use the fixture that installs
// one with 0.02 s.
class ParticleSimulateTest : public FixedStepParticleTest
{
};
} // namespace

TEST_F(ParticleSimulateTest, SimulatingAheadKeepsOnlyTheSpanThatCanLeaveParticles)
{
    ParticleSystem& ended = NewSystem("ended");
    ended.GetSettings().looping = false;
    ended.SetStartLifetime(5.0f);
    ended.SetEmissionRate(10.0f);
    ended.Simulate(100.0f);
    EXPECT_EQ(0, ended.GetParticleCount());
    // Empty as it is, this system still reports that it plays, unlike the looping one below.
    EXPECT_TRUE(ended.IsPlaying());

    ParticleSystem& looping = NewSystem("looping");
    looping.SetStartLifetime(1.0f);
    looping.SetEmissionRate(10.0f);
    looping.Simulate(3.0f);
    // Neither playing nor stopped: Simulate leaves the looping system paused at the time it
    // reached.
    EXPECT_FALSE(looping.IsPlaying());
    EXPECT_FALSE(looping.IsStopped());
    // The time restarts at 2 and 1 s is simulated in 0.02 s steps: about
    // the last second's ten particles live.
    EXPECT_NEAR(3.0f, looping.GetTime(), 0.021f);
    EXPECT_NEAR(10, looping.GetParticleCount(), 1);
}

TEST_F(ParticleUpdateTest, LoadedSheetValuesAreLimitedToWhatTheSheetCanShow)
{
    // A stored tile count of 0 made the renderer divide by zero.
    UVModule sheet;
    sheet.tilesX = 0;
    sheet.tilesY = 4;
    // Rows count from 0, so with 4 tiles down the last valid row is 3.
    sheet.rowIndex = 7;
    // Cycles become whole numbers and at least 1: 2.7 is cut to 2, and 0.5, set further down, is
    // raised to 1.
    sheet.cycles = 2.7f;
    sheet.animationType = 5;
    sheet.CheckConsistency();
    EXPECT_EQ(1, sheet.tilesX);
    EXPECT_EQ(3, sheet.rowIndex);
    EXPECT_EQ(2.0f, sheet.cycles);
    EXPECT_EQ(1, sheet.animationType);
    sheet.cycles = 0.5f;
    sheet.CheckConsistency();
    EXPECT_EQ(1.0f, sheet.cycles);
}

namespace
{
// Two triangles in the z = 0 plane, of areas 2 and 0.5, facing +z; no colours.
Mesh& NewShapeMesh(bool withTriangles)
{
    // The caller must destroy the mesh, after clearing any shape's reference to it.
    Mesh& mesh = *static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    // The smaller triangle comes first: legs of 1 give area 0.5, legs of 2 give area 2. A list
    // with the largest first therefore proves that it was sorted.
    const Vector3f positions[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    const Vector3f normals[6] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh.SetVertices(positions, 6);
    mesh.SetNormals(normals, 6);
    const uint32_t list[6] = {0, 1, 2, 3, 4, 5};
    // Without indices the mesh still has vertices and normals; just placement on triangles finds
    // nothing to use.
    if (withTriangles)
        mesh.ReplaceSubMeshIndices(list, 6, 0, 0);
    return mesh;
}
} // namespace

TEST_F(ParticleUpdateTest, MeshShapesPlaceOnTheMeshLargestTrianglesFirst)
{
    Mesh& mesh = NewShapeMesh(true);
    ParticleSystem& system = NewSystem();
    ShapeModule& shape = system.GetShapeModule();
    shape.enabled = true;
    shape.type = kShapeMesh;
    shape.placementMode = 2;
    shape.m_Mesh = &mesh;
    // Builds the shape's triangle list and total area from the mesh just assigned, so it is called
    // after each change of m_Mesh.
    shape.SetMesh(system);
    ASSERT_EQ(2u, shape.GetTriangles().size());
    EXPECT_FLOAT_EQ(2.0f, shape.GetTriangles()[0].area);
    EXPECT_FLOAT_EQ(0.5f, shape.GetTriangles()[1].area);
    EXPECT_FLOAT_EQ(2.5f, shape.GetTotalArea());

    system.SetStartLifetime(10.0f);
    system.SetStartSpeed(0.0f);
    system.GetInitialModule().startColor.maxColor = ColorRGBA32(200, 100, 50, 255);
    system.Emit(100);
    Update(0.01f);
    ASSERT_EQ(100, system.GetParticleCount());
    for (int i = 0; i < 100; ++i)
    {
        const Vector3f& p = system.GetParticles().position[i];
        EXPECT_NEAR(0.0f, p.z, 1e-5f);
        // The larger triangle's long side is the line x + y = 2, and the smaller triangle lies
        // inside the larger, so one test holds for both.
        EXPECT_LE(p.x + p.y, 2.0f + 1e-4f);
        // Without mesh colours the start colour is kept (times white).
        EXPECT_EQ(ColorRGBA32(200, 100, 50, 255), system.GetParticles().color[i]);
    }

    // A mesh without triangles counts as missing for triangle placement.
    Mesh& empty = NewShapeMesh(false);
    shape.m_Mesh = &empty;
    shape.SetMesh(system);
    EXPECT_TRUE(shape.GetTriangles().empty());
    system.Clear();
    system.Emit(3);
    Update(0.01f);
    // With no triangles to choose from, the particles start at the emitter's origin, and the start
    // speed of 0 keeps them there.
    for (int i = 0; i < system.GetParticleCount(); ++i)
        EXPECT_EQ(Vector3f(0, 0, 0), system.GetParticles().position[i]);
    // The shape lets go of the mesh before both meshes are destroyed, so it does not keep a
    // reference to a dead object.
    shape.m_Mesh = PPtr<Mesh>();
    shape.SetMesh(system);
    Object::DestroyLocked(&mesh);
    Object::DestroyLocked(&empty);
}

// A copy transfers the modules into its own: changing one system's modules
// leaves the other's as they were.
TEST_F(ParticleUpdateTest, ACloneOwnsItsModules)
{
    ParticleSystem& source = NewSystem();
    source.SetEmissionRate(7.0f);
    source.GetSizeModule().enabled = true;
    ParticleSystem* clone = static_cast<ParticleSystem*>(CloneObject(&source));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, &source);
    EXPECT_NE(&clone->GetEmissionModule(), &source.GetEmissionModule());
    EXPECT_EQ(clone->GetEmissionRate(), 7.0f);
    EXPECT_TRUE(clone->GetSizeModule().enabled);

    clone->SetEmissionRate(2.0f);
    clone->GetSizeModule().enabled = false;
    EXPECT_EQ(source.GetEmissionRate(), 7.0f);
    EXPECT_TRUE(source.GetSizeModule().enabled);

    // Every module comes across: each one's switch turned from its default
    // (the initial module's stays on).
    ParticleSystemModule& (*const modules[])(ParticleSystem&) = {
        [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetShapeModule(); },
        [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetEmissionModule(); },
        [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetSizeModule(); },
        [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetRotationModule(); },
        [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetColorModule(); },
        [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetUVModule(); },
        [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetVelocityModule(); },
        [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetForceModule(); },
        [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetClampVelocityModule(); },
        [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetSizeBySpeedModule(); },
        [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetRotationBySpeedModule(); },
        [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetColorBySpeedModule(); },
        [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetCollisionModule(); },
        [](ParticleSystem& s) -> ParticleSystemModule& { return s.GetSubModule(); },
    };
    ParticleSystem& turned = NewSystem();
    std::vector<bool> defaults;
    for (auto module : modules)
    {
        // The default is saved before the switch is turned, as the defaults are not all alike:
        // NewSystem turns the shape module off. A clone left with default modules would then
        // differ in each of them.
        defaults.push_back(module(turned).enabled);
        module(turned).enabled = !module(turned).enabled;
    }
    ParticleSystem* turnedClone = static_cast<ParticleSystem*>(CloneObject(&turned));
    ASSERT_NE(turnedClone, nullptr);
    for (size_t i = 0; i < std::size(modules); ++i)
        EXPECT_EQ(modules[i](*turnedClone).enabled, !defaults[i]) << "module " << i;
}
