#pragma once
// CapsuleCollider (class 136): a capsule of m_Radius and full length
// m_Height around m_Center, lying along local X (direction 0), Z (2) or Y
// (any other value). The Y scale scales the length and the larger of the X
// and Z scales the radius, whatever the direction.

#include "Runtime/Dynamics/Collider.h"

class CapsuleCollider : public Collider
{
public:
    DECLARE_OBJECT_CLASS(CapsuleCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()

    CapsuleCollider(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void ResetHook() override;
    void PostLoad(int mode) override;

    AABB GetBounds() const override;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetPoseRelativeToBody(Transform& own, Transform& body, Matrix4x4f& pose) const override;
    void TransformChanged(int mask) override;
    void SetPoseFromTransform() override;
    PhysicsKitCCDSkeleton* CreateCCDSkeleton(float scale) override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    // Only the kit radius changes; its height waits for the next height,
    // scale or shape change.
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    void SetDirection(int direction);
    // The kit's radius and the distance between the cap centres, each at
    // least 0.00001.
    float GetScaledRadius() const;
    float GetScaledHeight() const;

protected:
    ~CapsuleCollider() override;

private:
    void GetShapePose(Vector3f& position, Quaternionf& rotation) const;

    float m_Radius;
    float m_Height;
    int32_t m_Direction;
    Vector3f m_Center;
};

// The kit capsule of a radius and full height under the lossy world scale s:
// radius scaled by max(|s.x|, |s.z|), height by |s.y|, the distance between
// the cap centres what the height leaves of the two radii; each at least
// 0.00001. The character controller sizes its capsule the same way.
float ScaledCapsuleRadius(float radius, const Vector3f& s);
float ScaledCapsuleHeight(float radius, float height, const Vector3f& s);

template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_Height, "m_Height", 0x800);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}
