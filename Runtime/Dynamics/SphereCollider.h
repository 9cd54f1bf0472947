/*
 * Declares a collider whose radius and centre are kept in the game object's local space, with the
 * world scale applied only when a radius is handed to the kit or bounds are computed.
 */
#pragma once
// SphereCollider (class 135): a sphere of m_Radius around m_Center; the
// kit radius follows the largest scale axis.

#include "Runtime/Dynamics/Collider.h"

class SphereCollider : public Collider
{
public:
    DECLARE_OBJECT_CLASS(SphereCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()

    SphereCollider(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void ResetHook() override;
    void PostLoad(int mode) override;

    AABB GetBounds() const override;
    // Replaces a shape that already exists, so it can be called again to rebuild.
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetPoseRelativeToBody(Transform& own, Transform& body, Matrix4x4f& pose) const override;
    void TransformChanged(int mask) override;
    void SetPoseFromTransform() override;
    PhysicsKitCCDSkeleton* CreateCCDSkeleton(float scale) override;

    const Vector3f& GetCenter() const { return m_Center; }
    // Setting an equal value returns early and leaves the shape untouched; SetRadius does the
    // same.
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    // At least 0.00001.
    float GetScaledRadius() const;

protected:
    ~SphereCollider() override;

private:
    float m_Radius;
    Vector3f m_Center;
};

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    // The order of these calls is the serialized layout, so the radius has to stay ahead of the
    // centre.
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_Center, "m_Center");
}
