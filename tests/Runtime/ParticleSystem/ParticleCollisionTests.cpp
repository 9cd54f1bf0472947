// The collision module: particles crossing planes given by scene transforms
// are reflected, damped, lose lifetime, may die, and queue events.

#include "ParticleTestContext.h"

#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/CollisionModule.h"
#include "Runtime/ParticleSystem/SubModule.h"
#include "Runtime/Math/Quaternion.h"

#include <vector>

namespace
{
// Drives the collision module through whole particle updates and, for plane packing and value
// limits, by calling it directly. Most tests put particles half a step above or exactly one step
// away from a floor, run one update and compare position, velocity, lifetime or particle count
// with values worked out by hand. The sub-emitter test also follows a hit into the systems it
// triggers. The step is 1/64, a power of two, so the sums along y are exact in floats and some
// tests can compare with EXPECT_EQ.
const float kStep = 1.0f / 64.0f;

class ParticleCollisionTest : public ParticleTest
{
protected:
    // A floor through the origin facing +y.
    ParticleSystem& OverFloor(float dampen, float bounce)
    {
        // The new transform is left unrotated, so its y axis, which the module takes as the plane
        // normal, points straight up.
        Transform& floor = TransformOf(NewGameObject("floor"));
        ParticleSystem& system = NewSystem();
        CollisionModule& collision = system.GetCollisionModule();
        collision.enabled = true;
        collision.planes[0] = &floor;
        collision.dampen = dampen;
        collision.bounce = bounce;
        return system;
    }
    const ParticleArrays& Particles(ParticleSystem& system) { return system.GetParticles(); }
};

// A particle half a step above the floor moving down and along x.
ParticleRecord Falling(float lifetime = 10.0f, float remaining = -1.0f)
{
    // With speed -1 along y the particle falls from +kStep/2 to -kStep/2, so it meets the floor
    // exactly halfway through the step, having moved kStep/2 along x.
    return MakeParticle(Vector3f(0, 0.5f * kStep, 0), Vector3f(1, -1, 0), lifetime, remaining);
}

void ExpectVector(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}
} // namespace

TEST_F(ParticleCollisionTest, TheResponseScalesTheNormalAndTangentialParts)
{
    struct Case
    {
        float dampen, bounce;
        Vector3f position, velocity;
        const char* what;
    };
    // The crossing is at (kStep / 2, 0, 0); the overshoot is (kStep / 2, -kStep / 2, 0).
    const float h = 0.5f * kStep;
    // The expected values follow one rule: the normal part is reversed and scaled by bounce, then
    // the whole vector is scaled by 1 - dampen. It applies to the velocity and to the overshoot
    // added to the crossing point. For dampen 2 the factor is -1, so velocity (1, -1) mirrors to
    // (1, 1) and becomes (-1, -1), while the position is (h, 0) - (h, h) = (0, -h), below the
    // floor.
    const Case cases[] = {
        {0.0f, 1.0f, Vector3f(2 * h, h, 0), Vector3f(1, 1, 0), "mirror"},
        {0.0f, 0.0f, Vector3f(2 * h, 0, 0), Vector3f(1, 0, 0), "slides on the plane"},
        {1.0f, 1.0f, Vector3f(h, 0, 0), Vector3f(0, 0, 0), "stops at the crossing"},
        {2.0f, 1.0f, Vector3f(0, -h, 0), Vector3f(-1, -1, 0), "passes, along the plane reversed"},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = OverFloor(c.dampen, c.bounce);
        PlayWith(system, {Falling()});
        Update(kStep);
        ASSERT_EQ(1, system.GetParticleCount()) << c.what;
        ExpectVector(c.position, Particles(system).position[0], c.what);
        ExpectVector(c.velocity, Particles(system).velocity[0], c.what);
        // The next case builds a system of its own and Update takes no system argument, so this
        // one is emptied and its collisions switched off before moving on.
        system.Clear();
        system.GetCollisionModule().enabled = false;
    }
}

TEST_F(ParticleCollisionTest, EndingOnThePlaneCountsAsThePositiveSide)
{
    ParticleSystem& system = OverFloor(0.0f, 1.0f);
    // From above onto the plane: no crossing. From below onto it: crossed.
    PlayWith(system, {MakeParticle(Vector3f(0, kStep, 0), Vector3f(0, -1, 0)),
                      MakeParticle(Vector3f(5, -kStep, 0), Vector3f(0, 1, 0))});
    Update(kStep);
    const ParticleArrays& p = Particles(system);
    ASSERT_EQ(2, system.GetParticleCount());
    // kStep - 1 x kStep is exactly 0, so a distance of zero is really reached here and not merely
    // approached.
    EXPECT_EQ(0.0f, p.position[0].y);
    EXPECT_EQ(-1.0f, p.velocity[0].y);
    EXPECT_EQ(-1.0f, p.velocity[1].y) << "sent back below";
}

TEST_F(ParticleCollisionTest, KillsBySpeedAndByLostLifetime)
{
    // Dampen 1 takes away the whole velocity, so the speed after the hit is 0, below the kill
    // speed of 0.1.
    ParticleSystem& stopped = OverFloor(1.0f, 1.0f);
    stopped.GetCollisionModule().minKillSpeed = 0.1f;
    PlayWith(stopped, {Falling()});
    Update(kStep);
    EXPECT_EQ(0, stopped.GetParticleCount());
    stopped.GetCollisionModule().enabled = false;

    // Energy loss 0.5 of a lifetime of 1: less than half left dies, exactly
    // half survives with nothing left.
    ParticleSystem& system = OverFloor(0.0f, 1.0f);
    system.GetCollisionModule().energyLossOnCollision = 0.5f;
    // The extra kStep is used up by the step's own ageing. The first particle ends at 0.5 + 1/64 -
    // 1/64 - 0.5 = 0 and lives; the second would end at -0.25 and is removed. Only a remaining
    // lifetime below zero kills.
    PlayWith(system, {Falling(1.0f, 0.5f + kStep), Falling(1.0f, 0.25f + kStep)});
    Update(kStep);
    ASSERT_EQ(1, system.GetParticleCount());
    EXPECT_EQ(0.0f, Particles(system).remainingLifetime[0]);
}

TEST_F(ParticleCollisionTest, PlanesArePackedInReferenceOrderAndFollowTheSpace)
{
    Transform& wall = TransformOf(NewGameObject("wall"));
    wall.SetPosition(Vector3f(2, 0, 0));
    // A quarter turn about z carries the +y axis onto -x, which becomes the plane normal.
    wall.SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f)); // faces -x
    Transform& floor = TransformOf(NewGameObject("floor"));
    CollisionModule collision;
    // The slots in between stay empty. Prepare skips them and fills planeData from index 0, so an
    // index there is not the index of the reference.
    collision.planes[3] = &wall;
    collision.planes[5] = &floor;
    Matrix4x4f localToWorld;
    localToWorld.SetTR(Vector3f(0, 5, 0), Quaternionf::identity);
    collision.Prepare(false, localToWorld);
    ASSERT_EQ(2, collision.planeCount);
    ExpectVector(Vector3f(-1, 0, 0), collision.planeData[0].normal, "plane3 first");
    // A plane holds the points where dot(normal, p) + distance = 0. For the wall at x = 2 with
    // normal -x that gives -2 + distance = 0, so the distance is 2.
    EXPECT_NEAR(2.0f, collision.planeData[0].distance, 1e-5f);
    ExpectVector(Vector3f(0, 1, 0), collision.planeData[1].normal, "plane5 second");
    // In local space the floor lies 5 below the system.
    collision.Prepare(true, localToWorld);
    // The system sits at y = 5, so the floor is at y = -5 in its space: -5 + distance = 0 gives 5.
    EXPECT_NEAR(5.0f, collision.planeData[1].distance, 1e-5f);
}

TEST_F(ParticleCollisionTest, LoadedValuesAreLimitedAndOtherTypesPassThrough)
{
    CollisionModule loaded;
    loaded.dampen = 3.0f;
    loaded.bounce = -1.0f;
    loaded.energyLossOnCollision = 1.5f;
    loaded.minKillSpeed = -7.0f;
    // Dampen is limited to at most 2 and not 1, which keeps the reversing response of the first
    // test reachable. The kill speed is left as loaded, even when negative.
    loaded.CheckConsistency();
    EXPECT_EQ(2.0f, loaded.dampen);
    EXPECT_EQ(0.0f, loaded.bounce);
    EXPECT_EQ(1.0f, loaded.energyLossOnCollision);
    EXPECT_EQ(-7.0f, loaded.minKillSpeed);

    ParticleSystem& system = OverFloor(0.0f, 1.0f);
    // With this type the module leaves the particle alone although it is enabled and has a plane:
    // the particle goes through the floor at its old velocity.
    system.GetCollisionModule().type = 1;
    PlayWith(system, {Falling()});
    Update(kStep);
    EXPECT_EQ(-1.0f, Particles(system).velocity[0].y);
    EXPECT_LT(Particles(system).position[0].y, 0.0f);
}

TEST_F(ParticleCollisionTest, CollisionsAndTheirKillsQueueEvents)
{
    ParticleSystem& onHit = NewSystem("onHit");
    onHit.GetEmissionModule().m_BurstCount = 1;
    onHit.GetEmissionModule().burstCounts[0] = 2;
    ParticleSystem& onDeath = NewSystem("onDeath");
    onDeath.GetEmissionModule().m_BurstCount = 1;
    onDeath.GetEmissionModule().burstCounts[0] = 3;
    ParticleSystem& system = OverFloor(0.0f, 1.0f);
    system.GetCollisionModule().energyLossOnCollision = 0.5f;
    SubModule& sub = system.GetSubModule();
    sub.enabled = true;
    sub.subEmitterCollision = &onHit;
    sub.subEmitterDeath = &onDeath;
    // Both particles hit the floor. The second has 0.5 - 1/64 left and loses 0.5, so it dies of
    // the hit. A killing hit counts as a collision and as a death: 2 hits x 2 = 4 particles and 1
    // death x 3 = 3.
    PlayWith(system, {Falling(), Falling(1.0f, 0.5f)});
    Update(kStep);
    EXPECT_EQ(1, system.GetParticleCount()) << "the lifetime 10 survives losing 5";
    EXPECT_EQ(4, onHit.GetParticleCount());
    EXPECT_EQ(3, onDeath.GetParticleCount());
    // Where the bounce left the particle, in world space.
    EXPECT_NEAR(0.5f * kStep, onHit.GetParticles().position[0].y, 1e-5f);
}
