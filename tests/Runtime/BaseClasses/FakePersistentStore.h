/*
 * Creates objects on request from a table of instance ID to class ID and is the installed store
 * while it lives. Both load paths record the ID first and then share one creation step, so the
 * public vectors also show requests that failed.
 */
#pragma once
// Test double of the persistent manager: file-backed IDs that it can load,
// each producing an object of a given class, and a record of every call.

#include "Runtime/BaseClasses/PersistentObjectStore.h"
#include "Runtime/BaseClasses/Object.h"

#include <map>
#include <utility>
#include <vector>

class FakePersistentStore : public PersistentObjectStore
{
public:
    FakePersistentStore() { SetPersistentObjectStore(this); }
    ~FakePersistentStore() override { SetPersistentObjectStore(nullptr); }

    // Adding the same ID again replaces its class.
    void AddLoadable(int instanceID, int classID) { m_Loadable[instanceID] = classID; }

    Object* LoadObject(int instanceID) override
    {
        loads.push_back(instanceID);
        return Produce(instanceID, kCreateObjectDefault);
    }
    Object* LoadObjectThreaded(int instanceID) override
    {
        threadedLoads.push_back(instanceID);
        Object* object = Produce(instanceID, kCreateObjectFromNonMainThread);
        // Unlike LoadObject, this path registers the new object's ID itself, and skips that when
        // nothing was produced.
        if (object != nullptr)
            Object::RegisterInstanceID(object);
        return object;
    }
    void DetachObjectFromFile(int instanceID, int mode) override
    {
        detaches.push_back(std::make_pair(instanceID, mode));
        // The call is recorded even when no live object has the ID; only a live one loses its
        // persistent flag.
        if (Object* live = Object::FindByInstanceIDNoLock(instanceID))
            live->SetPersistentFlag(false);
    }
    bool IsObjectAvailable(int instanceID) override { return m_Loadable.count(instanceID) != 0; }

    std::vector<int> loads;
    std::vector<int> threadedLoads;
    std::vector<std::pair<int, int>> detaches;

private:
    Object* Produce(int instanceID, ObjectCreationMode mode)
    {
        auto found = m_Loadable.find(instanceID);
        // An ID that was not added gives null, which is how a test stands in for a missing object.
        if (found == m_Loadable.end())
            return nullptr;
        Object* object = Object::CreateByClassID(found->second, instanceID, kMemBaseObject, mode);
        object->SetPersistentFlag(true);
        return object;
    }

    std::map<int, int> m_Loadable;
};
