/*
 * Turns the hinge's settings, held in degrees, into the kit's radians and keeps a revolute joint
 * in step with them. Create reads back a live joint, lays motor, limits, spring and switches over
 * it, then lets Joint settle actors and frames before the description is loaded or a joint is
 * created. Setters store their value first and then edit the live joint if there is one, so a
 * value set earlier waits in its field for Create.
 */
#include "Runtime/Dynamics/HingeJoint.h"

#include "Platform/physicskit/PhysicsKitJoint.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

#include <utility>

IMPLEMENT_CLASS(HingeJoint)
IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)

namespace
{
// Null both for no joint and for one that isn't revolute, so callers need a single test.
PhysicsKitRevoluteJoint* Revolute(PhysicsKitJoint* joint)
{
    return joint != nullptr ? joint->isRevoluteJoint() : nullptr;
}
} // namespace

PhysicsKitJointLimitPair ConvertJointLimits(const JointLimits& limits)
{
    PhysicsKitJointLimitPair pair;
    pair.low.value = JointRadians(limits.min);
    pair.low.restitution = limits.minBounce;
    pair.low.hardness = limits.minHardness;
    pair.high.value = JointRadians(limits.max);
    pair.high.restitution = limits.maxBounce;
    pair.high.hardness = limits.maxHardness;
    // A min of 45 and a max of -45 become about 0.785 and -0.785 and trade places. Whole entries
    // are swapped, so bounce and hardness stay with their angle.
    if (pair.low.value > pair.high.value)
        std::swap(pair.low, pair.high);
    return pair;
}

PhysicsKitMotor ConvertJointMotor(const JointMotor& motor)
{
    PhysicsKitMotor out;
    out.velTarget = JointRadians(motor.targetVelocity);
    out.maxForce = motor.force;
    out.freeSpin = motor.freeSpin != 0;
    return out;
}

PhysicsKitSpring ConvertJointSpring(const JointSpring& spring)
{
    PhysicsKitSpring out;
    out.spring = spring.spring;
    out.damper = spring.damper;
    out.targetValue = JointRadians(spring.targetPosition);
    return out;
}

HingeJoint::HingeJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_UseLimits(false), m_UseMotor(false), m_UseSpring(false)
{
}

HingeJoint::~HingeJoint() {}

void HingeJoint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    PhysicsKitRevoluteJointDesc desc;
    // Mask 1 rewrites axes and normals and leaves the anchors as the kit holds them; mask 2 does
    // the opposite.
    UpdateFrames(desc, 1);
}

void HingeJoint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    PhysicsKitRevoluteJointDesc desc;
    UpdateFrames(desc, 2);
}

void HingeJoint::Create()
{
    PhysicsKitRevoluteJointDesc desc;
    // Comes before the conversions, so the stored settings overwrite whatever the live joint
    // reports.
    ReadBack(desc);
    desc.motor = ConvertJointMotor(m_Motor);
    desc.limit = ConvertJointLimits(m_Limits);
    desc.spring = ConvertJointSpring(m_Spring);
    desc.flags = (m_UseMotor ? kRevoluteMotorEnabled : 0) | (m_UseLimits ? kRevoluteLimitEnabled : 0) |
                 (m_UseSpring ? kRevoluteSpringEnabled : 0);
    if (FinalizeCreation(desc, false))
        LoadOrCreate(desc);
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_Limits = limits;
    if (PhysicsKitRevoluteJoint* joint = Revolute(m_NxJoint))
    {
        joint->setLimits(ConvertJointLimits(m_Limits));
        joint->setMotor(ConvertJointMotor(m_Motor));
    }
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    m_Motor = motor;
    if (PhysicsKitRevoluteJoint* joint = Revolute(m_NxJoint))
        joint->setMotor(ConvertJointMotor(m_Motor));
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    m_Spring = spring;
    if (PhysicsKitRevoluteJoint* joint = Revolute(m_NxJoint))
        joint->setSpring(ConvertJointSpring(m_Spring));
}

void HingeJoint::SetFlag(uint32_t bit, bool on)
{
    // Changes one bit of the flags read from the kit, so the other switches keep their state.
    if (PhysicsKitRevoluteJoint* joint = Revolute(m_NxJoint))
        joint->setFlags(on ? (joint->getFlags() | bit) : (joint->getFlags() & ~bit));
}

void HingeJoint::SetUseLimits(bool use)
{
    m_UseLimits = use;
    SetFlag(kRevoluteLimitEnabled, use);
}

void HingeJoint::SetUseMotor(bool use)
{
    m_UseMotor = use;
    SetFlag(kRevoluteMotorEnabled, use);
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use;
    SetFlag(kRevoluteSpringEnabled, use);
}

float HingeJoint::GetAngle() const
{
    const PhysicsKitRevoluteJoint* joint = Revolute(m_NxJoint);
    // Radians to degrees: pi/2 * 0.5 / pi * 360 gives 90.
    return joint != nullptr ? joint->getAngle() * 0.5f / 3.14159265f * 360.0f : 0.0f;
}

float HingeJoint::GetVelocity() const
{
    const PhysicsKitRevoluteJoint* joint = Revolute(m_NxJoint);
    return joint != nullptr ? joint->getVelocity() * 0.5f / 3.14159265f * 360.0f : 0.0f;
}
