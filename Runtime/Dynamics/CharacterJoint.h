#pragma once
// CharacterJoint (class 144): a ball and socket on a kit D6 joint, linear
// motion locked, with a twist range about m_Axis and two swing ranges, about
// m_SwingAxis (swing 1) and about their cross product (swing 2). The
// rotation drive's settings reach the kit with the drive type byte, which
// stays 0, so the drive does not act.

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/JointRecords.h"
#include "Runtime/Math/Quaternion.h"

struct PhysicsKitD6JointDesc;

class CharacterJoint : public Joint
{
public:
    DECLARE_OBJECT_CLASS(CharacterJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()

    CharacterJoint(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void SetAxis(const Vector3f& axis) override;
    void SetAnchor(const Vector3f& anchor) override;
    // Also stores the joint frame's rotation relative to the body.
    void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    virtual void SetSwingAxis(const Vector3f& axis);

    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    void SetLowTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    void SetHighTwistLimit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    void SetSwing1Limit(const SoftJointLimit& limit);
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    void SetSwing2Limit(const SoftJointLimit& limit);
    const JointDrive& GetRotationDrive() const { return m_RotationDrive; }
    void SetRotationDrive(const JointDrive& drive);
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3f& velocity);
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    // Stored (normalised) only while a kit joint exists.
    void SetTargetRotation(const Quaternionf& rotation);

protected:
    ~CharacterJoint() override;

private:
    // Linear locked, the three angles limited, the twist and swing limits.
    void FillLimits(PhysicsKitD6JointDesc& desc) const;
    void FillDrives(PhysicsKitD6JointDesc& desc) const;
    // With a kit joint: read back, angles limited, edited, loaded.
    template<class Edit>
    void Update(Edit edit);
    void UpdateTargetRotation();

    uint8_t m_RotationDriveType;
    Quaternionf m_TargetRotation;
    Vector3f m_TargetAngularVelocity;
    mutable Quaternionf m_JointFrameRotation;
    Vector3f m_SwingAxis;
    JointDrive m_RotationDrive;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
};

template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, true, true);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    TransferTail(transfer);
}
