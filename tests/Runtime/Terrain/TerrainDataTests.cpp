/*
 * Exercises terrain data through the calls that scripts, saving and navigation make: starting
 * values, the user set, range checks on height blocks, messages to users, the height services and
 * the stored form. NewData supplies the objects and leaves them with the fixture, which destroys
 * them after the test. Heights go in as fractions of the vertical size and are kept as 16-bit
 * integers, so expectations are written either as raw values or as scaled heights.
 */
#include "TerrainDataTestContext.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Support/ObjectBytes.h"

#include <gtest/gtest.h>

using namespace GameObjectTestContext;


TEST_F(TerrainDataTest, AScriptCreatedTerrainDataStartsSmallAndEmpty)
{
    TerrainData& data = NewData();
    const Heightmap& map = data.GetHeightmap();
    EXPECT_EQ(map.GetWidth(), 33);
    EXPECT_EQ(map.GetHeight(), 33);
    EXPECT_EQ(map.GetLevels(), 1);
    EXPECT_EQ(map.GetScale(), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(data.GetSplatDatabase().SplatCount(), 0);
    EXPECT_EQ(data.GetSplatDatabase().GetAlphamapResolution(), 512);
    EXPECT_EQ(data.GetSplatDatabase().GetBaseMapResolution(), 512);
    EXPECT_TRUE(data.GetUsers().empty());
}

TEST_F(TerrainDataTest, UsersAreASetOfGameObjectIDs)
{
    TerrainData& data = NewData();
    Orrex::GameObject& a = NewGameObject("a");
    data.AddUser(&a);
    // Adding the same object again must leave one entry, or a single RemoveUser would not be
    // enough to drop it.
    data.AddUser(&a);
    EXPECT_EQ(data.GetUsers().size(), 1u);
    EXPECT_TRUE(data.HasUser(&a));
    EXPECT_FALSE(data.HasUser(nullptr));
    // Null is not filtered out: it becomes a member like any other, and HasUser(nullptr) turns
    // true only after this call.
    data.AddUser(nullptr);
    EXPECT_TRUE(data.HasUser(nullptr));
    Orrex::GameObject& b = NewGameObject("b");
    // RemoveUser returns how many entries went, so an object that was never added gives 0.
    EXPECT_EQ(data.RemoveUser(&b), 0);
    EXPECT_EQ(data.RemoveUser(&a), 1);
    EXPECT_FALSE(data.HasUser(&a));
}

TEST_F(TerrainDataTest, ChecksScriptBlocksBeforeTouchingHeights)
{
    TerrainData& data = NewData();
    // A whole-grid write first gives every sample a known value, against which the refused writes
    // are checked at the end.
    std::vector<float> grid(33 * 33, 0.25f);
    EXPECT_TRUE(data.SetHeightsChecked(0, 0, 33, 33, grid.data(), grid.size(), false));
    EXPECT_TRUE(data.GetHeightsChecked(0, 0, 33, 33, grid.data(), grid.size()));
    // The cases aim at different checks. 1 + 33 = 34 passes the 33 columns although the count
    // fits; 3 + -2 = 1 lies inside the grid, so the sum alone would not show the negative width; 2
    // + 0x7FFFFFFF does not fit an int; 4 * 4 needs 16 values and gets 15.
    const struct
    {
        const char* name;
        int x, y, width, height;
        size_t count;
    } refused[] = {
        {"x + width past the grid", 1, 0, 33, 1, 33},
        {"negative x", -1, 0, 2, 1, 2},
        {"negative width", 3, 3, -2, 1, 4},
        {"x + width overflowing", 2, 0, 0x7FFFFFFF, 1, 4},
        {"array shorter than the block", 0, 0, 4, 4, 15},
    };
    // 0.75 differs from the 0.25 already stored, so even one sample written by a refused call
    // would show up below.
    std::vector<float> values(64, 0.75f);
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(data.SetHeightsChecked(c.x, c.y, c.width, c.height, values.data(), c.count, false));
        EXPECT_FALSE(data.GetHeightsChecked(c.x, c.y, c.width, c.height, values.data(), c.count));
    }
    for (int16_t h : data.GetHeightmap().GetRawHeights())
        ASSERT_EQ(h, 8192); // floor(0.25 * 32766 + 0.5)
}

TEST_F(TerrainDataTest, UsersHearChangesLoadsAndTheEnd)
{
    TerrainData& data = NewData();
    Orrex::GameObject& a = NewGameObject("a");
    // A script component stands for the terrain scripts that hear changes.
    ProduceComponent(a, ClassID::MonoBehaviour, nullptr, nullptr);
    data.AddUser(&a);
    // Drops whatever the setup above delivered, so the list holds just the messages of the calls
    // that follow.
    Deliveries().clear();
    const float one[] = {0.5f};
    data.GetHeightmap().SetHeights(1, 1, 1, 1, one, false);
    data.GetHeightmap().SetHeights(1, 1, 1, 1, one, true);
    data.PostLoad(0);
    // Destroying the data is itself a step of the test, as users are told with 256. The list is
    // then emptied so that TearDown does not destroy the object a second time.
    Object::DestroyLocked(&data);
    m_Data.clear();
    std::vector<int> flags;
    for (const Received& r : Deliveries())
        if (r.message == "OnTerrainChanged")
            flags.push_back(int(r.payload.data));
    // The load completion: the tree prototypes' refresh, then the load itself.
    EXPECT_EQ(flags, (std::vector<int>{1, 4, 8, 8, 256}));
}

TEST_F(TerrainDataTest, FillsTheHeightServicesTheNavigationQueryReads)
{
    TerrainData& data = NewData();
    data.GetHeightmap().SetSize(Vector3f(64.0f, 8.0f, 32.0f));
    // Sample (32, 32) is the last of the 33 x 33 grid, which is (1, 1) in normalised coordinates;
    // full height 1.0 times the vertical size 8 gives the 8.0 expected below.
    const float corner[] = {1.0f};
    data.GetHeightmap().SetHeights(32, 32, 1, 1, corner, false);
    EngineServices& services = GetEngineServices();
    // The services are function pointers, so the test has to stop here if one is unset rather than
    // call through null.
    ASSERT_NE(services.getHeightmapSize, nullptr);
    ASSERT_NE(services.getInterpolatedHeight, nullptr);
    EXPECT_EQ(services.getHeightmapSize(data), Vector3f(64.0f, 8.0f, 32.0f));
    EXPECT_FLOAT_EQ(services.getInterpolatedHeight(data, 1.0f, 1.0f), 8.0f);
}

TEST_F(TerrainDataTest, RoundTripsThroughItsStoredForm)
{
    TerrainData& data = NewData();
    data.SetName("Hills");
    // 51 is not a valid side; the grid becomes 65 = (16 << 2) + 1, which is why 65 * 65 values
    // follow.
    data.GetHeightmap().SetResolution(51);
    data.GetHeightmap().SetSize(Vector3f(64.0f, 10.0f, 64.0f));
    std::vector<float> values(65 * 65);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(i % 97) / 97.0f;
    data.GetHeightmap().SetHeights(0, 0, 65, 65, values.data(), false);
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.0f, 0.25f);
    tree.index = 1;
    data.GetTreeDatabase().GetInstances().push_back(tree);

    // The copy starts as the default 33 x 33 grid, so the 65 samples and 2 levels found below can
    // only come from the bytes read.
    TerrainData& copy = NewData();
    ASSERT_TRUE(ReadObjectBytes(copy, WriteObjectBytes(data)));
    EXPECT_STREQ(copy.GetName(), "Hills");
    EXPECT_EQ(copy.GetHeightmap().GetWidth(), 65);
    EXPECT_EQ(copy.GetHeightmap().GetLevels(), 2);
    EXPECT_EQ(copy.GetHeightmap().GetScale(), data.GetHeightmap().GetScale());
    EXPECT_TRUE(std::equal(copy.GetHeightmap().GetRawHeights().begin(), copy.GetHeightmap().GetRawHeights().end(),
                           data.GetHeightmap().GetRawHeights().begin()));
    // 64 cells make 4 x 4 patches of 16, then 2 x 2, then 1: 16 + 4 + 1 = 21. PatchError(0, 0, 2)
    // is the single patch of the coarsest level.
    EXPECT_EQ(copy.GetHeightmap().GetPrecomputedError().size(), 21u);
    EXPECT_EQ(copy.GetHeightmap().PatchError(0, 0, 2), data.GetHeightmap().PatchError(0, 0, 2));
    ASSERT_EQ(copy.GetTreeDatabase().GetInstances().size(), 1u);
    EXPECT_EQ(copy.GetTreeDatabase().GetInstances()[0].index, 1);
}
