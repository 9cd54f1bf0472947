#pragma once
// BoxCollider (class 65): a box of m_Size around m_Center in the game
// object's space; the kit box gets the scaled half extents.

#include "Runtime/Dynamics/Collider.h"

class BoxCollider : public Collider
{
public:
    DECLARE_OBJECT_CLASS(BoxCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()

    BoxCollider(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    // Fits the box to the renderer's or mesh's bounds.
    void ResetHook() override;
    void PostLoad(int mode) override;

    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    bool GetPoseRelativeToBody(Transform& own, Transform& body, Matrix4x4f& pose) const override;
    void TransformChanged(int mask) override;
    void SetPoseFromTransform() override;
    PhysicsKitCCDSkeleton* CreateCCDSkeleton(float scale) override;

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    // |scale x size / 2| per axis.
    Vector3f GetScaledHalfExtents() const;

protected:
    ~BoxCollider() override;

private:
    Vector3f m_Center;
    Vector3f m_Size;
};

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Align();
    transfer.Transfer(m_Size, "m_Size", 0x800);
    transfer.Transfer(m_Center, "m_Center");
}
