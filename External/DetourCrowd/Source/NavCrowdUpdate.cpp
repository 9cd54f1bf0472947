/*
 * Advances the crowd by one time step. Update runs the phases in a fixed order: requests,
 * neighbours, corners, steering, avoidance, integration, collisions, then the return to the
 * navigation mesh. Each phase leaves its result in the agent for the next: corners give
 * desiredVelocity, avoidance turns that into plannedVelocity, and integration moves velocity
 * towards it. Neighbours are stored as indices into m_ActiveList, so they hold only while that
 * list is unchanged. Agents crossing an off-mesh connection skip the phases from avoidance to the
 * corridor move and are placed by AdvanceTraversal instead.
 */
#include "External/DetourCrowd/Include/NavCrowd.h"

#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshInterfaces.h"
#include "External/Detour/Include/NavMeshTileSet.h"
#include "External/DetourCrowd/Include/NavProximityGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// Timer labels of the update's phases.
const int kTimerNeighboursAndVelocities = 1;
const int kTimerMoveRequests = 2;
const int kTimerCornersAndMoves = 3;
const int kTimerIntegration = 4;

// Limits the grid's hits for one agent, itself included, before distance and height are checked.
const int kMaxGridNeighbours = 64;
const int kCollisionIterations = 4;
// These two are bits of cornerFlags, tested with a mask: the path ends at the corner, or an
// off-mesh connection starts there.
const unsigned char kCornerEnd = 2;
const unsigned char kCornerOffMeshStart = 4;

void StartTimer(dtContext* context, int label)
{
    if (context != nullptr)
        context->StartTimer(label);
}

void StopTimer(dtContext* context, int label)
{
    if (context != nullptr)
        context->StopTimer(label);
}

// b - a in the x/z plane.
void Horizontal(float* out, const float* b, const float* a)
{
    NavVSet(out, b[0] - a[0], 0, b[2] - a[2]);
}

// Zero length stays zero.
void NormalizeOrZero(float* v)
{
    const float length = NavVLen(v);
    if (length > 0)
        NavVScale(v, v, 1.0f / length);
}

// Nearest first; the farthest falls off a full list, and equals keep the
// order they came in.
void AddNearbyAgent(NavCrowdNeighbour* neighbours, int32_t* count, int max, int index, float distanceSqr)
{
    // With max 3 and distances 1, 4, 9, adding 2 gives 1, 2, 4. Adding 4 gives 1, 4, 4, with the
    // newcomer behind its equal.
    int at = 0;
    while (at < *count && neighbours[at].distanceSqr <= distanceSqr)
        ++at;
    // Reached only when the list is full and nothing in it is farther away.
    if (at >= max)
        return;
    const int last = std::min(*count, max - 1);
    for (int i = last; i > at; --i)
        neighbours[i] = neighbours[i - 1];
    neighbours[at].index = index;
    neighbours[at].distanceSqr = distanceSqr;
    *count = std::min(*count + 1, max);
}
} // namespace

// Lists the active agents in slot order. Grid entries and neighbour indices refer to places in
// this list, so both have to be made anew after it is rebuilt.
int NavCrowd::BuildActiveList()
{
    m_ActiveCount = 0;
    for (int i = 0; i < m_Capacity; ++i)
        if (m_Agents[i].active != 0)
            m_ActiveList[m_ActiveCount++] = &m_Agents[i];
    return m_ActiveCount;
}

// The loops are kept apart on purpose: a phase often reads other agents' results from the phase
// before, so it must have run for the whole list first.
void NavCrowd::Update(float dt, dtContext* context)
{
    if (m_Capacity == 0)
        return;
    const int n = BuildActiveList();

    StartTimer(context, kTimerMoveRequests);
    ServeMoveRequests();
    StopTimer(context, kTimerMoveRequests);
    // Needs the active list built above, and comes before the corners so that they are taken from
    // the shortened corridor.
    ShortenPaths(dt);

    StartTimer(context, kTimerNeighboursAndVelocities);
    m_Grid->Clear();
    for (int i = 0; i < n; ++i)
    {
        const NavCrowdAgent* agent = m_ActiveList[i];
        const float* p = agent->position;
        const float r = agent->settings.radius;
        // The id is the place in m_ActiveList, not the agent's slot, and the box is the agent's
        // own extent on x and z.
        m_Grid->Insert(uint16_t(i), p[0] - r, p[2] - r, p[0] + r, p[2] + r);
    }
    // Corners are planned only after this, so the corner checks in here see those of the previous
    // update.
    GatherNeighbours(n);
    StopTimer(context, kTimerNeighboursAndVelocities);

    StartTimer(context, kTimerCornersAndMoves);
    for (int i = 0; i < n; ++i)
        if (m_ActiveList[i]->state == kNavAgentWalking)
            PlanCorners(m_ActiveList[i]);
    for (int i = 0; i < n; ++i)
        CheckPathAhead(m_ActiveList[i]);
    for (int i = 0; i < n; ++i)
        if (m_ActiveList[i]->state != kNavAgentTraversing)
            TriggerOffMeshConnection(m_ActiveList[i]);
    // Steering has to finish for the whole list before PlanVelocity, which reads the neighbours'
    // desiredVelocity.
    for (int i = 0; i < n; ++i)
        Steer(m_ActiveList[i], dt);
    StopTimer(context, kTimerCornersAndMoves);

    StartTimer(context, kTimerNeighboursAndVelocities);
    for (int i = 0; i < n; ++i)
        if (m_ActiveList[i]->state != kNavAgentTraversing)
            PlanVelocity(m_ActiveList[i]);
    StopTimer(context, kTimerNeighboursAndVelocities);

    StartTimer(context, kTimerIntegration);
    for (int i = 0; i < n; ++i)
        Integrate(m_ActiveList[i], dt);
    ResolveCollisions(n);
    StopTimer(context, kTimerIntegration);

    StartTimer(context, kTimerCornersAndMoves);
    for (int i = 0; i < n; ++i)
    {
        NavCrowdAgent* agent = m_ActiveList[i];
        if (agent->state == kNavAgentTraversing)
            continue;
        // Integration and collisions move the position freely. Here the corridor follows it over
        // the surface, and the position it reached becomes the agent's, which keeps the two
        // together.
        agent->corridor.MoveFront(agent->position, m_Query, AgentFilter(agent));
        NavVCopy(agent->position, agent->corridor.GetPosition());
    }
    for (int i = 0; i < n; ++i)
        AdvanceTraversal(m_ActiveList[i], dt);
    for (int i = 0; i < n; ++i)
    {
        NavCrowdAgent* agent = m_ActiveList[i];
        float moved[3];
        // Until here measuredVelocity holds the position Integrate saved. Moving from x 2.0 to 2.5
        // in 0.1 s gives 5. A jump to the goal in Steer comes before that save and is not counted.
        NavVSub(moved, agent->position, agent->measuredVelocity);
        if (dt > 0)
            NavVScale(agent->measuredVelocity, moved, 1.0f / dt);
        else
            NavVSet(agent->measuredVelocity, 0, 0, 0);
    }
    StopTimer(context, kTimerCornersAndMoves);
}

// Refreshes the neighbours and nearby walls of agents that use avoidance. Neighbours are picked by
// horizontal distance, with a separate limit on the height difference so that agents on another
// floor do not count.
void NavCrowd::GatherNeighbours(int activeCount)
{
    const NavMeshTile* firstTile = m_TileSet != nullptr ? m_TileSet->TileInSlot(0) : nullptr;
    // The height comes from the tile in slot 0 and serves for the whole mesh. Without that tile
    // the limit is 0, and only agents at exactly the same height pass.
    const float heightLimit = firstTile != nullptr && firstTile->header != nullptr ? firstTile->header->agentHeight : 0;
    const int kept = std::min(activeCount, kNavCrowdMaxNeighbours);
    for (int i = 0; i < activeCount; ++i)
    {
        NavCrowdAgent* agent = m_ActiveList[i];
        if (agent->state == kNavAgentTraversing || (agent->settings.updateFlags & kNavCrowdAvoidance) == 0)
            continue;
        // Looks farther ahead at higher speed. With radius 0.5 and speed 3, range is 6 and reach
        // 12, and the walls are collected again once the agent is more than 1.5 from where they
        // were last collected.
        const float range = std::max(agent->settings.radius, 2 * NavVLen(agent->velocity));
        const float reach = 2 * range;
        uint16_t found[kMaxGridNeighbours];
        const int foundCount = m_Grid->QueryNear(agent->position[0], agent->position[2], reach, found, kMaxGridNeighbours);
        agent->neighbourCount = 0;
        for (int k = 0; k < foundCount; ++k)
        {
            const NavCrowdAgent* other = m_ActiveList[found[k]];
            if (other == agent)
                continue;
            const float distanceSqr = NavVDist2DSqr(agent->position, other->position);
            if (distanceSqr > reach * reach || std::fabs(agent->position[1] - other->position[1]) > heightLimit)
                continue;
            AddNearbyAgent(agent->neighbours, &agent->neighbourCount, kept, found[k], distanceSqr);
        }

        const NavAgentCorridor& corridor = agent->corridor;
        const bool trivialPath = corridor.GetCount() == 0 || corridor.GetFirstPolygon() == corridor.GetLastPolygon();
        const bool endsAhead = agent->cornerCount > 0 && (agent->cornerFlags[0] & (kCornerEnd | kCornerOffMeshStart)) != 0;
        // Walls are dropped when the agent is in its last polygon or its next corner is the goal
        // or a connection, so that they do not hold it off a point it must reach.
        if (trivialPath || endsAhead)
            agent->boundary.Clear();
        else if (NavVDist2DSqr(agent->boundary.GetCentre(), agent->position) > (range * 0.25f) * (range * 0.25f))
            agent->boundary.Refresh(corridor.GetFirstPolygon(), agent->position, range + agent->clearanceRadius, m_Query,
                                    AgentFilter(agent));
    }
}

// Collects the next corners and, if the agent's flags allow, tries to straighten the corridor
// towards them. The corners stored here are not updated by the shortcut; it shows in those of the
// next update.
void NavCrowd::PlanCorners(NavCrowdAgent* agent)
{
    const NavAreaFilter* filter = AgentFilter(agent);
    NavAgentCorridor& corridor = agent->corridor;
    agent->cornerCount = corridor.CollectCorners(agent->cornerPoints, agent->cornerFlags, agent->cornerRefs, kNavCrowdMaxCorners,
                                                 m_Query, filter);
    if ((agent->settings.updateFlags & kNavCrowdVisibilityShortcuts) == 0 || agent->cornerCount == 0)
        return;
    // Aims at the second corner where there is one, otherwise at the only corner.
    const float* target = &agent->cornerPoints[std::min(1, agent->cornerCount - 1) * 3];
    if (agent->cornerCount >= 2)
    {
        // Worth a shortcut only when going straight to corner 1 is cheaper
        // than going there by corner 0.
        const float* corner0 = &agent->cornerPoints[0];
        const float* corner1 = &agent->cornerPoints[3];
        float t, normal[3], direct = 0, toFirst = 0, onward = 0;
        uint32_t mask;
        m_Query->CastCostRay(corridor.GetFirstPolygon(), corridor.GetPosition(), corner1, filter, &t, normal, &mask, &direct);
        m_Query->CastCostRay(corridor.GetFirstPolygon(), corridor.GetPosition(), corner0, filter, &t, normal, &mask, &toFirst);
        m_Query->CastCostRay(agent->cornerRefs[0], corner0, corner1, filter, &t, normal, &mask, &onward);
        // On equal cost the corridor stays as it is. If going straight costs 9 and the two legs
        // cost 4 and 5, nothing changes.
        if (!(direct < toFirst + onward))
            return;
    }
    // The distance grows with the agent: a radius of 0.5 gives 15.
    corridor.ShortcutAhead(target, 30 * agent->settings.radius, m_Query, filter);
}

// Puts an agent near the start of a connection into waiting, and into traversing once the
// connection is free. The test is repeated in each update until it succeeds. Corners are planned
// only for walking agents, so a waiting one keeps the corners that brought it here.
void NavCrowd::TriggerOffMeshConnection(NavCrowdAgent* agent)
{
    const int last = agent->cornerCount - 1;
    const float reach = 2.25f * agent->settings.radius;
    const bool atConnection = last >= 0 && (agent->cornerFlags[last] & kCornerOffMeshStart) != 0 &&
                              NavVDist2DSqr(&agent->cornerPoints[last * 3], agent->position) <= reach * reach;
    // An agent that has been pushed out of reach goes back to walking and approaches again.
    if (!atConnection)
    {
        if (agent->state == kNavAgentWaiting)
            agent->state = kNavAgentWalking;
        return;
    }

    agent->state = kNavAgentWaiting;
    const NavPolygonRef connection = agent->cornerRefs[last];
    uint16_t word = 0;
    // If the state cannot be read, the agent keeps waiting, just as it does at a closed or
    // occupied connection.
    if (m_TileSet == nullptr || NavStatusFailed(m_TileSet->GetOffMeshConnectionState(connection, &word)))
        return;
    if ((word & kNavOffMeshActivated) == 0 || (word & kNavOffMeshOccupied) != 0)
        return;
    const int slot = SlotOf(agent);
    NavCrowdLinkTraversal& traversal = m_Traversals[slot];
    NavPolygonRef refs[2];
    if (!agent->corridor.EnterOffMeshConnection(connection, refs, traversal.startPoint, traversal.endPoint, m_Query))
        return;
    // Marked only after the corridor has entered, so a failed entry does not block the connection.
    // Agents later in the list then find it occupied in this same update.
    m_TileSet->SetOffMeshConnectionOccupied(connection, true);
    NavVCopy(traversal.entryPoint, agent->position);
    traversal.connectionRef = connection;
    traversal.active = 1;
    traversal.elapsed = 0;
    // Measured on x and z only, so height does not lengthen the crossing.
    traversal.length = NavVDist2D(traversal.startPoint, traversal.endPoint);
    agent->state = kNavAgentTraversing;
    // The old corners and neighbours no longer apply, and with the counts at 0 the later phases of
    // this update do not use them.
    agent->cornerCount = 0;
    agent->neighbourCount = 0;
}

// Adds up the way along the corners, but never returns more than limit. With limit 1 and legs of
// 0.4 and 0.3 the result is 0.7 if the last corner ends the path, otherwise 1.
float NavCrowd::LimitByGoalDistance(const NavCrowdAgent* agent, float limit) const
{
    if (agent->cornerCount == 0)
        return std::min(NavVDist2D(agent->position, agent->corridor.GetGoal()), limit);
    float distance = 0;
    const float* from = agent->position;
    for (int i = 0; i < agent->cornerCount; ++i)
    {
        distance += NavVDist2D(from, &agent->cornerPoints[i * 3]);
        if (distance >= limit)
            return limit;
        from = &agent->cornerPoints[i * 3];
    }
    // Corners that stop short of the end leave the goal farther than limit.
    return (agent->cornerFlags[agent->cornerCount - 1] & kCornerEnd) != 0 ? distance : limit;
}

// Sets desiredVelocity from a direction, a speed that drops near the goal, and an optional push
// away from neighbours. It also moves the agent onto its goal when the next step would reach it.
void NavCrowd::Steer(NavCrowdAgent* agent, float dt)
{
    agent->directMove = 0;
    if (agent->state != kNavAgentWalking && agent->state != kNavAgentWaiting)
        return;

    float direction[3] = {0, 0, 0};
    if ((agent->settings.updateFlags & kNavCrowdAnticipateTurns) != 0)
    {
        if (agent->cornerCount > 0)
        {
            float p0[3], p1[3];
            Horizontal(p0, &agent->cornerPoints[0], agent->position);
            Horizontal(p1, &agent->cornerPoints[std::min(1, agent->cornerCount - 1) * 3], agent->position);
            const float length1 = NavVLen(p1);
            if (length1 > 0.001f)
                NavVScale(p1, p1, 1.0f / length1);
            // Leans away from the coming turn to take it in a wider curve. With corners at (2, 0)
            // and (2, 2) in x and z, seen from the agent, the result before scaling is about
            // (1.29, -0.71). With a single corner it points straight there.
            NavVMad(direction, p0, p1, -NavVLen(p0) * 0.5f);
            NormalizeOrZero(direction);
        }
    }
    else if (agent->state == kNavAgentWalking)
    {
        const float* target = nullptr;
        if (agent->cornerCount > 0)
            target = &agent->cornerPoints[0];
        else if (agent->corridor.GetCount() > 0)
            target = agent->corridor.GetGoal();
        if (target != nullptr)
        {
            Horizontal(direction, target, agent->position);
            NormalizeOrZero(direction);
        }
    }

    float speed = 0;
    if (agent->stopped == 0 && agent->state != kNavAgentWaiting)
    {
        speed = agent->settings.maxSpeed;
        // Slowing starts two radii from the goal, but full speed lasts until a third of that. With
        // radius 0.5 the distance is 1, and at 0.2 from the goal the factor is 0.6.
        const float slowDistance = 2 * agent->settings.radius;
        const float toGoal = LimitByGoalDistance(agent, slowDistance);
        const float step = dt * NavVLen(agent->velocity);
        // The second case catches fast agents. With slowDistance 1, step 2 and the goal 1.5 away,
        // toGoal is capped at 1 and the first case fails; measuring again up to 2 finds 1.5.
        const bool arrives = (toGoal < step + 0.0001f && slowDistance > toGoal) ||
                             (slowDistance < step && LimitByGoalDistance(agent, step) < step);
        if (arrives)
        {
            speed = 0;
            agent->corridor.JumpToGoal();
            NavVSet(agent->velocity, 0, 0, 0);
            NavVCopy(agent->position, agent->corridor.GetPosition());
        }
        else if (slowDistance > toGoal)
            speed *= std::min(1.0f, 3 * toGoal / slowDistance);
        // Close to the goal, walls and avoidance give way: directMove makes Integrate use
        // desiredVelocity as it is.
        if (arrives || slowDistance > toGoal)
        {
            agent->boundary.Clear();
            agent->directMove = 1;
        }
    }
    agent->desiredSpeed = speed;
    NavVScale(agent->desiredVelocity, direction, speed);

    if ((agent->settings.updateFlags & kNavCrowdSeparation) == 0)
        return;
    const float separation = 2.5f * agent->settings.radius;
    float sum[3] = {0, 0, 0};
    float weights = 0;
    for (int k = 0; k < agent->neighbourCount; ++k)
    {
        const NavCrowdAgent* other = m_ActiveList[agent->neighbours[k].index];
        float away[3];
        Horizontal(away, agent->position, other->position);
        const float distanceSqr = NavVLenSqr(away);
        // Neighbours almost on the same spot give no usable direction and are left to
        // ResolveCollisions.
        if (distanceSqr < 0.00001f || distanceSqr > separation * separation)
            continue;
        const float distance = NavSqrt(distanceSqr);
        const float ratio = distance / separation;
        // The push is 0.7 at contact of centres and fades to 0 at the separation distance. With
        // radius 1 that distance is 2.5, and a neighbour 1.25 away gives 0.7 * 0.75 = 0.525.
        NavVMad(sum, sum, away, 0.7f * (1 - ratio * ratio) / distance);
        weights += 1;
    }
    if (weights > 0.0001f)
    {
        NavVMad(agent->desiredVelocity, agent->desiredVelocity, sum, 1.0f / weights);
        const float lengthSqr = NavVLenSqr(agent->desiredVelocity);
        // At speed 0 the factor is 0 as well, so separation alone does not set an arrived, stopped
        // or waiting agent moving.
        if (lengthSqr > speed * speed)
            NavVScale(agent->desiredVelocity, agent->desiredVelocity, speed * speed / lengthSqr);
    }
}

// Chooses the velocity to aim for, given the neighbours and walls found earlier. Without avoidance
// it is the desired one unchanged.
void NavCrowd::PlanVelocity(NavCrowdAgent* agent)
{
    if ((agent->settings.updateFlags & kNavCrowdAvoidance) == 0)
    {
        NavVCopy(agent->plannedVelocity, agent->desiredVelocity);
        return;
    }
    // One sampler serves the whole crowd, so the discs and walls of the previous agent have to go
    // first.
    m_Sampler->Reset();
    for (int k = 0; k < agent->neighbourCount; ++k)
    {
        const NavCrowdAgent* other = m_ActiveList[agent->neighbours[k].index];
        m_Sampler->AddDisc(other->position, other->settings.radius, other->velocity, other->desiredVelocity);
    }
    for (int k = 0; k < agent->boundary.GetSegmentCount(); ++k)
    {
        const NavBoundarySegment& segment = agent->boundary.GetSegment(k);
        // Walls are added only when the agent is on their non-negative side. An agent exactly in
        // line with a wall gives area 0 and keeps it.
        if (SignedArea2D(agent->position, segment.start, segment.end) >= 0)
            m_Sampler->AddWall(segment.start, segment.end, segment.meshEdge);
    }
    NavAvoidanceAgent planning;
    planning.position = agent->position;
    planning.radius = agent->settings.radius;
    planning.clearance = AgentFilter(agent)->GetClearanceRadius();
    // The speed from Steer rather than the settings' maximum, so that slowing near the goal
    // carries over into the sampling.
    planning.maxSpeed = agent->desiredSpeed;
    planning.velocity = agent->velocity;
    planning.desiredVelocity = agent->desiredVelocity;
    planning.steeringTarget = GetSteeringTarget(agent);
    m_Sampler->SampleVelocity(planning, agent->plannedVelocity, AvoidanceSettingsOf(agent));
}

void NavCrowd::Integrate(NavCrowdAgent* agent, float dt)
{
    // Borrowed as storage for the old position until the end of Update, which is why it is written
    // even for traversing agents.
    NavVCopy(agent->measuredVelocity, agent->position);
    if (agent->state == kNavAgentTraversing)
        return;
    // Overrides what PlanVelocity chose and skips the acceleration limit, so the agent can slow
    // down in time for its goal.
    if (agent->directMove != 0)
    {
        NavVCopy(agent->plannedVelocity, agent->desiredVelocity);
        NavVCopy(agent->velocity, agent->desiredVelocity);
        NavVMad(agent->position, agent->position, agent->velocity, dt);
        return;
    }
    // The position moves with the velocity from before this step.
    NavVMad(agent->position, agent->position, agent->velocity, dt);
    float change[3];
    NavVSub(change, agent->plannedVelocity, agent->velocity);
    const float length = NavVLen(change);
    // With dt 0.1 and acceleration 8 the velocity may change by 0.8; a wanted change of 2 is
    // scaled by 0.4.
    const float limit = dt * agent->settings.maxAcceleration;
    if (length > limit)
        NavVScale(change, change, limit / length);
    NavVAdd(agent->velocity, agent->velocity, change);
}

// Pushes overlapping agents apart in several small rounds. In each round the displacements are
// worked out from unchanged positions and applied afterwards, so the order of the list does not
// matter. Traversing agents are not moved, but others can still be pushed away from them.
void NavCrowd::ResolveCollisions(int activeCount)
{
    for (int iteration = 0; iteration < kCollisionIterations; ++iteration)
    {
        for (int i = 0; i < activeCount; ++i)
        {
            NavCrowdAgent* agent = m_ActiveList[i];
            if (agent->state == kNavAgentTraversing)
                continue;
            NavVSet(agent->displacement, 0, 0, 0);
            float weights = 0;
            for (int k = 0; k < agent->neighbourCount; ++k)
            {
                const NavCrowdAgent* other = m_ActiveList[agent->neighbours[k].index];
                float away[3];
                Horizontal(away, agent->position, other->position);
                const float radii = agent->settings.radius + other->settings.radius;
                const float distanceSqr = NavVLenSqr(away);
                if (distanceSqr > radii * radii)
                    continue;
                const float distance = NavSqrt(distanceSqr);
                float weight;
                if (distance < 0.0001f)
                {
                    // On top of each other: sideways to the desired velocity,
                    // each of the pair its own way.
                    const float* dv = agent->desiredVelocity;
                    // Comparing slots gives the two opposite signs. If both want to go along +x,
                    // the one with the higher slot moves to +z and the other to -z.
                    if (SlotOf(other) < SlotOf(agent))
                        NavVSet(away, -dv[2], 0, dv[0]);
                    else
                        NavVSet(away, dv[2], 0, -dv[0]);
                    weight = 0.01f;
                }
                else
                    weight = (1.0f / distance) * ((radii - distance) * 0.5f) * 0.7f;
                // With radii adding up to 1 and a distance of 0.6, the overlap is 0.4 and this
                // agent moves 0.14. If its neighbour does the same, 0.12 of overlap is left for
                // the next round.
                NavVMad(agent->displacement, agent->displacement, away, weight);
                weights += 1;
            }
            // Averaged, so an agent in a dense group is not thrown out by the sum of its pushes.
            if (weights > 0.0001f)
                NavVScale(agent->displacement, agent->displacement, 1.0f / weights);
        }
        for (int i = 0; i < activeCount; ++i)
        {
            NavCrowdAgent* agent = m_ActiveList[i];
            if (agent->state != kNavAgentTraversing)
                NavVAdd(agent->position, agent->position, agent->displacement);
        }
    }
}

// Moves an agent over its connection by interpolation, without steering or surface. A stopped
// agent, or one without the traverse flag, stays where it is with the traversal still active.
void NavCrowd::AdvanceTraversal(NavCrowdAgent* agent, float dt)
{
    const int slot = SlotOf(agent);
    NavCrowdLinkTraversal& traversal = m_Traversals[slot];
    if (agent->stopped != 0 || traversal.active == 0 || (agent->settings.updateFlags & kNavCrowdTraverseOffMesh) == 0)
        return;
    // A distance, not a time, in spite of the name: it grows at twice the maximum speed. With
    // maxSpeed 3 a length of 6 takes about a second.
    traversal.elapsed += dt * 2 * agent->settings.maxSpeed;
    if (traversal.elapsed > traversal.length)
    {
        traversal.elapsed = traversal.length;
        CompleteLinkTraversal(slot);
        return;
    }
    // First from where the agent stood onto the connection's start, then across.
    const float approach = std::min(2.25f * agent->settings.radius, 0.15f * traversal.length);
    // With radius 0.5 and length 6 the approach is 0.9, the smaller of 1.125 and 0.9, so at 0.45
    // the agent is halfway to the start point. An approach of 0 cannot get here, which rules out a
    // division by zero.
    if (traversal.elapsed < approach)
        NavVLerp(agent->position, traversal.entryPoint, traversal.startPoint, std::clamp(traversal.elapsed / approach, 0.0f, 1.0f));
    else
    {
        const float across = traversal.length - approach;
        const float u = across > 0 ? std::clamp((traversal.elapsed - approach) / across, 0.0f, 1.0f) : 1.0f;
        NavVLerp(agent->position, traversal.startPoint, traversal.endPoint, u);
    }
    // The crossing is not driven by these, and clearing them keeps an old walking speed from
    // coming back afterwards. Update still measures the real motion from the positions.
    NavVSet(agent->velocity, 0, 0, 0);
    NavVSet(agent->desiredVelocity, 0, 0, 0);
}
