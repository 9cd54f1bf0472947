#pragma once
// The two fields of every managed engine object wrapper (OrrexEngine.Object):
// after the runtime's object header a signed 32-bit instance ID, then the
// cached native pointer. Their offsets are looked up by name whenever the
// engine assembly loads; nothing here assumes a 32-bit layout.
//
// Both fields are plain data, not managed references, so they are written
// without the collector's write barrier.

#include "Runtime/Mono/MonoTypes.h"

#include <string>

class Object;

namespace ManagedObjectLayoutDetail
{
extern int gInstanceIDOffset;
extern int gCachedPtrOffset;
} // namespace ManagedObjectLayoutDetail

// Reads the offsets from the managed Object class (null: the engine assembly
// has none). Empty on success; otherwise why the class cannot carry a
// wrapper's fields, and the offsets stay unset.
std::string LookUpManagedObjectLayout(MonoClass* objectClass);
void ClearManagedObjectLayout();
bool HasManagedObjectLayout();

inline int GetInstanceIDOfWrapper(MonoObject* wrapper)
{
    return *reinterpret_cast<int*>(reinterpret_cast<char*>(wrapper) + ManagedObjectLayoutDetail::gInstanceIDOffset);
}

inline Object* GetCachedPtrOfWrapper(MonoObject* wrapper)
{
    return *reinterpret_cast<Object**>(reinterpret_cast<char*>(wrapper) + ManagedObjectLayoutDetail::gCachedPtrOffset);
}

inline void SetWrapperInstanceIDAndPtr(MonoObject* wrapper, int instanceID, Object* object)
{
    *reinterpret_cast<int*>(reinterpret_cast<char*>(wrapper) + ManagedObjectLayoutDetail::gInstanceIDOffset) = instanceID;
    *reinterpret_cast<Object**>(reinterpret_cast<char*>(wrapper) + ManagedObjectLayoutDetail::gCachedPtrOffset) = object;
}

inline void ClearCachedPtrOfWrapper(MonoObject* wrapper)
{
    *reinterpret_cast<Object**>(reinterpret_cast<char*>(wrapper) + ManagedObjectLayoutDetail::gCachedPtrOffset) = nullptr;
}

// Record wrappers (managed classes standing for plain native records) keep
// the record's address in their first field, right after the object header.
void* GetRecordPtrOfWrapper(MonoObject* wrapper);
void SetRecordPtrOfWrapper(MonoObject* wrapper, void* record);
