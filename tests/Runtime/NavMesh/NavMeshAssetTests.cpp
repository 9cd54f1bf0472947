// The NavMesh asset's build from its blob, the scene settings' hand-over to
// the crowd manager, and the off-mesh forwarders.

#include "NavMeshEngineTestContext.h"

#include "External/DetourCrowd/Include/NavCrowd.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Support/LogCapture.h"

#include <cstring>

namespace
{
// One tile entry whose slot stays empty: the set loads, tile 0 has no header.
std::vector<uint8_t> BlobWithEmptyFirstTile()
{
    // The header starts out as all zeros, so fields not set below are zero. The grid has room for
    // one tile with one polygon, which is enough for the set to load.
    NavMeshTileSetBlobHeader header{};
    header.magic = kNavTileSetMagic;
    header.version = kNavTileSetVersion;
    header.tileCount = 1;
    header.params.tileWidth = 1.0f;
    header.params.tileDepth = 1.0f;
    header.params.maxTiles = 1;
    header.params.maxPolygons = 1;
    const NavMeshTileEntryHeader entry{0, 0};
    // The header is followed directly by the tile's entry, and the blob ends there without any
    // tile data.
    std::vector<uint8_t> blob(sizeof(header) + sizeof(entry));
    std::memcpy(blob.data(), &header, sizeof(header));
    std::memcpy(blob.data() + sizeof(header), &entry, sizeof(entry));
    return blob;
}

Json RadiusSoup(float radius)
{
    Json soup = Soup(4, 4, Json::array({Square(0, 0, 4)}));
    // Radius, height and climb all differ, so a mix-up between them shows in the extents.
    soup["agent"] = {{"height", 1.5}, {"radius", radius}, {"climb", 0.25}};
    return soup;
}

class NavMeshAssetTest : public NavMeshEngineTest
{
};
} // namespace

TEST_F(NavMeshAssetTest, EmptyDataBuildsNothingAndSaysNothing)
{
    LogCapture log;
    NavMesh& mesh = NewNavMeshFromBytes({});
    EXPECT_EQ(nullptr, mesh.GetNavMeshTileSet());
    EXPECT_EQ(nullptr, mesh.GetNavMeshQuery());
    // Having no data is an ordinary state and logs nothing at all, unlike the damaged blob in the
    // next test, which logs one failure.
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(NavMeshAssetTest, ARejectedBlobLogsAndLeavesTheAssetUnbuilt)
{
    std::vector<uint8_t> blob = BuildBlob(CorridorSoup(2));
    // Flipping all eight bits is certain to change the byte, whatever its value was, so the header
    // no longer matches.
    blob[0] ^= 0xFF; // the magic
    LogCapture log;
    NavMesh& mesh = NewNavMeshFromBytes(blob);
    EXPECT_EQ(1u, log.CountContaining("Creating NavMesh failed"));
    EXPECT_EQ(nullptr, mesh.GetNavMeshTileSet());
    EXPECT_EQ(nullptr, mesh.GetNavMeshQuery());
}

TEST_F(NavMeshAssetTest, QueryExtentsComeFromTileZero)
{
    NavMesh& built = NewNavMesh(RadiusSoup(0.25f));
    ASSERT_NE(nullptr, built.GetNavMeshTileSet());
    // The extents are the radius, the height and the radius again, as stored with tile 0.
    EXPECT_EQ(Vector3f(0.25f, 1.5f, 0.25f), built.GetQueryExtents());

    NavMesh& headless = NewNavMeshFromBytes(BlobWithEmptyFirstTile());
    ASSERT_NE(nullptr, headless.GetNavMeshTileSet());
    // The tile set was built but has no tile 0 to read from, so the extents fall back to one unit
    // on each axis.
    EXPECT_EQ(Vector3f(1, 1, 1), headless.GetQueryExtents());
}

TEST_F(NavMeshAssetTest, RebuildingOrDestroyingTheCrowdsMeshRemovesEveryAgentFirst)
{
    NavMesh& mesh = NewNavMesh(CorridorSoup(4));
    LoadSettings(&mesh);
    ASSERT_NE(nullptr, Manager().GetQuery());
    ASSERT_GE(PlaceRawAgent(0.5f, 0.5f), 0);
    ASSERT_GE(PlaceRawAgent(2.5f, 0.5f), 0);
    ASSERT_EQ(2, ActiveAgentCount());

    // Building the asset again replaces the tile set the crowd is working on, so the agents and
    // the crowd's pointer have to go before the old one is freed.
    mesh.Create();
    EXPECT_EQ(0, ActiveAgentCount());
    // The purged crowd no longer names the freed tile set.
    EXPECT_EQ(nullptr, Manager().GetTileSet());

    LoadSettings(&mesh);
    ASSERT_GE(PlaceRawAgent(0.5f, 0.5f), 0);
    // Destroying the asset has to empty the crowd in the same way. The settings were loaded again
    // just before, because the rebuild had left the crowd without a mesh.
    mesh.Destroy();
    EXPECT_EQ(0, ActiveAgentCount());
    EXPECT_EQ(nullptr, Manager().GetQuery());
}

TEST_F(NavMeshAssetTest, SettingsLoadingHandsOverOrEmptiesTheCrowd)
{
    NavMesh& mesh = NewNavMesh(CorridorSoup(3));
    LoadSettings(&mesh);
    // The manager works on the asset's own tile set, not on a copy, which is why the asset's
    // lifetime matters to it.
    EXPECT_EQ(mesh.GetNavMeshTileSet(), Manager().GetTileSet());
    ASSERT_GE(PlaceRawAgent(0.5f, 0.5f), 0);

    // Mode 0 while playing: untouched.
    SetIsPlaying(true);
    // Neither the mesh nor the agent may be lost here, although the settings loaded name no mesh.
    LoadSettings(nullptr, 0);
    EXPECT_EQ(mesh.GetNavMeshTileSet(), Manager().GetTileSet());
    EXPECT_EQ(1, ActiveAgentCount());

    // Any other load of settings without a mesh empties it.
    LoadSettings(nullptr, 1);
    EXPECT_EQ(nullptr, Manager().GetQuery());
    EXPECT_EQ(0, ActiveAgentCount());
}

TEST_F(NavMeshAssetTest, ReinitialisingOnAnotherMeshDetachesTheAgents)
{
    NavMesh& first = NewNavMesh(CorridorSoup(3));
    NavMesh& second = NewNavMesh(CorridorSoup(5));
    LoadSettings(&first);
    ASSERT_GE(PlaceRawAgent(0.5f, 0.5f), 0);
    // Handles and polygon references belong to the first mesh, so the agent is dropped and not
    // carried over.
    LoadSettings(&second);
    EXPECT_EQ(second.GetNavMeshTileSet(), Manager().GetTileSet());
    EXPECT_EQ(0, ActiveAgentCount());
}

TEST_F(NavMeshAssetTest, AMeshWithoutTileZeroLeavesTheCrowdAsItIs)
{
    NavMesh& mesh = NewNavMesh(CorridorSoup(3));
    NavMesh& headless = NewNavMeshFromBytes(BlobWithEmptyFirstTile());
    LoadSettings(&mesh);
    LoadSettings(&headless);
    // A mesh that cannot be used is ignored and the earlier one stays in place, whereas settings
    // without a mesh empty the crowd.
    EXPECT_EQ(mesh.GetNavMeshTileSet(), Manager().GetTileSet());
}

TEST_F(NavMeshAssetTest, ForwardersAnswerZeroWithoutABuiltMesh)
{
    NavMesh& unbuilt = NewNavMeshFromBytes({});
    // There are two ways to have no tile set: settings without a mesh, and a mesh without data.
    // Each forwarder has to return 0 for both without reaching for one.
    NavMeshSettings* cases[] = {&LoadSettings(nullptr), &LoadSettings(&unbuilt)};
    for (NavMeshSettings* settings : cases)
    {
        EXPECT_EQ(0u, settings->SetOffMeshConnectionUserID(1, 7));
        EXPECT_EQ(0u, settings->SetOffMeshConnectionActivated(1, false));
        EXPECT_EQ(0u, settings->SetOffMeshConnectionOccupied(1, true));
        EXPECT_EQ(0u, settings->SetOffMeshConnectionCostOverride(1, 3.0f));
    }
}

TEST_F(NavMeshAssetTest, ForwardersReachTheTileSet)
{
    NavMesh& mesh = NewNavMesh(Soup(4, 1, Json::array({Square(0, 0, 1), Square(3, 0, 1)}),
                                    Json::array({OffMeshLink({0.5f, 0, 0.5f}, {3.5f, 0, 0.5f})})));
    NavMeshSettings& settings = LoadSettings(&mesh);
    // The tile set in use does not list its links here, so a second one built from the same soup
    // supplies the reference.
    TestNavMesh probe(BuildBlob(Soup(4, 1, Json::array({Square(0, 0, 1), Square(3, 0, 1)}),
                                     Json::array({OffMeshLink({0.5f, 0, 0.5f}, {3.5f, 0, 0.5f})}))));
    const std::vector<NavPolygonRef> links = probe.OffMeshConnections();
    ASSERT_EQ(1u, links.size());
    const NavPolygonRef link = links[0];
    const NavMeshTileSet& tileSet = *mesh.GetNavMeshTileSet();

    EXPECT_TRUE(NavStatusSucceeded(settings.SetOffMeshConnectionUserID(link, 42)));
    EXPECT_TRUE(NavStatusSucceeded(settings.SetOffMeshConnectionOccupied(link, true)));
    EXPECT_TRUE(NavStatusSucceeded(settings.SetOffMeshConnectionCostOverride(link, 5.0f)));
    // The counter is read after the first three calls, so the difference found below comes from
    // the activation alone.
    const int32_t counter = tileSet.GetChangeCounter();
    EXPECT_TRUE(NavStatusSucceeded(settings.SetOffMeshConnectionActivated(link, false)));
    EXPECT_NE(counter, tileSet.GetChangeCounter());
    uint16_t state = 0;
    ASSERT_TRUE(NavStatusSucceeded(tileSet.GetOffMeshConnectionState(link, &state)));
    // The activated bit is gone while the other three remain: switching a connection off does not
    // wipe its occupied, user ID and cost settings.
    EXPECT_EQ(kNavOffMeshOccupied | kNavOffMeshUserIDStored | kNavOffMeshCostOverride, state);

    // A rebuild of the crowd sets every connection back to activated only,
    // without advancing the change counter.
    const int32_t before = tileSet.GetChangeCounter();
    LoadSettings(&mesh);
    ASSERT_TRUE(NavStatusSucceeded(tileSet.GetOffMeshConnectionState(link, &state)));
    EXPECT_EQ(kNavOffMeshActivated, state);
    // An equal counter means that the rebuild does not look like a change of the mesh to code that
    // watches the counter.
    EXPECT_EQ(before, tileSet.GetChangeCounter());
}
