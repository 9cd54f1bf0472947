// Bindings of OrrexEngine.AnimationEvent that do more than forward (the
// getters are rows of InternalCalls.tsv): the record a script's event owns,
// and the setters, which refuse an event the engine lent to a handler
// before they look for its record.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/ManagedAnimationEvent.h"
#include "Runtime/Export/animation/AnimationStateWrapper.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedStrings.h"

namespace
{
const char* const kOutOfScope = "Animation Event is out of scope";

// The record a setter may change: the flag first, then the record.
AnimationEvent& WritableEvent(MonoObject* self)
{
    if (GetManagedEventSource(self) != kEventMadeByScript)
        RaiseOrrexException("AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data");
    return ResolveRecord<AnimationEvent>(self, kOutOfScope);
}
} // namespace

// Both strings empty, every number and reference 0.
void OrrexEngine_AnimationEvent__ctor(MonoObject* self)
{
    SetManagedEventRecord(self, ORREX_NEW(AnimationEvent, kMemAnimation)());
    SetManagedEventSource(self, kEventMadeByScript);
}

// Called by the finaliser of an event that owns its record only.
void OrrexEngine_AnimationEvent_Destroy(MonoObject* self)
{
    AnimationEvent* record = GetManagedEventRecord(self);
    if (record == nullptr)
        return;
    SetManagedEventRecord(self, nullptr);
    ORREX_DELETE(record, kMemAnimation);
}

void OrrexEngine_AnimationEvent_set_time(MonoObject* self, float value)
{
    WritableEvent(self).time = value;
}

void OrrexEngine_AnimationEvent_set_functionName(MonoObject* self, MonoString* value)
{
    AnimationEvent& event = WritableEvent(self);
    ManagedStringToStdString(value, event.functionName);
}

void OrrexEngine_AnimationEvent_set_stringParameter(MonoObject* self, MonoString* value)
{
    AnimationEvent& event = WritableEvent(self);
    ManagedStringToStdString(value, event.data);
}

void OrrexEngine_AnimationEvent_set_data(MonoObject* self, MonoString* value)
{
    AnimationEvent& event = WritableEvent(self);
    ManagedStringToStdString(value, event.data);
}

void OrrexEngine_AnimationEvent_set_floatParameter(MonoObject* self, float value)
{
    WritableEvent(self).floatParameter = value;
}

void OrrexEngine_AnimationEvent_set_intParameter(MonoObject* self, int value)
{
    WritableEvent(self).intParameter = value;
}

void OrrexEngine_AnimationEvent_set_messageOptions(MonoObject* self, int value)
{
    WritableEvent(self).messageOptions = value;
}

// A null or destroyed object stores none.
void OrrexEngine_AnimationEvent_set_objectReferenceParameter(MonoObject* self, MonoObject* value)
{
    AnimationEvent& event = WritableEvent(self);
    Object* object = NativeObjectOfWrapper(value);
    event.objectReferenceParameter = PPtr<Object>(object != nullptr ? object->GetInstanceID() : 0);
}

MonoObject* OrrexEngine_AnimationEvent_get_animationState(MonoObject* self)
{
    return AnimationStateResult(ResolveRecord<AnimationEvent>(self, kOutOfScope).state);
}
