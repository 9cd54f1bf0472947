#pragma once
// How bindings turn managed arguments into native ones and native results
// into managed ones. A managed engine object becomes its native object
// through the cached native pointer, or else its instance ID, and is kept only
// when its class derives from the declared one.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedWrappers.h"

#include <cstddef>

// Whether the object is a T. Most calls name the object's own class, which
// the first comparison settles without the derived-from matrix; an object
// reached through its wrapper has its class ID at hand without a virtual call.
template<class T>
inline __attribute__((always_inline)) bool IsObjectOfClass(const Object& object)
{
    if constexpr (T::kClassID == ClassID::Object)
        return true;
    int classID = object.GetClassIDOfTwinnedObject();
    if (classID < 0)
        classID = object.GetClassID();
    return classID == T::kClassID || Object::IsDerivedFromClassID(classID, T::kClassID);
}

// Null for a null wrapper, a destroyed object or an object of another class.
// With the pointer cached this is a load and one class test, inline in the
// binding.
template<class T>
inline __attribute__((always_inline)) T* ConvertWrapper(MonoObject* wrapper)
{
    Object* object = NativeObjectOfWrapper(wrapper);
    if (object == nullptr || !IsObjectOfClass<T>(*object))
        return nullptr;
    return static_cast<T*>(object);
}

// The same for a class known by ID only (a class not written yet).
inline Object* ConvertWrapperOfClass(MonoObject* wrapper, int classID)
{
    Object* object = NativeObjectOfWrapper(wrapper);
    if (object == nullptr || (classID != ClassID::Object && !object->IsDerivedFrom(classID)))
        return nullptr;
    return object;
}

// The instance of a binding; a missing one raises the missing-object failure.
template<class T>
inline __attribute__((always_inline)) T& ResolveInstance(MonoObject* self)
{
    T* object = ConvertWrapper<T>(self);
    if (object == nullptr)
        ThrowNullReferenceForMissingObject();
    return *object;
}

// Pointer-class resolution: the native record behind a managed pointer
// object. A null reference raises NullReferenceException "(null)", a gone
// record the class's own message (empty for animation states).
template<class T>
T& ResolveRecord(MonoObject* wrapper, const char* missingMessage)
{
    if (wrapper == nullptr)
        RaiseNullException("(null)");
    T* record = static_cast<T*>(GetRecordPtrOfWrapper(wrapper));
    if (record == nullptr)
        RaiseNullException("%s", missingMessage);
    return *record;
}

// Arrays out of engine objects: one-dimensional, of the managed class
// registered for elementClassID, each element the object's wrapper (null for
// a null object or one without wrapper). Null when the class ID has no
// managed class.
MonoArray* NewWrapperArray(int elementClassID, Object* const* objects, size_t count);

// Arrays out of value types: one-dimensional, of elementClass (a common
// class, such as the managed Vector3), the native elements copied in one
// block, or zeroed when elements is null (records the caller fills in).
// Null, logged, when the managed element size is not elementSize.
MonoArray* NewValueArray(MonoClass* elementClass, const void* elements, size_t count, size_t elementSize);
