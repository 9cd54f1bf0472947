/*
 * Turns polygon soups written as JSON into tile blobs and loads them for the navigation tests. The
 * free functions compose the soup, BuildBlob runs the fixture builder over it, and TestNavMesh
 * loads the bytes into a tile set with a path query on top. Its lookups go from a point to a
 * reference, and from a reference to the tile, polygon and links. Tests check LoadStatus first,
 * because a refused blob does not stop construction.
 */
#include "NavMeshTestContext.h"

#include "tools/navmesh-soup-builder/NavMeshSoupBuilder.h"

Json Rectangle(float x0, float z0, float x1, float z1, float y)
{
    return Json{{"vertices", {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}}};
}

Json Square(float x, float z, float size, float y)
{
    return Rectangle(x, z, x + size, z + size, y);
}

Json Soup(float tileWidth, float tileDepth, const Json& polygons, const Json& links)
{
    // The origin is fixed at zero, so with tile width 2 a polygon starting at x 2 falls in cell 1.
    return Json{{"origin", {0, 0, 0}},
                {"tileSize", {tileWidth, tileDepth}},
                {"agent", {{"height", 2}, {"radius", 0.5}, {"climb", 0.4}}},
                {"polygons", polygons},
                {"offMeshLinks", links}};
}

Json OffMeshLink(const std::vector<float>& start, const std::vector<float>& end, bool bidirectional, float radius)
{
    return Json{{"start", start}, {"end", end}, {"radius", radius}, {"bidirectional", bidirectional}};
}

Json CorridorSoup(int count)
{
    Json polygons = Json::array();
    for (int i = 0; i < count; ++i)
        polygons.push_back(Square(float(i), 0, 1));
    return Soup(float(count), 1, polygons);
}

std::vector<uint8_t> BuildBlob(const Json& soup)
{
    std::vector<uint8_t> blob;
    std::string error;
    // ASSERT cannot be used in a function that returns a value, so a builder failure is recorded
    // with its text and the test carries on.
    EXPECT_TRUE(BuildNavMeshBlob(soup, &blob, &error)) << error;
    return blob;
}

TestNavMesh::TestNavMesh(const Json& soup, int maxNodes) : m_TileSet(nullptr), m_Query(nullptr), m_LoadStatus(kNavFailure)
{
    Load(BuildBlob(soup), maxNodes);
}

TestNavMesh::TestNavMesh(const std::vector<uint8_t>& blob, int maxNodes)
    : m_TileSet(nullptr), m_Query(nullptr), m_LoadStatus(kNavFailure)
{
    Load(blob, maxNodes);
}

void TestNavMesh::Load(const std::vector<uint8_t>& blob, int maxNodes)
{
    m_TileSet = CreateNavMeshTileSet();
    m_LoadStatus = m_TileSet->LoadFromBlob(blob.data(), int(blob.size()), 0);
    m_Query = CreateNavMeshPathQuery();
    // Comes last because the query is set up over the tile set; it is expected to succeed even
    // where the blob was refused.
    EXPECT_EQ(kNavSuccess, m_Query->Init(m_TileSet, maxNodes));
}

TestNavMesh::~TestNavMesh()
{
    // The query was initialised with the tile set, so it goes first.
    DestroyNavMeshPathQuery(m_Query);
    DestroyNavMeshTileSet(m_TileSet);
}

NavPolygonRef TestNavMesh::PolygonAt(float x, float y, float z) const
{
    const float centre[3] = {x, y, z};
    const float extents[3] = {0.1f, 1, 0.1f};
    // Stays 0, the null reference, if the search writes nothing; the status is dropped.
    NavPolygonRef ref = 0;
    m_Query->FindNearestPolygon(centre, extents, &filter, &ref, nullptr);
    return ref;
}

const NavMeshTile* TestNavMesh::TileOf(NavPolygonRef ref) const
{
    const NavMeshTile* tile = nullptr;
    const NavMeshPolygon* polygon = nullptr;
    m_TileSet->ResolveRef(ref, &tile, &polygon);
    return tile;
}

const NavMeshPolygon* TestNavMesh::PolygonOf(NavPolygonRef ref) const
{
    const NavMeshTile* tile = nullptr;
    const NavMeshPolygon* polygon = nullptr;
    m_TileSet->ResolveRef(ref, &tile, &polygon);
    return polygon;
}

std::vector<NavPolygonRef> TestNavMesh::OffMeshConnections() const
{
    std::vector<NavPolygonRef> refs;
    for (int i = 0; i < m_TileSet->GetTileCapacity(); ++i)
    {
        const NavMeshTile* tile = m_TileSet->TileInSlot(i);
        // A slot without a header holds no tile.
        if (tile->header == nullptr)
            continue;
        for (int k = 0; k < tile->header->polygonCount; ++k)
            if (tile->polygons[k].IsOffMesh())
                refs.push_back(m_TileSet->RefBaseOfTile(tile) | NavPolygonRef(k));
    }
    return refs;
}

std::vector<NavMeshPolygonLink> TestNavMesh::LinksOf(NavPolygonRef ref) const
{
    std::vector<NavMeshPolygonLink> links;
    const NavMeshTile* tile = TileOf(ref);
    const NavMeshPolygon* polygon = PolygonOf(ref);
    // Must come before the walk, which reads through both pointers; a reference that resolves to
    // no polygon yields an empty list.
    if (polygon == nullptr)
        return links;
    for (uint32_t i = polygon->firstLink; i != kNavNullLink; i = tile->links[i].next)
        links.push_back(tile->links[i]);
    return links;
}

NavMeshStatus TestNavMesh::FindPath(const float* start, const float* end, std::vector<NavPolygonRef>* path, int max,
                                    const NavAreaFilter* searchFilter)
{
    const NavAreaFilter* used = searchFilter != nullptr ? searchFilter : &filter;
    const float extents[3] = {0.5f, 2, 0.5f};
    NavPolygonRef startRef = 0, endRef = 0;
    float startPoint[3], endPoint[3];
    m_Query->FindNearestPolygon(start, extents, used, &startRef, startPoint);
    m_Query->FindNearestPolygon(end, extents, used, &endRef, endPoint);
    m_Query->BeginPathSearch(startRef, endRef, startPoint, endPoint, used);
    m_Query->ContinuePathSearch(65535, nullptr);
    // FinishPathSearch may write up to max entries, so the buffer gets that size first and is cut
    // to the real count afterwards.
    path->assign(size_t(max), 0);
    int count = 0;
    const NavMeshStatus status = m_Query->FinishPathSearch(path->data(), &count, max);
    path->resize(size_t(count));
    return status;
}
