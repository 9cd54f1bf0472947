#pragma once
// Orrex::Scene (class 29, level manager slot 18): the registry of every
// renderer of the loaded level that should be drawn, one node per renderer
// addressed by its scene handle, and the visibility culling over it. Nodes,
// bounds and visibility bytes are parallel arrays, so the frustum pass reads
// only the bounds. While the registry is locked (scripts run inside a cull)
// additions are refused and removals wait. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/AnimationCulling.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class BaseRenderer;
class IntermediateRenderer;
class OcclusionPortal;
class Renderer;
struct OcclusionData;
struct OcclusionQuery;

// A list of transient renderers owns them (IntermediateRenderer.h).
typedef std::vector<IntermediateRenderer*> IntermediateRenderers;

struct SceneNode
{
    BaseRenderer* renderer; // null for a placeholder
    uint32_t layer;
    int32_t occlusionIndex;
    int32_t lodGroup;
    uint32_t lodMask; // 0: not LOD-controlled
    bool isIntermediate;
    bool needsWillRender;
    bool boundsDirty;
    bool disabled; // removed while locked; skipped until the removal runs
};

// Visibility bits of a node.
enum SceneVisibilityBits
{
    kVisibleCurrentFrame = 1,
    kVisiblePreviousFrame = 2,
    kBecameVisibleCalled = 4,
};

// Called for each node that passed; false drops a registered node.
typedef bool (*SceneCullCallback)(void* userData, const SceneNode& node, const AABB& bounds);

namespace Orrex
{
class Scene : public LevelGameManager
{
public:
    DECLARE_OBJECT_CLASS(Scene, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()

    Scene(MemLabelId label, ObjectCreationMode mode);

    // The new node's handle; -1 while the registry is locked.
    int AddRenderer(Renderer& renderer);
    int AddNode(BaseRenderer* renderer, uint32_t layer, const AABB& bounds);
    // The node's renderer; an invalid handle logs "Invalid SceneHandle" and
    // gives null. The last node moves into the freed slot.
    BaseRenderer* RemoveRenderer(int handle);
    // The removals asked for while locked, highest handle first.
    void ApplyPendingRemovals();
    // Queues the node for a bounds refresh before the next cull.
    void SetDirty(int handle);
    void SetRendererAABB(int handle, const AABB& bounds);
    void LockRendererList(bool lock) { m_LockCount += lock ? 1 : -1; }
    bool IsLocked() const { return m_LockCount != 0; }

    int GetNodeCount() const { return static_cast<int>(m_Nodes.size()); }
    SceneNode& GetNode(int handle) { return m_Nodes[handle]; }
    const AABB& GetBounds(int handle) const { return m_Bounds[handle]; }
    uint8_t GetVisibilityFlags(int handle) const { return m_VisibilityFlags[handle]; }

    // Every node that passes the parameters reaches the callback and is
    // marked visible; then the scene's intermediate renderers and those of
    // the extra list (a camera's own) that pass, without visibility bits;
    // then the became-visible notifications.
    void CullScene(CullingParameters& parameters, SceneCullCallback callback, void* userData,
                   const IntermediateRenderers* extra = nullptr);
    // The transient renderers drawn by every camera of this frame.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    // At the end of each frame.
    void ClearIntermediateRenderers();
    // Before each on-screen camera; bounds-culled animations no camera saw
    // since the last call are told they are invisible.
    void PrepareCameraRender();
    // Links an animation culled by its bounds; it unlinks itself.
    void AddAnimationToCull(AnimationCullingRecord& record);
    // Once a frame: became-invisible notifications, and the frame's bits
    // move to the previous frame's.
    void NotifyInvisible();
    void ClearVisibility();

    // Occlusion data (the kit's, Platform/occlusionkit): after the set-up
    // node i < GetStaticObjectCount() is object i of the data, and a static
    // node whose renderer goes stays as a placeholder.
    void InitializeOcclusion();
    void ReleaseOcclusionQuery();
    void CleanupOcclusion();
    // An index not below the data's portal count logs "Invalid portal index".
    void SetPortalOpen(int portal, bool open);
    bool HasOcclusionData() const { return m_PVSData != nullptr; }
    bool HasOcclusionQuery() const { return m_OcclusionQuery != nullptr; }
    // The data's object count; 0 without data.
    int GetStaticObjectCount() const;
    void SetQueryMode(uint32_t mode) { m_QueryMode = mode; }
    std::vector<PPtr<Renderer>>& GetPVSObjectsArray() { return m_PVSObjectsArray; }
    std::vector<PPtr<OcclusionPortal>>& GetPVSPortalsArray() { return m_PVSPortalsArray; }
    // Empty or refused bytes leave the scene without data.
    void LoadOcclusionData(const std::vector<uint8_t>& bytes);
    // The loaded data as stored; empty without data.
    void GetOcclusionDataBytes(std::vector<uint8_t>& bytes) const;
    void PostLoad(int mode) override;

protected:
    ~Scene() override;

private:
    // The visible static nodes of the query, then the dynamic nodes that pass
    // the occlusion buffer; the buffer stays in the parameters.
    void CullWithOcclusion(CullingParameters& parameters, int32_t* candidates, int& candidateCount);
    void CullNode(int index, const CullingParameters& parameters, SceneCullCallback callback, void* userData);
    void SwapNodes(int a, int b);
    void RecalculateDirtyBounds();
    void CullRenderers(CullingParameters& parameters, SceneCullCallback callback, void* userData);
    static void CullIntermediateRenderers(const IntermediateRenderers& list, const CullingParameters& parameters,
                                          SceneCullCallback callback, void* userData);
    void NotifyVisible();
    void CullAnimations(const CullingParameters& parameters);

    dynamic_array<int32_t> m_PendingRemovals;
    List<AnimationCullingRecord> m_AnimationsToCull;
    IntermediateRenderers m_IntermediateRenderers;
    std::vector<PPtr<Renderer>> m_PVSObjectsArray;
    std::vector<PPtr<OcclusionPortal>> m_PVSPortalsArray;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_VisibilityFlags;
    dynamic_array<int32_t> m_DirtyNodes;
    OcclusionQuery* m_OcclusionQuery;
    std::vector<uint32_t> m_PortalStates; // bit k of word k / 32: portal k open
    OcclusionData* m_PVSData;
    uint32_t m_QueryMode;
    int32_t m_LockCount;
    bool m_NeedsOcclusionInit;
};

// Null while no level with a scene is loaded.
Scene* GetScenePtr();

template<class TransferFunction>
void Scene::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    std::vector<uint8_t> bytes;
    if (!transfer.IsReading())
        GetOcclusionDataBytes(bytes);
    transfer.Transfer(bytes, "m_PVSData");
    transfer.Align();
    if (transfer.IsReading())
        LoadOcclusionData(bytes);
    transfer.Transfer(m_QueryMode, "m_QueryMode");
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}
} // namespace Orrex

// Layer, distance, LOD and liveness tests of one node.
bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters);
bool IsLayerDistanceCulled(uint32_t layer, const AABB& bounds, const CullingParameters& parameters);
// Against the cull's occlusion buffer when it has one, else the planes.
bool IsVisibleAABB(const CullingParameters& parameters, const AABB& bounds);
// Frees the cull's occlusion buffer; null afterwards.
void ReleaseOcclusionBuffer(CullingParameters& parameters);
