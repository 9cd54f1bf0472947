/*
 * Checks lookup by path, folder loading and unloading of resources, and the table of built-in
 * ones. The resource tests describe a small data file as JSON, build it, and load only its
 * ResourceManager, which goes into the manager table where the loading functions find it.
 * Everything else stays on file until a test asks for it, so whether an object is in memory tells
 * what a call loaded. The built-in tests need no such file for the table and an empty one for
 * failed lookups.
 */
#include "EngineTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Settings/Resources.h"
#include "Runtime/TextAssets/TextAsset.h"
#include "Support/LogCapture.h"

namespace
{
// The script text is derived from the name, so a test can tell that an asset was really read from
// its file. The name goes into the JSON unescaped and must not hold quotes or backslashes.
std::string TextJSON(int localID, const std::string& name)
{
    return ObjectJSON("TextAsset", localID, "{\"m_Name\": \"" + name + "\", \"m_Script\": \"text of " + name + "\"}");
}

std::string Entry(const std::string& key, int localID)
{
    return "{\"first\": \"" + key + "\", \"second\": " + RefJSON(localID) + "}";
}

// Resources under lower-case keys; 5 depends on 6, 6 on 5 (a cycle) and 7.
class ResourcesTest : public EngineTest
{
protected:
    // The base set-up comes first, before anything is built or loaded.
    void SetUp() override
    {
        EngineTest::SetUp();
        // Chosen around one prefix: "enemies" is both an asset and a folder, while "enemiesextra"
        // only starts with the same letters. Object 7 has no key and can only be reached as a
        // dependency.
        const std::string container = "[" + Entry("enemies", 2) + ", " + Entry("enemies/boss", 3) + ", " +
                                      Entry("enemies/boss/intro", 4) + ", " + Entry("enemiesextra", 5) + ", " +
                                      Entry("levels/one", 6) + ", " + Entry("prefabs/hero", 8) + "]";
        const std::string dependencies =
            "[{\"m_Object\": " + RefJSON(5) + ", \"m_Dependencies\": [" + RefJSON(6) + "]}, {\"m_Object\": " +
            RefJSON(6) + ", \"m_Dependencies\": [" + RefJSON(5) + ", " + RefJSON(7) + "]}, {\"m_Object\": " +
            RefJSON(8) + ", \"m_Dependencies\": [" + RefJSON(7) + "]}]";
        Build({FileJSON(
            "mainData",
            {ObjectJSON("ResourceManager", 15, "{\"m_Container\": " + container + ", \"m_DependentAssets\": " + dependencies + "}"),
             TextJSON(2, "Enemies"), TextJSON(3, "Boss"), TextJSON(4, "Intro"), TextJSON(5, "Extra"), TextJSON(6, "One"),
             TextJSON(7, "Shared"),
             ObjectJSON("GameObject", 8, "{\"m_Component\": [{\"first\": 4, \"second\": " + RefJSON(9) + "}], \"m_Name\": \"Hero\"}"),
             ObjectJSON("Transform", 9, "{\"m_GameObject\": " + RefJSON(8) + "}")})});
        // Registered by hand, since the test loads the manager itself and LoadResource takes no
        // manager argument.
        SetManagerInTable(kResourceManagerIndex, Load("mainData", 15));
        ASSERT_NE(GetResourceManagerPtr(), nullptr);
    }

    // Looks among the objects in memory and does not load, so asking does not change the answer.
    bool IsLive(int localID) { return Object::FindByInstanceIDNoLock(ID("mainData", localID)) != nullptr; }
};

TEST_F(ResourcesTest, LoadFindsAMixedCasePathAndLoadsItsDependenciesThroughACycle)
{
    ClassIDResourceQuery texts(ClassID::TextAsset);
    // Building the file leaves its assets unloaded, which gives the checks after LoadResource
    // their meaning.
    EXPECT_FALSE(IsLive(5));
    // The keys are lower case, so the requested path must be lowered before the lookup.
    Object* extra = LoadResource("EnemiesEXTRA", texts);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->GetInstanceID(), ID("mainData", 5));
    // 6 is a direct dependency of 5, and 7 comes in only through 6. As 6 also points back to 5,
    // the walk has to stop at objects it has already visited.
    EXPECT_TRUE(IsLive(6));
    EXPECT_TRUE(IsLive(7));

    EXPECT_EQ(LoadResource("enemies/nobody", texts), nullptr);
    ClassIDResourceQuery gameObjects(ClassID::GameObject);
    // The key exists but names a TextAsset, so the query for another class finds nothing.
    EXPECT_EQ(LoadResource("enemies", gameObjects), nullptr);
}

TEST_F(ResourcesTest, LoadOfAPrefabAskedForAComponentGivesItsComponentAndPreloadsThePrefabsDependencies)
{
    ClassIDResourceQuery transforms(ClassID::Transform);
    // The key leads to GameObject 8, and the query picks its Transform, 9. The dependencies are
    // listed under 8, not 9, so they have to be looked up for the prefab.
    Object* transform = LoadResource("Prefabs/Hero", transforms);
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->GetInstanceID(), ID("mainData", 9));
    EXPECT_TRUE(IsLive(7));
}

TEST_F(ResourcesTest, LoadAllTakesTheFolderAndWhatContinuesItWithASlash)
{
    struct Case
    {
        const char* path;
        std::vector<int> localIDs;
    };
    const Case cases[] = {
        {"Enemies", {2, 3, 4}},
        {"enemies/BOSS", {3, 4}},
        {"enemie", {}},
        {"", {2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        ClassIDResourceQuery texts(ClassID::TextAsset);
        vector_labeled<Object*> results;
        LoadAllResources(c.path, texts, &results);
        // Compared as instance IDs in result order, so order and duplicates count as well as
        // membership.
        std::vector<int> ids;
        for (Object* object : results)
            ids.push_back(object->GetInstanceID());
        std::vector<int> expected;
        for (int localID : c.localIDs)
            expected.push_back(ID("mainData", localID));
        EXPECT_EQ(ids, expected);
    }
}

TEST_F(ResourcesTest, UnloadAssetRefusesSceneObjectsAndManagersAndNeverLoadsToUnload)
{
    // The object and its component are loaded first, so the refusals below are about their kind
    // and not about being absent. The manager, 15, is in memory since SetUp.
    Object* hero = Load("mainData", 8);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(Load("mainData", 9), nullptr);
    // Starts after the loads, so only the three refusals are counted.
    LogCapture log;
    EXPECT_FALSE(UnloadResourceAsset(hero->GetInstanceID()));
    EXPECT_FALSE(UnloadResourceAsset(ID("mainData", 9)));
    EXPECT_FALSE(UnloadResourceAsset(ID("mainData", 15)));
    ASSERT_EQ(log.Count(), 3u);
    EXPECT_EQ(log.Messages()[0], "Resources.UnloadAsset can only unload assets; 'Hero' (GameObject) is not one");
    EXPECT_EQ(log.Entries()[0].instanceID, hero->GetInstanceID());
    EXPECT_TRUE(IsLive(8));

    // Not in memory: left alone, not read first.
    EXPECT_FALSE(UnloadResourceAsset(ID("mainData", 3)));
    // The false above would be the same after a needless load, so this is what shows that nothing
    // was read.
    EXPECT_FALSE(IsLive(3));

    // A live asset goes, and comes back from its file when asked for again.
    Object* intro = Load("mainData", 4);
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(UnloadResourceAsset(ID("mainData", 4)));
    EXPECT_FALSE(IsLive(4));
    // The earlier pointer is dead after the unload. The asset is loaded by ID again, and its text
    // proves that the content came back too.
    TextAsset* again = DynamicObjectCast<TextAsset>(Load("mainData", 4));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetScript(), "text of Intro");
}

// Gives these tests the engine set-up without the ResourceManager and its data file.
class BuiltinResourcesTest : public EngineTest
{
};

TEST_F(BuiltinResourcesTest, TableHoldsEveryRowSortedByNameThenClass)
{
    const auto& entries = GetDefaultResourceStore().GetEntries();
    ASSERT_EQ(entries.size(), 113u);
    // Compares each row with the one before it. The order is strict, so a repeated pair of name
    // and class fails as well.
    for (size_t i = 1; i < entries.size(); ++i)
    {
        const int byName = std::strcmp(entries[i - 1].name, entries[i].name);
        EXPECT_TRUE(byName < 0 || (byName == 0 && entries[i - 1].classID < entries[i].classID)) << entries[i].name;
    }
    int arial = 0;
    for (const BuiltinResourceEntry& entry : entries)
    {
        EXPECT_NE(entry.classID, -1) << entry.name;
        // The stored ID must be the one the file path and file ID map to, or a lookup would lead
        // to another object.
        EXPECT_EQ(entry.instanceID, ID("Library/orrex default resources", entry.fileID)) << entry.name;
        if (std::strcmp(entry.name, "Arial.ttf") == 0)
        {
            ++arial;
            // One name can stand for several classes, so a name alone does not identify a row.
            // Arial.ttf has three, each with a file ID of its own.
            const int expectedFileID = entry.classID == ClassID::Texture2D ? 10103
                                       : entry.classID == ClassID::Font    ? 10102
                                                                           : 10100;
            EXPECT_EQ(entry.fileID, expectedFileID) << entry.classID;
        }
    }
    EXPECT_EQ(arial, 3);
    EXPECT_STREQ(GetDefaultResourceStore().GetPath().c_str(), "Library/orrex default resources");
}

TEST_F(BuiltinResourcesTest, LookupsOfAbsentAssetsGiveNullAndOnlyListedOnesAreLogged)
{
    // The file is there but holds no objects, so a row found in the table still cannot be loaded.
    Build({FileJSON("orrex default resources", {})});
    LogCapture log;
    EXPECT_EQ(GetDefaultResourceStore().GetResource(ClassID::Mesh, "Cube.fbx"), nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"The resource Cube.fbx could not be loaded from the resource file!"});
    log.Clear();
    // Cube.fbx is not listed as a texture, and names are case-sensitive, so neither lookup finds a
    // row and neither is logged.
    EXPECT_EQ(GetDefaultResourceStore().GetResource(ClassID::Texture2D, "Cube.fbx"), nullptr);
    EXPECT_EQ(GetDefaultResourceStore().GetResource(ClassID::Mesh, "cube.fbx"), nullptr);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(BuiltinResourcesTest, AStoreThatIsNotBuiltFindsNothing)
{
    // A local store with no build step, separate from the shared one. It must answer null even for
    // names that the shared table lists.
    DefaultResourceStore store;
    EXPECT_EQ(store.GetResource(ClassID::Shader, "Internal-GUITexture.shader"), nullptr);
    EXPECT_EQ(store.GetResource(ClassID::Mesh, "Cube.fbx"), nullptr);
}
} // namespace
