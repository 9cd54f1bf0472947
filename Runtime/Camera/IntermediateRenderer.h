#pragma once
// IntermediateRenderer: a drawable for one mesh draw asked for by code
// (script draw calls, terrain patches) rather than placed in the scene. It
// lives for one frame in a camera's list or in the scene's list, which own
// it, is culled and drawn like a registered renderer by every camera that
// sees it, and is destroyed when its list is cleared. Its transform
// information is fixed at construction. Instances come from one pool
// ("IntermediateRenderer", 64 KB blocks): make them with new and let the
// lists delete them. Main thread only.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/PropertyNames/MaterialPropertyBlock.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstddef>

class Camera;

class IntermediateRenderer : public BaseRenderer, public MeshIntermediateUser
{
public:
    // Local bounds are the mesh's, the zero box without a mesh. A layer
    // above 31 draws on layer 0; a submesh index outside the mesh's
    // submeshes draws submesh 0.
    IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, uint32_t layer,
                         bool castShadows, bool receiveShadows, int subMeshIndex);
    IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Material> material,
                         uint32_t layer, bool castShadows, bool receiveShadows, int subMeshIndex);
    ~IntermediateRenderer() override;

    static void* operator new(size_t size);
    static void operator delete(void* block);

    // Draws submesh m_SubMeshIndex whatever subset is asked for.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void UpdateTransformInfo() override {}
    uint32_t GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return m_Material; }
    uint32_t GetLayerMask() const { return m_Layer < 32 ? 1u << m_Layer : 0u; }

    // The owner's copy of per-draw property overrides.
    void SetPropertyBlock(const MaterialPropertyBlock& block);

    void OnMeshEvent(Event event) override;
    void OnMeshDeleted() { m_Mesh = nullptr; }

    const SceneNode& GetNode() const { return m_Node; }
    Mesh* GetMesh() const { return m_Mesh; }
    int GetSubMeshIndex() const { return m_SubMeshIndex; }

private:
    SceneNode m_Node;
    ListNode<MeshIntermediateUser> m_MeshUserNode;
    PPtr<Material> m_Material;
    Mesh* m_Mesh;
    MaterialPropertyBlock m_Properties;
    uint32_t m_Layer;
    int m_SubMeshIndex;
};

// Appends to the camera's list, or to the scene's when camera is null (and
// deletes the renderer when there is no scene to take it).
void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera);
// Deletes every renderer from first on and shrinks the list to first.
void ClearIntermediateRenderers(IntermediateRenderers& list, size_t first = 0);
