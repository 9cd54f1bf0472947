#pragma once
// The managed runtime's side of an object's managed twin (Object::SetManagedTwin
// and friends): GC handles and the wrapper's native-pointer field. The
// scripting host (Runtime/Mono) installs its implementation over the real GC
// handles once the runtime is up; tests install a double that can simulate a
// collection. With nothing installed, objects cannot take a managed twin.
//
// Called on the main thread, and on the loading thread while it holds the
// instance-ID lock.

#include "Runtime/BaseClasses/Object.h"

#include <cstdint>

class ManagedTwinRuntime
{
public:
    virtual ~ManagedTwinRuntime() {}

    // A pinned handle that keeps the object alive; never 0.
    virtual uint32_t CreateStrongHandle(MonoObject* object) = 0;
    // A handle that does not keep the object alive and tracks resurrection; never 0.
    virtual uint32_t CreateWeakHandle(MonoObject* object) = 0;
    // The handle's object; null once a weak handle's object was collected.
    virtual MonoObject* GetHandleTarget(uint32_t handle) = 0;
    virtual void FreeHandle(uint32_t handle) = 0;
    // Sets the wrapper's native-pointer field to null, so that bindings fall
    // back to its instance ID.
    virtual void ClearNativePointer(MonoObject* wrapper) = 0;
};

// Null removes the runtime.
void SetManagedTwinRuntime(ManagedTwinRuntime* runtime);
ManagedTwinRuntime* GetManagedTwinRuntime();
