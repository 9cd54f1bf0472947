/*
 * Locks a body to another body or to the world: Create fills a D6 description and passes it
 * through Joint's shared steps, while axis and anchor changes rewrite only their own part of a
 * live joint's frames.
 */
#include "Runtime/Dynamics/FixedJoint.h"

#include "Platform/physicskit/PhysicsKitJoint.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(FixedJoint)
IMPLEMENT_OBJECT_SERIALIZE(FixedJoint)

FixedJoint::FixedJoint(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

FixedJoint::~FixedJoint() {}

void FixedJoint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    PhysicsKitD6JointDesc desc;
    UpdateFrames(desc, 1);
}

void FixedJoint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    PhysicsKitD6JointDesc desc;
    UpdateFrames(desc, 2);
}

void FixedJoint::Create()
{
    PhysicsKitD6JointDesc desc;
    // Has to run before FinalizeCreation, which compares the actors read here with the current
    // ones.
    ReadBack(desc);
    desc.xMotion = desc.yMotion = desc.zMotion = kD6MotionLocked;
    desc.twistMotion = desc.swing1Motion = desc.swing2Motion = kD6MotionLocked;
    if (FinalizeCreation(desc, false))
        LoadOrCreate(desc);
}
