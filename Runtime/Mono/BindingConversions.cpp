/*
 * Builds one-dimensional managed arrays from native data in two ways: engine objects are stored
 * one by one as wrapper references, while plain values are copied as one block. Without an element
 * class both give null before allocating anything, and the array is made in the current domain.
 */
#include "Runtime/Mono/BindingConversions.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

MonoArray* NewWrapperArray(int elementClassID, Object* const* objects, size_t count)
{
    MonoClass* elementClass = ManagedClassForClassID(elementClassID);
    if (elementClass == nullptr)
        return nullptr;
    MonoArray* array = mono_array_new(mono_domain_get(), elementClass, count);
    // Stores go through mono_array_setref because the slots hold references the garbage collector
    // has to track.
    for (size_t i = 0; i < count; ++i)
        mono_array_setref(array, i, GetOrCreateManagedWrapper(objects[i]));
    return array;
}

MonoArray* NewValueArray(MonoClass* elementClass, const void* elements, size_t count, size_t elementSize)
{
    if (elementClass == nullptr)
        return nullptr;
    const size_t managedSize = size_t(mono_class_array_element_size(elementClass));
    // The block copy uses one element size for both sides, so a 12-byte native struct against a
    // 16-byte managed one would misplace the elements after the first.
    if (managedSize != elementSize)
    {
        ErrorString(FormatString("A %s is %d bytes in managed code, %d natively", mono_class_get_name(elementClass),
                                 int(managedSize), int(elementSize)));
        return nullptr;
    }
    MonoArray* array = mono_array_new(mono_domain_get(), elementClass, count);
    // The value copy applies the write barrier to any reference the elements hold.
    if (count != 0 && elements != nullptr)
        mono_gc_wbarrier_value_copy(mono_array_addr_with_size(array, int(elementSize), 0), const_cast<void*>(elements),
                                    int(count), elementClass);
    return array;
}
