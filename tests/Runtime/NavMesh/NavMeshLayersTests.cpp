// The layer table: defaults, lookups by name, costs and their stored form.

#include "NavMeshEngineTestContext.h"

#include "External/DetourCrowd/Include/NavCrowd.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"
#include "Support/LogCapture.h"

namespace
{
// NewLayers leaves the table out of the manager slot, unlike InstallLayers, so these tests work on
// the object itself. It is still listed in m_Objects, and TearDown destroys it.
class NavMeshLayersTest : public NavMeshEngineTest
{
protected:
    NavMeshLayers& NewLayers()
    {
        NavMeshLayers* layers = static_cast<NavMeshLayers*>(
            Object::CreateByClassID(ClassID::NavMeshLayers, 0, kMemBaseObject, kCreateObjectDefault));
        layers->Reset();
        m_Objects.push_back(layers);
        return *layers;
    }
};
} // namespace

TEST_F(NavMeshLayersTest, ResetGivesTheBuiltInLayersAndOpenUserLayers)
{
    const NavMeshLayers& layers = NewLayers();
    struct Row
    {
        int index;
        const char* name;
        float cost;
        int editType;
    };
    // The rows take the three built-in layers and then both ends of the user range, 3 and 31. Only
    // Jump starts with a cost other than 1.
    const Row rows[] = {{0, "Default", 1, 2}, {1, "Not Walkable", 1, 0}, {2, "Jump", 2, 2}, {3, "", 1, 3}, {31, "", 1, 3}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.index);
        EXPECT_STREQ(row.name, layers.GetLayer(row.index).name.c_str());
        EXPECT_EQ(row.cost, layers.GetLayer(row.index).cost);
        EXPECT_EQ(row.editType, layers.GetLayer(row.index).editType);
    }
}

TEST_F(NavMeshLayersTest, NamesFindTheFirstLayerWithThatName)
{
    const NavMeshLayers& layers = NewLayers();
    // The match is case sensitive: "Jump" gives 2 while "jump" gives -1, the result for a name
    // that is not found.
    const std::pair<const char*, int> cases[] = {{"Jump", 2}, {"Default", 0}, {"jump", -1}, {"Nowhere", -1}, {"", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, layers.GetLayerFromName(c.first)) << c.first;
}

TEST_F(NavMeshLayersTest, IndicesPastTheLastLayerLogAndChangeNothing)
{
    NavMeshLayers& layers = NewLayers();
    LogCapture log;
    // Index 32 is the first one past the end. The read answers 0 and the write is dropped, and
    // each logs once, which makes the two messages counted below.
    EXPECT_EQ(0.0f, layers.GetLayerCost(32));
    layers.SetLayerCost(32, 5.0f);
    EXPECT_EQ(2u, log.CountContaining("Index out of bounds"));
    // Rereads the whole table to show that the rejected write did not land in some other layer:
    // Jump still costs 2 and the rest 1.
    for (unsigned i = 0; i < 32; ++i)
        EXPECT_EQ(i == 2 ? 2.0f : 1.0f, layers.GetLayerCost(i)) << i;
}

TEST_F(NavMeshLayersTest, ANewCostReachesTheAgentsInTheCrowd)
{
    // Loading the settings comes first because PlaceRawAgent needs the crowd.
    LoadSettings(&NewNavMesh(CorridorSoup(4)));
    NavMeshLayers& layers = NewLayers();
    const int agent = PlaceRawAgent(0.5f, 0.5f);
    ASSERT_GE(agent, 0);
    // The agent is already placed when the cost changes, so the value found in its filter must
    // have been pushed to it and cannot date from its placement.
    layers.SetLayerCost(5, 7.5f);
    EXPECT_EQ(7.5f, layers.GetLayerCost(5));
    NavCrowd& crowd = *Manager().GetCrowd();
    EXPECT_EQ(7.5f, crowd.AgentFilter(crowd.AgentAt(agent))->GetAreaCost(5));
}

TEST_F(NavMeshLayersTest, TheTypeTreeNamesEachRecordAndFlagsWhatMayNotBeEdited)
{
    NavMeshLayers& layers = NewLayers();
    TypeTree root;
    GenerateTypeTree(layers, root, 0);
    EXPECT_STREQ("NavMeshLayers", root.type.c_str());
    ASSERT_EQ(32u, root.children.size());
    struct Expected
    {
        int index;
        const char* name;
        uint32_t nameFlags;
        uint32_t costFlags;
    };
    // User layers are numbered from 0 after the three built-in ones, so index 31 is "User Layer
    // 28". Flag 16 marks a locked field: the names of the built-in layers, and the cost of layer 1
    // alone.
    const Expected expected[] = {{0, "Built-in Layer 0", 16, 0},
                                 {1, "Built-in Layer 1", 16, 16},
                                 {2, "Built-in Layer 2", 16, 0},
                                 {3, "User Layer 0", 0, 0},
                                 {31, "User Layer 28", 0, 0}};
    // The alignment bits describe the stored layout and not whether a field may be edited, so they
    // are masked out before the flags are compared.
    const uint32_t ignored = kAlignBytesMetaFlag | kAnyChildAlignsMetaFlag;
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.index);
        auto record = std::next(root.children.begin(), e.index);
        EXPECT_STREQ(e.name, record->name.c_str());
        EXPECT_STREQ("NavMeshLayerData", record->type.c_str());
        ASSERT_EQ(3u, record->children.size());
        auto child = record->children.begin();
        EXPECT_STREQ("name", child->name.c_str());
        EXPECT_STREQ("string", child->type.c_str());
        EXPECT_EQ(e.nameFlags, child->metaFlag & ~ignored);
        ++child;
        EXPECT_STREQ("cost", child->name.c_str());
        EXPECT_STREQ("float", child->type.c_str());
        EXPECT_EQ(e.costFlags, child->metaFlag & ~ignored);
        ++child;
        EXPECT_STREQ("editType", child->name.c_str());
        EXPECT_STREQ("int", child->type.c_str());
        // 17 is the locking bit 16 plus bit 1, and it is expected for user layers as well as
        // built-in ones.
        EXPECT_EQ(17u, child->metaFlag & ~ignored);
    }
}
