/*
 * Turns stored settings into a kit D6 description and keeps the kit joint in step with them.
 * FillDescriptor is where settings become description fields: Create uses it to make or reload a
 * kit joint, UpdateKitJoint to change one that is already running. CalculateWorldFrame supplies
 * the anchor and the two axes. Each setter stores its value first and then pushes it by one of
 * several routes: straight to the joint for targets, through UpdateFrames for the anchor and axes,
 * through Recreate where the bodies' order or the frame space changes.
 */
#include "Runtime/Dynamics/ConfigurableJoint.h"

#include "Platform/physicskit/PhysicsKitJoint.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SoftJointConversions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(ConfigurableJoint)
IMPLEMENT_OBJECT_SERIALIZE(ConfigurableJoint)

ConfigurableJoint::ConfigurableJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_XMotion(0), m_YMotion(0), m_ZMotion(0), m_AngularXMotion(0), m_AngularYMotion(0),
      m_AngularZMotion(0), m_ProjectionMode(0), m_ProjectionDistance(0.0f), m_ProjectionAngle(0.0f),
      m_RotationDriveMode(0), m_ConfiguredInWorldSpace(false), m_SwapBodies(false),
      m_TargetPosition(0.0f, 0.0f, 0.0f), m_TargetRotation(Quaternionf::identity),
      m_TargetVelocity(0.0f, 0.0f, 0.0f), m_TargetAngularVelocity(0.0f, 0.0f, 0.0f),
      m_SecondaryAxis(0.0f, 1.0f, 0.0f)
{
}

ConfigurableJoint::~ConfigurableJoint() {}

void ConfigurableJoint::Reset()
{
    Super::Reset();
    // The constructor leaves the motions at 0, locked; a reset joint has all six free and so
    // constrains nothing until a motion is narrowed.
    m_XMotion = m_YMotion = m_ZMotion = kD6MotionFree;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = kD6MotionFree;
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 5.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_TargetRotation = Quaternionf::identity;
    m_TargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
}

// The axes are made perpendicular unit vectors in their own space first; the rotation at the end
// keeps them so. The anchor is in the body's space in either mode.
void ConfigurableJoint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    // A length under about 0.0032 counts as no direction: (0, 0.001, 0) has the squared length
    // 1e-6 and is replaced by (1, 0, 0).
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    normal = m_SecondaryAxis;
    OrthoNormalize(&axis, &normal);
    const Transform* transform = GetTransform();
    // Without a transform the anchor goes out as stored and the axes unrotated.
    if (transform == nullptr)
    {
        anchor = m_Anchor;
        return;
    }
    anchor = transform->TransformPoint(m_Anchor);
    // The axes are already world directions here and must not be turned by the body's rotation.
    if (m_ConfiguredInWorldSpace)
        return;
    axis = transform->TransformDirection(axis);
    normal = transform->TransformDirection(normal);
}

// Sets neither bodies nor frames, so a description that already holds them keeps them. Rotation
// about the frame's x axis is the kit's twist, about y swing1 and about z swing2.
void ConfigurableJoint::FillDescriptor(PhysicsKitD6JointDesc& desc) const
{
    desc.xMotion = m_XMotion;
    desc.yMotion = m_YMotion;
    desc.zMotion = m_ZMotion;
    desc.swing1Motion = m_AngularYMotion;
    desc.swing2Motion = m_AngularZMotion;
    desc.twistMotion = m_AngularXMotion;
    desc.linearLimit = ConvertSoftJointLimit(m_LinearLimit, false);
    desc.swing1Limit = ConvertSoftJointLimit(m_AngularYLimit, true);
    desc.swing2Limit = ConvertSoftJointLimit(m_AngularZLimit, true);
    desc.twistLimit = ConvertTwistLimits(m_LowAngularXLimit, m_HighAngularXLimit);
    desc.xDrive = ConvertJointDrive(m_XDrive);
    desc.yDrive = ConvertJointDrive(m_YDrive);
    desc.zDrive = ConvertJointDrive(m_ZDrive);
    desc.swingDrive = ConvertJointDrive(m_AngularYZDrive);
    desc.twistDrive = ConvertJointDrive(m_AngularXDrive);
    desc.slerpDrive = ConvertJointDrive(m_SlerpDrive);
    desc.projectionMode = m_ProjectionMode;
    desc.projectionDistance = m_ProjectionDistance;
    // The setting is in degrees: the 5 from Reset becomes about 0.0873 radians.
    desc.projectionAngle = JointRadians(m_ProjectionAngle);
    // Assigned, not or-ed in: flags the description held before are dropped.
    desc.flags = m_RotationDriveMode != 0 ? kD6SlerpDrive : 0;
    desc.drivePosition = ToKit(m_TargetPosition);
    desc.driveOrientation = ToKit(m_TargetRotation);
    desc.driveLinearVelocity = ToKit(m_TargetVelocity);
    desc.driveAngularVelocity = ToKit(m_TargetAngularVelocity);
}

void ConfigurableJoint::Create()
{
    PhysicsKitD6JointDesc desc;
    // Runs before FillDescriptor, so that the stored settings win over anything left in the
    // description.
    ReadBack(desc);
    FillDescriptor(desc);
    // The own body's frames go into the second slot with it (OwnSlot).
    if (!FinalizeCreation(desc, m_SwapBodies))
        return;
    // An existing kit joint is loaded anew and kept; one that still reports itself broken after
    // the load is released and replaced below.
    if (m_NxJoint != nullptr)
    {
        m_NxJoint->loadFromDesc(desc);
        if (m_NxJoint->getState() != kJointBroken)
            return;
        Cleanup();
    }
    // Without a scene no kit joint is made, but the settings stay stored.
    if (PhysicsKitScene* scene = GetDynamicsScene())
        m_NxJoint = scene->createJoint(desc);
}

PhysicsKitD6Joint* ConfigurableJoint::LiveJoint() const
{
    return m_NxJoint != nullptr ? m_NxJoint->isD6Joint() : nullptr;
}

void ConfigurableJoint::UpdateKitJoint()
{
    if (m_NxJoint == nullptr || m_NxJoint->getState() == kJointBroken)
        return;
    PhysicsKitD6JointDesc desc;
    // loadFromDesc takes a whole description, so the joint's current one is the starting point:
    // bodies and frames come from it, settings from the members.
    m_NxJoint->saveToDesc(desc);
    FillDescriptor(desc);
    m_NxJoint->loadFromDesc(desc);
}

void ConfigurableJoint::Recreate()
{
    Cleanup();
    // On an inactive game object the old joint goes and none takes its place.
    if (IsGameObjectActive())
        Create();
}

void ConfigurableJoint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    PhysicsKitD6JointDesc desc;
    UpdateFrames(desc, 1);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    // Only a hint for the frame's y axis: CalculateWorldFrame makes it perpendicular to m_Axis.
    m_SecondaryAxis = axis;
    PhysicsKitD6JointDesc desc;
    UpdateFrames(desc, 1);
}

void ConfigurableJoint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    PhysicsKitD6JointDesc desc;
    UpdateFrames(desc, 2);
}

void ConfigurableJoint::SetTargetPosition(const Vector3f& position)
{
    // Stored as well as sent, because the next FillDescriptor takes the target from the member.
    m_TargetPosition = position;
    if (PhysicsKitD6Joint* joint = LiveJoint())
        joint->setDrivePosition(ToKit(position));
}

void ConfigurableJoint::SetTargetRotation(const Quaternionf& rotation)
{
    m_TargetRotation = rotation;
    if (PhysicsKitD6Joint* joint = LiveJoint())
        joint->setDriveOrientation(ToKit(rotation));
}

void ConfigurableJoint::SetTargetVelocity(const Vector3f& velocity)
{
    m_TargetVelocity = velocity;
    if (PhysicsKitD6Joint* joint = LiveJoint())
        joint->setDriveLinearVelocity(ToKit(velocity));
}

void ConfigurableJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    m_TargetAngularVelocity = velocity;
    if (PhysicsKitD6Joint* joint = LiveJoint())
        joint->setDriveAngularVelocity(ToKit(velocity));
}

void ConfigurableJoint::SetSwapBodies(bool swap)
{
    // The slot of the own body is settled in FinalizeCreation, which UpdateKitJoint does not call,
    // so a live joint cannot take this change.
    m_SwapBodies = swap;
    Recreate();
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool world)
{
    m_ConfiguredInWorldSpace = world;
    Recreate();
}
