#pragma once
// Rigidbody (class 54): makes its game object a dynamic or kinematic body of
// the physics kit. It owns one kit actor with a body, in the main scene while
// the game object is active and in the inactive scene otherwise, so that its
// state survives deactivation. The colliders of its game object and of
// children without a body of their own put their shapes on that actor. The
// physics manager steps it and writes its pose back parents first through
// the 64 depth buckets; transform changes made by scripts reach the actor
// through TransformChanged. Main thread.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstdint>
#include <vector>

class PhysicsKitActor;
struct PhysicsKitPose;
class Transform;
struct InterpolationNode;
struct RaycastHit;

class Rigidbody : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(Rigidbody, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    Rigidbody(MemLabelId label, ObjectCreationMode mode);

    // Registers TransformChanged as the class's "OnTransformChanged" handler.
    static void InitializeClass();

    void PostLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int mode) override;

    // The actor in the main scene (active) or the inactive scene; the body
    // state moves with it.
    void Create(bool active);
    // Releases the actor and the colliders' shapes on it; with recreate the
    // colliders build their shapes again without this body.
    void ReleaseActor(bool recreateColliders);
    // The kit pose from the transform; a kinematic body also moves there and
    // becomes transform-driven.
    void UpdateActorPose();
    void UpdateInterpolationNode();
    void UpdateDepthBucket();
    // Centre of mass and inertia from the solid shapes, keeping m_Mass.
    void UpdateMassDistribution();
    // The handler of "OnTransformChanged" (mask: 0x1 position, 0x2 rotation,
    // 0x8 scale, 0x10 kinematic move only, 0x20 parent).
    void TransformChanged(int mask);
    // An awake body that is not kinematic ignores the change message of its
    // own pose write-back.
    bool IgnoresWriteBack() const;

    PhysicsKitActor* GetActor() const { return m_Actor; }
    bool IsInMainScene() const { return m_InMainScene; }
    bool IsTransformDriven() const { return m_TransformDriven; }
    InterpolationNode* GetInterpolationNode() const { return m_InterpolationNode; }
    ListNode<Rigidbody>& GetDepthBucketNode() { return m_DepthBucketNode; }
    int GetAppliedCollisionDetectionMode() const { return m_AppliedCollisionDetection; }
    Transform* GetTransform() const;

    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    float GetDrag() const;
    void SetDrag(float drag);
    float GetAngularDrag() const;
    void SetAngularDrag(float drag);
    float GetMass() const;
    void SetMass(float mass);
    void SetDensity(float density);
    bool GetUseGravity() const;
    void SetUseGravity(bool use);
    bool GetIsKinematic() const;
    void SetIsKinematic(bool kinematic);
    int GetConstraints() const;
    // Bits outside 0x7E are dropped.
    void SetConstraints(int constraints);
    bool GetFreezeRotation() const;
    void SetFreezeRotation(bool freeze);
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    // Another mode rebuilds every shape of the body.
    void SetCollisionDetectionMode(int mode);
    // True without an actor.
    bool GetDetectCollisions() const;
    void SetDetectCollisions(bool detect);
    bool GetUseConeFriction() const;
    void SetUseConeFriction(bool use);
    Vector3f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetWorldCenterOfMass() const;
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensor(const Vector3f& inertia);
    Quaternionf GetInertiaTensorRotation() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float velocity);
    int GetSolverIterationCount() const;
    void SetSolverIterationCount(int count);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float velocity);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float velocity);
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();
    bool HasAutomaticMassDistribution() const { return m_AutomaticMassDistribution; }

    Vector3f GetPosition() const;
    void SetPosition(const Vector3f& position);
    Quaternionf GetRotation() const;
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);

    // mode: the kit's force mode; nothing for a kinematic body.
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode);
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    Vector3f GetRelativePointVelocity(const Vector3f& localPoint) const;
    // The body's shapes swept along a unit direction; an infinite distance
    // is 1000000. False, or an empty list, without an actor. The list (at
    // most 128 hits) is shared by every body and reused by the next call.
    bool SweepTest(const Vector3f& direction, float distance, RaycastHit& hit) const;
    const std::vector<RaycastHit>& SweepTestAll(const Vector3f& direction, float distance) const;
    // Of the shapes' world bounds; the centre of mass without shapes.
    void ClosestPointOnBounds(const Vector3f& position, Vector3f& closest, float& sqrDistance) const;

protected:
    ~Rigidbody() override;

private:
    void SetActorPose(const Vector3f& position, const Quaternionf& rotation, int mask);
    // A script's placement: teleport (Set*) or move (Move*); either way the
    // transform no longer drives a kinematic body.
    void PlaceActor(const PhysicsKitPose& pose, bool teleport);
    void SkipInterpolation();

    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_UseGravity;
    bool m_IsKinematic;
    uint8_t m_Interpolate;
    int32_t m_Constraints;
    int32_t m_CollisionDetection;

    ListNode<Rigidbody> m_DepthBucketNode;
    PhysicsKitActor* m_Actor;
    bool m_InMainScene;
    bool m_AutomaticMassDistribution;
    int m_AppliedCollisionDetection;
    bool m_TransformDriven;
    InterpolationNode* m_InterpolationNode;
};

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", 0x800);
    transfer.Transfer(m_Drag, "m_Drag", 0x800);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", 0x800);
    transfer.Transfer(m_UseGravity, "m_UseGravity", 0x800);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}
