// The bindings of OrrexEngine.Transform that do more than forward (the
// forwards are rows of InternalCalls.tsv): LookAt, the child index check and
// detaching the children.
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/BindingConversions.h"

#include <cmath>

namespace
{
// A look direction shorter than this leaves the rotation as it is.
const float kLookAtMinimumLength = 0.00001f;

Transform& ResolveTransform(MonoObject* self)
{
    return ResolveInstance<Transform>(self);
}
} // namespace

// When no rotation has worldUp as its up (the direction is zero or parallel
// to it), the shortest turn of the z axis onto the direction stands in.
void OrrexEngine_Transform_INTERNAL_CALL_LookAt(MonoObject* self, Vector3f* worldPosition, Vector3f* worldUp)
{
    Vector3f forward = *worldPosition - ResolveTransform(self).GetPosition();
    Quaternionf rotation = Quaternionf::identity;
    if (!LookRotation(forward, *worldUp, &rotation))
    {
        const float length = Magnitude(forward);
        if (!(length > kLookAtMinimumLength))
            return;
        Matrix3x3f matrix;
        FromToRotationMatrix(Vector3f(0.0f, 0.0f, 1.0f), forward / length, matrix);
        MatrixToQuaternion(matrix, rotation);
    }
    ResolveTransform(self).SetRotationSafe(rotation);
}

MonoObject* OrrexEngine_Transform_GetChild(MonoObject* self, int index)
{
    Transform& transform = ResolveTransform(self);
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
    vector_labeled<int, kMemDefaultTemp> children;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(i))
            children.push_back(child->GetInstanceID());
    for (int childID : children)
        if (Transform* child = DynamicObjectCast<Transform>(FindLiveObjectByInstanceID(childID)))
            if (child->GetParent() == &transform)
                child->SetParent(nullptr, Transform::kWorldPositionStays);
}
