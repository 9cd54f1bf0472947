/*
 * Wraps the runtime's array and boxing calls; both rectangular constructors share one helper that
 * allocates in the calling thread's current domain.
 */
#include "Runtime/Mono/ManagedArrays.h"

#include "Runtime/Mono/MonoIncludes.h"

namespace
{
MonoArray* NewRectangularArray(MonoClass* elementClass, uintptr_t* lengths, int rank)
{
    MonoClass* arrayClass = mono_array_class_get(elementClass, rank);
    // Null lower bounds make each dimension start at index 0.
    return mono_array_new_full(mono_domain_get(), arrayClass, lengths, nullptr);
}
} // namespace

size_t GetMonoArrayLength(MonoArray* array)
{
    return mono_array_length(array);
}

size_t GetMonoArrayLengthSafe(MonoArray* array)
{
    return array != nullptr ? mono_array_length(array) : 0;
}

void* GetMonoArrayElements(MonoArray* array, size_t elementSize)
{
    // At index 0 the element size adds no offset, so this is the start of the storage.
    return array != nullptr ? mono_array_addr_with_size(array, int(elementSize), 0) : nullptr;
}

MonoArray* NewManagedArray2D(MonoClass* elementClass, size_t length0, size_t length1)
{
    uintptr_t lengths[2] = {length0, length1};
    return NewRectangularArray(elementClass, lengths, 2);
}

MonoArray* NewManagedArray3D(MonoClass* elementClass, size_t length0, size_t length1, size_t length2)
{
    uintptr_t lengths[3] = {length0, length1, length2};
    return NewRectangularArray(elementClass, lengths, 3);
}

bool UnboxBoolean(MonoObject* object)
{
    // The exact class check must come before the unboxing, which only yields an address: a boxed
    // int 1 gives false here.
    if (object == nullptr || mono_object_get_class(object) != mono_get_boolean_class())
        return false;
    return *static_cast<MonoBoolean*>(mono_object_unbox(object)) != 0;
}
