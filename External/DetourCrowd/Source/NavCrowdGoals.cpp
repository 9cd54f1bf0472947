/*
 * Turns goal requests for crowd agents into corridors they can walk. A goal request sits in
 * m_MoveRequests until ServeMoveRequests hands it to m_PathQueue, and TakeFinishedPaths later
 * joins the found path to what the agent has walked meanwhile. The agent's requestPending flag
 * keeps its request alive: once it is cleared, the next pass fails the request and removes it.
 * SetAgentPath bypasses the queue and installs a path the caller already has. ShortenPaths and
 * CheckPathAhead look after corridors that are already being walked.
 */
#include "External/DetourCrowd/Include/NavCrowd.h"

#include "External/Detour/Include/NavMeshGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace
{
// Room for the polygons crossed when a goal is moved while its search is still running.
const int kMaxAdjustVisited = 16;
// A corridor is re-planned from its start at most this often [Units: s].
const float kTopologyReplanInterval = 0.5f;
} // namespace

// The pointer is good only until ServeMoveRequests next removes entries, because it moves the last
// entry into the gap.
NavCrowdMoveRequest* NavCrowd::FindMoveRequest(int agent)
{
    for (int i = 0; i < m_MoveRequestCount; ++i)
        if (m_MoveRequests[i].agent == agent)
            return &m_MoveRequests[i];
    return nullptr;
}

const NavCrowdMoveRequest* NavCrowd::MoveRequestOf(int index) const
{
    return const_cast<NavCrowd*>(this)->FindMoveRequest(index);
}

// An existing request comes back untouched and keeps its own state; newState counts only for a new
// entry. NudgeAgentGoal relies on this to adjust a running search without restarting it. Null
// means the list is full.
NavCrowdMoveRequest* NavCrowd::TakeMoveRequest(int agent, uint8_t newState)
{
    if (NavCrowdMoveRequest* request = FindMoveRequest(agent))
        return request;
    if (m_MoveRequestCount >= m_Capacity)
        return nullptr;
    NavCrowdMoveRequest* request = &m_MoveRequests[m_MoveRequestCount++];
    std::memset(request, 0, sizeof(*request));
    request->agent = agent;
    request->state = newState;
    return request;
}

// Starts over even if the agent already has a request. The old handle is forgotten, so a search
// still under way for it finishes unread and its queue slot lapses.
bool NavCrowd::RequestAgentGoal(int index, NavPolygonRef goalRef, const float* goal)
{
    NavCrowdAgent* agent = AgentAt(index);
    if (agent == nullptr || goalRef == 0)
        return false;
    NavCrowdMoveRequest* request = TakeMoveRequest(index, kNavMoveRequestRequesting);
    if (request == nullptr)
        return false;
    request->agent = index;
    request->goalRef = goalRef;
    NavVCopy(request->goalPoint, goal);
    request->handle = 0;
    // Begins as the goal polygon alone; adjustments made during the search extend it from here.
    request->temporaryPath[0] = goalRef;
    request->temporaryCount = 1;
    request->state = kNavMoveRequestRequesting;
    // An agent on an off-mesh connection keeps its state, or Update would steer it in the middle
    // of the crossing.
    if (agent->state != kNavAgentTraversing)
        agent->state = kNavAgentWalking;
    agent->requestPending = 1;
    return true;
}

// Only records the adjustment; ServeMoveRequests carries it out. Without a request in the list it
// moves the corridor's goal directly, otherwise it moves the goal of the request already there. A
// second call before then replaces the first.
bool NavCrowd::NudgeAgentGoal(int index, NavPolygonRef ref, const float* point)
{
    NavCrowdAgent* agent = AgentAt(index);
    if (agent == nullptr || ref == 0)
        return false;
    NavCrowdMoveRequest* request = TakeMoveRequest(index, kNavMoveRequestGoalAdjustment);
    if (request == nullptr)
        return false;
    request->adjustmentRef = ref;
    NavVCopy(request->adjustmentPoint, point);
    if (agent->state != kNavAgentTraversing)
        agent->state = kNavAgentWalking;
    agent->requestPending = 1;
    return true;
}

// Leaves the agent idle on its corridor's first polygon. Its entry in the request list is not
// removed here: with requestPending at 0, the next ServeMoveRequests drops it.
void NavCrowd::ResetAgentTarget(int index)
{
    NavCrowdAgent* agent = AgentAt(index);
    if (agent == nullptr)
        return;
    agent->cornerCount = 0;
    agent->requestPending = 0;
    agent->corridor.Reset(agent->corridor.GetFirstPolygon(), agent->position);
    NavVSet(agent->desiredVelocity, 0, 0, 0);
    agent->state = kNavAgentIdle;
    EndTraversal(index);
}

// Cuts the path so that it begins at the agent's polygon. With the agent on 7 and polygons 5, 7,
// 9, from becomes 1 and the corridor gets 7, 9. An empty path, or one that cannot be joined to the
// agent, leaves it idle with an invalid corridor.
void NavCrowd::SetAgentPath(int index, const float* goal, const NavPolygonRef* polygons, int count, bool partial)
{
    NavCrowdAgent* agent = AgentAt(index);
    if (agent == nullptr)
        return;
    EndTraversal(index);
    agent->cornerCount = 0;
    NavAgentCorridor& corridor = agent->corridor;
    const NavPolygonRef current = corridor.GetFirstPolygon();
    if (count <= 0)
    {
        corridor.Reset(current, agent->position);
        corridor.SetValid(false);
        agent->state = kNavAgentIdle;
        return;
    }

    // Without a current polygon there is nothing to match, so the path is taken whole.
    int from = current == 0 ? 0 : -1;
    for (int i = 0; i < count && from < 0; ++i)
        if (polygons[i] == current)
            from = i;
    if (from >= 0)
    {
        corridor.SetPath(goal, polygons + from, count - from, partial);
        agent->state = kNavAgentWalking;
        return;
    }

    // The path does not pass the agent's polygon: walk from the path's start
    // to the agent. From a point at float max the walk's search circle
    // covers everything, so it reaches the agent wherever the surface
    // connects them.
    const float far[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    corridor.Reset(polygons[0], far);
    corridor.SetPath(goal, polygons, count, partial);
    corridor.MoveFront(agent->position, m_Query, AgentFilter(agent));
    // The walk may stop short. Only when it arrives in the agent's own polygon are path and agent
    // known to be connected.
    if (corridor.GetFirstPolygon() == current)
    {
        agent->state = kNavAgentWalking;
        return;
    }
    corridor.Reset(current, agent->position);
    corridor.SetValid(false);
    agent->state = kNavAgentIdle;
}

// Adjusts and submits first, then searches, then removes. A request submitted here can thus use
// this update's budget, and entries keep their places until the last loop.
void NavCrowd::ServeMoveRequests()
{
    for (int i = 0; i < m_MoveRequestCount; ++i)
    {
        NavCrowdMoveRequest& request = m_MoveRequests[i];
        NavCrowdAgent* agent = &m_Agents[request.agent];
        if (agent->active == 0 || agent->requestPending == 0)
        {
            request.state = kNavMoveRequestFailed;
            continue;
        }
        const NavAreaFilter* filter = AgentFilter(agent);
        if (request.adjustmentRef != 0)
        {
            if (request.state == kNavMoveRequestGoalAdjustment)
            {
                // No search is involved, so the corridor's own goal is moved and the request is
                // done at once.
                agent->corridor.MoveGoal(request.adjustmentPoint, m_Query, filter);
                request.state = kNavMoveRequestValid;
                continue;
            }
            // A search is under way: walk the goal and keep the polygons
            // walked, to add them to the path it finds.
            float reached[3];
            NavPolygonRef visited[kMaxAdjustVisited];
            int visitedCount = 0;
            const NavMeshStatus status =
                m_Query->SlideAlongSurface(request.temporaryPath[request.temporaryCount - 1], request.goalPoint,
                                           request.adjustmentPoint, filter, reached, visited, &visitedCount, kMaxAdjustVisited);
            // If the slide fails, the goal stays where it was and the adjustment is dropped rather
            // than retried.
            if (!NavStatusFailed(status))
            {
                request.temporaryCount = MergePathBackMoved(request.temporaryPath, request.temporaryCount,
                                                            kNavMoveRequestTemporaryPath, visited, visitedCount);
                NavVCopy(request.goalPoint, reached);
            }
            request.adjustmentRef = 0;
            NavVSet(request.adjustmentPoint, 0, 0, 0);
        }
        if (request.state == kNavMoveRequestRequesting)
        {
            NavAgentCorridor& corridor = agent->corridor;
            const NavPolygonRef first = corridor.GetFirstPolygon();
            // Handle 0 means the queue did not take the search. The request stays in the
            // requesting state and is submitted again next update.
            request.handle = m_PathQueue.Submit(first, request.goalRef, corridor.GetPosition(), request.goalPoint, filter);
            if (request.handle != 0)
            {
                float position[3];
                NavVCopy(position, corridor.GetPosition());
                // Cut the corridor to the polygon the search starts from. TakeFinishedPaths can
                // join the result only if that polygon is still the corridor's last.
                corridor.SetPath(position, &first, 1, false);
                request.state = kNavMoveRequestWaitingForPath;
            }
        }
    }

    m_PathQueue.Process(m_SearchBudget);
    TakeFinishedPaths();

    for (int i = 0; i < m_MoveRequestCount;)
    {
        NavCrowdMoveRequest& request = m_MoveRequests[i];
        if (request.state != kNavMoveRequestFailed && request.state != kNavMoveRequestValid)
        {
            ++i;
            continue;
        }
        m_Agents[request.agent].requestPending = 0;
        // The last entry fills the gap, and i stays put so that the moved entry is looked at too.
        request = m_MoveRequests[--m_MoveRequestCount];
    }
}

// With a corridor c, b, s and a result s, x, g, the two walked polygons go in front and the shared
// s is kept once: c, b, s, x, g.
void NavCrowd::TakeFinishedPaths()
{
    for (int i = 0; i < m_MoveRequestCount; ++i)
    {
        NavCrowdMoveRequest& request = m_MoveRequests[i];
        if (request.state != kNavMoveRequestWaitingForPath)
            continue;
        const NavMeshStatus status = m_PathQueue.GetStatus(request.handle);
        if (NavStatusFailed(status))
        {
            request.handle = 0;
            request.state = kNavMoveRequestFailed;
            continue;
        }
        if (!NavStatusSucceeded(status))
            continue;

        NavCrowdAgent* agent = &m_Agents[request.agent];
        NavAgentCorridor& corridor = agent->corridor;
        NavPolygonRef* path = m_PathBuffer;
        int count = 0;
        bool valid = !NavStatusFailed(m_PathQueue.TakeResult(request.handle, path, &count, kNavCrowdPathCapacity)) && count > 0;
        request.handle = 0;
        if (valid && request.temporaryCount > 1)
            count = MergePathBackMoved(path, count, kNavCrowdPathCapacity, request.temporaryPath, request.temporaryCount);
        // The agent walked on while the search ran: the result must start
        // where the corridor now ends, and the walked part goes in front.
        if (valid && corridor.GetLastPolygon() != path[0])
            valid = false;
        if (valid && corridor.GetCount() > 1)
        {
            const int walked = corridor.GetCount() - 1;
            // When both parts do not fit, the far end of the result is cut, leaving capacity minus
            // walked polygons of it.
            if (count + walked > kNavCrowdPathCapacity)
                count = kNavCrowdPathCapacity + 1 - corridor.GetCount();
            // The ranges overlap, hence memmove, and it must come before the walked polygons
            // overwrite the front.
            std::memmove(path + walked, path, sizeof(NavPolygonRef) * size_t(count));
            std::memcpy(path, corridor.GetPath(), sizeof(NavPolygonRef) * size_t(walked));
            count += walked;
        }
        if (valid)
        {
            const bool partial = NavStatusHasDetail(status, kNavPartialResult);
            // True for a partial or cut path, and also after an adjustment into another polygon,
            // since goalRef keeps the one first asked for. The goal point is then brought onto the
            // path's last polygon.
            if (path[count - 1] != request.goalRef)
            {
                float nearest[3];
                if (NavStatusSucceeded(m_Query->NearestPointOnPolygon(path[count - 1], request.goalPoint, nearest)))
                    NavVCopy(request.goalPoint, nearest);
                else
                    valid = false;
            }
            if (valid)
                corridor.SetPath(request.goalPoint, path, count, partial);
        }
        request.state = valid ? kNavMoveRequestValid : kNavMoveRequestFailed;
    }
}

// Re-plans at most one agent per call, the one with the largest timer, so the cost does not grow
// with the crowd. The others keep their time and get their turn in later updates.
void NavCrowd::ShortenPaths(float dt)
{
    NavCrowdAgent* chosen = nullptr;
    for (int i = 0; i < m_ActiveCount; ++i)
    {
        NavCrowdAgent* agent = m_ActiveList[i];
        if (agent->state != kNavAgentWalking || (agent->settings.updateFlags & kNavCrowdTopologyReplan) == 0 ||
            agent->corridor.GetCount() <= 2)
            continue;
        agent->topologyTimer += dt;
        if (agent->topologyTimer >= kTopologyReplanInterval && (chosen == nullptr || agent->topologyTimer > chosen->topologyTimer))
            chosen = agent;
    }
    if (chosen == nullptr)
        return;
    chosen->corridor.ReplanStart(m_Query, AgentFilter(chosen));
    chosen->topologyTimer = 0;
}

// Tests the corridor from its front to the polygon of the next corner, so a polygon that becomes
// impassable farther on is noticed only as the agent nears it. The flag goes both ways: a stretch
// that passes again makes the corridor valid again. If target is not in the corridor, the whole of
// it is tested.
void NavCrowd::CheckPathAhead(NavCrowdAgent* agent)
{
    const NavAgentCorridor& corridor = agent->corridor;
    NavPolygonRef target = 0;
    if (agent->cornerCount > 0 && agent->cornerRefs[0] != 0)
        target = agent->cornerRefs[0];
    else if (corridor.GetCount() >= 2)
        target = corridor.GetPath()[1];
    else
        target = corridor.GetFirstPolygon();
    if (target == 0)
        return;
    const NavAreaFilter* filter = AgentFilter(agent);
    bool valid = true;
    for (int k = 0; k < corridor.GetCount() && valid; ++k)
    {
        valid = m_Query->PolygonPassesFilter(corridor.GetPath()[k], filter);
        if (corridor.GetPath()[k] == target)
            break;
    }
    if (valid != corridor.IsValid())
        agent->corridor.SetValid(valid);
}
