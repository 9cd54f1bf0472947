/*
 * Finds the height at which an agent stands at a point on the navigation mesh. GetHeight raises
 * the point by the lift, asks the polygon's detail triangles and the terrains separately, and
 * picks between the two answers. Init supplies the query, the terrain list and the lift; with null
 * pointers the matching source reports no height. TerrainHeightAt samples one terrain through the
 * engine service hooks and needs no query object.
 */
#include "Runtime/NavMesh/HeightMeshQuery.h"

#include "External/Detour/Include/NavMeshGeometry.h"
#include "External/Detour/Include/NavMeshPathQuery.h"
#include "External/Detour/Include/NavMeshTileSet.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/EngineHooks/EngineServices.h"

#include <cmath>
#include <limits>

namespace
{
// Corner i of a detail triangle: a polygon vertex below the polygon's vertex
// count, a detail vertex of the polygon's block above it.
const float* DetailCorner(const NavMeshTile& tile, const NavMeshPolygon& polygon, const NavMeshDetailSubMesh& detail, int index)
{
    // With 5 polygon vertices and a vertexBase of 10, index 3 is the polygon's own fourth vertex,
    // while index 7 is detail vertex 10 + 7 - 5 = 12, whose floats start at 36.
    if (index < polygon.vertexCount)
        return &tile.vertices[polygon.vertices[index] * 3];
    return &tile.detailVertices[(detail.vertexBase + index - polygon.vertexCount) * 3];
}
} // namespace

HeightMeshQuery::HeightMeshQuery() : m_Query(nullptr), m_Heightmaps(nullptr), m_Lift(0.0f)
{
}

HeightMeshQuery::~HeightMeshQuery()
{
}

void HeightMeshQuery::Init(const NavMeshPathQuery* query, const HeightmapDataVector* heightmaps, float lift)
{
    m_Query = query;
    m_Heightmaps = heightmaps;
    m_Lift = lift;
}

NavMeshStatus HeightMeshQuery::GetHeight(NavPolygonRef ref, const float* position, float* height) const
{
    const float raised[3] = {position[0], position[1] + m_Lift, position[2]};
    // The helpers write the raised y on failure, so they fill locals, and a total failure returns
    // the caller's unraised y instead.
    float detail = 0.0f;
    float terrain = 0.0f;
    const bool hasDetail = GetDetailHeight(ref, raised, &detail);
    const bool hasTerrain = GetTerrainHeight(raised, &terrain);
    if (!hasDetail && !hasTerrain)
    {
        *height = position[1];
        return kNavFailure;
    }
    // For y 1 and lift 0.5 the raised y is 1.5; a detail height of 1.2 is 0.3 away and a terrain
    // at 1.4 is 0.1 away, so 1.4 is taken. A tie goes to the terrain.
    if (hasDetail && hasTerrain)
        *height = std::fabs(raised[1] - detail) < std::fabs(raised[1] - terrain) ? detail : terrain;
    else
        *height = hasDetail ? detail : terrain;
    return kNavSuccess;
}

bool HeightMeshQuery::GetDetailHeight(NavPolygonRef ref, const float* point, float* height) const
{
    *height = point[1];
    if (m_Query == nullptr || m_Query->GetTileSet() == nullptr)
        return false;
    const NavMeshTile* tile = nullptr;
    const NavMeshPolygon* polygon = nullptr;
    if (NavStatusFailed(m_Query->GetTileSet()->ResolveRef(ref, &tile, &polygon)))
        return false;

    // A link has two end points and is handled before any detail mesh is looked up. The height is
    // weighted by distance: ends at y 2 and 6 with distances 1 and 3 give 2 + 4 * 1 / 4 = 3.
    if (polygon->IsOffMesh())
    {
        const float* a = &tile->vertices[polygon->vertices[0] * 3];
        const float* b = &tile->vertices[polygon->vertices[1] * 3];
        const float dA = NavVDist(point, a);
        const float dB = NavVDist(point, b);
        // Coincident ends and point: the start's height.
        const float sum = dA + dB;
        *height = sum > 0.0f ? a[1] + (b[1] - a[1]) * dA / sum : a[1];
        return true;
    }

    const uint32_t polygonIndex = m_Query->GetTileSet()->PolygonIndexOfRef(ref);
    const NavMeshDetailSubMesh& detail = tile->detailMeshes[polygonIndex];
    bool found = false;
    float best = 0.0f;
    for (int i = 0; i < detail.triangleCount; ++i)
    {
        const NavMeshDetailTriangle& triangle = tile->detailTriangles[detail.triangleBase + i];
        float candidate = 0.0f;
        if (!HeightInTriangle(point, DetailCorner(*tile, *polygon, detail, triangle.vertices[0]),
                              DetailCorner(*tile, *polygon, detail, triangle.vertices[1]),
                              DetailCorner(*tile, *polygon, detail, triangle.vertices[2]), &candidate))
            continue;
        // Triangles may overlap in plan, so the height nearest to the point's y wins. Testing
        // found first keeps the initial 0 from competing as a height.
        if (!found || std::fabs(point[1] - candidate) < std::fabs(point[1] - best))
            best = candidate;
        found = true;
    }
    if (found)
        *height = best;
    return found;
}

bool HeightMeshQuery::GetTerrainHeight(const float* point, float* height) const
{
    *height = point[1];
    if (m_Heightmaps == nullptr || m_Heightmaps->empty())
        return false;
    // Starting at minus infinity lets terrain below zero win too.
    float best = -std::numeric_limits<float>::infinity();
    bool found = false;
    for (const HeightmapData& heightmap : *m_Heightmaps)
    {
        float h = 0.0f;
        if (!TerrainHeightAt(heightmap, point, &h))
            continue;
        // Keeps the highest surface strictly below the point: for y 1.5 and surfaces at 0.2, 1.1
        // and 3, the result is 1.1. A surface exactly at the point is ignored, so terrain level
        // with the foot is found only with a positive lift.
        if (h < point[1] && h > best)
        {
            best = h;
            *height = h;
            found = true;
        }
    }
    return found;
}

bool TerrainHeightAt(const HeightmapData& heightmap, const float* point, float* height)
{
    *height = point[1];
    const EngineServices& services = GetEngineServices();
    if (services.getHeightmapSize == nullptr || services.getInterpolatedHeight == nullptr)
        return false;
    Object* terrainData = heightmap.terrainData.Dereference();
    if (terrainData == nullptr || terrainData->GetClassID() != ClassID::TerrainData)
        return false;
    const Vector3f size = services.getHeightmapSize(*terrainData);
    // u and v are fractions of the terrain's extent from its corner: a corner at x 100, a size of
    // 500 and a point at 350 give 0.5.
    const float u = (point[0] - heightmap.position.x) * (1.0f / size.x);
    const float v = (point[2] - heightmap.position.z) * (1.0f / size.z);
    // Written as a negated range so that NaN is refused, as when a zero size meets a point on the
    // corner. Both edges count as inside.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return false;
    *height = heightmap.position.y + services.getInterpolatedHeight(*terrainData, u, v);
    return true;
}
