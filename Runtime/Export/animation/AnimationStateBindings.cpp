// The bindings of OrrexEngine.AnimationState that do more than forward (the
// forwards are rows of InternalCalls.tsv): the mixing transforms, which the
// state needs resolved after itself.
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/BindingConversions.h"

void OrrexEngine_AnimationState_AddMixingTransform(MonoObject* self, MonoObject* mix, MonoBoolean recursive)
{
    AnimationState& state = ResolveRecord<AnimationState>(self, "");
    Transform& transform = ResolveInstance<Transform>(mix);
    state.AddMixingTransform(&transform, recursive != 0);
}

void OrrexEngine_AnimationState_RemoveMixingTransform(MonoObject* self, MonoObject* mix)
{
    AnimationState& state = ResolveRecord<AnimationState>(self, "");
    Transform& transform = ResolveInstance<Transform>(mix);
    state.RemoveMixingTransform(&transform);
}
