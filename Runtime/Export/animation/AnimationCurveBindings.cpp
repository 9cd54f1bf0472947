// Bindings of OrrexEngine.AnimationCurve: the native curve behind each
// managed curve, whose address is the managed object's first field.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/MonoIncludes.h"

static_assert(sizeof(Keyframe) == 16, "a managed Keyframe is four floats");

// A new curve without keys (both modes clamp), then a sorted copy of keys when given.
void OrrexEngine_AnimationCurve_Init(MonoObject* self, MonoArray* keys)
{
    AnimationCurve* curve = ORREX_NEW(AnimationCurve, kMemAnimation)();
    SetRecordPtrOfWrapper(self, curve);
    const size_t count = GetMonoArrayLengthSafe(keys);
    if (count != 0)
        curve->SetKeys(reinterpret_cast<const Keyframe*>(mono_array_addr_with_size(keys, sizeof(Keyframe), 0)),
                       int(count));
}

// Run by the finaliser; nothing once freed.
void OrrexEngine_AnimationCurve_Cleanup(MonoObject* self)
{
    AnimationCurve* curve = static_cast<AnimationCurve*>(GetRecordPtrOfWrapper(self));
    if (curve == nullptr)
        return;
    SetRecordPtrOfWrapper(self, nullptr);
    ORREX_DELETE(curve, kMemAnimation);
}
