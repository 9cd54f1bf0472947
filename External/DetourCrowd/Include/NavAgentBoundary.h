#pragma once
// The wall segments near a crowd agent, collected around a centre and kept
// until the agent has moved away from it: at most 8, nearest first.

#include "External/Detour/Include/NavMeshStatus.h"

#include <cstdint>

class NavMeshPathQuery;
class NavAreaFilter;

const int kNavBoundaryMaxSegments = 8;

struct NavBoundarySegment
{
    float start[3];
    float end[3];
    // Squared horizontal distance from the centre.
    float distanceSqr;
    // 1 with no polygon behind the segment, 0 when the filter excludes it.
    uint8_t meshEdge;
};

class NavAgentBoundary
{
public:
    NavAgentBoundary();

    // Count 0, centre at float max.
    void Clear();
    // segment is 6 floats. Keeps the order; the ninth nearest is dropped.
    void InsertSegment(float distanceSqr, const float* segment, uint8_t meshEdge);
    // The walls within range of point over the polygons around ref; ref 0 clears.
    void Refresh(NavPolygonRef ref, const float* point, float range, NavMeshPathQuery* query, const NavAreaFilter* filter);

    const float* GetCentre() const { return m_Centre; }
    int GetSegmentCount() const { return m_SegmentCount; }
    const NavBoundarySegment& GetSegment(int i) const { return m_Segments[i]; }

private:
    float m_Centre[3];
    NavBoundarySegment m_Segments[kNavBoundaryMaxSegments];
    int32_t m_SegmentCount;
};
