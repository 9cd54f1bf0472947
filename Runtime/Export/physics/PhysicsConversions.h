#pragma once
// Physics results as managed values: hit records and their arrays, collider
// arrays, and the Collision a collision message hands a script. Main thread.

#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Export/physics/ScriptingPhysicsRecords.h"
#include "Runtime/Mono/MonoTypes.h"

#include <cstddef>
#include <vector>

class Collider;
struct CollisionRecord;

// The value fields copied, the collider stored as its wrapper (write barrier
// included); the native record's collider pointer never reaches managed memory.
void StoreRaycastHit(const RaycastHit& hit, ScriptingRaycastHit& managed);
// The same with a given collider wrapper in place of the hit's collider.
void StoreRaycastHit(const RaycastHit& hit, MonoObject* collider, ScriptingRaycastHit& managed);
// What a query leaves in a hit record before it looks: no collider.
void ClearRaycastHitCollider(ScriptingRaycastHit& managed);
// A RaycastHit array of the count's length, in order; empty, never null, for 0.
MonoArray* CreateManagedRaycastHitArray(const RaycastHit* hits, size_t count);
MonoArray* ConvertRaycastHitsToManaged(const std::vector<RaycastHit>& hits);
// An array of the managed class of classID, each element an object's wrapper.
MonoArray* CreateManagedObjectArray(const std::vector<Collider*>& objects, int classID);
// The record seen from the side its flipped byte names: the other side's body
// and collider, the relative velocity and the contacts as that side sees them.
MonoObject* ConvertCollisionToManaged(const CollisionRecord& record);

// Makes the scripting host turn collision records into Collision arguments;
// the area's registration calls it.
void InstallCollisionArgumentMaker();
