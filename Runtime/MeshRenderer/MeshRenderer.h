#pragma once
// MeshRenderer (class 23): draws its game object's mesh, one submesh per
// material. The mesh is handed over by the mesh filter (or a text mesh) and
// is not stored. Under a non-uniform scale it draws a private pre-scaled copy
// of the mesh (hide flags 13), so the device only sees rotation, translation
// and uniform scale; a uniform scale drops the copy again. Statically batched
// renderers draw their combined mesh and never make a copy. Stores only the
// Renderer fields. Main thread only.

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class Mesh;
struct DrawBatchEntry;

class MeshRenderer : public Renderer
{
public:
    DECLARE_OBJECT_CLASS(MeshRenderer, Renderer)

    MeshRenderer(MemLabelId label, ObjectCreationMode mode);

    // The message handlers, and the entries the mesh filter and the
    // draw-batch queue reach mesh renderers through.
    static void InitializeClass();

    // The Renderer post-load, then RefreshMesh.
    void PostLoad(int mode) override;
    void UpdateLocalAABB() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // The combined mesh's instance ID for a statically batched renderer
    // with a mesh; 0 otherwise.
    int GetStaticBatchIndex() const override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // Resolves the handed-over mesh; a different mesh than the last one
    // dirties the renderer and moves it to the new mesh's user list.
    void RefreshMesh();
    // The mesh to draw: the shared mesh, or its pre-scaled copy under a
    // non-uniform scale. Null without a mesh or while it is being destroyed.
    Mesh* GetMeshForRendering();
    // The pre-scaled copy, null while there is none.
    Mesh* GetScaledMesh() const { return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : nullptr; }

    // Draws count >= 2 queued entries of one pass (device state already
    // set): static batches of one combined mesh, dynamic batches of small
    // meshes while the build settings allow them, the rest one by one.
    static void RenderMultiple(const DrawBatchEntry* entries, int count, const ChannelAssigns& channels);

    // The message handlers' bodies.
    void OnTransformChanged(int changeMask);
    void OnMeshChanged();
    void OnMeshBoundsChanged() { MarkTransformChanged(); }
    void OnMeshDeleted() { m_CachedMesh = nullptr; }

protected:
    ~MeshRenderer() override;

private:
    struct ScaledMeshData
    {
        Matrix4x4f matrix; // the scale-only matrix the copy was made with
        Mesh* mesh;
        int instanceID; // the copy's
    };
    void DestroyScaledMesh();

    ListNode<Object> m_MeshUserNode;
    Mesh* m_CachedMesh;
    PPtr<Mesh> m_Mesh;
    ScaledMeshData* m_ScaledMesh;
    bool m_CheckScale;
    bool m_MeshChanged;
};
