// Bindings of OrrexEngine.Transform. Only LookAt computes anything here; the
// rest resolve the transform and forward to it. The INTERNAL_CALL_ forms are
// static with the transform first.
#include "Runtime/Export/BindingConversions.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/ManagedStrings.h"

#include <cmath>

namespace
{
// A look direction shorter than this leaves the rotation as it is.
const float kLookAtMinimumLength = 0.00001f;

// Raises when the managed object has no native transform behind it, so callers get a reference and
// need no null check of their own.
Transform& ResolveTransform(MonoObject* self)
{
    return ResolveInstance<Transform>(self);
}
} // namespace

// The property getters with a value pointer write their result through it, and the setters read
// from it. A transform that fails to resolve raises before the assignment, which leaves the value
// as it was.
void OrrexEngine_Transform_INTERNAL_get_position(MonoObject* self, Vector3f* value)
{
    *value = ResolveTransform(self).GetPosition();
}

void OrrexEngine_Transform_INTERNAL_set_position(MonoObject* self, Vector3f* value)
{
    ResolveTransform(self).SetPosition(*value);
}

void OrrexEngine_Transform_INTERNAL_get_localPosition(MonoObject* self, Vector3f* value)
{
    *value = ResolveTransform(self).GetLocalPosition();
}

void OrrexEngine_Transform_INTERNAL_set_localPosition(MonoObject* self, Vector3f* value)
{
    ResolveTransform(self).SetLocalPosition(*value);
}

void OrrexEngine_Transform_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value)
{
    *value = ResolveTransform(self).GetRotation();
}

void OrrexEngine_Transform_INTERNAL_set_rotation(MonoObject* self, Quaternionf* value)
{
    // A script can pass any four floats, not just a unit quaternion, so the value goes through the
    // Safe setter, as the local rotation and LookAt do.
    ResolveTransform(self).SetRotationSafe(*value);
}

void OrrexEngine_Transform_INTERNAL_get_localRotation(MonoObject* self, Quaternionf* value)
{
    *value = ResolveTransform(self).GetLocalRotation();
}

void OrrexEngine_Transform_INTERNAL_set_localRotation(MonoObject* self, Quaternionf* value)
{
    ResolveTransform(self).SetLocalRotationSafe(*value);
}

void OrrexEngine_Transform_INTERNAL_get_localEulerAngles(MonoObject* self, Vector3f* value)
{
    *value = ResolveTransform(self).GetLocalEulerAngles();
}

void OrrexEngine_Transform_INTERNAL_set_localEulerAngles(MonoObject* self, Vector3f* value)
{
    ResolveTransform(self).SetLocalEulerAngles(*value);
}

void OrrexEngine_Transform_INTERNAL_get_localScale(MonoObject* self, Vector3f* value)
{
    *value = ResolveTransform(self).GetLocalScale();
}

void OrrexEngine_Transform_INTERNAL_set_localScale(MonoObject* self, Vector3f* value)
{
    ResolveTransform(self).SetLocalScale(*value);
}

// Has no setter here: a rotated child under an unevenly scaled parent can be sheared, which three
// scale numbers cannot express.
void OrrexEngine_Transform_INTERNAL_get_lossyScale(MonoObject* self, Vector3f* value)
{
    *value = ResolveTransform(self).GetWorldScaleLossy();
}

void OrrexEngine_Transform_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = ResolveTransform(self).GetLocalToWorldMatrix();
}

void OrrexEngine_Transform_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = ResolveTransform(self).GetWorldToLocalMatrix();
}

Vector3f OrrexEngine_Transform_INTERNAL_CALL_TransformPoint(MonoObject* self, Vector3f* point)
{
    return ResolveTransform(self).TransformPoint(*point);
}

Vector3f OrrexEngine_Transform_INTERNAL_CALL_InverseTransformPoint(MonoObject* self, Vector3f* point)
{
    return ResolveTransform(self).InverseTransformPoint(*point);
}

Vector3f OrrexEngine_Transform_INTERNAL_CALL_TransformDirection(MonoObject* self, Vector3f* direction)
{
    return ResolveTransform(self).TransformDirection(*direction);
}

Vector3f OrrexEngine_Transform_INTERNAL_CALL_InverseTransformDirection(MonoObject* self, Vector3f* direction)
{
    return ResolveTransform(self).InverseTransformDirection(*direction);
}

void OrrexEngine_Transform_INTERNAL_CALL_RotateAround(MonoObject* self, Vector3f* axis, float angle)
{
    ResolveTransform(self).RotateAround(*axis, angle);
}

void OrrexEngine_Transform_INTERNAL_CALL_RotateAroundLocal(MonoObject* self, Vector3f* axis, float angle)
{
    ResolveTransform(self).RotateAroundLocal(*axis, angle);
}

// When no rotation has worldUp as its up (the direction is zero or parallel
// to it), the shortest turn of the z axis onto the direction stands in.
void OrrexEngine_Transform_INTERNAL_CALL_LookAt(MonoObject* self, Vector3f* worldPosition, Vector3f* worldUp)
{
    // World-space offset to the target, not normalised: from (1, 0, 0) to (1, 0, 5) it is (0, 0,
    // 5).
    Vector3f forward = *worldPosition - ResolveTransform(self).GetPosition();
    Quaternionf rotation = Quaternionf::identity;
    // On success the rotation is already filled in and the block is skipped.
    if (!LookRotation(forward, *worldUp, &rotation))
    {
        const float length = Magnitude(forward);
        // Written as a negated greater-than so that a NaN length returns too. It also keeps a zero
        // length away from the division below.
        if (!(length > kLookAtMinimumLength))
            return;
        Matrix3x3f matrix;
        // With forward (0, 5, 0) and up (0, 1, 0), the length is 5 and the unit direction (0, 1,
        // 0), so the z axis makes a quarter turn about x.
        FromToRotationMatrix(Vector3f(0.0f, 0.0f, 1.0f), forward / length, matrix);
        MatrixToQuaternion(matrix, rotation);
    }
    ResolveTransform(self).SetRotationSafe(rotation);
}

MonoObject* OrrexEngine_Transform_get_parent(MonoObject* self)
{
    return ManagedWrapperOf(ResolveTransform(self).GetParent());
}

// Null means no parent; a refused change leaves everything as it was.
void OrrexEngine_Transform_set_parent(MonoObject* self, MonoObject* parent)
{
    // Only the transform itself must exist. The parent goes through ConvertWrapper, which lets
    // null through, where ResolveInstance would raise.
    Transform& transform = ResolveTransform(self);
    transform.SetParent(ConvertWrapper<Transform>(parent), Transform::kWorldPositionStays);
}

MonoObject* OrrexEngine_Transform_get_root(MonoObject* self)
{
    // GetRoot gives a reference, so there is always a transform to wrap.
    return ManagedWrapperOf(&ResolveTransform(self).GetRoot());
}

int OrrexEngine_Transform_get_childCount(MonoObject* self)
{
    return ResolveTransform(self).GetChildrenCount();
}

// Same answer as the childCount property under a second entry point; keep the two alike.
int OrrexEngine_Transform_GetChildCount(MonoObject* self)
{
    return ResolveTransform(self).GetChildrenCount();
}

MonoObject* OrrexEngine_Transform_GetChild(MonoObject* self, int index)
{
    Transform& transform = ResolveTransform(self);
    // With three children the valid indexes are 0 to 2; with none, every index raises.
    if (index < 0 || index >= transform.GetChildrenCount())
        RaiseOrrexException("Transform child out of bounds");
    return ManagedWrapperOf(transform.GetChild(index));
}

// Walks a copy of the children once: a child SetParent refuses (its game
// object is being destroyed) stays, the others leave with their world pose.
// Detaching the first child until none is left would never end on a refusal.
void OrrexEngine_Transform_DetachChildren(MonoObject* self)
{
    Transform& transform = ResolveTransform(self);
    // Instance IDs rather than pointers, so a child destroyed while an earlier one is being
    // detached is looked up and skipped instead of being reached through a dangling pointer.
    vector_labeled<int, kMemDefaultTemp> children;
    // Collected in full before anything is detached, because each detached child shortens the list
    // and would shift the indexes.
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            children.push_back(child->GetInstanceID());
    // The parent is checked again because detaching one child may have moved another; one that now
    // sits elsewhere keeps its new parent.
    for (int childID : children)
        if (Transform* child = DynamicObjectCast<Transform>(FindLiveObjectByInstanceID(childID)))
            if (child->GetParent() == &transform)
                child->SetParent(nullptr, Transform::kWorldPositionStays);
}

MonoObject* OrrexEngine_Transform_Find(MonoObject* self, MonoString* name)
{
    Transform& transform = ResolveTransform(self);
    // The converted string is a temporary that lasts until the end of this statement, long enough
    // for the search; a pointer kept from it would dangle.
    return ManagedWrapperOf(Transform::FindByPath(transform, ManagedStringToUtf8(name).c_str()));
}

MonoBoolean OrrexEngine_Transform_IsChildOf(MonoObject* self, MonoObject* parent)
{
    // Both objects must exist: a null parent raises here rather than answering false, unlike in
    // set_parent. The transform is resolved first, so when both are missing it is the one that
    // raises.
    Transform& transform = ResolveTransform(self);
    return transform.IsChildOf(ResolveInstance<Transform>(parent));
}
