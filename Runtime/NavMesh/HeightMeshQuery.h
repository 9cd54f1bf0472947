#pragma once
// The height hook of the crowd's query: places an agent's foot on the baked
// detail triangles or on a terrain under the mesh, whichever is nearer to
// the query point raised by the lift. Pointers are not owned; the crowd
// manager sets them on every rebuild.

#include "External/Detour/Include/NavMeshInterfaces.h"
#include "Runtime/NavMesh/NavMesh.h"

class NavMeshPathQuery;

class HeightMeshQuery : public dtHeightQuery
{
public:
    HeightMeshQuery();
    ~HeightMeshQuery() override;

    void Init(const NavMeshPathQuery* query, const HeightmapDataVector* heightmaps, float lift);

    NavMeshStatus GetHeight(NavPolygonRef ref, const float* position, float* height) const override;
    // Each sets height to point's y first, so a failure leaves it.
    bool GetDetailHeight(NavPolygonRef ref, const float* point, float* height) const;
    bool GetTerrainHeight(const float* point, float* height) const;

    float GetLift() const { return m_Lift; }

private:
    const NavMeshPathQuery* m_Query;
    const HeightmapDataVector* m_Heightmaps;
    float m_Lift;
};

// The terrain's surface under point; false outside it, or when its terrain
// data is missing, not terrain data, or the terrain subsystem is absent.
bool TerrainHeightAt(const HeightmapData& heightmap, const float* point, float* height);
