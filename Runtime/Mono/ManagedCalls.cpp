/*
 * Finds managed methods by name and invokes them, keeping managed exceptions out of native code.
 * Static calls by name end in CallStaticMonoMethod, which logs what InvokeStaticMethodChecked
 * hands back; instance calls search the class chain and go on to CallMethodWithArgument. That
 * method passes the argument directly when MatchManagedArgument accepts it, and otherwise gives
 * the method's name and the argument to a managed helper. A null result does not tell a failure
 * from a method that returned null or nothing.
 */
#include "Runtime/Mono/ManagedCalls.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/ManagedExceptionLog.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstring>

MonoObject* InvokeStaticMethodChecked(MonoMethod* method, void** arguments, MonoObject** exception)
{
    *exception = nullptr;
    // The exception stays null here too, so the caller sees the same outcome as for a method that
    // returned null.
    if (method == nullptr)
        return nullptr;
    return mono_runtime_invoke(method, nullptr, arguments, exception);
}

MonoObject* CallStaticMonoMethod(MonoMethod* method, void** arguments)
{
    MonoObject* exception = nullptr;
    MonoObject* result = InvokeStaticMethodChecked(method, arguments, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, 0, "");
        return nullptr;
    }
    return result;
}

MonoObject* CallStaticMethodByName(const char* className, const char* methodName, void** arguments)
{
    MonoManager* manager = GetMonoManagerPtr();
    // Without a manager the method counts as not found and takes the same error path.
    MonoMethod* method = manager ? manager->FindMethodInEngineNamespaces(className, methodName) : nullptr;
    if (method == nullptr)
    {
        ErrorString(FormatString("Couldn't call method %s because the method %s couldn't be found.", methodName, methodName));
        return nullptr;
    }
    return CallStaticMonoMethod(method, arguments);
}

MonoObject* CallStaticMethodOfClass(MonoClass* klass, const char* methodName, void** arguments)
{
    // -1 accepts any parameter count, so the arguments must fit whichever overload the runtime
    // finds first.
    MonoMethod* method = klass ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (method == nullptr)
    {
        ErrorString(FormatString("Couldn't call method %s in class %s because it wasn't found.", methodName,
                                 klass ? mono_class_get_name(klass) : ""));
        return nullptr;
    }
    return CallStaticMonoMethod(method, arguments);
}

MonoMethod* FindMethodInClassHierarchy(MonoClass* klass, const char* methodName, bool instanceOnly)
{
    // Goes from the most derived class upwards, so an override is found before the method it
    // overrides. Parameters are not compared: among overloads in one class, the first the runtime
    // lists wins.
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            if (strcmp(mono_method_get_name(method), methodName) != 0)
                continue;
            // A static method of the same name does not end the search; an instance method further
            // up can still be found.
            if (instanceOnly && (mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0)
                continue;
            return method;
        }
    }
    return nullptr;
}

MonoObject* CallInstanceMethodByName(MonoObject* instance, const char* methodName, MonoObject* argument, Object* context)
{
    int contextID = context ? context->GetInstanceID() : 0;
    if (instance == nullptr)
    {
        ErrorStringWithInstanceID(FormatString("Failed to call function %s because the instance was null", methodName), contextID);
        return nullptr;
    }
    MonoClass* klass = mono_object_get_class(instance);
    MonoMethod* method = FindMethodInClassHierarchy(klass, methodName, true);
    // A failed search is passed on as a null method, which CallMethodWithArgument reports with the
    // context's ID.
    return GetMonoManager().CallMethodWithArgument(klass, instance, method, argument, context);
}

void* MatchManagedArgument(MonoObject* argument, MonoType* parameterType)
{
    MonoClass* argumentClass = mono_object_get_class(argument);
    const int code = mono_type_get_type(parameterType);
    // The primitive type codes from Boolean to R8 are contiguous, so one range check covers bool,
    // char, the sized integers and both floating-point types. The codes must be equal, with no
    // widening: a boxed int (8) for a float parameter (12) gives null.
    if (code >= MONO_TYPE_BOOLEAN && code <= MONO_TYPE_R8)
    {
        if (mono_type_get_type(mono_class_get_type(argumentClass)) == code)
            return mono_object_unbox(argument);
        return nullptr;
    }
    switch (code)
    {
        case MONO_TYPE_VALUETYPE:
            // The unboxed address points into the argument object itself, so that object has to
            // stay alive until the call is made.
            return argumentClass == mono_class_from_mono_type(parameterType) ? mono_object_unbox(argument) : nullptr;
        case MONO_TYPE_CLASS:
            // A class counts as a subclass of itself in this test, so an exact match passes as
            // well.
            return mono_class_is_subclass_of(argumentClass, mono_class_from_mono_type(parameterType), false) ? argument
                                                                                                               : nullptr;
        case MONO_TYPE_STRING:
            return argumentClass == mono_get_string_class() ? argument : nullptr;
        case MONO_TYPE_OBJECT:
            return argument;
        // Arrays, generic instances and native-sized integers have codes of their own and end up
        // here, even when the argument would fit.
        default:
            return nullptr;
    }
}

namespace
{
int InstanceIDOfManagedInstance(MonoObject* instance, MonoClass* engineObjectClass)
{
    // The layout check guards the read below: until the offsets are looked up they are -1, which
    // is no valid field position.
    if (instance == nullptr || engineObjectClass == nullptr || !HasManagedObjectLayout())
        return 0;
    // Other managed objects have no instance ID at that offset, so they must be turned away before
    // the read; they get 0, meaning none.
    if (!mono_class_is_subclass_of(mono_object_get_class(instance), engineObjectClass, false))
        return 0;
    return GetInstanceIDOfWrapper(instance);
}
} // namespace

MonoObject* MonoManager::CallMethodWithArgument(MonoClass* klass, MonoObject* instance, MonoMethod* method,
                                                MonoObject* argument, Object* context)
{
    const int contextID = context ? context->GetInstanceID() : 0;
    if (method == nullptr)
    {
        ErrorStringWithInstanceID("Failed to call function because it was null", contextID);
        return nullptr;
    }
    const char* methodName = mono_method_get_name(method);
    const bool isStatic = (mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0;
    if (!isStatic)
    {
        if (instance == nullptr)
        {
            ErrorStringWithInstanceID(FormatString("Failed to call function %s because the instance was null", methodName), contextID);
            return nullptr;
        }
        // For an instance method the klass passed in is ignored; the object's actual class
        // replaces it and is used in the mismatch message below.
        klass = mono_object_get_class(instance);
    }
    else
    {
        if (klass == nullptr)
        {
            ErrorStringWithInstanceID(FormatString("Failed to call function %s because the class was null", methodName), contextID);
            return nullptr;
        }
        // A static method takes no target. Clearing it also means that an exception logged below
        // carries instance ID 0.
        instance = nullptr;
    }

    MonoMethodSignature* signature = mono_method_signature(method);
    const uint32_t parameterCount = mono_signature_get_param_count(signature);
    MonoObject* exception = nullptr;
    MonoObject* result = nullptr;
    if (parameterCount == 0)
    {
        // An argument given to a method without parameters is dropped without a message, and the
        // call goes ahead.
        result = mono_runtime_invoke(method, instance, nullptr, &exception);
    }
    else if (parameterCount == 1 && argument != nullptr)
    {
        void* iterator = nullptr;
        MonoType* parameterType = mono_signature_get_params(signature, &iterator);
        // Null means only that the argument cannot be passed as it stands; the call is then tried
        // through a managed helper, not refused.
        void* matched = MatchManagedArgument(argument, parameterType);
        if (matched != nullptr)
        {
            void* arguments[1] = {matched};
            result = mono_runtime_invoke(method, instance, arguments, &exception);
        }
        else if (!isStatic)
        {
            MonoMethod* invokeMember = m_CommonClasses.invokeMember;
            if (invokeMember == nullptr)
                return nullptr;
            // The helper is static, so the object travels as its first argument. It receives the
            // method's name, not the MonoMethod found above.
            void* arguments[3] = {instance, NewManagedString(methodName), argument};
            result = mono_runtime_invoke(invokeMember, nullptr, arguments, &exception);
        }
        else
        {
            MonoMethod* invokeStatic = m_CommonClasses.invokeStatic;
            if (invokeStatic == nullptr)
                return nullptr;
            // With no object to pass, the class is handed over as its System.Type object, made for
            // the current domain.
            MonoReflectionType* type = mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
            void* arguments[3] = {type, NewManagedString(methodName), argument};
            result = mono_runtime_invoke(invokeStatic, nullptr, arguments, &exception);
        }
    }
    else
    {
        // Reached with two or more parameters, or with one parameter and a null argument. The
        // latter reads "with no parameters but the function requires 1", so null cannot be passed
        // on as an argument value.
        std::string message = FormatString("Failed to call function %s of class %s\n", methodName, mono_class_get_name(klass));
        if (argument != nullptr)
            message += FormatString("Calling function %s with 1 parameter but the function requires %d.", methodName, int(parameterCount));
        else
            message += FormatString("Calling function %s with no parameters but the function requires %d.", methodName, int(parameterCount));
        ErrorStringWithInstanceID(message, contextID);
        return nullptr;
    }

    if (exception != nullptr)
    {
        // Exceptions from the direct call and from the helpers meet here. The entry is tagged with
        // the target's own instance ID, not the context's, which serves the other messages.
        LogScriptingException(exception, InstanceIDOfManagedInstance(instance, m_CommonClasses.object), "");
        return nullptr;
    }
    return result;
}
