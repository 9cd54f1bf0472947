#include "Runtime/Export/physics/PhysicsConversions.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"


namespace
{
const CommonScriptingClasses* CommonClasses()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

template<class T>
T& RecordAt(MonoArray* array, size_t index)
{
    return *reinterpret_cast<T*>(mono_array_addr_with_size(array, int(sizeof(T)), index));
}

// The four fields of the managed Collision in declaration order, looked up
// again when the class changes (a domain reload).
struct CollisionFields
{
    MonoClass* klass = nullptr;
    MonoClassField* relativeVelocity = nullptr;
    MonoClassField* rigidbody = nullptr;
    MonoClassField* collider = nullptr;
    MonoClassField* contacts = nullptr;
};

const CollisionFields* FieldsOf(MonoClass* collision)
{
    static CollisionFields fields;
    if (fields.klass == collision)
        return fields.contacts != nullptr ? &fields : nullptr;
    fields = CollisionFields();
    fields.klass = collision;
    MonoClassField* found[4] = {};
    int count = 0;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(collision, &iterator))
        if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0 && count < 4)
            found[count++] = field;
    if (count < 4)
    {
        ErrorString("The managed Collision lacks its four fields");
        return nullptr;
    }
    fields.relativeVelocity = found[0];
    fields.rigidbody = found[1];
    fields.collider = found[2];
    fields.contacts = found[3];
    return &fields;
}

MonoObject* MakeCollisionArgument(const void* record)
{
    return ConvertCollisionToManaged(*static_cast<const CollisionRecord*>(record));
}
} // namespace

void StoreRaycastHit(const RaycastHit& hit, ScriptingRaycastHit& managed)
{
    // The wrapper first: making it may collect, and the record may be a
    // field of a managed object.
    StoreRaycastHit(hit, ManagedWrapperOf(hit.collider), managed);
}

void StoreRaycastHit(const RaycastHit& hit, MonoObject* collider, ScriptingRaycastHit& managed)
{
    managed.point = hit.point;
    managed.normal = hit.normal;
    managed.faceID = hit.faceID;
    managed.distance = hit.distance;
    managed.barycentricCoordinate = hit.barycentricCoordinate;
    mono_gc_wbarrier_generic_store(&managed.collider, collider);
}

void ClearRaycastHitCollider(ScriptingRaycastHit& managed)
{
    mono_gc_wbarrier_generic_store(&managed.collider, nullptr);
}

MonoArray* CreateManagedRaycastHitArray(const RaycastHit* hits, size_t count)
{
    const CommonScriptingClasses* common = CommonClasses();
    MonoArray* array = NewValueArray(common != nullptr ? common->raycastHit : nullptr, nullptr, count,
                                     sizeof(ScriptingRaycastHit));
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < count; ++i)
        StoreRaycastHit(hits[i], RecordAt<ScriptingRaycastHit>(array, i));
    return array;
}

MonoArray* ConvertRaycastHitsToManaged(const std::vector<RaycastHit>& hits)
{
    return CreateManagedRaycastHitArray(hits.data(), hits.size());
}

MonoArray* CreateManagedObjectArray(const std::vector<Collider*>& objects, int classID)
{
    std::vector<Object*> elements(objects.begin(), objects.end());
    return NewWrapperArray(classID, elements.data(), elements.size());
}

MonoObject* ConvertCollisionToManaged(const CollisionRecord& record)
{
    const CommonScriptingClasses* common = CommonClasses();
    if (common == nullptr || common->collision == nullptr)
        return nullptr;
    const CollisionFields* fields = FieldsOf(common->collision);
    if (fields == nullptr)
        return nullptr;
    MonoArray* contacts =
        NewValueArray(common->contactPoint, nullptr, record.points.size(), sizeof(ScriptingContactPoint));
    if (contacts == nullptr)
        return nullptr;

    // Side A receives the record with flipped clear, side B with it set.
    const bool sideB = record.flipped != 0;
    for (size_t i = 0; i < record.points.size(); ++i)
    {
        const ContactPointRecord& point = record.points[i];
        MonoObject* first = ManagedWrapperOf(point.thisCollider);
        MonoObject* second = ManagedWrapperOf(point.otherCollider);
        ScriptingContactPoint& contact = RecordAt<ScriptingContactPoint>(contacts, i);
        contact.point = point.point;
        contact.normal = sideB ? -point.normal : point.normal;
        mono_gc_wbarrier_generic_store(&contact.thisCollider, sideB ? second : first);
        mono_gc_wbarrier_generic_store(&contact.otherCollider, sideB ? first : second);
    }

    Vector3f relativeVelocity = sideB ? record.relativeVelocity : -record.relativeVelocity;
    MonoObject* body = ManagedWrapperOf(sideB ? record.bodyA : record.bodyB);
    MonoObject* collider = ManagedWrapperOf(sideB ? record.colliderA : record.colliderB);
    MonoObject* collision = mono_object_new(mono_domain_get(), common->collision);
    // A reference field takes the reference itself, a value field its address.
    mono_field_set_value(collision, fields->relativeVelocity, &relativeVelocity);
    mono_field_set_value(collision, fields->rigidbody, body);
    mono_field_set_value(collision, fields->collider, collider);
    mono_field_set_value(collision, fields->contacts, contacts);
    return collision;
}

void InstallCollisionArgumentMaker()
{
    MonoBehaviour::SetCollisionArgumentMaker(&MakeCollisionArgument);
}
