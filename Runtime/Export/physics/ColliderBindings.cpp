// The bindings of the collider classes that do more than forward (the
// forwards are rows of InternalCalls.tsv): the collider's own material copy,
// its closest bounds point and ray, and the wheel's ground hit.
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Export/physics/PhysicsConversions.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/MonoIncludes.h"


// The first read makes the copy and keeps it as the collider's material;
// later reads find it by its owner.
MonoObject* OrrexEngine_Collider_get_material(MonoObject* self)
{
    Collider& collider = ResolveInstance<Collider>(self);
    PhysicMaterial* shared = collider.GetMaterial();
    PhysicMaterial* own = PhysicMaterial::GetInstantiatedMaterial(shared, collider.GetInstanceID());
    if (own != shared)
        collider.SetMaterial(own);
    return ManagedWrapperOf(own);
}

Vector3f OrrexEngine_Collider_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self, Vector3f* position)
{
    Vector3f closest;
    float sqrDistance;
    ResolveInstance<Collider>(self).ClosestPointOnBounds(*position, closest, sqrDistance);
    return closest;
}

// A hit names the collider the call was made on.
MonoBoolean OrrexEngine_Collider_INTERNAL_CALL_Internal_Raycast(MonoObject* col, Ray* ray, ScriptingRaycastHit* hitInfo,
                                                               float distance)
{
    ClearRaycastHitCollider(*hitInfo);
    RaycastHit hit;
    if (!ResolveInstance<Collider>(col).Raycast(*ray, distance, hit))
        return false;
    StoreRaycastHit(hit, col, *hitInfo);
    return true;
}

MonoBoolean OrrexEngine_WheelCollider_GetGroundHit(MonoObject* self, ScriptingWheelGroundHit* hit)
{
    WheelContactRecord contact;
    if (!ResolveInstance<WheelCollider>(self).GetGroundHit(contact))
        return false;
    MonoObject* collider = ManagedWrapperOf(contact.collider);
    hit->point = contact.point;
    hit->normal = contact.normal;
    hit->forwardDir = contact.forwardDir;
    hit->sidewaysDir = contact.sidewaysDir;
    hit->force = contact.force;
    hit->forwardSlip = contact.forwardSlip;
    hit->sidewaysSlip = contact.sidewaysSlip;
    mono_gc_wbarrier_generic_store(&hit->collider, collider);
    return true;
}
