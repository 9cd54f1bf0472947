#pragma once
// Navigation scenarios built from small polygon soups with the fixture
// builder: a loaded tile set with a query over it, and the helpers that find
// polygons and reach into the loaded tiles.

#include "External/Detour/Include/NavMeshPathQuery.h"
#include "External/Detour/Include/NavMeshTileSet.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

typedef nlohmann::ordered_json Json;

// Soup pieces. A square has its corner at (x, z) and the given height.
Json Square(float x, float z, float size, float y = 0);
Json Rectangle(float x0, float z0, float x1, float z1, float y = 0);
// A soup with default agent (height 2, radius 0.5, climb 0.4).
Json Soup(float tileWidth, float tileDepth, const Json& polygons, const Json& links = Json::array());
Json OffMeshLink(const std::vector<float>& start, const std::vector<float>& end, bool bidirectional = true, float radius = 0.5f);

std::vector<uint8_t> BuildBlob(const Json& soup);

class NavMeshTileSetTestAccess
{
public:
    static void SetChangeCounter(NavMeshTileSet* tileSet, int32_t value) { tileSet->m_ChangeCounter = value; }
};

class TestNavMesh
{
public:
    explicit TestNavMesh(const Json& soup, int maxNodes = 2048);
    explicit TestNavMesh(const std::vector<uint8_t>& blob, int maxNodes = 2048);
    ~TestNavMesh();
    TestNavMesh(const TestNavMesh&) = delete;
    TestNavMesh& operator=(const TestNavMesh&) = delete;

    NavMeshStatus LoadStatus() const { return m_LoadStatus; }
    NavMeshTileSet& TileSet() { return *m_TileSet; }
    NavMeshPathQuery& Query() { return *m_Query; }

    // The polygon under (x, y, z) within 0.1 horizontally and 1 vertically.
    NavPolygonRef PolygonAt(float x, float y, float z) const;
    const NavMeshTile* TileOf(NavPolygonRef ref) const;
    const NavMeshPolygon* PolygonOf(NavPolygonRef ref) const;
    // The off-mesh connection polygons, in slot and polygon order.
    std::vector<NavPolygonRef> OffMeshConnections() const;
    // Links of a polygon in list order.
    std::vector<NavMeshPolygonLink> LinksOf(NavPolygonRef ref) const;
    // A whole search: Begin, one Continue of 65535 iterations, Finish.
    NavMeshStatus FindPath(const float* start, const float* end, std::vector<NavPolygonRef>* path, int max = 256,
                           const NavAreaFilter* filter = nullptr);

    NavAreaFilter filter;

private:
    void Load(const std::vector<uint8_t>& blob, int maxNodes);

    NavMeshTileSet* m_TileSet;
    NavMeshPathQuery* m_Query;
    NavMeshStatus m_LoadStatus;
};

// A straight row of count unit squares along x in one tile.
Json CorridorSoup(int count);
