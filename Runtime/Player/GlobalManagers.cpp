/*
 * Fills the manager table, either from the objects of a serialized file or from the managers that
 * are live in memory. PreloadGlobalManagers handles a few slots early, and
 * PlayerLoadGlobalManagers later goes through all the global ones and finishes with
 * CollectGlobalManagers. RebuildManagerTable refills the whole table when a level comes in. A
 * slot's class ID in the table decides what may sit in it, and -1 marks a slot without a class.
 * Loading errors are returned as text, with an empty string for success.
 */
#include "Runtime/Player/GlobalManagers.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Runtime/Core/Utilities/StringOperations.h"


namespace
{
const char* const kSaveAndLoadSourceFile = "Runtime/Misc/SaveAndLoadHelper";
// Tried in this order, so the error returned by PreloadGlobalManagers names the first of these
// that fails.
const int kPreloadedSlots[] = {kPlayerSettingsIndex, kInputManagerIndex, kBuildSettingsIndex, kRenderManagerIndex,
                               kQualitySettingsIndex};

// The slot's object from the file (local ID slot + 1), loaded when needed.
Object* LoadManagerOfSlot(const std::string& path, int slot)
{
    // Local file IDs start at 1 while slots start at 0: slot 6 is read from object 7 of the file.
    const int instanceID = GetPersistentManager()->GetInstanceIDFromPathAndFileID(path, slot + 1);
    return PPtr<Object>(instanceID);
}

// Empty when the file's object table gives the slot's object a class that
// fits the slot. Checked before anything is made: an object of another class
// (a texture, say) may need services that do not exist this early.
std::string SlotClassMismatch(const std::string& path, int slot)
{
    const int storedClassID = GetPersistentManager()->GetClassIDForPathAndFileID(path, slot + 1);
    const int slotClassID = GetManagerTableArray().classIDs[slot];
    // A stored class of -1 is not reported here. The load that follows then has to produce an
    // object, or HoldsManagerOfSlot turns the slot down.
    if (storedClassID == -1 || Object::IsDerivedFromClassID(storedClassID, slotClassID))
        return std::string();
    const char* storedName = Object::GetClassNameByID(storedClassID);
    // A class ID without a registered name is shown by its number, as in "class 1234".
    const std::string stored = *storedName != '\0' ? std::string(storedName) : FormatString("class %i", storedClassID);
    return FormatString(": object %i of %s is a %s, not a %s", slot + 1, GetLastPathComponent(path).c_str(),
                        stored.c_str(), Object::GetClassNameByID(slotClassID));
}

// Leaves the slot empty when the object loaded for it is missing or of
// another class: callers cast a slot's object to its class.
bool HoldsManagerOfSlot(int slot)
{
    const ManagerTable& table = GetManagerTableArray();
    Object* manager = table.managers[slot];
    if (manager != nullptr && manager->IsDerivedFrom(table.classIDs[slot]))
        return true;
    // Clearing the slot matters because the object was stored there before it was checked.
    SetManagerInTable(slot, nullptr);
    return false;
}
} // namespace

std::string PreloadGlobalManagers(const std::string& path)
{
    for (int slot : kPreloadedSlots)
    {
        // The class is read from the file's table before the load, and checked again on the loaded
        // object below.
        const std::string mismatch = SlotClassMismatch(path, slot);
        if (!mismatch.empty())
            return FormatString("Could not preload global game manager #%i%s", slot, mismatch.c_str());
        SetManagerInTable(slot, LoadManagerOfSlot(path, slot));
        if (!HoldsManagerOfSlot(slot))
            return FormatString("Could not preload global game manager #%i", slot);
    }
    return std::string();
}

bool IsPreloadedManagerSlot(int slot)
{
    for (int preloaded : kPreloadedSlots)
        if (preloaded == slot)
            return true;
    return false;
}

std::string PlayerLoadGlobalManagers(const std::string& path)
{
    PersistentManager& persistent = *GetPersistentManager();
    const ManagerTable& table = GetManagerTableArray();
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        // Slot 0 asks for object 1, slot 1 for object 2, and so on.
        const int storedClassID = persistent.GetClassIDForPathAndFileID(path, slot + 1);
        if (table.classIDs[slot] == -1)
        {
            SetManagerInTable(slot, nullptr);
        }
        else if (!Object::IsDerivedFromClassID(storedClassID, ClassID::GlobalGameManager))
        {
            // The file holds no global manager at this ID, so one is made from the slot's own
            // class and loading goes on.
            SetManagerInTable(slot, CreateGameManagerWithDefaults(table.classIDs[slot]));
        }
        else
        {
            // The file names some global manager, but perhaps not the one for this slot;
            // HoldsManagerOfSlot checks that after loading.
            SetManagerInTable(slot, LoadManagerOfSlot(path, slot));
            if (!HoldsManagerOfSlot(slot))
                return FormatString("Could not load global game manager #%i\n", slot);
        }
    }
    // This refills the table from the live managers, replacing what the loop stored. A class that
    // ended up with two instances, say one loaded and one made with defaults, is reported here.
    const std::string message = CollectGlobalManagers();
    if (!message.empty())
        return FormatString("PlayerLoadGlobalManagers: %s\n", message.c_str());
    persistent.EnsureInstanceIDFloor();
    return std::string();
}

std::string CollectGlobalManagers()
{
    vector_labeled<Object*> managers;
    // One search serves all the slots; the loop below filters its result by class.
    Object::FindAllDerivedObjectPointers(ClassID::GameManager, &managers, false);
    const ManagerTable& table = GetManagerTableArray();
    std::string message;
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        // Cleared first, so a slot with no match or several matches stays empty rather than
        // keeping an old pointer.
        SetManagerInTable(slot, nullptr);
        const int classID = table.classIDs[slot];
        if (classID == -1)
            continue;
        Object* match = nullptr;
        int matches = 0;
        for (Object* manager : managers)
        {
            // A manager of a derived class counts as a match here, whereas RebuildManagerTable
            // goes by the exact class ID.
            if (manager->IsDerivedFrom(classID))
            {
                match = manager;
                ++matches;
            }
        }
        if (matches == 1)
            SetManagerInTable(slot, match);
        else if (slot < kGlobalManagerCount && matches == 0)
            message += std::string(" Missing ") + Object::GetClassNameByID(classID);
        else if (slot < kGlobalManagerCount && matches > 1)
            message += std::string(" Too many instances of ") + Object::GetClassNameByID(classID);
    }
    return message;
}

void RebuildManagerTable(const vector_labeled<int, kMemSerialization>& levelManagers)
{
    // Resolving the IDs loads these managers, so this has to come before the search for live
    // managers below.
    for (int instanceID : levelManagers)
    {
        Object* manager = PPtr<Object>(instanceID);
        if (manager == nullptr || !manager->IsDerivedFrom(ClassID::GameManager))
            // The origin is the log line's own name, not this source file.
            LogMessage("manager == NULL", 0, kSaveAndLoadSourceFile, __LINE__, kErrorMode, 0, 0);
    }

    vector_labeled<Object*> managers;
    Object::FindAllDerivedObjectPointers(ClassID::GameManager, &managers, false);
    // Grouped by the object's own class ID: a derived manager lands under its own class, not under
    // its base.
    map_labeled<int, vector_labeled<Object*>> byClass;
    for (Object* manager : managers)
        byClass[manager->GetClassID()].push_back(manager);

    const ManagerTable& table = GetManagerTableArray();
    for (int slot = 0; slot < kManagerCount; ++slot)
    {
        SetManagerInTable(slot, nullptr);
        const int classID = table.classIDs[slot];
        if (classID == -1)
            continue;
        auto found = byClass.find(classID);
        if (found == byClass.end() || found->second.empty())
        {
            // Unlike CollectGlobalManagers, an empty slot is filled at once, so code that runs
            // after a level load finds a manager there.
            SetManagerInTable(slot, CreateGameManagerWithDefaults(classID));
            continue;
        }
        if (found->second.size() > 1)
            // The origin is the log line's own name, not this source file.
            LogMessageString(std::string("Multiple managers are loaded of type: ") + Object::GetClassNameByID(classID),
                             0, kSaveAndLoadSourceFile, __LINE__, kErrorMode);
        // With several candidates the first in search order wins; the others stay alive but are
        // not in the table.
        SetManagerInTable(slot, found->second.front());
    }
}

GameManager* CreateGameManagerWithDefaults(int classID)
{
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    GameManager* manager = DynamicObjectCast<GameManager>(object);
    if (manager == nullptr)
    {
        // Only a class table that names a non-manager for a slot gets here.
        Object::DestroyLocked(object);
        return nullptr;
    }
    // No file supplies values for this object, so Reset comes before PostLoad wakes it.
    manager->Reset();
    manager->PostLoad(0);
    manager->SetName(Object::GetClassNameByID(classID));
    return manager;
}

GameManager* GetGameManagerInSlot(int slot)
{
    // The cast also gives null when the slot holds an object that is not a GameManager.
    return DynamicObjectCast<GameManager>(GetManagerPtrFromTable(slot));
}
