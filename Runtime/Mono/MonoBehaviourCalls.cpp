// MonoBehaviour's calls into its script: by slot, with one converted
// argument, by name, and the engine messages.
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ManagedCalls.h"
#include "Runtime/Mono/ManagedExceptionLog.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cmath>
#include <cstring>

namespace
{
// A primitive argument of another numeric type converted for the parameter:
// int <- float (truncated toward zero) or double, float <- int or double,
// double <- int or float. False for every other pair.
struct ConvertedPrimitive
{
    // The members share one address, so a pointer to the whole union serves as the pointer to
    // whichever value was written, and the caller need not know which.
    union
    {
        int32_t i4;
        float r4;
        double r8;
    };
};

// The number travels through a double, which holds each int32 and float exactly, so only the last
// cast can lose anything. The result is written to out just before returning true; on false out is
// left unset and must not be read.
bool ConvertPrimitive(MonoObject* argument, int parameterCode, ConvertedPrimitive& out)
{
    const int argumentCode = mono_type_get_type(mono_class_get_type(mono_object_get_class(argument)));
    // Equal codes need no conversion. The caller has already tried a direct match by the time it
    // gets here.
    if (argumentCode == parameterCode)
        return false;
    double number;
    switch (argumentCode)
    {
        case MONO_TYPE_I4:
            number = *static_cast<int32_t*>(mono_object_unbox(argument));
            break;
        case MONO_TYPE_R4:
            number = *static_cast<float*>(mono_object_unbox(argument));
            break;
        case MONO_TYPE_R8:
            number = *static_cast<double*>(mono_object_unbox(argument));
            break;
        default:
            return false;
    }
    switch (parameterCode)
    {
        case MONO_TYPE_I4:
            // Truncation drops the fraction on either side of zero: 2.9 becomes 2 and -2.9 becomes
            // -2.
            out.i4 = int32_t(std::trunc(number));
            return true;
        case MONO_TYPE_R4:
            // A float has 24 significant bits, so a large int is rounded here: 16777217 arrives as
            // 16777216.
            out.r4 = float(number);
            return true;
        case MONO_TYPE_R8:
            out.r8 = number;
            return true;
        default:
            return false;
    }
}

// The last resort for an argument that neither matches nor converts: a managed helper receives the
// method's name and the argument as an object. Without a manager or the helper it returns null and
// leaves the exception untouched, so the call is dropped silently.
MonoObject* InvokeMemberByReflection(MonoObject* instance, MonoMethod* method, MonoObject* argument, MonoObject** exception)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* invokeMember = manager != nullptr ? manager->GetCommonClasses().invokeMember : nullptr;
    if (invokeMember == nullptr)
        return nullptr;
    void* arguments[3] = {instance, NewManagedString(mono_method_get_name(method)), argument};
    return mono_runtime_invoke(invokeMember, nullptr, arguments, exception);
}

MonoObject* BoxValue(MonoClass* klass, void* value)
{
    // Boxing copies the value into a new managed object, so callers may pass the address of a
    // local. A null class gives a null argument, which the call then treats as no argument.
    return klass != nullptr ? mono_value_box(mono_domain_get(), klass, value) : nullptr;
}

// While this is null, collision messages carry no argument: a parameterless handler still runs,
// and one with a parameter is reported by InvokeMethodChecked instead of being called.
MonoBehaviour::CollisionArgumentMaker g_CollisionArgumentMaker = nullptr;

bool DeclaresParameter(MonoMethod* method)
{
    return mono_signature_get_param_count(mono_method_signature(method)) != 0;
}

// The class of the handler's parameter; null for a handler without one (a
// slot never holds a handler of more: the method cache refuses them).
MonoClass* ParameterClass(MonoMethod* method)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    if (mono_signature_get_param_count(signature) == 0)
        return nullptr;
    // A null iterator makes the runtime start at the first parameter.
    void* iterator = nullptr;
    return mono_class_from_mono_type(mono_signature_get_params(signature, &iterator));
}

// Whether the handler's parameter takes an argument of class given; logs the
// mismatch otherwise.
bool ParameterTakes(const MonoBehaviour& behaviour, MonoMethod* method, MonoClass* parameter, MonoClass* given)
{
    // The false leaves interfaces out of the test, so a base class of the argument is accepted but
    // an interface it implements is not.
    if (given == parameter || mono_class_is_subclass_of(given, parameter, false))
        return true;
    ErrorStringWithInstanceID(FormatString("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                           mono_method_get_name(method), mono_class_get_name(given),
                                           mono_class_get_name(parameter)),
                              behaviour.GetInstanceID());
    return false;
}

// False when the handler's parameter does not take the object argument (the
// mismatch logged); checked tells whether there was a parameter to check.
bool TakesObjectArgument(const MonoBehaviour& behaviour, MonoMethod* method, MonoObject* argument, bool& checked)
{
    // A null argument or a parameterless handler has nothing to compare and passes with checked
    // false. The message then takes the ordinary path, which drops a surplus argument and reports
    // a missing one.
    MonoClass* parameter = argument != nullptr ? ParameterClass(method) : nullptr;
    checked = parameter != nullptr;
    return parameter == nullptr || ParameterTakes(behaviour, method, parameter, mono_object_get_class(argument));
}

// The class an int message's number reaches the handler as: the engine type
// the message names for its parameter (a player, a reason code: an enum or a
// struct of that one number) when the handler declares it, else Int32.
MonoClass* IntMessageClass(MonoMethod* method, const MessageIdentifier& message)
{
    if (message.scriptParameterName != nullptr && DeclaresParameter(method))
    {
        void* iterator = nullptr;
        MonoClass* parameter =
            mono_class_from_mono_type(mono_signature_get_params(mono_method_signature(method), &iterator));
        uint32_t alignment = 0;
        // The size test matters because the number is boxed straight from an int32_t: a larger
        // struct, say of 8 bytes, would make the boxing read past it. Such a type falls through to
        // Int32.
        if (parameter != nullptr && mono_class_is_valuetype(parameter) &&
            mono_class_value_size(parameter, &alignment) == int(sizeof(int32_t)) &&
            strcmp(mono_class_get_namespace(parameter), "OrrexEngine") == 0 &&
            strcmp(mono_class_get_name(parameter), message.scriptParameterName) == 0)
            return parameter;
    }
    return mono_get_int32_class();
}
} // namespace

void MonoBehaviour::SetCollisionArgumentMaker(CollisionArgumentMaker maker)
{
    g_CollisionArgumentMaker = maker;
}

MonoMethod* MonoBehaviour::GetMethodInSlot(int slot) const
{
    // Negative slots are turned away before the cast to size_t. An empty slot also yields null, so
    // callers have a single test for "no such method".
    if (m_Methods == nullptr || GetInstance() == nullptr || slot < 0 || size_t(slot) >= m_Methods->size())
        return nullptr;
    return (*m_Methods)[slot];
}

void MonoBehaviour::InvokeWithoutArguments(MonoMethod* method)
{
    // Read before the call: the script may destroy this behaviour.
    const int instanceID = GetInstanceID();
    MonoObject* exception = nullptr;
    // With the exception pointer given, the runtime hands a managed exception back here instead of
    // letting it unwind through native frames.
    mono_runtime_invoke(method, GetInstance(), nullptr, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, instanceID, "");
}

void MonoBehaviour::CallMethodInSlot(int slot)
{
    // Unlike CallScriptMethodBySlot, this does not ask whether the game object is active.
    if (MonoMethod* method = GetMethodInSlot(slot))
        InvokeWithoutArguments(method);
}

void MonoBehaviour::CallScriptMethodBySlot(int slot)
{
    MonoMethod* method = GetMethodInSlot(slot);
    if (method != nullptr && IsGameObjectActive())
        InvokeWithoutArguments(method);
}

MonoObject* MonoBehaviour::InvokeMethodChecked(MonoMethod* method, MonoObject* argument, MonoObject** exception)
{
    *exception = nullptr;
    // A null method is turned away before a call target is made from it. The exception was cleared
    // first because this return never reaches the other overload, and callers test it either way.
    if (method == nullptr || GetInstance() == nullptr)
        return nullptr;
    return InvokeMethodChecked(MakeScriptCallTarget(method), argument, exception);
}

MonoObject* MonoBehaviour::InvokeMethodChecked(const ScriptCallTarget& target, MonoObject* argument,
                                               MonoObject** exception)
{
    *exception = nullptr;
    MonoMethod* method = target.method;
    MonoObject* instance = GetInstance();
    // An unreadable signature was reported by the runtime when it was read.
    if (method == nullptr || instance == nullptr || target.parameterCount < 0)
        return nullptr;
    const int parameterCount = target.parameterCount;
    // A parameterless method is called even when an argument was given; the argument is dropped
    // without a message.
    if (parameterCount == 0)
        return mono_runtime_invoke(method, instance, nullptr, exception);

    // Three attempts in order of directness: the argument as it is, then a numeric conversion,
    // then reflection. A boxed int 3 for a float parameter fails the first and reaches the script
    // as 3.0 by the second.
    if (parameterCount == 1 && argument != nullptr)
    {
        MonoType* parameterType = target.firstParameter;
        if (void* matched = MatchManagedArgument(argument, parameterType))
        {
            void* arguments[1] = {matched};
            return mono_runtime_invoke(method, instance, arguments, exception);
        }
        ConvertedPrimitive converted;
        if (ConvertPrimitive(argument, mono_type_get_type(parameterType), converted))
        {
            // The runtime takes a value-type argument as a pointer to its bytes, so converted has
            // to stay alive until the invoke returns.
            void* arguments[1] = {&converted};
            return mono_runtime_invoke(method, instance, arguments, exception);
        }
        return InvokeMemberByReflection(instance, method, argument, exception);
    }

    // Reached by a method of two or more parameters, with or without an argument, and by a method
    // of one parameter called with none. The method is not run, and the null result without an
    // exception makes FinishInvoke do nothing further.
    const char* name = mono_method_get_name(method);
    std::string message = FormatString("Failed to call function %s of class %s\n", name,
                                       GetScriptClassNameOfBehaviour(*this).c_str());
    if (argument != nullptr)
        message += FormatString("Calling function %s with 1 parameter but the function requires %d.", name, parameterCount);
    else
        message += FormatString("Calling function %s with no parameters but the function requires %d.", name,
                                parameterCount);
    ErrorStringWithInstanceID(message, GetInstanceID());
    return nullptr;
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutine(MonoMethod* method, MonoObject* argument)
{
    // Taken before the call because FinishInvoke needs it to log an exception, and to tell whether
    // the behaviour still exists, after the script has run.
    const int instanceID = GetInstanceID();
    MonoObject* exception = nullptr;
    MonoObject* result = InvokeMethodChecked(method, argument, &exception);
    return FinishInvoke(this, method, instanceID, result, exception);
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutine(const ScriptCallTarget& target, MonoObject* argument)
{
    const int instanceID = GetInstanceID();
    MonoObject* exception = nullptr;
    MonoObject* result = InvokeMethodChecked(target, argument, &exception);
    return FinishInvoke(this, target.method, instanceID, result, exception);
}

// The method must be non-null and take one reference parameter that accepts the argument's class,
// as the caller has established; nothing here verifies it. The object pointer is passed as it is,
// which would be wrong for a value-type parameter.
Coroutine* MonoBehaviour::InvokeHandlerWithCheckedArgument(MonoMethod* method, MonoObject* argument)
{
    MonoObject* instance = GetInstance();
    // Without an argument or an instance the checked path takes over, so a missing argument is
    // still reported.
    if (argument == nullptr || instance == nullptr)
        return InvokeMethodOrCoroutine(method, argument);
    const int instanceID = GetInstanceID();
    void* arguments[1] = {argument};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, instance, arguments, &exception);
    return FinishInvoke(this, method, instanceID, result, exception);
}

// The behaviour comes as a plain pointer that may dangle by now, so it is not dereferenced until
// Survived has confirmed it by its instance ID. The exception is logged by ID alone for the same
// reason.
Coroutine* MonoBehaviour::FinishInvoke(MonoBehaviour* behaviour, MonoMethod* method, int instanceID,
                                       MonoObject* result, MonoObject* exception)
{
    if (exception != nullptr)
    {
        LogScriptingException(exception, instanceID, "");
        return nullptr;
    }
    // The method may have destroyed the behaviour; a coroutine needs it alive.
    if (result == nullptr || !Survived(behaviour, instanceID))
        return nullptr;
    return behaviour->StartCoroutineIfEnumerator(method, result);
}

MonoMethod* MonoBehaviour::FindMethod(const char* name) const
{
    // The method map belongs to the script, not the instance, so it could still answer when no
    // instance exists to call on. Both are required, so a method found here has an object to run
    // on.
    if (GetInstance() == nullptr || m_MethodScript == nullptr)
        return nullptr;
    const ScriptMethodMap& methods = m_MethodScript->GetMethodMap();
    ScriptMethodMap::const_iterator found = methods.find(name);
    return found != methods.end() ? found->second : nullptr;
}

ScriptCallTarget MonoBehaviour::FindCallTarget(const char* name) const
{
    if (GetInstance() == nullptr || m_MethodScript == nullptr)
        return ScriptCallTarget();
    return m_MethodScript->FindCallTarget(name);
}

// Looks in the instance's own class instead of the script's method map, and for a parameterless
// method only. True means the method was found and invoked, even if it threw; the exception is
// logged.
bool MonoBehaviour::CallMethodByName(const char* name)
{
    MonoObject* instance = GetInstance();
    MonoMethod* method = instance != nullptr ? FindParameterlessMethod(mono_object_get_class(instance), name) : nullptr;
    if (method == nullptr)
        return false;
    InvokeWithoutArguments(method);
    return true;
}

// Turns a native message into a script call: the message's slot gives the handler, the payload
// becomes a managed argument, and the handler's result may start a coroutine. The receiver is cast
// without a check, so it must be a MonoBehaviour.
void MonoBehaviour::HandleNotifyMessage(Object* receiver, int messageID, const MessagePayload& payload)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    MonoMethod* method = behaviour.GetMethodInSlot(kFirstMessageSlot + messageID);
    if (method == nullptr)
        return;
    const MessageIdentifier& message = GetMessageHandler().GetMessageIdentifier(messageID);
    // A disabled behaviour still gets messages that do not carry this option.
    if (!behaviour.GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabled) != 0)
        return;

    MonoObject* argument = nullptr;
    // Set where the argument's class was checked against the parameter, so
    // the call need not match it again.
    bool checkedArgument = false;
    switch (payload.parameterClassID)
    {
        case kMessageParameterNone:
            break;
        case kMessageParameterInt:
        {
            int32_t value = payload.GetInt();
            argument = BoxValue(IntMessageClass(method, message), &value);
            break;
        }
        case kMessageParameterBool:
        {
            MonoBoolean value = payload.GetBool() ? 1 : 0;
            argument = BoxValue(mono_get_boolean_class(), &value);
            break;
        }
        case kMessageParameterFloat:
        {
            float value = payload.GetFloat();
            argument = BoxValue(mono_get_single_class(), &value);
            break;
        }
        case kMessageParameterCollision:
        {
            // Made only for a handler that takes it: parameterless handlers
            // cost no managed allocation.
            MonoClass* parameter = ParameterClass(method);
            if (parameter == nullptr || g_CollisionArgumentMaker == nullptr)
                break;
            MonoManager* manager = GetMonoManagerPtr();
            MonoClass* collision = manager != nullptr ? manager->GetCommonClasses().collision : nullptr;
            // Compared by class before the argument is made, so a mismatch is logged without
            // allocating the collision object.
            if (collision == nullptr || !ParameterTakes(behaviour, method, parameter, collision))
                return;
            argument = g_CollisionArgumentMaker(payload.GetPointer<const void>());
            checkedArgument = true;
            break;
        }
        case kMessageParameterControllerHit:
            // This payload already holds a managed object, so it needs no wrapper, only the class
            // check.
            argument = payload.GetPointer<MonoObject>();
            if (!TakesObjectArgument(behaviour, method, argument, checkedArgument))
                return;
            break;
        default:
            // Other parameter classes are taken to be engine objects, so the payload must hold an
            // Object pointer; the handler receives its managed wrapper.
            argument = GetOrCreateManagedWrapper(payload.GetPointer<Object>());
            if (!TakesObjectArgument(behaviour, method, argument, checkedArgument))
                return;
            break;
    }
    // Only object arguments compared with an actual parameter take the direct call. Numbers, bools
    // and absent arguments go through InvokeMethodChecked, where an int message can still reach a
    // float handler.
    if (checkedArgument)
        behaviour.InvokeHandlerWithCheckedArgument(method, argument);
    else
        behaviour.InvokeMethodOrCoroutine(method, argument);
}

bool MonoBehaviour::CanHandleNotifyMessage(Object* receiver, int messageID, const MessagePayload&)
{
    // Answers from the slot alone. A true result does not promise a call, since
    // HandleNotifyMessage may still skip a disabled behaviour or refuse a mismatched parameter.
    return static_cast<MonoBehaviour*>(receiver)->GetMethodInSlot(kFirstMessageSlot + messageID) != nullptr;
}
