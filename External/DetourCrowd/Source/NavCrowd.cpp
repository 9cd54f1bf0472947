/*
 * Manages a crowd's agents in numbered slots, with a filter and a link traversal kept at the same
 * index in parallel arrays. Init builds the shared helpers, namely sampler, path queue and query,
 * and then lets Grow allocate the slot arrays. PlaceAgent snaps a point to the navigation mesh and
 * claims a free slot, doubling the arrays when none is left, and RetireAgent gives the slot back.
 * Growing keeps the indices but moves the storage, so callers should hold on to indices and not to
 * pointers across a PlaceAgent call.
 */
#include "External/DetourCrowd/Include/NavCrowd.h"

#include "External/Detour/Include/DetourAlloc.h"
#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshTileSet.h"
#include "External/DetourCrowd/Include/NavProximityGrid.h"

#include <cstring>
#include <new>

namespace
{
const int kSamplerDiscs = 8;
const int kSamplerWalls = 8;
const int kQueueSearchNodes = 4096;
const int kCrowdQuerySearchNodes = 512;
// Grid items per agent slot.
const int kGridItemsPerAgent = 4;

// NavAlloc returns raw memory, so each element is constructed in place. Such an array has to go
// back through DeleteArray with the same count, or destructors would be missed or run on memory
// that holds no object.
template<class T>
T* NewArray(int count)
{
    T* items = static_cast<T*>(NavAlloc(sizeof(T) * size_t(count)));
    if (items != nullptr)
        for (int i = 0; i < count; ++i)
            new (&items[i]) T();
    return items;
}

template<class T>
void DeleteArray(T* items, int count)
{
    if (items == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        items[i].~T();
    NavFree(items);
}

// Leaves the corridor and the settings alone, which is why PlaceAgent can call it after resetting
// the corridor.
void ClearAgent(NavCrowdAgent* agent)
{
    agent->boundary.Clear();
    agent->neighbourCount = 0;
    agent->cornerCount = 0;
    NavVSet(agent->position, 0, 0, 0);
    NavVSet(agent->displacement, 0, 0, 0);
    NavVSet(agent->desiredVelocity, 0, 0, 0);
    NavVSet(agent->velocity, 0, 0, 0);
    NavVSet(agent->plannedVelocity, 0, 0, 0);
    NavVSet(agent->measuredVelocity, 0, 0, 0);
    agent->clearanceRadius = 0;
    agent->topologyTimer = 0;
    agent->desiredSpeed = 0;
    agent->state = kNavAgentIdle;
    agent->active = 0;
    agent->stopped = 0;
    agent->directMove = 0;
    agent->requestPending = 0;
}

void ClearTraversal(NavCrowdLinkTraversal* traversal)
{
    std::memset(traversal, 0, sizeof(*traversal));
}
} // namespace

NavCrowd::NavCrowd()
    : m_Capacity(0), m_SearchBudget(0), m_Agents(nullptr), m_ActiveList(nullptr), m_Traversals(nullptr), m_Filters(nullptr),
      m_Sampler(nullptr), m_Grid(nullptr), m_PathBuffer(nullptr), m_MaxAgentRadius(0), m_MoveRequests(nullptr),
      m_MoveRequestCount(0), m_Query(nullptr), m_TileSet(nullptr), m_ActiveCount(0)
{
    NavVSet(m_Extents, 0, 0, 0);
}

NavCrowd::~NavCrowd()
{
    Purge();
    m_PathQueue.Release();
}

NavCrowd* CreateNavCrowd()
{
    return NavNew<NavCrowd>();
}

void DestroyNavCrowd(NavCrowd* crowd)
{
    NavDelete(crowd);
}

// Starts from a purged crowd, so it may be called again to set up anew. On failure the parts
// already built stay owned by the crowd until the next Purge, which Init and the destructor both
// run. A capacity of 0 or less fails too, because Grow accepts only an increase.
bool NavCrowd::Init(int capacity, float maxAgentRadius, NavMeshTileSet* tileSet, int searchBudget)
{
    Purge();
    m_TileSet = tileSet;
    m_MaxAgentRadius = maxAgentRadius;
    // The search box PlaceAgent uses to find a polygon; a radius of 0.6 gives 1.2, 0.9 and 1.2.
    NavVSet(m_Extents, 2 * maxAgentRadius, 1.5f * maxAgentRadius, 2 * maxAgentRadius);
    m_SearchBudget = searchBudget;

    m_Sampler = NavNew<NavAvoidanceSampler>();
    if (m_Sampler == nullptr || !m_Sampler->Init(kSamplerDiscs, kSamplerWalls))
        return false;
    for (NavAvoidanceSettings& settings : m_AvoidanceSettings)
        settings = NavAvoidanceSettings();
    m_PathBuffer = static_cast<NavPolygonRef*>(NavAlloc(sizeof(NavPolygonRef) * kNavCrowdPathCapacity));
    if (m_PathBuffer == nullptr)
        return false;
    if (!m_PathQueue.Init(kNavCrowdPathCapacity, kQueueSearchNodes, tileSet))
        return false;
    m_Query = CreateNavMeshPathQuery();
    if (m_Query == nullptr || NavStatusFailed(m_Query->Init(tileSet, kCrowdQuerySearchNodes)))
        return false;
    m_MoveRequestCount = 0;
    return Grow(capacity);
}

// Returns the crowd to its state before Init. The two DeleteArray calls need the old m_Capacity,
// so it is zeroed only afterwards, and the cleared pointers make a second call harmless.
void NavCrowd::Purge()
{
    DeleteArray(m_Agents, m_Capacity);
    NavFree(m_ActiveList);
    NavFree(m_Traversals);
    DeleteArray(m_Filters, m_Capacity);
    NavFree(m_MoveRequests);
    NavDelete(m_Grid);
    NavDelete(m_Sampler);
    NavFree(m_PathBuffer);
    DestroyNavMeshPathQuery(m_Query);
    // Init sets the queue up again; purged, the crowd holds no navigation memory.
    m_PathQueue.Release();
    m_Agents = nullptr;
    m_ActiveList = nullptr;
    m_Traversals = nullptr;
    m_Filters = nullptr;
    m_MoveRequests = nullptr;
    m_Grid = nullptr;
    m_Sampler = nullptr;
    m_PathBuffer = nullptr;
    m_Query = nullptr;
    m_Capacity = 0;
    m_MoveRequestCount = 0;
    m_ActiveCount = 0;
}

// Allocates everything for the new size before touching the old arrays, so a failure frees just
// the new blocks and leaves the crowd working at its old size. A size that is not larger than the
// current one returns false.
bool NavCrowd::Grow(int newCapacity)
{
    if (newCapacity <= m_Capacity)
        return false;
    // Comparing against the divided maximum caps the item count without risking overflow in the
    // multiplication. 25 agents get 100 items.
    const int gridItems = newCapacity > kNavProximityGridMaxItems / kGridItemsPerAgent ? kNavProximityGridMaxItems
                                                                                        : newCapacity * kGridItemsPerAgent;
    NavCrowdAgent* agents = NewArray<NavCrowdAgent>(newCapacity);
    NavCrowdMoveRequest* requests = static_cast<NavCrowdMoveRequest*>(NavAlloc(sizeof(NavCrowdMoveRequest) * size_t(newCapacity)));
    NavAreaFilter* filters = NewArray<NavAreaFilter>(newCapacity);
    NavCrowdLinkTraversal* traversals =
        static_cast<NavCrowdLinkTraversal*>(NavAlloc(sizeof(NavCrowdLinkTraversal) * size_t(newCapacity)));
    NavCrowdAgent** activeList = static_cast<NavCrowdAgent**>(NavAlloc(sizeof(NavCrowdAgent*) * size_t(newCapacity)));
    NavProximityGrid* grid = NavNew<NavProximityGrid>();
    if (agents == nullptr || requests == nullptr || filters == nullptr || traversals == nullptr || activeList == nullptr ||
        grid == nullptr || !grid->Init(gridItems, 1.1f * m_MaxAgentRadius))
    {
        DeleteArray(agents, newCapacity);
        NavFree(requests);
        DeleteArray(filters, newCapacity);
        NavFree(traversals);
        NavFree(activeList);
        NavDelete(grid);
        return false;
    }

    for (int i = 0; i < newCapacity; ++i)
    {
        if (i < m_Capacity)
        {
            // The cast moves the agent instead of copying it, since the old slot is destroyed
            // right below.
            agents[i] = static_cast<NavCrowdAgent&&>(m_Agents[i]);
            filters[i] = m_Filters[i];
            traversals[i] = m_Traversals[i];
        }
        else
        {
            ClearAgent(&agents[i]);
            // NavAlloc memory is not taken to be zeroed, and a stray active value here would make
            // EndTraversal release a connection nobody holds.
            ClearTraversal(&traversals[i]);
        }
    }
    std::memset(requests, 0, sizeof(NavCrowdMoveRequest) * size_t(newCapacity));
    // Only the first m_MoveRequestCount entries are in use; the rest stay zero.
    if (m_MoveRequestCount > 0)
        std::memcpy(requests, m_MoveRequests, sizeof(NavCrowdMoveRequest) * size_t(m_MoveRequestCount));

    DeleteArray(m_Agents, m_Capacity);
    DeleteArray(m_Filters, m_Capacity);
    NavFree(m_MoveRequests);
    NavFree(m_Traversals);
    NavFree(m_ActiveList);
    NavDelete(m_Grid);
    m_Agents = agents;
    m_Filters = filters;
    m_MoveRequests = requests;
    m_Traversals = traversals;
    m_ActiveList = activeList;
    m_Grid = grid;
    m_Capacity = newCapacity;
    // The new list starts empty because the old entries pointed into the agent array just freed.
    m_ActiveCount = 0;
    return true;
}

// Returns the slot index, or -1 if growing fails, no polygon lies near the point or the corridor
// cannot be set up. The slot is marked active only at the very end, so a failed attempt leaves it
// free, though any growth remains.
int NavCrowd::PlaceAgent(const float* point, const NavCrowdAgentSettings& settings)
{
    int index = -1;
    for (int i = 0; i < m_Capacity && index < 0; ++i)
        if (m_Agents[i].active == 0)
            index = i;
    if (index < 0)
    {
        // The first slot added by Grow has the old capacity as its index: with 4 full slots the
        // crowd grows to 8 and the agent takes slot 4.
        const int first = m_Capacity;
        if (!Grow(m_Capacity > 0 ? m_Capacity * 2 : 1))
            return -1;
        index = first;
    }

    const NavAreaFilter filter(settings.walkableMask);
    NavPolygonRef ref = 0;
    float nearest[3];
    if (m_Query == nullptr || m_Query->GetTileSet() == nullptr)
        return -1;
    m_Query->FindNearestPolygon(point, m_Extents, &filter, &ref, nearest);
    if (ref == 0)
        return -1;
    // Taken only now, as Grow may have replaced the array.
    NavCrowdAgent* agent = &m_Agents[index];
    if (!agent->corridor.Init(m_Query->GetTileSet(), kNavCrowdPathCapacity))
        return -1;

    agent->corridor.Reset(ref, nearest);
    // Has to run before the settings, position and active flag are written, since it wipes the
    // last two.
    ClearAgent(agent);
    agent->settings = settings;
    NavVCopy(agent->position, nearest);
    agent->active = 1;
    return index;
}

void NavCrowd::RetireAgent(int index)
{
    NavCrowdAgent* agent = AgentAt(index);
    if (agent == nullptr)
        return;
    // Gives up any connection the agent still occupies, so that it does not stay blocked after the
    // agent is gone.
    EndTraversal(index);
    agent->active = 0;
    agent->corridor.Release();
}

void NavCrowd::UpdateAgentSettings(int index, const NavCrowdAgentSettings& settings)
{
    if (NavCrowdAgent* agent = AgentAt(index))
        agent->settings = settings;
}

// Any slot within the capacity yields a pointer, whether or not a traversal is under way, so
// callers must check its active field. The pointer does not survive a Grow.
const NavCrowdLinkTraversal* NavCrowd::GetLinkTraversal(int index) const
{
    return index >= 0 && index < m_Capacity ? &m_Traversals[index] : nullptr;
}

void NavCrowd::SetAvoidanceSettings(int i, const NavAvoidanceSettings& settings)
{
    if (i >= 0 && i < kNavAvoidanceSettingsCount)
        m_AvoidanceSettings[i] = settings;
}

const NavAvoidanceSettings* NavCrowd::GetAvoidanceSettings(int i) const
{
    return i >= 0 && i < kNavAvoidanceSettingsCount ? &m_AvoidanceSettings[i] : nullptr;
}

const NavAvoidanceSettings& NavCrowd::AvoidanceSettingsOf(const NavCrowdAgent* agent) const
{
    // Types past the eight sets are not valid; rather than read past them, set 0.
    const int type = agent->settings.avoidanceType;
    return m_AvoidanceSettings[type < kNavAvoidanceSettingsCount ? type : 0];
}

// Copies the mask and clearance into the slot's filter on each call, so changed settings take
// effect at the next query. Use the result right away: it points into an array that Grow replaces.
NavAreaFilter* NavCrowd::AgentFilter(const NavCrowdAgent* agent)
{
    NavAreaFilter* filter = &m_Filters[SlotOf(agent)];
    filter->SetIncludeMask(agent->settings.walkableMask);
    filter->SetClearanceRadius(agent->clearanceRadius);
    return filter;
}

// Sets just the flag; corridor, target and velocity are kept for ResumeAgent.
void NavCrowd::StopAgent(int index)
{
    if (NavCrowdAgent* agent = AgentAt(index))
        agent->stopped = 1;
}

void NavCrowd::ResumeAgent(int index)
{
    if (NavCrowdAgent* agent = AgentAt(index))
        agent->stopped = 0;
}

void NavCrowd::MarkCorridorStale(int index)
{
    if (NavCrowdAgent* agent = AgentAt(index))
        agent->corridor.StampRevision(true);
}

// An agent without an active traversal keeps its position but is still set walking with zero
// velocity. The end point is copied before EndTraversal, which clears the active flag tested here.
void NavCrowd::CompleteLinkTraversal(int index)
{
    NavCrowdAgent* agent = AgentAt(index);
    if (agent == nullptr)
        return;
    // The corridor already starts past the connection: an agent its owner
    // completes early lands on the far end, or it would walk from the near
    // one along a corridor it is not on.
    if (m_Traversals[index].active != 0)
        NavVCopy(agent->position, m_Traversals[index].endPoint);
    agent->state = kNavAgentWalking;
    NavVSet(agent->velocity, 0, 0, 0);
    EndTraversal(index);
}

// Does not check the index, so callers pass one that AgentAt has accepted. The active test makes a
// repeated call do nothing to the connection, which another agent may have occupied in the
// meantime.
void NavCrowd::EndTraversal(int index)
{
    NavCrowdLinkTraversal& traversal = m_Traversals[index];
    if (traversal.active != 0 && m_TileSet != nullptr && traversal.connectionRef != 0)
        m_TileSet->SetOffMeshConnectionOccupied(traversal.connectionRef, false);
    traversal.active = 0;
}

// Writes the position alone and leaves the corridor where it was; use MoveAgent to keep the two
// together.
void NavCrowd::SetAgentPosition(int index, const float* position)
{
    if (NavCrowdAgent* agent = AgentAt(index))
        NavVCopy(agent->position, position);
}

void NavCrowd::MoveAgent(int index, const float* position)
{
    NavCrowdAgent* agent = AgentAt(index);
    if (agent == nullptr)
        return;
    // The corridor moves first and the agent takes the position it reports, which may differ from
    // the one asked for.
    agent->corridor.MoveFront(position, m_Query, AgentFilter(agent));
    NavVCopy(agent->position, agent->corridor.GetPosition());
}

// Aims at the first corner, whose coordinates open the cornerPoints array, and falls back to the
// corridor's goal while no corners are known. The result points to stored data and is not a copy.
const float* NavCrowd::GetSteeringTarget(const NavCrowdAgent* agent) const
{
    return agent->cornerCount > 0 ? agent->cornerPoints : agent->corridor.GetGoal();
}
