// The cloth bindings that do more than forward (the forwards are rows of
// InternalCalls.tsv): the simulated vertices and normals as new arrays, and
// the skinned cloth's coefficients as flat copies both ways.
#include "Runtime/Dynamics/DeformableMesh.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
MonoArray* NewVector3Array(const Vector3f* elements, size_t count)
{
    return NewValueArray(GetMonoManager().GetCommonClasses().vector3, elements, count, sizeof(Vector3f));
}
} // namespace

// The kit's current count, torn vertices included.
MonoArray* OrrexEngine_Cloth_get_vertices(MonoObject* self)
{
    const Orrex::Cloth& cloth = ResolveInstance<Orrex::Cloth>(self);
    const size_t count = cloth.GetKitCloth() != nullptr ? cloth.GetKitVertexCount() : 0;
    return NewVector3Array(cloth.GetVertices().data(), count);
}

MonoArray* OrrexEngine_Cloth_get_normals(MonoObject* self)
{
    const Orrex::Cloth& cloth = ResolveInstance<Orrex::Cloth>(self);
    const size_t count = cloth.GetKitCloth() != nullptr ? cloth.GetNormalCount() : 0;
    return NewVector3Array(cloth.GetNormals(), count);
}

MonoArray* OrrexEngine_SkinnedCloth_get_coefficients(MonoObject* self)
{
    const std::vector<ClothConstrainCoefficients>& coefficients = ResolveInstance<SkinnedCloth>(self).GetCoefficients();
    MonoClass* klass = GetMonoManager().FindEngineClassByName("ClothSkinningCoefficient", false);
    return NewValueArray(klass, coefficients.data(), coefficients.size(), sizeof(ClothConstrainCoefficients));
}

// A null array counts as 0 coefficients; SetCoefficients logs a count other
// than the vertices'.
void OrrexEngine_SkinnedCloth_set_coefficients(MonoObject* self, MonoArray* value)
{
    const size_t count = GetMonoArrayLengthSafe(value);
    SkinnedCloth& cloth = ResolveInstance<SkinnedCloth>(self);
    const void* elements = GetMonoArrayElements(value, sizeof(ClothConstrainCoefficients));
    cloth.SetCoefficients(static_cast<const ClothConstrainCoefficients*>(elements), count);
}
