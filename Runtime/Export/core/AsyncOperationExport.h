#pragma once
// Managed AsyncOperation objects: each holds one reference to its native
// operation in its first field, given back when the managed object is
// finalised.

#include "Runtime/Mono/MonoTypes.h"

class AsyncOperation;

// A new managed AsyncOperation that takes over the caller's reference. Null
// for a null operation, and when the managed class is missing (the
// reference is released then).
MonoObject* NewManagedAsyncOperation(AsyncOperation* operation);
