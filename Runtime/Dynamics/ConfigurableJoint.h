/*
 * Holds the settings as plain members, which stay the reference while the kit joint is a copy that
 * can be rebuilt from them at any time. Most setters go through Store, which writes the member and
 * has UpdateKitJoint send the whole set; the target setters reach the joint directly through
 * LiveJoint. Transfer reads and writes the same members without touching the kit joint itself, and
 * OwnSlot tells the base which actor slot belongs to this body.
 */
#pragma once
// ConfigurableJoint (class 153): every motion, limit, drive, target and
// projection setting of a kit D6 joint. The frame is m_Axis (x) and
// m_SecondaryAxis (y), in the body's space or, with
// m_ConfiguredInWorldSpace, the world's. With m_SwapBodies the own body is
// the kit joint's second actor. Setters change a live, unbroken kit joint;
// swapping or changing the frame space makes a new one.

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/JointRecords.h"
#include "Runtime/Math/Quaternion.h"

// Used here by pointer and reference alone, so the kit's headers stay out of this one.
class PhysicsKitD6Joint;
struct PhysicsKitD6JointDesc;

class ConfigurableJoint : public Joint
{
public:
    DECLARE_OBJECT_CLASS(ConfigurableJoint, Joint)
    DECLARE_OBJECT_SERIALIZE()

    ConfigurableJoint(MemLabelId label, ObjectCreationMode mode);

    // Restores the stored defaults and pushes nothing to a kit joint.
    void Reset() override;
    void SetAxis(const Vector3f& axis) override;
    void SetAnchor(const Vector3f& anchor) override;
    void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    // Works as SetAxis does: stores, then updates the frames rather than the settings.
    virtual void SetSecondaryAxis(const Vector3f& axis);

    // Every setting into a description.
    void FillDescriptor(PhysicsKitD6JointDesc& desc) const;
    // A live, unbroken kit joint takes all settings; otherwise nothing.
    void UpdateKitJoint();
    // A new kit joint in place of the old one.
    void Recreate();

    const Vector3f& GetSecondaryAxis() const { return m_SecondaryAxis; }
    // Motions: 0 locked, 1 limited, 2 free.
    int GetXMotion() const { return m_XMotion; }
    // Stored without a range check. With 1, limited, the bound for this axis comes from
    // m_LinearLimit.
    void SetXMotion(int motion) { Store(m_XMotion, motion); }
    int GetYMotion() const { return m_YMotion; }
    void SetYMotion(int motion) { Store(m_YMotion, motion); }
    int GetZMotion() const { return m_ZMotion; }
    void SetZMotion(int motion) { Store(m_ZMotion, motion); }
    int GetAngularXMotion() const { return m_AngularXMotion; }
    void SetAngularXMotion(int motion) { Store(m_AngularXMotion, motion); }
    // Becomes the kit's swing1 motion, with m_AngularYLimit as its limit.
    int GetAngularYMotion() const { return m_AngularYMotion; }
    void SetAngularYMotion(int motion) { Store(m_AngularYMotion, motion); }
    int GetAngularZMotion() const { return m_AngularZMotion; }
    void SetAngularZMotion(int motion) { Store(m_AngularZMotion, motion); }
    const SoftJointLimit& GetLinearLimit() const { return m_LinearLimit; }
    // One limit serves the x, y and z motions together.
    void SetLinearLimit(const SoftJointLimit& limit) { Store(m_LinearLimit, limit); }
    const SoftJointLimit& GetLowAngularXLimit() const { return m_LowAngularXLimit; }
    // Low and high form one twist limit: FillDescriptor converts the pair in a single call, so
    // moving both bounds through the setters passes through a state with one old and one new.
    void SetLowAngularXLimit(const SoftJointLimit& limit) { Store(m_LowAngularXLimit, limit); }
    const SoftJointLimit& GetHighAngularXLimit() const { return m_HighAngularXLimit; }
    void SetHighAngularXLimit(const SoftJointLimit& limit) { Store(m_HighAngularXLimit, limit); }
    const SoftJointLimit& GetAngularYLimit() const { return m_AngularYLimit; }
    void SetAngularYLimit(const SoftJointLimit& limit) { Store(m_AngularYLimit, limit); }
    const SoftJointLimit& GetAngularZLimit() const { return m_AngularZLimit; }
    void SetAngularZLimit(const SoftJointLimit& limit) { Store(m_AngularZLimit, limit); }
    const JointDrive& GetXDrive() const { return m_XDrive; }
    // Drives the way toward m_TargetPosition and m_TargetVelocity along the frame's x axis.
    void SetXDrive(const JointDrive& drive) { Store(m_XDrive, drive); }
    const JointDrive& GetYDrive() const { return m_YDrive; }
    void SetYDrive(const JointDrive& drive) { Store(m_YDrive, drive); }
    const JointDrive& GetZDrive() const { return m_ZDrive; }
    void SetZDrive(const JointDrive& drive) { Store(m_ZDrive, drive); }
    const JointDrive& GetAngularXDrive() const { return m_AngularXDrive; }
    // The twist drive of the kit joint.
    void SetAngularXDrive(const JointDrive& drive) { Store(m_AngularXDrive, drive); }
    const JointDrive& GetAngularYZDrive() const { return m_AngularYZDrive; }
    // One drive for both swing directions, about y and about z.
    void SetAngularYZDrive(const JointDrive& drive) { Store(m_AngularYZDrive, drive); }
    const JointDrive& GetSlerpDrive() const { return m_SlerpDrive; }
    // Sent to the kit in either rotation mode, but the kit is told to use it only while
    // m_RotationDriveMode is not 0.
    void SetSlerpDrive(const JointDrive& drive) { Store(m_SlerpDrive, drive); }
    int GetProjectionMode() const { return m_ProjectionMode; }
    void SetProjectionMode(int mode) { Store(m_ProjectionMode, mode); }
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    void SetProjectionDistance(float distance) { Store(m_ProjectionDistance, distance); }
    // Degrees.
    float GetProjectionAngle() const { return m_ProjectionAngle; }
    // Kept in degrees here; FillDescriptor converts, so 180 goes to the kit as about 3.1416.
    void SetProjectionAngle(float angle) { Store(m_ProjectionAngle, angle); }
    // Not 0: the slerp drive in place of the twist and swing drives.
    int GetRotationDriveMode() const { return m_RotationDriveMode; }
    void SetRotationDriveMode(int mode) { Store(m_RotationDriveMode, mode); }
    // Targets reach a live kit joint as they are.
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    // Bypasses Store: one value goes to the joint without saving and reloading the full
    // description.
    void SetTargetPosition(const Vector3f& position);
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    void SetTargetRotation(const Quaternionf& rotation);
    const Vector3f& GetTargetVelocity() const { return m_TargetVelocity; }
    void SetTargetVelocity(const Vector3f& velocity);
    const Vector3f& GetTargetAngularVelocity() const { return m_TargetAngularVelocity; }
    void SetTargetAngularVelocity(const Vector3f& velocity);
    bool GetSwapBodies() const { return m_SwapBodies; }
    void SetSwapBodies(bool swap);
    bool GetConfiguredInWorldSpace() const { return m_ConfiguredInWorldSpace; }
    void SetConfiguredInWorldSpace(bool world);

protected:
    ~ConfigurableJoint() override;
    // Must agree with the flag that Create hands to FinalizeCreation; both come from m_SwapBodies,
    // so a change of one needs the other.
    int OwnSlot() const override { return m_SwapBodies ? 1 : 0; }

private:
    // Assigns before it updates, because FillDescriptor reads the member and not the argument. The
    // kit joint is reloaded even when the value is the same, so five calls in a row cost five full
    // reloads.
    template<class T>
    void Store(T& field, const T& value)
    {
        field = value;
        UpdateKitJoint();
    }
    // Null without a kit joint or when the joint is not a D6 joint; callers test the result before
    // use.
    PhysicsKitD6Joint* LiveJoint() const;

    // The constructor's 0 means locked for these and for the angular motions below.
    int m_XMotion, m_YMotion, m_ZMotion;
    int m_AngularXMotion, m_AngularYMotion, m_AngularZMotion;
    SoftJointLimit m_LinearLimit;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    // The first two and the third are alternatives, chosen by m_RotationDriveMode; all three are
    // stored so that switching back loses nothing.
    JointDrive m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
    int m_ProjectionMode;
    float m_ProjectionDistance;
    float m_ProjectionAngle;
    int m_RotationDriveMode;
    bool m_ConfiguredInWorldSpace;
    bool m_SwapBodies;
    Vector3f m_TargetPosition;
    // Identity by default, that is, no rotation away from the joint's frame.
    Quaternionf m_TargetRotation;
    Vector3f m_TargetVelocity;
    Vector3f m_TargetAngularVelocity;
    // The default (0, 1, 0) is already perpendicular to an x axis of (1, 0, 0).
    Vector3f m_SecondaryAxis;
};

template<class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    // One template serves reading and writing, so both follow the same sequence. Moving a line
    // changes the order for both and no longer matches data laid out in the old one.
    TransferHead(transfer, true, true);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    transfer.Transfer(m_LinearLimit, "m_LinearLimit");
    transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
    transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
    transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
    transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    // The two bools before this take a byte each; the padding puts what TransferTail handles back
    // on an aligned position.
    transfer.Align();
    TransferTail(transfer);
}
