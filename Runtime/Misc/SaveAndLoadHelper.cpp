/*
 * Starts the engine and fills the manager table through which managers are looked up. Classes are
 * registered first, because creating, loading and type checking managers depend on it. A few
 * global managers can be loaded ahead of the graphics device, the full global set is loaded by a
 * second pass, and level managers enter the table when a main data load finishes. A manager's slot
 * also gives its place in the data file. The functions that load or collect global managers return
 * an error text, and an empty string means success.
 */
#include "Runtime/Misc/SaveAndLoadHelper.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringOperations.h"

#include <map>
#include <set>

namespace
{
const char* const kSaveAndLoadSourceFile = "Runtime/Misc/SaveAndLoadHelper";
const size_t kMainThreadTempArenaSize = 262144;
const char* const kEngineVersion = "3.5.7f6";
// Needed before the graphics device exists, in this order.
const int kPreloadedManagerSlots[] = {kPlayerSettingsIndex, kInputManagerIndex, kBuildSettingsIndex,
                                      kRenderManagerIndex, kQualitySettingsIndex};

bool g_EngineGraphicsInitialized = false;

struct LevelState
{
    int loadedLevelIndex = -1;
    std::set<int> keptAcrossLoads;
};
LevelState g_LevelState;

void LogSaveAndLoadError(const std::string& message)
{
    LogMessage(message.c_str(), 0, kSaveAndLoadSourceFile, __LINE__, kErrorMode, 0, 0);
}

// The file ID is the slot plus one, so the manager of slot 6 is object 7 in the file. Memory is
// searched first, so a manager that was preloaded is reused and not read twice.
Object* LoadManagerObject(const std::string& path, int slot)
{
    const int instanceID = GetPersistentManager()->GetInstanceIDFromPathAndFileID(path, slot + 1);
    Object* object = Object::FindByInstanceIDNoLock(instanceID);
    return object != nullptr ? object : Object::LoadByInstanceID(instanceID);
}

void DestroyLevelManagersInTable()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        Object* manager = GetManagerPtrFromTable(slot);
        // Global managers are passed over and outlive the level. The table slots are not cleared
        // here; RebuildManagerTable does that next.
        if (manager != nullptr && manager->IsDerivedFrom(ClassID::LevelGameManager))
            Object::DestroyLocked(manager);
    }
}
} // namespace

bool InitializeEngine()
{
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempArenaSize);
    SetMainThreadID(GetCurrentThreadID());
    RegisterAllClasses();
    // The registry is finalised only after the classes are registered, and the message IDs and
    // manager class IDs are worked out after that.
    Object::FinalizeClassRegistry();
    AssignMessageIDs();
    ResolveManagerClassIDs();
    RegisterDefaultTagsAndLayers();
    // A screen manager installed before this call is kept.
    if (GetScreenManagerPtr() == nullptr)
        InstallScreenManager(ORREX_NEW(ScreenManager, kMemDefault)());
    return true;
}

bool InitializeEngineGraphics()
{
    // A repeated call does nothing and still reports success.
    if (g_EngineGraphicsInitialized)
        return true;
    ConsolePrintf("Initialize engine version: %s\n", kEngineVersion);
    CreateJobScheduler();
    Object::RunPostInitCallbacks();
    BuildMessageHandler();
    g_EngineGraphicsInitialized = true;
    return true;
}

std::string PreloadGlobalManagers(const std::string& path)
{
    const ManagerTable& table = GetManagerTableArray();
    for (int slot : kPreloadedManagerSlots)
    {
        Object* manager = LoadManagerObject(path, slot);
        // Stored before the check, so after a failure the slot holds what was loaded, or null.
        SetManagerInTable(slot, manager);
        if (manager == nullptr || !manager->IsDerivedFrom(table.classIDs[slot]))
            return FormatString("Could not preload global game manager #%i", slot);
    }
    return std::string();
}

std::string PlayerLoadGlobalManagers(const std::string& path)
{
    PersistentManager& persistent = *GetPersistentManager();
    const ManagerTable& table = GetManagerTableArray();
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const int slotClassID = table.classIDs[slot];
        // -1 marks a slot without a class; it stays empty and is no error.
        if (slotClassID == -1)
        {
            SetManagerInTable(slot, nullptr);
            continue;
        }
        // Asks the file for the stored class before loading anything. When that is not a global
        // manager, the slot gets a default one, so a data file that lacks a manager still starts.
        // A stored manager that fails to load or has the wrong class is an error.
        const int storedClassID = persistent.GetClassIDForPathAndFileID(path, slot + 1);
        if (!Object::IsDerivedFromClassID(storedClassID, ClassID::GlobalGameManager))
        {
            SetManagerInTable(slot, CreateGameManagerWithDefaults(slotClassID));
            continue;
        }
        Object* manager = LoadManagerObject(path, slot);
        if (manager == nullptr || !manager->IsDerivedFrom(slotClassID))
            return FormatString("Could not load global game manager #%i\n", slot);
        SetManagerInTable(slot, manager);
    }
    // Refills the table from the live objects, which also brings duplicates to light that the loop
    // above cannot see.
    const std::string message = CollectGlobalManagers();
    if (!message.empty())
        return FormatString("PlayerLoadGlobalManagers: %s\n", message.c_str());
    persistent.EnsureInstanceIDFloor();
    return std::string();
}

// A slot is filled only when exactly one live object is of its class or derives from it; with none
// or several it stays null. Only global slots are reported, since level managers may be absent at
// this stage.
std::string CollectGlobalManagers()
{
    vector_labeled<Object*> all;
    Object::FindAllDerivedObjectPointers(ClassID::GameManager, &all, false);
    const ManagerTable& table = GetManagerTableArray();
    std::string problems;
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        SetManagerInTable(slot, nullptr);
        const int classID = table.classIDs[slot];
        if (classID == -1)
            continue;
        Object* match = nullptr;
        int matches = 0;
        for (Object* object : all)
        {
            if (object->IsDerivedFrom(classID))
            {
                match = object;
                ++matches;
            }
        }
        if (matches == 1)
            SetManagerInTable(slot, match);
        else if (slot < kGlobalManagerCount)
            problems += std::string(matches == 0 ? " Missing " : " Too many instances of ") +
                        Object::GetClassNameByID(classID);
    }
    return problems;
}

// Loads the listed managers, then rebuilds the whole table from live objects. Unlike
// CollectGlobalManagers it matches the exact class, keeps the first of several duplicates after
// logging an error, and creates a default manager for a class that has none.
void RebuildManagerTable(const InstanceIDList& levelManagers)
{
    for (int instanceID : levelManagers)
    {
        Object* object = Object::FindByInstanceIDNoLock(instanceID);
        if (object == nullptr)
            object = Object::LoadByInstanceID(instanceID);
        if (object == nullptr || !object->IsDerivedFrom(ClassID::GameManager))
            LogSaveAndLoadError("manager == NULL");
    }
    vector_labeled<Object*> all;
    Object::FindAllDerivedObjectPointers(ClassID::GameManager, &all, false);
    std::map<int, std::vector<Object*>> byClass;
    for (Object* object : all)
        byClass[object->GetClassID()].push_back(object);

    const ManagerTable& table = GetManagerTableArray();
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        SetManagerInTable(slot, nullptr);
        const int classID = table.classIDs[slot];
        if (classID == -1)
            continue;
        // Indexing the map adds an empty list for a class without live managers, so the reference
        // is valid and the size test works.
        const std::vector<Object*>& entries = byClass[classID];
        if (entries.size() > 1)
            LogSaveAndLoadError(std::string("Multiple managers are loaded of type: ") +
                                Object::GetClassNameByID(classID));
        SetManagerInTable(slot, entries.empty() ? CreateGameManagerWithDefaults(classID) : entries.front());
    }
}

// Takes a new manager through Reset and PostLoad, so it has default values and has done its load
// step before it is used. When the class is not a game manager, the object is destroyed and the
// result is null.
GameManager* CreateGameManagerWithDefaults(int classID)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    GameManager* manager = DynamicObjectCast<GameManager>(object);
    if (manager == nullptr)
    {
        Object::DestroyLocked(object);
        return nullptr;
    }
    manager->Reset();
    manager->PostLoad(0);
    manager->SetName(Object::GetClassNameByID(classID));
    return manager;
}

void ResetLevelState(int index)
{
    g_LevelState.loadedLevelIndex = index;
    g_LevelState.keptAcrossLoads.clear();
}

int GetLoadedLevelIndex()
{
    return g_LevelState.loadedLevelIndex;
}

void FinishMainDataLoad(const InstanceIDList& levelManagers)
{
    // Must come before the rebuild, which gathers the live managers: the old level's managers
    // would turn up next to the new ones as duplicates.
    DestroyLevelManagersInTable();
    RebuildManagerTable(levelManagers);
    PersistentManager& persistent = *GetPersistentManager();
    // Objects from threaded loading are integrated before the stream may be unloaded. The stream
    // stays open when mainData was loaded explicitly.
    persistent.IntegrateAllThreadedObjects();
    if (!persistent.IsExplicitlyLoaded("mainData"))
        persistent.UnloadStream("mainData");
    if (GameManager* physics = DynamicObjectCast<GameManager>(GetManagerPtrFromTable(kPhysicsManagerIndex)))
        physics->PostLoad(0);
    // Runs after the table is rebuilt, so these calls find the new level's managers in place.
    GetDelayedCallManager().Update(DelayedCallManager::kRunAfterLevelLoad);
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}
