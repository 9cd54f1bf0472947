#pragma once
// Run-time copies of objects. A game object, or a component on one, is copied
// with its whole game object, every component and all children, and the
// result is the copy of the object asked for; any other object is copied
// alone. The copy goes through each object's transfer routine; afterwards
// every persistent pointer inside the copies that points at a source object
// points at that object's copy, while pointers to anything else (assets,
// objects outside the hierarchy) are shared with the source. The copies are
// then named "<name>(Clone)", placed, and woken up, which activates copied
// game objects whatever their source's state. Main thread only.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/SerializeTransfer/SortedVectorMap.h"

#include <functional>

class Object;

// (source instance ID, copy instance ID), sorted by source, one pair per source.
typedef SortedVectorMap<int, int, std::less<int>, kMemSerializationTemp> TempRemapTable;

// Copies and wakes up without placing; the result's name gets "(Clone)".
// Null for null.
Object* CloneObject(Object* object);
// Copies, names, places the copy's game object (world position and rotation)
// and wakes up. Null for null.
Object* InstantiateObject(Object* object, const Vector3f& position, const Quaternionf& rotation);
// The same without the wake-up: the caller runs AwakeAndActivateClonedObjects
// with the same table afterwards (network instantiation).
Object* InstantiateObject(Object* object, const Vector3f& position, const Quaternionf& rotation,
                          TempRemapTable& table);
// Clears the copies' hide flags and runs their post-load steps in class
// order (mode 4): game objects join the active lists, behaviours their
// update lists.
void AwakeAndActivateClonedObjects(const TempRemapTable& table);
// Collection and copy, no naming, no wake-up; the table receives every pair.
Object* CloneObjectImpl(Object* object, TempRemapTable& table);
