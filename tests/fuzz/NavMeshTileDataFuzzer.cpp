// libFuzzer target: each input is loaded as a navigation tile-set blob; then,
// at each loaded tile's corners and centre, the queries an agent would ask:
// the nearest polygon, a path and its corners, a ray, the nearest edge and
// the wall segments.
#include "External/Detour/Include/NavMeshPathQuery.h"
#include "External/Detour/Include/NavMeshTileSet.h"

#include <cstddef>
#include <cstdint>

namespace
{
const int kMaxPath = 64;

// Runs the queries from five points of one tile's bounding box. The anchor is in and out: the
// first polygon found for any tile is stored there and stays the start of every later path, so
// paths can run from one tile to another.
void QueryAround(NavMeshPathQuery& query, const NavMeshTileHeader& header, const NavAreaFilter& filter, NavPolygonRef* anchor,
                 float* anchorPoint)
{
    const float extents[3] = {header.agentRadius, header.agentHeight, header.agentRadius};
    const float y = (header.boundsMin[1] + header.boundsMax[1]) * 0.5f;
    const float points[5][3] = {
        {header.boundsMin[0], y, header.boundsMin[2]},
        {header.boundsMax[0], y, header.boundsMin[2]},
        {header.boundsMax[0], y, header.boundsMax[2]},
        {header.boundsMin[0], y, header.boundsMax[2]},
        {(header.boundsMin[0] + header.boundsMax[0]) * 0.5f, y, (header.boundsMin[2] + header.boundsMax[2]) * 0.5f},
    };
    for (const float* point : points)
    {
        // Zero means no polygon; a point with none near it is skipped, since the queries below all
        // start from a found polygon.
        NavPolygonRef ref = 0;
        float nearest[3];
        query.FindNearestPolygon(point, extents, &filter, &ref, nearest);
        if (ref == 0)
            continue;
        if (*anchor == 0)
        {
            *anchor = ref;
            for (int k = 0; k < 3; ++k)
                anchorPoint[k] = nearest[k];
        }

        NavPolygonRef path[kMaxPath];
        int count = 0;
        // For the point that sets the anchor, start and end are the same polygon. The three search
        // steps run whatever status each returns.
        query.BeginPathSearch(*anchor, ref, anchorPoint, nearest, &filter);
        query.ContinuePathSearch(65535, nullptr);
        query.FinishPathSearch(path, &count, kMaxPath);
        if (count > 0)
        {
            // Two entries more than the path can hold: 66 corners, so 198 floats.
            float corners[(kMaxPath + 2) * 3];
            unsigned char flags[kMaxPath + 2];
            NavPolygonRef refs[kMaxPath + 2];
            int cornerCount = 0;
            query.BuildStraightPath(anchorPoint, nearest, path, count, 0, corners, flags, refs, &cornerCount, kMaxPath + 2);
        }

        float t, hitPoint[3], hitNormal[3];
        // Cast back towards the anchor, opposite to the path. It reuses path and count, so it has
        // to follow BuildStraightPath.
        query.CastRay(ref, nearest, anchorPoint, &filter, &t, hitPoint, hitNormal, path, &count, kMaxPath);
        uint32_t mask;
        query.FindNearestEdge(ref, nearest, &filter, &mask, hitNormal, hitPoint);
        // Six floats a segment, two 3D end points; the 32 passed below must match both arrays.
        float segments[32 * 6];
        NavPolygonRef segmentRefs[32];
        query.CollectWallSegments(ref, &filter, segments, segmentRefs, &count, 32);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly 1048576 bytes still runs; the limit also keeps the int cast below in range.
    if (size > (1 << 20))
        return 0;
    NavMeshTileSet* tileSet = CreateNavMeshTileSet();
    NavMeshPathQuery* query = CreateNavMeshPathQuery();
    // The load's result is not looked at; Init decides whether queries run.
    tileSet->LoadFromBlob(data, int(size), 0);
    if (query->Init(tileSet, 512) == kNavSuccess)
    {
        NavAreaFilter filter;
        NavPolygonRef anchor = 0;
        float anchorPoint[3] = {0, 0, 0};
        for (int i = 0; i < tileSet->GetTileCapacity(); ++i)
        {
            const NavMeshTile* tile = tileSet->TileInSlot(i);
            // The loop covers the slots' full capacity, and an empty slot has no header.
            if (tile->header != nullptr)
                QueryAround(*query, *tile->header, filter, &anchor, anchorPoint);
        }
    }
    // The query was initialised on the tile set, so it goes first.
    DestroyNavMeshPathQuery(query);
    DestroyNavMeshTileSet(tileSet);
    return 0;
}
