#include "EngineTestContext.h"
#include "UnloadFixtureClasses.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagedTwinRuntime.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/GlobalManagers.h"
#include "Runtime/Player/LevelSwitching.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/UnloadScriptingHooks.h"
#include "Runtime/Player/UnloadUnusedAssets.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/BaseClasses/FakeManagedRuntime.h"
#include "Support/LogCapture.h"

using Orrex::GameObject;

namespace
{
const char* const kAssets = "sharedassets0.assets";
const char* const kTransformOnly[] = {"Transform", nullptr};

std::string TextureJSON(int localID, const char* name)
{
    return ObjectJSON("UnloadTestTexture", localID, std::string("{\"m_Name\": \"") + name + "\"}");
}

std::string MaterialJSON(int localID, const char* name, int textureLocalID)
{
    return ObjectJSON("UnloadTestMaterial", localID,
                      std::string("{\"m_Name\": \"") + name + "\", \"m_Texture\": " + RefJSON(textureLocalID) + "}");
}

// A prefab: game object, transform and a renderer using the material.
std::vector<std::string> PrefabJSON(int firstLocalID, const char* name, int materialLocalID)
{
    const int gameObject = firstLocalID;
    const int transform = firstLocalID + 1;
    const int renderer = firstLocalID + 2;
    return {ObjectJSON("GameObject", gameObject,
                       "{\"m_Component\": [{\"first\": 4, \"second\": " + RefJSON(transform) +
                           "}, {\"first\": 16, \"second\": " + RefJSON(renderer) + "}], \"m_Name\": \"" + name + "\"}"),
            ObjectJSON("Transform", transform, "{\"m_GameObject\": " + RefJSON(gameObject) + "}"),
            ObjectJSON("UnloadTestRenderer", renderer,
                       "{\"m_GameObject\": " + RefJSON(gameObject) + ", \"m_Material\": " + RefJSON(materialLocalID) + "}")};
}

FakeManagedRuntime* g_FakeRuntime = nullptr;
void CollectFakeRuntime()
{
    g_FakeRuntime->Collect();
}

std::vector<int> g_PreparedBehaviours;
bool g_PrepareAnswer = true;
bool RecordPrepare(Object& behaviour)
{
    g_PreparedBehaviours.push_back(behaviour.GetInstanceID());
    return g_PrepareAnswer;
}

class UnloadUnusedAssetsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        RebuildManagerTable(LevelObjectList());
        ASSERT_NE(GetPlayerSettingsPtr(), nullptr);
        ResetUnloadScriptingHooks();
        g_PreparedBehaviours.clear();
        g_PrepareAnswer = true;
    }
    void TearDown() override
    {
        ResetUnloadScriptingHooks();
        EngineTest::TearDown();
    }

    // The pass, with what it printed.
    static std::string Unload(bool includeManagedReferences = true)
    {
        testing::internal::CaptureStdout();
        UnloadUnusedAssets(includeManagedReferences);
        return testing::internal::GetCapturedStdout();
    }

    bool IsLive(int localID) { return Object::FindByInstanceIDNoLock(ID(kAssets, localID)) != nullptr; }
    static bool IsLiveID(int instanceID) { return Object::FindByInstanceIDNoLock(instanceID) != nullptr; }

    // A scene game object with a transform and a renderer using the asset.
    UnloadTestRenderer& MakeSceneRenderer(const char* name, int assetID)
    {
        GameObject& gameObject = CreateGameObject(name, kTransformOnly);
        UnloadTestRenderer* renderer = static_cast<UnloadTestRenderer*>(
            Object::CreateByClassID(UnloadTestRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject.AddComponentInternal(renderer);
        renderer->m_Material = PPtr<Object>(assetID);
        return *renderer;
    }

    static std::string Summary(int unloaded)
    {
        return "\nUnloading " + std::to_string(unloaded) + " unused Assets to reduce memory usage. Loaded Objects now: " +
               std::to_string(Object::GetInstanceIDMap()->Size()) + ". Operation took ";
    }

    void ScriptHeldScenario(FakeManagedRuntime& fake)
    {
        Object* held = Load(kAssets, 1);
        Object* dropped = Load(kAssets, 2);
        MonoObject* heldWrapper = fake.NewWrapper(held);
        held->SetManagedTwin(heldWrapper);
        dropped->SetManagedTwin(fake.NewWrapper(dropped));
        // A script's static field: a reference of its own to the wrapper.
        const uint32_t scriptField = fake.CreateStrongHandle(heldWrapper);
        GetPlayerSettings().debugUnloadMode = 1;

        const std::string console = Unload();
        ASSERT_TRUE(IsLive(1));
        EXPECT_FALSE(IsLive(2));
        EXPECT_TRUE(fake.IsStrong(held->GetManagedHandle())) << "the engine holds the survivor strongly again";
        EXPECT_NE(console.find("\tReferenced by Managed: 1 C++: "), std::string::npos) << console;
        EXPECT_NE(console.find(" Both: 0\n"), std::string::npos) << console;

        // Without managed references the survivor is not kept.
        GetPlayerSettings().debugUnloadMode = 0;
        Unload(false);
        EXPECT_FALSE(IsLive(1));
        fake.FreeHandle(scriptField);
        EXPECT_EQ(fake.BadFrees(), 0);
    }
};

TEST_F(UnloadUnusedAssetsTest, ATextureOfASceneRenderersMaterialStaysUntilTheRendererIsDestroyed)
{
    Build({FileJSON(kAssets, {TextureJSON(1, "Bricks"), MaterialJSON(2, "Wall", 1), TextureJSON(3, "Loose")})});
    for (int localID : {1, 2, 3})
        ASSERT_NE(Load(kAssets, localID), nullptr);
    UnloadTestRenderer& renderer = MakeSceneRenderer("Wall", ID(kAssets, 2));
    const int gameObjectID = renderer.GetGameObjectInstanceID();

    std::string console = Unload();
    EXPECT_TRUE(IsLive(1)) << "reached through the renderer's material";
    EXPECT_TRUE(IsLive(2));
    EXPECT_FALSE(IsLive(3)) << "nothing references it";
    EXPECT_NE(console.find(Summary(1)), std::string::npos) << console;

    DestroyObjectImmediateChecked(&renderer, false);
    console = Unload();
    EXPECT_FALSE(IsLive(1));
    EXPECT_FALSE(IsLive(2));
    EXPECT_TRUE(IsLiveID(gameObjectID)) << "scene game objects are roots";
    EXPECT_NE(console.find(Summary(2)), std::string::npos) << console;

    // Unloaded assets come back from their file on demand, references intact.
    UnloadTestMaterial* material = dynamic_cast<UnloadTestMaterial*>(Load(kAssets, 2));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->m_Texture.GetInstanceID(), ID(kAssets, 1));
}

TEST_F(UnloadUnusedAssetsTest, NotSavedObjectsAndAssetBundlesAreRootsAndResourceListsAreNot)
{
    Build({FileJSON(kAssets, {TextureJSON(1, "KeptByDontSave"), TextureJSON(2, "ListedOnly"),
                              ObjectJSON("ResourceManager", 3,
                                         "{\"m_Container\": [{\"first\": \"listed\", \"second\": " + RefJSON(2) + "}]}")})});
    ASSERT_NE(Load(kAssets, 1), nullptr);
    ASSERT_NE(Load(kAssets, 2), nullptr);
    SetManagerInTable(kResourceManagerIndex, Load(kAssets, 3));

    UnloadTestMaterial* dontSave = static_cast<UnloadTestMaterial*>(
        Object::CreateByClassID(UnloadTestMaterial::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    dontSave->SetHideFlags(4);
    dontSave->m_Texture = PPtr<Object>(ID(kAssets, 1));
    Object* bundle = Object::CreateByClassID(ClassID::AssetBundle, 0, kMemBaseObject, kCreateObjectDefault);
    Object* plainRuntime = Object::CreateByClassID(UnloadTestTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    const int dontSaveID = dontSave->GetInstanceID();
    const int bundleID = bundle->GetInstanceID();
    const int plainID = plainRuntime->GetInstanceID();

    Unload();
    EXPECT_TRUE(IsLiveID(dontSaveID));
    EXPECT_TRUE(IsLive(1)) << "what a not-saved object references is kept";
    EXPECT_TRUE(IsLiveID(bundleID));
    EXPECT_TRUE(IsLive(3)) << "the resource manager is in the manager table";
    EXPECT_FALSE(IsLive(2)) << "the resource manager's list is not traced";
    EXPECT_FALSE(IsLiveID(plainID)) << "a run-time object nothing reaches goes too";
}

TEST_F(UnloadUnusedAssetsTest, APrefabGoesWithItsComponentsUnlessSomethingReferencesIt)
{
    std::vector<std::string> objects = {TextureJSON(1, "Skin"), MaterialJSON(2, "Body", 1)};
    for (const std::string& object : PrefabJSON(10, "Unused", 2))
        objects.push_back(object);
    for (const std::string& object : PrefabJSON(20, "Used", 2))
        objects.push_back(object);
    Build({FileJSON(kAssets, objects)});
    for (int localID : {10, 11, 12, 20, 21, 22})
        ASSERT_NE(Load(kAssets, localID), nullptr);
    ASSERT_NE(static_cast<GameObject*>(Load(kAssets, 10))->GetComponentAtIndex(1), nullptr);
    ASSERT_NE(static_cast<GameObject*>(Load(kAssets, 20))->GetComponentAtIndex(1), nullptr);
    ASSERT_NE(Load(kAssets, 2), nullptr);
    ASSERT_NE(Load(kAssets, 1), nullptr);
    MakeSceneRenderer("Spawner", ID(kAssets, 20));

    LogCapture log;
    Unload();
    for (int localID : {10, 11, 12})
        EXPECT_FALSE(IsLive(localID)) << localID;
    for (int localID : {20, 21, 22, 2, 1})
        EXPECT_TRUE(IsLive(localID)) << localID << ": reached through the referenced prefab's renderer";
    EXPECT_FALSE(log.Contains("Marking game object for unloading BUG"));
}

TEST_F(UnloadUnusedAssetsTest, WhatScriptsHoldSurvivesOnlyWhenManagedReferencesCount)
{
    Build({FileJSON(kAssets, {TextureJSON(1, "Held"), TextureJSON(2, "Dropped")})});
    ManagedTwinRuntime* realRuntime = GetManagedTwinRuntime();
    {
        FakeManagedRuntime fake;
        g_FakeRuntime = &fake;
        GetUnloadScriptingHooks().collectManagedGarbage = &CollectFakeRuntime;
        ScriptHeldScenario(fake);
        // No twin of the fake may reach the real runtime when objects go.
        vector_labeled<Object*> objects;
        Object::FindAllDerivedObjectPointers(ClassID::Object, &objects, false);
        for (Object* object : objects)
            if (object->GetManagedHandle() != 0)
                object->SetManagedTwin(nullptr);
        g_FakeRuntime = nullptr;
    }
    SetManagedTwinRuntime(realRuntime);
}

TEST_F(UnloadUnusedAssetsTest, AnAssetAScriptHoldsSurvivesTheRuntimesFullCollection)
{
    Build({FileJSON(kAssets, {TextureJSON(1, "Held")})});
    Object* held = Load(kAssets, 1);
    ASSERT_NE(held, nullptr);
    // Without the engine assembly there is no wrapper class: any managed
    // object serves as the twin.
    MonoObject* twin = GetOrCreateManagedWrapper(held);
    if (twin == nullptr)
    {
        twin = mono_object_new(mono_domain_get(), mono_get_object_class());
        held->SetManagedTwin(twin);
    }
    const uint32_t scriptField = mono_gchandle_new(twin, false);

    Unload();
    if (!IsLive(1))
    {
        mono_gchandle_free(scriptField);
        FAIL() << "the asset a script holds was unloaded";
    }
    ASSERT_NE(held->GetManagedHandle(), 0u);
    EXPECT_EQ(mono_gchandle_get_target(held->GetManagedHandle()), mono_gchandle_get_target(scriptField))
        << "the engine holds the same managed object again";
    EXPECT_EQ(held->GetCachedManagedTwin(), mono_gchandle_get_target(scriptField));
    mono_gchandle_free(scriptField);
}

TEST_F(UnloadUnusedAssetsTest, AScriptBehaviourWithoutAGameObjectIsDeletedOnlyWhenItAllowsIt)
{
    GetUnloadScriptingHooks().prepareBehaviourForUnload = &RecordPrepare;
    Object* loose = Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
    const int looseID = loose->GetInstanceID();
    GameObject& owner = CreateGameObject("Owner", kTransformOnly);
    Object* attached = Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
    owner.AddComponentInternal(static_cast<Orrex::Component*>(attached));

    g_PrepareAnswer = false;
    Unload();
    EXPECT_EQ(g_PreparedBehaviours, std::vector<int>{looseID}) << "the attached one is kept with its game object";
    EXPECT_TRUE(IsLiveID(looseID)) << "it refused";

    // The scripting host's own answer: a behaviour without a script may go.
    ResetUnloadScriptingHooks();
    Unload();
    EXPECT_FALSE(IsLiveID(looseID));
    EXPECT_TRUE(IsLiveID(attached->GetInstanceID()));
}

TEST_F(UnloadUnusedAssetsTest, TheDumpCountsBuiltinResourcesWhateverTheSpellingTheirFileWasFirstNamedWith)
{
    // The built-in store names the file "Library/..." before anything else
    // opens it; the dump's "library/..." must still match it.
    Build({FileJSON("orrex default resources", {TextureJSON(1, "Builtin")})});
    Object* builtin = Load("Library/orrex default resources", 1);
    ASSERT_NE(builtin, nullptr);
    builtin->SetHideFlags(4);
    GetPlayerSettings().debugUnloadMode = 1;
    const std::string console = Unload();
    EXPECT_NE(console.find("Builtin resources: 1 (Referenced by scene objects"), std::string::npos) << console;
    EXPECT_NE(console.find("Objects with HideFlags.DontSave: 0\n"), std::string::npos) << console;
    EXPECT_EQ(console.find("\tClass: UnloadTestTexture Count:"), std::string::npos) << console;
}

TEST_F(UnloadUnusedAssetsTest, DebugUnloadModeAddsTheDumpAndThenOneLinePerObject)
{
    struct Case
    {
        int mode;
        bool dump;
        bool perObject;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    Build({FileJSON(kAssets, {TextureJSON(1, "Bricks"), MaterialJSON(2, "Wall", 1), TextureJSON(3, "Loose")})});
    MakeSceneRenderer("Wall", ID(kAssets, 2));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        for (int localID : {1, 2, 3})
            ASSERT_NE(Load(kAssets, localID), nullptr);
        GetPlayerSettings().debugUnloadMode = c.mode;
        const std::string console = Unload();

        EXPECT_NE(console.find(Summary(1)), std::string::npos) << console;
        const bool hasDump = console.find("\n\nDumping class types:\n") != std::string::npos;
        EXPECT_EQ(hasDump, c.dump) << console;
        if (c.dump)
        {
            for (const char* line : {"\tClass: UnloadTestTexture Count: 1\n", "\tClass: UnloadTestMaterial Count: 1\n",
                                     "\n\n --- Resources.UnloadUnusedAssets overview\n",
                                     "Assets: 2 (In memory because a script or component references it)\n",
                                     "\tReferenced by Managed: 0 C++: 2 Both: 0\n",
                                     "Builtin resources: 0 (Referenced by scene objects, they are never unloaded by "
                                     "design. Maximum 2-3 mb)\n",
                                     "Objects with HideFlags.DontSave: 0\n"})
                EXPECT_NE(console.find(line), std::string::npos) << line << console;
            EXPECT_NE(console.find("Scene Objects: "), std::string::npos);
        }
        for (const char* line : {"Root GameObject Wall\n", "Dependency UnloadTestMaterial Wall\n",
                                 "Unloading Loose (UnloadTestTexture)\n"})
            EXPECT_EQ(console.find(line) != std::string::npos, c.perObject) << line << console;
        EXPECT_EQ(console.find("Dependency UnloadTestTexture"), std::string::npos)
            << "textures skip reference marking: never traced";
    }
}

TEST_F(UnloadUnusedAssetsTest, TheQueuedOperationRunsThePassThroughTheFrameEntry)
{
    EXPECT_EQ(GetFrameSubsystems().unloadUnusedAssets, &UnloadUnusedAssetsIncludingManagedReferences)
        << "engine start-up installs it";
    Build({FileJSON(kAssets, {TextureJSON(1, "Loose")})});
    ASSERT_NE(Load(kAssets, 1), nullptr);

    UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::Create();
    testing::internal::CaptureStdout();
    GetPreloadManager().RunQueueUntilEmpty();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
    EXPECT_FALSE(IsLive(1));
    EXPECT_NE(console.find("Unloading 1 unused Assets"), std::string::npos) << console;
}
} // namespace
