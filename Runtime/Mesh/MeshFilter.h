#pragma once
// MeshFilter (class 33): the component that names the mesh of its game object
// and hands it to the game object's mesh renderer and mesh particle emitter
// (through MeshComponentEntries). Stored as "m_Mesh" (meta flag 0x800); old
// data's "m_LodMesh" reads as it. Main thread.

#include "Runtime/BaseClasses/Component.h"

class Mesh;

class MeshFilter : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(MeshFilter, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    MeshFilter(MemLabelId label, ObjectCreationMode mode);

    // Post-initialisation: the renames of old data, the "OnDidAddComponent"
    // callback and the primitive setter.
    static void InitializeClass();

    // The component post-load, then AssignMeshToRenderer.
    void PostLoad(int mode) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // Stores the mesh and hands it to the first component of exactly class
    // 23 and the first derived from class 87, even when they already have it.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // Hands the mesh to the renderer and the emitter that do not have it yet.
    void AssignMeshToRenderer();
    // The filter's own copy of its mesh (Mesh::GetInstantiatedMesh), which
    // becomes the filter's mesh.
    Mesh* GetInstantiatedMesh();

protected:
    ~MeshFilter() override;

private:
    PPtr<Mesh> m_Mesh;
};

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", 0x800);
}
