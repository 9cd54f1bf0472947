#pragma once
// Renderer (class 25, abstract): the component form of a BaseRenderer and
// the base of every renderer component. It holds the materials, the
// static-batching data and the light-probe settings, and keeps its node in
// the scene registry in step with its enabled flag, its visibility switch
// and its game object's active state: changes go through the renderer
// update list and reach the scene at the next update pass. Bounds reach the
// scene lazily. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstdint>
#include <vector>

class LODGroup;
class VisibilityCulledAnimation;
struct SceneNode;
class Transform;

class Renderer : public Orrex::Component, public BaseRenderer
{
public:
    DECLARE_OBJECT_CLASS(Renderer, Orrex::Component)
    DECLARE_OBJECT_SERIALIZE()

    Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();

    void PostLoad(int mode) override;
    // Subset indices follow the material count.
    void CheckConsistency() override;
    // One material slot.
    void Reset() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(int mode) override;

    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    uint32_t GetLayer() const override;
    void UpdateTransformInfo() override;
    // Recomputes localAABB in the space of the transform; subclasses do.
    virtual void UpdateLocalAABB() {}
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    PPtr<Material> GetMaterial(int index) const override { return m_Materials[index]; }
    int GetSubsetIndex(int index) const override
    {
        return m_SubsetIndices.empty() ? index : static_cast<int>(m_SubsetIndices[index]);
    }
    // Adds or drops the scene node as ShouldBeInScene says.
    virtual void UpdateSceneRegistration();

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // The subclasses' own visibility switch (a line with fewer than two
    // points, a particle renderer without particles).
    void SetVisible(bool visible);
    bool ShouldBeInScene() const;
    bool IsVisibleInScene() const { return m_SceneHandle != -1 && m_IsVisibleInScene; }
    int GetSceneHandle() const { return m_SceneHandle; }
    // The scene tells a renderer whose node moved or went.
    void SetSceneHandle(int handle) { m_SceneHandle = handle; }
    void MarkBoundsChanged();
    void MarkTransformChanged();
    void SetInUpdateList(bool inList);
    bool IsInUpdateList() const { return m_UpdateListNode.IsInList(); }
    void RemoveFromScene();
    void RefreshSceneNode();
    // Registers and refreshes every renderer whose registration changed.
    static void UpdateAllRenderers();

    // New slots are null; subset indices follow.
    void SetMaterialCount(int count);
    // [Limit: index < material count]
    void SetMaterial(int index, PPtr<Material> material) { m_Materials[index] = material; }
    // [Limit: index < material count] Subset indices start as 0, 1, 2, ...
    void SetSubsetIndex(int index, int subset);
    void SyncSubsetIndices();
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    // The renderer's own copy of the material at index, made on first use;
    // the list grows to hold index.
    Material* InstantiateMaterialAt(int index, bool quiet);

    // The game object's transform; for a static batch its root, or the
    // shared identity transform when the root is gone or there is none.
    Transform* GetRenderingTransform() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }

    void SetLightmapTilingOffset(const Vector4f& value);
    // Stores a copy; ClearPropertyBlock drops it.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void ClearPropertyBlock();
    MaterialPropertyBlock& GetOrCreatePropertyBlock();

    bool GetUseLightProbes() const override { return m_UseLightProbes; }
    void SetUseLightProbes(bool value) { m_UseLightProbes = value; }
    PPtr<Transform> GetLightProbeAnchor() const { return m_LightProbeAnchor; }
    void SetLightProbeAnchor(PPtr<Transform> anchor) { m_LightProbeAnchor = anchor; }
    // The anchor's position, else the bounds centre; (0, 0, 0) for bounds
    // that are not finite.
    Vector3f GetLightProbeSamplePosition(const TransformInfo* info = nullptr);
    // The probe cell the last query ended in; -1 before the first. Any value
    // is only a starting point for the next walk.
    int GetLastLightProbeTetIndex() const { return m_LastLightProbeTetIndex; }
    void SetLastLightProbeTetIndex(int index) { m_LastLightProbeTetIndex = index; }

    // The animation that plays only while this renderer is seen; it sets
    // and clears the pointer itself.
    VisibilityCulledAnimation* GetCullingAnimation() const { return m_CullingAnimation; }
    void SetCullingAnimation(VisibilityCulledAnimation* animation) { m_CullingAnimation = animation; }

    // The LOD group that claimed this renderer; null for none.
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    // The renderer's scene node; null while it is not in the scene.
    SceneNode* GetSceneNode() const;

protected:
    ~Renderer() override;

private:
    int m_SceneHandle;
    ListNode<Renderer> m_UpdateListNode;
    std::vector<PPtr<Material>> m_Materials;
    std::vector<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    bool m_Enabled;
    bool m_Visible;
    bool m_UseLightProbes;
    PPtr<Transform> m_LightProbeAnchor;
    int m_LastLightProbeTetIndex;
    LODGroup* m_LODGroup = nullptr;
    VisibilityCulledAnimation* m_CullingAnimation = nullptr;
};

// The shared transform statically batched renderers without a root are
// drawn with; made once when graphics start, destroyed at clean-up.
void InitRendererIdentityTransform();
void CleanupRendererIdentityTransform();
Transform* GetRendererIdentityTransform();

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 1);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 1);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
}
