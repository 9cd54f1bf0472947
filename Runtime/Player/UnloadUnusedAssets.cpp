/*
 * Frees objects that neither the roots nor scripts reach. The pass clears the marks, traces from
 * the roots, weakens the managed twins, collects the managed heap and marks what survived, then
 * traces again from there. Only then does it delete, under a lock: first unkept game objects, then
 * script behaviours, then plain objects. The steps share the mark bits in each object and depend
 * on this order. The sweep passes instance IDs between its steps, not pointers, because one
 * deletion may take other objects with it.
 */
#include "Runtime/Player/UnloadUnusedAssets.h"

#include "Platform/posix/SystemInfo.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Player/UnloadScriptingHooks.h"
#include "Runtime/Player/UnusedAssetMarking.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

using Orrex::Component;
using Orrex::GameObject;

namespace
{
typedef vector_labeled<Object*> ObjectList;
typedef vector_labeled<int, kMemGarbageCollector> IDList;

bool IsScriptBehaviour(const Object& object)
{
    return object.IsDerivedFrom(ClassID::MonoBehaviour);
}

bool IsDone(const Object& object)
{
    return HasUnusedAssetMark(object, kMarkDone);
}

int LoadedObjectCount()
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    // Before the ID map exists the count is 0.
    return map != nullptr ? int(map->Size()) : 0;
}

GameObject* GameObjectOfBehaviour(Object& behaviour)
{
    Component* component = DynamicObjectCast<Component>(&behaviour);
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}

void PrintUnloading(Object& object)
{
    if (GetDebugUnloadMode() >= 2)
        ConsolePrintf("Unloading %s (%s)\n", object.GetName(), object.GetClassName());
}

// Step 8: the engine took its hold on every managed twin back; what survived
// the collection is held by scripts.
void KeepWhatScriptsHold(GarbageCollector& collector, const ObjectList& managed, bool includeManagedReferences)
{
    const int debugMode = GetDebugUnloadMode();
    for (Object* object : managed)
    {
        // The same test decides which twins are weakened before the collection, so the twins
        // skipped here never lost their strong hold. The two conditions must stay alike.
        if (IsScriptBehaviour(*object) && IsDone(*object))
            continue;
        const bool survived = object->StrengthenManagedTwin();
        if (survived && includeManagedReferences)
        {
            if (debugMode >= 2)
                ConsolePrintf("Mono references %s (%s)", object->GetName(), object->GetClassName());
            // Must come before Mark, which can set the done bit at once. An object that is already
            // done was reached from the roots as well, and the statistics count it under both.
            if (debugMode >= 1 && !IsDone(*object))
                AddUnusedAssetMark(*object, kMarkHeldByManaged);
            // Only queues the object; the second Trace call follows its references.
            if (!HasUnusedAssetMark(*object, kMarkReached))
                collector.Mark(*object);
        }
        // Read after the twin was strengthened, so a null twin here means that the collection took
        // the instance.
        if (IsScriptBehaviour(*object) && object->GetCachedManagedTwin() == nullptr)
            AddUnusedAssetMark(*object, kMarkManagedInstanceLost);
    }
}

// Step 12: every live object that is not kept goes on one of three lists.
void SortUnkept(IDList& plain, IDList& behaviours, IDList& reloads)
{
    ObjectList objects;
    Object::FindAllDerivedObjectPointers(ClassID::Object, &objects, false);
    UnloadScriptingHooks& hooks = GetUnloadScriptingHooks();
    for (Object* object : objects)
    {
        if (!IsScriptBehaviour(*object))
        {
            if (IsDone(*object))
                continue;
            if (object->GetClassID() == ClassID::GameObject)
            {
                // Unkept game objects were deleted before this sort, so one found here is reported
                // and left alone.
                ErrorString("Marking game object for unloading BUG");
                continue;
            }
            plain.push_back(object->GetInstanceID());
            continue;
        }
        GameObject* gameObject = GameObjectOfBehaviour(*object);
        // A behaviour on a game object never goes on this list, even when it is not done; it can
        // only be reloaded below.
        if (gameObject == nullptr && !IsDone(*object))
        {
            behaviours.push_back(object->GetInstanceID());
            continue;
        }
        // The instance is intact, so the behaviour stays as it is.
        if (!HasUnusedAssetMark(*object, kMarkManagedInstanceLost))
            continue;
        // The new instance is made here, before ReloadBehaviours reads the object's data from its
        // file again.
        if (gameObject != nullptr && hooks.rebuildManagedInstance != nullptr)
            hooks.rebuildManagedInstance(*object);
        reloads.push_back(object->GetInstanceID());
    }
}

void UnloadBehaviours(const IDList& behaviours)
{
    UnloadScriptingHooks& hooks = GetUnloadScriptingHooks();
    for (int instanceID : behaviours)
    {
        // An earlier deletion in this loop, or a script's disable callback, may already have
        // removed the object.
        Object* object = FindLiveObjectByInstanceID(instanceID);
        if (object == nullptr)
            continue;
        PrintUnloading(*object);
        // When the hook answers false the behaviour is not deleted here. With no hook set it is
        // deleted without being prepared.
        if (hooks.prepareBehaviourForUnload == nullptr || hooks.prepareBehaviourForUnload(*object))
            DeleteObject(object);
    }
}

void ReloadBehaviours(const IDList& reloads)
{
    PersistentManager* persistent = GetPersistentManager();
    for (int instanceID : reloads)
    {
        Object* object = ResolveInstanceID(instanceID);
        if (object == nullptr)
            continue;
        if (GameObjectOfBehaviour(*object) != nullptr)
        {
            if (persistent != nullptr)
                persistent->ReloadObjectFromFile(object);
        }
        else
        {
            // A behaviour that lost its instance and has no game object is deleted instead of
            // reloaded, even if the trace kept it.
            DeleteObject(object);
        }
    }
}
} // namespace

void UnloadObjectsByInstanceID(const IDList& instanceIDs)
{
    for (int instanceID : instanceIDs)
    {
        Object* object = FindLiveObjectByInstanceID(instanceID);
        // The done bit is whatever the latest marking left on the object, so a call from outside
        // the pass relies on those marks being current.
        if (object == nullptr || IsDone(*object) || IsNotSaved(*object))
            continue;
        PrintUnloading(*object);
        DeleteObject(object);
    }
}

void UnloadUnusedAssets(bool includeManagedReferences)
{
    UnloadScriptingHooks& hooks = GetUnloadScriptingHooks();
    const double start = GetTimeSinceStartup();
    // Runs before the collection, so that references dropped here no longer keep twins alive.
    if (includeManagedReferences && hooks.clearCachedLayouts != nullptr)
        hooks.clearCachedLayouts();

    const int loadedAtStart = LoadedObjectCount();

    ObjectList objects;
    ObjectList managed;
    ObjectList gameObjects;
    ObjectList roots;
    Object::FindAllDerivedObjectPointers(ClassID::Object, &objects, false);
    for (Object* object : objects)
    {
        // Old marks must go before the first trace: a leftover reached bit would keep an object
        // from being queued, and its references would not be followed.
        object->SetReferenceMarking(0);
        if (object->GetCachedManagedTwin() != nullptr)
            managed.push_back(object);
        const int classID = object->GetClassID();
        if (classID == ClassID::GameObject)
            gameObjects.push_back(object);
        // A scene's components are roots as its game objects are: one whose
        // game object does not list it (links that disagreed) is still
        // linked from the scene, and is no unused asset. Script objects
        // without a game object stay collectable.
        const bool sceneObject =
            !object->IsPersistent() &&
            (classID == ClassID::GameObject ||
             (object->IsDerivedFrom(ClassID::Component) &&
              static_cast<Orrex::Component*>(object)->GetGameObjectInstanceID() != 0));
        if (sceneObject || classID == ClassID::AssetBundle || IsNotSaved(*object))
            roots.push_back(object);
    }
    // Slots may be empty. A manager that is already among the roots does no harm, as Trace skips
    // what is reached.
    for (int slot = 0; slot < kManagerCount; ++slot)
        if (Object* manager = GetManagerFromTable(slot))
            roots.push_back(manager);

    GarbageCollector collector;
    collector.Trace(roots, true);

    // Only the scripts' own references keep a twin alive through the collection.
    for (Object* object : managed)
        if (!(IsScriptBehaviour(*object) && IsDone(*object)))
            object->WeakenManagedTwin();
    // Must lie between weakening and strengthening: at any other point the engine's own hold would
    // keep every twin alive.
    if (hooks.collectManagedGarbage != nullptr)
        hooks.collectManagedGarbage();
    KeepWhatScriptsHold(collector, managed, includeManagedReferences);
    // No new roots: this drains what the script-held objects queued, so that what they reference
    // is kept too.
    collector.Trace(ObjectList(), false);

    int loadedNow = 0;
    {
        // Reloading scripts and closing streams take the persistent manager's
        // mutex, so it comes first.
        PersistentAndInstanceIDLock lock;
        // Scene game objects were marked done as roots, so only persistent ones that nothing
        // reached are deleted here.
        for (Object* object : gameObjects)
            if (!IsDone(*object))
                DeleteGameObjectAndComponents(static_cast<GameObject&>(*object));

        IDList plain;
        IDList behaviours;
        IDList reloads;
        SortUnkept(plain, behaviours, reloads);
        // Behaviours go before plain objects, so a script's disable callbacks run while the plain
        // objects on the list are still loaded.
        UnloadBehaviours(behaviours);
        ReloadBehaviours(reloads);
        UnloadObjectsByInstanceID(plain);

        if (GetDebugUnloadMode() >= 1)
            DumpUnloadStatistics();
        // Counted after all deletions and still under the lock.
        loadedNow = LoadedObjectCount();
        if (PersistentManager* persistent = GetPersistentManager())
            persistent->UnloadNonDirtyStreams();
    }
    // A net figure: 1200 objects before and 1150 after give 50, and objects created during the
    // pass lower it.
    const int unloaded = loadedAtStart - loadedNow;

    ConsolePrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d. Operation took %f ms.\n",
                  unloaded, loadedNow, (GetTimeSinceStartup() - start) * 1000.0);
}

void UnloadUnusedAssetsIncludingManagedReferences()
{
    UnloadUnusedAssets(true);
}

void InstallUnloadUnusedAssets()
{
    GetFrameSubsystems().unloadUnusedAssets = &UnloadUnusedAssetsIncludingManagedReferences;
}
