/*
 * Ties native objects and records to their managed wrappers through GC handles. Engine objects go
 * through GetOrCreateManagedWrapper, which returns the cached twin or creates a wrapper and lets
 * AttachManagedWrapper bind it under the instance-ID map lock. Records keep their handle in their
 * own memory, and freeing one clears the wrapper's back pointer first. The twin runtime object
 * supplies Object with the handle operations and has to be installed for that.
 */
#include "Runtime/Mono/ManagedWrappers.h"

#include "Runtime/BaseClasses/ManagedTwinRuntime.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/InstanceIDMapLock.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"

namespace
{
class MonoManagedTwinRuntime : public ManagedTwinRuntime
{
public:
    uint32_t CreateStrongHandle(MonoObject* object) override { return mono_gchandle_new(object, true); }
    uint32_t CreateWeakHandle(MonoObject* object) override { return mono_gchandle_new_weakref(object, true); }
    MonoObject* GetHandleTarget(uint32_t handle) override { return mono_gchandle_get_target(handle); }
    void FreeHandle(uint32_t handle) override { mono_gchandle_free(handle); }
    void ClearNativePointer(MonoObject* wrapper) override
    {
        // The field can be written only once the managed object layout is known.
        if (HasManagedObjectLayout())
            ClearCachedPtrOfWrapper(wrapper);
    }
};

MonoManagedTwinRuntime g_TwinRuntime;
} // namespace

void InstallManagedTwinRuntime()
{
    SetManagedTwinRuntime(&g_TwinRuntime);
}

void RemoveManagedTwinRuntime()
{
    // Removes only this file's own runtime, so one installed by other code stays in place.
    if (GetManagedTwinRuntime() == &g_TwinRuntime)
        SetManagedTwinRuntime(nullptr);
}

MonoObject* AttachManagedWrapper(MonoObject* managed, Object* object)
{
    InstanceIDMapLock lock;
    // Checked again under the lock because the caller's test ran without it. If two threads each
    // create a wrapper, the second finds the first one's here, and its own is left to the
    // collector.
    if (MonoObject* existing = object->GetCachedManagedTwin())
        return existing;
    // The fields are filled in before the wrapper becomes the twin, so a wrapper reached through
    // the object is already bound.
    SetWrapperInstanceIDAndPtr(managed, object->GetInstanceID(), object);
    object->SetManagedTwin(managed);
    return managed;
}

MonoObject* GetOrCreateManagedWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (MonoObject* cached = object->GetCachedManagedTwin())
        return cached;
    // A script component's wrapper is its script instance, made with the script.
    if (object->IsDerivedFrom(ClassID::MonoBehaviour))
        return nullptr;
    MonoObject* wrapper = CreateWrapperForClassID(object->GetClassID());
    if (wrapper == nullptr)
        return nullptr;
    return AttachManagedWrapper(wrapper, object);
}

MonoObject* ManagedWrapperOf(Object* object)
{
    return GetOrCreateManagedWrapper(object);
}

MonoObject* ManagedWrapperFromInstanceID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetOrCreateManagedWrapper(ResolveInstanceID(instanceID));
}

MonoObject* ManagedWrapperFromInstanceIDThreaded(int instanceID, bool threaded)
{
    if (!threaded)
        return ManagedWrapperFromInstanceID(instanceID);
    if (instanceID == 0)
        return nullptr;
    // The lookup comes first so that an object already in memory does not go through the load.
    Object* object = Object::FindByInstanceIDLocked(instanceID);
    if (object == nullptr)
        object = FindObjectByInstanceIDAnyThread(instanceID);
    return GetOrCreateManagedWrapper(object);
}

Object* NativeObjectOfUncachedWrapper(MonoObject* wrapper)
{
    return ResolveInstanceID(GetInstanceIDOfWrapper(wrapper));
}

MonoObject* GetOrCreateRecordWrapper(void* record, MonoClass* klass)
{
    if (record == nullptr)
        return nullptr;
    ScriptingGCHandle& handle = *static_cast<ScriptingGCHandle*>(record);
    if (handle != 0)
    {
        if (MonoObject* target = mono_gchandle_get_target(handle))
            return target;
        // The old handle is released before its slot is overwritten, or it would leak.
        mono_gchandle_free(handle);
        handle = 0;
    }
    MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
    SetRecordPtrOfWrapper(wrapper, record);
    // Not pinned, unlike an engine object's twin: the record keeps the handle, not the address, so
    // the wrapper may move.
    handle = mono_gchandle_new(wrapper, false);
    return wrapper;
}

ScriptingGCHandle CreateIDListWrapper(void* idList, MonoClass* idListClass)
{
    MonoObject* wrapper = GetScriptingManager().CreateManagedObject(idListClass);
    if (wrapper == nullptr)
        return 0;
    RunDefaultConstructorLogged(wrapper);
    // Set after the constructor, so nothing the constructor writes to this field can replace
    // idList. A thrown exception is logged and the wrapper is still bound.
    SetRecordPtrOfWrapper(wrapper, idList);
    return mono_gchandle_new(wrapper, false);
}

void FreeRecordWrapper(ScriptingGCHandle& handle)
{
    if (handle == 0)
        return;
    if (IsManagedRuntimeStarted() && !mono_runtime_is_shutting_down())
    {
        // The target can be reached only while the handle exists, so the back pointer is cleared
        // before the handle is freed.
        if (MonoObject* target = mono_gchandle_get_target(handle))
            SetRecordPtrOfWrapper(target, nullptr);
        mono_gchandle_free(handle);
    }
    handle = 0;
}

void FreeIDListWrapper(ScriptingGCHandle& handle)
{
    FreeRecordWrapper(handle);
}
