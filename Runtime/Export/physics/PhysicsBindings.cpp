// The bindings of OrrexEngine.Physics that do more than forward (the
// forwards are rows of InternalCalls.tsv): the queries with their direction
// preparation and results, and IgnoreCollision.
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Export/physics/PhysicsConversions.h"
#include "Runtime/Export/physics/QueryDirection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Mono/BindingConversions.h"

namespace
{
// The manager to query along the direction at unit length; null without a
// manager or for a direction that finds nothing.
PhysicsManager* QueryAlong(const Vector3f& direction, Vector3f& unit)
{
    // The manager is tested first, so without one the direction is never measured and unit stays
    // unset. With one, a direction of (0, 0, 5) makes unit (0, 0, 1), while a length of 0.000001
    // is under the minimum and gives null.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && NormalizeQueryDirection(direction, unit) ? manager : nullptr;
}
} // namespace

// The first collider is resolved, and may raise, before the second.
void OrrexEngine_Physics_IgnoreCollision(MonoObject* collider1, MonoObject* collider2, MonoBoolean ignore)
{
    // Both arguments are resolved before the manager is fetched, so a bad one is noticed even when
    // there is no manager to tell.
    Collider& first = ResolveInstance<Collider>(collider1);
    Collider& second = ResolveInstance<Collider>(collider2);
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->IgnoreCollision(first, second, ignore != 0);
}

// The collider is cleared before anything can fail, so after a false answer hitInfo has a null
// collider while its value fields keep whatever the caller had in them.
MonoBoolean OrrexEngine_Physics_INTERNAL_CALL_Internal_Raycast(Vector3f* origin, Vector3f* direction,
                                                              ScriptingRaycastHit* hitInfo, float distance,
                                                              int layermask)
{
    ClearRaycastHitCollider(*hitInfo);
    Vector3f unit;
    PhysicsManager* manager = QueryAlong(*direction, unit);
    if (manager == nullptr)
        return false;
    RaycastHit hit;
    // The cast keeps the mask's bits: a script's -1 becomes 0xFFFFFFFF, with every layer bit set.
    if (!manager->Raycast(Ray(*origin, unit), distance, hit, uint32_t(layermask)))
        return false;
    StoreRaycastHit(hit, *hitInfo);
    return true;
}

// Answers yes or no only; with no hit record to fill, it writes nothing to managed memory.
MonoBoolean OrrexEngine_Physics_INTERNAL_CALL_Internal_RaycastTest(Vector3f* origin, Vector3f* direction,
                                                                  float distance, int layermask)
{
    Vector3f unit;
    PhysicsManager* manager = QueryAlong(*direction, unit);
    if (manager == nullptr)
        return false;
    return manager->RaycastTest(Ray(*origin, unit), distance, uint32_t(layermask));
}

// A missing manager or a degenerate direction goes through the same array maker as a query without
// hits, with a count of 0, so a script need not tell these cases apart.
MonoArray* OrrexEngine_Physics_INTERNAL_CALL_RaycastAll(Vector3f* origin, Vector3f* direction, float distance,
                                                        int layermask)
{
    Vector3f unit;
    PhysicsManager* manager = QueryAlong(*direction, unit);
    if (manager == nullptr)
        return CreateManagedRaycastHitArray(nullptr, 0);
    return ConvertRaycastHitsToManaged(manager->RaycastAll(Ray(*origin, unit), distance, uint32_t(layermask)));
}

// Only the direction is normalised. A direction of (0, 0, 5) with a distance of 10 reaches the
// manager as (0, 0, 1) and 10, so distance does not scale with the vector's length.
MonoBoolean OrrexEngine_Physics_INTERNAL_CALL_Internal_CapsuleCast(Vector3f* point1, Vector3f* point2, float radius,
                                                                  Vector3f* direction, ScriptingRaycastHit* hitInfo,
                                                                  float distance, int layermask)
{
    ClearRaycastHitCollider(*hitInfo);
    Vector3f unit;
    PhysicsManager* manager = QueryAlong(*direction, unit);
    if (manager == nullptr)
        return false;
    RaycastHit hit;
    if (!manager->CapsuleCast(*point1, *point2, radius, unit, distance, hit, uint32_t(layermask)))
        return false;
    StoreRaycastHit(hit, *hitInfo);
    return true;
}

// Same preparation as the single capsule cast, but the results are returned as an array, so there
// is no caller's record to clear first.
MonoArray* OrrexEngine_Physics_INTERNAL_CALL_CapsuleCastAll(Vector3f* point1, Vector3f* point2, float radius,
                                                            Vector3f* direction, float distance, int layermask)
{
    Vector3f unit;
    PhysicsManager* manager = QueryAlong(*direction, unit);
    if (manager == nullptr)
        return CreateManagedRaycastHitArray(nullptr, 0);
    return ConvertRaycastHitsToManaged(
        manager->CapsuleCastAll(*point1, *point2, radius, unit, distance, uint32_t(layermask)));
}

// The manager reuses its list, so it is converted before anything else queries.
MonoArray* OrrexEngine_Physics_INTERNAL_CALL_OverlapSphere(Vector3f* position, float radius, int layermask)
{
    // An empty list of static lifetime gives found something to refer to when there is no manager;
    // that case then ends in the same conversion as a sphere that touches nothing.
    static const std::vector<Collider*> kNone;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const std::vector<Collider*>& found =
        manager != nullptr ? manager->OverlapSphere(*position, radius, uint32_t(layermask)) : kNone;
    return CreateManagedObjectArray(found, ClassID::Collider);
}
