/*
 * Exercises the process-wide tables that translate tags and layers between numbers and names, and
 * the TagManager object that loads and saves them. A lookup by number and a lookup by name use
 * separate maps, and in both the first entry for a key stays. Reading a manager's bytes fills the
 * tables, and writing takes the list from them, so a tag added with RegisterTag appears in the
 * output. The byte tests build a tag count, the tag names and 32 layer names by hand and compare
 * the whole result.
 */
#include "GameObjectTestContext.h"
#include "Support/ObjectBytes.h"
#include "Support/HexBytes.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GameObjectTestContext;

namespace
{
// The tables are process-wide: every test starts from and leaves the built-ins.
class TagManagerTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        RegisterDefaultTagsAndLayers();
    }
    void TearDown() override
    {
        // The built-ins go back before the base class takes the world down, so names registered by
        // a test don't reach the next one.
        RegisterDefaultTagsAndLayers();
        WorldTest::TearDown();
    }

    // The caller owns the manager and has to destroy it. It isn't put in the manager table here.
    TagManager& NewTagManager()
    {
        return *static_cast<TagManager*>(
            Object::CreateByClassID(ClassID::TagManager, 0, kMemBaseObject, kCreateObjectDefault));
    }
};

// Slots 3, 5, 6 and 7 are built in but have no name.
const char* const kBuiltinLayerNames[8] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "", "", ""};

// The 32 layer names as stored.
void AppendLayers(std::vector<uint8_t>& bytes, const std::vector<std::string>& names)
{
    // No count is written in front, so the caller has to pass exactly 32 names.
    for (const std::string& name : names)
        AppendString(bytes, name);
}

TEST_F(TagManagerTest, BuiltinTagsAndLayers)
{
    struct Tag
    {
        int id;
        const char* name;
    };
    // 4 is left out because no built-in tag uses it; the lookup below expects an empty name for
    // it.
    const Tag kTags[] = {{0, "Untagged"}, {1, "Respawn"},    {2, "Finish"},        {3, "EditorOnly"},
                         {5, "MainCamera"}, {6, "Player"}, {7, "GameController"}};
    for (const Tag& tag : kTags)
    {
        SCOPED_TRACE(tag.name);
        EXPECT_EQ(tag.name, TagToString(tag.id));
        EXPECT_EQ(tag.id, StringToTag(tag.name));
    }
    // An unknown number gives an empty name and an unknown name gives -1.
    EXPECT_EQ("", TagToString(4));
    EXPECT_EQ("", TagToString(20000));
    EXPECT_EQ(-1, StringToTag("Enemy"));

    for (unsigned layer = 0; layer < 8; ++layer)
        EXPECT_EQ(kBuiltinLayerNames[layer], LayerToString(layer)) << layer;
    EXPECT_EQ(4, StringToLayer("Water"));
    EXPECT_EQ(2, StringToLayer("Ignore Raycast"));
    EXPECT_EQ(-1, StringToLayer("Ground"));
    EXPECT_EQ(0, GetDefaultLayer());

    // 31 is the last valid layer, so its missing name is no error. 32 is out of range and logs
    // one.
    LogCapture log;
    EXPECT_EQ("", LayerToString(31));
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ("", LayerToString(32));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Layer index out of bounds", log.Entries()[0].message);
    EXPECT_EQ(kErrorMode, log.Entries()[0].mode);
}

TEST_F(TagManagerTest, TheFirstRegistrationWins)
{
    LogCapture log;
    // The name is taken but the number is free: "Player" still maps to 6, while 20000 gains the
    // name "Player".
    RegisterTag(20000, "Player");
    RegisterTag(6, "Hero");
    RegisterLayer(4, "Lava");
    RegisterLayer(12, "Default");
    RegisterTag(20001, "");
    RegisterTag(20002, "");
    EXPECT_EQ(6, StringToTag("Player"));
    EXPECT_EQ("Player", TagToString(20000));
    EXPECT_EQ("Player", TagToString(6));
    // Each map keeps its own first entry: the new name still maps to the taken ID.
    EXPECT_EQ(6, StringToTag("Hero"));
    EXPECT_EQ("Water", LayerToString(4));
    EXPECT_EQ(4, StringToLayer("Lava"));
    EXPECT_EQ("Default", LayerToString(12));
    EXPECT_EQ(0, StringToLayer("Default"));
    // An empty name repeats silently.
    EXPECT_EQ(20001, StringToTag(""));
    // The wording tells which half clashed. A taken name logs "Tag: Player", a taken number logs
    // "Tag for name: Hero", and layers follow the same pattern.
    EXPECT_EQ((std::vector<std::string>{
                  "Default GameObject Tag: Player already registered",
                  "Default GameObject Tag for name: Hero already registered",
                  "Default GameObject BitMask for name: Lava already registered",
                  "Default GameObject BitMask: Default already registered",
              }),
              log.Messages());
    for (const CapturedLogEntry& entry : log.Entries())
    {
        EXPECT_EQ(kLogMode, entry.mode);
        EXPECT_EQ(0, entry.instanceID);
    }

    // With a tag manager in its slot, the lines carry its ID.
    TagManager& manager = NewTagManager();
    SetManagerInTable(kTagManagerIndex, &manager);
    log.Clear();
    RegisterTag(1, "Again");
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(manager.GetInstanceID(), log.Entries()[0].instanceID);
    // Destroying the manager also empties its slot in the table, as the next line checks.
    Object::Destroy(&manager);
    EXPECT_EQ(nullptr, GetManagerPtrFromTable(kTagManagerIndex));
}

TEST_F(TagManagerTest, ASavedListReadsAndWritesBackTheSame)
{
    // Two user tags and the trailing empty one; a renamed built-in layer 3,
    // a user layer reusing "Water", and one new user layer.
    std::vector<uint8_t> stored = FromHex("03000000 05000000 456e656d 79000000 06000000 5069636b 75700000 00000000");
    std::vector<std::string> layers(32);
    for (int i = 0; i < 8; ++i)
        layers[i] = kBuiltinLayerNames[i];
    // Slot 3 lies in the built-in range 0 to 7, so the stored name is dropped on reading, without
    // a log line.
    layers[3] = "Hacked";
    layers[9] = "Water";
    layers[10] = "Ground";
    AppendLayers(stored, layers);

    TagManager& manager = NewTagManager();
    LogCapture log;
    ASSERT_TRUE(ReadObjectBytes(manager, stored));
    // User tags have no stored numbers. They are numbered from 20000 in list order, and the
    // trailing empty name takes 20002.
    EXPECT_EQ(20000, StringToTag("Enemy"));
    EXPECT_EQ(20001, StringToTag("Pickup"));
    EXPECT_EQ(20002, StringToTag(""));
    EXPECT_EQ("", TagToString(20002));
    EXPECT_EQ("", LayerToString(3));
    EXPECT_EQ(-1, StringToLayer("Hacked"));
    // Layer 9 gets its name although "Water" is taken; the name lookup keeps answering 4, and the
    // clash is logged once.
    EXPECT_EQ("Water", LayerToString(9));
    EXPECT_EQ(4, StringToLayer("Water"));
    EXPECT_EQ(10, StringToLayer("Ground"));
    EXPECT_EQ((std::vector<std::string>{"Default GameObject BitMask: Water already registered"}), log.Messages());

    // Game objects with user tags report the names read.
    Orrex::GameObject& enemy = NewGameObject("enemy");
    enemy.SetTag(20000);
    EXPECT_EQ("Enemy", TagToString(int(enemy.GetTag())));

    std::vector<uint8_t> expected = FromHex("03000000 05000000 456e656d 79000000 06000000 5069636b 75700000 00000000");
    // The layers are written from the tables, so slot 3 comes back with its empty built-in name.
    // The rest of the bytes match the input.
    layers[3] = "";
    AppendLayers(expected, layers);
    EXPECT_EQ(expected, WriteObjectBytes(manager));
    Object::Destroy(&manager);
}

TEST_F(TagManagerTest, AWrittenListAlwaysEndsWithAnEmptyName)
{
    TagManager& manager = NewTagManager();
    // With no user tags the count is still 1, for the closing empty name.
    std::vector<uint8_t> empty = Int32Bytes(1);
    AppendString(empty, "");
    std::vector<std::string> layers(kBuiltinLayerNames, kBuiltinLayerNames + 8);
    layers.resize(32);
    AppendLayers(empty, layers);
    EXPECT_EQ(empty, WriteObjectBytes(manager));

    RegisterTag(20000, "Boss");
    // This tag is registered but not written, so the count below is 2: "Boss" and the empty name.
    RegisterTag(30001, "Beyond the user range");
    std::vector<uint8_t> oneTag = Int32Bytes(2);
    AppendString(oneTag, "Boss");
    AppendString(oneTag, "");
    AppendLayers(oneTag, layers);
    EXPECT_EQ(oneTag, WriteObjectBytes(manager));
    Object::Destroy(&manager);
}

TEST_F(TagManagerTest, FieldLayout)
{
    TagManager& manager = NewTagManager();
    const std::vector<std::string> fields = FieldLayout(manager);
    // One tag list plus 32 layers. Layer n is field n + 1, so built-in layers fill 1 to 8 and user
    // layers 9 to 32.
    ASSERT_EQ(33u, fields.size());
    EXPECT_EQ("tags vector 8800", fields[0]);
    EXPECT_EQ("Builtin Layer 0 string 8010", fields[1]);
    EXPECT_EQ("Builtin Layer 7 string 8010", fields[8]);
    EXPECT_EQ("User Layer 8 string 8000", fields[9]);
    EXPECT_EQ("User Layer 31 string 8000", fields[32]);
    Object::Destroy(&manager);
}
} // namespace
