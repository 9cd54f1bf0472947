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
#include "Runtime/Utilities/StringOperations.h"

#include <algorithm>
#include <cstring>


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

// What making a Collision needs, looked up once per class (a domain reload
// makes new ones): the allocation tables of the Collision and of its contacts
// array, and the offsets the runtime gave the Collision's four fields, taken
// from their handles in declaration order.
struct CollisionLayout
{
    MonoClass* collision = nullptr;
    MonoClass* contactPoint = nullptr;
    MonoVTable* collisionTable = nullptr;
    MonoVTable* contactsTable = nullptr;
    uint32_t relativeVelocity = 0;
    uint32_t rigidbody = 0;
    uint32_t collider = 0;
    uint32_t contacts = 0;
};

const CollisionLayout* LayoutOf(MonoClass* collision, MonoClass* contactPoint)
{
    static CollisionLayout layout;
    static bool usable = false;
    if (layout.collision == collision && layout.contactPoint == contactPoint)
        return usable ? &layout : nullptr;
    layout = CollisionLayout();
    layout.collision = collision;
    layout.contactPoint = contactPoint;
    usable = false;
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
    const int contactSize = mono_class_array_element_size(contactPoint);
    if (contactSize != int(sizeof(ScriptingContactPoint)))
    {
        ErrorString(FormatString("A ContactPoint is %d bytes in managed code, %d natively", contactSize,
                                 int(sizeof(ScriptingContactPoint))));
        return nullptr;
    }
    MonoDomain* domain = mono_domain_get();
    layout.collisionTable = mono_class_vtable(domain, collision);
    layout.contactsTable = mono_class_vtable(domain, mono_array_class_get(contactPoint, 1));
    if (layout.collisionTable == nullptr || layout.contactsTable == nullptr)
        return nullptr;
    layout.relativeVelocity = mono_field_get_offset(found[0]);
    layout.rigidbody = mono_field_get_offset(found[1]);
    layout.collider = mono_field_get_offset(found[2]);
    layout.contacts = mono_field_get_offset(found[3]);
    usable = true;
    return &layout;
}

void* FieldAt(MonoObject* object, uint32_t offset)
{
    return reinterpret_cast<char*>(object) + offset;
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
    if (common == nullptr || common->collision == nullptr || common->contactPoint == nullptr)
        return nullptr;
    const CollisionLayout* layout = LayoutOf(common->collision, common->contactPoint);
    if (layout == nullptr)
        return nullptr;
    const size_t count = record.points.size();
    MonoArray* contacts = mono_array_new_specific(layout->contactsTable, count);
    if (contacts == nullptr)
        return nullptr;

    // Side A receives the record with flipped clear, side B with it set.
    // The contacts are filled on the stack and copied in with one barrier per
    // run: a message is one call into the runtime per run, not two per contact
    // (the runtime scans the stack, so the wrappers in it stay where they are).
    const bool sideB = record.flipped != 0;
    const size_t kRun = 8;
    ScriptingContactPoint run[kRun];
    for (size_t start = 0; start < count; start += kRun)
    {
        const size_t length = std::min(kRun, count - start);
        for (size_t i = 0; i < length; ++i)
        {
            const ContactPointRecord& point = record.points[start + i];
            MonoObject* first = ManagedWrapperOf(point.thisCollider);
            MonoObject* second = ManagedWrapperOf(point.otherCollider);
            run[i].point = point.point;
            run[i].normal = sideB ? -point.normal : point.normal;
            run[i].thisCollider = sideB ? second : first;
            run[i].otherCollider = sideB ? first : second;
        }
        mono_gc_wbarrier_value_copy(mono_array_addr_with_size(contacts, int(sizeof(ScriptingContactPoint)), start), run,
                                    int(length), layout->contactPoint);
    }

    const Vector3f relativeVelocity = sideB ? record.relativeVelocity : -record.relativeVelocity;
    MonoObject* body = ManagedWrapperOf(sideB ? record.bodyA : record.bodyB);
    MonoObject* collider = ManagedWrapperOf(sideB ? record.colliderA : record.colliderB);
    MonoObject* collision = mono_object_new_specific(layout->collisionTable);
    if (collision == nullptr)
        return nullptr;
    memcpy(FieldAt(collision, layout->relativeVelocity), &relativeVelocity, sizeof(relativeVelocity));
    mono_gc_wbarrier_set_field(collision, FieldAt(collision, layout->rigidbody), body);
    mono_gc_wbarrier_set_field(collision, FieldAt(collision, layout->collider), collider);
    mono_gc_wbarrier_set_field(collision, FieldAt(collision, layout->contacts), reinterpret_cast<MonoObject*>(contacts));
    return collision;
}

void InstallCollisionArgumentMaker()
{
    MonoBehaviour::SetCollisionArgumentMaker(&MakeCollisionArgument);
}
