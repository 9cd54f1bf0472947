/*
 * Swaps levels in and out: it destroys the old world, rebuilds the manager table, wakes the loaded
 * objects and tells the scene about it. PlayerLoadLevel replaces the level,
 * FinishAdditiveLevelLoad merges another into it and FinishMainDataLoad completes the first one;
 * InstallLevelLoadCompletions registers the three as callbacks for the loader. They share one
 * state, the loaded level's index and the IDs of objects to keep across loads. Objects are mostly
 * tracked by instance ID, because destruction and loading run code that can remove them. Asset
 * bundle unloading is here too and holds the preload lock throughout.
 */
#include "Runtime/Player/LevelSwitching.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/PostLoadModes.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameObjectBroadcast.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/GlobalManagers.h"
#include "Runtime/Settings/LevelFileNames.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PostLoadQueue.h"
#include "Runtime/Serialize/SerializationCopy.h"
#include "Runtime/Core/Utilities/LogAssert.h"

using Orrex::GameObject;

namespace
{
const char* const kSaveAndLoadSourceFile = "Runtime/Misc/SaveAndLoadHelper";
// Lightmap indexes that name no real lightmap.
const int kLightmapIndexScale = 254;
const int kNoLightmapIndex = 255;

struct LevelState
{
    // Stays -1 until ResetLevelState or PlayerLoadLevel sets it.
    int loadedLevelIndex = -1;
    // IDs rather than pointers: an object destroyed in the meantime leaves an ID that no longer
    // resolves, which PlayerLoadLevel skips.
    set_labeled<int> keptAcrossLevelLoads;
};

LevelState& GetLevelState()
{
    // Constructed on first use, so it does not depend on the order in which static objects are
    // initialised.
    static LevelState state;
    return state;
}

void DestroyLevelManagers()
{
    // Only managers derived from LevelGameManager go; global managers in the same table live on
    // into the next level.
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        Object* manager = GetManagerPtrFromTable(slot);
        if (manager != nullptr && manager->IsDerivedFrom(ClassID::LevelGameManager))
            DestroyObjectImmediateChecked(manager, false);
    }
}

// The steps every kind of level completion ends with.
void RunAfterLevelLoadSteps()
{
    // The table must be rebuilt before this runs, since the managers are taken from their slots.
    // An empty slot skips its step.
    if (GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex))
        physics->PostLoad(0);
    // The cast is unchecked and relies on the slot holding an object of its own class, which the
    // table-filling code ensures.
    if (Object* delayed = GetManagerPtrFromTable(kDelayedCallManagerIndex))
        static_cast<DelayedCallManager*>(delayed)->Update(DelayedCallManager::kRunAfterLevelLoad);
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}

void UnloadUnlessExplicit(const std::string& path)
{
    PersistentManager& persistent = *GetPersistentManager();
    // A file that was loaded explicitly stays open; its stream is left for whoever asked for it.
    if (!persistent.IsExplicitlyLoaded(path))
        persistent.UnloadStream(path);
}
} // namespace

void ResetLevelState(int levelIndex)
{
    LevelState& state = GetLevelState();
    // Forgets the kept objects without destroying them; the next level load then treats them like
    // the others.
    state.keptAcrossLevelLoads.clear();
    state.loadedLevelIndex = levelIndex;
}

int GetLoadedLevelIndex()
{
    return GetLevelState().loadedLevelIndex;
}

std::string GetLoadedLevelName()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    // Without build settings there is no list of levels to look the index up in, so the name is
    // empty.
    return settings != nullptr ? settings->GetLevelName(GetLoadedLevelIndex()) : std::string();
}

void KeepObjectAcrossLevelLoads(Object* object)
{
    // A null object is recorded as ID 0. The set drops duplicates, so keeping an object twice has
    // no further effect.
    GetLevelState().keptAcrossLevelLoads.insert(object != nullptr ? object->GetInstanceID() : 0);
}

void KeepAcrossLevelLoadsWhilePlaying(Object* object)
{
    // Outside play mode the request is ignored, as is a null object.
    if (IsPlaying() && object != nullptr)
        KeepObjectAcrossLevelLoads(object);
}

const set_labeled<int>& GetKeptAcrossLevelLoads()
{
    return GetLevelState().keptAcrossLevelLoads;
}

// Marks the kept objects and what they refer to, destroys the rest, completes the new level and
// then wakes the kept ones. The loader calls it through replaceLevel, with the ID list of the
// level's managers.
void PlayerLoadLevel(int levelIndex, const std::string& levelPath, const LevelObjectList& levelManagers)
{
    EngineServices& services = GetEngineServices();
    RunEngineStep(services.hideKeyboard);

    set_labeled<int> closure;
    // A copy: loading a kept object may run code that keeps more objects.
    const set_labeled<int> kept = GetLevelState().keptAcrossLevelLoads;
    // A kept object needs the objects it refers to, so the whole closure survives. If A is kept
    // and refers to B, both are in the set.
    for (int instanceID : kept)
        if (ResolveInstanceID(instanceID) != nullptr)
            CollectReferencedObjects(instanceID, &closure);

    vector_labeled<int> marked;
    vector_labeled<int> reactivate;
    for (int instanceID : closure)
    {
        Object* object = PPtr<Object>(instanceID);
        if (object == nullptr)
            continue;
        // Only marks set here are recorded in marked and removed later; an object that already
        // carried the mark keeps it.
        if (!object->HasKeepAcrossLevelLoadsMark())
        {
            object->SetKeepAcrossLevelLoadsMark(true);
            marked.push_back(instanceID);
        }
        GameObject* gameObject = DynamicObjectCast<GameObject>(object);
        // Only objects active now are listed, so one that was inactive before the load is not
        // switched on after it.
        if (gameObject != nullptr && gameObject->IsActive())
        {
            reactivate.push_back(instanceID);
            gameObject->Deactivate(Orrex::kDeactivateForLevelLoad);
        }
    }

    RunEngineStep(services.pauseVideoTextures);
    DestroyWorld();

    // The marks have done their work once DestroyWorld returns. Left on, they would carry these
    // objects through the next level load even if nobody asked to keep them.
    for (int instanceID : marked)
        if (Object* object = Object::FindByInstanceIDNoLock(instanceID))
            object->SetKeepAcrossLevelLoadsMark(false);

    // Set before the level is completed, so code woken during FinishLevelLoad already reads the
    // new index.
    GetLevelState().loadedLevelIndex = levelIndex;
    FinishLevelLoad(levelPath, levelManagers);

    for (int instanceID : reactivate)
    {
        // Looked up again, as code run during the load may have destroyed the object or already
        // activated it.
        GameObject* gameObject = DynamicObjectCast<GameObject>(Object::FindByInstanceIDNoLock(instanceID));
        if (gameObject != nullptr && !gameObject->IsActive())
            gameObject->Activate();
    }

    // Comes after the reactivation, because the message reaches active game objects only and the
    // kept ones should get it too.
    SendMessageToAllActiveGameObjects(kOnLevelWasLoaded, MessagePayload::Int(levelIndex));
    ReseedLevelGenerators();
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingLevel();
}

void DestroyWorld()
{
    RunEngineStep(GetEngineServices().flushCuller);

    // Gathers the IDs before destroying anything. Persistent objects and those with the keep mark
    // are left out.
    vector_labeled<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(ClassID::GameObject, &gameObjects, false);
    vector_labeled<int> doomed;
    for (Object* object : gameObjects)
        if (!object->IsPersistent() && !object->HasKeepAcrossLevelLoadsMark())
            doomed.push_back(object->GetInstanceID());

    // A parent takes its children with it, so look each ID up again.
    for (int instanceID : doomed)
        if (GameObject* gameObject = DynamicObjectCast<GameObject>(Object::FindByInstanceIDNoLock(instanceID)))
            DestroyObjectImmediateChecked(gameObject, false);
    // A second round for IDs that still resolve, for example when destroying one object led to
    // changes in another.
    for (int instanceID : doomed)
        if (Object* object = Object::FindByInstanceIDNoLock(instanceID))
            DestroyObjectImmediateChecked(object, false);

    // Level managers go after the game objects, whose destruction may still need them.
    DestroyLevelManagers();
    // Tells physics once the objects are gone; the slot is read from the old table, which
    // FinishLevelLoad rebuilds later.
    if (GameManager* physics = GetGameManagerInSlot(kPhysicsManagerIndex))
        physics->LevelWorldDestroyed();
}

void FinishLevelLoad(const std::string& levelPath, const LevelObjectList& levelManagers)
{
    // Comes first, so objects woken by CompleteLoadedFile find the new level's managers in the
    // table.
    RebuildManagerTable(levelManagers);
    CompleteLoadedFile(levelPath);
    // Runs after the level's objects are integrated, so assets they use count as used.
    RunFrameStep(GetFrameSubsystems().unloadUnusedAssets);

    EngineServices& services = GetEngineServices();
    RunEngineStep(services.flushTextMeshes);
    RunEngineStep(services.releaseRenderTextureSurfaces);
    // Surfaces were released just above, so state the device remembers may no longer hold.
    GetGfxDevice().InvalidateState();
    RunEngineStep(services.collectManagedGarbage);

    FrameSubsystems& frame = GetFrameSubsystems();
    // Brings particles and renderers up to date once before the first frame of the new level.
    RunFrameStep(frame.updateParticleSystems);
    RunFrameStep(frame.updateLegacyParticles);
    RunFrameStep(frame.updateRenderers);

    RunAfterLevelLoadSteps();
}

void CompleteLoadedFile(const std::string& path)
{
    PostLoadQueue queue;
    // The objects are moved to the local queue before the stream is unloaded, and woken after it.
    // Their PostLoad code therefore runs with the file already released, unless it was loaded
    // explicitly.
    GetPersistentManager()->MoveThreadedObjectsToQueue(queue);
    UnloadUnlessExplicit(path);
    queue.PostLoadAllSorted(kThreadedIntegrationPostLoadMode);
    GetPersistentManager()->NameFilesOfRepairedObjects(path);
}

void FinishAdditiveLevelLoad(const std::string& levelPath, const LevelObjectList& loadedObjects)
{
    // The table is not rebuilt here: the current level's managers stay in charge, and only
    // lightmap settings are merged below.
    CompleteLoadedFile(levelPath);
    for (int instanceID : loadedObjects)
    {
        Object* loaded = Object::FindByInstanceIDNoLock(instanceID);
        if (loaded == nullptr || !loaded->IsDerivedFrom(ClassID::LightmapSettings))
            continue;
        EngineServices& services = GetEngineServices();
        Object* current = GetManagerPtrFromTable(kLightmapSettingsIndex);
        // Without lightmaps in the loaded settings, there is nothing to shift or append.
        if (services.getLightmapCount != nullptr && services.getLightmapCount(*loaded) != 0)
        {
            // Must come before the append, because the shift reads the current lightmap count.
            // With 3 current and 2 loaded lightmaps, indexes 0 and 1 become 3 and 4; after the
            // append the count would already be 5.
            ShiftLightmapIndexes(loadedObjects);
            if (current != nullptr && current != loaded && services.appendLightmaps != nullptr)
                services.appendLightmaps(*current, *loaded);
        }
        // The loaded settings are no longer needed once merged, and a second live instance would
        // count as a duplicate in RebuildManagerTable.
        if (loaded != current)
            DestroyObjectImmediateChecked(loaded, false);
        // The first settings object found ends the search.
        break;
    }
}

void ShiftLightmapIndexes(const LevelObjectList& loadedObjects)
{
    EngineServices& services = GetEngineServices();
    Object* current = GetManagerPtrFromTable(kLightmapSettingsIndex);
    if (current == nullptr || services.getLightmapCount == nullptr)
        return;
    const int offset = services.getLightmapCount(*current);
    // With no lightmaps before the load, the loaded indexes are right as they are.
    if (offset == 0)
        return;
    // Terrains are scripted behaviours, recognised by this built-in script; they are sent the
    // offset as a message instead of having an index set directly.
    Object* terrainScript = GetDefaultResourceStore().GetResource(ClassID::MonoScript, "Terrain");
    for (int instanceID : loadedObjects)
    {
        Object* object = Object::FindByInstanceIDNoLock(instanceID);
        if (object == nullptr)
            continue;
        // With an offset of 3, index 1 becomes 4, while 254 and 255 stay as they are because they
        // refer to no lightmap.
        int index = 0;
        if (services.getLightmapIndex != nullptr && services.setLightmapIndex != nullptr &&
            services.getLightmapIndex(*object, &index) && index != kLightmapIndexScale && index != kNoLightmapIndex)
            services.setLightmapIndex(*object, index + offset);
        if (terrainScript != nullptr && object->IsDerivedFrom(ClassID::MonoBehaviour) &&
            services.getBehaviourScript != nullptr &&
            services.getBehaviourScript(*object) == terrainScript->GetInstanceID())
            SendMessageToObject(object, kShiftLightmapIndex, MessagePayload::Int(offset));
    }
}

void FinishMainDataLoad(const LevelObjectList& levelManagers)
{
    // Old level managers go before the rebuild, which would otherwise find them beside the new
    // ones and log duplicates.
    DestroyLevelManagers();
    RebuildManagerTable(levelManagers);
    // Integration comes before the stream is unloaded and before the closing steps, which expect
    // the objects to be in place.
    GetPersistentManager()->IntegrateAllThreadedObjects();
    GetPersistentManager()->NameFilesOfRepairedObjects(kMainDataFileName);
    UnloadUnlessExplicit(kMainDataFileName);
    RunAfterLevelLoadSteps();
}

void UnloadAssetBundleFile(const std::string& path)
{
    PersistentManager& persistent = *GetPersistentManager();
    set_labeled<int> loaded;
    persistent.CollectLoadedInstanceIDs(path, loaded);
    // Held across lookup and deletion, so an ID cannot change its meaning between the two. The
    // loop needs no further locking for its lookups.
    Object::LockInstanceIDMap();
    for (int instanceID : loaded)
        if (Object* object = Object::FindByInstanceIDNoLock(instanceID))
            DeleteObject(object);
    Object::UnlockInstanceIDMap();

    // Collected anew to verify the result: an ID still listed means an object of the file
    // survived. This is logged, and the file's records are dropped all the same.
    loaded.clear();
    persistent.CollectLoadedInstanceIDs(path, loaded);
    if (!loaded.empty())
        // The origin is the log line's own name, not this source file.
        LogMessage("UnloadAssetBundle failed", 0, kSaveAndLoadSourceFile, __LINE__, kErrorMode, 0, 0);
    persistent.ForgetStreamObjects(path);
}

void UnloadAssetBundleStreams(Object* bundle, const vector_labeled<std::string>* files, bool unloadAllLoadedObjects)
{
    PreloadManager& preload = GetPreloadManager();
    // Keeps the preload manager from loading while the files are taken apart. Both ways out of the
    // function must unlock it.
    preload.LockLoading();
    if (files == nullptr)
    {
        // The origin is the log line's own name, not this source file.
        LogMessage("Resource file has already been unloaded.", 0, kSaveAndLoadSourceFile, __LINE__, kErrorMode, 0, 0);
        preload.UnlockLoading();
        return;
    }
    PersistentManager& persistent = *GetPersistentManager();
    // The bundle object comes from one of the files: detached first, it is
    // destroyed once below rather than also with the file's objects.
    if (bundle != nullptr)
        persistent.DetachObjectFromFile(bundle->GetInstanceID(), 0);
    for (const std::string& file : *files)
    {
        // When false, loaded objects stay alive and only their tie to the file is dropped.
        if (unloadAllLoadedObjects)
            UnloadAssetBundleFile(file);
        else
            persistent.ForgetStreamObjects(file);
    }
    Object::DestroyLocked(bundle);
    // A separate loop, so the streams close only after the objects of all the files and the bundle
    // have been dealt with.
    for (const std::string& file : *files)
        persistent.UnloadStream(file);
    preload.UnlockLoading();
}

void InstallLevelLoadCompletions()
{
    // Called from InitializeEngine, before a level can be loaded. The loader reaches these
    // functions only through the table.
    LevelLoadCompletions& completions = GetLevelLoadCompletions();
    completions.replaceLevel = &PlayerLoadLevel;
    completions.additiveLevel = &FinishAdditiveLevelLoad;
    completions.firstLevel = &FinishMainDataLoad;
}
