/*
 * Checks what survives, what is destroyed and what is renumbered when a level replaces the world,
 * is added to it, or when a bundle file is unloaded. The fixture hangs plain functions into the
 * engine services: some log their name to g_Steps, others answer lightmap questions from two maps
 * keyed by instance ID. A test builds objects, notes their IDs, runs one switching call and then
 * looks the IDs up again. The maps and the step list are globals, so SetUp empties them before
 * each test.
 */
#include "EngineTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/GlobalManagers.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Player/UnloadUnusedAssets.h"
#include "Support/LogCapture.h"

#include <algorithm>
#include <map>

using Orrex::GameObject;

namespace
{
// The null pointer ends the list of component names.
const char* const kTransformOnly[] = {"Transform", nullptr};

// Names of the service calls in the order they came, so a test can compare the order as well as
// the set.
std::vector<std::string> g_Steps;
void RecordKeyboard() { g_Steps.push_back("hideKeyboard"); }
void RecordCuller() { g_Steps.push_back("flushCuller"); }
void RecordVideo() { g_Steps.push_back("pauseVideoTextures"); }
void RecordTextMeshes() { g_Steps.push_back("flushTextMeshes"); }

// Lightmaps as the rendering classes would keep them.
std::map<int, int> g_LightmapCounts;
// Only objects entered here count as having a lightmap index, so a test makes a plain game object
// act as a renderer by adding it.
std::map<int, int> g_LightmapIndexes;
// Settings without an entry count as having 0 lightmaps, since operator[] inserts a zero.
int LightmapCount(Object& settings) { return g_LightmapCounts[settings.GetInstanceID()]; }
void AppendLightmaps(Object& current, Object& added)
{
    g_LightmapCounts[current.GetInstanceID()] += g_LightmapCounts[added.GetInstanceID()];
}
// Returns false and leaves the index untouched for an object without an entry, which is how the
// settings object in a loaded list is told from a renderer.
bool GetLightmapIndex(Object& object, int* index)
{
    auto found = g_LightmapIndexes.find(object.GetInstanceID());
    if (found == g_LightmapIndexes.end())
        return false;
    *index = found->second;
    return true;
}
void SetLightmapIndex(Object& renderer, int index) { g_LightmapIndexes[renderer.GetInstanceID()] = index; }

// Starts each test with default managers in the table and the recording services installed, and
// puts the engine services and the unload hook back afterwards.
class LevelSwitchingTest : public EngineTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first: it leaves the manager table empty, and the rebuild
        // below then fills it.
        EngineTest::SetUp();
        // The global managers the switch uses, made with defaults.
        RebuildManagerTable(LevelObjectList());
        g_Steps.clear();
        g_LightmapCounts.clear();
        g_LightmapIndexes.clear();
        EngineServices& services = GetEngineServices();
        services.hideKeyboard = &RecordKeyboard;
        services.flushCuller = &RecordCuller;
        services.pauseVideoTextures = &RecordVideo;
        services.flushTextMeshes = &RecordTextMeshes;
        services.getLightmapCount = &LightmapCount;
        services.appendLightmaps = &AppendLightmaps;
        services.getLightmapIndex = &GetLightmapIndex;
        services.setLightmapIndex = &SetLightmapIndex;
        // Level objects here are loaded straight from their files and stay
        // persistent, so the unused-asset pass after a load would take them.
        GetFrameSubsystems().unloadUnusedAssets = nullptr;
    }
    void TearDown() override
    {
        // Puts back the hook that SetUp set to null, so later tests in the same executable have it
        // again.
        InstallUnloadUnusedAssets();
        // Cleared before the base class destroys the objects, so that destruction no longer
        // reaches the recording functions.
        GetEngineServices() = EngineServices();
        EngineTest::TearDown();
    }

    static GameObject& MakeGameObject(const char* name) { return CreateGameObject(name, kTransformOnly); }
    // Goes by ID because a pointer to a destroyed object must not be followed.
    static bool IsLive(int instanceID) { return Object::FindByInstanceIDNoLock(instanceID) != nullptr; }
};

// Covers three ways through a replacing load: marked objects stay, a child stays because its
// marked parent reaches it, and an unmarked run-time object goes together with its transform.
TEST_F(LevelSwitchingTest, ReplacingKeepsWhatKeptObjectsReachAndDestroysTheRest)
{
    GameObject& keptActive = MakeGameObject("Kept");
    GameObject& child = MakeGameObject("Child");
    child.GetTransformComponent()->SetParent(keptActive.GetTransformComponent());
    GameObject& keptInactive = MakeGameObject("KeptInactive");
    keptInactive.Deactivate(Orrex::kDeactivateByScript);
    GameObject& doomed = MakeGameObject("Doomed");
    // The IDs are read before the switch, as doomed and its transform are gone afterwards.
    const int keptID = keptActive.GetInstanceID(), childID = child.GetInstanceID();
    const int inactiveID = keptInactive.GetInstanceID(), doomedID = doomed.GetInstanceID();
    const int doomedTransformID = doomed.GetTransformComponent()->GetInstanceID();
    // The child is left unmarked on purpose; it may survive only through the parent transform.
    KeepObjectAcrossLevelLoads(&keptActive);
    KeepObjectAcrossLevelLoads(&keptInactive);

    Build({FileJSON("level1", {ObjectJSON("GameObject", 1, "{\"m_Component\": [{\"first\": 4, \"second\": {\"localID\": 2}}], \"m_Name\": \"FromLevel\", \"m_IsActive\": 1}"),
                               ObjectJSON("Transform", 2, "{\"m_GameObject\": {\"localID\": 1}}")})});
    // Loaded before the switch, so that an object from a file is live while the old world is
    // destroyed.
    GameObject* fromLevel = DynamicObjectCast<GameObject>(Load("level1", 1));
    ASSERT_NE(fromLevel, nullptr);

    PlayerLoadLevel(2, "level1", LevelObjectList());

    EXPECT_FALSE(IsLive(doomedID));
    EXPECT_FALSE(IsLive(doomedTransformID));
    ASSERT_TRUE(IsLive(keptID));
    ASSERT_TRUE(IsLive(childID));
    ASSERT_TRUE(IsLive(inactiveID));
    EXPECT_TRUE(keptActive.IsActive());
    EXPECT_TRUE(child.IsActive());
    EXPECT_FALSE(keptInactive.IsActive());
    EXPECT_FALSE(keptActive.HasKeepAcrossLevelLoadsMark());
    EXPECT_FALSE(child.HasKeepAcrossLevelLoadsMark());
    // Objects from files are not the world a switch destroys.
    EXPECT_TRUE(IsLive(fromLevel->GetInstanceID()));
    EXPECT_EQ(GetLoadedLevelIndex(), 2);

    // Every active game object's transform hears of the level.
    std::vector<std::pair<int, int>> expected = {
        {fromLevel->GetTransformComponent()->GetInstanceID(), 2},
        {child.GetTransformComponent()->GetInstanceID(), 2},
        {keptActive.GetTransformComponent()->GetInstanceID(), 2},
    };
    // A sorted copy is compared, so the test does not depend on the order in which the transforms
    // are told. KeptInactive is not among the expected receivers.
    auto received = EngineTestContext::LevelWasLoadedMessages();
    std::sort(received.begin(), received.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(received, expected);

    // Unlike the messages, these steps are compared unsorted: their order is part of the check.
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"hideKeyboard", "pauseVideoTextures", "flushCuller", "flushTextMeshes"}));
    EXPECT_EQ(EngineTestContext::DeviceCallCount("InvalidateState"), 1);
}

// The old scene settings must be replaced by a new object, not reused, and both registered
// generators must restart from fixed seeds.
TEST_F(LevelSwitchingTest, ReplacingSwapsTheLevelManagersAndReseedsTheGenerators)
{
    Object* oldScene = GetManagerFromTable(kSceneIndex);
    ASSERT_NE(oldScene, nullptr);
    const int oldSceneID = oldScene->GetInstanceID();
    // Both start from 77, so equal first numbers below can only come from reseeding.
    Rand cloth(77), particles(77);
    RegisterLevelReseededGenerator(kClothRandom, &cloth);
    RegisterLevelReseededGenerator(kParticleEmitterRandom, &particles);

    PlayerLoadLevel(1, "level0", LevelObjectList());

    EXPECT_FALSE(IsLive(oldSceneID));
    ASSERT_NE(GetManagerFromTable(kSceneIndex), nullptr);
    EXPECT_NE(GetManagerFromTable(kSceneIndex)->GetInstanceID(), oldSceneID);
    // The cloth generator is expected to restart from seed 1 and the particle generator from seed
    // 5.
    Rand seeded1(1), seeded5(5);
    EXPECT_EQ(cloth.Get(), seeded1.Get());
    EXPECT_EQ(particles.Get(), seeded5.Get());
    // The generators are locals, so they are unregistered before they go out of scope and leave a
    // dangling pointer.
    RegisterLevelReseededGenerator(kClothRandom, nullptr);
    RegisterLevelReseededGenerator(kParticleEmitterRandom, nullptr);
}

// With 3 lightmaps present and 2 added, index 1 becomes 1 + 3 = 4 and the count becomes 3 + 2 = 5.
// Indexes 254 and 255 are not shifted.
TEST_F(LevelSwitchingTest, AdditiveLoadShiftsLightmapIndexesByTheLightmapsAlreadyThere)
{
    Object* current = GetManagerFromTable(kLightmapSettingsIndex);
    ASSERT_NE(current, nullptr);
    g_LightmapCounts[current->GetInstanceID()] = 3;

    Object* added = Object::CreateByClassID(ClassID::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault);
    g_LightmapCounts[added->GetInstanceID()] = 2;
    GameObject& a = MakeGameObject("A");
    GameObject& b = MakeGameObject("B");
    GameObject& c = MakeGameObject("C");
    g_LightmapIndexes[a.GetInstanceID()] = 1;
    g_LightmapIndexes[b.GetInstanceID()] = 254;
    g_LightmapIndexes[c.GetInstanceID()] = 255;
    LevelObjectList loaded;
    // The settings stand between the objects, so A has to be shifted although it comes before them
    // in the list.
    for (Object* object : {static_cast<Object*>(&a), added, static_cast<Object*>(&b), static_cast<Object*>(&c)})
        loaded.push_back(object->GetInstanceID());
    // Read now because the load merges the added settings into the current ones and destroys them.
    const int addedID = added->GetInstanceID();

    FinishAdditiveLevelLoad("level1", loaded);

    EXPECT_EQ(g_LightmapIndexes[a.GetInstanceID()], 4);
    EXPECT_EQ(g_LightmapIndexes[b.GetInstanceID()], 254);
    EXPECT_EQ(g_LightmapIndexes[c.GetInstanceID()], 255);
    EXPECT_EQ(g_LightmapCounts[current->GetInstanceID()], 5);
    EXPECT_FALSE(IsLive(addedID));
    EXPECT_EQ(GetManagerFromTable(kLightmapSettingsIndex), current);
}

// The current settings have no entry in the count map, so the shift is 0 and index 1 stays 1.
TEST_F(LevelSwitchingTest, AdditiveLoadIntoAWorldWithoutLightmapsLeavesIndexesAlone)
{
    Object* added = Object::CreateByClassID(ClassID::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault);
    g_LightmapCounts[added->GetInstanceID()] = 2;
    GameObject& a = MakeGameObject("A");
    g_LightmapIndexes[a.GetInstanceID()] = 1;
    LevelObjectList loaded;
    loaded.push_back(added->GetInstanceID());
    loaded.push_back(a.GetInstanceID());

    FinishAdditiveLevelLoad("level1", loaded);
    EXPECT_EQ(g_LightmapIndexes[a.GetInstanceID()], 1);
}

// Just the first of the two objects is loaded, so the unload also meets one that was never made,
// and it must do so without a log line.
TEST_F(LevelSwitchingTest, UnloadingABundleFileDeletesItsLiveObjectsAndForgetsTheFile)
{
    Build({FileJSON("bundle", {ObjectJSON("TagManager", 1), ObjectJSON("TagManager", 2)})});
    Object* first = Load("bundle", 1);
    ASSERT_NE(first, nullptr);
    const int firstID = first->GetInstanceID();

    LogCapture log;
    UnloadAssetBundleFile("bundle");
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(IsLive(firstID));
    // Forgotten: the same local ID now stands for a new instance ID.
    EXPECT_NE(ID("bundle", 1), firstID);
}

TEST_F(LevelSwitchingTest, UnloadingBundleStreamsWithoutUnloadAllKeepsLoadedObjectsAsRunTimeObjects)
{
    Build({FileJSON("bundle", {ObjectJSON("TagManager", 1)})});
    Object* loaded = Load("bundle", 1);
    ASSERT_NE(loaded, nullptr);
    const int loadedID = loaded->GetInstanceID();
    vector_labeled<std::string> files;
    files.push_back("bundle");

    // With false as the last argument the object outlives its file: the same ID still finds the
    // same pointer.
    UnloadAssetBundleStreams(nullptr, &files, false);
    EXPECT_EQ(Object::FindByInstanceIDNoLock(loadedID), loaded);

    LogCapture log;
    // Passing no streams and no files stands for a bundle unloaded earlier, which is reported
    // once.
    UnloadAssetBundleStreams(nullptr, nullptr, true);
    EXPECT_EQ(log.CountContaining("Resource file has already been unloaded."), 1u);
}

TEST_F(LevelSwitchingTest, KeepSetHoldsIDsUntilTheLevelStateIsReset)
{
    GameObject& kept = MakeGameObject("Kept");
    KeepObjectAcrossLevelLoads(&kept);
    // A null object is not ignored but entered as ID 0, which the expected set below contains.
    KeepObjectAcrossLevelLoads(nullptr);
    EXPECT_EQ(GetKeptAcrossLevelLoads(), (set_labeled<int>{0, kept.GetInstanceID()}));
    ResetLevelState(0);
    EXPECT_TRUE(GetKeptAcrossLevelLoads().empty());
    EXPECT_EQ(GetLoadedLevelIndex(), 0);
}
} // namespace
