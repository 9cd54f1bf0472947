/*
 * Stores a level's renderers in parallel arrays of nodes, bounds and visibility flags, and culls
 * them for a camera. A handle is an index into all of them: adding appends, and removing moves the
 * last node into the gap and tells its renderer the new handle. CullScene renews stale bounds,
 * passes visible nodes to a callback and notifies those newly seen. NotifyInvisible then shifts
 * the flags by one frame and notifies those no longer seen. PrepareCameraRender switches off
 * animations that no cull has marked since its last run. While the list is locked, removals are
 * only queued.
 */
#include "Runtime/Camera/Scene.h"

#include "Runtime/Camera/LODSelectionManager.h"

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/OcclusionPortal.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const kSceneSourceFile = "Runtime/Camera/Scene";
} // namespace

using Orrex::Scene;
IMPLEMENT_CLASS(Scene)

namespace Orrex
{
IMPLEMENT_OBJECT_SERIALIZE(Scene)

Scene::Scene(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_OcclusionQuery(nullptr), m_PVSData(nullptr), m_QueryMode(1), m_LockCount(0),
      m_NeedsOcclusionInit(false)
{
}

// Renderers that outlive the scene get handle -1, so they do not use an old index in a scene
// created later.
Scene::~Scene()
{
    ClearIntermediateRenderers();
    CleanupOcclusion();
    bool renderersLeft = false;
    while (!m_Nodes.empty())
    {
        BaseRenderer* renderer = m_Nodes.back().renderer;
        // Only a node that is not intermediate holds a Renderer, so this test must come before the
        // cast.
        if (renderer != nullptr && !m_Nodes.back().isIntermediate)
        {
            static_cast<Renderer*>(renderer)->SetSceneHandle(-1);
            renderersLeft = true;
        }
        m_Nodes.pop_back();
    }
    if (renderersLeft)
        LogMessageString("Scene is being destroyed while there are hidden renderers that are using it. This is likely "
                         "an editor script creating objects with hideFlags and leaving them enabled.",
                         0, kSceneSourceFile, __LINE__, kErrorMode);
}

// While the list is locked the answer is -1, the same value a renderer keeps when it has no node.
int Scene::AddRenderer(Renderer& renderer)
{
    if (m_LockCount != 0)
        return -1;
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    return AddNode(&renderer, renderer.GetLayer(), bounds);
}

// The three arrays must grow together, since one handle indexes them all. The zeroed node starts
// with no LOD mask, clean bounds and not disabled.
int Scene::AddNode(BaseRenderer* renderer, uint32_t layer, const AABB& bounds)
{
    SceneNode node = {};
    node.renderer = renderer;
    node.layer = layer;
    node.occlusionIndex = -1;
    const int handle = static_cast<int>(m_Nodes.size());
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_VisibilityFlags.push_back(0);
    return handle;
}

// Handles one of three cases: a locked list queues the removal, a static node is emptied in place,
// and any other node is replaced by the last one. With five nodes, removing handle 2 moves node 4
// into slot 2, and its renderer is told handle 2.
BaseRenderer* Scene::RemoveRenderer(int handle)
{
    if (handle < 0 || handle >= static_cast<int>(m_Nodes.size()))
    {
        LogMessageString("Invalid SceneHandle", 0, kSceneSourceFile, __LINE__, kErrorMode);
        return nullptr;
    }
    BaseRenderer* renderer = m_Nodes[handle].renderer;
    if (m_LockCount != 0)
    {
        m_PendingRemovals.push_back(handle);
        // Until the queued removal is carried out the node keeps its renderer pointer, so this
        // flag is what keeps culling and NotifyVisible away from it.
        m_Nodes[handle].disabled = true;
        return renderer;
    }
    if (handle < GetStaticObjectCount())
    {
        // Static handles keep the occlusion data's order.
        SceneNode& node = m_Nodes[handle];
        node.renderer = nullptr;
        node.boundsDirty = false;
        node.disabled = false;
        m_VisibilityFlags[handle] = 0;
        return renderer;
    }
    const int last = static_cast<int>(m_Nodes.size()) - 1;
    if (handle != last && m_Nodes[last].renderer != nullptr)
    {
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        // Any nonzero history becomes visible this frame, so a renderer that was seen before the
        // move still gets its invisible callback once it is no longer seen.
        m_VisibilityFlags[handle] = m_VisibilityFlags[last] != 0 ? kVisibleCurrentFrame : 0;
        // The dirty list still holds the old handle, which is now out of range or belongs to
        // another node, so the new one is queued as well.
        if (m_Nodes[handle].boundsDirty)
            m_DirtyNodes.push_back(handle);
        if (!m_Nodes[handle].isIntermediate)
            static_cast<Renderer*>(m_Nodes[handle].renderer)->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_VisibilityFlags.pop_back();
    return renderer;
}

void Scene::ApplyPendingRemovals()
{
    if (m_PendingRemovals.empty())
        return;
    // Highest first: a node moved into a freed slot is never one still waiting.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    // Swapped out before the loop, because RemoveRenderer appends to m_PendingRemovals while the
    // list is locked.
    dynamic_array<int32_t> pending;
    pending.swap(m_PendingRemovals);
    // With five nodes and handles 1 and 4 waiting, 4 is popped and then node 3 moves into slot 1.
    // In rising order node 4 would move into slot 1 and handle 4 would be out of range.
    for (size_t i = pending.size(); i-- > 0;)
        RemoveRenderer(pending[i]);
}

void Scene::SetDirty(int handle)
{
    SceneNode& node = m_Nodes[handle];
    if (node.boundsDirty)
        return;
    node.boundsDirty = true;
    m_DirtyNodes.push_back(handle);
}

// The handle may still be in the dirty list; with the flag cleared, RecalculateDirtyBounds skips
// it.
void Scene::SetRendererAABB(int handle, const AABB& bounds)
{
    m_Bounds[handle] = bounds;
    m_Nodes[handle].boundsDirty = false;
}

void Scene::RecalculateDirtyBounds()
{
    for (int32_t handle : m_DirtyNodes)
    {
        // Handles queued before a removal can point past the end by now.
        if (handle >= static_cast<int>(m_Nodes.size()))
            continue;
        SceneNode& node = m_Nodes[handle];
        if (!node.boundsDirty || node.renderer == nullptr)
            continue;
        node.renderer->GetWorldAABB(m_Bounds[handle]);
        node.boundsDirty = false;
    }
    m_DirtyNodes.clear();
}

// The LOD masks are computed first because IsNodeVisible reads them. The occlusion buffer is
// released only after the animations have been tested against it, and visibility callbacks come
// last, when no cull loop is running over the nodes.
void Scene::CullScene(CullingParameters& parameters, SceneCullCallback callback, void* userData,
                      const IntermediateRenderers* extra)
{
    LODSelectionManager* lods = GetLODSelectionManagerPtr();
    parameters.lodMasks = lods != nullptr ? lods->ComputeLODMasks(parameters) : nullptr;
    CullRenderers(parameters, callback, userData);
    CullAnimations(parameters);
    CullIntermediateRenderers(m_IntermediateRenderers, parameters, callback, userData);
    if (extra != nullptr)
        CullIntermediateRenderers(*extra, parameters, callback, userData);
    parameters.lodMasks = nullptr;
    ReleaseOcclusionBuffer(parameters);
    NotifyVisible();
}

void Scene::CullRenderers(CullingParameters& parameters, SceneCullCallback callback, void* userData)
{
    // Both paths below test stored bounds, so stale ones must be renewed first.
    RecalculateDirtyBounds();
    const int count = static_cast<int>(m_Nodes.size());
    if (m_OcclusionQuery != nullptr && parameters.useOcclusionCulling)
    {
        dynamic_array<int32_t> candidates(kMemPVSTemp);
        // Sized for the case where every node is a candidate.
        candidates.resize_uninitialized(count);
        int candidateCount = 0;
        CullWithOcclusion(parameters, candidates.data(), candidateCount);
        for (int c = 0; c < candidateCount; ++c)
            CullNode(candidates[c], parameters, callback, userData);
        return;
    }
    for (int i = 0; i < count; ++i)
        if (IntersectAABBPlaneBounds(m_Bounds[i], parameters.cullingPlanes, parameters.cullingPlaneCount))
            CullNode(i, parameters, callback, userData);
}

// Applies the layer, LOD and distance tests; the plane test is not made here. A node counts as
// visible only if the callback accepts it too. The flag is added with OR so that the previous
// frame's bit survives, which tells a renderer seen again from one newly seen.
void Scene::CullNode(int index, const CullingParameters& parameters, SceneCullCallback callback, void* userData)
{
    const AABB& bounds = m_Bounds[index];
    const SceneNode& node = m_Nodes[index];
    if (IsNodeVisible(node, bounds, parameters) && callback(userData, node, bounds))
        m_VisibilityFlags[index] |= kVisibleCurrentFrame;
}

// These renderers have no entry in the flag array, so they get no visibility callbacks from here,
// and their bounds are asked for at each cull.
void Scene::CullIntermediateRenderers(const IntermediateRenderers& list, const CullingParameters& parameters,
                                      SceneCullCallback callback, void* userData)
{
    for (IntermediateRenderer* renderer : list)
    {
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        if (!IsVisibleAABB(parameters, bounds))
            continue;
        if (IsNodeVisible(renderer->GetNode(), bounds, parameters))
            callback(userData, renderer->GetNode(), bounds);
    }
}

void Scene::ClearIntermediateRenderers()
{
    ::ClearIntermediateRenderers(m_IntermediateRenderers);
}

void Scene::NotifyVisible()
{
    // Only a node that has just become visible holds exactly
    // kVisibleCurrentFrame; memchr finds those without a branch per node. A
    // callback may add nodes, so the flags are read afresh after each.
    LockRendererList(true);
    for (size_t i = 0; i < m_VisibilityFlags.size(); ++i)
    {
        const uint8_t* flags = m_VisibilityFlags.data();
        const void* found = std::memchr(flags + i, kVisibleCurrentFrame, m_VisibilityFlags.size() - i);
        if (found == nullptr)
            break;
        i = static_cast<size_t>(static_cast<const uint8_t*>(found) - flags);
        // A node removed by an earlier callback waits, disabled, and its
        // renderer may be gone already.
        if (m_Nodes[i].disabled)
            continue;
        m_Nodes[i].renderer->RendererBecameVisible();
        // The value is no longer exactly kVisibleCurrentFrame, so a second camera's cull in the
        // same frame does not notify this renderer again.
        m_VisibilityFlags[i] |= kBecameVisibleCalled;
    }
    LockRendererList(false);
}

// Ends a frame for the flags. A node seen this frame goes to kVisiblePreviousFrame; if the next
// frame's culls see it again, both bits are set and it only shifts. If they do not, it holds
// exactly kVisiblePreviousFrame, gets the callback and drops to 0.
void Scene::NotifyInvisible()
{
    size_t i = 0;
    while (i < m_VisibilityFlags.size())
    {
        // Up to the next node that was visible last frame and is not now,
        // the flags only shift, in one plain loop.
        uint8_t* flags = m_VisibilityFlags.data();
        const size_t count = m_VisibilityFlags.size();
        const void* found = std::memchr(flags + i, kVisiblePreviousFrame, count - i);
        const size_t end = found != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(found) - flags) : count;
        for (; i < end; ++i)
            flags[i] = static_cast<uint8_t>((flags[i] & kVisibleCurrentFrame) != 0 ? kVisiblePreviousFrame : 0);
        if (i == count)
            break;
        if (m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->RendererBecameInvisible();
        // The callback may have removed nodes from under i (a script
        // disabling a renderer); what is left is read afresh.
        if (i < m_VisibilityFlags.size())
            m_VisibilityFlags[i] = (m_VisibilityFlags[i] & kVisibleCurrentFrame) != 0 ? kVisiblePreviousFrame : 0;
        ++i;
    }
}

// No callbacks are sent, so a renderer that was visible is notified as newly visible if the next
// cull sees it.
void Scene::ClearVisibility()
{
    for (uint8_t& flags : m_VisibilityFlags)
        flags = 0;
}

void Scene::PrepareCameraRender()
{
    if (m_NeedsOcclusionInit)
    {
        // Occlusion set-up is put off from PostLoad to the first camera render after it, and the
        // flag makes it run once for each load.
        m_NeedsOcclusionInit = false;
        InitializeOcclusion();
    }
    // An animation told it is invisible may unlink itself: the next record
    // is read first.
    for (auto it = m_AnimationsToCull.begin(); it != m_AnimationsToCull.end();)
    {
        AnimationCullingRecord& record = *it->GetData();
        ++it;
        if (record.visible == 0)
            record.animation->SetVisible(false);
        // Reset for the next round: a cull has to set it again before the next call here, or the
        // animation is told that it is invisible.
        record.visible = 0;
    }
}

void Scene::PostLoad(int mode)
{
    Super::PostLoad(mode);
    m_NeedsOcclusionInit = true;
}

// Starts unmarked, so an animation that no cull sees before the next PrepareCameraRender is
// switched off there.
void Scene::AddAnimationToCull(AnimationCullingRecord& record)
{
    record.visible = 0;
    m_AnimationsToCull.push_back(record.node);
}

void Scene::CullAnimations(const CullingParameters& parameters)
{
    for (auto it = m_AnimationsToCull.begin(); it != m_AnimationsToCull.end();)
    {
        AnimationCullingRecord& record = *it->GetData();
        ++it;
        const uint32_t layer = record.animation->GetCullingLayer();
        // An animation already marked by an earlier cull is skipped, so it is switched on at most
        // once between two calls of PrepareCameraRender. The mask keeps the shift below 32: layer
        // 33 would test bit 1.
        if (record.visible != 0 || (parameters.cullingMask & (1u << (layer & 31))) == 0)
            continue;
        const AABB bounds = record.animation->GetWorldCullingBounds();
        if (IntersectAABBPlaneBounds(bounds, parameters.cullingPlanes, parameters.cullingPlaneCount) &&
            (parameters.occlusionBuffer == nullptr || IsVisibleAABB(parameters, bounds)) &&
            !IsLayerDistanceCulled(layer, bounds, parameters))
        {
            record.visible = 1;
            record.animation->SetVisible(true);
        }
    }
}

// Looked up in the manager table on each call, so a change of scene is picked up. Callers must
// test the result for null.
Scene* GetScenePtr()
{
    return DynamicObjectCast<Scene>(GetManagerPtrFromTable(kSceneIndex));
}
} // namespace Orrex

// True means hidden by the layer's own distance limit, which comes on top of the camera's culling
// planes.
bool IsLayerDistanceCulled(uint32_t layer, const AABB& bounds, const CullingParameters& parameters)
{
    const float distance = parameters.layerFarCullDistances[layer & 31];
    switch (parameters.layerCullMode)
    {
    case kLayerCullPlanar:
    {
        // A copy of plane 5 keeps its direction and takes the layer's distance, so the camera's
        // own planes stay as they are. The box is culled only when it fails the test against that
        // plane.
        Plane farPlane = parameters.cullingPlanes[5];
        farPlane.distance = distance;
        return !IntersectAABBPlaneBounds(bounds, &farPlane, 1);
    }
    case kLayerCullSpherical:
        if (distance == 0.0f)
            return false;
        // Measured to the centre of the box, whatever its size, and squared to avoid a root. With
        // a limit of 50, a centre 60 away gives 3600 > 2500 and is culled.
        return SqrMagnitude(bounds.m_Center - parameters.layerCullPosition) > distance * distance;
    default:
        return false;
    }
}

// The bounds are used only for the layer distance; testing them against the planes is up to the
// caller.
bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters)
{
    if ((parameters.cullingMask & (1u << (node.layer & 31))) == 0)
        return false;
    if (node.renderer == nullptr || node.disabled)
        return false;
    // A mask of 0 means no LOD limit. Otherwise the node needs a bit in common with its group's
    // mask: node mask 2 against group mask 1 is hidden. With no masks at all, every node that has
    // a LOD mask is hidden.
    if (node.lodMask != 0 && (parameters.lodMasks == nullptr || (node.lodMask & parameters.lodMasks[node.lodGroup]) == 0))
        return false;
    return !IsLayerDistanceCulled(node.layer, bounds, parameters);
}
