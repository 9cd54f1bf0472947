#pragma once
// MeshCollider (class 64): a Mesh asset's triangles, or their convex hull,
// as the shape. Unscaled colliders share the mesh's cooked kit mesh; scaled
// or mirrored ones, and any collider once the mesh's geometry changed, cook
// a private kit mesh with the world scale in its points, which the collider
// releases with its shape. While it uses a cooked mesh the collider is in
// the mesh's user list, so a destroyed mesh takes the shape away.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class Mesh;
class PhysicsKitMesh;

class MeshCollider : public Collider
{
public:
    DECLARE_OBJECT_CLASS(MeshCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()

    MeshCollider(MemLabelId label, ObjectCreationMode mode);

    // The handler of OnDidModifyMeshDelete.
    static void InitializeClass();

    void Reset() override;
    void PostLoad(int mode) override;

    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void Recreate() override;
    void TransformChanged(int mask) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void SetSmoothSphereCollisions(bool smooth);
    // True while the shape is on the mesh's shared kit mesh.
    bool UsesSharedMesh() const { return m_SharedMesh; }
    // True while the shape's kit mesh was cooked mirrored: its triangles
    // are wound the other way, so a hit's (u, v) runs along the mesh's
    // second and third corners swapped.
    bool UsesMirroredMesh() const { return m_MirroredMesh; }

    void CreateFromCookedMesh(PhysicsKitMesh* kitMesh, Rigidbody* ignore);

protected:
    ~MeshCollider() override;

private:
    PhysicsKitMesh* GetShapeMesh() const;

    bool m_SmoothSphereCollisions;
    bool m_Convex;
    bool m_SharedMesh;
    bool m_MirroredMesh;
    PPtr<Mesh> m_Mesh;
    int m_BuiltMesh;
    ListNode<Object> m_MeshUser;
};

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}
