/*
 * Turns a script class's name-to-method map into a table that can be indexed by slot.
 * BuildScriptMethodCache looks up the callback names and then the messages meant for scripts, and
 * passes each method it finds to a signature check chosen by slot or by the message's parameter
 * kind. A method that passes is stored; a rejected one leaves its slot null. The entry table is
 * filled last, from the finished method table. The message check relies on
 * GetClassIDOfManagedClass to relate a managed parameter type to a native class. The other public
 * functions read one method's signature or search a class and its bases.
 */
#include "Runtime/Mono/ScriptMethodCache.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/CompiledAssemblyImages.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cstring>

namespace
{
const int kCallbackSlotCount = kFirstMessageSlot;

// The position is the slot number, so the order has to follow ScriptMethodSlot. "Start" and "Main"
// stand twice, at 4 and 5 and again at 10 and 11, because the same method is judged by a different
// return rule in each place. Too many names fail to compile, but too few leave null pointers at
// the end, and Find would build a std::string from them.
const char* const kCallbackNames[kCallbackSlotCount] = {
    "Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject", "OnEnable", "OnDisable",
    "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate",
    "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead",
};

struct ExpectedParameter
{
    MonoClass* klass;
    // Named in the message even when the class is missing from the assemblies.
    const char* name;
};

// The file and line passed on are those of this function, so scriptInstanceID is what ties a
// message to its script. Without a manager the identifier is 0.
void LogScriptError(const std::string& message, int scriptInstanceID)
{
    MonoManager* manager = GetMonoManagerPtr();
    LogMessageString(message, 0, __FILE__, __LINE__, kScriptCompileErrorMode, scriptInstanceID,
                     manager != nullptr ? manager->GetInstanceID() : 0);
}

int ParameterCount(MonoMethod* method)
{
    return int(mono_signature_get_param_count(mono_method_signature(method)));
}

// A null iterator makes Mono begin at the first parameter. With no parameters the result is null,
// which is why CheckMessage settles a count of 0 before it asks for the type.
MonoType* FirstParameterType(MonoMethod* method)
{
    void* iterator = nullptr;
    return mono_signature_get_params(mono_method_signature(method), &iterator);
}

// Looks at this one class and not at its bases, so a class derived from the named one does not
// match.
bool IsEngineClassNamed(MonoClass* klass, const char* name)
{
    return strcmp(mono_class_get_namespace(klass), "OrrexEngine") == 0 && strcmp(mono_class_get_name(klass), name) == 0;
}

// Parameter i accepts System.Object or a class that expected class i derives
// from (interfaces count); a missing expected class accepts only System.Object.
bool CheckParameters(MonoMethod* method, const ExpectedParameter* expected, int count, int scriptInstanceID)
{
    const char* name = mono_method_get_name(method);
    // Must come before the loop, which reads one signature parameter and one expected entry per
    // pass and relies on both having count of them.
    if (ParameterCount(method) != count)
    {
        LogScriptError(FormatString("%sThe function must have exactly %i parameters.\n%s",
                                    FormatString("Script error: %s.\n", name).c_str(), count,
                                    "The function will be ignored."),
                       scriptInstanceID);
        return false;
    }
    MonoClass* objectClass = mono_get_object_class();
    void* iterator = nullptr;
    for (int i = 0; i < count; ++i)
    {
        // Each call moves the iterator on by one parameter, so it has to run exactly once per pass
        // to stay in step with expected[i].
        MonoClass* parameter = mono_class_from_mono_type(mono_signature_get_params(mono_method_signature(method), &iterator));
        const bool accepted = parameter == objectClass ||
                              (expected[i].klass != nullptr && mono_class_is_subclass_of(expected[i].klass, parameter, true));
        if (accepted)
            continue;
        // The first mismatch ends the check, but the message lists the whole expected signature,
        // for example "BitStream and NetworkMessageInfo".
        std::string message = FormatString("Script error: %s.\n", name) + "The function parameters have to be of type: ";
        for (int j = 0; j < count; ++j)
            message += std::string(j != 0 ? " and " : "") + expected[j].name;
        LogScriptError(message + ".\nThe function will be ignored.", scriptInstanceID);
        return false;
    }
    return true;
}

// Slots without a parameter list of their own: no parameters, and an
// enumerator only where a coroutine may start.
bool CheckParameterlessCallback(MonoMethod* method, int slot, MonoClass* enumeratorClass, int scriptInstanceID)
{
    const char* name = mono_method_get_name(method);
    if (ParameterCount(method) != 0)
    {
        LogScriptError(std::string("Script error: ") + name + "() can not take parameters.", scriptInstanceID);
        return false;
    }
    // The return class is compared exactly, so a method declared to return a class that implements
    // the enumerator interface is not a coroutine here. When the enumerator class is unknown,
    // nothing counts as a coroutine and every return type passes.
    const bool isCoroutine = enumeratorClass != nullptr && GetMethodReturnClass(method) == enumeratorClass;
    if (!isCoroutine || slot == kCoroutineStartSlot || slot == kCoroutineMainSlot)
        return true;
    // Slots 4 and 5 refuse a coroutine without a message because the same method is accepted in
    // slot 10 or 11. A "Start" that returns an enumerator leaves slot 4 null and fills slot 10,
    // while one returning void fills both. An "Update" that returns an enumerator is logged and
    // dropped.
    if (slot != kStartSlot && slot != kMainSlot)
        LogScriptError(std::string("Script error: ") + name + "() can not be a coroutine.", scriptInstanceID);
    return false;
}

// Slots whose callback receives arguments get their own expected list; the others fall to the
// parameterless check. A new callback with arguments needs a case here, or its methods are
// rejected for taking parameters.
bool CheckCallback(MonoMethod* method, int slot, const CommonScriptingClasses& common, int scriptInstanceID)
{
    switch (slot)
    {
        case kOnSerializeNetworkViewSlot:
        {
            const ExpectedParameter expected[] = {{common.bitStream, "BitStream"},
                                                  {common.networkMessageInfo, "NetworkMessageInfo"}};
            // The second parameter is optional. A method with one parameter is checked against
            // BitStream alone; with 0 or 3 the expected count is 2, so it fails and the message
            // asks for exactly 2.
            return CheckParameters(method, expected, ParameterCount(method) == 1 ? 1 : 2, scriptInstanceID);
        }
        case kOnNetworkInstantiateSlot:
        {
            const ExpectedParameter expected[] = {{common.networkMessageInfo, "NetworkMessageInfo"}};
            return CheckParameters(method, expected, 1, scriptInstanceID);
        }
        case kOnRenderImageSlot:
        {
            const ExpectedParameter expected[] = {{common.renderTexture, "RenderTexture"},
                                                  {common.renderTexture, "RenderTexture"}};
            return CheckParameters(method, expected, 2, scriptInstanceID);
        }
        case kOnAudioFilterReadSlot:
        {
            const ExpectedParameter expected[] = {{common.singleArray, "Single[]"}, {common.int32, "Int32"}};
            return CheckParameters(method, expected, 2, scriptInstanceID);
        }
        default:
            return CheckParameterlessCallback(method, slot, common.iEnumerator, scriptInstanceID);
    }
}

// Compares Mono's type codes with no conversion, so a long or an enum parameter does not match the
// int kind, nor a double the float kind.
bool ParameterMatchesValueKind(MonoType* parameterType, int kind)
{
    const int code = mono_type_get_type(parameterType);
    return (kind == kMessageParameterBool && code == MONO_TYPE_BOOLEAN) ||
           (kind == kMessageParameterInt && code == MONO_TYPE_I4) ||
           (kind == kMessageParameterFloat && code == MONO_TYPE_R4);
}

bool IsValueKind(int kind)
{
    return kind >= kMessageParameterInt && kind <= kMessageParameterControllerHit;
}

// Tries the ways a parameter can fit from the most specific to the plain value types, and the
// first that fits wins. The name test stands outside the block below because a message with kind
// -1 describes its parameter by name alone.
bool AcceptsMessageParameter(MonoType* parameterType, const MessageIdentifier& message, const CommonScriptingClasses& common)
{
    MonoClass* parameter = mono_class_from_mono_type(parameterType);
    const int kind = message.parameterClassID;
    if (message.scriptParameterName != nullptr && IsEngineClassNamed(parameter, message.scriptParameterName))
        return true;
    if (kind != -1)
    {
        if (parameter == mono_get_object_class())
            return true;
        if (kind == kMessageParameterCollision && common.collision != nullptr && parameter == common.collision)
            return true;
        // parameterClassID holds either a value kind or a native class ID, so value kinds are kept
        // away from the class registry, where their numbers would be read as classes.
        if (!IsValueKind(kind) && Object::GetClassTypeRecord(kind) != nullptr)
        {
            const int parameterClassID = GetClassIDOfManagedClass(parameter);
            // The message's class must derive from the parameter's class, not the other way round:
            // a handler may declare a base of what it is sent.
            if (parameterClassID != -1 && Object::IsDerivedFromClassID(kind, parameterClassID))
                return true;
        }
        if (kind == kMessageParameterControllerHit)
            return true;
    }
    return ParameterMatchesValueKind(parameterType, kind);
}

// Supplies the type for the error text. A missing name becomes an empty string because a
// std::string must not be built from a null pointer.
std::string ExpectedMessageTypeName(const MessageIdentifier& message)
{
    const int kind = message.parameterClassID;
    if (kind == kMessageParameterCollision)
        return "Collision";
    if (kind == -1)
        return message.scriptParameterName != nullptr ? message.scriptParameterName : "";
    if (IsValueKind(kind))
        return "";
    return Object::GetClassNameByID(kind);
}

// A handler may leave out the argument whatever the message carries, so a count of 0 passes before
// the parameter kind is looked at.
bool CheckMessage(MonoMethod* method, const MessageIdentifier& message, const CommonScriptingClasses& common,
                  int scriptInstanceID)
{
    const char* name = mono_method_get_name(method);
    const int count = ParameterCount(method);
    if (count > 1)
    {
        LogScriptError(std::string("Script error: ") + name +
                           "\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
                       scriptInstanceID);
        return false;
    }
    if (count == 0)
        return true;
    // Tested before AcceptsMessageParameter, so for these messages even a System.Object parameter
    // is refused.
    if (message.parameterClassID == kMessageParameterNone)
    {
        LogScriptError(std::string("Script error: ") + name +
                           "\nThe message may not have any parameters.\nThe message will be ignored.",
                       scriptInstanceID);
        return false;
    }
    if (AcceptsMessageParameter(FirstParameterType(method), message, common))
        return true;
    LogScriptError(std::string("Script error: ") + name + "\nThis message parameter has to be of type: " +
                       ExpectedMessageTypeName(message) + "\nThe message will be ignored.",
                   scriptInstanceID);
    return false;
}

MonoMethod* Find(const ScriptMethodMap& methods, const char* name)
{
    ScriptMethodMap::const_iterator found = methods.find(name);
    return found != methods.end() ? found->second : nullptr;
}

bool IsInstanceMethod(MonoMethod* method)
{
    return (mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) == 0;
}
} // namespace

// Reads the signature once so that a caller can choose its arguments from the result. An
// unreadable signature gives -1, which keeps it apart from a method that takes no parameters.
ScriptCallTarget MakeScriptCallTarget(MonoMethod* method)
{
    ScriptCallTarget target;
    target.method = method;
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr)
    {
        target.parameterCount = -1;
        return target;
    }
    target.parameterCount = int(mono_signature_get_param_count(signature));
    void* iterator = nullptr;
    if (target.parameterCount > 0)
        target.firstParameter = mono_signature_get_params(signature, &iterator);
    return target;
}

void* GetCompiledScriptEntry(MonoMethod* method)
{
    if (!UseCompiledScriptEntries() || method == nullptr)
        return nullptr;
    // Mono returns the address of the method's native code and compiles the method first if that
    // has not happened yet.
    return mono_compile_method(method);
}

void BuildScriptMethodCache(const ScriptMethodMap& methods, int scriptInstanceID, ScriptMethodTable& table,
                            ScriptEntryTable& entries)
{
    const MessageHandler& handler = GetMessageHandler();
    const size_t size = size_t(kFirstMessageSlot + handler.GetMessageCount());
    // Both tables are cleared to null at full size first, so earlier contents are dropped and a
    // slot that is skipped or rejected below stays null.
    table.assign(size, nullptr);
    entries.assign(size, nullptr);

    // Stands in when there is no manager, so that the checks can run without testing for one.
    static const CommonScriptingClasses kNoClasses = CommonScriptingClasses();
    MonoManager* manager = GetMonoManagerPtr();
    const CommonScriptingClasses& common = manager != nullptr ? manager->GetCommonClasses() : kNoClasses;

    for (int slot = 0; slot < kCallbackSlotCount; ++slot)
    {
        MonoMethod* method = Find(methods, kCallbackNames[slot]);
        if (method != nullptr && CheckCallback(method, slot, common, scriptInstanceID))
            table[slot] = method;
    }
    for (int id = 0; id < handler.GetMessageCount(); ++id)
    {
        const MessageIdentifier& message = handler.GetMessageIdentifier(id);
        // The slot is skipped, not closed up, so message 5 stays at slot 25 whichever messages go
        // to scripts.
        if ((message.options & MessageIdentifier::kSendToScripts) == 0)
            continue;
        MonoMethod* method = Find(methods, message.messageName);
        if (method != nullptr && CheckMessage(method, message, common, scriptInstanceID))
            table[kFirstMessageSlot + id] = method;
    }
    // Runs after both loops, so compiled entries are requested just for methods that passed their
    // check; a null slot gives a null entry.
    for (size_t slot = 0; slot < size; ++slot)
        entries[slot] = GetCompiledScriptEntry(table[slot]);
}

// Climbs until a name is registered. A script's own class is passed over for its namespace, and an
// engine class without a native counterpart gives way to its base.
int GetClassIDOfManagedClass(MonoClass* klass)
{
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        if (strcmp(mono_class_get_namespace(klass), "OrrexEngine") != 0)
            continue;
        const char* name = mono_class_get_name(klass);
        if (strcmp(name, "ScriptableObject") == 0)
            name = "MonoBehaviour";
        const int classID = Object::GetClassIDByName(name);
        if (classID != -1)
            return classID;
    }
    return -1;
}

// Within one class the first match in Mono's order wins, and a class is searched completely before
// its base.
MonoMethod* FindMethodBySuffix(MonoClass* klass, const char* suffix)
{
    const size_t suffixLength = strlen(suffix);
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            const char* name = mono_method_get_name(method);
            const size_t length = strlen(name);
            // The length test keeps the pointer from starting before the name. For
            // "System.Collections.IEnumerator.get_Current", 42 characters, and the suffix
            // "get_Current", 11, the comparison starts at offset 31.
            if (IsInstanceMethod(method) && length >= suffixLength && strcmp(name + length - suffixLength, suffix) == 0)
                return method;
        }
    }
    return nullptr;
}

// An overload with parameters is passed over and does not hide a parameterless method of the same
// name in a base.
MonoMethod* FindParameterlessMethod(MonoClass* klass, const char* name)
{
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            if (IsInstanceMethod(method) && strcmp(mono_method_get_name(method), name) == 0 && ParameterCount(method) == 0)
                return method;
        }
    }
    return nullptr;
}
