#pragma once
// Instance and argument resolution of the bindings: a managed engine object
// becomes its native object through the cached native pointer, or else its
// instance ID, and is kept only when its class derives from the declared one.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Export/BindingRaise.h"
#include "Runtime/Mono/ManagedWrappers.h"

// Null for a null wrapper, a destroyed object or an object of another class.
// With the pointer cached this is a load and one class test.
template<class T>
T* ConvertWrapper(MonoObject* wrapper)
{
    Object* object = NativeObjectOfWrapper(wrapper);
    if (object == nullptr)
        return nullptr;
    if (T::kClassID != ClassID::Object && !object->IsDerivedFrom(T::kClassID))
        return nullptr;
    return static_cast<T*>(object);
}

// The instance of a binding; a missing one raises the missing-object failure.
template<class T>
T& ResolveInstance(MonoObject* self)
{
    T* object = ConvertWrapper<T>(self);
    if (object == nullptr)
        ThrowNullReferenceForMissingObject();
    return *object;
}
