/*
 * Keeps a single navigation crowd matched to the scene's mesh and advances it frame by frame. A
 * mesh handed to SetNavMesh first detaches the agents of the old one, then initialises the crowd,
 * and only then sets up the height query, off-mesh states and avoidance sets, which all build on
 * that initialised crowd. UpdateNavMeshAgents steps the crowd and lets the owners read their
 * results back. Both directions rest on one rule: a slot's owner pointer is either null or a
 * NavMeshAgent.
 */
#include "Runtime/NavMesh/NavMeshCrowdManager.h"

#include "External/Detour/Include/DetourAlloc.h"
#include "External/Detour/Include/NavMeshTileSet.h"
#include "External/DetourCrowd/Include/NavAvoidanceSampler.h"
#include "External/DetourCrowd/Include/NavCrowd.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMeshAgent.h"

NavMeshCrowdManager* g_CrowdManager = nullptr;

namespace
{
const int kInitialAgentCapacity = 4;
// Multiplies the agent radius in the tile header, so a radius of 0.5 gives the crowd 5.
const float kAgentRadiusToCrowdRadius = 10.0f;
const int kPathSearchBudget = 100;
// Stretches the header's climb a little for the height query: 0.4 becomes 0.42.
const float kLiftPerClimb = 1.05f;

struct AvoidanceRings
{
    uint8_t divisions;
    uint8_t count;
    uint8_t depth;
};
// Sets 1 to 4, from coarse to fine.
const AvoidanceRings kAvoidanceRings[4] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};

// Looks at slot 0 only, so the radius, climb and flags found there stand for the whole tile set.
const NavMeshTileHeader* FirstTileHeader(const NavMeshTileSet& tileSet)
{
    const NavMeshTile* tile = tileSet.TileInSlot(0);
    return tile != nullptr ? tile->header : nullptr;
}
} // namespace

OrrexContext::OrrexContext()
{
    m_LogEnabled = true;
    m_TimerEnabled = true;
}

NavMeshCrowdManager::NavMeshCrowdManager() : m_Crowd(nullptr), m_HeightQuery(nullptr)
{
}

NavMeshCrowdManager::~NavMeshCrowdManager()
{
    // The crowd's path query may still point to the height query, so the crowd goes first.
    DestroyNavCrowd(m_Crowd);
    m_Crowd = nullptr;
    NavDelete(m_HeightQuery);
    m_HeightQuery = nullptr;
}

NavMeshPathQuery* NavMeshCrowdManager::GetQuery() const
{
    return m_Crowd != nullptr ? m_Crowd->GetQuery() : nullptr;
}

NavMeshTileSet* NavMeshCrowdManager::GetTileSet() const
{
    const NavMeshPathQuery* query = GetQuery();
    return query != nullptr ? const_cast<NavMeshTileSet*>(query->GetTileSet()) : nullptr;
}

void NavMeshCrowdManager::PurgeCrowd()
{
    if (m_Crowd == nullptr)
        return;
    for (int slot = 0; slot < m_Crowd->GetAgentCapacity(); ++slot)
    {
        const NavCrowdAgent* agent = m_Crowd->AgentAt(slot);
        if (agent == nullptr || !agent->active)
            continue;
        // An owned agent leaves through its own object so that it can let go of its handle. A slot
        // without an owner has nobody to tell and is retired directly.
        if (agent->settings.owner != nullptr)
            static_cast<NavMeshAgent*>(agent->settings.owner)->RemoveFromManager();
        else
            m_Crowd->RetireAgent(slot);
    }
    m_Crowd->Purge();
}

void NavMeshCrowdManager::ReleaseNavMesh(const NavMeshTileSet* tileSet)
{
    // Releasing a mesh the crowd does not run on must not disturb its agents. The null test
    // matters because GetTileSet may also return null, and two nulls would compare equal.
    if (m_Crowd != nullptr && tileSet != nullptr && GetTileSet() == tileSet)
        PurgeCrowd();
}

void NavMeshCrowdManager::SetNavMesh(NavMeshTileSet* tileSet, const HeightmapDataVector* heightmaps)
{
    // Runs before the header check, so handing over the tile set already in use detaches its
    // agents even when the function then returns early.
    ReleaseNavMesh(tileSet);
    if (tileSet == nullptr)
    {
        PurgeCrowd();
        return;
    }
    const NavMeshTileHeader* header = FirstTileHeader(*tileSet);
    if (tileSet->GetTileCount() == 0 || header == nullptr)
        return;

    if (m_Crowd == nullptr)
    {
        m_Crowd = CreateNavCrowd();
        if (m_Crowd == nullptr)
            return;
    }
    // Init purges too; agents of a crowd on another mesh are detached first.
    PurgeCrowd();
    if (!m_Crowd->Init(kInitialAgentCapacity, kAgentRadiusToCrowdRadius * header->agentRadius, tileSet, kPathSearchBudget))
        return;

    // Either source is enough: height maps passed along with the mesh, or the height mesh flag in
    // the first tile's header.
    const bool wantsHeights = (heightmaps != nullptr && !heightmaps->empty()) || (header->flags & kNavTileHeightMesh) != 0;
    if (wantsHeights)
    {
        // The object is kept from mesh to mesh and initialised again each time. If it cannot be
        // allocated, the path query is given null and works as it does without heights.
        if (m_HeightQuery == nullptr)
            m_HeightQuery = NavNew<HeightMeshQuery>();
        if (m_HeightQuery != nullptr)
            m_HeightQuery->Init(m_Crowd->GetQuery(), heightmaps, kLiftPerClimb * header->agentClimb);
        m_Crowd->GetQuery()->SetHeightQuery(m_HeightQuery);
    }
    else
    {
        // m_HeightQuery may still describe an earlier mesh here, so the path query is told to use
        // none.
        m_Crowd->GetQuery()->SetHeightQuery(nullptr);
    }

    ResetOffMeshConnections(*tileSet);
    FillAvoidanceSettings();
}

void NavMeshCrowdManager::ResetOffMeshConnections(NavMeshTileSet& tileSet)
{
    // Walks the capacity rather than the tile count, since used slots need not be contiguous;
    // empty ones are skipped.
    for (int slot = 0; slot < tileSet.GetTileCapacity(); ++slot)
    {
        NavMeshTile* tile = tileSet.TileInSlot(slot);
        if (tile == nullptr || tile->header == nullptr)
            continue;
        for (int i = 0; i < tile->header->polygonCount; ++i)
        {
            // A plain assignment replaces the whole state instead of adding a bit to it.
            if (tile->polygons[i].IsOffMesh())
                tile->polygons[i].OffMeshState() = kNavOffMeshActivated;
        }
    }
}

void NavMeshCrowdManager::FillAvoidanceSettings()
{
    // Set 0 is the template and stays unchanged. For i = 2 the loop writes set 3 with 7 divisions,
    // 2 rings and depth 3, and everything else as in set 0.
    const NavAvoidanceSettings base = *m_Crowd->GetAvoidanceSettings(0);
    for (int i = 0; i < 4; ++i)
    {
        NavAvoidanceSettings settings = base;
        settings.ringDivisions = kAvoidanceRings[i].divisions;
        settings.ringCount = kAvoidanceRings[i].count;
        settings.ringDepth = kAvoidanceRings[i].depth;
        m_Crowd->SetAvoidanceSettings(i + 1, settings);
    }
}

void NavMeshCrowdManager::UpdateLayerCost(unsigned layer, float cost)
{
    if (m_Crowd == nullptr || layer >= unsigned(kNavAreaCount))
        return;
    for (int slot = 0; slot < m_Crowd->GetAgentCapacity(); ++slot)
    {
        const NavCrowdAgent* agent = m_Crowd->AgentAt(slot);
        if (agent == nullptr || !agent->active)
            continue;
        NavAreaFilter* filter = m_Crowd->AgentFilter(agent);
        // Agents already at exactly this cost keep their corridors, which saves them a needless
        // replan.
        if (filter->GetAreaCost(int(layer)) == cost)
            continue;
        filter->SetAreaCost(int(layer), cost);
        m_Crowd->MarkCorridorStale(slot);
    }
}

void CreateNavMeshCrowdManager()
{
    // A repeated call keeps the existing manager, so pointers to it stay valid.
    if (g_CrowdManager != nullptr)
        return;
    g_CrowdManager = NavNew<NavMeshCrowdManager>();
}

void DestroyNavMeshCrowdManager()
{
    NavDelete(g_CrowdManager);
    g_CrowdManager = nullptr;
}

void UpdateNavMeshAgents()
{
    NavMeshCrowdManager* manager = GetNavMeshCrowdManagerPtr();
    if (manager == nullptr || manager->GetQuery() == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // A missing time manager counts as zero time too. Neither the crowd nor the owners are then
    // updated.
    if (dt == 0.0f)
        return;
    OrrexContext context;
    NavCrowd* crowd = manager->GetCrowd();
    // The whole crowd moves before the first owner reads back, so no owner sees a half-finished
    // step.
    crowd->Update(dt, &context);
    for (int slot = 0; slot < crowd->GetAgentCapacity(); ++slot)
    {
        const NavCrowdAgent* agent = crowd->AgentAt(slot);
        if (agent != nullptr && agent->active && agent->settings.owner != nullptr)
            static_cast<NavMeshAgent*>(agent->settings.owner)->UpdateFromCrowd(dt);
    }
}
