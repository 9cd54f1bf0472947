// The bindings of OrrexEngine.Animation that do more than forward (the
// forwards are rows of InternalCalls.tsv): the calls answering states, and
// the clip calls, which need the clip as well as the animation.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Export/animation/AnimationStateWrapper.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedStrings.h"

MonoObject* OrrexEngine_Animation_CrossFadeQueued(MonoObject* self, MonoString* animation, float fadeLength, int queue,
                                                  int mode)
{
    Animation& component = ResolveInstance<Animation>(self);
    return AnimationStateResult(component.CrossFadeQueued(ManagedStringToUtf8(animation), fadeLength, queue, mode));
}

MonoObject* OrrexEngine_Animation_PlayQueued(MonoObject* self, MonoString* animation, int queue, int mode)
{
    Animation& component = ResolveInstance<Animation>(self);
    return AnimationStateResult(component.PlayQueued(ManagedStringToUtf8(animation), queue, mode));
}

// The animation first, then the clip: each missing one raises for itself.
void OrrexEngine_Animation_AddClip(MonoObject* self, MonoObject* clip, MonoString* newName, int firstFrame,
                                   int lastFrame, MonoBoolean addLoopFrame)
{
    Animation& component = ResolveInstance<Animation>(self);
    AnimationClip& added = ResolveInstance<AnimationClip>(clip);
    component.AddClip(&added, ManagedStringToUtf8(newName), firstFrame, lastFrame, addLoopFrame != 0);
}

void OrrexEngine_Animation_RemoveClip(MonoObject* self, MonoObject* clip)
{
    Animation& component = ResolveInstance<Animation>(self);
    AnimationClip& removed = ResolveInstance<AnimationClip>(clip);
    component.RemoveClip(&removed);
}

MonoObject* OrrexEngine_Animation_GetStateAtIndex(MonoObject* self, int index)
{
    Animation& component = ResolveInstance<Animation>(self);
    if (index < 0 || index >= component.GetStateCount())
        RaiseOrrexException("Animation State out of bounds!");
    return AnimationStateResult(component.GetStateAtIndex(index));
}

MonoObject* OrrexEngine_Animation_GetState(MonoObject* self, MonoString* name)
{
    Animation& component = ResolveInstance<Animation>(self);
    return AnimationStateResult(component.GetState(ManagedStringToUtf8(name)));
}
