/*
 * Delivers one event to the scripts of a game object. Each script is looked up by function name,
 * its method's signature decides which event field becomes the argument, and the call goes through
 * the behaviour. Arguments are built anew for each script, because two scripts may declare the
 * same function with different parameters. When the argument is the event itself, the managed
 * object points at the caller's record only during the call and is detached right after it.
 */
#include "Runtime/Animation/AnimationEventFiring.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/ManagedAnimationEvent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ManagedExceptionLog.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
// The one argument the method's signature asks for. False for a signature
// an event cannot call. A managed AnimationEvent argument is lent the
// record, with the firing state, for the length of the call (*lent).
bool MakeArgument(MonoMethod* method, AnimationEvent& event, AnimationState& state, MonoObject** argument, bool* lent)
{
    *argument = nullptr;
    *lent = false;
    MonoMethodSignature* signature = mono_method_signature(method);
    // A method without a readable signature is treated like one without parameters and is called
    // with no argument.
    const uint32_t count = signature != nullptr ? mono_signature_get_param_count(signature) : 0;
    if (count == 0)
        return true;
    if (count > 1)
        return false;
    // A null iterator starts the walk, so this one call yields the first and only parameter.
    void* iterator = nullptr;
    MonoType* type = mono_signature_get_params(signature, &iterator);
    MonoClass* klass = mono_class_from_mono_type(type);
    MonoDomain* domain = mono_domain_get();
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_I4:
    {
        int32_t value = event.intParameter;
        *argument = mono_value_box(domain, mono_get_int32_class(), &value);
        return true;
    }
    case MONO_TYPE_R4:
    {
        float value = event.floatParameter;
        *argument = mono_value_box(domain, mono_get_single_class(), &value);
        return true;
    }
    case MONO_TYPE_STRING:
        *argument = reinterpret_cast<MonoObject*>(NewManagedString(event.data.c_str()));
        return true;
    case MONO_TYPE_VALUETYPE:
    {
        // Enums arrive as value types too. They are boxed with their own class from the event's
        // integer, while other structs are refused.
        if (!mono_class_is_enum(klass))
            return false;
        int32_t value = event.intParameter;
        *argument = mono_value_box(domain, klass, &value);
        return true;
    }
    case MONO_TYPE_CLASS:
    {
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr)
            return false;
        MonoClass* eventClass = manager->GetCommonClasses().animationEvent;
        // Tested before the general object case and by exact class, as this is the only parameter
        // type that receives the whole event.
        if (eventClass != nullptr && klass == eventClass)
        {
            *argument = NewManagedAnimationEvent(&event, kEventLentByEngine);
            if (*argument == nullptr)
                return false;
            // Set only once the wrapper exists, so a failed allocation leaves the event without a
            // state that nobody would clear.
            event.state = &state;
            *lent = true;
            return true;
        }
        MonoClass* objectClass = manager->GetCommonClasses().object;
        if (objectClass == nullptr || !mono_class_is_subclass_of(klass, objectClass, false))
            return false;
        *argument = GetOrCreateManagedWrapper(event.objectReferenceParameter);
        return true;
    }
    default:
        return false;
    }
}
} // namespace

// True means only that the game object was active at the start. It is returned as well when no
// script has the function or when every candidate was refused for its signature.
bool FireAnimationEventOnScripts(AnimationEvent& event, AnimationState& state, Animation& animation)
{
    Orrex::GameObject* gameObject = animation.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    // A handler may add or remove components: the count is read each pass.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        if (gameObject->GetComponentClassIDAtIndex(i) != ClassID::MonoBehaviour)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject->GetComponentAtIndex(i));
        // A behaviour without a managed instance has nothing to call the method on.
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        MonoMethod* method = behaviour->FindMethod(event.functionName.c_str());
        if (method == nullptr)
            continue;
        MonoObject* argument = nullptr;
        bool lent = false;
        if (!MakeArgument(method, event, state, &argument, &lent))
        {
            ErrorStringWithInstanceID(
                FormatString("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                             "parameters and the parameter can only be: string, float, int, enum, Object and "
                             "AnimationEvent.",
                             event.functionName.c_str(), GetScriptClassNameOfBehaviour(*behaviour).c_str()),
                behaviour->GetInstanceID());
            // A bad signature costs only this script its call; the remaining components still get
            // the event.
            continue;
        }
        behaviour->InvokeMethodOrCoroutine(method, argument);
        // A handler that kept its event reaches nothing through it.
        if (lent)
        {
            // The next script may take a plain argument, so the state must not linger in the
            // shared event after this call.
            event.state = nullptr;
            SetManagedEventRecord(argument, nullptr);
        }
    }
    return true;
}
