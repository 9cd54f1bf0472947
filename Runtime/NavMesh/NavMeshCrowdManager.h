#pragma once
// The one crowd that moves every navigation agent of the current scene, and
// the height query its path query places agents with. Rebuilt whenever the
// scene's navigation mesh is handed over; stepped once per frame by
// UpdateNavMeshAgents. Main thread only.

#include "External/Detour/Include/NavMeshInterfaces.h"

#include <vector>

class NavCrowd;
struct HeightmapData;
class NavMeshPathQuery;
class NavMeshTileSet;
class HeightMeshQuery;

// The context the crowd update brackets its phases with: every hook does
// nothing.
class OrrexContext : public dtContext
{
public:
    OrrexContext();
    void DoResetLog(int) override {}
    void DoLog(int) override {}
    void DoResetTimers(int) override {}
    void DoStartTimer(int) override {}
    void DoStopTimer(int) override {}
    int DoGetAccumulatedTime() override { return -1; }
};

class NavMeshCrowdManager
{
public:
    NavMeshCrowdManager();
    ~NavMeshCrowdManager();
    NavMeshCrowdManager(const NavMeshCrowdManager&) = delete;
    NavMeshCrowdManager& operator=(const NavMeshCrowdManager&) = delete;

    // Rebuilds the crowd on the tile set; null empties it. A tile set whose
    // tile 0 has no header leaves the crowd as it is.
    void SetNavMesh(NavMeshTileSet* tileSet, const std::vector<HeightmapData>* heightmaps);
    // When the crowd runs on this tile set: detaches every agent and purges it.
    void ReleaseNavMesh(const NavMeshTileSet* tileSet);
    // Pushes a layer's new cost into every agent filter that differs and
    // marks those agents' paths stale.
    void UpdateLayerCost(unsigned layer, float cost);

    NavCrowd* GetCrowd() const { return m_Crowd; }
    // Null without a crowd: the scene then has no mesh for agents.
    NavMeshPathQuery* GetQuery() const;
    NavMeshTileSet* GetTileSet() const;
    const HeightMeshQuery* GetHeightQuery() const { return m_HeightQuery; }

private:
    // Purges the crowd after detaching every active slot, so no agent keeps
    // a handle into it.
    void PurgeCrowd();
    void ResetOffMeshConnections(NavMeshTileSet& tileSet);
    void FillAvoidanceSettings();

    NavCrowd* m_Crowd;
    HeightMeshQuery* m_HeightQuery;
};

// The singleton: null before NavMeshSettings' class initialisation and after
// its clean-up. Inline: every agent getter reads it.
extern NavMeshCrowdManager* g_CrowdManager;
inline NavMeshCrowdManager* GetNavMeshCrowdManagerPtr()
{
    return g_CrowdManager;
}
void CreateNavMeshCrowdManager();
void DestroyNavMeshCrowdManager();

// The frame's navigation step: one crowd update of the frame's delta time,
// then each agent reads its slot back. Nothing at all when time is paused.
void UpdateNavMeshAgents();
