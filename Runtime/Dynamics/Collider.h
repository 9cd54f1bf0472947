#pragma once
// Collider (class 56, abstract): base of every collision shape a game object
// carries. It owns at most one kit shape: on the actor of the Rigidbody of its
// game object or nearest active ancestor, with a pose relative to that body,
// or else alone on a static actor of its own. It keeps the shape in step with
// the transform, the layer, its trigger and material settings, enabling and
// activation. A concrete collider fills a kit shape description with its
// geometry and hands it to FinishCreate. Main thread.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"

#include <cstdint>

class PhysicsKitCCDSkeleton;
class PhysicsKitShape;
struct PhysicsKitShapeDesc;
class Rigidbody;
class Transform;
struct Ray;
struct RaycastHit;

// Transform-change bit the colliders add: the geometry moved inside the body.
const int kColliderGeometryChanged = int(0x80000000u);

class Collider : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(Collider, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    Collider(MemLabelId label, ObjectCreationMode mode);

    // The handlers of OnLayersChanged, ForceRecreateCollider and
    // OnTransformChanged for class 56.
    static void InitializeClass();

    void PostLoad(int mode) override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int mode) override;

    virtual void SetEnabled(bool enabled);
    // The shape's world bounds; a zero box at the transform without a shape.
    virtual AABB GetBounds() const;
    // Builds the description and calls FinishCreate; the body to ignore may
    // be null.
    virtual void Create(Rigidbody* ignore) = 0;
    // The transform's scale onto the live shape.
    virtual void ScaleChanged() = 0;
    virtual void Cleanup();
    // With a live shape: cleaned up and made again.
    virtual void Recreate();
    // own's pose in body's frame, without scale; false, logged, when not
    // finite.
    virtual bool GetPoseRelativeToBody(Transform& own, Transform& body, Matrix4x4f& pose) const;
    virtual void TransformChanged(int mask);
    // The static actor's shape to the transform's pose.
    virtual void SetPoseFromTransform();
    // The kit's swept mesh for continuous detection; none in the base.
    virtual PhysicsKitCCDSkeleton* CreateCCDSkeleton(float scale);

    // The body whose actor holds the shape; none for the own static actor.
    Rigidbody* GetAttachedRigidbody() const;
    bool GetEnabled() const { return m_Enabled; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicMaterial> material);
    // 0 for no material or one that does not resolve.
    int GetMaterialIndex() const;
    // This collider's shape alone; false without a shape. An infinite
    // distance is the largest finite float.
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const;
    void ClosestPointOnBounds(const Vector3f& position, Vector3f& closest, float& sqrDistance) const;

    PhysicsKitShape* GetShape() const { return m_Shape; }
    PhysicsKitShape* CreateShapeIfNeeded();
    void CreateIgnoringRigidbody(Rigidbody* ignore);
    // The shared tail of Create: trigger flags, the body or static actor,
    // material, layer, CCD skeleton; logs and makes no shape on failure.
    void FinishCreate(PhysicsKitShapeDesc& desc, bool setMaterial, Rigidbody* ignore);
    // The Rigidbody of the game object or its nearest ancestor whose game
    // object is active, other than ignore.
    Rigidbody* FindRigidbody(Rigidbody* ignore) const;
    void RefreshBodyMass();
    void SetPoseFromTransformWithCenter(const Vector3f& center);
    bool GetPoseRelativeToBodyWithCenter(Transform& own, Transform& body, const Vector3f& center,
                                         Matrix4x4f& pose) const;
    void LayersChanged();
    Transform* GetTransform() const;
    // The transform's lossy world scale; (1, 1, 1) without a transform.
    Vector3f GetWorldScale() const;

protected:
    ~Collider() override;

    // The transform's world point of the centre and its world rotation.
    void GetWorldPoseWithCenter(const Vector3f& center, Vector3f& position, Quaternionf& rotation) const;
    // The world pose in the body's frame without scale; logs from file and
    // answers false when not finite.
    bool GetPoseRelativeToBodyAt(Transform& body, const Vector3f& position, const Quaternionf& rotation,
                                 Matrix4x4f& pose, const char* file) const;
    // The own static actor to the shape's world pose.
    void SetShapeWorldPose(const Vector3f& position, const Quaternionf& rotation);
    // Sets the live shape's local pose relative to the body when finite.
    void SetLocalPoseOnBody();
    // On the body's actor the local pose (and, under refreshMass, the body's
    // mass); on the own actor the world pose; on scale, ScaleChanged.
    void ApplyTransformChange(int mask, bool refreshMass);
    bool IsOnBodyActor() const;

    PPtr<PhysicMaterial> m_Material;
    PhysicsKitShape* m_Shape;
    bool m_IsTrigger;
    bool m_Enabled;
};

// Elements 0-2, 4-6, 8-10 and 12-15 (column-major) finite.
bool IsFiniteMatrix(const Matrix4x4f& m);
// The shape's world bounds as centre and extent.
AABB GetShapeWorldBounds(const PhysicsKitShape& shape);
// A rigid matrix (rotation and translation) to a kit pose.
struct PhysicsKitPose;
PhysicsKitPose MatrixToKitPose(const Matrix4x4f& m);

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material", 0x800);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", 0x800);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}
