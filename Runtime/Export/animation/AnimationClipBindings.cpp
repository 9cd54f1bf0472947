// The bindings of OrrexEngine.AnimationClip that do more than forward (the
// forwards are rows of InternalCalls.tsv): a clip made by a script, curves
// set by type and property name, and events copied in.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/AnimationCurves/AnimationCurve.h"
#include "Runtime/Animation/ManagedAnimationEvent.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptMethodCache.h"
#include "Runtime/Core/Utilities/LogAssert.h"

// A new clip bound to the managed object under construction, set up as one
// made from code.
void OrrexEngine_AnimationClip__ctor(MonoObject* self)
{
    Object* made = Object::CreateByClassID(ClassID::AnimationClip, 0, kMemAnimation, kCreateObjectDefault);
    if (made == nullptr)
        return;
    made->Reset();
    AttachManagedWrapper(self, made);
    made->PostLoad(4);
}

// The type names the component class: a script class needs its script
// asset, without which the clip is left alone. A null curve removes the curve.
void OrrexEngine_AnimationClip_SetCurve(MonoObject* self, MonoString* relativePath, MonoReflectionType* type,
                                        MonoString* propertyName, MonoObject* curve)
{
    if (type == nullptr)
        RaiseNullException("(null)");
    MonoClass* klass = BindingManagedClassOfType(type);
    const int classID = GetClassIDOfManagedClass(klass);
    PPtr<MonoScript> script;
    if (classID == ClassID::MonoBehaviour)
    {
        MonoManager* manager = GetMonoManagerPtr();
        MonoScript* found = manager != nullptr ? manager->FindScriptForClass(klass) : nullptr;
        if (found == nullptr)
        {
            ErrorString("The script class couldn't be found");
            return;
        }
        script = found;
    }
    AnimationClip& clip = ResolveInstance<AnimationClip>(self);
    const AnimationCurve* native = curve != nullptr ? &ResolveRecord<AnimationCurve>(curve, "(null)") : nullptr;
    clip.SetCurve(ManagedStringToUtf8(relativePath), classID, script, ManagedStringToUtf8(propertyName), native);
}

// The clip keeps a copy, which no firing state has touched.
void OrrexEngine_AnimationClip_AddEvent(MonoObject* self, MonoObject* evt)
{
    AnimationClip& clip = ResolveInstance<AnimationClip>(self);
    if (evt == nullptr)
        RaiseNullException("(null)");
    AnimationEvent* record = GetManagedEventRecord(evt);
    if (record == nullptr)
        RaiseNullException("Animation Event is out of scope");
    AnimationEvent copy = *record;
    copy.state = nullptr;
    clip.AddEvent(copy);
}
