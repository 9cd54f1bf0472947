// Bindings of OrrexEngine.AnimationCurve that do more than forward (the
// forwards are rows of InternalCalls.tsv): the native curve behind each
// managed curve, whose address is the managed object's first field, and
// the key calls that copy keys or check an index first.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/AnimationCurves/AnimationCurve.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

static_assert(sizeof(Keyframe) == 16, "a managed Keyframe is four floats");

namespace
{
// A curve made without its constructor, or finalised already, has no native
// curve to read.
AnimationCurve& CurveOf(MonoObject* self)
{
    return ResolveRecord<AnimationCurve>(self, "(null)");
}

// The key index rule: outside [0, count) raises before anything changes.
void CheckKeyIndex(const AnimationCurve& curve, int index)
{
    if (index < 0 || index >= curve.GetKeyCount())
        RaiseIndexOutOfRangeException("%s", "");
}

void SetKeysFromArray(AnimationCurve& curve, MonoArray* keys)
{
    const size_t count = GetMonoArrayLengthSafe(keys);
    const Keyframe* first =
        count != 0 ? reinterpret_cast<const Keyframe*>(mono_array_addr_with_size(keys, sizeof(Keyframe), 0)) : nullptr;
    curve.SetKeys(first, int(count));
}
} // namespace

// A new curve without keys (both modes clamp), then a sorted copy of keys when given.
void OrrexEngine_AnimationCurve_Init(MonoObject* self, MonoArray* keys)
{
    AnimationCurve* curve = ORREX_NEW(AnimationCurve, kMemAnimation)();
    SetRecordPtrOfWrapper(self, curve);
    if (GetMonoArrayLengthSafe(keys) != 0)
        SetKeysFromArray(*curve, keys);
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

// A null array leaves no keys.
void OrrexEngine_AnimationCurve_SetKeys(MonoObject* self, MonoArray* keys)
{
    SetKeysFromArray(CurveOf(self), keys);
}

MonoArray* OrrexEngine_AnimationCurve_GetKeys(MonoObject* self)
{
    const AnimationCurve& curve = CurveOf(self);
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* keyClass = manager != nullptr ? manager->GetCommonClasses().keyframe : nullptr;
    if (keyClass == nullptr)
        return nullptr;
    return NewValueArray(keyClass, curve.GetKeys().data(), size_t(curve.GetKeyCount()), sizeof(Keyframe));
}

Keyframe OrrexEngine_AnimationCurve_GetKey_Internal(MonoObject* self, int index)
{
    const AnimationCurve& curve = CurveOf(self);
    CheckKeyIndex(curve, index);
    return curve.GetKey(index);
}

int OrrexEngine_AnimationCurve_INTERNAL_CALL_MoveKey(MonoObject* self, int index, Keyframe* key)
{
    AnimationCurve& curve = CurveOf(self);
    CheckKeyIndex(curve, index);
    return curve.MoveKey(index, *key);
}

void OrrexEngine_AnimationCurve_RemoveKey(MonoObject* self, int index)
{
    AnimationCurve& curve = CurveOf(self);
    CheckKeyIndex(curve, index);
    curve.RemoveKeys(index, index + 1);
}

void OrrexEngine_AnimationCurve_SmoothTangents(MonoObject* self, int index, float weight)
{
    AnimationCurve& curve = CurveOf(self);
    CheckKeyIndex(curve, index);
    curve.SmoothTangent(index, weight);
}
