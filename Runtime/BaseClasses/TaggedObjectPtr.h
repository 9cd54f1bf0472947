#pragma once
// TaggedObjectPtr<T>: one machine word holding either a T* (bit 0 clear, null
// allowed) or an instance ID with bit 0 set (IDs are even). For references
// that are used often and stored unresolved after loading: the first Resolve
// dereferences the ID like a PPtr and keeps the pointer, after that it costs a
// bit test. A reference that does not resolve is stored as null, so later
// calls do not retry. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"

#include <cstdint>

template<class T>
class TaggedObjectPtr
{
public:
    TaggedObjectPtr() : m_Word(0) {}
    explicit TaggedObjectPtr(T* object) { SetObject(object); }

    void SetObject(T* object) { m_Word = reinterpret_cast<uintptr_t>(object); }
    // The ID is kept unresolved until the next Resolve.
    void SetInstanceID(int instanceID) { m_Word = uintptr_t(intptr_t(instanceID)) | 1u; }

    bool IsResolved() const { return (m_Word & 1u) == 0; }

    // The referenced ID whether resolved or not; 0 for null.
    int GetInstanceID() const
    {
        if (!IsResolved())
            return int(intptr_t(m_Word & ~uintptr_t(1)));
        T* object = reinterpret_cast<T*>(m_Word);
        return object != nullptr ? object->GetInstanceID() : 0;
    }

    T* Resolve()
    {
        if (!IsResolved())
        {
            const int instanceID = int(intptr_t(m_Word & ~uintptr_t(1)));
            T* object = static_cast<T*>(CheckedReferenceTarget(ResolveInstanceID(instanceID), T::kClassID));
            SetObject(object);
        }
        return reinterpret_cast<T*>(m_Word);
    }

    uintptr_t GetWord() const { return m_Word; }

private:
    uintptr_t m_Word;
};
