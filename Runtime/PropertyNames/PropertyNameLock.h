#pragma once
// The one lock of the property-name map and the built-in name tables.
// Materials read on the loading thread turn names into IDs while the main
// thread does the same, so the map and its one-time table build are guarded.

#include "Runtime/Core/Threads/Mutex.h"

Mutex& GetPropertyNameLock();
