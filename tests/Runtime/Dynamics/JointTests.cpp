// The joint components over the kit: what their descriptions carry (limit
// order, distances and flags, break limits, frames), how setters reach a live
// kit joint or only store, the connected body's changes, a missing body, and
// a break reported through the physics step; the character and configurable
// joints' limits, targets, frames and body swap.
#include "PhysicsTestContext.h"

#include "Platform/physicskit/PhysicsKitJoint.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/SpringJoint.h"

#include <cfloat>
#include <cmath>
#include <limits>

using Orrex::GameObject;

namespace
{
// Joint components hold angles in degrees and the kit holds radians, so expected kit values are
// multiplied by this.
const float kDegree = 3.14159265f / 180.0f;
const float kInfinity = std::numeric_limits<float>::infinity();

// For the kit's own vector type. With unit vectors, 1 means the same direction and 0 a right
// angle.
float Dot(const PhysicsKitVec3& a, const PhysicsKitVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Gives each test bodies to join and a view of the live kit joint, so that expectations check what
// reached the kit and not just what the component stored.
class JointTest : public PhysicsTest
{
protected:
    // A 1 kg unit box body at the position.
    GameObject& Body(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = NewObject(name, position);
        AddTo<Rigidbody>(gameObject);
        AddTo<BoxCollider>(gameObject);
        return gameObject;
    }

    // Reads the description back out of the live kit joint; Desc has to match the joint's kind.
    // Without a kit joint the expectation fails and a default description is returned, so the test
    // reports the failure without following a null pointer.
    template<class Desc>
    Desc KitDesc(const Joint& joint)
    {
        Desc desc;
        EXPECT_NE(nullptr, joint.GetKitJoint());
        if (joint.GetKitJoint() != nullptr)
            joint.GetKitJoint()->saveToDesc(desc);
        return desc;
    }
};
} // namespace

// The limits are given the wrong way round on purpose: min 90 lies above max -30. The kit has to
// get -30 as its low limit, and each bounce has to travel with its own angle, so low gets 0.5 and
// high gets 0.25.
TEST_F(JointTest, AHingesLimitsReachTheKitInOrderWithTheirOwnBounces)
{
    GameObject& door = Body("Door", Vector3f(0, 0, 0));
    HingeJoint& hinge = AddTo<HingeJoint>(door);
    JointLimits limits;
    limits.min = 90.0f;
    limits.minBounce = 0.25f;
    limits.max = -30.0f;
    limits.maxBounce = 0.5f;
    hinge.SetLimits(limits);
    hinge.SetUseLimits(true);
    // The first pass reads the joint as the setters changed it. Create at its end builds the joint
    // anew from the stored values, and the second pass expects the same description, so the two
    // routes cannot drift apart.
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "setters" : "Create");
        const PhysicsKitRevoluteJointDesc desc = KitDesc<PhysicsKitRevoluteJointDesc>(hinge);
        EXPECT_NEAR(-30.0f * kDegree, desc.limit.low.value, 1e-6f);
        EXPECT_FLOAT_EQ(0.5f, desc.limit.low.restitution);
        EXPECT_NEAR(90.0f * kDegree, desc.limit.high.value, 1e-6f);
        EXPECT_FLOAT_EQ(0.25f, desc.limit.high.restitution);
        EXPECT_EQ(uint32_t(kRevoluteLimitEnabled), desc.flags);
        hinge.Create();
    }
    // The motor and spring switches add their bits; clearing removes them.
    hinge.SetUseMotor(true);
    hinge.SetUseSpring(true);
    // All three switches are on, giving 7. Switching the limits off leaves 6, so the limit bit is
    // 1 and the motor and spring bits are untouched.
    EXPECT_EQ(7u, hinge.GetKitJoint()->isRevoluteJoint()->getFlags());
    hinge.SetUseLimits(false);
    EXPECT_EQ(6u, hinge.GetKitJoint()->isRevoluteJoint()->getFlags());
    JointMotor motor;
    motor.targetVelocity = 180.0f;
    motor.force = 3.0f;
    motor.freeSpin = 1;
    hinge.SetMotor(motor);
    PhysicsKitMotor kitMotor;
    hinge.GetKitJoint()->isRevoluteJoint()->getMotor(kitMotor);
    // The target velocity is converted from 180 degrees per second to pi radians per second, while
    // the force passes through unchanged.
    EXPECT_NEAR(3.14159265f, kitMotor.velTarget, 1e-5f);
    EXPECT_FLOAT_EQ(3.0f, kitMotor.maxForce);
    EXPECT_TRUE(kitMotor.freeSpin);
}

// The minimum of 2 is set above the maximum of 1, and the kit must see them sorted: maxDistance 2,
// minDistance 1. Both the setters and Create have to do the sorting, hence the two passes.
TEST_F(JointTest, ASpringJointSendsItsDistancesOrderedAndAllThreeFlags)
{
    GameObject& ball = Body("Ball", Vector3f(0, 0, 0));
    SpringJoint& spring = AddTo<SpringJoint>(ball);
    // Nothing has been set yet, so these are the defaults a newly added component starts with.
    EXPECT_FLOAT_EQ(2.0f, spring.GetSpring()) << "Reset";
    EXPECT_FLOAT_EQ(0.5f, spring.GetMaxDistance());
    spring.SetMinDistance(2.0f);
    spring.SetMaxDistance(1.0f);
    spring.SetSpring(7.0f);
    spring.SetDamper(0.5f);
    for (int pass = 0; pass < 2; ++pass)
    {
        const PhysicsKitDistanceJointDesc desc = KitDesc<PhysicsKitDistanceJointDesc>(spring);
        EXPECT_FLOAT_EQ(2.0f, desc.maxDistance);
        EXPECT_FLOAT_EQ(1.0f, desc.minDistance);
        EXPECT_FLOAT_EQ(7.0f, desc.spring.spring);
        EXPECT_FLOAT_EQ(0.5f, desc.spring.damper);
        EXPECT_FLOAT_EQ(0.0f, desc.spring.targetValue);
        EXPECT_EQ(7u, desc.flags);
        spring.Create();
    }
}

// Lets a ball drop from its anchor and checks where it comes to rest. A zero spring must act as a
// hard stop at the maximum distance, not as no joint at all.
TEST_F(JointTest, ASpringJointWithoutSpringHangsItsBodyAtTheMaximumDistanceAndAStiffOneJustBeyond)
{
    struct Case
    {
        const char* name;
        float spring;
        float below; // how far below its start the ball settles [m]
    };
    // The anchor stays where the 1 kg ball started; maximum 1 m. A stiff
    // spring stretches m g / k beyond it.
    const Case cases[] = {{"no spring: a rope", 0.0f, 1.0f}, {"spring 400: soft", 400.0f, 1.0f + 9.81f / 400.0f}};
    // The soft case stretches 9.81 / 400 = 0.0245 m past the rope's length, so it rests at about
    // 8.975 and the rope at 9.0. The tolerance of 0.01 is small enough to tell the two apart.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& ball = Body("Ball", Vector3f(0, 10, 0));
        SpringJoint& joint = AddTo<SpringJoint>(ball);
        // Anchored at the body's centre, so the pull does not turn the ball.
        joint.SetAnchor(Vector3f(0, 0, 0));
        joint.SetMinDistance(0.0f);
        joint.SetMaxDistance(1.0f);
        joint.SetSpring(c.spring);
        // Damping lets the spring's bouncing die out within the 150 steps, so that a resting
        // height can be read.
        joint.SetDamper(c.spring > 0.0f ? 20.0f : 0.0f);
        joint.Create();
        Step(150);
        const Vector3f position = GameObjectTestContext::TransformOf(ball).GetPosition();
        EXPECT_NEAR(10.0f - c.below, position.y, 0.01f);
        EXPECT_NEAR(0.0f, std::fabs(position.x) + std::fabs(position.z), 0.01f);
        // The next case puts its ball at the same start point, so this one has to go first. The
        // ball and joint references must not be used after this.
        GameObjectTestContext::ResetWorld();
    }
}

// The component may hold infinity as its break limit, but the kit is given FLT_MAX in its place.
// Finite limits pass through unchanged.
TEST_F(JointTest, AnInfiniteBreakLimitReachesTheKitAsTheLargestFiniteFloat)
{
    GameObject& box = Body("Box", Vector3f(0, 0, 0));
    FixedJoint& joint = AddTo<FixedJoint>(box);
    float force = 0, torque = 0;
    // No limit has been set yet, so a new joint already shows the largest finite value for both.
    joint.GetKitJoint()->getBreakable(force, torque);
    EXPECT_EQ(FLT_MAX, force);
    EXPECT_EQ(FLT_MAX, torque);
    joint.SetBreakForce(40.0f);
    joint.SetBreakTorque(5.0f);
    joint.GetKitJoint()->getBreakable(force, torque);
    EXPECT_EQ(40.0f, force);
    EXPECT_EQ(5.0f, torque);
    joint.SetBreakForce(kInfinity);
    joint.GetKitJoint()->getBreakable(force, torque);
    EXPECT_EQ(FLT_MAX, force);
    // Changing the force alone leaves the torque limit at 5, although the kit takes both together.
    EXPECT_EQ(5.0f, torque);
    // The replacement happens only on the way to the kit; the getter still returns infinity.
    EXPECT_EQ(kInfinity, joint.GetBreakForce()) << "stored as set";
}

// Tries axes and anchors from which a frame is hard to build, and checks both the calculated world
// frame and the one the live joint took over.
TEST_F(JointTest, TheWorldFrameTakesAZeroAxisAsXAndFindsANormalForAnAnchorOnTheAxis)
{
    GameObject& box = Body("Box", Vector3f(1, 2, 3));
    HingeJoint& hinge = AddTo<HingeJoint>(box);
    // Both vectors are in the body's own space.
    struct Case
    {
        Vector3f axis;
        Vector3f anchor;
    };
    // The first case has no axis direction at all. In the second the anchor lies on the axis, so
    // it cannot point to a normal. The third has an axis of length 3, which must be normalised,
    // and an anchor at the body's origin.
    for (const Case c : {Case{Vector3f(0, 0, 0), Vector3f(0, 1, 0)}, Case{Vector3f(1, 0, 0), Vector3f(2, 0, 0)},
                         Case{Vector3f(0, 0, 3), Vector3f(0, 0, 0)}})
    {
        hinge.SetAxis(c.axis);
        hinge.SetAnchor(c.anchor);
        Vector3f anchor, axis, normal;
        hinge.CalculateWorldFrame(anchor, axis, normal);
        // Mirrors the rule under test: an axis of almost no length counts as x, and other axes are
        // scaled to length 1.
        const Vector3f expected = SqrMagnitude(c.axis) < 1e-5f ? Vector3f(1, 0, 0) : Normalize(c.axis);
        EXPECT_NEAR(0.0f, Magnitude(axis - expected), 1e-5f);
        EXPECT_NEAR(1.0f, Magnitude(normal), 1e-5f);
        EXPECT_NEAR(0.0f, Dot(axis, normal), 1e-5f);
        // The box is not rotated, so the world anchor is the local one plus the position: (2, 0,
        // 0) gives (3, 2, 3).
        EXPECT_NEAR(0.0f, Magnitude(anchor - (c.anchor + Vector3f(1, 2, 3))), 1e-5f);
        // The live joint took the new frames: a world joint's second frame
        // is the world anchor and axis.
        const PhysicsKitRevoluteJointDesc desc = KitDesc<PhysicsKitRevoluteJointDesc>(hinge);
        EXPECT_NEAR(anchor.x, desc.localAnchor[1].x, 1e-5f);
        EXPECT_NEAR(anchor.z, desc.localAnchor[1].z, 1e-5f);
        EXPECT_NEAR(1.0f, Dot(ToKit(axis), desc.localAxis[1]), 1e-5f);
        // The axis and normal must be at right angles in the body's frame as well, not just in
        // world space.
        EXPECT_NEAR(0.0f, Dot(desc.localAxis[0], desc.localNormal[0]), 1e-5f);
    }
}

// Follows one hinge from a connected body to none, with its own body moved in between, to show
// that the world anchor is worked out afresh and not kept from the time of connecting.
TEST_F(JointTest, ClearingTheConnectedBodyMakesAWorldJointAtTheCurrentAnchor)
{
    GameObject& a = Body("A", Vector3f(0, 0, 0));
    GameObject& b = Body("B", Vector3f(2, 0, 0));
    HingeJoint& hinge = AddTo<HingeJoint>(a);
    hinge.SetAnchor(Vector3f(1, 0, 0));
    Rigidbody* other = static_cast<Rigidbody*>(b.QueryComponent(ClassID::Rigidbody));
    hinge.SetConnectedBody(other);
    PhysicsKitJoint* connected = hinge.GetKitJoint();
    ASSERT_NE(nullptr, connected);
    EXPECT_EQ(other->GetActor(), connected->getActor(1));
    // The anchor is at world x 1 and B at x 2, so in B's space it lies at 1 - 2 = -1.
    EXPECT_NEAR(-1.0f, KitDesc<PhysicsKitRevoluteJointDesc>(hinge).localAnchor[1].x, 1e-5f);

    // The body has moved since; the new world joint sits where the anchor is now.
    static_cast<Rigidbody*>(a.QueryComponent(ClassID::Rigidbody))->SetPosition(Vector3f(0, 3, 0));
    // The transform is moved along with the rigidbody so that both agree on the new position
    // before the joint is made again.
    GameObjectTestContext::TransformOf(a).SetPosition(Vector3f(0, 3, 0));
    hinge.SetConnectedBody(PPtr<Rigidbody>());
    ASSERT_NE(nullptr, hinge.GetKitJoint());
    // A null second actor means the joint is tied to the world.
    EXPECT_EQ(nullptr, hinge.GetKitJoint()->getActor(1));
    const PhysicsKitRevoluteJointDesc desc = KitDesc<PhysicsKitRevoluteJointDesc>(hinge);
    // The local anchor (1, 0, 0) on a body at (0, 3, 0) is (1, 3, 0) in the world. The old anchor
    // would give y 0.
    EXPECT_NEAR(1.0f, desc.localAnchor[1].x, 1e-5f);
    EXPECT_NEAR(3.0f, desc.localAnchor[1].y, 1e-5f);
    // A count of one shows that the earlier joint to B was released and not left beside the new
    // one.
    EXPECT_EQ(1, GetDynamicsScene()->getNbJoints());

    // Naming its own body is cleared by the consistency check.
    hinge.SetConnectedBody(static_cast<Rigidbody*>(a.QueryComponent(ClassID::Rigidbody)));
    hinge.CheckConsistency();
    // Instance ID 0 stands for no connected body.
    EXPECT_EQ(0, hinge.GetConnectedBody().GetInstanceID());
}

// Deactivating the object removes the kit joint from the scene, but the component lives on.
// Setters called meanwhile must take effect when the object is activated again.
TEST_F(JointTest, AJointOnAnInactiveObjectOnlyStoresAndAReactivatedOneIsMadeAgain)
{
    GameObject& box = Body("Box", Vector3f(0, 0, 0));
    HingeJoint& hinge = AddTo<HingeJoint>(box);
    ASSERT_NE(nullptr, hinge.GetKitJoint());
    box.Deactivate(Orrex::kDeactivateByScript);
    EXPECT_EQ(nullptr, hinge.GetKitJoint());
    EXPECT_EQ(0, GetDynamicsScene()->getNbJoints());
    // Neither setter may create a kit joint here, and the getters below must cope with having none
    // by returning 0.
    hinge.SetAnchor(Vector3f(0, 2, 0));
    hinge.SetBreakForce(10.0f);
    EXPECT_EQ(nullptr, hinge.GetKitJoint());
    EXPECT_FLOAT_EQ(0.0f, hinge.GetAngle());
    EXPECT_FLOAT_EQ(0.0f, hinge.GetVelocity());
    box.Activate();
    ASSERT_NE(nullptr, hinge.GetKitJoint());
    // The new kit joint is built from what was stored while inactive: anchor y 2 here, and the
    // break force of 10 below.
    EXPECT_NEAR(2.0f, KitDesc<PhysicsKitRevoluteJointDesc>(hinge).localAnchor[0].y, 1e-5f);
    float force = 0, torque = 0;
    hinge.GetKitJoint()->getBreakable(force, torque);
    EXPECT_EQ(10.0f, force);
}

// The joint must survive without a body: it logs a message and leaves the scene without a kit
// joint.
TEST_F(JointTest, AJointWithoutARigidbodyMakesNoKitJointAndSaysSo)
{
    // As a loaded scene may hold it: AddComponent would add the body.
    GameObject& loose = NewObject("Loose", Vector3f(0, 0, 0));
    HingeJoint& hinge = *static_cast<HingeJoint*>(
        Object::CreateByClassID(ClassID::HingeJoint, 0, kMemBaseObject, kCreateObjectDefault));
    loose.AddComponentInternal(&hinge);
    hinge.Reset();
    // Capturing has to start before PostLoad, since that is the call expected to log the message.
    LogCapture log;
    hinge.PostLoad(0);
    EXPECT_EQ(nullptr, hinge.GetKitJoint());
    // At least one message is asked for, so a repeated report does not fail the test.
    EXPECT_GE(log.CountContaining("Joint requires a Rigidbody on its game object."), 1u);
    EXPECT_EQ(0, GetDynamicsScene()->getNbJoints());
}

// Follows a break from the physics step to the message, the destroyed component, the emptied queue
// and the released body.
TEST_F(JointTest, AJointThatBreaksSendsOnJointBreakWithItsForceAndIsDestroyed)
{
    m_Manager->SetGravity(Vector3f(0, -9.81f, 0));
    GameObject& box = Body("Box", Vector3f(0, 5, 0));
    // The recorder on the same object receives the message; the callback below picks out
    // OnJointBreak and keeps the force it carries.
    RecordingComponent::AddTo(box, ClassID::MonoBehaviour, "Box");
    std::vector<float> breaks;
    GameObjectTestContext::OnReceive() = [&](const GameObjectTestContext::Received& received) {
        if (received.message == "OnJointBreak")
            breaks.push_back(received.payload.GetFloat());
    };
    FixedJoint& joint = AddTo<FixedJoint>(box);
    // Holding the 1 kg box takes about 9.81 N, nearly twice this limit, so the joint gives way at
    // once.
    joint.SetBreakForce(5.0f);
    // Taken now because the component is destroyed during the steps; afterwards only the ID may be
    // used, not the reference.
    const int jointID = joint.GetInstanceID();
    Step(3);
    // The callback refers to the local vector, so it is removed before the assertion below can
    // leave the test early.
    GameObjectTestContext::OnReceive() = nullptr;
    ASSERT_EQ(1u, breaks.size());
    // The reported force is the one that exceeded the limit, not the limit itself.
    EXPECT_GE(breaks[0], 5.0f);
    EXPECT_LT(breaks[0], 2.0f * 9.81f) << "about the body's weight";
    EXPECT_FALSE(Object::InstanceIDExists(jointID));
    EXPECT_EQ(0, GetDynamicsScene()->getNbJoints());
    // A break left in the queue could be reported a second time in a later step.
    EXPECT_TRUE(m_Manager->GetJointBreakQueue().empty());
    // The body falls free.
    Step(10);
    EXPECT_LT(GameObjectTestContext::TransformOf(box).GetPosition().y, 4.9f);
}

// When the other body leaves the scene, the component keeps its kit joint, but in the broken
// state. Nothing repairs it until Create is called.
TEST_F(JointTest, AConnectedBodyGoingInactiveLeavesABrokenKitJointUntilTheNextCreate)
{
    GameObject& a = Body("A", Vector3f(0, 0, 0));
    GameObject& b = Body("B", Vector3f(2, 0, 0));
    HingeJoint& hinge = AddTo<HingeJoint>(a);
    hinge.SetConnectedBody(static_cast<Rigidbody*>(b.QueryComponent(ClassID::Rigidbody)));
    b.Deactivate(Orrex::kDeactivateByScript);
    ASSERT_NE(nullptr, hinge.GetKitJoint());
    EXPECT_EQ(kJointBroken, hinge.GetKitJoint()->getState()) << "its body left the scene";
    Step(2);
    // Stepping with a broken joint must do no harm, and its angle reads as 0.
    EXPECT_FLOAT_EQ(0.0f, hinge.GetAngle());
    // Made again, it is a world joint while the connected body is inactive.
    hinge.Create();
    ASSERT_NE(nullptr, hinge.GetKitJoint());
    EXPECT_EQ(kJointSimulating, hinge.GetKitJoint()->getState());
    EXPECT_EQ(nullptr, hinge.GetKitJoint()->getActor(1));
    // The broken joint was released when the new one was made, so just one remains.
    EXPECT_EQ(1, GetDynamicsScene()->getNbJoints());
}

namespace
{
// Fills a limit in one line. The limit is in degrees for an angular limit and in metres for a
// linear one.
SoftJointLimit Soft(float limit, float bounciness, float spring, float damper)
{
    SoftJointLimit out;
    out.limit = limit;
    out.bounciness = bounciness;
    out.spring = spring;
    out.damper = damper;
    return out;
}

// 0 for equal rotations. The absolute value is needed because q and -q are the same rotation.
// Rotations 0.2 radians apart give 1 - cos(0.1), about 0.005, far above the tolerances used here.
float QuaternionDistance(const Quaternionf& a, const Quaternionf& b)
{
    return 1.0f - std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
}
} // namespace

// Checks the defaults on the component and in the kit, then that a joint with one swing limit at
// zero still simulates, and last how out-of-range limits are clamped.
TEST_F(JointTest, ACharacterJointAfterResetLocksLinearMotionAndLimitsSwing2ToZero)
{
    GameObject& arm = Body("Arm", Vector3f(0, 0, 0));
    CharacterJoint& joint = AddTo<CharacterJoint>(arm);
    EXPECT_FLOAT_EQ(-20.0f, joint.GetLowTwistLimit().limit);
    EXPECT_FLOAT_EQ(70.0f, joint.GetHighTwistLimit().limit);
    EXPECT_FLOAT_EQ(40.0f, joint.GetSwing1Limit().limit);
    EXPECT_FLOAT_EQ(0.0f, joint.GetSwing2Limit().limit);
    EXPECT_EQ(0, joint.GetRotationDrive().mode);
    const PhysicsKitD6JointDesc desc = KitDesc<PhysicsKitD6JointDesc>(joint);
    // The position is locked, so the body can only turn about its anchor, within the twist and
    // swing limits.
    EXPECT_EQ(kD6MotionLocked, desc.xMotion);
    EXPECT_EQ(kD6MotionLocked, desc.zMotion);
    EXPECT_EQ(kD6MotionLimited, desc.twistMotion);
    EXPECT_EQ(kD6MotionLimited, desc.swing2Motion);
    EXPECT_FLOAT_EQ(0.0f, desc.swing2Limit.value);
    EXPECT_NEAR(40.0f * kDegree, desc.swing1Limit.value, 1e-6f);
    EXPECT_EQ(uint32_t(kD6SlerpDrive), desc.flags);
    // The rotation drive reaches the kit with its type byte, 0.
    for (const PhysicsKitJointDrive* drive : {&desc.swingDrive, &desc.twistDrive, &desc.slerpDrive})
    {
        // All three drives of the description carry the same rotation drive, though the flags
        // select slerp.
        EXPECT_EQ(0u, drive->driveType);
        EXPECT_FLOAT_EQ(50.0f, drive->spring);
        EXPECT_FLOAT_EQ(5.0f, drive->damping);
        EXPECT_FLOAT_EQ(20.0f, drive->forceLimit);
    }
    EXPECT_TRUE(joint.GetKitJoint()->isD6Joint()->isConeTwist());
    // A cone of zero width on one side still holds the body at its anchor.
    m_Manager->SetGravity(Vector3f(0, -9.81f, 0));
    Step(50);
    const Vector3f position = GameObjectTestContext::TransformOf(arm).GetPosition();
    // Checked first for a clear failure: a solver upset by the zero-width cone could produce
    // values that are not finite.
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    EXPECT_LT(Magnitude(position), 0.02f) << "hanging from the anchor at its top";

    // The consistency check clamps twist into [-180, 180], swing into [0, 180].
    joint.SetLowTwistLimit(Soft(-200.0f, 0, 0, 0));
    joint.SetHighTwistLimit(Soft(190.0f, 0, 0, 0));
    joint.SetSwing1Limit(Soft(-5.0f, 0, 0, 0));
    joint.SetSwing2Limit(Soft(200.0f, 0, 0, 0));
    // Each value moves to the nearest bound: -200 to -180, 190 to 180, -5 to 0 and 200 to 180.
    joint.CheckConsistency();
    EXPECT_FLOAT_EQ(-180.0f, joint.GetLowTwistLimit().limit);
    EXPECT_FLOAT_EQ(180.0f, joint.GetHighTwistLimit().limit);
    EXPECT_FLOAT_EQ(0.0f, joint.GetSwing1Limit().limit);
    EXPECT_FLOAT_EQ(180.0f, joint.GetSwing2Limit().limit);
}

// As with the hinge, low 30 and high -10 are the wrong way round. The whole limit changes places,
// with its bounce, spring and damper, so the kit's low side gets -10 with 0.4, 5 and 6.
TEST_F(JointTest, ACharacterJointsTwistLimitsReachTheKitInOrderEachWithItsOwnSettings)
{
    GameObject& arm = Body("Arm", Vector3f(0, 0, 0));
    CharacterJoint& joint = AddTo<CharacterJoint>(arm);
    joint.SetLowTwistLimit(Soft(30.0f, 0.1f, 2.0f, 3.0f));
    joint.SetHighTwistLimit(Soft(-10.0f, 0.4f, 5.0f, 6.0f));
    joint.SetSwing1Limit(Soft(25.0f, 0.5f, 7.0f, 8.0f));
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "setters" : "Create");
        const PhysicsKitD6JointDesc desc = KitDesc<PhysicsKitD6JointDesc>(joint);
        EXPECT_NEAR(-10.0f * kDegree, desc.twistLimit.low.value, 1e-6f);
        EXPECT_FLOAT_EQ(0.4f, desc.twistLimit.low.restitution);
        EXPECT_FLOAT_EQ(5.0f, desc.twistLimit.low.spring);
        EXPECT_FLOAT_EQ(6.0f, desc.twistLimit.low.damping);
        EXPECT_NEAR(30.0f * kDegree, desc.twistLimit.high.value, 1e-6f);
        EXPECT_FLOAT_EQ(0.1f, desc.twistLimit.high.restitution);
        EXPECT_FLOAT_EQ(2.0f, desc.twistLimit.high.spring);
        EXPECT_FLOAT_EQ(3.0f, desc.twistLimit.high.damping);
        // A swing limit is a single value, so it has no order to sort and is only converted to
        // radians.
        EXPECT_NEAR(25.0f * kDegree, desc.swing1Limit.value, 1e-6f);
        EXPECT_FLOAT_EQ(8.0f, desc.swing1Limit.damping);
        joint.Create();
    }
    JointDrive drive;
    // The mode must be nonzero here, or the check that the kit still gets type 0 would prove
    // nothing.
    drive.mode = 3;
    drive.positionSpring = 9.0f;
    joint.SetRotationDrive(drive);
    const PhysicsKitD6JointDesc desc = KitDesc<PhysicsKitD6JointDesc>(joint);
    EXPECT_FLOAT_EQ(9.0f, desc.slerpDrive.spring);
    EXPECT_EQ(0u, desc.slerpDrive.driveType) << "the mode stays out of the kit";
    joint.SetTargetAngularVelocity(Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(2.0f, KitDesc<PhysicsKitD6JointDesc>(joint).driveAngularVelocity.y);
}

// The target starts as the body's rotation, not as identity. Later changes are followed into the
// kit by their angle only, since the kit holds the target in the joint's own frame.
TEST_F(JointTest, ACharacterJointsTargetRotationIsTheBodysRotationAtCreation)
{
    GameObject& arm = Body("Arm", Vector3f(0, 0, 0));
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f);
    GameObjectTestContext::TransformOf(arm).SetRotation(turned);
    CharacterJoint& joint = AddTo<CharacterJoint>(arm);
    EXPECT_LT(QuaternionDistance(turned, joint.GetTargetRotation()), 1e-6f);
    // The kit's target is the inverse target turned into the joint's frame:
    // a rotation by the same angle.
    const auto kitAngle = [&] {
        // A unit quaternion's w is the cosine of half the angle. The absolute value treats q and
        // -q alike, and the cap at 1 keeps rounding from making acos return NaN.
        const PhysicsKitQuat q = KitDesc<PhysicsKitD6JointDesc>(joint).driveOrientation;
        return 2.0f * std::acos(std::min(1.0f, std::fabs(q.w)));
    };
    EXPECT_NEAR(0.7f, kitAngle(), 1e-4f);
    // Stored normalised.
    joint.SetTargetRotation(turned * AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.2f) * 2.0f);
    EXPECT_NEAR(1.0f, Magnitude(joint.GetTargetRotation()), 1e-5f);
    // Both turns are about y, so their angles add: 0.7 + 0.2 = 0.9. The factor of 2 on the
    // quaternion must not change that.
    EXPECT_NEAR(0.9f, kitAngle(), 1e-4f);
    // Without a kit joint the target is not stored.
    arm.Deactivate(Orrex::kDeactivateByScript);
    // Identity would be a clear change from the 0.9 radian turn, which must still be there
    // afterwards.
    joint.SetTargetRotation(Quaternionf::identity);
    EXPECT_LT(QuaternionDistance(turned * AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.2f), joint.GetTargetRotation()),
              1e-5f);
}

// Gives neighbouring settings different values, so that one landing in the wrong kit field shows
// up. Angular X maps to the kit's twist, Y to swing1 and Z to swing2.
TEST_F(JointTest, AConfigurableJointFillsEveryKitFieldFromItsSettings)
{
    GameObject& box = Body("Box", Vector3f(0, 0, 0));
    ConfigurableJoint& joint = AddTo<ConfigurableJoint>(box);
    // After Reset the x motion is free, so the limited and locked motions below come from the
    // setters.
    EXPECT_EQ(kD6MotionFree, KitDesc<PhysicsKitD6JointDesc>(joint).xMotion) << "Reset";
    EXPECT_FLOAT_EQ(FLT_MAX, joint.GetSlerpDrive().maximumForce);
    joint.SetXMotion(kD6MotionLimited);
    joint.SetYMotion(kD6MotionLocked);
    joint.SetAngularYMotion(kD6MotionLimited);
    joint.SetAngularZMotion(kD6MotionLocked);
    joint.SetLinearLimit(Soft(0.5f, 0.1f, 10.0f, 1.0f));
    joint.SetAngularYLimit(Soft(30.0f, 0, 0, 0));
    joint.SetAngularZLimit(Soft(15.0f, 0, 0, 0));
    joint.SetLowAngularXLimit(Soft(20.0f, 0.2f, 0, 0));
    // Low 20 and high -40 are the wrong way round, so the kit's low twist must be -40 with the
    // bounce of 0.3.
    joint.SetHighAngularXLimit(Soft(-40.0f, 0.3f, 0, 0));
    JointDrive drive;
    drive.mode = 1;
    drive.positionSpring = 4.0f;
    drive.maximumForce = 8.0f;
    joint.SetYDrive(drive);
    // The same local drive is changed and used again. The y drive must keep its spring of 4, as
    // checked below.
    drive.positionSpring = 6.0f;
    joint.SetAngularXDrive(drive);
    joint.SetProjectionMode(1);
    joint.SetProjectionAngle(90.0f);
    joint.SetTargetPosition(Vector3f(0, 0, 2));
    joint.SetTargetVelocity(Vector3f(0, 3, 0));
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "setters" : "Create");
        const PhysicsKitD6JointDesc desc = KitDesc<PhysicsKitD6JointDesc>(joint);
        EXPECT_EQ(kD6MotionLimited, desc.xMotion);
        EXPECT_EQ(kD6MotionLocked, desc.yMotion);
        EXPECT_EQ(kD6MotionLimited, desc.swing1Motion);
        EXPECT_EQ(kD6MotionLocked, desc.swing2Motion);
        // The angular X motion was never set and stays free, yet its limits are still sent to the
        // kit.
        EXPECT_EQ(kD6MotionFree, desc.twistMotion);
        EXPECT_FLOAT_EQ(0.5f, desc.linearLimit.value) << "metres, unconverted";
        EXPECT_FLOAT_EQ(10.0f, desc.linearLimit.spring);
        EXPECT_NEAR(30.0f * kDegree, desc.swing1Limit.value, 1e-6f);
        EXPECT_NEAR(15.0f * kDegree, desc.swing2Limit.value, 1e-6f);
        EXPECT_NEAR(-40.0f * kDegree, desc.twistLimit.low.value, 1e-6f);
        EXPECT_FLOAT_EQ(0.3f, desc.twistLimit.low.restitution);
        EXPECT_FLOAT_EQ(4.0f, desc.yDrive.spring);
        EXPECT_FLOAT_EQ(8.0f, desc.yDrive.forceLimit);
        // Here the drive's mode does reach the kit, unlike the character joint's rotation drive.
        EXPECT_EQ(1u, desc.yDrive.driveType);
        EXPECT_FLOAT_EQ(6.0f, desc.twistDrive.spring);
        EXPECT_EQ(kJointProjectionPointMinDist, desc.projectionMode);
        // The distance is not set in this test, so 0.1 is the default.
        EXPECT_NEAR(0.1f, desc.projectionDistance, 1e-6f);
        EXPECT_NEAR(90.0f * kDegree, desc.projectionAngle, 1e-6f);
        EXPECT_FLOAT_EQ(2.0f, desc.drivePosition.z);
        EXPECT_FLOAT_EQ(3.0f, desc.driveLinearVelocity.y);
        // The rotation drive mode was left alone, so the slerp flag is off.
        EXPECT_EQ(0u, desc.flags);
        joint.Create();
    }
}

// Covers two cases where the component and its kit joint differ: the kit rejects a change, or the
// joint is broken. Either way the component keeps the new value for a later update.
TEST_F(JointTest, ASlerpDriveNeedsEveryAngleUnlockedAndABrokenJointOnlyStores)
{
    GameObject& a = Body("A", Vector3f(0, 0, 0));
    GameObject& b = Body("B", Vector3f(2, 0, 0));
    ConfigurableJoint& joint = AddTo<ConfigurableJoint>(a);
    joint.SetRotationDriveMode(1);
    EXPECT_EQ(uint32_t(kD6SlerpDrive), KitDesc<PhysicsKitD6JointDesc>(joint).flags);
    {
        // The kit does not accept a locked angle together with the slerp drive. It logs an error
        // and keeps its free twist, while the component already says locked.
        LogCapture log;
        joint.SetAngularXMotion(kD6MotionLocked);
        EXPECT_GE(log.CountContaining("not valid"), 1u) << "the kit's own error";
        EXPECT_EQ(kD6MotionLocked, joint.GetAngularXMotion()) << "stored";
        EXPECT_EQ(kD6MotionFree, KitDesc<PhysicsKitD6JointDesc>(joint).twistMotion);
    }
    joint.SetRotationDriveMode(0);
    // With slerp off, the combination is valid. Changing the drive mode also sends the lock that
    // was rejected before, without setting it again.
    EXPECT_EQ(kD6MotionLocked, KitDesc<PhysicsKitD6JointDesc>(joint).twistMotion);

    // A connected body leaving the scene breaks the kit joint: setters store.
    joint.SetConnectedBody(static_cast<Rigidbody*>(b.QueryComponent(ClassID::Rigidbody)));
    b.Deactivate(Orrex::kDeactivateByScript);
    ASSERT_EQ(kJointBroken, joint.GetKitJoint()->getState());
    joint.SetZMotion(kD6MotionLocked);
    EXPECT_EQ(kD6MotionLocked, joint.GetZMotion());
    // The broken kit joint still holds its old motion, which shows that the setter did not reach
    // it.
    EXPECT_EQ(kD6MotionFree, KitDesc<PhysicsKitD6JointDesc>(joint).zMotion);
    // Made again, it replaces the broken kit joint.
    joint.Create();
    ASSERT_NE(nullptr, joint.GetKitJoint());
    EXPECT_EQ(kJointSimulating, joint.GetKitJoint()->getState());
    EXPECT_EQ(kD6MotionLocked, KitDesc<PhysicsKitD6JointDesc>(joint).zMotion);
    EXPECT_EQ(1, GetDynamicsScene()->getNbJoints());
}

// The switch affects only the axes. The anchor is taken in the body's space either way.
TEST_F(JointTest, WorldSpaceAxesStayInTheWorldWhileTheAnchorFollowsTheBody)
{
    for (const bool world : {false, true})
    {
        SCOPED_TRACE(world ? "world space" : "body space");
        GameObject& box = Body("Box", Vector3f(1, 0, 0));
        // A quarter turn about y: the body's x is the world's -z.
        GameObjectTestContext::TransformOf(box).SetRotation(
            AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f / 2.0f));
        ConfigurableJoint& joint = AddTo<ConfigurableJoint>(box);
        joint.SetAnchor(Vector3f(1, 0, 0));
        joint.SetConfiguredInWorldSpace(world);
        Vector3f anchor, axis, normal;
        joint.CalculateWorldFrame(anchor, axis, normal);
        // The local anchor (1, 0, 0) turns to (0, 0, -1); added to the position (1, 0, 0) this
        // gives (1, 0, -1).
        EXPECT_NEAR(0.0f, Magnitude(anchor - Vector3f(1, 0, -1)), 1e-5f) << "the anchor follows the body";
        const Vector3f expected = world ? Vector3f(1, 0, 0) : Vector3f(0, 0, -1);
        EXPECT_NEAR(0.0f, Magnitude(axis - expected), 1e-5f);
        const PhysicsKitD6JointDesc desc = KitDesc<PhysicsKitD6JointDesc>(joint);
        EXPECT_NEAR(1.0f, Dot(desc.localAxis[1], ToKit(expected)), 1e-5f);
        // Seen from the turned body, the world's x is the body's own z. In body space the axis is
        // simply the body's x.
        EXPECT_NEAR(1.0f, Dot(desc.localAxis[0], ToKit(world ? Vector3f(0, 0, 1) : Vector3f(1, 0, 0))), 1e-5f);
        EXPECT_NEAR(0.0f, Dot(desc.localNormal[0], desc.localAxis[0]), 1e-5f);
    }
}

// Swapping exchanges the two actor slots, and each local frame must move with its body, or the
// anchors would be read in the wrong space.
TEST_F(JointTest, SwappingBodiesMakesANewKitJointWithTheOwnBodyAndItsFramesSecond)
{
    GameObject& a = Body("A", Vector3f(0, 0, 0));
    GameObject& b = Body("B", Vector3f(2, 0, 0));
    ConfigurableJoint& joint = AddTo<ConfigurableJoint>(a);
    joint.SetAnchor(Vector3f(0.5f, 0, 0));
    joint.SetConnectedBody(static_cast<Rigidbody*>(b.QueryComponent(ClassID::Rigidbody)));
    const PhysicsKitActor* own = static_cast<Rigidbody*>(a.QueryComponent(ClassID::Rigidbody))->GetActor();
    const PhysicsKitActor* other = static_cast<Rigidbody*>(b.QueryComponent(ClassID::Rigidbody))->GetActor();
    const PhysicsKitD6JointDesc before = KitDesc<PhysicsKitD6JointDesc>(joint);
    EXPECT_EQ(own, before.actor[0]);
    EXPECT_NEAR(0.5f, before.localAnchor[0].x, 1e-5f);
    // The anchor is at world x 0.5 and B at x 2, so in B's space it lies at 0.5 - 2 = -1.5.
    EXPECT_NEAR(-1.5f, before.localAnchor[1].x, 1e-5f);

    joint.SetSwapBodies(true);
    const PhysicsKitD6JointDesc after = KitDesc<PhysicsKitD6JointDesc>(joint);
    EXPECT_EQ(other, after.actor[0]);
    EXPECT_EQ(own, after.actor[1]);
    EXPECT_NEAR(-1.5f, after.localAnchor[0].x, 1e-5f);
    EXPECT_NEAR(0.5f, after.localAnchor[1].x, 1e-5f);
    EXPECT_EQ(1, GetDynamicsScene()->getNbJoints()) << "the old one released";
    // The frames keep following the own body in its slot.
    joint.SetAnchor(Vector3f(0.25f, 0, 0));
    // The own body is now in slot 1 and gets 0.25 directly; B in slot 0 gets 0.25 - 2 = -1.75.
    EXPECT_NEAR(0.25f, KitDesc<PhysicsKitD6JointDesc>(joint).localAnchor[1].x, 1e-5f);
    EXPECT_NEAR(-1.75f, KitDesc<PhysicsKitD6JointDesc>(joint).localAnchor[0].x, 1e-5f);
}
