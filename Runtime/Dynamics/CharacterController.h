#pragma once
// CharacterController (class 143): moves its game object like a walking
// character through a kit capsule controller rather than a shape of its own.
// The collider's shape is the controller actor's capsule, so queries,
// triggers and contacts find the component. Each touch of a move that the
// game object handles becomes an OnControllerColliderHit message carrying a
// managed ControllerColliderHit; without that managed class hits are
// dropped. The live controllers sit in one list in creation order, which
// UpdateControllers walks once a frame. Main thread.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstdint>

class PhysicsKitCapsuleController;
class PhysicsKitControllerManager;

// One touch of a move, kept between the kit's report and the end of the move.
struct ControllerHitRecord
{
    Collider* collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

class CharacterController : public Collider
{
public:
    DECLARE_OBJECT_CLASS(CharacterController, Collider)
    DECLARE_OBJECT_SERIALIZE()

    CharacterController(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void ResetHook() override;
    void PostLoad(int mode) override;
    // A cube of the scaled radius around the centre: the height does not enter.
    AABB GetBounds() const override;
    // Makes the kit controller anew; the argument is ignored.
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    // Releases the kit controller; the base part is not run.
    void Cleanup() override;
    void TransformChanged(int mask) override;

    // The collision flags; 0 without a controller.
    int Move(const Vector3f& displacement);
    // speed in m/s with gravity added; whether grounded after the move.
    bool SimpleMove(const Vector3f& speed);
    bool IsGrounded() const { return (m_CollisionFlags & 0x4) != 0; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    uint32_t GetCollisionFlags() const { return m_CollisionFlags; }
    float GetFallSpeed() const { return m_FallSpeed; }

    float GetSlopeLimit() const { return m_SlopeLimit; }
    // Degrees; a live controller is made anew.
    void SetSlopeLimit(float degrees);
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset);
    const Vector3f& GetCenter() const { return m_Center; }
    // A live controller is made anew.
    void SetCenter(const Vector3f& center);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect);
    // The kit's radius and the distance between the cap centres, each at
    // least 0.00001.
    float GetScaledRadius() const;
    float GetScaledHeight() const;
    PhysicsKitCapsuleController* GetController() const { return m_Controller; }

    // Every live controller's transform to its kit position, with
    // OnTransformChanged for this class off meanwhile.
    static void UpdateControllers();
    static void CreateControllerManager();
    static void ReleaseControllerManager();
    // Null outside physics start and end.
    static PhysicsKitControllerManager* GetControllerManager();

protected:
    ~CharacterController() override;

private:
    Vector3f WorldCenter() const;
    void ResizeController();

    PhysicsKitCapsuleController* m_Controller;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions;
    float m_FallSpeed;
    Vector3f m_Velocity;
    Vector3f m_GroundedMoveSpeed;
    uint32_t m_CollisionFlags;
    ListNode<CharacterController> m_ControllerNode;
};

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    // The collider part is not stored: material, trigger and enabled flag.
    Collider::Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height", 0x800);
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", 0x800);
    transfer.Transfer(m_StepOffset, "m_StepOffset", 0x800);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", 0x800);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
}
