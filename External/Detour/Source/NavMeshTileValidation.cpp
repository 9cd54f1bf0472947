/*
 * Works out where each section of a tile lies and checks the tile's contents before they are read
 * in place. ValidateTileData first gets the layout from ComputeTileSections and compares its end
 * with the data size, so the later pointer casts stay inside the buffer. It then walks polygons,
 * bounds nodes and off-mesh records, with ValidPolygon and ValidDetail each covering one polygon.
 * The order matters, because the walks rely on counts already known to be non-negative and backed
 * by bytes.
 */
#include "External/Detour/Source/NavMeshTileValidation.h"

bool ComputeTileSections(const NavMeshTileHeader& header, NavMeshTileSections* sections)
{
    const int32_t counts[] = {header.vertexCount, header.polygonCount, header.linkSlotCount, header.detailMeshCount,
                              header.detailVertexCount, header.detailTriangleCount, header.boundsNodeCount,
                              header.offMeshConnectionCount};
    // Must stay in the same order as counts and offsets, which share the index i. The two 12s are
    // vertices of three floats, so 10 vertices push the polygons 120 bytes past the header.
    const int64_t sizes[] = {12, sizeof(NavMeshPolygon), sizeof(NavMeshPolygonLink), sizeof(NavMeshDetailSubMesh), 12,
                             sizeof(NavMeshDetailTriangle), sizeof(NavMeshBoundsNode), sizeof(NavOffMeshRecord)};
    int64_t* offsets[] = {&sections->vertices, &sections->polygons, &sections->links, &sections->detailMeshes,
                          &sections->detailVertices, &sections->detailTriangles, &sections->boundsNodes,
                          &sections->offMeshRecords};
    int64_t offset = sizeof(NavMeshTileHeader);
    for (int i = 0; i < 8; ++i)
    {
        if (counts[i] < 0)
            return false;
        *offsets[i] = offset;
        // The product is taken in 64 bits, so a huge count yields a huge end that the size check
        // rejects instead of wrapping to a small one.
        offset += int64_t(counts[i]) * sizes[i];
    }
    sections->end = offset;
    return true;
}

namespace
{
bool ValidPolygon(const NavMeshTileHeader& header, const NavMeshPolygon& polygon)
{
    const int type = polygon.GetType();
    if (type > kNavPolygonOffMesh || polygon.GetArea() >= 32)
        return false;
    const int count = polygon.vertexCount;
    if (type == kNavPolygonOffMesh ? count != 2 : (count < 3 || count > kNavMaxPolygonVertices))
        return false;
    for (int j = 0; j < count; ++j)
    {
        if (polygon.vertices[j] >= header.vertexCount)
            return false;
        // A plain code is the neighbour's index plus one, with 0 for no neighbour. With 8
        // polygons, code 8 means polygon 7 and is valid, while 9 is not.
        const uint16_t code = polygon.neighbours[j];
        if (code & kNavBorderEdge)
        {
            if ((code & ~kNavBorderEdge) > 7)
                return false;
        }
        else if (code > header.polygonCount)
            return false;
    }
    return true;
}

bool ValidDetail(const NavMeshTileHeader& header, const NavMeshPolygon& polygon, const NavMeshDetailSubMesh& mesh,
                 const NavMeshDetailTriangle* triangles)
{
    if (uint64_t(mesh.triangleBase) + mesh.triangleCount > uint64_t(header.detailTriangleCount))
        return false;
    for (uint32_t t = 0; t < mesh.triangleCount; ++t)
    {
        const NavMeshDetailTriangle& triangle = triangles[mesh.triangleBase + t];
        for (int k = 0; k < 3; ++k)
        {
            const uint16_t index = triangle.vertices[k];
            // Indices below the polygon's vertex count name its own vertices, and the rest count
            // on from vertexBase. With 5 polygon vertices and a base of 10, index 6 reads detail
            // vertex 11.
            if (index >= polygon.vertexCount &&
                uint64_t(mesh.vertexBase) + index - polygon.vertexCount >= uint64_t(header.detailVertexCount))
                return false;
        }
    }
    return true;
}
} // namespace

bool ValidateTileData(const unsigned char* data, int dataSize, uint32_t polygonLimit)
{
    const NavMeshTileHeader& header = *reinterpret_cast<const NavMeshTileHeader*>(data);
    NavMeshTileSections sections;
    if (!ComputeTileSections(header, &sections) || sections.end > dataSize)
        return false;
    if (uint32_t(header.polygonCount) > polygonLimit)
        return false;

    const NavMeshPolygon* polygons = reinterpret_cast<const NavMeshPolygon*>(data + sections.polygons);
    const NavMeshDetailSubMesh* meshes = reinterpret_cast<const NavMeshDetailSubMesh*>(data + sections.detailMeshes);
    const NavMeshDetailTriangle* triangles = reinterpret_cast<const NavMeshDetailTriangle*>(data + sections.detailTriangles);
    for (int i = 0; i < header.polygonCount; ++i)
    {
        const NavMeshPolygon& polygon = polygons[i];
        if (!ValidPolygon(header, polygon))
            return false;
        // Off-mesh polygons skip the detail check. For the others, detail mesh i belongs to
        // polygon i.
        if (polygon.IsOffMesh())
            continue;
        if (i >= header.detailMeshCount || !ValidDetail(header, polygon, meshes[i], triangles))
            return false;
    }

    const NavMeshBoundsNode* nodes = reinterpret_cast<const NavMeshBoundsNode*>(data + sections.boundsNodes);
    for (int i = 0; i < header.boundsNodeCount; ++i)
    {
        const int64_t index = nodes[i].index;
        // A negative index is a skip forward by that many nodes, which may land at most one past
        // the end. With 10 nodes, -3 at node 7 reaches 10 and passes, while -4 fails.
        if (index >= 0 ? index >= header.polygonCount : -index > int64_t(header.boundsNodeCount) - i)
            return false;
    }

    if (header.offMeshConnectionCount > 0 &&
        (header.offMeshBase < 0 || int64_t(header.offMeshBase) + header.offMeshConnectionCount > header.polygonCount))
        return false;
    const NavOffMeshRecord* records = reinterpret_cast<const NavOffMeshRecord*>(data + sections.offMeshRecords);
    for (int i = 0; i < header.offMeshConnectionCount; ++i)
    {
        // The range test comes first because the second test uses the index to read a polygon.
        if (records[i].polygon >= header.polygonCount || !polygons[records[i].polygon].IsOffMesh())
            return false;
    }
    return true;
}
