#pragma once
// NavMesh (class 194): a scene's baked navigation data. m_MeshData is the
// tile-set blob; on load it becomes a runtime tile set with one query over
// it. m_Heightmaps lists the terrains agents stand on. Main thread only.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class NavAreaFilter;
class NavMeshTileSet;
class NavMeshPathQuery;
struct NavMeshHit;
struct NavMeshPath;

// One terrain under the mesh: its corner and its terrain data (class 156);
// a reference to any other class counts as missing.
struct HeightmapData
{
    Vector3f position;
    PPtr<Object> terrainData;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(terrainData, "terrainData");
    }
    static const char* GetTypeString() { return "HeightmapData"; }
};

typedef std::vector<HeightmapData> HeightmapDataVector;

class NavMesh : public NamedObject
{
public:
    DECLARE_OBJECT_CLASS(NavMesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()

    NavMesh(MemLabelId label, ObjectCreationMode mode);

    void PostLoad(int mode) override;

    // Rebuilds the tile set and query from m_MeshData; an empty blob builds
    // nothing, a rejected one logs "Creating NavMesh failed".
    void Create();
    // Detaches the crowd when it runs on this mesh, then frees both.
    void Destroy();

    // Null while not built; both are set or neither.
    NavMeshTileSet* GetNavMeshTileSet() const { return m_TileSet; }
    NavMeshPathQuery* GetNavMeshQuery() const { return m_Query; }
    const Vector3f& GetQueryExtents() const { return m_QueryExtents; }
    const HeightmapDataVector& GetHeightmaps() const { return m_Heightmaps; }

    // Queries over the built mesh; each answers false or 0 while it is not
    // built. The polygon nearest a point is searched within the query
    // extents (SamplePosition: within maxDistance).
    // A ray along the surface; off the mesh the hit is left as given.
    bool Raycast(const Vector3f& source, const Vector3f& target, NavMeshHit& hit, const NavAreaFilter& filter);
    bool SamplePosition(const Vector3f& position, NavMeshHit& hit, const NavAreaFilter& filter, float maxDistance) const;
    bool FindClosestEdge(const Vector3f& position, NavMeshHit& hit, const NavAreaFilter& filter);
    // Plans with the layers' costs in place of the filter's; the polygon
    // count, 0 on failure (status 2) or without both ends (path untouched).
    int CalculatePolygonPath(const Vector3f& source, const Vector3f& target, const NavAreaFilter& filter, NavMeshPath& path);
    // Corners from the path's source to its target; 0 unless all fit.
    int CalculateCorners(const NavMeshPath& path, Vector3f* corners, int maxCorners) const;

    void SetMeshData(const uint8_t* bytes, size_t size);
    void SetHeightmaps(const HeightmapDataVector& heightmaps) { m_Heightmaps = heightmaps; }

protected:
    ~NavMesh() override;

private:
    Vector3f m_QueryExtents;
    dynamic_array<uint8_t> m_MeshData;
    HeightmapDataVector m_Heightmaps;
    NavMeshTileSet* m_TileSet;
    NavMeshPathQuery* m_Query;
};

template<class TransferFunction>
void NavMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MeshData, "m_MeshData");
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
}
