// Objects read on the loading thread wait in the integration list until the
// main thread enters them in the instance-ID map and runs their post-load
// step: either a few per frame within a time budget while the loading thread
// waits for it, or all at once in post-load order.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/PersistentManager.h"

#include "Platform/posix/SystemInfo.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PostLoadModes.h"
#include "Runtime/Serialize/PostLoadQueue.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Core/Threads/AtomicOps.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <climits>
#include <cstdint>

bool PersistentManager::HasPendingIntegration()
{
    MutexAutoLock lock(m_IntegrationMutex);
    return !m_IntegrationList.empty();
}

bool PersistentManager::HasIntegrationReady()
{
    MutexAutoLock lock(m_IntegrationMutex);
    return AtomicLoad(&m_AllowIntegration) != 0 && !m_IntegrationList.empty() &&
           m_IntegrationList.front().completed != 0;
}

bool PersistentManager::IsQueuedForIntegration(int instanceID)
{
    MutexAutoLock lock(m_IntegrationMutex);
    return m_IntegrationIndex.count(instanceID) != 0;
}

bool PersistentManager::IsBeingLoaded(int instanceID)
{
    MutexAutoLock lock(m_IntegrationMutex);
    return m_IntegrationIndex.count(instanceID) != 0 || m_LoadingIDs.count(instanceID) != 0;
}

Object* PersistentManager::FindIntegratingObject(int instanceID)
{
    MutexAutoLock lock(m_IntegrationMutex);
    IntegrationIndex::const_iterator found = m_IntegrationIndex.find(instanceID);
    return found != m_IntegrationIndex.end() ? found->second->object : nullptr;
}

void PersistentManager::ReadObjectThreaded(SerializedFile& file, int localID, int instanceID, bool isPersistent)
{
    IntegrationList::iterator entry;
    {
        MutexAutoLock lock(m_IntegrationMutex);
        if (m_IntegrationIndex.count(instanceID) != 0)
            return;
        entry = m_IntegrationList.insert(m_IntegrationList.end(), IntegrationEntry{instanceID, nullptr, nullptr, 0, 0});
        m_IntegrationIndex.emplace(instanceID, entry);
        m_LoadingIDs.insert(instanceID);
    }

    // Made before it is read and known to its entry at once: a reference
    // back to it from an object its own read loads (two scripts naming each
    // other) then finds it instead of null. Only this thread reads an
    // entry before it is completed.
    Object* object = nullptr;
    if (file.IsAvailable(localID))
        object = Object::CreateByClassID(file.GetClassID(localID), instanceID, kMemBaseObject,
                                         kCreateObjectFromNonMainThread);
    if (object != nullptr)
    {
        MutexAutoLock lock(m_IntegrationMutex);
        entry->object = object;
    }
    bool typeTreeChanged = false;
    if (!file.ReadObject(localID, instanceID, kCreateObjectFromNonMainThread, isPersistent, &typeTreeChanged, &object))
        m_FoundDamagedFile = true;
    if (object != nullptr)
        object->PostLoadThreaded();

    // The main thread looks at an entry only once it is completed, and never
    // takes an uncompleted one off the list, so the entry is still there.
    bool ready;
    {
        MutexAutoLock lock(m_IntegrationMutex);
        entry->object = object;
        entry->typeTree = nullptr;
        entry->typeTreeChanged = typeTreeChanged ? 1 : 0;
        entry->completed = 1;
        ready = AtomicLoad(&m_AllowIntegration) != 0 && entry == m_IntegrationList.begin();
    }
    // Only then can the main thread go on: while integration is not
    // allowed, a wake per object would only cost it a look each.
    if (ready)
        if (WakeEvent* wake = GetIntegrationReadyWake())
            wake->Signal();
}

void PersistentManager::ClearIDsQueuedOrLive(int* instanceIDs, int count)
{
    {
        MutexAutoLock lock(m_IntegrationMutex);
        for (int i = 0; i < count; ++i)
            if (m_IntegrationIndex.count(instanceIDs[i]) != 0)
                instanceIDs[i] = 0;
    }
    Object::LockInstanceIDMap();
    Object::ClearLiveInstanceIDs(instanceIDs, count);
    Object::UnlockInstanceIDMap();
}

void PersistentManager::ReserveForBatch(size_t count)
{
    MutexAutoLock lock(m_IntegrationMutex);
    m_IntegrationIndex.reserve(m_IntegrationIndex.size() + count);
    m_LoadingIDs.reserve(count);
}

void PersistentManager::ClearLoadingIDs()
{
    MutexAutoLock lock(m_IntegrationMutex);
    m_LoadingIDs.clear();
}

Object* PersistentManager::LoadObjectThreaded(int instanceID)
{
    MutexAutoLock lock(m_Mutex);
    {
        MutexAutoLock integrationLock(m_IntegrationMutex);
        IntegrationIndex::const_iterator found = m_IntegrationIndex.find(instanceID);
        if (found != m_IntegrationIndex.end())
            return found->second->object;
    }
    // Read only once: a second object under a live ID could never be integrated.
    if (Object* live = Object::FindByInstanceIDLocked(instanceID))
        return live;

    int stream;
    int localID;
    SerializedFile* file = OpenStreamOfInstanceID(instanceID, &stream, &localID);
    if (file == nullptr)
        return nullptr;

    NoteMissingObject(*file, localID);
    const bool preallocated = m_Remapper->IsInPreallocatedRange(instanceID);
    PushActiveNameSpace(stream);
    ReadObjectThreaded(*file, localID, instanceID, !preallocated);
    PopActiveNameSpace();

    // No batch would forget the ID; its entry in the list tells the rest.
    MutexAutoLock integrationLock(m_IntegrationMutex);
    m_LoadingIDs.erase(instanceID);
    IntegrationIndex::const_iterator found = m_IntegrationIndex.find(instanceID);
    return found != m_IntegrationIndex.end() ? found->second->object : nullptr;
}

void PersistentManager::LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress* progress)
{
    MutexAutoLock lock(m_Mutex);
    vector_labeled<int, kMemSerialization> ids(instanceIDs, instanceIDs + std::max(count, 0));
    ClearIDsQueuedOrLive(ids.data(), int(ids.size()));
    ReserveForBatch(ids.size());

    for (int instanceID : ids)
    {
        int stream = -1;
        int localID = 0;
        SerializedFile* file = nullptr;
        if (instanceID != 0 && !IsBeingLoaded(instanceID))
            file = OpenStreamOfInstanceID(instanceID, &stream, &localID);
        if (file == nullptr)
        {
            StepLoadProgress(progress);
            continue;
        }
        NoteMissingObject(*file, localID);
        PushActiveNameSpace(stream);
        ReadObjectThreaded(*file, localID, instanceID, true);
        StepLoadProgress(progress);
        PopActiveNameSpace();
    }
    ClearLoadingIDs();
}

int PersistentManager::LoadFileCompletelyThreaded(const std::string& path, vector_labeled<int>& localIDs,
                                                  vector_labeled<int>& instanceIDs, int count, bool preallocate,
                                                  LoadProgress* progress)
{
    MutexAutoLock lock(m_Mutex);
    const int stream = InsertPathName(path, true);
    SerializedFile* file = OpenStreamLazily(stream);
    if (file == nullptr)
        return 1;

    if (count == -1)
    {
        localIDs.clear();
        file->GetAvailableObjects(localIDs);
        count = int(localIDs.size());
        if (progress != nullptr)
            progress->total += float(count);
    }
    count = std::max(0, std::min(count, int(localIDs.size())));
    instanceIDs.resize(size_t(count));

    // The IDs to read; the caller's list keeps every object's ID.
    vector_labeled<int, kMemSerialization> toRead(size_t(count), 0);
    if (preallocate)
    {
        int lowestLocalID = 0;
        int highestLocalID = 0;
        for (int j = 0; j < count; ++j)
        {
            lowestLocalID = std::min(lowestLocalID, localIDs[size_t(j)]);
            highestLocalID = std::max(highestLocalID, localIDs[size_t(j)]);
        }
        // The IDs are counted from the local IDs; a file whose IDs would
        // leave the range (or fall below it, onto other files' objects)
        // cannot be loaded this way.
        const int64_t start = int64_t(m_Remapper->GetHighestMappedInstanceID()) + 2;
        const int64_t end = start + 2 * int64_t(highestLocalID);
        if (lowestLocalID < 0 || end > INT32_MAX)
        {
            const int offending = lowestLocalID < 0 ? lowestLocalID : highestLocalID;
            ErrorString(FormatString("Failed to read file '%s' because it is corrupted.\nIts local ID %d leaves no "
                                     "room for an instance ID of its own.",
                                     file->GetDataSource()->GetPathName().c_str(), offending));
            m_FoundDamagedFile = true;
            std::fill(instanceIDs.begin(), instanceIDs.end(), 0);
            return 1;
        }
        m_Remapper->SetPreallocatedRange(stream, int(start), int(end));
        m_Remapper->SetHighestMappedInstanceID(int(end));
        for (int j = 0; j < count; ++j)
            instanceIDs[size_t(j)] = toRead[size_t(j)] = int(start) + 2 * localIDs[size_t(j)];
    }
    else
    {
        for (int j = 0; j < count; ++j)
            instanceIDs[size_t(j)] = toRead[size_t(j)] =
                m_Remapper->GetOrCreateInstanceID(stream, localIDs[size_t(j)]);
        ClearIDsQueuedOrLive(toRead.data(), count);
    }

    ReserveForBatch(size_t(count));
    PushActiveNameSpace(stream);
    for (int j = 0; j < count; ++j)
    {
        const int instanceID = toRead[size_t(j)];
        if (instanceID != 0 && !IsBeingLoaded(instanceID))
            ReadObjectThreaded(*file, localIDs[size_t(j)], instanceID, !preallocate);
        StepLoadProgress(progress);
    }
    PopActiveNameSpace();

    ClearLoadingIDs();
    if (preallocate)
        m_Remapper->ClearPreallocatedRange();
    return 0;
}

void PersistentManager::WaitForIntegration()
{
    {
        MutexAutoLock lock(m_IntegrationMutex);
        AtomicStore(&m_AllowIntegration, uint8_t(1));
    }
    if (WakeEvent* wake = GetIntegrationReadyWake())
        wake->Signal();
    for (;;)
    {
        bool empty;
        {
            MutexAutoLock lock(m_IntegrationMutex);
            empty = m_IntegrationList.empty();
        }
        if (empty)
            break;
        m_IntegrationEmptied.Wait(m_IntegrationPollSeconds);
    }
    MutexAutoLock lock(m_IntegrationMutex);
    AtomicStore(&m_AllowIntegration, uint8_t(0));
}

Object* PersistentManager::TakeEntry(IntegrationList::iterator entry)
{
    Object* object = entry->object;
    m_IntegrationIndex.erase(entry->instanceID);
    m_IntegrationList.erase(entry);
    if (m_IntegrationList.empty())
        m_IntegrationEmptied.Signal();
    if (object != nullptr)
    {
        Object::LockInstanceIDMap();
        Object::RegisterInstanceIDNoLock(object);
        Object::UnlockInstanceIDMap();
    }
    return object;
}

void PersistentManager::IntegrateThreadedObjects(float budgetSeconds)
{
    if (AtomicLoad(&m_AllowIntegration) == 0 || !m_IntegrationMutex.TryLock())
        return;
    if (m_IntegrationList.empty() || AtomicLoad(&m_AllowIntegration) == 0)
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    Object::ReserveInstanceIDs(m_IntegrationList.size());
    const double start = GetTimeSinceStartup();
    for (;;)
    {
        if (m_IntegrationList.front().completed == 0)
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            m_IntegrationMutex.Unlock();
            return;
        }
        Object* object = TakeEntry(m_IntegrationList.begin());
        m_IntegrationMutex.Unlock();
        // Outside the integration mutex: the step may load further objects.
        if (object != nullptr)
            object->PostLoad(kThreadedIntegrationPostLoadMode);

        if (AtomicLoad(&m_AllowIntegration) == 0 || !m_IntegrationMutex.TryLock())
            return;
        if (m_IntegrationList.empty() || GetTimeSinceStartup() - start > double(budgetSeconds))
        {
            m_IntegrationMutex.Unlock();
            return;
        }
    }
}

Object* PersistentManager::IntegrateOne(int instanceID)
{
    m_IntegrationMutex.Lock();
    IntegrationIndex::iterator found = m_IntegrationIndex.find(instanceID);
    if (found == m_IntegrationIndex.end())
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    if (found->second->completed == 0)
    {
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = TakeEntry(found->second);
    m_IntegrationMutex.Unlock();
    if (object != nullptr)
        object->PostLoad(kThreadedIntegrationPostLoadMode);
    return object;
}

void PersistentManager::MoveThreadedObjectsToQueue(PostLoadQueue& queue)
{
    // Prefetches run this many entries ahead of the inserts: each insert's
    // bucket is a cache miss in a large map (SerializedFileReadBench).
    const int kPrefetchDistance = 8;
    MutexAutoLock lock(m_IntegrationMutex);
    Object::ReserveInstanceIDs(m_IntegrationList.size());
    Object::LockInstanceIDMap();
    queue.Reserve(m_IntegrationList.size());
    InstanceIDMap* map = Object::GetInstanceIDMap();
    IntegrationList::iterator ahead = m_IntegrationList.begin();
    for (int i = 0; i < kPrefetchDistance && ahead != m_IntegrationList.end(); ++i, ++ahead)
        if (map != nullptr)
            map->Prefetch(ahead->instanceID);
    for (IntegrationList::iterator entry = m_IntegrationList.begin(); entry != m_IntegrationList.end();)
    {
        if (ahead != m_IntegrationList.end())
        {
            if (map != nullptr)
                map->Prefetch(ahead->instanceID);
            ++ahead;
        }
        // An entry still being read stays: its reader will complete it.
        if (entry->completed == 0)
        {
            ++entry;
            continue;
        }
        Object* object = entry->object;
        m_IntegrationIndex.erase(entry->instanceID);
        entry = m_IntegrationList.erase(entry);
        if (object != nullptr)
        {
            Object::RegisterInstanceIDNoLock(object);
            queue.Add(*object);
        }
    }
    Object::UnlockInstanceIDMap();
    if (m_IntegrationList.empty())
        m_IntegrationEmptied.Signal();
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    PostLoadQueue queue;
    MoveThreadedObjectsToQueue(queue);
    // Outside the integration mutex: a post-load step that loads another
    // object takes the main mutex, which must never wait inside this one.
    queue.PostLoadAllSorted(kThreadedIntegrationPostLoadMode);
}
