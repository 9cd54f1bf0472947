// The bindings of OrrexEngine.Rigidbody that do more than forward (the
// forwards are rows of InternalCalls.tsv): the closest bounds point and the
// sweeps, which judge their direction before they resolve the body.
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Export/physics/PhysicsConversions.h"
#include "Runtime/Export/physics/QueryDirection.h"
#include "Runtime/Mono/BindingConversions.h"

Vector3f OrrexEngine_Rigidbody_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self, Vector3f* position)
{
    Vector3f closest;
    float sqrDistance;
    ResolveInstance<Rigidbody>(self).ClosestPointOnBounds(*position, closest, sqrDistance);
    return closest;
}

// A degenerate direction answers false even for a destroyed body.
MonoBoolean OrrexEngine_Rigidbody_INTERNAL_CALL_SweepTest(MonoObject* self, Vector3f* direction,
                                                         ScriptingRaycastHit* hitInfo, float distance)
{
    ClearRaycastHitCollider(*hitInfo);
    Vector3f unit;
    if (!NormalizeQueryDirection(*direction, unit))
        return false;
    RaycastHit hit;
    if (!ResolveInstance<Rigidbody>(self).SweepTest(unit, distance, hit))
        return false;
    StoreRaycastHit(hit, *hitInfo);
    return true;
}

MonoArray* OrrexEngine_Rigidbody_INTERNAL_CALL_SweepTestAll(MonoObject* self, Vector3f* direction, float distance)
{
    Vector3f unit;
    if (!NormalizeQueryDirection(*direction, unit))
        return CreateManagedRaycastHitArray(nullptr, 0);
    return ConvertRaycastHitsToManaged(ResolveInstance<Rigidbody>(self).SweepTestAll(unit, distance));
}
