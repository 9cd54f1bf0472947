/*
 * Turns the polygons around an agent into a short list of walls sorted by distance. Refresh takes
 * the nearby polygons from the query, asks for the wall segments of each one and passes those
 * within range to InsertSegment, which keeps the order. It also stores the query point as the
 * centre, so centre and segments belong together until the next Refresh or Clear.
 */
#include "External/DetourCrowd/Include/NavAgentBoundary.h"

#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshPathQuery.h"

#include <algorithm>
#include <cfloat>

namespace
{
const int kMaxLocalPolygons = 16;
const int kMaxPolygonSegments = 18;
} // namespace

NavAgentBoundary::NavAgentBoundary() : m_SegmentCount(0)
{
    Clear();
}

void NavAgentBoundary::Clear()
{
    NavVSet(m_Centre, FLT_MAX, FLT_MAX, FLT_MAX);
    m_SegmentCount = 0;
}

void NavAgentBoundary::InsertSegment(float distanceSqr, const float* segment, uint8_t meshEdge)
{
    int at = 0;
    // Empty comes first because the next test reads the last kept segment.
    if (m_SegmentCount == 0)
        at = 0;
    else if (distanceSqr >= m_Segments[m_SegmentCount - 1].distanceSqr)
    {
        // When full, a segment that only ties with the farthest one is dropped too.
        if (m_SegmentCount >= kNavBoundaryMaxSegments)
            return;
        at = m_SegmentCount;
    }
    else
    {
        while (at < m_SegmentCount && m_Segments[at].distanceSqr < distanceSqr)
            ++at;
        // Capped so the shift stays inside the array. With 8 kept and at 2, moved is 7 - 2 = 5:
        // slots 2 to 6 go to 3 to 7, overwriting the farthest.
        const int moved = std::min(m_SegmentCount, kNavBoundaryMaxSegments - 1) - at;
        for (int i = at + moved; i > at; --i)
            m_Segments[i] = m_Segments[i - 1];
    }
    NavBoundarySegment& s = m_Segments[at];
    NavVCopy(s.start, segment);
    NavVCopy(s.end, segment + 3);
    s.distanceSqr = distanceSqr;
    s.meshEdge = meshEdge;
    m_SegmentCount = std::min(m_SegmentCount + 1, kNavBoundaryMaxSegments);
}

void NavAgentBoundary::Refresh(NavPolygonRef ref, const float* point, float range, NavMeshPathQuery* query,
                               const NavAreaFilter* filter)
{
    if (ref == 0)
    {
        Clear();
        return;
    }
    NavVCopy(m_Centre, point);
    m_SegmentCount = 0;

    NavPolygonRef polygons[kMaxLocalPolygons];
    int polygonCount = 0;
    query->CollectLocalPolygons(ref, point, range, filter, polygons, nullptr, &polygonCount, kMaxLocalPolygons);
    const float rangeSqr = range * range;
    for (int p = 0; p < polygonCount; ++p)
    {
        float segments[kMaxPolygonSegments * 6];
        NavPolygonRef neighbours[kMaxPolygonSegments];
        int segmentCount = 0;
        query->CollectWallSegments(polygons[p], filter, segments, neighbours, &segmentCount, kMaxPolygonSegments);
        for (int k = 0; k < segmentCount; ++k)
        {
            // A portal into a usable polygon leads on; it is no wall.
            if (neighbours[k] != 0 && query->PolygonPassesFilter(neighbours[k], filter))
                continue;
            const float* segment = &segments[k * 6];
            float t = 0;
            const float distanceSqr = DistancePointSegmentSquared2D(point, segment, segment + 3, &t);
            if (distanceSqr > rangeSqr)
                continue;
            // A portal whose polygon fails the filter arrives here with a nonzero neighbour and is
            // stored with meshEdge 0.
            InsertSegment(distanceSqr, segment, neighbours[k] == 0 ? 1 : 0);
        }
    }
}
