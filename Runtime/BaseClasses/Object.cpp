/*
 * Implements the state and teardown shared by engine objects: flag bits, the managed twin,
 * destruction and two registers of load or consistency problems. Destroy detaches a persistent
 * object from its file, then DestroyLocked takes the instance-ID lock and DeleteObject runs the
 * destructor and frees the memory. The destructor erases the map entry and drops the twin through
 * SetManagedTwin, which the weak and strong handle switches also use. The store and the managed
 * runtime are plain global pointers that may be null, so their users check them first.
 */
#include "Runtime/BaseClasses/Object.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagedTwinRuntime.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/PersistentObjectStore.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
PersistentObjectStore* g_PersistentObjectStore = nullptr;
ManagedTwinRuntime* g_ManagedTwinRuntime = nullptr;
int g_ImmediateDestroyBlocked = 0;

vector_labeled<ObjectErrorRecord>& ErrorRecords()
{
    static vector_labeled<ObjectErrorRecord> records;
    return records;
}

vector_labeled<int>& RepairedAsLoaded()
{
    static vector_labeled<int> instanceIDs;
    return instanceIDs;
}

// A reference is checked on the loading thread too.
Mutex& RepairedAsLoadedLock()
{
    static Mutex lock;
    return lock;
}

void RemoveErrorRecordOfDestroyedObject(Object* object, void*)
{
    // Matches by instance ID, so the notification has to be posted before the destructor sets that
    // ID to 0.
    vector_labeled<ObjectErrorRecord>& records = ErrorRecords();
    const int instanceID = object->GetInstanceID();
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [instanceID](const ObjectErrorRecord& r) { return r.instanceID == instanceID; }),
                  records.end());
}
} // namespace

void SetPersistentObjectStore(PersistentObjectStore* store)
{
    g_PersistentObjectStore = store;
}

PersistentObjectStore* GetPersistentObjectStore()
{
    return g_PersistentObjectStore;
}

void SetManagedTwinRuntime(ManagedTwinRuntime* runtime)
{
    g_ManagedTwinRuntime = runtime;
}

ManagedTwinRuntime* GetManagedTwinRuntime()
{
    return g_ManagedTwinRuntime;
}

Object::Object(MemLabelId label, ObjectCreationMode)
    : m_InstanceID(0)
    , m_Flags(0)
    , m_MemLabel(label)
    , m_HideFlagsAndMarking(0)
    , m_ManagedHandle(0)
    , m_TwinnedClassID(-1)
    , m_ManagedObject(nullptr)
{
}

Object::~Object()
{
    // The map may already be gone after the cleanup callbacks. The entry is erased by ID, so the
    // ID is zeroed last.
    if (InstanceIDMap* map = GetInstanceIDMap())
        map->Erase(m_InstanceID);
    ReleaseManagedTwin();
    m_InstanceID = 0;
}

void Object::PostLoad(int)
{
}

void Object::PostLoadThreaded()
{
}

void Object::CheckConsistency()
{
}

void Object::Reset()
{
}

void Object::ResetHook()
{
}

const char* Object::GetName() const
{
    return "";
}

void Object::SetName(const char*)
{
}

void Object::ClearReferences()
{
    m_HideFlagsAndMarking &= ~kHideFlagsMask;
}

bool Object::SkipsReferenceMarking() const
{
    return false;
}

int Object::GetClassID() const
{
    return kClassID;
}

void Object::SetHideFlags(int flags)
{
    // Bits outside the hide-flag mask are dropped from the argument and kept in the field, which
    // also holds the reference marking.
    m_HideFlagsAndMarking = uint16_t((m_HideFlagsAndMarking & ~kHideFlagsMask) | (flags & kHideFlagsMask));
}

int Object::GetObjectMemorySize() const
{
    return 0;
}

bool Object::IsMonoBehaviourInstance() const
{
    return false;
}

void Object::TransferWrite(BinaryWriteTransfer&)
{
}

void Object::TransferRead(BinaryReadTransfer&)
{
}

void Object::TransferRemap(PPtrRemapTransfer&)
{
}

void Object::TransferTypeTree(TypeTreeTransfer&)
{
}

void Object::SetPersistentFlag(bool persistent)
{
    m_Flags = persistent ? uint8_t(m_Flags | kPersistentFlag) : uint8_t(m_Flags & ~kPersistentFlag);
}

void Object::SetKeepAcrossLevelLoadsMark(bool mark)
{
    m_Flags = mark ? uint8_t(m_Flags | kKeepAcrossLevelLoadsMark) : uint8_t(m_Flags & ~kKeepAcrossLevelLoadsMark);
}

void Object::SetReferenceMarking(int marking)
{
    // The marking has eight bits, 4 to 11, so 0 to 255 fit. Marking 3 is stored as 0x30; 0x1FF
    // shifts to 0x1FF0, is masked to 0x0FF0 and reads back as 255.
    m_HideFlagsAndMarking = uint16_t((m_HideFlagsAndMarking & ~kReferenceMarkingMask) |
                                     ((marking << kReferenceMarkingShift) & kReferenceMarkingMask));
}

const char* Object::GetClassName() const
{
    return GetClassNameByID(GetClassID());
}

void Object::SetManagedTwin(MonoObject* managed)
{
    ManagedTwinRuntime* runtime = GetManagedTwinRuntime();
    if (managed != nullptr && runtime == nullptr)
    {
        ErrorString("Cannot attach a managed object: no managed runtime is running");
        return;
    }
    if (runtime != nullptr)
    {
        // A wrapper that is replaced or dropped must not keep pointing at this
        // object, which may be freed while the wrapper lives on.
        if (m_ManagedObject != nullptr && m_ManagedObject != managed)
            runtime->ClearNativePointer(m_ManagedObject);
        if (m_ManagedHandle != 0)
            runtime->FreeHandle(m_ManagedHandle);
    }
    // A null runtime gets this far only together with a null twin, so the call is never made
    // through a null pointer.
    m_ManagedHandle = managed != nullptr ? runtime->CreateStrongHandle(managed) : 0;
    // Stays set when the twin is dropped. The null path makes no virtual call, which matters
    // because the destructor comes through here, when the derived part is already gone.
    if (managed != nullptr)
        m_TwinnedClassID = GetClassID();
    m_ManagedObject = managed;
}

bool Object::StrengthenManagedTwin()
{
    ManagedTwinRuntime* runtime = GetManagedTwinRuntime();
    if (m_ManagedHandle == 0 || runtime == nullptr)
        return false;
    // The target is read before the handle is freed, and the field is zeroed so that
    // SetManagedTwin does not free the same handle again.
    MonoObject* target = runtime->GetHandleTarget(m_ManagedHandle);
    runtime->FreeHandle(m_ManagedHandle);
    m_ManagedHandle = 0;
    // The twin was collected: both fields end up empty, and the caller learns that there is
    // nothing left to attach.
    if (target == nullptr)
    {
        m_ManagedObject = nullptr;
        return false;
    }
    SetManagedTwin(target);
    return true;
}

void Object::WeakenManagedTwin()
{
    ManagedTwinRuntime* runtime = GetManagedTwinRuntime();
    if (m_ManagedHandle == 0 || runtime == nullptr)
        return;
    MonoObject* target = runtime->GetHandleTarget(m_ManagedHandle);
    // The weak handle is made while the old handle still exists; once that is freed, the twin
    // might be collected before it could be tracked.
    const uint32_t weak = target != nullptr ? runtime->CreateWeakHandle(target) : 0;
    SetManagedTwin(nullptr);
    // Stored last because SetManagedTwin(nullptr) zeroes the field. A weakened object thus has a
    // handle but no cached pointer.
    m_ManagedHandle = weak;
}

void Object::ReleaseManagedTwin()
{
    // A weak handle alone (no cached pointer) still has to be freed.
    if (m_ManagedHandle != 0 || m_ManagedObject != nullptr)
        SetManagedTwin(nullptr);
}

void DeleteObject(Object* object)
{
    if (object == nullptr)
        return;
    // Copied out first, since the object's members may not be read after its destructor has run.
    const MemLabelId label = object->m_MemLabel;
    object->~Object();
    FreeLabeled(object, label);
}

void Object::DestroyLocked(Object* object)
{
    if (object == nullptr)
        return;
    LockInstanceIDMap();
    DeleteObject(object);
    UnlockInstanceIDMap();
}

void Object::Destroy(Object* object)
{
    if (object == nullptr)
        return;
    // Detaching comes before DestroyLocked because the instance-ID lock must be the last one
    // taken, after any of the persistent manager's mutexes.
    if (object->IsPersistent() && g_PersistentObjectStore != nullptr)
        g_PersistentObjectStore->DetachObjectFromFile(object->GetInstanceID(), 1);
    DestroyLocked(object);
}

void Object::DestroyByInstanceID(int instanceID)
{
    // Works from the ID alone, as there may be no live object whose persistent flag could be
    // tested.
    if (g_PersistentObjectStore != nullptr)
        g_PersistentObjectStore->DetachObjectFromFile(instanceID, 0);
    // Lookup and deletion share one hold of the lock, so the pointer found cannot go stale in
    // between. An ID without a live object gives null, which DeleteObject ignores.
    LockInstanceIDMap();
    DeleteObject(FindByInstanceIDNoLock(instanceID));
    UnlockInstanceIDMap();
}

bool Object::InstanceIDExists(int instanceID)
{
    // A live object answers at once; the store is asked only for IDs that are not in the map.
    if (FindByInstanceIDLocked(instanceID) != nullptr)
        return true;
    return g_PersistentObjectStore != nullptr && g_PersistentObjectStore->IsObjectAvailable(instanceID);
}

void Object::SetImmediateDestroyBlocked(bool blocked)
{
    // A flag, not a counter: one call with false ends the block however many calls with true came
    // before.
    g_ImmediateDestroyBlocked = blocked ? 1 : 0;
}

bool Object::IsImmediateDestroyBlocked()
{
    return g_ImmediateDestroyBlocked != 0;
}

void Object::RecordError(int instanceID, const char* message)
{
    Object* object = PPtr<Object>(instanceID);
    vector_labeled<ObjectErrorRecord>& records = ErrorRecords();
    // The first message for an ID is kept and later ones are dropped, which also avoids adding a
    // second receiver.
    for (const ObjectErrorRecord& record : records)
        if (record.instanceID == instanceID)
            return;
    records.push_back(ObjectErrorRecord{instanceID, string_labeled<kMemSTL>(message)});
    NotificationManager* notifications = GetNotificationManager();
    // Without a live object or a manager the record is still kept, but no receiver is there to
    // remove it.
    if (object != nullptr && notifications != nullptr)
        notifications->AddReceiver(kOnDestroyedComponent, &RemoveErrorRecordOfDestroyedObject, nullptr, object);
}

void Object::NoteRepairedAsLoaded(int instanceID)
{
    MutexAutoLock lock(RepairedAsLoadedLock());
    // Repeated notes of one ID are not filtered, so the taker may see duplicates.
    RepairedAsLoaded().push_back(instanceID);
}

void Object::TakeRepairedAsLoaded(vector_labeled<int>& instanceIDs)
{
    MutexAutoLock lock(RepairedAsLoadedLock());
    // Emptied before the swap, so the shared list is left empty and the caller's old IDs do not
    // slip into it. Both steps run under the lock, so a note from another thread lands in this
    // batch or the next.
    instanceIDs.clear();
    instanceIDs.swap(RepairedAsLoaded());
}

const vector_labeled<ObjectErrorRecord>& Object::GetErrorRecords()
{
    return ErrorRecords();
}
