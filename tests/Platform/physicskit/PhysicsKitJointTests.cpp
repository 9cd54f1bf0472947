// Kit joints stepped with real Bullet: the revolute joint's limits, motor,
// free spin and spring, the fixed and distance joints, the D6 joint's soft
// limits, twist range, swing cone, drives and projection, breaking by force
// and by torque apart, released actors, jointed actors not colliding, and
// refused descriptions.
#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitJoint.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Platform/physicskit/Support/PhysicsKitTestAngles.h"
#include "Platform/physicskit/Support/PhysicsKitTestValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// The fixture gives this value both to the scene's timing and to each simulate call, so step
// counts read as time: 10 steps are 0.2 s, 25 are 0.5 s and 250 are 5 s. Several expected values
// are worked out from those times and have to change with it.
const float kStep = 0.02f;
PhysicsKitVec3 Sub(const PhysicsKitVec3& a, const PhysicsKitVec3& b)
{
    return V(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Records each reported break and answers with `release`. On true the scene drops the joint, on
// false the joint stays in the scene as broken. After a true answer the pointers stored in
// `joints` belong to joints already released, so compare them but do not follow them.
struct RecordingNotify : PhysicsKitUserNotify
{
    bool onJointBreak(float force, PhysicsKitJoint& joint) override
    {
        breaks.push_back(force);
        joints.push_back(&joint);
        return release;
    }
    void onWake(PhysicsKitActor**, uint32_t) override {}
    void onSleep(PhysicsKitActor**, uint32_t) override {}
    bool release = true;
    std::vector<float> breaks;
    std::vector<PhysicsKitJoint*> joints;
};

// gtest builds a new fixture object for each test, so each one starts with its own SDK, scene,
// output codes and recorded breaks. Tests that loop over cases share these within the loop and
// have to tidy up between cases themselves.
class PhysicsKitJointTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // An SDK still standing from earlier is released first, so that the one made below reports
        // to this fixture's m_Output, whose codes some tests count.
        if (PhysicsSDK* other = GetPhysicsSDK())
            ReleasePhysicsSDK(*other);
        m_SDK = CreatePhysicsSDK(kPhysicsKitVersion, nullptr, &m_Output);
        ASSERT_NE(nullptr, m_SDK);
        // The penetration and spring solver the physics manager sets.
        m_SDK->setParameter(kParamMinPenetration, 0.01f);
        m_SDK->setParameter(kParamImprovedSpringSolver, 0.0f);
        PhysicsKitSceneDesc desc;
        desc.gravity = V(0, -9.81f, 0);
        m_Scene = m_SDK->createScene(desc);
        ASSERT_NE(nullptr, m_Scene);
        m_Scene->setTiming(kStep, 8, 0);
        // The scene is handed the address of a member. TearDown releases the scene before the
        // fixture's members are destroyed, so the notify outlives its user.
        m_Scene->setUserNotify(&m_Notify);
    }

    void TearDown() override
    {
        // The scene goes before the SDK that created it. Actors and joints that a test leaves
        // behind are not released one by one here.
        m_SDK->releaseScene(*m_Scene);
        ReleasePhysicsSDK(*m_SDK);
    }

    // A box body of `mass` (static for 0) with those half extents.
    PhysicsKitActor* Box(const PhysicsKitPose& pose, const PhysicsKitVec3& halfExtents, float mass)
    {
        // The actor description holds pointers to the local shape and body descriptions, so
        // createActor has to run before this method returns.
        PhysicsKitShapeDesc shape(kShapeBox);
        shape.dimensions = halfExtents;
        PhysicsKitBodyDesc body;
        body.mass = mass;
        // Without damping a spinning body loses speed only to its joint, which the motor test
        // needs when it expects 5 rad/s to last.
        body.angularDamping = 0.0f;
        PhysicsKitActorDesc actor;
        actor.shapes.push_back(&shape);
        actor.globalPose = pose;
        // The body description is attached only for a positive mass; an actor without one is
        // static.
        if (mass > 0.0f)
            actor.body = &body;
        return m_Scene->createActor(actor);
    }

    // A 1 m rod along x whose left end is hinged to the world at the origin
    // about z.
    PhysicsKitRevoluteJointDesc RodHinge(PhysicsKitActor* rod)
    {
        // With the rod's centre at x = 0.5, the local anchor x = -0.5 lands on the world origin
        // and meets the second anchor, so the joint starts without a gap. actor[1] is not set,
        // which stands for the world. Both frames agree at the start, so the angle is 0 with the
        // rod along +x, and gravity turns it towards negative angles.
        PhysicsKitRevoluteJointDesc desc;
        desc.actor[0] = rod;
        desc.localAnchor[0] = V(-0.5f, 0, 0);
        desc.localAnchor[1] = V(0, 0, 0);
        desc.localAxis[0] = desc.localAxis[1] = V(0, 0, 1);
        desc.localNormal[0] = desc.localNormal[1] = V(1, 0, 0);
        return desc;
    }

    // The half length of 0.5 equals the centre's distance from the origin, which is what
    // RodHinge's anchors rely on.
    PhysicsKitActor* Rod() { return Box(At(0.5f, 0, 0), V(0.5f, 0.05f, 0.05f), 1.0f); }

    // A D6 joint holding the actor to the world at its centre, frames along
    // the world axes, every motion locked.
    static PhysicsKitD6JointDesc LockedD6(PhysicsKitActor* actor)
    {
        // Twist turns about the frames' x axis, the swings about y and z. Tests place the box at
        // the origin, so the anchors meet there, and then loosen just the motions they are about.
        PhysicsKitD6JointDesc desc;
        desc.actor[0] = actor;
        desc.localAxis[0] = desc.localAxis[1] = V(1, 0, 0);
        desc.localNormal[0] = desc.localNormal[1] = V(0, 1, 0);
        desc.xMotion = desc.yMotion = desc.zMotion = kD6MotionLocked;
        desc.twistMotion = desc.swing1Motion = desc.swing2Motion = kD6MotionLocked;
        return desc;
    }

    // Each simulate is followed by a fetchResults that waits, so poses, velocities and recorded
    // breaks read after this call belong to finished steps.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Scene->simulate(kStep);
            m_Scene->fetchResults(true);
        }
    }

    RecordingOutput m_Output;
    RecordingNotify m_Notify;
    PhysicsSDK* m_SDK = nullptr;
    PhysicsKitScene* m_Scene = nullptr;
};
} // namespace

// The rod starts level at angle 0 and falls for 4 s onto the stop at -30 degrees. The limits are
// checked after each step with one degree of slack, because the solver may overrun a stop slightly
// before correcting it.
TEST_F(PhysicsKitJointTest, AHingeSwingsInsideItsLimitsAndKeepsItsAnchor)
{
    PhysicsKitActor* rod = Rod();
    PhysicsKitRevoluteJointDesc desc = RodHinge(rod);
    desc.flags = kRevoluteLimitEnabled;
    desc.limit.low.value = -30.0f / 180.0f * kPi;
    desc.limit.high.value = 90.0f / 180.0f * kPi;
    PhysicsKitJoint* joint = m_Scene->createJoint(desc);
    ASSERT_NE(nullptr, joint);
    ASSERT_NE(nullptr, joint->isRevoluteJoint());
    EXPECT_EQ(kJointSimulating, joint->getState());
    EXPECT_EQ(1, m_Scene->getNbJoints());
    float lowest = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        Step();
        const float angle = Degrees(joint->isRevoluteJoint()->getAngle());
        // The lowest angle is kept rather than the last, so a rebound from the stop does not
        // matter to the check after the loop.
        lowest = std::min(lowest, angle);
        ASSERT_GE(angle, -31.0f) << "step " << i;
        ASSERT_LE(angle, 91.0f) << "step " << i;
        // The left end stays at the origin.
        const PhysicsKitPose pose = rod->getGlobalPose();
        // The centre lies 0.5 m from the hinge along the rod's direction. At -30 degrees that is
        // (0.433, -0.25), so a matching centre means that the hinged end is still at the origin.
        const float c = std::cos(angle / 180.0f * kPi), s = std::sin(angle / 180.0f * kPi);
        EXPECT_NEAR(0.0f, pose.position.x - 0.5f * c, 0.02f);
        EXPECT_NEAR(0.0f, pose.position.y - 0.5f * s, 0.02f);
    }
    EXPECT_NEAR(-30.0f, lowest, 1.0f) << "it fell onto the low stop";

    // Read back, reloaded with the limit off: it swings below.
    PhysicsKitRevoluteJointDesc back;
    joint->isRevoluteJoint()->saveToDesc(back);
    EXPECT_EQ(kRevoluteLimitEnabled, back.flags);
    EXPECT_FLOAT_EQ(desc.limit.high.value, back.limit.high.value);
    EXPECT_EQ(rod, back.actor[0]);
    back.flags = 0;
    ASSERT_TRUE(joint->isRevoluteJoint()->loadFromDesc(back));
    // Released from -30 degrees, the rod swings about straight down, -90 degrees, with a period of
    // roughly 1.8 s. After 1 s it is well on the far side; a count near a whole period would find
    // it back close to -30.
    Step(50);
    EXPECT_LT(Degrees(joint->isRevoluteJoint()->getAngle()), -45.0f);
}

// A plain motor brakes a rod that is too fast as well as driving a slow one: 5 rad/s comes down to
// 2. With free spin, 5 rad/s beyond the target of 2 is left alone, while -1 rad/s is still driven
// up to 2.
TEST_F(PhysicsKitJointTest, AMotorDrivesToItsSpeedAndAFreeSpinningOneDoesNotBrake)
{
    m_Scene->setGravity(V(0, 0, 0));
    struct Case
    {
        float start;
        bool freeSpin;
        float expected;
    };
    for (const Case c : {Case{0.0f, false, 2.0f}, Case{5.0f, false, 2.0f}, Case{5.0f, true, 5.0f},
                         Case{-1.0f, true, 2.0f}})
    {
        SCOPED_TRACE(testing::Message() << c.start << " free " << c.freeSpin);
        PhysicsKitActor* rod = Rod();
        PhysicsKitRevoluteJointDesc desc = RodHinge(rod);
        desc.flags = kRevoluteMotorEnabled;
        desc.motor.velTarget = 2.0f;
        desc.motor.maxForce = 100.0f;
        desc.motor.freeSpin = c.freeSpin;
        PhysicsKitJoint* joint = m_Scene->createJoint(desc);
        // Spinning about the left end.
        rod->setAngularVelocity(V(0, 0, c.start));
        // The centre is 0.5 m from the hinge, so its speed has to match the spin: 5 rad/s needs
        // 2.5 m/s upwards. With the spin alone the joint would first have to make the two agree,
        // which would change the starting speed.
        rod->setLinearVelocity(V(0, 0.5f * c.start, 0));
        Step(60);
        // Spinning free, the rod keeps all but what the solver's position
        // correction takes.
        const float tolerance = c.expected > 2.0f ? 0.4f : 0.05f;
        EXPECT_NEAR(c.expected, joint->isRevoluteJoint()->getVelocity(), tolerance);
        // The other side of the hinge is the fixed world, so the joint's velocity and the rod's
        // own spin about z have to be the same number.
        EXPECT_NEAR(c.expected, rod->getAngularVelocity().z, tolerance);
        // The joint goes before its actor, since releasing the actor first would leave a broken
        // joint in the scene for the next case.
        m_Scene->releaseJoint(*joint);
        m_Scene->releaseActor(*rod);
    }
}

TEST_F(PhysicsKitJointTest, ASpringTurnsTheHingeToItsTarget)
{
    // Without gravity the spring's target is also the point of rest; with it, the rod's weight
    // would hold the hinge below 0.5 rad.
    m_Scene->setGravity(V(0, 0, 0));
    PhysicsKitActor* rod = Rod();
    PhysicsKitRevoluteJointDesc desc = RodHinge(rod);
    desc.flags = kRevoluteSpringEnabled;
    desc.spring.spring = 20.0f;
    // The rod's inertia about its end is about 1/3 kg m^2, so critical damping for a spring of 20
    // is about 5.2. A damper of 3 overshoots a little and settles well inside the 5 s stepped.
    desc.spring.damper = 3.0f;
    desc.spring.targetValue = 0.5f;
    PhysicsKitJoint* joint = m_Scene->createJoint(desc);
    Step(250);
    EXPECT_NEAR(0.5f, joint->isRevoluteJoint()->getAngle(), 0.02f);
    // Pushed away, it comes back.
    rod->setAngularVelocity(V(0, 0, -3.0f));
    Step(250);
    EXPECT_NEAR(0.5f, joint->isRevoluteJoint()->getAngle(), 0.02f);
}

TEST_F(PhysicsKitJointTest, AFixedJointHoldsABodyWhereItWas)
{
    PhysicsKitActor* ground = Box(At(0, 0, 0), V(1, 0.1f, 1), 0.0f);
    PhysicsKitActor* box = Box(At(3, 2, 0), V(0.5f, 0.5f, 0.5f), 2.0f);
    // A D6 joint with its six motions locked serves as the fixed joint.
    PhysicsKitD6JointDesc desc;
    desc.xMotion = desc.yMotion = desc.zMotion = kD6MotionLocked;
    desc.twistMotion = desc.swing1Motion = desc.swing2Motion = kD6MotionLocked;
    desc.actor[0] = box;
    desc.actor[1] = ground;
    desc.localAnchor[0] = V(0, 0, 0);
    // This anchor is in the ground's frame. The ground sits unturned at the origin, so (3, 2, 0)
    // is also the box's centre in the world and the joint has no gap to close at the start.
    desc.localAnchor[1] = V(3, 2, 0);
    ASSERT_NE(nullptr, m_Scene->createJoint(desc));
    Step(100);
    const PhysicsKitPose pose = box->getGlobalPose();
    EXPECT_NEAR(3.0f, pose.position.x, 0.01f);
    EXPECT_NEAR(2.0f, pose.position.y, 0.01f);
    // A quaternion and its negative are the same rotation, so the size of w is compared; 1 means
    // that the box has not turned.
    EXPECT_NEAR(1.0f, std::fabs(pose.rotation.w), 1e-3f);
}

TEST_F(PhysicsKitJointTest, ADistanceJointKeepsItsBodyInsideTheRange)
{
    // The ball is created at 0.5 m, short of the minimum, and is moved to 1.2 m before the first
    // step, so the joint first acts on a ball inside the range.
    PhysicsKitActor* ball = Box(At(0, -0.5f, 0), V(0.1f, 0.1f, 0.1f), 1.0f);
    PhysicsKitDistanceJointDesc desc;
    desc.actor[0] = ball;
    desc.localAnchor[1] = V(0, 0, 0);
    desc.minDistance = 1.0f;
    desc.maxDistance = 2.0f;
    desc.spring.spring = 2000.0f;
    desc.spring.damper = 50.0f;
    desc.flags = kDistanceMaxEnabled | kDistanceMinEnabled | kDistanceSpringEnabled;
    PhysicsKitJoint* joint = m_Scene->createJoint(desc);
    ASSERT_NE(nullptr, joint);
    // Inside the range nothing acts: it falls freely at first.
    ball->setGlobalPose(At(0, -1.2f, 0));
    Step(10);
    // After 0.2 s the formula gives a fall of 0.196 m. Adding up velocities step by step, as
    // Bullet does, gives about 0.216 m, and the tolerance has to cover that difference.
    EXPECT_NEAR(-1.2f - 0.5f * 9.81f * 0.2f * 0.2f, ball->getGlobalPose().position.y, 0.03f);
    Step(190);
    // The spring lets the weight stretch the limit by 9.81 / 2000, about 0.005 m, which is within
    // the tolerance.
    EXPECT_NEAR(2.0f, Length(ball->getGlobalPose().position), 0.03f) << "hanging at the maximum";

    // Pushed inside the minimum, it is pushed back out.
    ball->setGlobalPose(At(0, -0.3f, 0));
    // The old speed and gravity are taken away, so the push from the minimum is what moves the
    // ball.
    ball->setLinearVelocity(V(0, 0, 0));
    m_Scene->setGravity(V(0, 0, 0));
    Step(100);
    const float d = Length(ball->getGlobalPose().position);
    // Between the two limits nothing fixes where the ball ends, so only the range is checked, with
    // a little give at the minimum.
    EXPECT_GE(d, 0.97f);
    EXPECT_LE(d, 2.0f);
}

TEST_F(PhysicsKitJointTest, ADistanceJointsLimitsAreOneSidedAndHardUnlessItsSpringIsStiff)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        float spring;
        float startY;    // the ball's start below or above the world anchor at 0
        float expected;  // its distance from the anchor once settled; < 0: on the floor
    };
    // min 1, max 2; the ball of 1 kg hangs below the anchor or rests on it.
    const uint32_t both = kDistanceMaxEnabled | kDistanceMinEnabled;
    const Case cases[] = {
        {"hangs held at the maximum", both, 0.0f, -1.5f, 2.0f},
        {"rests held at the minimum", both, 0.0f, 1.5f, 1.0f},
        {"the maximum alone holds it hanging", kDistanceMaxEnabled, 0.0f, -1.5f, 2.0f},
        {"the minimum alone lets it fall away", kDistanceMinEnabled, 0.0f, -1.5f, -1.0f},
        {"the maximum alone lets it fall past the anchor to hang", kDistanceMaxEnabled, 0.0f, 1.5f, 2.0f},
        {"a spring of 0 leaves the limits hard", both | kDistanceSpringEnabled, 0.0f, -1.5f, 2.0f},
        // Beyond the maximum by m g / k = 9.81 / 200.
        {"a stiff spring makes them soft", both | kDistanceSpringEnabled, 200.0f, -1.5f, 2.0f + 9.81f / 200.0f},
    };
    // A floor 3 m below, so a ball that falls away settles on it.
    PhysicsKitActor* floor = Box(At(0, -3.6f, 0), V(5, 0.5f, 5), 0.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsKitActor* ball = Box(At(0, c.startY, 0), V(0.1f, 0.1f, 0.1f), 1.0f);
        PhysicsKitDistanceJointDesc desc;
        desc.actor[0] = ball;
        desc.minDistance = 1.0f;
        desc.maxDistance = 2.0f;
        desc.spring.spring = c.spring;
        // The damper is set only along with a stiffness, so the case with the spring flag and a
        // spring of 0 tests the flag alone.
        desc.spring.damper = c.spring > 0.0f ? 20.0f : 0.0f;
        desc.flags = c.flags;
        PhysicsKitJoint* joint = m_Scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        // The longest way is from 1.5 m above the anchor to 2 m below it, about 0.85 s of free
        // fall, which leaves most of the 3 s for settling.
        Step(150);
        const PhysicsKitVec3 p = ball->getGlobalPose().position;
        // A negative expectation selects the floor check. The floor's centre at -3.6 plus its half
        // height of 0.5 puts the top at -3.1, and the ball's half height of 0.1 brings its centre
        // to rest at -3.0.
        if (c.expected > 0.0f)
        {
            EXPECT_NEAR(c.expected, Length(p), 0.01f);
            // Held along the line, on the side gravity leaves it.
            EXPECT_NEAR(0.0f, std::fabs(p.x) + std::fabs(p.z), 0.01f);
            // Only the case held at the minimum expects exactly 1 and ends above the anchor; the
            // other held cases have to hang below it. The exact comparison works because the value
            // is the literal from the table.
            EXPECT_EQ(c.expected == 1.0f, p.y > 0.0f);
        }
        else
            EXPECT_NEAR(-3.0f, p.y, 0.02f) << "on the floor";
        m_Scene->releaseJoint(*joint);
        m_Scene->releaseActor(*ball);
    }
    m_Scene->releaseActor(*floor);
}

TEST_F(PhysicsKitJointTest, JointsBreakByForceAndByTorqueApartAndAreReported)
{
    struct Case
    {
        float lever;
        float maxForce;
        float maxTorque;
        bool breaks;
    };
    // A 2 kg box held by the world at its centre: 19.6 N and no torque at
    // rest; held 1 m away from its centre: 19.6 N and 19.6 N m (less what
    // the swing starts with).
    const Case cases[] = {{0.0f, 25.0f, 1.0f, false}, {0.0f, 15.0f, FLT_MAX, true}, {1.0f, 40.0f, 15.0f, true},
                          {1.0f, 40.0f, 40.0f, false}};
    // The third case keeps its 19.6 N under the 40 N force limit, so its break has to come from
    // the torque limit. The fourth has the same load with a higher torque limit and has to hold.
    for (const Case c : cases)
    {
        SCOPED_TRACE(testing::Message() << "lever " << c.lever << " limits " << c.maxForce << " " << c.maxTorque);
        // The notify is shared by the cases, so an earlier break would otherwise be counted again.
        m_Notify.breaks.clear();
        PhysicsKitActor* box = Box(At(c.lever, 0, 0), c.lever > 0.0f ? V(0.5f, 0.1f, 0.1f) : V(0.5f, 0.5f, 0.5f), 2.0f);
        PhysicsKitD6JointDesc desc;
        desc.xMotion = desc.yMotion = desc.zMotion = kD6MotionLocked;
        desc.twistMotion = desc.swing1Motion = desc.swing2Motion = kD6MotionLocked;
        desc.actor[0] = box;
        // With a lever of 1 the box's centre is at x = 1 and this anchor lies 1 m to its left,
        // outside the box and on the world origin. With a lever of 0 it is the centre itself.
        desc.localAnchor[0] = V(-c.lever, 0, 0);
        desc.maxForce = c.maxForce;
        desc.maxTorque = c.maxTorque;
        PhysicsKitJoint* joint = m_Scene->createJoint(desc);
        Step(20);
        ASSERT_EQ(c.breaks ? 1u : 0u, m_Notify.breaks.size());
        // A broken joint has been released by the scene on the notify's true answer, so its
        // pointer must not be used again. Only a joint that held is released by hand.
        if (c.breaks)
        {
            EXPECT_GE(m_Notify.breaks[0], 15.0f);
            EXPECT_EQ(0, m_Scene->getNbJoints()) << "released on the notify's answer";
        }
        else
            m_Scene->releaseJoint(*joint);
        m_Scene->releaseActor(*box);
    }
}

TEST_F(PhysicsKitJointTest, ABrokenJointKeptByTheNotifyIsBrokenAndFreesItsBody)
{
    // Answering false keeps the joint in the scene, so its state can be read after the break.
    m_Notify.release = false;
    PhysicsKitActor* box = Box(At(0, 0, 0), V(0.5f, 0.5f, 0.5f), 2.0f);
    PhysicsKitD6JointDesc desc;
    desc.xMotion = desc.yMotion = desc.zMotion = kD6MotionLocked;
    desc.actor[0] = box;
    // The box weighs 19.6 N, far above this limit.
    desc.maxForce = 5.0f;
    PhysicsKitJoint* joint = m_Scene->createJoint(desc);
    Step(30);
    ASSERT_EQ(1u, m_Notify.joints.size());
    EXPECT_EQ(joint, m_Notify.joints[0]);
    EXPECT_EQ(kJointBroken, joint->getState());
    EXPECT_EQ(1, m_Scene->getNbJoints());
    // Free fall over the whole 0.6 s would be about 1.8 m, so the bound leaves room for the time
    // before the break.
    EXPECT_LT(box->getGlobalPose().position.y, -0.5f) << "falling";
    // A broken joint takes settings but stays broken.
    PhysicsKitD6JointDesc back;
    joint->saveToDesc(back);
    // The load succeeds and the new limit reads back, yet raising it above the weight neither
    // mends the joint nor catches the box.
    back.maxForce = 1000.0f;
    EXPECT_TRUE(joint->loadFromDesc(back));
    EXPECT_EQ(kJointBroken, joint->getState());
    float force = 0.0f, torque = 0.0f;
    joint->getBreakable(force, torque);
    EXPECT_EQ(1000.0f, force);
    const float y = box->getGlobalPose().position.y;
    Step(5);
    EXPECT_LT(box->getGlobalPose().position.y, y) << "still falling";
    // A broken joint that was kept still counts in the scene until it is released.
    m_Scene->releaseJoint(*joint);
}

TEST_F(PhysicsKitJointTest, ReleasingAnActorBreaksItsJointsAndJointedActorsDoNotCollide)
{
    // Two overlapping boxes hinged together do not push each other apart.
    m_Scene->setGravity(V(0, 0, 0));
    // Half extents of 0.5 with centres 0.6 apart make the boxes overlap by 0.4 m. Contacts between
    // them would drive them apart, so the zero speed and unchanged distance checked below show
    // that no contact acts.
    PhysicsKitActor* a = Box(At(0, 0, 0), V(0.5f, 0.5f, 0.5f), 1.0f);
    PhysicsKitActor* b = Box(At(0.6f, 0, 0), V(0.5f, 0.5f, 0.5f), 1.0f);
    PhysicsKitRevoluteJointDesc desc;
    desc.actor[0] = b;
    desc.actor[1] = a;
    // Both anchors land at world x = 0.3: 0.6 - 0.3 from b and 0 + 0.3 from a. The hinge therefore
    // has no error to correct that could itself move the boxes.
    desc.localAnchor[0] = V(-0.3f, 0, 0);
    desc.localAnchor[1] = V(0.3f, 0, 0);
    PhysicsKitJoint* joint = m_Scene->createJoint(desc);
    ASSERT_NE(nullptr, joint);
    Step(20);
    EXPECT_NEAR(0.0f, Length(a->getLinearVelocity()), 1e-3f);
    EXPECT_NEAR(0.6f, Sub(b->getGlobalPose().position, a->getGlobalPose().position).x, 1e-3f);

    // `a` is the joint's second actor. The joint outlives it as a broken one with that slot null
    // and `b` still in the first, and the steps below run with the joint in that state.
    m_Scene->releaseActor(*a);
    EXPECT_EQ(kJointBroken, joint->getState());
    EXPECT_EQ(nullptr, joint->getActor(1));
    EXPECT_EQ(b, joint->getActor(0));
    Step(5);
    EXPECT_TRUE(m_Notify.breaks.empty()) << "a release is no break";
}

// Each description has one fault: no moving body, the same body twice, an axis of zero length, a
// low stop raised without its high one, a minimum above the maximum, and a breaking force of zero.
TEST_F(PhysicsKitJointTest, DescriptionsThatAreNotValidAreRefused)
{
    PhysicsKitActor* ground = Box(At(0, 0, 0), V(1, 1, 1), 0.0f);
    PhysicsKitActor* body = Box(At(0, 3, 0), V(1, 1, 1), 1.0f);
    PhysicsKitRevoluteJointDesc staticOnly;
    staticOnly.actor[0] = ground;
    PhysicsKitRevoluteJointDesc same;
    same.actor[0] = same.actor[1] = body;
    PhysicsKitRevoluteJointDesc badAxis;
    badAxis.actor[0] = body;
    badAxis.localAxis[0] = V(0, 0, 0);
    PhysicsKitRevoluteJointDesc reversed;
    reversed.actor[0] = body;
    reversed.flags = kRevoluteLimitEnabled;
    reversed.limit.low.value = 1.0f;
    PhysicsKitDistanceJointDesc range;
    range.actor[0] = body;
    range.flags = kDistanceMaxEnabled | kDistanceMinEnabled;
    range.minDistance = 2.0f;
    range.maxDistance = 1.0f;
    PhysicsKitD6JointDesc noForce;
    noForce.actor[0] = body;
    noForce.maxForce = 0.0f;
    const PhysicsKitJointDesc* refused[] = {&staticOnly, &same, &badAxis, &reversed, &range, &noForce};
    for (const PhysicsKitJointDesc* desc : refused)
        EXPECT_EQ(nullptr, m_Scene->createJoint(*desc));
    // Each refusal reports one code to m_Output, so a second report for the same fault would show
    // here as well.
    EXPECT_EQ(6u, m_Output.codes.size());
    EXPECT_EQ(0, m_Scene->getNbJoints());

    // The body is at (0, 3, 0), so these anchors do not meet. That does not matter because the
    // scene is never stepped in this test.
    PhysicsKitJoint* joint = m_Scene->createJoint(PhysicsKitRevoluteJointDesc(RodHinge(body)));
    ASSERT_NE(nullptr, joint);
    // A breaking force of 0 is refused here too: the earlier limit stays and a seventh code is
    // reported. The refused reload below adds the eighth.
    joint->setBreakable(0.0f, 1.0f);
    float force = 0.0f, torque = 0.0f;
    joint->getBreakable(force, torque);
    EXPECT_EQ(FLT_MAX, force) << "kept";
    EXPECT_FALSE(joint->isRevoluteJoint()->loadFromDesc(reversed));
    EXPECT_EQ(8u, m_Output.codes.size());
}

TEST_F(PhysicsKitJointTest, AD6LinearLimitIsHardWithoutASpringAndGivesByWeightOverSpringWithOne)
{
    struct Case
    {
        float spring;
        float damping;
        float expected;
    };
    // 1 kg hanging below the anchor, free along y only up to 0.5 m.
    for (const Case c : {Case{0.0f, 0.0f, 0.5f}, Case{200.0f, 20.0f, 0.5f + 9.81f / 200.0f}})
    {
        SCOPED_TRACE(testing::Message() << "spring " << c.spring);
        PhysicsKitActor* box = Box(At(0, 0, 0), V(0.1f, 0.1f, 0.1f), 1.0f);
        PhysicsKitD6JointDesc desc = LockedD6(box);
        // Only y is loosened, so the weight is carried by the linear limit and the x check shows
        // that the locked axes hold.
        desc.yMotion = kD6MotionLimited;
        desc.linearLimit.value = 0.5f;
        desc.linearLimit.spring = c.spring;
        desc.linearLimit.damping = c.damping;
        PhysicsKitJoint* joint = m_Scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        Step(200);
        // The hard limit holds the box at -0.5 and the soft one at about -0.549. The tolerance of
        // 0.01 is small enough to tell the two apart.
        EXPECT_NEAR(-c.expected, box->getGlobalPose().position.y, 0.01f);
        EXPECT_NEAR(0.0f, box->getGlobalPose().position.x, 1e-3f);
        m_Scene->releaseJoint(*joint);
        m_Scene->releaseActor(*box);
    }
}

TEST_F(PhysicsKitJointTest, AD6TwistStaysInItsRangeOnBothConstraints)
{
    m_Scene->setGravity(V(0, 0, 0));
    struct Case
    {
        int swing;
        bool cone;
        float spin;
        float expected;
    };
    // Twist [-10, 30] degrees: on the 6-DoF constraint with locked swings,
    // and on the cone-twist one with limited swings, whose symmetric twist
    // span is moved by the frame offset.
    const Case cases[] = {{kD6MotionLocked, false, 1.0f, 30.0f},
                          {kD6MotionLocked, false, -1.0f, -10.0f},
                          {kD6MotionLimited, true, 1.0f, 30.0f},
                          {kD6MotionLimited, true, -1.0f, -10.0f}};
    for (const Case c : cases)
    {
        SCOPED_TRACE(testing::Message() << "cone " << c.cone << " spin " << c.spin);
        PhysicsKitActor* box = Box(At(0, 0, 0), V(0.5f, 0.2f, 0.2f), 1.0f);
        PhysicsKitD6JointDesc desc = LockedD6(box);
        desc.twistMotion = kD6MotionLimited;
        desc.twistLimit.low.value = -10.0f / 180.0f * kPi;
        // The span of 40 degrees from -10 to 30 is 20 either side of 10. A symmetric limit can
        // express it only with its frame turned by those 10 degrees, and a wrong sign there would
        // exchange the two stops.
        desc.twistLimit.high.value = 30.0f / 180.0f * kPi;
        desc.swing1Motion = desc.swing2Motion = c.swing;
        desc.swing1Limit.value = desc.swing2Limit.value = 0.3f;
        PhysicsKitJoint* joint = m_Scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        // The joint picks its constraint from the motions: limited swings with the linear motions
        // locked give the cone-twist, locked swings do not. This makes sure each case runs on the
        // one it is meant for.
        EXPECT_EQ(c.cone, joint->isD6Joint()->isConeTwist());
        // 1 rad/s over the 2 s stepped would turn the box by about 115 degrees, so it reaches the
        // stop on its side with time to spare.
        box->setAngularVelocity(V(c.spin, 0, 0));
        float low = 0.0f, high = 0.0f;
        for (int i = 0; i < 100; ++i)
        {
            Step();
            const float twist = TwistDegrees(box->getGlobalPose().rotation);
            // Both extremes are tracked because the box may rebound. They also show that a rebound
            // does not carry it past the opposite stop.
            low = std::min(low, twist);
            high = std::max(high, twist);
        }
        EXPECT_GE(low, -12.0f);
        EXPECT_LE(high, 32.0f);
        EXPECT_NEAR(c.expected, c.spin > 0.0f ? high : low, 2.0f) << "turned onto the stop";
        m_Scene->releaseJoint(*joint);
        m_Scene->releaseActor(*box);
    }
}

TEST_F(PhysicsKitJointTest, TwoLimitedSwingsWithLinearLockedFormAnEllipticalCone)
{
    m_Scene->setGravity(V(0, 0, 0));
    // Half angles in degrees, `a` for swing 1 about y and `b` for swing 2 about z. A spin axis at
    // phi = 0 meets the 40 degree edge, and one at phi = 90 the 20 degree edge.
    const float a = 40.0f, b = 20.0f;
    struct Case
    {
        float phi; // the direction of the spin axis in the y-z plane [degrees]
        float edge;
    };
    // The cone's edge: 1 / r^2 = cos^2 phi / a^2 + sin^2 phi / b^2.
    const float diagonal = 1.0f / std::sqrt(0.5f / (a * a) + 0.5f / (b * b));
    // At 45 degrees the ellipse gives about 25.3 degrees. Two separate limits would let the box
    // reach 20 / sin 45, about 28.3, which the tolerance of 2 rejects, so this case is the one
    // that shows the cone's shape.
    for (const Case c : {Case{0.0f, a}, Case{90.0f, b}, Case{45.0f, diagonal}})
    {
        SCOPED_TRACE(testing::Message() << "phi " << c.phi);
        PhysicsKitActor* box = Box(At(0, 0, 0), V(0.5f, 0.1f, 0.1f), 1.0f);
        PhysicsKitD6JointDesc desc = LockedD6(box);
        desc.swing1Motion = desc.swing2Motion = kD6MotionLimited;
        desc.swing1Limit.value = a / 180.0f * kPi;
        desc.swing2Limit.value = b / 180.0f * kPi;
        PhysicsKitJoint* joint = m_Scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        ASSERT_TRUE(joint->isD6Joint()->isConeTwist());
        const float phi = c.phi / 180.0f * kPi;
        // The direction has length 1, so the box turns at 1 rad/s in each case and would pass 90
        // degrees in the 1.6 s stepped if nothing stopped it.
        box->setAngularVelocity(V(0, std::cos(phi), std::sin(phi)));
        float widest = 0.0f;
        for (int i = 0; i < 80; ++i)
        {
            Step();
            widest = std::max(widest, SwingDegrees(box->getGlobalPose().rotation));
        }
        EXPECT_NEAR(c.edge, widest, 2.0f);
        m_Scene->releaseJoint(*joint);
        m_Scene->releaseActor(*box);
    }
}

TEST_F(PhysicsKitJointTest, AD6DriveIsCappedAtItsForceAndAnUncappedOneReachesItsTarget)
{
    m_Scene->setGravity(V(0, 0, 0));
    struct Case
    {
        float forceLimit;
        int steps;
        float position;
        float velocity;
    };
    // Spring 1000 N/m to x = 1 m: capped at 2 N, 1 kg moves at 2 m/s^2
    // (0.25 m and 1 m/s after 0.5 s); uncapped, on the spring row, it
    // settles at the target.
    for (const Case c : {Case{2.0f, 25, 0.25f, 1.0f}, Case{FLT_MAX, 150, 1.0f, 0.0f}})
    {
        SCOPED_TRACE(testing::Message() << "cap " << c.forceLimit);
        PhysicsKitActor* box = Box(At(0, 0, 0), V(0.1f, 0.1f, 0.1f), 1.0f);
        PhysicsKitD6JointDesc desc = LockedD6(box);
        desc.xMotion = kD6MotionFree;
        desc.xDrive.driveType = kD6DrivePosition | kD6DriveVelocity;
        desc.xDrive.spring = 1000.0f;
        // Critical damping for 1000 N/m on 1 kg is 2 * sqrt(1000), about 63, so the uncapped drive
        // reaches the target without swinging past it.
        desc.xDrive.damping = 63.0f;
        desc.xDrive.forceLimit = c.forceLimit;
        desc.drivePosition = V(1, 0, 0);
        PhysicsKitJoint* joint = m_Scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        Step(c.steps);
        // In the capped case the spring still asks for 750 N at x = 0.25, so the 2 N cap applies
        // throughout and the motion is evenly accelerated. Step-by-step addition gives 0.26 m,
        // inside the tolerance.
        EXPECT_NEAR(c.position, box->getGlobalPose().position.x, 0.02f);
        EXPECT_NEAR(c.velocity, box->getLinearVelocity().x, 0.05f);
        m_Scene->releaseJoint(*joint);
        m_Scene->releaseActor(*box);
    }

    // A slerp drive turns the body to its target orientation, 30 degrees
    // about z; a velocity drive spins it at its target speed.
    PhysicsKitActor* box = Box(At(0, 0, 0), V(0.5f, 0.5f, 0.5f), 1.0f);
    PhysicsKitD6JointDesc desc = LockedD6(box);
    // The angular motions are freed because a slerp drive together with a locked angle is refused.
    desc.twistMotion = desc.swing1Motion = desc.swing2Motion = kD6MotionFree;
    desc.flags = kD6SlerpDrive;
    desc.slerpDrive.driveType = kD6DrivePosition | kD6DriveVelocity;
    desc.slerpDrive.spring = 5.0f;
    desc.slerpDrive.damping = 1.5f;
    // A quaternion holds half the angle, so 15 degrees here make the target 30 degrees about z.
    // That turn has no twist about x, so SwingDegrees measures the whole of it.
    desc.driveOrientation.z = std::sin(15.0f / 180.0f * kPi);
    desc.driveOrientation.w = std::cos(15.0f / 180.0f * kPi);
    PhysicsKitJoint* joint = m_Scene->createJoint(desc);
    ASSERT_NE(nullptr, joint);
    Step(250);
    EXPECT_NEAR(30.0f, SwingDegrees(box->getGlobalPose().rotation), 1.0f);
    // The target is changed on the live joint, without a reload, and the box has to turn back to
    // its starting orientation.
    joint->isD6Joint()->setDriveOrientation(PhysicsKitQuat());
    Step(250);
    EXPECT_NEAR(0.0f, SwingDegrees(box->getGlobalPose().rotation), 1.0f);
}

TEST_F(PhysicsKitJointTest, ProjectionPutsAStrayBodyBackOnTheJoint)
{
    m_Scene->setGravity(V(0, 0, 0));
    for (const int mode : {kJointProjectionNone, kJointProjectionPointMinDist})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        PhysicsKitActor* box = Box(At(0, 0, 0), V(0.1f, 0.1f, 0.1f), 1.0f);
        PhysicsKitD6JointDesc desc = LockedD6(box);
        // With rotation free, the distance between the anchors is the only error left for the
        // solver and the projection.
        desc.twistMotion = desc.swing1Motion = desc.swing2Motion = kD6MotionFree;
        desc.projectionMode = mode;
        desc.projectionDistance = 0.1f;
        PhysicsKitJoint* joint = m_Scene->createJoint(desc);
        ASSERT_NE(nullptr, joint);
        // The box is put 1 m off the joint, ten times the projection distance. A single step
        // follows because further steps would let the solver close the gap by itself and hide the
        // difference between the modes.
        box->setGlobalPose(At(1, 0, 0));
        Step();
        const float gap = Length(box->getGlobalPose().position);
        if (mode == kJointProjectionNone)
            EXPECT_GT(gap, 0.1f) << "the solver alone leaves part of the gap";
        else
            EXPECT_LE(gap, 0.1f);
        m_Scene->releaseJoint(*joint);
        m_Scene->releaseActor(*box);
    }
}

TEST_F(PhysicsKitJointTest, ASlerpDriveWithALockedAngleIsRefusedAndAConeJointBreaks)
{
    PhysicsKitActor* box = Box(At(0, 0, 0), V(0.5f, 0.5f, 0.5f), 2.0f);
    PhysicsKitD6JointDesc desc = LockedD6(box);
    desc.twistMotion = kD6MotionFree;
    desc.swing1Motion = desc.swing2Motion = kD6MotionLimited;
    desc.swing1Limit.value = desc.swing2Limit.value = 0.5f;
    desc.flags = kD6SlerpDrive;
    // This replaces the free twist set above: one locked angle is enough to have the slerp drive
    // refused.
    desc.twistMotion = kD6MotionLocked;
    EXPECT_EQ(nullptr, m_Scene->createJoint(desc));
    EXPECT_EQ(1u, m_Output.codes.size());
    // With the twist limited instead, the same description is accepted. The swings are limited and
    // the linear motions locked, so it becomes a cone-twist joint.
    desc.twistMotion = kD6MotionLimited;
    desc.maxForce = 5.0f;
    PhysicsKitJoint* joint = m_Scene->createJoint(desc);
    ASSERT_NE(nullptr, joint);
    EXPECT_TRUE(joint->isD6Joint()->isConeTwist());
    PhysicsKitD6JointDesc back;
    joint->saveToDesc(back);
    // The saved description still carries the slerp flag, so locking one swing makes the reload
    // fail for the same reason as the first create and adds the second code.
    back.swing2Motion = kD6MotionLocked;
    EXPECT_FALSE(joint->loadFromDesc(back));
    EXPECT_EQ(2u, m_Output.codes.size());
    // 19.6 N of weight against a 5 N limit.
    Step(5);
    // The refused reload has left the joint working with its 5 N limit, and the weight breaks it.
    // The notify's default answer then has the scene release it.
    ASSERT_EQ(1u, m_Notify.breaks.size());
    EXPECT_GE(m_Notify.breaks[0], 5.0f);
    EXPECT_EQ(0, m_Scene->getNbJoints());
}
