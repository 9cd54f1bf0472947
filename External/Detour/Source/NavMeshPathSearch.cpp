// The A* search over polygons, run in slices.
#include "External/Detour/Include/NavMeshPathQuery.h"

#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshTileSet.h"
#include "External/Detour/Source/NavSearchNodes.h"

#include <algorithm>
#include <cfloat>

namespace
{
// Keeps the heuristic just below the true distance.
const float kHeuristicScale = 0.999f;
} // namespace

// Measures a straight line from the point of the polygon nearest the goal, so a polygon 10 units
// away scores 9.99. The value depends only on the polygon and the goal, which lets
// ContinuePathSearch compute it once per node and reuse it.
float NavMeshPathQuery::DistanceToGoal(NavPolygonRef ref, const NavMeshTile* tile, const NavMeshPolygon* polygon, const float* goal) const
{
    float nearest[3];
    NearestPointOnResolvedPolygon(ref, tile, polygon, goal, nearest);
    return NavVDist(nearest, goal) * kHeuristicScale;
}

// Checks the request and seeds the open list with the start polygon; ContinuePathSearch then
// expands nodes and one of the two finish methods collects the path. Only the filter's pointer is
// stored, so the filter must stay alive until the search is finished.
NavMeshStatus NavMeshPathQuery::BeginPathSearch(NavPolygonRef startRef, NavPolygonRef endRef, const float* startPoint,
                                                const float* endPoint, const NavAreaFilter* filter)
{
    ClearSearch();
    // Failure stands until the inputs pass, so after a rejected request the later calls report
    // failure instead of running on old nodes.
    m_Search.status = kNavFailure;
    m_Search.startRef = startRef;
    m_Search.endRef = endRef;
    NavVCopy(m_Search.startPoint, startPoint);
    NavVCopy(m_Search.endPoint, endPoint);
    m_Search.filter = filter;
    if (m_TileSet == nullptr || m_MainPool == nullptr || filter == nullptr || startRef == 0 || endRef == 0 ||
        !m_TileSet->IsRefValid(startRef) || !m_TileSet->IsRefValid(endRef))
        return kNavFailure | kNavInvalidParam;
    // With start and goal in one polygon no node is made and no best node is set here.
    // FinishPathSearch therefore tests for this case before it touches the best node.
    if (startRef == endRef)
    {
        m_Search.status = kNavSuccess;
        return m_Search.status;
    }
    // OfferEdgeNode fills this same pool and open list, so an edge search must not run between the
    // slices of a path search.
    m_MainPool->Clear();
    m_OpenList->Clear();

    const NavMeshTile* startTile;
    const NavMeshPolygon* startPolygon;
    m_TileSet->ResolveRefUnchecked(startRef, &startTile, &startPolygon);
    const float h = DistanceToGoal(startRef, startTile, startPolygon, endPoint);
    NavSearchNode* start = m_MainPool->Acquire(startRef);
    // Pool indices start at 1 because a parent index of 0 means "no parent"; the heuristic array
    // starts at 0, hence the minus one.
    m_NodeHeuristics[m_MainPool->IndexOf(start) - 1] = h;
    NavVCopy(start->position, startPoint);
    start->cost = 0;
    start->total = h;
    start->parentAndState = 0;
    start->SetState(kNavNodeOpen);
    m_OpenList->Push(start);
    m_Search.bestNode = start;
    m_Search.bestHeuristic = h;
    m_Search.status = kNavInProgress;
    return m_Search.status;
}

// Expands at most maxIterations nodes and keeps all its state in m_Search, the pool and the open
// list, so the next call resumes where this one stopped. The lambda gives its many exits one place
// where the iteration count is reported, including a count of 0 when no search is in progress.
NavMeshStatus NavMeshPathQuery::ContinuePathSearch(int maxIterations, int* doneIterations)
{
    int iterations = 0;
    const NavMeshStatus result = [&]() -> NavMeshStatus {
        if (!NavStatusInProgress(m_Search.status))
            return m_Search.status;
        // The tile set can change between slices, so both ends are checked again on each call, and
        // nodes from earlier slices are resolved with a check when they are popped.
        if (!m_TileSet->IsRefValid(m_Search.startRef) || !m_TileSet->IsRefValid(m_Search.endRef))
        {
            m_Search.status = kNavFailure;
            return m_Search.status;
        }
        const NavAreaFilter* filter = m_Search.filter;
        while (iterations < maxIterations && !m_OpenList->Empty())
        {
            ++iterations;
            NavSearchNode* current = m_OpenList->Pop();
            current->SetState(kNavNodeClosed);
            const NavPolygonRef currentRef = current->ref;
            // The goal counts as reached when it is popped, not when it is first seen. While it
            // waits in the open list, a cheaper way into it can still replace its parent.
            if (currentRef == m_Search.endRef)
            {
                m_Search.bestNode = current;
                m_Search.status = kNavSuccess | (m_Search.status & kNavStatusDetailMask);
                return m_Search.status;
            }
            const NavMeshTile* currentTile;
            const NavMeshPolygon* currentPolygon;
            if (NavStatusFailed(m_TileSet->ResolveRef(currentRef, &currentTile, &currentPolygon)))
            {
                m_Search.status = kNavFailure;
                return m_Search.status;
            }
            NavPolygonRef parentRef = 0;
            if (current->GetParent() != 0)
            {
                parentRef = m_MainPool->NodeAt(current->GetParent())->ref;
                if (!m_TileSet->IsRefValid(parentRef))
                {
                    m_Search.status = kNavFailure;
                    return m_Search.status;
                }
            }

            for (uint32_t i = currentPolygon->firstLink; i != kNavNullLink; i = currentTile->links[i].next)
            {
                const NavPolygonRef neighbourRef = currentTile->links[i].ref;
                // Stepping straight back to the parent could not shorten the path, so that link is
                // skipped.
                if (neighbourRef == 0 || neighbourRef == parentRef)
                    continue;
                const NavMeshTile* neighbourTile;
                const NavMeshPolygon* neighbourPolygon;
                m_TileSet->ResolveRefUnchecked(neighbourRef, &neighbourTile, &neighbourPolygon);
                if (!filter->Passes(neighbourPolygon))
                    continue;
                NavSearchNode* neighbour = m_MainPool->Acquire(neighbourRef);
                // A full pool does not end the search. It goes on with the nodes it has, and the
                // flag travels with the result to say that polygons were left out.
                if (neighbour == nullptr)
                {
                    m_Search.status |= kNavOutOfNodes;
                    continue;
                }
                // State 0 marks a node that has never been opened. Its position is chosen on this
                // first visit and then kept, so later arrivals from other polygons are priced to
                // the same point.
                const bool firstVisit = neighbour->GetState() == 0;
                if (firstVisit)
                {
                    float left[3], right[3];
                    if (NavStatusFailed(GetCrossingSegment(currentRef, currentPolygon, currentTile, neighbourRef, neighbourPolygon,
                                                           neighbourTile, left, right)))
                    {
                        m_Search.status = kNavFailure;
                        return m_Search.status;
                    }
                    float d[3], toCurrent[3];
                    NavVSub(d, right, left);
                    const float lengthSqr = NavVLenSqr(d);
                    // Projects the current position onto the shared edge and stays 5% away from
                    // both corners. On an edge 4 long, a projection 5 from the left end gives t =
                    // 1.25, clamped to 0.95, or 3.8 along. An edge shorter than 0.01 uses its left
                    // end, which avoids dividing by almost nothing.
                    if (lengthSqr > 0.0001f)
                    {
                        NavVSub(toCurrent, current->position, left);
                        const float t = std::min(std::max(NavVDot(toCurrent, d) / lengthSqr, 0.05f), 0.95f);
                        NavVMad(neighbour->position, left, d, t);
                    }
                    else
                        NavVCopy(neighbour->position, left);
                }

                float cost = current->cost + StepCost(current->position, neighbour->position, currentTile, currentPolygon, filter);
                float h;
                // The goal polygon is charged for the last leg to the end point too, so its total
                // has no estimate left in it and h is 0.
                if (neighbourRef == m_Search.endRef)
                {
                    cost += StepCost(neighbour->position, m_Search.endPoint, neighbourTile, neighbourPolygon, filter);
                    h = 0;
                }
                else
                {
                    float& known = m_NodeHeuristics[m_MainPool->IndexOf(neighbour) - 1];
                    if (firstVisit)
                        known = DistanceToGoal(neighbourRef, neighbourTile, neighbourPolygon, m_Search.endPoint);
                    h = known;
                }
                const float total = cost + h;
                // Remembers the node nearest the goal as the fallback for a partial path. A node
                // seen for the first time is neither open nor closed, so it passes the cost test
                // below and has its parent set.
                if (h < m_Search.bestHeuristic)
                {
                    m_Search.bestHeuristic = h;
                    m_Search.bestNode = neighbour;
                }
                // An equal total changes nothing. A lower one is accepted even for a closed node,
                // which is then opened again: with 12 known, 12 is skipped and 11.5 replaces it.
                if ((neighbour->IsOpen() || neighbour->IsClosed()) && total >= neighbour->total)
                    continue;
                neighbour->SetParent(m_MainPool->IndexOf(current));
                neighbour->cost = cost;
                neighbour->total = total;
                // An open node is already in the list and has to be moved to suit its new total;
                // pushing it would enter it twice.
                if (neighbour->IsOpen())
                {
                    neighbour->SetState(kNavNodeOpen);
                    m_OpenList->Reposition(neighbour);
                }
                else
                {
                    neighbour->SetState(kNavNodeOpen);
                    m_OpenList->Push(neighbour);
                }
            }
        }
        // An empty list means that everything reachable was tried. This still counts as success,
        // and FinishPathSearch marks the path as partial if the best node is not the goal.
        if (m_OpenList->Empty())
            m_Search.status = kNavSuccess | (m_Search.status & kNavStatusDetailMask);
        return m_Search.status;
    }();
    if (doneIterations != nullptr)
        *doneIterations = iterations;
    return result;
}

// Parents lead from the last node back to the start, so the chain is turned round first and then
// read in walking order. This rewrites links in the pool, which is why both callers clear the
// search afterwards. With 7 polygons and room for 5, the first 5 are kept and the flag is set.
int NavMeshPathQuery::ExtractPath(NavSearchNode* last, NavPolygonRef* path, int max, NavMeshStatus* status) const
{
    int count = 0;
    for (NavSearchNode* node = m_MainPool->ReverseParentChain(last); node != nullptr; node = m_MainPool->NodeAt(node->GetParent()))
    {
        if (count >= max)
        {
            *status |= kNavBufferTooSmall;
            break;
        }
        path[count++] = node->ref;
    }
    return count;
}

// Can also be called while the search is still in progress; the path then leads to the best node
// so far and is marked partial. The search is cleared in every case, so a result can be collected
// only once.
NavMeshStatus NavMeshPathQuery::FinishPathSearch(NavPolygonRef* path, int* count, int max)
{
    *count = 0;
    if (NavStatusFailed(m_Search.status))
    {
        ClearSearch();
        return kNavFailure;
    }
    NavMeshStatus status = m_Search.status;
    if (m_Search.startRef == m_Search.endRef)
    {
        if (max > 0)
            path[(*count)++] = m_Search.startRef;
        else
            status |= kNavBufferTooSmall;
    }
    else
    {
        if (m_Search.bestNode->ref != m_Search.endRef)
            status |= kNavPartialResult;
        *count = ExtractPath(m_Search.bestNode, path, max, &status);
    }
    ClearSearch();
    return kNavSuccess | (status & kNavStatusDetailMask);
}

// Ends the search on an earlier path instead of on the best node, so that the new path joins the
// old one as far along as the search has got.
NavMeshStatus NavMeshPathQuery::FinishPartialPathSearch(const NavPolygonRef* existing, int existingCount, NavPolygonRef* path,
                                                        int* count, int max)
{
    *count = 0;
    if (existingCount <= 0)
        return kNavFailure;
    if (NavStatusFailed(m_Search.status))
    {
        ClearSearch();
        return kNavFailure;
    }
    NavMeshStatus status = m_Search.status;
    if (m_Search.startRef == m_Search.endRef)
        return FinishPathSearch(path, count, max);
    // Scans from the far end of the old path. If it is A, B, C and only A and B have nodes, the
    // result is the path to B.
    NavSearchNode* node = nullptr;
    for (int i = existingCount - 1; i >= 0 && node == nullptr; --i)
        node = m_MainPool->Find(existing[i]);
    if (node == nullptr)
        return kNavFailure;
    if (node->ref != m_Search.endRef)
        status |= kNavPartialResult;
    *count = ExtractPath(node, path, max, &status);
    ClearSearch();
    return kNavSuccess | (status & kNavStatusDetailMask);
}
