// Bindings of OrrexEngine.GeometryUtility that do more than forward.
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/BindingRaise.h"

// The six planes go into the caller's array, which must hold them.
void OrrexEngine_GeometryUtility_INTERNAL_CALL_Internal_ExtractPlanes(MonoArray* planes, Matrix4x4f* worldToProjectionMatrix)
{
    if (planes == nullptr)
        RaiseNullException("(null)");
    if (ArrayLength(planes) < kPlaneFrustumNum)
        RaiseArgumentException("Planes array must have at least 6 elements");
    FrustumPlanesFromMatrix(*worldToProjectionMatrix, ArrayElements<Plane>(planes));
}
