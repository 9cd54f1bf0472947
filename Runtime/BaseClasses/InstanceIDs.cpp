// Run-time instance IDs, the process-wide instance-ID map and its lock, and
// the lookups built on them.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/InstanceIDMapStorage.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/PersistentObjectStore.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstdio>

namespace ObjectRegistryDetail
{
InstanceIDMap* gInstanceIDMap = nullptr;
}

namespace
{
using ObjectRegistryDetail::gInstanceIDMap;
// Decremented by 2 before each assignment: the first run-time ID is -12.
int g_RuntimeInstanceIDCounter = -10;
// How many run-time IDs ahead an assignment prefetches the map's bucket.
const uint32_t kRuntimeIDPrefetchDistance = 32;

// Last in the one lock order: the persistent manager's main mutex, its
// integration mutex, this lock (Object.h, PersistentManager.h).
Mutex& InstanceIDLock()
{
    static Mutex lock;
    return lock;
}
// Constructed during static initialisation, before any object exists.
Mutex& g_InstanceIDLockAtStartup = InstanceIDLock();
} // namespace

void CreateInstanceIDMapIfMissing(size_t bucketHint)
{
    if (gInstanceIDMap == nullptr)
        gInstanceIDMap = new InstanceIDMap(bucketHint);
}

void DestroyInstanceIDMap()
{
    delete gInstanceIDMap;
    gInstanceIDMap = nullptr;
}

InstanceIDMap* Object::GetInstanceIDMap()
{
    return gInstanceIDMap;
}

void Object::LockInstanceIDMap()
{
    InstanceIDLock().Lock();
}

void Object::UnlockInstanceIDMap()
{
    InstanceIDLock().Unlock();
}

void Object::AssignRuntimeInstanceIDNoLock(Object* object)
{
    g_RuntimeInstanceIDCounter -= 2;
    object->SetInstanceID(g_RuntimeInstanceIDCounter);
    RegisterInstanceIDNoLock(object);
    // Objects are mostly made in runs: the bucket of the one made a few
    // objects later is then already on its way into the cache. One ahead was
    // too close to hide a miss (SerializedFileReadBench).
    if (gInstanceIDMap != nullptr)
        gInstanceIDMap->Prefetch(int(uint32_t(g_RuntimeInstanceIDCounter) - 2u * kRuntimeIDPrefetchDistance));
}

void Object::AssignRuntimeInstanceID(Object* object)
{
    MutexAutoLock lock(InstanceIDLock());
    AssignRuntimeInstanceIDNoLock(object);
}

void Object::RegisterInstanceIDNoLock(Object* object)
{
    if (gInstanceIDMap == nullptr)
    {
        ErrorString("Objects cannot be registered before the class registry is finalized");
        return;
    }
    gInstanceIDMap->Insert(object->GetInstanceID(), object);
}

void Object::RegisterInstanceID(Object* object)
{
    MutexAutoLock lock(InstanceIDLock());
    RegisterInstanceIDNoLock(object);
}

Object* Object::FindByInstanceIDLocked(int instanceID)
{
    MutexAutoLock lock(InstanceIDLock());
    return FindByInstanceIDNoLock(instanceID);
}

Object* Object::LoadByInstanceID(int instanceID)
{
    PersistentObjectStore* store = GetPersistentObjectStore();
    if (instanceID <= 0 || store == nullptr)
        return nullptr;
    // Off the main thread an object may be read but not awakened: awaking
    // can upload to the graphics device, which only the main thread owns.
    if (!CurrentThreadIsMainThread())
        return store->LoadObjectThreaded(instanceID);
    return store->LoadObject(instanceID);
}

void Object::EnsureRuntimeInstanceIDFloor(int floor)
{
    MutexAutoLock lock(InstanceIDLock());
    if (g_RuntimeInstanceIDCounter > floor)
        g_RuntimeInstanceIDCounter = floor;
}

void Object::ReserveInstanceIDs(size_t count)
{
    MutexAutoLock lock(InstanceIDLock());
    if (gInstanceIDMap != nullptr)
        gInstanceIDMap->Reserve(count);
}

void Object::ClearLiveInstanceIDs(int* instanceIDs, int count)
{
    if (gInstanceIDMap == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        if (gInstanceIDMap->Find(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
}

Object* CheckedReferenceTarget(Object* object, int expectedClassID)
{
    if (object == nullptr || expectedClassID == ClassID::Object || object->IsDerivedFrom(expectedClassID))
        return object;
    char message[256];
    std::snprintf(message, sizeof(message), "Reference to object %d of class %s where a %s was expected",
                  object->GetInstanceID(), object->GetClassName(), Object::GetClassNameByID(expectedClassID));
    ErrorStringWithInstanceID(message, object->GetInstanceID());
    // The files disagree (one in another's place, most likely): the
    // target's is named as damaged.
    Object::NoteRepairedAsLoaded(object->GetInstanceID());
    return nullptr;
}

Object* FindObjectByInstanceIDAnyThread(int instanceID)
{
    if (CurrentThreadIsMainThread())
        return ResolveInstanceID(instanceID);
    if (Object* live = Object::FindByInstanceIDLocked(instanceID))
        return live;
    PersistentObjectStore* store = GetPersistentObjectStore();
    return store != nullptr && instanceID != 0 ? store->LoadObjectThreaded(instanceID) : nullptr;
}
