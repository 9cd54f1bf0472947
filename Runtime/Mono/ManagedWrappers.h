#pragma once
// Managed wrappers of native engine objects, and of native records that are
// not engine objects. A native object gets at most one wrapper, created on
// first request and held by a pinned strong GC handle (so the cached address
// stays valid while the collector moves objects). Binding a wrapper holds the
// instance-ID map's lock, so callback threads attached to the runtime may ask
// for wrappers at the same time as the main thread.

#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/MonoTypes.h"

class Object;

// The object's cached wrapper; without one, a new wrapper of the managed class
// registered for its class ID, bound with AttachManagedWrapper. Null for a
// null object, a class without managed counterpart, and a script component
// (MonoBehaviour) whose instance was never created.
MonoObject* GetOrCreateManagedWrapper(Object* object);
// The same entry, for the bindings.
MonoObject* ManagedWrapperOf(Object* object);

// Under the instance-ID map lock: when the object already has a wrapper,
// returns it; otherwise stores the instance ID and the native pointer into
// managed, makes it the object's twin and returns it.
MonoObject* AttachManagedWrapper(MonoObject* managed, Object* object);

// The wrapper of the object with that ID, loading the object when needed;
// null for ID 0.
MonoObject* ManagedWrapperFromInstanceID(int instanceID);
// With threaded set, safe off the main thread: a locked lookup, else the
// loading thread's load.
MonoObject* ManagedWrapperFromInstanceIDThreaded(int instanceID, bool threaded);

// The native object behind a wrapper: its cached pointer when set (no class
// check), else its instance ID dereferenced like a persistent reference. Null
// for a null wrapper or a destroyed object. Every bound call starts here, so
// the cached pointer is read inline.
Object* NativeObjectOfUncachedWrapper(MonoObject* wrapper);

inline __attribute__((always_inline)) Object* NativeObjectOfWrapper(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    if (Object* cached = GetCachedPtrOfWrapper(wrapper))
        return cached;
    return NativeObjectOfUncachedWrapper(wrapper);
}

// A native record whose first 32 bits hold the GC handle of its wrapper (0 for
// none). Returns the live wrapper; otherwise frees a dead handle, creates a new
// object of the class pointing back at the record and stores a strong handle
// to it in the record.
MonoObject* GetOrCreateRecordWrapper(void* record, MonoClass* klass);
// For a record going away: clears the record field of the handle's wrapper
// (when it is alive), so that its calls find no record, and frees the handle.
// 0 does nothing; once the runtime has shut down the handle is only forgotten.
void FreeRecordWrapper(ScriptingGCHandle& handle);

// A constructed IDList wrapper whose record field points at idList; returns a
// strong handle to it.
ScriptingGCHandle CreateIDListWrapper(void* idList, MonoClass* idListClass);
// FreeRecordWrapper.
void FreeIDListWrapper(ScriptingGCHandle& handle);

// Installs the GC-handle side of Object's managed twin over this runtime's
// handles; null-safe removal at shutdown.
void InstallManagedTwinRuntime();
void RemoveManagedTwinRuntime();
