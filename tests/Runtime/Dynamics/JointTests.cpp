// The joint components over the kit: what their descriptions carry (limit
// order, distances and flags, break limits, frames), how setters reach a live
// kit joint or only store, the connected body's changes, a missing body, and
// a break reported through the physics step.
#include "PhysicsTestContext.h"

#include "Platform/physicskit/PhysicsKitJoint.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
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
const float kDegree = 3.14159265f / 180.0f;
const float kInfinity = std::numeric_limits<float>::infinity();

float Length(const PhysicsKitVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float Dot(const PhysicsKitVec3& a, const PhysicsKitVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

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
    EXPECT_NEAR(3.14159265f, kitMotor.velTarget, 1e-5f);
    EXPECT_FLOAT_EQ(3.0f, kitMotor.maxForce);
    EXPECT_TRUE(kitMotor.freeSpin);
}

TEST_F(JointTest, ASpringJointSendsItsDistancesOrderedAndAllThreeFlags)
{
    GameObject& ball = Body("Ball", Vector3f(0, 0, 0));
    SpringJoint& spring = AddTo<SpringJoint>(ball);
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

TEST_F(JointTest, AnInfiniteBreakLimitReachesTheKitAsTheLargestFiniteFloat)
{
    GameObject& box = Body("Box", Vector3f(0, 0, 0));
    FixedJoint& joint = AddTo<FixedJoint>(box);
    float force = 0, torque = 0;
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
    EXPECT_EQ(5.0f, torque);
    EXPECT_EQ(kInfinity, joint.GetBreakForce()) << "stored as set";
}

TEST_F(JointTest, TheWorldFrameTakesAZeroAxisAsXAndFindsANormalForAnAnchorOnTheAxis)
{
    GameObject& box = Body("Box", Vector3f(1, 2, 3));
    HingeJoint& hinge = AddTo<HingeJoint>(box);
    struct Case
    {
        Vector3f axis;
        Vector3f anchor;
    };
    for (const Case c : {Case{Vector3f(0, 0, 0), Vector3f(0, 1, 0)}, Case{Vector3f(1, 0, 0), Vector3f(2, 0, 0)},
                         Case{Vector3f(0, 0, 3), Vector3f(0, 0, 0)}})
    {
        hinge.SetAxis(c.axis);
        hinge.SetAnchor(c.anchor);
        Vector3f anchor, axis, normal;
        hinge.CalculateWorldFrame(anchor, axis, normal);
        const Vector3f expected = SqrMagnitude(c.axis) < 1e-5f ? Vector3f(1, 0, 0) : Normalize(c.axis);
        EXPECT_NEAR(0.0f, Magnitude(axis - expected), 1e-5f);
        EXPECT_NEAR(1.0f, Magnitude(normal), 1e-5f);
        EXPECT_NEAR(0.0f, Dot(axis, normal), 1e-5f);
        EXPECT_NEAR(0.0f, Magnitude(anchor - (c.anchor + Vector3f(1, 2, 3))), 1e-5f);
        // The live joint took the new frames: a world joint's second frame
        // is the world anchor and axis.
        const PhysicsKitRevoluteJointDesc desc = KitDesc<PhysicsKitRevoluteJointDesc>(hinge);
        EXPECT_NEAR(anchor.x, desc.localAnchor[1].x, 1e-5f);
        EXPECT_NEAR(anchor.z, desc.localAnchor[1].z, 1e-5f);
        EXPECT_NEAR(1.0f, Dot(ToKit(axis), desc.localAxis[1]), 1e-5f);
        EXPECT_NEAR(0.0f, Dot(desc.localAxis[0], desc.localNormal[0]), 1e-5f);
    }
}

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
    EXPECT_NEAR(-1.0f, KitDesc<PhysicsKitRevoluteJointDesc>(hinge).localAnchor[1].x, 1e-5f);

    // The body has moved since; the new world joint sits where the anchor is now.
    static_cast<Rigidbody*>(a.QueryComponent(ClassID::Rigidbody))->SetPosition(Vector3f(0, 3, 0));
    GameObjectTestContext::TransformOf(a).SetPosition(Vector3f(0, 3, 0));
    hinge.SetConnectedBody(PPtr<Rigidbody>());
    ASSERT_NE(nullptr, hinge.GetKitJoint());
    EXPECT_EQ(nullptr, hinge.GetKitJoint()->getActor(1));
    const PhysicsKitRevoluteJointDesc desc = KitDesc<PhysicsKitRevoluteJointDesc>(hinge);
    EXPECT_NEAR(1.0f, desc.localAnchor[1].x, 1e-5f);
    EXPECT_NEAR(3.0f, desc.localAnchor[1].y, 1e-5f);
    EXPECT_EQ(1, GetDynamicsScene()->getNbJoints());

    // Naming its own body is cleared by the consistency check.
    hinge.SetConnectedBody(static_cast<Rigidbody*>(a.QueryComponent(ClassID::Rigidbody)));
    hinge.CheckConsistency();
    EXPECT_EQ(0, hinge.GetConnectedBody().GetInstanceID());
}

TEST_F(JointTest, AJointOnAnInactiveObjectOnlyStoresAndAReactivatedOneIsMadeAgain)
{
    GameObject& box = Body("Box", Vector3f(0, 0, 0));
    HingeJoint& hinge = AddTo<HingeJoint>(box);
    ASSERT_NE(nullptr, hinge.GetKitJoint());
    box.Deactivate(Orrex::kDeactivateByScript);
    EXPECT_EQ(nullptr, hinge.GetKitJoint());
    EXPECT_EQ(0, GetDynamicsScene()->getNbJoints());
    hinge.SetAnchor(Vector3f(0, 2, 0));
    hinge.SetBreakForce(10.0f);
    EXPECT_EQ(nullptr, hinge.GetKitJoint());
    EXPECT_FLOAT_EQ(0.0f, hinge.GetAngle());
    EXPECT_FLOAT_EQ(0.0f, hinge.GetVelocity());
    box.Activate();
    ASSERT_NE(nullptr, hinge.GetKitJoint());
    EXPECT_NEAR(2.0f, KitDesc<PhysicsKitRevoluteJointDesc>(hinge).localAnchor[0].y, 1e-5f);
    float force = 0, torque = 0;
    hinge.GetKitJoint()->getBreakable(force, torque);
    EXPECT_EQ(10.0f, force);
}

TEST_F(JointTest, AJointWithoutARigidbodyMakesNoKitJointAndSaysSo)
{
    // As a loaded scene may hold it: AddComponent would add the body.
    GameObject& loose = NewObject("Loose", Vector3f(0, 0, 0));
    HingeJoint& hinge = *static_cast<HingeJoint*>(
        Object::CreateByClassID(ClassID::HingeJoint, 0, kMemBaseObject, kCreateObjectDefault));
    loose.AddComponentInternal(&hinge);
    hinge.Reset();
    LogCapture log;
    hinge.PostLoad(0);
    EXPECT_EQ(nullptr, hinge.GetKitJoint());
    EXPECT_GE(log.CountContaining("Joint requires a Rigidbody on its game object."), 1u);
    EXPECT_EQ(0, GetDynamicsScene()->getNbJoints());
}

TEST_F(JointTest, AJointThatBreaksSendsOnJointBreakWithItsForceAndIsDestroyed)
{
    m_Manager->SetGravity(Vector3f(0, -9.81f, 0));
    GameObject& box = Body("Box", Vector3f(0, 5, 0));
    RecordingComponent::AddTo(box, ClassID::MonoBehaviour, "Box");
    std::vector<float> breaks;
    GameObjectTestContext::OnReceive() = [&](const GameObjectTestContext::Received& received) {
        if (received.message == "OnJointBreak")
            breaks.push_back(received.payload.GetFloat());
    };
    FixedJoint& joint = AddTo<FixedJoint>(box);
    joint.SetBreakForce(5.0f);
    const int jointID = joint.GetInstanceID();
    Step(3);
    GameObjectTestContext::OnReceive() = nullptr;
    ASSERT_EQ(1u, breaks.size());
    EXPECT_GE(breaks[0], 5.0f);
    EXPECT_LT(breaks[0], 2.0f * 9.81f) << "about the body's weight";
    EXPECT_FALSE(Object::InstanceIDExists(jointID));
    EXPECT_EQ(0, GetDynamicsScene()->getNbJoints());
    EXPECT_TRUE(m_Manager->GetJointBreakQueue().empty());
    // The body falls free.
    Step(10);
    EXPECT_LT(GameObjectTestContext::TransformOf(box).GetPosition().y, 4.9f);
}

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
    EXPECT_FLOAT_EQ(0.0f, hinge.GetAngle());
    // Made again, it is a world joint while the connected body is inactive.
    hinge.Create();
    ASSERT_NE(nullptr, hinge.GetKitJoint());
    EXPECT_EQ(kJointSimulating, hinge.GetKitJoint()->getState());
    EXPECT_EQ(nullptr, hinge.GetKitJoint()->getActor(1));
    EXPECT_EQ(1, GetDynamicsScene()->getNbJoints());
}
