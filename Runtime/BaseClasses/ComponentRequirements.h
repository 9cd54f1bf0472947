#pragma once
// Which components a component needs on its game object, and which classes
// may appear more than once there. Both tables are built from the class
// registry on the first query and never change afterwards, so the registry
// must be final by then. Main thread only.

#include "Runtime/Core/Allocator/STLAllocator.h"

typedef vector_labeled<int> RequiredComponentList;

// Ascending class IDs, each required exactly (not widened to subclasses);
// empty when the class needs nothing.
const RequiredComponentList& GetRequiredComponents(int classID);
// For the exact class, not its subclasses.
bool DoesComponentAllowMultiple(int classID);
