#pragma once
// The crowd: every active agent over one tile set, moved once per update.
// Paths are planned through a shared queue of sliced searches, followed
// through corridors, steered toward the next corners, separated, avoided and
// integrated with an acceleration limit; overlaps are pushed apart and
// off-mesh connections are crossed. All storage is in flat arrays indexed by
// slot, taken through NavAlloc. Main thread only; nothing locks.

#include "External/Detour/Include/NavMeshPathQuery.h"
#include "External/Detour/Include/NavMeshStatus.h"
#include "External/DetourCrowd/Include/NavAgentBoundary.h"
#include "External/DetourCrowd/Include/NavAgentCorridor.h"
#include "External/DetourCrowd/Include/NavAvoidanceSampler.h"
#include "External/DetourCrowd/Include/NavPathRequestQueue.h"

#include <cstdint>

class NavMeshTileSet;
class NavProximityGrid;
class dtContext;

// Update flags of an agent.
const uint8_t kNavCrowdAnticipateTurns = 0x01;
const uint8_t kNavCrowdAvoidance = 0x02;
const uint8_t kNavCrowdSeparation = 0x04;
const uint8_t kNavCrowdVisibilityShortcuts = 0x08;
const uint8_t kNavCrowdTopologyReplan = 0x10;
const uint8_t kNavCrowdTraverseOffMesh = 0x20;

enum NavCrowdAgentState : uint8_t
{
    kNavAgentIdle = 0,
    kNavAgentWalking = 1,
    kNavAgentTraversing = 2, // crossing an off-mesh connection
    kNavAgentWaiting = 3,    // in front of a deactivated or occupied connection
};

enum NavCrowdMoveRequestState : uint8_t
{
    kNavMoveRequestFailed = 0,
    kNavMoveRequestValid = 1,
    kNavMoveRequestRequesting = 2,
    kNavMoveRequestWaitingForPath = 3,
    kNavMoveRequestGoalAdjustment = 4,
};

const int kNavAvoidanceSettingsCount = 8;
const int kNavCrowdMaxNeighbours = 8;
const int kNavCrowdMaxCorners = 4;
const int kNavCrowdPathCapacity = 256;
const int kNavMoveRequestTemporaryPath = 32;

struct NavCrowdAgentSettings
{
    float radius;
    float height;
    // [Units: per second]
    float maxAcceleration;
    float maxSpeed;
    uint8_t updateFlags;
    // [Limit: 0..7] index of the crowd's avoidance settings.
    uint8_t avoidanceType;
    uint8_t reserved[2]; // copied, not read
    // The include mask of the agent's filter.
    uint32_t walkableMask;
    // The component that owns the slot; not touched by the crowd.
    void* owner;
};

struct NavCrowdNeighbour
{
    // Into this update's active list.
    int32_t index;
    // Squared horizontal distance.
    float distanceSqr;
};

struct NavCrowdAgent
{
    NavAgentCorridor corridor;
    NavAgentBoundary boundary;
    NavCrowdAgentSettings settings;
    NavCrowdNeighbour neighbours[kNavCrowdMaxNeighbours];
    int32_t neighbourCount;
    NavPolygonRef cornerRefs[kNavCrowdMaxCorners];
    float cornerPoints[kNavCrowdMaxCorners * 3];
    uint8_t cornerFlags[kNavCrowdMaxCorners];
    int32_t cornerCount;
    float position[3];
    float displacement[3];
    float desiredVelocity[3];
    float velocity[3];
    float plannedVelocity[3];
    // During an update the previous position; (new - old) / dt afterwards.
    float measuredVelocity[3];
    float clearanceRadius;
    // [Units: s] since the last topology re-plan.
    float topologyTimer;
    float desiredSpeed;
    uint8_t state;
    uint8_t active;
    uint8_t stopped;
    // Arrived or slowing near the goal: integration takes the desired velocity as it is.
    uint8_t directMove;
    uint8_t requestPending;
};

struct NavCrowdLinkTraversal
{
    // Where the agent stood when it began.
    float entryPoint[3];
    float startPoint[3];
    float endPoint[3];
    NavPolygonRef connectionRef;
    float elapsed;
    // Horizontal distance from start to end.
    float length;
    uint8_t active;
};

struct NavCrowdMoveRequest
{
    uint8_t state;
    int32_t agent;
    NavPolygonRef goalRef;
    float goalPoint[3];
    NavPathRequestHandle handle; // 0 for none
    NavPolygonRef adjustmentRef; // 0 when no adjustment is pending
    float adjustmentPoint[3];
    // Polygons walked by goal adjustments while the search runs.
    NavPolygonRef temporaryPath[kNavMoveRequestTemporaryPath];
    int32_t temporaryCount;
};

class NavCrowd
{
public:
    NavCrowd();
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // capacity slots to start with; maxAgentRadius sizes the placing box and
    // the grid's cells; searchBudget is the queue's iterations per update.
    // tileSet is not owned and must outlive the crowd; agents mark the
    // connections they cross occupied on it.
    bool Init(int capacity, float maxAgentRadius, NavMeshTileSet* tileSet, int searchBudget);
    void Purge();
    // Only grows; slots and their state are kept.
    bool Grow(int newCapacity);

    // The slot index, or -1 when no polygon lies near point or memory runs out.
    int PlaceAgent(const float* point, const NavCrowdAgentSettings& settings);
    void RetireAgent(int index);
    void UpdateAgentSettings(int index, const NavCrowdAgentSettings& settings);

    int GetAgentCapacity() const { return m_Capacity; }
    // Null outside the slots.
    // Inline: the agents' per-call getters and setters go through it.
    const NavCrowdAgent* AgentAt(int index) const { return index >= 0 && index < m_Capacity ? &m_Agents[index] : nullptr; }
    NavCrowdAgent* AgentAt(int index) { return index >= 0 && index < m_Capacity ? &m_Agents[index] : nullptr; }
    const NavCrowdLinkTraversal* GetLinkTraversal(int index) const;
    void SetAvoidanceSettings(int i, const NavAvoidanceSettings& settings);
    // Null for i outside 0..7.
    const NavAvoidanceSettings* GetAvoidanceSettings(int i) const;
    // The slot's filter with the agent's walkable mask and clearance radius;
    // its area costs are the owner's to fill.
    NavAreaFilter* AgentFilter(const NavCrowdAgent* agent);

    // Goals and paths. Index outside the slots: false or no effect.
    bool RequestAgentGoal(int index, NavPolygonRef goalRef, const float* goal);
    bool NudgeAgentGoal(int index, NavPolygonRef ref, const float* point);
    void ResetAgentTarget(int index);
    void SetAgentPath(int index, const float* goal, const NavPolygonRef* polygons, int count, bool partial);

    void StopAgent(int index);
    void ResumeAgent(int index);
    void MarkCorridorStale(int index);
    // Ends the traversal: walking again, velocity 0, the connection released.
    void CompleteLinkTraversal(int index);

    // Direct control.
    void SetAgentVelocity(int index, const float* velocity)
    {
        if (NavCrowdAgent* agent = AgentAt(index))
            NavVCopy(agent->velocity, velocity);
    }
    void SetAgentPosition(int index, const float* position);
    // Along the surface, keeping the corridor.
    void MoveAgent(int index, const float* position);
    const float* GetSteeringTarget(const NavCrowdAgent* agent) const;

    // One step of dt seconds; context (optional) times the phases.
    void Update(float dt, dtContext* context);

    const float* GetPlacingExtents() const { return m_Extents; }
    int GetMoveRequestCount() const { return m_MoveRequestCount; }
    const NavCrowdMoveRequest* MoveRequestOf(int index) const;
    NavMeshPathQuery* GetQuery() const { return m_Query; }

private:
    int SlotOf(const NavCrowdAgent* agent) const { return int(agent - m_Agents); }
    NavCrowdMoveRequest* FindMoveRequest(int agent);
    // This agent's request, or a new one in newState; null when the list is full.
    NavCrowdMoveRequest* TakeMoveRequest(int agent, uint8_t newState);
    const NavAvoidanceSettings& AvoidanceSettingsOf(const NavCrowdAgent* agent) const;
    // Clears the slot's traversal; one still under way releases its
    // connection. A finished record still names a connection that another
    // agent may hold by now.
    void EndTraversal(int index);

    // The update's steps, in the order Update runs them.
    int BuildActiveList();
    void ServeMoveRequests();
    void TakeFinishedPaths();
    void ShortenPaths(float dt);
    void GatherNeighbours(int activeCount);
    void PlanCorners(NavCrowdAgent* agent);
    void CheckPathAhead(NavCrowdAgent* agent);
    void TriggerOffMeshConnection(NavCrowdAgent* agent);
    void Steer(NavCrowdAgent* agent, float dt);
    void PlanVelocity(NavCrowdAgent* agent);
    void Integrate(NavCrowdAgent* agent, float dt);
    void ResolveCollisions(int activeCount);
    void AdvanceTraversal(NavCrowdAgent* agent, float dt);
    // Distance to the goal along the corners, at most limit.
    float LimitByGoalDistance(const NavCrowdAgent* agent, float limit) const;

    int32_t m_Capacity;
    int32_t m_SearchBudget;
    NavCrowdAgent* m_Agents;
    NavCrowdAgent** m_ActiveList;
    NavCrowdLinkTraversal* m_Traversals;
    NavAreaFilter* m_Filters;
    NavPathRequestQueue m_PathQueue;
    NavAvoidanceSettings m_AvoidanceSettings[kNavAvoidanceSettingsCount];
    NavAvoidanceSampler* m_Sampler;
    NavProximityGrid* m_Grid;
    NavPolygonRef* m_PathBuffer;
    float m_Extents[3];
    float m_MaxAgentRadius;
    NavCrowdMoveRequest* m_MoveRequests;
    int32_t m_MoveRequestCount;
    NavMeshPathQuery* m_Query;
    NavMeshTileSet* m_TileSet;
    int32_t m_ActiveCount;
};

NavCrowd* CreateNavCrowd();
void DestroyNavCrowd(NavCrowd* crowd);
