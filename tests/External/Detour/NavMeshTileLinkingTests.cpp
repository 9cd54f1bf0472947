/*
 * Checks which links loading creates between polygons: along shared edges in a tile, across tile
 * borders, and through off-mesh connections. Each test builds a small soup, finds its polygons by
 * position and compares their link lists, some also the crossing or the path that results. Tile
 * size decides the kind of link, since the same squares share a tile or meet at a border depending
 * on it.
 */
#include "NavMeshTestContext.h"

#include <algorithm>

namespace
{
// Ignores the link's place in the list; tests that care about edge, side or span look at the link
// itself.
bool HasLinkTo(const std::vector<NavMeshPolygonLink>& links, NavPolygonRef ref)
{
    return std::any_of(links.begin(), links.end(), [ref](const NavMeshPolygonLink& link) { return link.ref == ref; });
}
} // namespace

TEST(NavMeshTileLinking, InternalLinksAreListedInEdgeOrder)
{
    // A hexagon with neighbours on two of its edges.
    Json hexagon = {{"vertices", {{1, 0, 0}, {2, 0, 0}, {3, 0, 1}, {2, 0, 2}, {1, 0, 2}, {0, 0, 1}}}};
    // Shares the hexagon's edge from (2, 0) to (3, 1) in x and z; the left triangle shares the one
    // from (1, 2) to (0, 1).
    Json right = {{"vertices", {{2, 0, 0}, {4, 0, 0}, {3, 0, 1}}}};
    Json left = {{"vertices", {{1, 0, 2}, {0, 0, 2}, {0, 0, 1}}}};
    TestNavMesh mesh(Soup(4, 4, Json::array({hexagon, right, left})));
    ASSERT_EQ(kNavSuccess, mesh.LoadStatus());
    const NavPolygonRef centre = mesh.PolygonAt(1.5f, 0, 1);
    const std::vector<NavMeshPolygonLink> links = mesh.LinksOf(centre);
    ASSERT_EQ(2u, links.size());
    EXPECT_LT(links[0].edge, links[1].edge);
    EXPECT_TRUE(HasLinkTo(links, mesh.PolygonAt(3, 0, 0.5f)));
    EXPECT_TRUE(HasLinkTo(links, mesh.PolygonAt(0.2f, 0, 1.8f)));
    for (const NavMeshPolygonLink& link : links)
    {
        EXPECT_EQ(kNavInsideTile, link.side);
        // Inside a tile the whole edge is shared and the span stays 0 to 0; partial spans appear
        // in the border test below.
        EXPECT_EQ(0, link.spanMin);
        EXPECT_EQ(0, link.spanMax);
    }
    // The codes of those edges name the neighbours.
    const NavMeshPolygon* polygon = mesh.PolygonOf(centre);
    // A neighbour code is the polygon index plus one, so polygon 1 is stored as 2.
    EXPECT_EQ(mesh.TileSet().PolygonIndexOfRef(links[0].ref) + 1, polygon->neighbours[links[0].edge]);
}

TEST(NavMeshTileLinking, PartlyOverlappingBorderEdgesLinkTheOverlapBothWays)
{
    // Cell (0, 0) ends at x = 4 over z 0..2; cell (1, 0) starts there over z 1..3.
    TestNavMesh mesh(Soup(4, 4, Json::array({Rectangle(2, 0, 4, 2), Rectangle(4, 1, 6, 3)})));
    ASSERT_EQ(kNavSuccess, mesh.LoadStatus());
    const NavPolygonRef a = mesh.PolygonAt(3, 0, 1);
    const NavPolygonRef b = mesh.PolygonAt(5, 0, 2);
    const std::vector<NavMeshPolygonLink> fromA = mesh.LinksOf(a);
    const std::vector<NavMeshPolygonLink> fromB = mesh.LinksOf(b);
    ASSERT_EQ(1u, fromA.size());
    ASSERT_EQ(1u, fromB.size());
    EXPECT_EQ(b, fromA[0].ref);
    EXPECT_EQ(0, fromA[0].side);
    EXPECT_EQ(a, fromB[0].ref);
    // Sides 0 and 4 are opposite: A looks toward greater x, B back toward smaller x.
    EXPECT_EQ(4, fromB[0].side);
    // A's edge runs from z 2 down to 0, B's from z 1 up to 3: on both the
    // shared part z 1..2 is the first half.
    EXPECT_EQ(0, fromA[0].spanMin);
    // Spans divide an edge into 0..255. Here 1 of 2 units is shared, and half of 255 is 127.5,
    // kept as 127.
    EXPECT_EQ(127, fromA[0].spanMax);
    EXPECT_EQ(0, fromB[0].spanMin);
    EXPECT_EQ(127, fromB[0].spanMax);

    // The crossing is cut to the shared part, from either side.
    for (const auto& pair : {std::make_pair(a, b), std::make_pair(b, a)})
    {
        float left[3], right[3];
        ASSERT_EQ(kNavSuccess, mesh.Query().GetCrossing(pair.first, pair.second, left, right, nullptr, nullptr));
        EXPECT_NEAR(4, left[0], 1e-5f);
        // Left and right swap with the direction, hence min and max. The tolerance covers the
        // span's rounding: 127/255 of 2 units is about 0.996, which puts A's cut at z 1.004
        // instead of 1.
        EXPECT_NEAR(1, std::min(left[2], right[2]), 0.01f);
        EXPECT_NEAR(2, std::max(left[2], right[2]), 0.01f);
    }
}

TEST(NavMeshTileLinking, BorderEdgesFartherApartThanTwiceTheClimbStayUnlinked)
{
    struct Case
    {
        const char* name;
        float height;
        bool linked;
    };
    // The climb is 0.4, so the limit is 0.8 and the two steps lie just below and just above it.
    const Case cases[] = {{"level", 0, true}, {"a step within twice the climb", 0.7f, true}, {"a step beyond", 0.9f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestNavMesh mesh(Soup(2, 2, Json::array({Square(0, 0, 2), Square(2, 0, 2, c.height)})));
        ASSERT_EQ(kNavSuccess, mesh.LoadStatus());
        const NavPolygonRef low = mesh.PolygonAt(1, 0, 1);
        const NavPolygonRef high = mesh.PolygonAt(3, c.height, 1);
        // Each polygon keeps its own link list, so both directions are checked.
        EXPECT_EQ(c.linked, HasLinkTo(mesh.LinksOf(low), high));
        EXPECT_EQ(c.linked, HasLinkTo(mesh.LinksOf(high), low));
    }
}

TEST(NavMeshTileLinking, OffMeshConnectionsInsideOneTile)
{
    for (bool bidirectional : {true, false})
    {
        SCOPED_TRACE(bidirectional ? "both ways" : "one way");
        // The squares are 2 apart and share no edge. The link starts 0.3 above its square, within
        // the default radius of 0.5.
        TestNavMesh mesh(Soup(4, 1, Json::array({Square(0, 0, 1), Square(3, 0, 1)}),
                              Json::array({OffMeshLink({0.5f, 0.3f, 0.5f}, {3.4f, 0, 0.5f}, bidirectional)})));
        ASSERT_EQ(kNavSuccess, mesh.LoadStatus());
        const NavPolygonRef start = mesh.PolygonAt(0.5f, 0, 0.5f);
        const NavPolygonRef end = mesh.PolygonAt(3.5f, 0, 0.5f);
        const NavPolygonRef connection = mesh.OffMeshConnections().at(0);
        const std::vector<NavMeshPolygonLink> links = mesh.LinksOf(connection);
        ASSERT_EQ(2u, links.size());
        EXPECT_TRUE(HasLinkTo(links, start));
        EXPECT_TRUE(HasLinkTo(links, end));
        EXPECT_TRUE(HasLinkTo(mesh.LinksOf(start), connection));
        // The connection links to both ends either way; direction shows in whether the end polygon
        // links back to it.
        EXPECT_EQ(bidirectional, HasLinkTo(mesh.LinksOf(end), connection));
        // The start end was snapped onto its polygon.
        float a[3], b[3];
        ASSERT_EQ(kNavSuccess, mesh.TileSet().GetOffMeshConnectionEndpoints(start, connection, a, b));
        EXPECT_FLOAT_EQ(0, a[1]);
        EXPECT_FLOAT_EQ(3.4f, b[0]);
        // Entered from the far end, the endpoints swap.
        ASSERT_EQ(kNavSuccess, mesh.TileSet().GetOffMeshConnectionEndpoints(end, connection, a, b));
        EXPECT_FLOAT_EQ(3.4f, a[0]);
        // The second argument must be an off-mesh connection; a ground polygon fails.
        EXPECT_EQ(kNavFailure, mesh.TileSet().GetOffMeshConnectionEndpoints(start, start, a, b));
    }
}

TEST(NavMeshTileLinking, OffMeshEndsBeyondTheirRadiusStayUnlinked)
{
    // The far end lies 0.7 beyond the second square, the radius is 0.5;
    // across tiles and inside one tile.
    for (float tileWidth : {4.0f, 2.0f})
    {
        // With width 4 both squares lie in cell 0; with width 2 the second one lies in cell 1.
        SCOPED_TRACE(tileWidth);
        TestNavMesh mesh(Soup(tileWidth, 1, Json::array({Square(0, 0, 1), Square(2, 0, 1)}),
                              Json::array({OffMeshLink({0.5f, 0, 0.5f}, {3.7f, 0, 0.5f})})));
        ASSERT_EQ(kNavSuccess, mesh.LoadStatus());
        const NavPolygonRef connection = mesh.OffMeshConnections().at(0);
        const std::vector<NavMeshPolygonLink> links = mesh.LinksOf(connection);
        ASSERT_EQ(1u, links.size());
        // Edge 0 is the connection's start and edge 1 its far end, so the one remaining link is
        // the start's.
        EXPECT_EQ(0, links[0].edge);
        std::vector<NavPolygonRef> path;
        const float from[3] = {0.5f, 0, 0.5f}, to[3] = {2.5f, 0, 0.5f};
        // Nothing else bridges the gap between the squares, so the search can report only a
        // partial path.
        EXPECT_EQ(kNavSuccess | kNavPartialResult, mesh.FindPath(from, to, &path));
    }
}

TEST(NavMeshTileLinking, OffMeshConnectionsAcrossTiles)
{
    // Starts in cell (0, 0), ends in cell (1, 0): side 0 in the record.
    TestNavMesh mesh(Soup(2, 2, Json::array({Square(0, 0, 2), Square(2.5f, 0, 1)}),
                          Json::array({OffMeshLink({1, 0, 1}, {3, 0, 1}, false)})));
    ASSERT_EQ(kNavSuccess, mesh.LoadStatus());
    const NavPolygonRef connection = mesh.OffMeshConnections().at(0);
    const NavPolygonRef far = mesh.PolygonAt(3, 0, 1);
    const std::vector<NavMeshPolygonLink> links = mesh.LinksOf(connection);
    ASSERT_EQ(2u, links.size());
    // Picked by edge, so the test does not depend on the order of the list.
    const auto across = std::find_if(links.begin(), links.end(), [](const NavMeshPolygonLink& l) { return l.edge == 1; });
    ASSERT_NE(links.end(), across);
    EXPECT_EQ(far, across->ref);
    EXPECT_EQ(0, across->side);
    // One way: the far polygon has no link back.
    EXPECT_FALSE(HasLinkTo(mesh.LinksOf(far), connection));
}

TEST(NavMeshTileLinking, FullLinkSlotsDropFurtherLinksSilently)
{
    // Three squares in a row, then the tile's 4 internal slots cut to 1.
    std::vector<uint8_t> blob = BuildBlob(Soup(3, 1, Json::array({Square(0, 0, 1), Square(1, 0, 1), Square(2, 0, 1)})));
    const size_t data = sizeof(NavMeshTileSetBlobHeader) + sizeof(NavMeshTileEntryHeader);
    NavMeshTileHeader* header = reinterpret_cast<NavMeshTileHeader*>(&blob[data]);
    const int slots = header->linkSlotCount;
    // Three squares in a row share two edges, and each shared edge needs a link in both
    // directions.
    ASSERT_GE(slots, 4);
    // Links come after the tile header, the vertices of three floats each, and the polygons.
    const size_t links = data + sizeof(NavMeshTileHeader) + size_t(header->vertexCount) * 12 +
                         size_t(header->polygonCount) * sizeof(NavMeshPolygon);
    header->linkSlotCount = 1;
    // Section positions follow from the counts, so the bytes of the dropped slots must go too, or
    // the later sections would be read from the wrong place.
    blob.erase(blob.begin() + long(links), blob.begin() + long(links + size_t(slots - 1) * sizeof(NavMeshPolygonLink)));
    // The entry's size has to shrink by the same 12 bytes per slot.
    reinterpret_cast<NavMeshTileEntryHeader*>(&blob[sizeof(NavMeshTileSetBlobHeader)])->dataSize -= (slots - 1) * 12;

    TestNavMesh mesh(blob);
    ASSERT_EQ(kNavSuccess, mesh.LoadStatus());
    const NavPolygonRef first = mesh.PolygonAt(0.5f, 0, 0.5f);
    const NavPolygonRef second = mesh.PolygonAt(1.5f, 0, 0.5f);
    const NavPolygonRef third = mesh.PolygonAt(2.5f, 0, 0.5f);
    // The first polygon's link to the second takes the single slot, and nothing is left for the
    // other three links.
    EXPECT_EQ(1u, mesh.LinksOf(first).size());
    EXPECT_TRUE(mesh.LinksOf(second).empty());
    EXPECT_TRUE(mesh.LinksOf(third).empty());
    std::vector<NavPolygonRef> path;
    const float from[3] = {2.5f, 0, 0.5f}, to[3] = {0.5f, 0, 0.5f};
    EXPECT_EQ(kNavSuccess | kNavPartialResult, mesh.FindPath(from, to, &path));
    // The third square has no links, so the search cannot leave it.
    EXPECT_EQ(std::vector<NavPolygonRef>{third}, path);
    (void)second;
}
