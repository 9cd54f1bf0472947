// The bone list of OrrexEngine.SkinnedMeshRenderer: stored as the instance
// IDs the wrappers carry, read back as the transforms that still exist.
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <vector>

MonoArray* OrrexEngine_SkinnedMeshRenderer_get_bones(MonoObject* self)
{
    const std::vector<PPtr<Transform>>& bones = ResolveInstance<SkinnedMeshRenderer>(self).GetBones();
    std::vector<Object*> transforms(bones.size());
    for (size_t i = 0; i < bones.size(); ++i)
        transforms[i] = static_cast<Transform*>(bones[i]);
    return NewWrapperArray(ClassID::Transform, transforms.data(), transforms.size());
}

// A null element stores 0, a null array no bones; nothing is resolved.
void OrrexEngine_SkinnedMeshRenderer_set_bones(MonoObject* self, MonoArray* value)
{
    SkinnedMeshRenderer& renderer = ResolveInstance<SkinnedMeshRenderer>(self);
    std::vector<PPtr<Transform>> bones(GetMonoArrayLengthSafe(value));
    for (size_t i = 0; i < bones.size(); ++i)
    {
        MonoObject* bone = mono_array_get(value, MonoObject*, i);
        bones[i] = PPtr<Transform>(bone != nullptr ? GetInstanceIDOfWrapper(bone) : 0);
    }
    renderer.SetBones(bones);
}
