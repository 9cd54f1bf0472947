#pragma once
// Value-type arrays of the graphics bindings (colours, rectangles, bytes),
// read and filled in place: their elements hold no references.

#include "Runtime/Mono/MonoIncludes.h"

#include <cstddef>

// The elements of a value-type array; null for a null array.
template<class T>
T* ValueArrayElements(MonoArray* array)
{
    return array != nullptr ? reinterpret_cast<T*>(mono_array_addr_with_size(array, int(sizeof(T)), 0)) : nullptr;
}

// A new zeroed one-dimensional array of a value class.
inline MonoArray* NewValueTypeArray(MonoClass* elementClass, size_t count)
{
    return mono_array_new(mono_domain_get(), elementClass, count);
}
