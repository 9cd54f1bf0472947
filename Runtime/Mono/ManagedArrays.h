#pragma once
// Managed arrays and boxed values. Free of shared state; new arrays are made
// in the current domain.

#include "Runtime/Mono/MonoTypes.h"

#include <cstddef>

// Element count; the array must not be null.
size_t GetMonoArrayLength(MonoArray* array);
// 0 for a null array.
size_t GetMonoArrayLengthSafe(MonoArray* array);
// The storage of a one-dimensional array's elements of elementSize bytes;
// null for a null array.
void* GetMonoArrayElements(MonoArray* array, size_t elementSize);

// Rectangular arrays without lower bounds.
MonoArray* NewManagedArray2D(MonoClass* elementClass, size_t length0, size_t length1);
MonoArray* NewManagedArray3D(MonoClass* elementClass, size_t length0, size_t length1, size_t length2);

// True only for a non-null boxed System.Boolean whose value is not 0.
bool UnboxBoolean(MonoObject* object);
