#pragma once
// PPtr<T>: a persistent reference to an object of class T (or derived),
// held as its instance ID. In files the transfer machinery writes it as
// (m_FileID, m_PathID); at run time only the ID exists. Dereferencing gives
// the live object, or loads it through the persistent manager when the ID is
// file-backed and not in memory yet. The main thread looks up without a
// lock; other threads take the instance-ID lock, since the main thread
// inserts and erases while they read.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Threads/CurrentThread.h"

// The dereference every PPtr and TaggedObjectPtr shares: 0 gives null without
// a lookup; a live object is returned; otherwise Object::LoadByInstanceID.
inline Object* ResolveInstanceID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* live = CurrentThreadIsMainThread() ? FindLiveObjectByInstanceID(instanceID)
                                               : Object::FindByInstanceIDLocked(instanceID);
    if (live != nullptr)
        return live;
    return Object::LoadByInstanceID(instanceID);
}

// Logs and gives null when a reference points at an object of another class,
// which only a broken file produces.
Object* CheckedReferenceTarget(Object* object, int expectedClassID);

template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(int instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    PPtr& operator=(const T* object)
    {
        m_InstanceID = object != nullptr ? object->GetInstanceID() : 0;
        return *this;
    }

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

    // Null for ID 0, for an object that is neither live nor loadable, and for
    // one that is not a T.
    T* Dereference() const
    {
        if (m_InstanceID == 0)
            return nullptr;
        return static_cast<T*>(CheckedReferenceTarget(ResolveInstanceID(m_InstanceID), T::kClassID));
    }

    operator T*() const { return Dereference(); }
    T* operator->() const { return Dereference(); }
    T& operator*() const { return *Dereference(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
    bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

private:
    int m_InstanceID;
};
