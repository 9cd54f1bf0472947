/*
 * Sets up a six-degree-of-freedom kit joint that pins the anchor, limits swing and twist, and
 * drives the body towards a target rotation. Create fills a description with limits and drives,
 * makes the joint from it and then aims the drive at the current rotation. Most setters store
 * their value and pass an edit to Update, which changes the live joint's description in place.
 * CalculateWorldFrame also leaves behind the joint frame rotation that UpdateTargetRotation needs,
 * so the frame must be worked out before a target is set.
 */
#include "Runtime/Dynamics/CharacterJoint.h"

#include "Platform/physicskit/PhysicsKitJoint.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SoftJointConversions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

#include <algorithm>

IMPLEMENT_CLASS(CharacterJoint)
IMPLEMENT_OBJECT_SERIALIZE(CharacterJoint)

namespace
{
void ClampLimit(SoftJointLimit& limit, float low, float high)
{
    // Values outside the range move to its nearer end: with 0 to 180, -10 becomes 0 and 200
    // becomes 180. The limit's other fields are untouched.
    limit.limit = std::max(low, std::min(high, limit.limit));
}

SoftJointLimit Limit(float degrees)
{
    SoftJointLimit limit;
    limit.limit = degrees;
    return limit;
}
} // namespace

CharacterJoint::CharacterJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_RotationDriveType(0), m_TargetRotation(Quaternionf::identity),
      m_TargetAngularVelocity(0.0f, 0.0f, 0.0f), m_JointFrameRotation(Quaternionf::identity),
      m_SwingAxis(0.0f, 1.0f, 0.0f)
{
    m_RotationDrive.mode = 0;
}

CharacterJoint::~CharacterJoint() {}

void CharacterJoint::Reset()
{
    Super::Reset();
    m_RotationDrive.mode = 0;
    m_RotationDrive.positionSpring = 50.0f;
    m_RotationDrive.positionDamper = 5.0f;
    m_RotationDrive.maximumForce = 20.0f;
    m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_LowTwistLimit = Limit(-20.0f);
    m_HighTwistLimit = Limit(70.0f);
    m_Swing1Limit = Limit(40.0f);
    m_Swing2Limit = Limit(0.0f);
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    // Twist is signed and has separate low and high ends, while each swing is a single angle from
    // zero up, hence the different ranges. Each value is clamped by itself, without regard to the
    // others.
    ClampLimit(m_LowTwistLimit, -180.0f, 180.0f);
    ClampLimit(m_HighTwistLimit, -180.0f, 180.0f);
    ClampLimit(m_Swing1Limit, 0.0f, 180.0f);
    ClampLimit(m_Swing2Limit, 0.0f, 180.0f);
}

void CharacterJoint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    // An axis shorter than about 0.003 has no dependable direction to normalise, so X stands in.
    // The threshold is compared with the squared length.
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    // OrthoNormalize writes through its pointers, so a copy keeps the stored swing axis as the
    // user set it.
    Vector3f swing = m_SwingAxis;
    OrthoNormalize(&axis, &swing);
    const Transform* transform = GetTransform();
    if (transform == nullptr)
    {
        // Without a transform the frame stays in local space and the joint frame rotation keeps
        // its earlier value.
        anchor = m_Anchor;
        normal = swing;
        return;
    }
    anchor = transform->TransformPoint(m_Anchor);
    axis = transform->TransformDirection(axis);
    normal = transform->TransformDirection(swing);
    Matrix3x3f frame;
    // With the directions as rows, the matrix turns a world vector into its components along axis,
    // normal and their cross product. For axis X and normal Y it is the identity.
    frame.SetFromRows(axis, normal, Cross(axis, normal));
    Quaternionf q;
    MatrixToQuaternion(frame, q);
    m_JointFrameRotation = q * Inverse(transform->GetRotation());
}

void CharacterJoint::FillLimits(PhysicsKitD6JointDesc& desc) const
{
    // Locking the three linear motions holds the anchors together; the limits act on rotation
    // alone.
    desc.xMotion = desc.yMotion = desc.zMotion = kD6MotionLocked;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kD6MotionLimited;
    desc.twistLimit = ConvertTwistLimits(m_LowTwistLimit, m_HighTwistLimit);
    desc.swing1Limit = ConvertSoftJointLimit(m_Swing1Limit, true);
    desc.swing2Limit = ConvertSoftJointLimit(m_Swing2Limit, true);
}

void CharacterJoint::FillDrives(PhysicsKitD6JointDesc& desc) const
{
    desc.flags = kD6SlerpDrive;
    JointDrive drive = m_RotationDrive;
    // The mode comes from m_RotationDriveType and replaces the one in m_RotationDrive. Working on
    // a copy leaves the stored drive unchanged.
    drive.mode = m_RotationDriveType;
    desc.swingDrive = desc.twistDrive = desc.slerpDrive = ConvertJointDrive(drive);
    desc.driveAngularVelocity = ToKit(m_TargetAngularVelocity);
}

void CharacterJoint::Create()
{
    PhysicsKitD6JointDesc desc;
    ReadBack(desc);
    // Limits and drives are written after ReadBack so that the component's own values win over
    // anything it put in those fields.
    FillLimits(desc);
    FillDrives(desc);
    if (!FinalizeCreation(desc, false))
        return;
    LoadOrCreate(desc);
    // Has to come last, because SetTargetRotation does nothing until the joint exists. Starting
    // from the current rotation replaces any earlier target.
    if (const Transform* transform = GetTransform())
        SetTargetRotation(transform->GetRotation());
}

template<class Edit>
void CharacterJoint::Update(Edit edit)
{
    if (m_NxJoint == nullptr)
        return;
    PhysicsKitD6JointDesc desc;
    // Saving first keeps all settings the edit does not touch. Without a joint the edit is not
    // run, and the value the setter stored waits in its field.
    m_NxJoint->saveToDesc(desc);
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kD6MotionLimited;
    edit(desc);
    m_NxJoint->loadFromDesc(desc);
}

void CharacterJoint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    if (IsGameObjectActive())
        Update([&](PhysicsKitD6JointDesc& desc) { SetupAxes(desc, 1); });
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    if (IsGameObjectActive())
        Update([&](PhysicsKitD6JointDesc& desc) { SetupAxes(desc, 1); });
}

void CharacterJoint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    if (IsGameObjectActive())
        Update([&](PhysicsKitD6JointDesc& desc) { SetupAxes(desc, 2); });
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    m_LowTwistLimit = limit;
    // Both twist ends share one kit limit, so changing either rebuilds the pair from the stored
    // fields.
    Update([&](PhysicsKitD6JointDesc& desc) { desc.twistLimit = ConvertTwistLimits(m_LowTwistLimit, m_HighTwistLimit); });
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = limit;
    Update([&](PhysicsKitD6JointDesc& desc) { desc.twistLimit = ConvertTwistLimits(m_LowTwistLimit, m_HighTwistLimit); });
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = limit;
    Update([&](PhysicsKitD6JointDesc& desc) { desc.swing1Limit = ConvertSoftJointLimit(m_Swing1Limit, true); });
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = limit;
    Update([&](PhysicsKitD6JointDesc& desc) { desc.swing2Limit = ConvertSoftJointLimit(m_Swing2Limit, true); });
}

void CharacterJoint::SetRotationDrive(const JointDrive& drive)
{
    m_RotationDrive = drive;
    Update([&](PhysicsKitD6JointDesc& desc) { FillDrives(desc); });
}

void CharacterJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    m_TargetAngularVelocity = velocity;
    // Goes straight to the joint without a description round trip. With no joint the stored value
    // still reaches the next one through FillDrives.
    if (PhysicsKitD6Joint* joint = m_NxJoint != nullptr ? m_NxJoint->isD6Joint() : nullptr)
        joint->setDriveAngularVelocity(ToKit(velocity));
}

void CharacterJoint::SetTargetRotation(const Quaternionf& rotation)
{
    if (m_NxJoint == nullptr)
        return;
    // Reached just with a joint, so a target given earlier is dropped rather than remembered.
    m_TargetRotation = NormalizeSafe(rotation);
    UpdateTargetRotation();
}

void CharacterJoint::UpdateTargetRotation()
{
    PhysicsKitD6Joint* joint = m_NxJoint != nullptr ? m_NxJoint->isD6Joint() : nullptr;
    if (joint == nullptr)
        return;
    const Quaternionf& j = m_JointFrameRotation;
    // The target is inverted and then carried into the joint frame by j on both sides, which keeps
    // its angle and turns its axis. With j as identity, a target of 30 degrees about Y is sent as
    // -30 degrees about Y.
    joint->setDriveOrientation(ToKit(j * Inverse(m_TargetRotation) * Inverse(j)));
}
