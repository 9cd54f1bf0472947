#include "EngineTestContext.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Player/GlobalManagers.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Support/LogCapture.h"

namespace
{
// The managers of a minimal "mainData", at local ID slot + 1; slots 3, 4, 8,
// 10 and 14-17 are left out.
std::string MainDataJSON(bool withRenderManager = true)
{
    std::vector<std::string> objects = {
        ObjectJSON("PlayerSettings", 1),       ObjectJSON("InputManager", 2),
        ObjectJSON("TagManager", 3),           ObjectJSON("MonoManager", 6),
        ObjectJSON("TimeManager", 8, "{\"m_TimeScale\": 0.5}"), ObjectJSON("DelayedCallManager", 10),
        ObjectJSON("BuildSettings", 12),       ObjectJSON("NotificationManager", 13),
        ObjectJSON("QualitySettings", 14),
    };
    if (withRenderManager)
        objects.push_back(ObjectJSON("RenderManager", 7));
    return FileJSON("mainData", objects);
}

class GlobalManagersTest : public EngineTest
{
};

TEST_F(GlobalManagersTest, StartUpLoadsTheFileManagersAndMakesTheMissingOnesWithDefaults)
{
    Build({MainDataJSON()});
    EXPECT_EQ(PreloadGlobalManagers("mainData"), "");
    for (int slot : {kPlayerSettingsIndex, kInputManagerIndex, kBuildSettingsIndex, kRenderManagerIndex,
                     kQualitySettingsIndex})
        EXPECT_EQ(GetManagerFromTable(slot)->GetInstanceID(), ID("mainData", slot + 1)) << slot;

    LogCapture log;
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    EXPECT_EQ(log.Count(), 0u);

    const ManagerTable& table = GetManagerTableArray();
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        SCOPED_TRACE(slot);
        Object* manager = table.managers[slot];
        if (table.classIDs[slot] == -1)
        {
            EXPECT_EQ(manager, nullptr);
            continue;
        }
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetClassID(), table.classIDs[slot]);
        const bool inFile = m_Persistent->GetClassIDForPathAndFileID("mainData", slot + 1) != -1;
        // From the file: persistent with its ID; made with defaults: a
        // run-time object named after its class.
        EXPECT_EQ(manager->IsPersistent(), inFile);
        if (inFile)
            EXPECT_EQ(manager->GetInstanceID(), ID("mainData", slot + 1));
        else
            EXPECT_STREQ(manager->GetName(), Object::GetClassNameByID(table.classIDs[slot]));
    }
    EXPECT_FLOAT_EQ(GetTimeManager().GetTimeScale(), 0.5f);

    // The instance-ID floor is raised once the managers are in.
    Object* later = Object::CreateByClassID(ClassID::TagManager, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_LE(later->GetInstanceID(), -10002);
    EXPECT_GE(ID("level0", 1), 10002);
}

TEST_F(GlobalManagersTest, PreloadStopsAtTheFirstManagerItCannotLoad)
{
    Build({MainDataJSON(false)});
    EXPECT_EQ(PreloadGlobalManagers("mainData"), "Could not preload global game manager #6");
    // Slot 13 comes after slot 6 and is not tried.
    EXPECT_EQ(GetManagerFromTable(kQualitySettingsIndex), nullptr);
}

// A mainData whose first object is of another class (a shared-assets file
// copied over it) is refused from its object table: nothing is made, since a
// texture made this early would need a graphics device that is not there.
TEST_F(GlobalManagersTest, PreloadRefusesAnObjectOfAnotherClassBeforeMakingIt)
{
    Build({FileJSON("mainData", {ObjectJSON("Texture2D", 1, R"({"m_Width": 1, "m_Height": 1,
        "m_CompleteImageSize": 4, "m_TextureFormat": 4, "m_ImageCount": 1, "image data": [1, 2, 3, 4]})"),
                                 ObjectJSON("InputManager", 2)})});
    EXPECT_EQ(PreloadGlobalManagers("mainData"),
              "Could not preload global game manager #0: object 1 of mainData is a Texture2D, not a PlayerSettings");
    EXPECT_EQ(FindLiveObjectByInstanceID(ID("mainData", 1)), nullptr);
    vector_labeled<Object*> textures;
    Object::FindAllDerivedObjectPointers(ClassID::Texture2D, &textures, false);
    EXPECT_TRUE(textures.empty());
    EXPECT_EQ(GetManagerFromTable(kPlayerSettingsIndex), nullptr);
}

TEST_F(GlobalManagersTest, LoadingFailsWhenTheFileHoldsAnotherManagerInASlot)
{
    // A TagManager where the input manager belongs.
    Build({FileJSON("mainData", {ObjectJSON("PlayerSettings", 1), ObjectJSON("TagManager", 2)})});
    EXPECT_EQ(PlayerLoadGlobalManagers("mainData"), "Could not load global game manager #1\n");
    // The refused object is not left in the slot, where it would be taken for an input manager.
    EXPECT_EQ(GetManagerFromTable(kInputManagerIndex), nullptr);
    EXPECT_EQ(GetInputManagerPtr(), nullptr);
}

TEST_F(GlobalManagersTest, CollectNamesEveryMissingAndDuplicatedGlobalManagerInOneText)
{
    Build({MainDataJSON()});
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    Object::Destroy(GetManagerFromTable(kInputManagerIndex));
    Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault);
    // A missing level manager is no error.
    if (Object* scene = GetManagerFromTable(kSceneIndex))
        Object::Destroy(scene);

    EXPECT_EQ(CollectGlobalManagers(), " Missing InputManager Too many instances of TimeManager");
    EXPECT_EQ(GetManagerFromTable(kTimeManagerIndex), nullptr);
    EXPECT_NE(GetManagerFromTable(kTagManagerIndex), nullptr);
}

TEST_F(GlobalManagersTest, RebuildTakesTheFirstOfSeveralAndMakesWhatIsMissing)
{
    Build({MainDataJSON(), FileJSON("sharedassets1.assets", {ObjectJSON("TimeManager", 1)})});
    ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    ASSERT_NE(Load("sharedassets1.assets", 1), nullptr);
    // The first in the order the live managers are collected.
    vector_labeled<Object*> timeManagers;
    Object::FindAllDerivedObjectPointers(ClassID::TimeManager, &timeManagers, false);
    ASSERT_EQ(timeManagers.size(), 2u);
    Object* first = timeManagers[0];

    LogCapture log;
    RebuildManagerTable(LevelObjectList());
    EXPECT_EQ(log.CountContaining("Multiple managers are loaded of type: TimeManager"), 1u);
    EXPECT_EQ(log.Entries()[0].file, "Runtime/Misc/SaveAndLoadHelper");
    EXPECT_EQ(GetManagerFromTable(kTimeManagerIndex), first);

    Object* navMesh = GetManagerFromTable(kNavMeshSettingsIndex);
    ASSERT_NE(navMesh, nullptr);
    EXPECT_STREQ(navMesh->GetName(), "NavMeshSettings");
    EXPECT_EQ(navMesh->GetClassID(), ClassID::NavMeshSettings);
}

TEST_F(GlobalManagersTest, RebuildLogsALevelManagerIDThatIsNoManager)
{
    LogCapture log;
    LevelObjectList managers;
    managers.push_back(12345678);
    RebuildManagerTable(managers);
    EXPECT_EQ(log.CountContaining("manager == NULL"), 1u);
}
} // namespace
