#pragma once
// WheelCollider (class 146): a vehicle wheel on its Rigidbody's actor, a kit
// wheel shape at m_Center with the transform's world rotation: suspension
// travel, spring and damper, two tyre friction curves, motor and brake
// torque and steering. It builds a shape only with a Rigidbody on its game
// object or above it. Torques and steer angle live in the shape alone and
// start at 0 in every new one. Main thread.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/JointRecords.h"
#include "Runtime/Dynamics/WheelRecords.h"

class PhysicsKitWheelShape;

// The wake counter every setter hands the body: the float 0x3ECCCCCC.
const float kWheelWakeUpCounter = 0.39999998f;
// Kit material of every wheel shape: the second extra material of the scene.
const int kWheelMaterialIndex = 2;

class WheelCollider : public Collider
{
public:
    DECLARE_OBJECT_CLASS(WheelCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()

    WheelCollider(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void ResetHook() override;
    void PostLoad(int mode) override;

    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetPoseRelativeToBody(Transform& own, Transform& body, Matrix4x4f& pose) const override;
    void TransformChanged(int mask) override;
    void SetPoseFromTransform() override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionDistance(float distance);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionSpring(const JointSpring& spring);
    // At least 0.00001.
    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);

    // Without a shape the setters do nothing and the getters answer 0.
    void SetMotorTorque(float torque);
    float GetMotorTorque() const;
    void SetBrakeTorque(float torque);
    float GetBrakeTorque() const;
    // [Units: degrees]
    void SetSteerAngle(float degrees);
    float GetSteerAngle() const;
    bool IsGrounded() const;
    // Axle speed in turns a minute.
    float GetRpm() const;
    // False without a shape or a contact.
    bool GetGroundHit(WheelContactRecord& hit) const;

    // |s.y| x the stored size, at least 0.00001: only the Y scale counts.
    float GetScaledRadius() const;
    float GetScaledSuspensionDistance() const;
    PhysicsKitWheelShape* GetWheelShape() const;

protected:
    ~WheelCollider() override;

private:
    void WakeBody();
    // With a live shape: apply to it, then wake the body.
    template<class Apply>
    void ToLiveWheel(Apply&& apply)
    {
        if (PhysicsKitWheelShape* wheel = GetWheelShape())
        {
            apply(*wheel);
            WakeBody();
        }
    }

    Vector3f m_Center;
    JointSpring m_SuspensionSpring;
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
    float m_Radius;
    float m_SuspensionDistance;
    float m_Mass;
};

template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    // The Component part only: the material and trigger fields are not used.
    Orrex::Component::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", 0x800);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", 0x800);
    transfer.Transfer(m_Mass, "m_Mass", 0x800);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}
