#include "PlatformDependent/iPhonePlayer/BoundServiceCalls.h"

#include "PlatformDependent/iPhonePlayer/ServiceCalls.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/StringOperations.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace
{
// One argument's storage: value types by address, references as they are.
struct Value
{
    union
    {
        int32_t int32;
        int64_t int64;
        float single;
        double number;
        MonoBoolean boolean;
    };
    void* reference = nullptr;
    bool byValue = true;
};

// The type's element kind, enums as their base type.
int KindOf(MonoType* type)
{
    int kind = mono_type_get_type(type);
    if (kind == MONO_TYPE_VALUETYPE)
    {
        MonoClass* klass = mono_class_from_mono_type(type);
        if (mono_class_is_enum(klass))
            kind = mono_type_get_type(mono_class_enum_basetype(klass));
    }
    return kind;
}

bool IsEngineObject(MonoType* type)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* engineObject = mono_class_from_name(manager->GetEngineImage(), "OrrexEngine", "Object");
    const int kind = mono_type_get_type(type);
    return (kind == MONO_TYPE_CLASS) && engineObject != nullptr &&
           mono_class_is_subclass_of(mono_class_from_mono_type(type), engineObject, false);
}

bool IsInteger(const ScriptedCallArgument& argument, double low, double high)
{
    return argument.kind == ScriptedCallArgument::kNumber && argument.integer && argument.number >= low &&
           argument.number <= high;
}

// The argument converted to the parameter's type; false with the reason
// when it does not fit.
bool Convert(const ScriptedCallArgument& argument, MonoType* type, const BoundCallObjects& objects, Value* value,
             std::string* wanted)
{
    if (mono_type_is_byref(type))
    {
        *wanted = "by reference, which a call line does not give";
        return false;
    }
    switch (KindOf(type))
    {
    case MONO_TYPE_BOOLEAN:
        value->boolean = argument.number != 0.0;
        *wanted = "0 or 1";
        return IsInteger(argument, 0.0, 1.0);
    case MONO_TYPE_I4:
        value->int32 = IsInteger(argument, double(INT_MIN), double(INT_MAX)) ? int32_t(argument.number) : 0;
        *wanted = "an integer (32 bits)";
        return IsInteger(argument, double(INT_MIN), double(INT_MAX));
    case MONO_TYPE_I8:
        *wanted = "an integer (64 bits)";
        if (!IsInteger(argument, -0x1p63, 0x1p63) || argument.number == 0x1p63)
            return false;
        value->int64 = int64_t(argument.number);
        return true;
    case MONO_TYPE_R4:
    case MONO_TYPE_R8:
        *wanted = "a number";
        if (argument.kind != ScriptedCallArgument::kNumber)
            return false;
        if (KindOf(type) == MONO_TYPE_R4)
            value->single = float(argument.number);
        else
            value->number = argument.number;
        return true;
    case MONO_TYPE_STRING:
        value->byValue = false;
        *wanted = "a text or null";
        if (argument.kind == ScriptedCallArgument::kText)
            value->reference = NewManagedString(argument.text.c_str());
        return argument.kind == ScriptedCallArgument::kText || argument.kind == ScriptedCallArgument::kNull;
    default:
        break;
    }
    if (IsEngineObject(type))
    {
        value->byValue = false;
        *wanted = "an object @N a call made, or null";
        if (argument.kind == ScriptedCallArgument::kNull)
            return true;
        Object* object = argument.kind == ScriptedCallArgument::kObject ? objects.argument(int(argument.number)) : nullptr;
        value->reference = object != nullptr ? GetOrCreateManagedWrapper(object) : nullptr;
        return value->reference != nullptr;
    }
    *wanted = FormatString("a %s, which a call line does not give", mono_type_get_name(type));
    return false;
}

bool IsPlainField(MonoType* type)
{
    switch (KindOf(type))
    {
    case MONO_TYPE_BOOLEAN:
    case MONO_TYPE_I4:
    case MONO_TYPE_U4:
    case MONO_TYPE_I8:
    case MONO_TYPE_R4:
    case MONO_TYPE_R8:
    case MONO_TYPE_STRING: return true;
    default: return false;
    }
}

// The element class of an array of structs whose fields are all plain
// values (numbers, bools, strings), such as WebCamDevice[]; null otherwise.
MonoClass* PlainRecordElement(MonoType* type)
{
    if (mono_type_get_type(type) != MONO_TYPE_SZARRAY)
        return nullptr;
    MonoClass* element = mono_class_get_element_class(mono_class_from_mono_type(type));
    if (!mono_class_is_valuetype(element) || mono_class_is_enum(element))
        return nullptr;
    void* iterator = nullptr;
    int fields = 0;
    while (MonoClassField* field = mono_class_get_fields(element, &iterator))
    {
        if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
            continue;
        if (!IsPlainField(mono_field_get_type(field)))
            return nullptr;
        ++fields;
    }
    return fields > 0 ? element : nullptr;
}

// What the result line shows; false for a result a line cannot show.
bool CanFormat(MonoType* type)
{
    if (KindOf(type) == MONO_TYPE_VOID || IsPlainField(type))
        return true;
    return IsEngineObject(type) || PlainRecordElement(type) != nullptr;
}

std::string FormatPlain(int kind, const void* value)
{
    switch (kind)
    {
    case MONO_TYPE_STRING:
    {
        MonoString* text = *static_cast<MonoString* const*>(value);
        return text != nullptr ? FormatCallText(ManagedStringToUtf8(text)) : "null";
    }
    case MONO_TYPE_BOOLEAN: return *static_cast<const MonoBoolean*>(value) != 0 ? "true" : "false";
    case MONO_TYPE_I4: return FormatString("%d", *static_cast<const int32_t*>(value));
    case MONO_TYPE_U4: return FormatString("%u", *static_cast<const uint32_t*>(value));
    case MONO_TYPE_I8: return FormatString("%lld", static_cast<long long>(*static_cast<const int64_t*>(value)));
    case MONO_TYPE_R4: return FormatString("%g", *static_cast<const float*>(value));
    default: return FormatString("%g", *static_cast<const double*>(value));
    }
}

// "[(field,field), (field,field)]": each element's fields in declaration order.
std::string FormatRecords(MonoClass* element, MonoArray* array)
{
    const int size = mono_class_value_size(element, nullptr);
    std::string text = "[";
    for (uintptr_t i = 0; i < mono_array_length(array); ++i)
    {
        const char* address = mono_array_addr_with_size(array, size, i);
        text += i == 0 ? "(" : ", (";
        void* iterator = nullptr;
        bool first = true;
        while (MonoClassField* field = mono_class_get_fields(element, &iterator))
        {
            if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
                continue;
            // Field offsets of a value type count the boxed object's header.
            const char* value = address + mono_field_get_offset(field) - sizeof(MonoObject);
            text += (first ? "" : ",") + FormatPlain(KindOf(mono_field_get_type(field)), value);
            first = false;
        }
        text += ")";
    }
    return text + "]";
}

std::string Format(MonoType* type, MonoObject* result, const BoundCallObjects& objects)
{
    const int kind = KindOf(type);
    if (kind == MONO_TYPE_VOID)
        return "";
    if (result == nullptr)
        return "null";
    if (kind == MONO_TYPE_STRING)
        return FormatCallText(ManagedStringToUtf8(reinterpret_cast<MonoString*>(result)));
    if (kind == MONO_TYPE_CLASS)
    {
        Object* object = NativeObjectOfWrapper(result);
        return object != nullptr ? objects.format(object) : "null";
    }
    if (MonoClass* element = PlainRecordElement(type))
        return FormatRecords(element, reinterpret_cast<MonoArray*>(result));
    return FormatPlain(kind, mono_object_unbox(result));
}

std::string DescribeException(MonoObject* exception)
{
    MonoClass* klass = mono_object_get_class(exception);
    MonoMethod* getMessage = mono_class_get_method_from_name(mono_get_exception_class(), "get_Message", 0);
    MonoObject* message = mono_runtime_invoke(mono_object_get_virtual_method(exception, getMessage), exception, nullptr, nullptr);
    return std::string(mono_class_get_name(klass)) + ": " + ManagedStringToUtf8(reinterpret_cast<MonoString*>(message));
}

// The internal call "OrrexEngine.CLASS::METHOD" with the line's arguments
// (one more for an instance's object), or null.
MonoMethod* FindInternalCall(const std::string& name, int argumentCount)
{
    const size_t colons = name.find("::");
    if (colons == std::string::npos)
        return nullptr;
    const std::string path = "OrrexEngine." + name.substr(0, colons);
    const size_t dot = path.rfind('.');
    MonoClass* klass = mono_class_from_name(GetMonoManagerPtr()->GetEngineImage(), path.substr(0, dot).c_str(),
                                            path.substr(dot + 1).c_str());
    if (klass == nullptr)
        return nullptr;
    const std::string methodName = name.substr(colons + 2);
    for (int parameters = argumentCount; parameters >= argumentCount - 1 && parameters >= 0; --parameters)
    {
        MonoMethod* method = mono_class_get_method_from_name(klass, methodName.c_str(), parameters);
        if (method == nullptr)
            continue;
        uint32_t implementation = 0;
        const uint32_t flags = mono_method_get_flags(method, &implementation);
        const bool isStatic = (flags & MONO_METHOD_ATTR_STATIC) != 0;
        if ((implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) != 0 &&
            parameters == (isStatic ? argumentCount : argumentCount - 1))
            return method;
    }
    return nullptr;
}
} // namespace

BoundCallOutcome RunBoundCall(const ScriptedCall& call, const BoundCallObjects& objects, std::string* result,
                              std::string* error)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || manager->GetEngineImage() == nullptr || mono_domain_get() == nullptr)
        return kCallNotBound;
    const int count = int(call.arguments.size());
    MonoMethod* method = FindInternalCall(call.name, count);
    if (method == nullptr)
        return kCallNotBound;

    MonoMethodSignature* signature = mono_method_signature(method);
    MonoType* returnType = mono_signature_get_return_type(signature);
    if (!CanFormat(returnType))
    {
        *error = FormatString("its result is a %s, which a call line does not read", mono_type_get_name(returnType));
        return kCallRefused;
    }
    size_t next = 0;
    MonoObject* self = nullptr;
    if (mono_signature_is_instance(signature))
    {
        const ScriptedCallArgument& first = call.arguments[next++];
        Object* object = first.kind == ScriptedCallArgument::kObject ? objects.argument(int(first.number)) : nullptr;
        self = object != nullptr ? GetOrCreateManagedWrapper(object) : nullptr;
        if (self == nullptr && first.kind == ScriptedCallArgument::kObject && objects.managedArgument != nullptr)
        {
            MonoObject* managed = objects.managedArgument(int(first.number));
            if (managed != nullptr && mono_object_isinst(managed, mono_method_get_class(method)) != nullptr)
                self = managed;
        }
        if (self == nullptr)
        {
            *error = "argument 1 must be the object @N a call made";
            return kCallRefused;
        }
    }
    std::vector<Value> values(size_t(count) - next);
    std::vector<void*> arguments;
    void* iterator = nullptr;
    for (size_t i = 0; MonoType* type = mono_signature_get_params(signature, &iterator); ++i, ++next)
    {
        std::string wanted;
        if (!Convert(call.arguments[next], type, objects, &values[i], &wanted))
        {
            *error = FormatString("argument %d must be %s", int(next + 1), wanted.c_str());
            return kCallRefused;
        }
        arguments.push_back(values[i].byValue ? static_cast<void*>(&values[i]) : values[i].reference);
    }

    MonoObject* exception = nullptr;
    MonoObject* returned = mono_runtime_invoke(method, self, arguments.empty() ? nullptr : arguments.data(), &exception);
    if (exception != nullptr)
    {
        *error = "it raised " + DescribeException(exception);
        return kCallRefused;
    }
    *result = Format(returnType, returned, objects);
    return kCallRan;
}
