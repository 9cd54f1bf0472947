#pragma once
// RaycastCollider (class 140): a thin capsule standing for a ray of m_Length
// from m_Center down along the transform's local -Y. It never changes its
// body's mass properties and has no CCD skeleton.

#include "Runtime/Dynamics/Collider.h"

class RaycastCollider : public Collider
{
public:
    DECLARE_OBJECT_CLASS(RaycastCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()

    RaycastCollider(MemLabelId label, ObjectCreationMode mode);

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
    float GetLength() const { return m_Length; }
    void SetLength(float length);
    // |scale y x length|, at least 0.00001.
    float GetScaledLength() const;

protected:
    ~RaycastCollider() override;

private:
    void GetShapePose(Vector3f& position, Quaternionf& rotation) const;

    Vector3f m_Center;
    float m_Length;
};

template<class TransferFunction>
void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center", 0x800);
    transfer.Transfer(m_Length, "m_Length", 0x800);
}
