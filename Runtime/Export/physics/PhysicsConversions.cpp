/*
 * Copies native physics results into managed memory: plain values directly, references through the
 * collector's write barrier. Hits are stored one record at a time, because each collider must
 * first become its wrapper. For a collision, the managed class's layout is looked up and cached,
 * the record is turned to the receiver's side, the wrappers are made, and only then is the
 * Collision allocated and filled. The scripting host reaches that conversion through the maker
 * installed at the end. The cached layout is a plain static, so conversions have to stay on one
 * thread.
 */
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
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <cstring>


namespace
{
// Null without a manager, which lets the conversions return null instead of failing on a missing
// one.
const CommonScriptingClasses* CommonClasses()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// sizeof(T) is the stride, so T must match the array's element size: with a 48-byte
// ScriptingRaycastHit, index 2 lies 96 bytes past the first element. The caller keeps index below
// the array's length.
template<class T>
T& RecordAt(MonoArray* array, size_t index)
{
    return *reinterpret_cast<T*>(mono_array_addr_with_size(array, int(sizeof(T)), index));
}

// The managed PendingContacts: up to four contacts' points and normals.
const size_t kPendingContacts = 4;
// Copied as raw bytes into a field of the Collision, so its size must equal the managed struct's;
// FindLayout checks that.
struct ScriptingPendingContacts
{
    // Points and normals alternate: contact i has its point at 2 * i and its normal at 2 * i + 1,
    // so contact 3 uses slots 6 and 7.
    Vector3f pointAndNormal[2 * kPendingContacts];
};

// What making a Collision needs, looked up once per class (a domain reload
// makes new ones): the allocation tables of the Collision and of its contacts
// array, and the offsets the runtime gave the Collision's fields, found by
// name.
struct CollisionLayout
{
    // These two classes are the cache's key; LayoutOf fills them in before FindLayout runs.
    MonoClass* collision = nullptr;
    MonoClass* contactPoint = nullptr;
    MonoVTable* collisionTable = nullptr;
    MonoVTable* contactsTable = nullptr;
    // Byte offsets from the start of the object, its header included, ready for FieldAt to add to
    // the object pointer.
    uint32_t relativeVelocity = 0;
    uint32_t rigidbody = 0;
    uint32_t collider = 0;
    uint32_t contacts = 0;
    uint32_t pendingCount = 0;
    uint32_t thisCollider = 0;
    uint32_t pendingContacts = 0;
};

// Sets offset only on success. A missing field is logged with its class, and the caller gives up
// on the whole layout.
bool FindField(MonoClass* klass, const char* name, uint32_t& offset)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    if (field == nullptr)
    {
        ErrorString(FormatString("The managed %s lacks its field %s", mono_class_get_name(klass), name));
        return false;
    }
    offset = mono_field_get_offset(field);
    return true;
}

// Protects the raw copies of contacts, which rely on both sides agreeing on the size. Field order
// is not compared, so it has to be kept in step by hand.
bool ValueSizeIs(MonoClass* klass, size_t size)
{
    uint32_t alignment = 0;
    const int managed = mono_class_value_size(klass, &alignment);
    if (managed == int(size))
        return true;
    ErrorString(FormatString("A %s is %d bytes in managed code, %d natively", mono_class_get_name(klass), managed,
                             int(size)));
    return false;
}

bool FindLayout(CollisionLayout& layout)
{
    MonoClass* collision = layout.collision;
    // May be null here. FindField looks up the same name at the end of the chain below and returns
    // false in that case, so pending is not used until it is known to exist.
    MonoClassField* pending = mono_class_get_field_from_name(collision, "m_PendingContacts");
    if (!FindField(collision, "m_RelativeVelocity", layout.relativeVelocity) ||
        !FindField(collision, "m_Rigidbody", layout.rigidbody) || !FindField(collision, "m_Collider", layout.collider) ||
        !FindField(collision, "m_Contacts", layout.contacts) ||
        !FindField(collision, "m_PendingContactCount", layout.pendingCount) ||
        !FindField(collision, "m_ThisCollider", layout.thisCollider) ||
        !FindField(collision, "m_PendingContacts", layout.pendingContacts))
        return false;
    if (!ValueSizeIs(layout.contactPoint, sizeof(ScriptingContactPoint)) ||
        !ValueSizeIs(mono_class_from_mono_type(mono_field_get_type(pending)), sizeof(ScriptingPendingContacts)))
        return false;
    MonoDomain* domain = mono_domain_get();
    layout.collisionTable = mono_class_vtable(domain, collision);
    // mono_array_new_specific wants the table of the array class itself, hence the rank 1 array
    // class built over the contact's class.
    layout.contactsTable = mono_class_vtable(domain, mono_array_class_get(layout.contactPoint, 1));
    return layout.collisionTable != nullptr && layout.contactsTable != nullptr;
}

// Looks the layout up again only when either class pointer changes. A failure is remembered too,
// so its error is logged once for that pair of classes and not at every collision.
const CollisionLayout* LayoutOf(MonoClass* collision, MonoClass* contactPoint)
{
    static CollisionLayout layout;
    static bool usable = false;
    if (layout.collision != collision || layout.contactPoint != contactPoint)
    {
        // Starting from a blank layout keeps offsets of the earlier classes from surviving a
        // lookup that stops halfway.
        layout = CollisionLayout();
        layout.collision = collision;
        layout.contactPoint = contactPoint;
        usable = FindLayout(layout);
    }
    return usable ? &layout : nullptr;
}

void* FieldAt(MonoObject* object, uint32_t offset)
{
    return reinterpret_cast<char*>(object) + offset;
}

// The receiver's collider of every contact when there are 1 to 4 contacts,
// each between it and other; null otherwise.
Collider* SharedOwnCollider(const CollisionRecord& record, bool sideB, const Collider* other)
{
    // No contacts and five or more both take the array path: the first gives an empty array, the
    // second does not fit the four pending slots.
    if (record.points.empty() || record.points.size() > kPendingContacts)
        return nullptr;
    Collider* own = sideB ? record.points[0].otherCollider : record.points[0].thisCollider;
    for (const ContactPointRecord& point : record.points)
    {
        // For side B the two colliders of each contact trade places. One contact between another
        // pair sends the whole record to the array path, since the Collision has a single own
        // collider for all its pending contacts.
        const Collider* self = sideB ? point.otherCollider : point.thisCollider;
        const Collider* theirs = sideB ? point.thisCollider : point.otherCollider;
        if (self != own || theirs != other)
            return nullptr;
    }
    return own;
}

// The contacts as an array. They are filled on the stack and copied in with
// one barrier per run, not two per contact (the runtime scans the stack, so
// the wrappers in it stay where they are).
MonoArray* NewContactArray(const CollisionRecord& record, bool sideB, const CollisionLayout& layout)
{
    const size_t count = record.points.size();
    MonoArray* contacts = mono_array_new_specific(layout.contactsTable, count);
    if (contacts == nullptr)
        return nullptr;
    const size_t kRun = 8;
    ScriptingContactPoint run[kRun];
    // Nineteen contacts go in runs of 8, 8 and 3, starting at 0, 8 and 16.
    for (size_t start = 0; start < count; start += kRun)
    {
        const size_t length = std::min(kRun, count - start);
        for (size_t i = 0; i < length; ++i)
        {
            const ContactPointRecord& point = record.points[start + i];
            MonoObject* first = ManagedWrapperOf(point.thisCollider);
            MonoObject* second = ManagedWrapperOf(point.otherCollider);
            run[i].point = point.point;
            // Side A gets the normal as recorded and side B the opposite one: (0, 1, 0) reaches B
            // as (0, -1, 0).
            run[i].normal = sideB ? -point.normal : point.normal;
            run[i].thisCollider = sideB ? second : first;
            run[i].otherCollider = sideB ? first : second;
        }
        mono_gc_wbarrier_value_copy(mono_array_addr_with_size(contacts, int(sizeof(ScriptingContactPoint)), start), run,
                                    int(length), layout.contactPoint);
    }
    return contacts;
}

// Matches the untyped signature the host calls; the pointer must really be a CollisionRecord, as
// the cast checks nothing.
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

// A caller that already holds the wrapper passes it here, and hit.collider is not consulted.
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

// The array is made without contents and filled hit by hit, because a native hit holds a collider
// pointer where the managed record needs a wrapper. With a count of 0 the loop never runs, so hits
// may be null.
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

// A list of Collider pointers cannot be passed as a list of Object pointers, so each is converted
// into a separate vector. Order and duplicates are kept.
MonoArray* CreateManagedObjectArray(const std::vector<Collider*>& objects, int classID)
{
    std::vector<Object*> elements(objects.begin(), objects.end());
    return NewWrapperArray(classID, elements.data(), elements.size());
}

// Returns null when a class, the layout or an allocation is missing. Contacts travel in one of two
// forms: as pending values with their count and the shared own collider, or as a finished array
// with a pending count of 0.
MonoObject* ConvertCollisionToManaged(const CollisionRecord& record)
{
    const CommonScriptingClasses* common = CommonClasses();
    if (common == nullptr || common->collision == nullptr || common->contactPoint == nullptr)
        return nullptr;
    const CollisionLayout* layout = LayoutOf(common->collision, common->contactPoint);
    if (layout == nullptr)
        return nullptr;

    // Side A receives the record with flipped clear, side B with it set.
    const bool sideB = record.flipped != 0;
    Collider* const other = sideB ? record.colliderA : record.colliderB;
    // Most receivers never read the contacts: the usual few between two
    // colliders stay values in the Collision until a script asks for them.
    Collider* const own = SharedOwnCollider(record, sideB, other);
    MonoArray* contacts = nullptr;
    // Zeroed so that unused slots hold no stack leftovers: two contacts fill slots 0 to 3 and
    // leave 4 to 7 at zero.
    ScriptingPendingContacts pending = {};
    if (own != nullptr)
    {
        for (size_t i = 0; i < record.points.size(); ++i)
        {
            pending.pointAndNormal[2 * i] = record.points[i].point;
            pending.pointAndNormal[2 * i + 1] = sideB ? -record.points[i].normal : record.points[i].normal;
        }
    }
    else if ((contacts = NewContactArray(record, sideB, *layout)) == nullptr)
        return nullptr;

    // The sign rule is the reverse of the normals': side B takes the velocity as recorded and side
    // A negated, so (0, -3, 0) reaches A as (0, 3, 0).
    const Vector3f relativeVelocity = sideB ? record.relativeVelocity : -record.relativeVelocity;
    const int32_t pendingCount = own != nullptr ? int32_t(record.points.size()) : 0;
    // The wrappers are made before the Collision, so no other managed allocation comes between
    // creating that object and filling it.
    MonoObject* body = ManagedWrapperOf(sideB ? record.bodyA : record.bodyB);
    MonoObject* collider = ManagedWrapperOf(other);
    MonoObject* ownCollider = ManagedWrapperOf(own);
    MonoObject* collision = mono_object_new_specific(layout->collisionTable);
    if (collision == nullptr)
        return nullptr;
    // Value fields hold no reference, so they need no barrier.
    memcpy(FieldAt(collision, layout->relativeVelocity), &relativeVelocity, sizeof(relativeVelocity));
    memcpy(FieldAt(collision, layout->pendingCount), &pendingCount, sizeof(pendingCount));
    memcpy(FieldAt(collision, layout->pendingContacts), &pending, sizeof(pending));
    mono_gc_wbarrier_set_field(collision, FieldAt(collision, layout->rigidbody), body);
    mono_gc_wbarrier_set_field(collision, FieldAt(collision, layout->collider), collider);
    // Just one of the two reference fields is written. The other stays null, because the runtime
    // hands out zeroed memory and no constructor is run here.
    if (contacts != nullptr)
        mono_gc_wbarrier_set_field(collision, FieldAt(collision, layout->contacts), reinterpret_cast<MonoObject*>(contacts));
    else
        mono_gc_wbarrier_set_field(collision, FieldAt(collision, layout->thisCollider), ownCollider);
    return collision;
}

void InstallCollisionArgumentMaker()
{
    MonoBehaviour::SetCollisionArgumentMaker(&MakeCollisionArgument);
}
