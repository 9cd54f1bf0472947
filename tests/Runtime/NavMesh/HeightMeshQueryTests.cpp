// The agent height query: detail triangles, off-mesh connections, and
// terrains through the two height-map entries, filled here by flat and
// sloped stand-ins on class-156 objects.

#include "NavMeshEngineTestContext.h"

#include "External/Detour/Include/NavMeshGeometry.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"

#include <map>

namespace
{
// A terrain 10 x 5 x 10 whose height is offset + slope * u.
struct Ramp
{
    // Height at the edge where u is 0. With offset 1 and slope 2, u 0.5 gives 1 + 2 * 0.5 = 2.
    float offset;
    float slope;
};
// The engine hooks are plain function pointers and can't capture a fixture, so the ramps sit in a
// static map keyed by the terrain object.
std::map<const Object*, Ramp>& Ramps()
{
    static std::map<const Object*, Ramp> ramps;
    return ramps;
}

// The same size for each object. Being 10 wide, a terrain at the origin has u = x / 10.
Vector3f RampSize(Object&)
{
    return Vector3f(10, 5, 10);
}

float RampHeight(Object& terrainData, float u, float)
{
    // at() throws for an object that Terrain() did not enter, so a query that samples the wrong
    // object doesn't pass unnoticed.
    const Ramp& ramp = Ramps().at(&terrainData);
    return ramp.offset + ramp.slope * u;
}

// The hooks are global engine state: set after the base set-up and removed before the base
// tear-down, so they don't reach into other tests.
class HeightMeshQueryTest : public NavMeshEngineTest
{
protected:
    void SetUp() override
    {
        NavMeshEngineTest::SetUp();
        GetEngineServices().getHeightmapSize = &RampSize;
        GetEngineServices().getInterpolatedHeight = &RampHeight;
    }
    void TearDown() override
    {
        GetEngineServices().getHeightmapSize = nullptr;
        GetEngineServices().getInterpolatedHeight = nullptr;
        // The keys are addresses, and a later object could be given one that is still listed.
        Ramps().clear();
        NavMeshEngineTest::TearDown();
    }

    // The y argument moves the terrain through its position and leaves the ramp alone, so offset 0
    // with y 2 has its surface at 2.
    HeightmapData Terrain(float offset, float slope, float y = 0)
    {
        Object* data = Object::CreateByClassID(ClassID::TerrainData, 0, kMemBaseObject, kCreateObjectDefault);
        m_Objects.push_back(data);
        Ramps()[data] = Ramp{offset, slope};
        HeightmapData heightmap;
        heightmap.position = Vector3f(0, y, 0);
        heightmap.terrainData = data;
        return heightmap;
    }

    bool TerrainAt(const HeightmapDataVector& heightmaps, float x, float y, float* height)
    {
        HeightMeshQuery query;
        // No nav mesh and no lift, so the terrains alone decide the answer.
        query.Init(nullptr, &heightmaps, 0.0f);
        const float point[3] = {x, y, 5};
        return query.GetTerrainHeight(point, height);
    }
};

// One 2 x 2 polygon at y 0 whose detail mesh also holds a triangle at y 1
// over its lower-left half.
Json TwoLayerDetailSoup()
{
    Json polygon = Square(0, 0, 2);
    // Indices 0 to 3 are the polygon's own corners and 4 to 6 the three vertices listed here. The
    // first two triangles cover the square at y 0, and the third lies above half of it at y 1.
    polygon["detail"] = {{"vertices", {{0, 1, 0}, {2, 1, 0}, {0, 1, 2}}},
                         {"triangles", {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}}}};
    return Soup(2, 2, Json::array({polygon}));
}
} // namespace

TEST_F(HeightMeshQueryTest, TheNearestDetailTriangleGivesTheHeight)
{
    TestNavMesh mesh(TwoLayerDetailSoup());
    HeightMeshQuery query;
    query.Init(&mesh.Query(), nullptr, 0.0f);
    const NavPolygonRef ref = mesh.PolygonAt(1, 0, 1);
    // 0 is the reference of no polygon, so going on with it would test the failure path instead.
    ASSERT_NE(0u, ref);
    struct Case
    {
        float x, y, z;
        bool found;
        float height;
    };
    // At y 0.4 the lower layer is 0.4 away and the upper 0.6, and at y 0.6 it is the other way
    // round. The last point is closer to y 1, but the upper triangle ends where x + z is 2 and 1.5
    // + 1.5 lies beyond it, so the answer is 0.
    const Case cases[] = {{0.5f, 0.4f, 0.5f, true, 0.0f}, {0.5f, 0.6f, 0.5f, true, 1.0f}, {1.5f, 0.9f, 1.5f, true, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        const float point[3] = {c.x, c.y, c.z};
        float height = -1;
        EXPECT_EQ(c.found, query.GetDetailHeight(ref, point, &height));
        EXPECT_FLOAT_EQ(c.height, height);
    }
    // A reference that resolves to nothing leaves the point's height.
    const float point[3] = {0.5f, 0.7f, 0.5f};
    // Starts at a value other than 0.7, so the check below proves that the failed call wrote the
    // height.
    float height = 0;
    EXPECT_FALSE(query.GetDetailHeight(0, point, &height));
    EXPECT_FLOAT_EQ(0.7f, height);
}

TEST_F(HeightMeshQueryTest, AnOffMeshConnectionInterpolatesByTheDistancesToItsEnds)
{
    TestNavMesh mesh(Soup(4, 1, Json::array({Square(0, 0, 1), Square(3, 0, 1, 1)}),
                          Json::array({OffMeshLink({0.5f, 0, 0.5f}, {3.5f, 1, 0.5f})})));
    const std::vector<NavPolygonRef> links = mesh.OffMeshConnections();
    ASSERT_EQ(1u, links.size());
    HeightMeshQuery query;
    query.Init(&mesh.Query(), nullptr, 0.0f);
    const float point[3] = {1.5f, 0.0f, 0.5f};
    const float a[3] = {0.5f, 0, 0.5f};
    const float b[3] = {3.5f, 1, 0.5f};
    const float dA = NavVDist(point, a);
    const float dB = NavVDist(point, b);
    float height = 0;
    ASSERT_TRUE(query.GetDetailHeight(links[0], point, &height));
    // The ends are at heights 0 and 1, so the weight of the far end is itself the height. Here dA
    // is 1 and dB is the root of 5, about 2.236, which gives about 0.309 and not the 1/3 of the
    // way covered along x.
    EXPECT_FLOAT_EQ(dA / (dA + dB), height);
    // At its start the height is the start's.
    ASSERT_TRUE(query.GetDetailHeight(links[0], a, &height));
    EXPECT_FLOAT_EQ(0.0f, height);
}

TEST_F(HeightMeshQueryTest, ATerrainIsSampledUpToItsFarEdge)
{
    const HeightmapDataVector heightmaps = {Terrain(0, 2)};
    struct Case
    {
        float x;
        bool found;
        float height;
    };
    // With slope 2 the middle, x 5, has u 0.5 and height 1, and the far edge at x 10 still counts
    // with height 2. Just outside either edge the call fails and hands back the point's own y, 9.
    const Case cases[] = {{0.0f, true, 0.0f}, {5.0f, true, 1.0f}, {10.0f, true, 2.0f}, {10.001f, false, 9.0f}, {-0.001f, false, 9.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        float height = -1;
        EXPECT_EQ(c.found, TerrainAt(heightmaps, c.x, 9, &height));
        EXPECT_FLOAT_EQ(c.height, height);
    }
}

TEST_F(HeightMeshQueryTest, TheHighestTerrainStillBelowThePointWins)
{
    // Listed out of height order, so taking the first or the last match would fail: from y 4 the
    // middle entry wins, and from y 2.5 the last. A point exactly on the surface at 1 is not above
    // it, so nothing is found and its own y comes back.
    const HeightmapDataVector heightmaps = {Terrain(1, 0), Terrain(3, 0), Terrain(0, 0, 2)};
    struct Case
    {
        float y;
        bool found;
        float height;
    };
    // Surfaces at 1, 3 and 2 (the last one raised by its position).
    const Case cases[] = {{4, true, 3}, {2.5f, true, 2}, {1.5f, true, 1}, {1, false, 1}, {0.5f, false, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.y);
        float height = -1;
        EXPECT_EQ(c.found, TerrainAt(heightmaps, 5, c.y, &height));
        EXPECT_FLOAT_EQ(c.height, height);
    }
}

TEST_F(HeightMeshQueryTest, MissingOrForeignTerrainDataIsSkipped)
{
    HeightmapData missing;
    HeightmapData foreign;
    // A live object of the wrong class, where the other entry has no terrain data set.
    foreign.terrainData = &NewNavMeshFromBytes({});
    const HeightmapDataVector heightmaps = {missing, foreign};
    float height = 0;
    EXPECT_FALSE(TerrainAt(heightmaps, 5, 9, &height));
    // Asks about the single height map directly. The temporary vector lasts until the call has
    // returned.
    EXPECT_FALSE(TerrainHeightAt(foreign, Vector3f(5, 9, 5).GetPtr(), &height));
    EXPECT_FLOAT_EQ(9.0f, height);

    // Without the terrain subsystem every height map counts as missing.
    const HeightmapDataVector real = {Terrain(1, 0)};
    // The size hook stays in place, so losing this one alone is enough. With both set, the surface
    // at 1 would be found from y 9.
    GetEngineServices().getInterpolatedHeight = nullptr;
    EXPECT_FALSE(TerrainAt(real, 5, 9, &height));
}

TEST_F(HeightMeshQueryTest, TheNearerSourceWinsAndATieTakesTheTerrain)
{
    // The polygon lies at y 1; the terrain is flat at 0; the lift is 0.5.
    TestNavMesh mesh(Soup(10, 10, Json::array({Square(0, 0, 10, 1)})));
    const HeightmapDataVector heightmaps = {Terrain(0, 0)};
    HeightMeshQuery query;
    // Both sources go into one query, so GetHeight has to choose between them.
    query.Init(&mesh.Query(), &heightmaps, 0.5f);
    const NavPolygonRef ref = mesh.PolygonAt(5, 1, 5);
    ASSERT_NE(0u, ref);
    struct Case
    {
        float y;
        float height;
    };
    // Raised to 0.5 both are 0.5 away; raised to 0.75 the polygon is nearer;
    // raised to 0.25 the terrain is.
    const Case cases[] = {{0.0f, 0.0f}, {0.25f, 1.0f}, {-0.25f, 0.0f}};
    // The lift only decides which source is nearer. The result is that source's own height, so
    // from y 0.25 it is 1 and not the raised 0.75.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.y);
        const float position[3] = {5, c.y, 5};
        float height = -1;
        EXPECT_TRUE(NavStatusSucceeded(query.GetHeight(ref, position, &height)));
        EXPECT_FLOAT_EQ(c.height, height);
    }
    // Neither: failure, and the position's own height.
    HeightMeshQuery empty;
    // The query was never given a mesh or terrains. The expected 0.3 shows that the position comes
    // back without any lift added.
    const float position[3] = {5, 0.3f, 5};
    float height = -1;
    EXPECT_TRUE(NavStatusFailed(empty.GetHeight(ref, position, &height)));
    EXPECT_FLOAT_EQ(0.3f, height);
}
