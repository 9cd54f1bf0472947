#pragma once
// Joint (class 57, abstract): ties the Rigidbody of its game object to
// m_ConnectedBody, or to the world when there is none. It keeps the settings
// and owns at most one kit joint, whose user data it is: Create fills a kit
// description (read back from the live joint while it simulates), and
// FinalizeCreation attaches the bodies, computes the frames once per kit
// joint and releases the kit joint when a body changed. Setters change a live
// kit joint and otherwise only store. A break clears m_NxJoint from the
// physics manager's callback; the manager then destroys the component.
// Main thread.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"

#include <cstdint>

class PhysicsKitJoint;
struct PhysicsKitJointDesc;
class Rigidbody;
class Transform;

class Joint : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(Joint, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    Joint(MemLabelId label, ObjectCreationMode mode);

    void PostLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int mode) override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    // The anchor, axis and a normal to it in world space.
    virtual void CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    virtual void Create() = 0;

    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetAxis() const { return m_Axis; }
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    void SetConnectedBody(PPtr<Rigidbody> body);
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakForce(float force);
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakTorque(float torque);

    PhysicsKitJoint* GetKitJoint() const { return m_NxJoint; }
    // The kit released the joint (a break).
    void ForgetKitJoint() { m_NxJoint = nullptr; }
    void Cleanup();

    // Mask bit 1: the local axes and normals; bit 2: the local anchors. The
    // own body's frames go into the slot OwnSlot names.
    void SetupAxes(PhysicsKitJointDesc& desc, int mask) const;
    // Limits, user data, bodies and frames; false (no kit joint) without a
    // Rigidbody on the game object.
    bool FinalizeCreation(PhysicsKitJointDesc& desc, bool swap);

protected:
    ~Joint() override;

    // Read back from the live joint while it simulates.
    void ReadBack(PhysicsKitJointDesc& desc) const;
    // Loads the description into the live joint or makes a new one.
    void LoadOrCreate(const PhysicsKitJointDesc& desc);
    // With a live joint on an active game object: the description read back,
    // the local frames of the mask recomputed and loaded.
    void UpdateFrames(PhysicsKitJointDesc& desc, int mask);
    Transform* GetTransform() const;
    // The description slot of the own body: 0, or 1 for a joint that puts
    // its own body second.
    virtual int OwnSlot() const { return 0; }

    template<class TransferFunction>
    void TransferHead(TransferFunction& transfer, bool anchor, bool axis);
    template<class TransferFunction>
    void TransferTail(TransferFunction& transfer);

    PhysicsKitJoint* m_NxJoint;
    Vector3f m_Anchor;
    Vector3f m_Axis;
    uint8_t m_FramesSetUp;
    float m_BreakForce;
    float m_BreakTorque;
    PPtr<Rigidbody> m_ConnectedBody;
};

// +infinity as the largest finite float, for the kit.
float FiniteBreakLimit(float value);
// Degrees to the kit's radians.
float JointRadians(float degrees);

template<class TransferFunction>
void Joint::TransferHead(TransferFunction& transfer, bool anchor, bool axis)
{
    Orrex::Component::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 0x800);
    if (anchor)
        transfer.Transfer(m_Anchor, "m_Anchor", 0x800);
    if (axis)
        transfer.Transfer(m_Axis, "m_Axis", 0x800);
}

template<class TransferFunction>
void Joint::TransferTail(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
}

template<class TransferFunction>
void Joint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, true, true);
    TransferTail(transfer);
}
