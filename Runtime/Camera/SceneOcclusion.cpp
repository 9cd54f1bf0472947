// The scene's occlusion data: loading through our occlusion kit, the set-up
// that lines the nodes up with the data's objects, the portal table and the
// per-camera query.

#include "Runtime/Camera/Scene.h"

#include "Platform/occlusionkit/OcclusionKit.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <utility>

namespace
{
const char* const kSceneOcclusionSourceFile = "Runtime/Camera/SceneOcclusion";

// The object in memory, without loading it.
template<class T>
T* FindInMemory(const PPtr<T>& reference)
{
    return DynamicObjectCast<T>(FindLiveObjectByInstanceID(reference.GetInstanceID()));
}

// Needs a camera already set by OcclusionInitCamera, since the plane count is written only when
// there are extra planes. The frustum itself travels in the world-to-clip matrix, so only planes
// after the first kPlaneFrustumNum are copied, up to kOcclusionMaxExtraPlanes.
void SetupOcclusionCamera(const CullingParameters& parameters, OcclusionCamera& camera)
{
    if (parameters.cullingPlaneCount > kPlaneFrustumNum)
    {
        camera.extraPlaneCount = std::min(parameters.cullingPlaneCount - kPlaneFrustumNum, kOcclusionMaxExtraPlanes);
        for (int i = 0; i < camera.extraPlaneCount; ++i)
        {
            const Plane& plane = parameters.cullingPlanes[kPlaneFrustumNum + i];
            camera.extraPlanes[i][0] = plane.normal.x;
            camera.extraPlanes[i][1] = plane.normal.y;
            camera.extraPlanes[i][2] = plane.normal.z;
            camera.extraPlanes[i][3] = plane.distance;
        }
    }
    std::copy(parameters.worldToClipMatrix.GetPtr(), parameters.worldToClipMatrix.GetPtr() + 16, camera.worldToClip);
    camera.position[0] = parameters.layerCullPosition.x;
    camera.position[1] = parameters.layerCullPosition.y;
    camera.position[2] = parameters.layerCullPosition.z;
}
} // namespace

namespace Orrex
{
// Only the data is loaded here; the query and the node order come from InitializeOcclusion. Until
// that runs, HasOcclusionData is true while HasOcclusionQuery is false.
void Scene::LoadOcclusionData(const std::vector<uint8_t>& bytes)
{
    CleanupOcclusion();
    // Refused bytes are no error: the level culls by frustum alone.
    if (!bytes.empty())
        m_PVSData = OcclusionLoadData(bytes.data(), bytes.size());
}

void Scene::GetOcclusionDataBytes(std::vector<uint8_t>& bytes) const
{
    bytes.clear();
    if (m_PVSData != nullptr)
    {
        const uint8_t* stored = OcclusionGetDataBytes(*m_PVSData);
        bytes.assign(stored, stored + OcclusionGetDataSize(*m_PVSData));
    }
}

int Scene::GetStaticObjectCount() const
{
    return m_PVSData != nullptr ? static_cast<int>(OcclusionGetObjectCount(*m_PVSData)) : 0;
}

// The query goes first because it was created from the data and has the portal table attached.
// Node indices and placeholders are not touched here; ReleaseOcclusionQuery resets those.
void Scene::CleanupOcclusion()
{
    OcclusionDestroyQuery(m_OcclusionQuery);
    m_OcclusionQuery = nullptr;
    std::vector<uint32_t>().swap(m_PortalStates);
    OcclusionFreeData(m_PVSData);
    m_PVSData = nullptr;
}

// Undoes the set-up but keeps the data, so that InitializeOcclusion can run again from a plain
// registry.
void Scene::ReleaseOcclusionQuery()
{
    OcclusionDestroyQuery(m_OcclusionQuery);
    m_OcclusionQuery = nullptr;
    std::vector<uint32_t>().swap(m_PortalStates);
    // A portal keeps no index into a table that is gone; the next set-up
    // gives it one again.
    for (const PPtr<OcclusionPortal>& reference : m_PVSPortalsArray)
        if (OcclusionPortal* portal = FindInMemory(reference))
            portal->SetPortalIndex(-1);
    for (SceneNode& node : m_Nodes)
        node.occlusionIndex = -1;
    // Without the data a placeholder's removal takes the ordinary path.
    OcclusionData* data = std::exchange(m_PVSData, nullptr);
    // A removal moves the last node into slot i, so i advances only when nothing was removed: with
    // a placeholder at 1 of five nodes, node 4 lands in 1 and is checked next. The registry must
    // be unlocked, as a postponed removal would leave the loop stuck on the same slot.
    for (int i = 0; i < static_cast<int>(m_Nodes.size());)
    {
        if (m_Nodes[i].renderer == nullptr && !m_Nodes[i].isIntermediate)
            RemoveRenderer(i);
        else
            ++i;
    }
    m_PVSData = data;
}

// The three parallel arrays must move together, and each registered renderer has to learn its new
// handle, or later calls through it would reach another node. Queued dirty handles are not
// adjusted here.
void Scene::SwapNodes(int a, int b)
{
    std::swap(m_Nodes[a], m_Nodes[b]);
    std::swap(m_Bounds[a], m_Bounds[b]);
    std::swap(m_VisibilityFlags[a], m_VisibilityFlags[b]);
    for (int handle : {a, b})
        if (m_Nodes[handle].renderer != nullptr && !m_Nodes[handle].isIntermediate)
            static_cast<Renderer*>(m_Nodes[handle].renderer)->SetSceneHandle(handle);
}

// Reorders the registry so that node i stands for object i of the data. It must run unlocked,
// because a refused AddNode would give no usable handle for a placeholder.
void Scene::InitializeOcclusion()
{
    // The dirty queue stores handles, so it is emptied before the swaps below change which node a
    // handle means.
    RecalculateDirtyBounds();
    ReleaseOcclusionQuery();
    if (m_PVSData == nullptr)
        return;

    const uint32_t objectCount = OcclusionGetObjectCount(*m_PVSData);
    for (uint32_t i = 0; i < objectCount; ++i)
    {
        const uint32_t user = OcclusionGetObjectUserIndex(*m_PVSData, i);
        int handle = -1;
        // An index outside the array, a renderer not in memory and one without a valid handle all
        // end the same way: the object gets a placeholder.
        if (user < m_PVSObjectsArray.size())
        {
            Renderer* renderer = FindInMemory(m_PVSObjectsArray[user]);
            const int candidate = renderer != nullptr ? renderer->GetSceneHandle() : -1;
            // A renderer named by two objects belongs to the first.
            if (candidate >= 0 && candidate < GetNodeCount() && m_Nodes[candidate].occlusionIndex == -1)
                handle = candidate;
        }
        // Every object gets a node, so that nodes 0..count-1 are exactly the
        // data's objects and no dynamic node is taken for a static one.
        if (handle == -1)
            handle = AddNode(nullptr, 0, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
        m_Nodes[handle].occlusionIndex = static_cast<int32_t>(i);
    }
    // The targets are a permutation of 0..count-1: follow each cycle.
    for (int i = 0; i < GetNodeCount(); ++i)
        for (int target = m_Nodes[i].occlusionIndex; target != -1 && target != i; target = m_Nodes[i].occlusionIndex)
            SwapNodes(i, target);

    m_OcclusionQuery = OcclusionCreateQuery(*m_PVSData);
    const uint32_t portalCount = OcclusionGetPortalCount(*m_PVSData);
    if (m_OcclusionQuery == nullptr || portalCount == 0 || m_PVSPortalsArray.empty())
        return;
    // The table size is in bytes, hence the division by 4 for 32-bit words. SetPortalOpen changes
    // only these words, so the vector must not be reallocated while the query has it attached.
    m_PortalStates.assign(OcclusionGetPortalTableSize(*m_PVSData) / 4, 0u);
    OcclusionAttachPortalTable(*m_OcclusionQuery, m_PortalStates.data());
    for (uint32_t k = 0; k < portalCount; ++k)
    {
        const uint32_t objects = static_cast<uint32_t>(m_PVSObjectsArray.size());
        // Portal user indices continue after the objects. With 10 objects, 12 means slot 2, while
        // 3 wraps round to 4294967289 and is caught by the range check below.
        const uint32_t slot = OcclusionGetPortalUserIndex(*m_PVSData, k) - objects;
        if (slot >= m_PVSPortalsArray.size())
            continue;
        OcclusionPortal* portal = FindInMemory(m_PVSPortalsArray[slot]);
        if (portal == nullptr)
            continue;
        portal->SetPortalIndex(static_cast<int>(k));
        SetPortalOpen(static_cast<int>(k), portal->IsOpen());
    }
}

void Scene::SetPortalOpen(int portal, bool open)
{
    // Without a query there is nothing to update; the next InitializeOcclusion reads the state
    // from the portal's IsOpen. A query also implies data, so the data can be dereferenced below.
    if (m_OcclusionQuery == nullptr)
        return;
    if (portal < 0 || static_cast<uint32_t>(portal) >= OcclusionGetPortalCount(*m_PVSData))
    {
        LogMessageString("Invalid portal index", 0, kSceneOcclusionSourceFile, __LINE__, kErrorMode);
        return;
    }
    // Without a table (no portal components) every portal stays open.
    if (m_PortalStates.empty())
        return;
    // Portal 37, for example, is bit 5 of word 1.
    const uint32_t bit = 1u << (portal % 32);
    if (open)
        m_PortalStates[portal / 32] |= bit;
    else
        m_PortalStates[portal / 32] &= ~bit;
}

// Needs a live query, room for one candidate per node, and parameters that hold no buffer yet,
// since the pointer is overwritten. Static and dynamic indices do not overlap, so the candidates
// cannot outnumber the nodes.
void Scene::CullWithOcclusion(CullingParameters& parameters, int32_t* candidates, int& candidateCount)
{
    const int nodeCount = GetNodeCount();
    const int staticCount = std::min(GetStaticObjectCount(), nodeCount);
    dynamic_array<uint32_t> visible(kMemPVSTemp);
    visible.resize_uninitialized(nodeCount);
    OcclusionResultList results;
    OcclusionInitResultList(results, visible.data(), static_cast<uint32_t>(staticCount));
    OcclusionCamera camera;
    OcclusionInitCamera(camera);
    SetupOcclusionCamera(parameters, camera);

    void* buffer = ORREX_MALLOC_ALIGNED(kMemPVSTemp, kOcclusionBufferSize, kOcclusionBufferAlignment);
    OcclusionSetupBuffer(buffer);
    OcclusionAttachBuffer(*m_OcclusionQuery, buffer);
    // The buffer outlives the query run because IsVisibleAABB tests the dynamic nodes against it.
    // The caller must later free it with ReleaseOcclusionBuffer.
    parameters.occlusionBuffer = buffer;
    OcclusionRunQuery(*m_OcclusionQuery, m_QueryMode, results, camera);
    OcclusionDetachBuffer(*m_OcclusionQuery);

    // When the query reports that no frustum test is needed, its results are taken as they are;
    // otherwise each static box is still tested against the culling planes.
    const bool inFrustum = OcclusionQueryNeedsNoFrustumTest(*m_OcclusionQuery);
    candidateCount = 0;
    for (uint32_t r = 0; r < results.count; ++r)
    {
        const int index = static_cast<int>(visible[r]);
        if (index >= staticCount)
            continue;
        const AABB& bounds = m_Bounds[index];
        if (inFrustum || IntersectAABBPlaneBounds(bounds, parameters.cullingPlanes, parameters.cullingPlaneCount))
            candidates[candidateCount++] = index;
    }
    // This has to follow the query run, which works with the buffer these tests read.
    for (int i = staticCount; i < nodeCount; ++i)
        if (IsVisibleAABB(parameters, m_Bounds[i]))
            candidates[candidateCount++] = i;
}
} // namespace Orrex

bool IsVisibleAABB(const CullingParameters& parameters, const AABB& bounds)
{
    if (parameters.occlusionBuffer == nullptr)
        return IntersectAABBPlaneBounds(bounds, parameters.cullingPlanes, parameters.cullingPlaneCount);
    // The kit takes corners rather than centre and extent: centre 5 and extent 2 on an axis become
    // 3 and 7.
    const Vector3f lo = bounds.m_Center - bounds.m_Extent;
    const Vector3f hi = bounds.m_Center + bounds.m_Extent;
    const float boxMin[3] = {lo.x, lo.y, lo.z};
    const float boxMax[3] = {hi.x, hi.y, hi.z};
    return OcclusionIsBoxVisible(parameters.occlusionBuffer, boxMin, boxMax);
}

void ReleaseOcclusionBuffer(CullingParameters& parameters)
{
    if (parameters.occlusionBuffer != nullptr)
        ORREX_FREE(kMemPVSTemp, parameters.occlusionBuffer);
    // The null makes a second call harmless and sends IsVisibleAABB back to the plane test.
    parameters.occlusionBuffer = nullptr;
}
