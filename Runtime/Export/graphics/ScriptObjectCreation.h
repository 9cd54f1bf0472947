#pragma once
// How a script's constructor makes its native object (the graphics bindings'
// "Internal_Create" calls): allocated with the default label and given a
// run-time instance ID, prepared, reset, set up by its class, bound to the
// managed object under construction and last woken with mode 4. A set-up that
// refuses destroys the object before anything is bound. Main thread.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/ManagedWrappers.h"

// beforeReset(T&) runs before the reset step; setup(T&) after it, returning
// false to refuse. The new object, or null when refused.
template<class T, class BeforeReset, class Setup>
T* CreateObjectForScript(MonoObject* managed, BeforeReset beforeReset, Setup setup)
{
    T* object = static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (object == nullptr)
        return nullptr;
    beforeReset(*object);
    object->Reset();
    if (!setup(*object))
    {
        Object::Destroy(object);
        return nullptr;
    }
    AttachManagedWrapper(managed, object);
    object->PostLoad(4);
    return object;
}

template<class T, class Setup>
T* CreateObjectForScript(MonoObject* managed, Setup setup)
{
    return CreateObjectForScript<T>(managed, [](T&) {}, setup);
}
