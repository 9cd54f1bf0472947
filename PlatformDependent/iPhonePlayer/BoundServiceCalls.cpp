/*
 * Runs a call line against the engine's managed internal calls by reflection and writes the result
 * as text. RunBoundCall finds the method by name and argument count, then converts each argument
 * into a Value's bytes or into a managed array that holds the references. It invokes the method
 * directly, or through a generated caller when the result is a struct, and formats the object
 * made, the result or the out values. Arguments and result type are checked before the invocation,
 * so a line refused for them runs nothing. KindOf and the number table are shared by converting
 * and formatting, which lets enums pass as plain numbers both ways.
 */
#include "PlatformDependent/iPhonePlayer/BoundServiceCalls.h"

#include "PlatformDependent/iPhonePlayer/ServiceCalls.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// The type's element kind, enums as their base type.
int KindOf(MonoType* type)
{
    int kind = mono_type_get_type(type);
    if (kind == MONO_TYPE_VALUETYPE)
    {
        // An enum over int has the kind VALUETYPE until this turns it into I4, so it is written,
        // range-checked and printed as its number.
        MonoClass* klass = mono_class_from_mono_type(type);
        if (mono_class_is_enum(klass))
            kind = mono_type_get_type(mono_class_enum_basetype(klass));
    }
    return kind;
}

// The value type a by-reference parameter refers to.
MonoType* ReferredType(MonoType* type)
{
    // Being by reference is a property of the MonoType, not of the class; going to the class and
    // back drops it, so "ref int" becomes int.
    return mono_class_get_type(mono_class_from_mono_type(type));
}

// The kinds whose storage is an object pointer. Generic instances, arrays of several dimensions
// and pointers are not among them, so Convert and CanFormat turn them down.
bool IsReference(int kind)
{
    return kind == MONO_TYPE_STRING || kind == MONO_TYPE_CLASS || kind == MONO_TYPE_OBJECT ||
           kind == MONO_TYPE_SZARRAY;
}

bool IsEngineObject(MonoClass* klass)
{
    // Object itself counts as its own subclass here. Without the engine class the answer is false,
    // and the object is treated as a plain managed one.
    MonoClass* engineObject = mono_class_from_name(GetMonoManagerPtr()->GetEngineImage(), "OrrexEngine", "Object");
    return engineObject != nullptr && mono_class_is_subclass_of(klass, engineObject, false);
}

// Lists what klass itself declares, without fields inherited from a base class. Converting and
// formatting both rely on this one order to pair numbers with fields.
std::vector<MonoClassField*> InstanceFields(MonoClass* klass)
{
    std::vector<MonoClassField*> fields;
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) == 0)
            fields.push_back(field);
    }
    return fields;
}

// Numbers a line writes as one number: what each holds and what a line
// that does not fit is told.
struct NumberKind
{
    // The element kind as KindOf returns it, with enums already resolved.
    int kind;
    // Width in bytes; it also serves as the stride when a number array is filled.
    int size;
    bool integer;
    double low, high; // inclusive; high excluded for the 64-bit kinds
    const char* wanted;
};

// The 64-bit upper bounds are excluded because 2^63-1 and 2^64-1 have no exact double and would
// round up to the power itself. The bounds of the two real kinds are not read. Kinds without a
// row, such as char or a native int, do not count as numbers.
const NumberKind kNumberKinds[] = {
    {MONO_TYPE_BOOLEAN, 1, true, 0.0, 1.0, "0 or 1"},
    {MONO_TYPE_I1, 1, true, -128.0, 127.0, "an integer (8 bits)"},
    {MONO_TYPE_U1, 1, true, 0.0, 255.0, "an integer 0 to 255"},
    {MONO_TYPE_I2, 2, true, -32768.0, 32767.0, "an integer (16 bits)"},
    {MONO_TYPE_U2, 2, true, 0.0, 65535.0, "an integer 0 to 65535"},
    {MONO_TYPE_I4, 4, true, -2147483648.0, 2147483647.0, "an integer (32 bits)"},
    {MONO_TYPE_U4, 4, true, 0.0, 4294967295.0, "an integer 0 to 4294967295"},
    {MONO_TYPE_I8, 8, true, -0x1p63, 0x1p63, "an integer (64 bits)"},
    {MONO_TYPE_U8, 8, true, 0.0, 0x1p64, "an integer 0 to 2^64-1"},
    {MONO_TYPE_R4, 4, false, 0.0, 0.0, "a number"},
    {MONO_TYPE_R8, 8, false, 0.0, 0.0, "a number"},
};

// Null doubles as the answer to "is this a number", which the callers use as a test.
const NumberKind* FindNumberKind(int kind)
{
    for (const NumberKind& number : kNumberKinds)
    {
        if (number.kind == kind)
            return &number;
    }
    return nullptr;
}

// The number stored at address as the kind holds it; false when it does not
// fit (converting a number the type cannot hold is undefined).
bool WriteNumber(const NumberKind& kind, double value, bool integer, void* address)
{
    if (kind.integer)
    {
        const bool sixtyFour = kind.size == 8;
        // For U1, 255 passes and 300 is refused; for I8, 2^63 itself is refused by the >=. NaN
        // never reaches a cast to an integer, as the callers that test with floor find it unequal
        // to itself.
        if (!integer || value < kind.low || (sixtyFour ? value >= kind.high : value > kind.high))
            return false;
    }
    // Each case stores exactly the kind's width, so writing one field of a struct leaves its
    // neighbours alone. The default is the one row left, R8.
    switch (kind.kind)
    {
    case MONO_TYPE_BOOLEAN: *static_cast<MonoBoolean*>(address) = value != 0.0; break;
    case MONO_TYPE_I1: *static_cast<int8_t*>(address) = int8_t(value); break;
    case MONO_TYPE_U1: *static_cast<uint8_t*>(address) = uint8_t(value); break;
    case MONO_TYPE_I2: *static_cast<int16_t*>(address) = int16_t(value); break;
    case MONO_TYPE_U2: *static_cast<uint16_t*>(address) = uint16_t(value); break;
    case MONO_TYPE_I4: *static_cast<int32_t*>(address) = int32_t(value); break;
    case MONO_TYPE_U4: *static_cast<uint32_t*>(address) = uint32_t(value); break;
    case MONO_TYPE_I8: *static_cast<int64_t*>(address) = int64_t(value); break;
    case MONO_TYPE_U8: *static_cast<uint64_t*>(address) = uint64_t(value); break;
    case MONO_TYPE_R4: *static_cast<float*>(address) = float(value); break;
    default: *static_cast<double*>(address) = value; break;
    }
    return true;
}

// A struct whose fields are all numbers, as a line writes it: "(x,y)".
bool IsNumberStruct(MonoClass* klass, std::string* fieldNames)
{
    const std::vector<MonoClassField*> fields = InstanceFields(klass);
    for (MonoClassField* field : fields)
    {
        if (FindNumberKind(KindOf(mono_field_get_type(field))) == nullptr)
            return false;
        *fieldNames += (fieldNames->empty() ? "" : ",") + std::string(mono_field_get_name(field));
    }
    // A struct without instance fields is no number struct. After false, fieldNames may hold the
    // names collected up to the field that failed.
    return !fields.empty();
}

// Field offsets of a value type count the boxed object's header.
char* FieldAddress(char* value, MonoClassField* field)
{
    // With a header of 16 bytes, a field at offset 20 lies 4 bytes into the unboxed value.
    return value + mono_field_get_offset(field) - sizeof(MonoObject);
}

// One parameter's storage: a value type's bytes (passed by their address),
// or a reference held in the call's managed array, so that the collector
// sees and moves it.
struct Value
{
    // Words of 8 bytes rather than chars, so that any number kind stored here is aligned.
    std::vector<uint64_t> bytes;
    // Set when the value lives in the managed array's slot; bytes then stays empty.
    bool reference = false;
    // The call fills this one in; the line gives no argument for it.
    bool out = false;
    MonoType* type = nullptr; // the value's type, by-reference ones resolved
    char* Data() { return reinterpret_cast<char*>(bytes.data()); }
};

// The line's argument converted to value's type (set); false with the reason
// when it does not fit.
bool Convert(const ScriptedCallArgument& argument, const BoundCallObjects& objects, Value* value, MonoArray* held,
             int slot, std::string* wanted)
{
    // The kinds are tried in order: number, struct of numbers, then references. Each path sets
    // wanted before it can fail, so the caller has a reason to report.
    MonoType* type = value->type;
    const int kind = KindOf(type);
    MonoClass* klass = mono_class_from_mono_type(type);
    if (const NumberKind* number = FindNumberKind(kind))
    {
        *wanted = number->wanted;
        // One zeroed word holds any number kind, the widest being 8 bytes.
        value->bytes.assign(1, 0);
        return argument.kind == ScriptedCallArgument::kNumber &&
               WriteNumber(*number, argument.number, argument.integer, value->Data());
    }
    std::string fieldNames;
    if (kind == MONO_TYPE_VALUETYPE && IsNumberStruct(klass, &fieldNames))
    {
        const std::vector<MonoClassField*> fields = InstanceFields(klass);
        *wanted = FormatString("a %s (%s)", mono_type_get_name(type), fieldNames.c_str());
        // Rounded up to whole words: a struct of 12 bytes takes (12 + 7) / 8 = 2.
        value->bytes.assign((size_t(mono_class_value_size(klass, nullptr)) + 7) / 8, 0);
        if (argument.kind != ScriptedCallArgument::kStruct || argument.numbers.size() != fields.size())
            return false;
        for (size_t i = 0; i < fields.size(); ++i)
        {
            const NumberKind& field = *FindNumberKind(KindOf(mono_field_get_type(fields[i])));
            const double number = argument.numbers[i];
            // Numbers in a list carry no integer flag, so being whole is tested here: 2.5 does not
            // fit an int field, while 2 does.
            if (!WriteNumber(field, number, std::floor(number) == number, FieldAddress(value->Data(), fields[i])))
                return false;
        }
        return true;
    }
    // Leaves only references below. A struct with a text or another struct among its fields ends
    // here as well.
    if (!IsReference(kind))
    {
        *wanted = FormatString("a %s, which a call line does not give", mono_type_get_name(type));
        return false;
    }
    value->reference = true;
    MonoObject* object = nullptr;
    // Null fits each reference kind; the branches below only add what else does.
    bool fits = argument.kind == ScriptedCallArgument::kNull;
    if (kind == MONO_TYPE_STRING)
    {
        *wanted = "a text or null";
        if (argument.kind == ScriptedCallArgument::kText)
        {
            object = reinterpret_cast<MonoObject*>(NewManagedString(argument.text.c_str()));
            fits = true;
        }
    }
    else if (kind == MONO_TYPE_SZARRAY)
    {
        MonoClass* element = mono_class_get_element_class(klass);
        const NumberKind* number = FindNumberKind(KindOf(mono_class_get_type(element)));
        if (element == mono_get_string_class())
        {
            *wanted = "a text list [\"a\",\"b\"] or null";
            if (argument.kind == ScriptedCallArgument::kTextList)
            {
                MonoArray* texts = mono_array_new(mono_domain_get(), element, argument.texts.size());
                for (size_t i = 0; i < argument.texts.size(); ++i)
                    mono_array_setref(texts, i, NewManagedString(argument.texts[i].c_str()));
                object = reinterpret_cast<MonoObject*>(texts);
                fits = true;
            }
        }
        else if (number != nullptr)
        {
            *wanted = FormatString("a list (1,2) of which each is %s, or null", number->wanted);
            if (argument.kind == ScriptedCallArgument::kStruct)
            {
                // "(1,2)" is parsed as a struct argument, and here the parameter's type makes it a
                // list of numbers.
                MonoArray* numbers = mono_array_new(mono_domain_get(), element, argument.numbers.size());
                fits = true;
                // Stops at the first number the element kind cannot hold. The array is then only
                // partly filled, but false is returned and the call is not made.
                for (size_t i = 0; fits && i < argument.numbers.size(); ++i)
                {
                    const double item = argument.numbers[i];
                    fits = WriteNumber(*number, item, std::floor(item) == item,
                                       mono_array_addr_with_size(numbers, number->size, i));
                }
                object = reinterpret_cast<MonoObject*>(numbers);
            }
        }
        else
            *wanted = FormatString("a %s, which a call line does not give", mono_type_get_name(type));
    }
    else if (IsEngineObject(klass))
    {
        *wanted = "an object @N a call made, or null";
        Object* native = argument.kind == ScriptedCallArgument::kObject ? objects.argument(int(argument.number)) : nullptr;
        object = native != nullptr ? GetOrCreateManagedWrapper(native) : nullptr;
        // Keeps an explicit null valid while an @N that yields no object is refused, though object
        // is null in both cases.
        fits = fits || object != nullptr;
    }
    else
    {
        *wanted = FormatString("a %s @N a call made, or null", mono_type_get_name(type));
        if (argument.kind == ScriptedCallArgument::kObject && objects.managedArgument != nullptr)
        {
            MonoObject* managed = objects.managedArgument(int(argument.number));
            // The object must be of the parameter's class; otherwise the test gives null and the
            // argument does not fit.
            object = managed != nullptr ? mono_object_isinst(managed, klass) : nullptr;
            fits = object != nullptr;
        }
    }
    // Stored even when the argument does not fit, as the caller then gives up the whole array.
    mono_array_setref(held, slot, object);
    return fits;
}

// Whether a result line can show the type.
bool CanFormat(MonoType* type)
{
    // Asked before anything is invoked, so a call whose result could not be shown has no effect.
    // Classes are accepted without a look at their fields, since Format has a fallback for them.
    const int kind = KindOf(type);
    if (kind == MONO_TYPE_VOID || FindNumberKind(kind) != nullptr || kind == MONO_TYPE_STRING ||
        kind == MONO_TYPE_CLASS || kind == MONO_TYPE_OBJECT)
        return true;
    MonoClass* klass = mono_class_from_mono_type(type);
    if (kind == MONO_TYPE_SZARRAY)
        return CanFormat(mono_class_get_type(mono_class_get_element_class(klass)));
    if (kind != MONO_TYPE_VALUETYPE)
        return false;
    // A struct can be shown when each of its fields can, nested structs and arrays included.
    for (MonoClassField* field : InstanceFields(klass))
    {
        if (!CanFormat(mono_field_get_type(field)))
            return false;
    }
    return true;
}

// Declared ahead because Format and FormatFields call each other for nested structs.
std::string Format(MonoType* type, char* address, const BoundCallObjects& objects);

// "(a,b)": the fields in declaration order.
std::string FormatFields(MonoClass* klass, char* value, const BoundCallObjects& objects)
{
    // The opening bracket alone has length 1, so a comma is added only from the second field on:
    // "(1,0.5)".
    std::string text = "(";
    for (MonoClassField* field : InstanceFields(klass))
        text += (text.size() > 1 ? "," : "") + Format(mono_field_get_type(field), FieldAddress(value, field), objects);
    return text + ")";
}

// A class that only carries values (numbers, texts), such as ADError.
bool IsValueRecord(MonoClass* klass)
{
    // Looks only at the fields the class itself declares. A class without any is no record and is
    // left to formatManaged.
    const std::vector<MonoClassField*> fields = InstanceFields(klass);
    for (MonoClassField* field : fields)
    {
        const int kind = KindOf(mono_field_get_type(field));
        if (FindNumberKind(kind) == nullptr && kind != MONO_TYPE_STRING)
            return false;
    }
    return !fields.empty();
}

// The value at address as the result line shows it.
std::string Format(MonoType* type, char* address, const BoundCallObjects& objects)
{
    // For numbers and structs address points at the value itself; for references it points at the
    // slot that holds the object pointer. Callers must keep to this, as nothing here can tell the
    // two apart.
    const int kind = KindOf(type);
    switch (kind)
    {
    case MONO_TYPE_BOOLEAN: return *reinterpret_cast<MonoBoolean*>(address) != 0 ? "true" : "false";
    case MONO_TYPE_I1: return FormatString("%d", int(*reinterpret_cast<int8_t*>(address)));
    case MONO_TYPE_U1: return FormatString("%d", int(*reinterpret_cast<uint8_t*>(address)));
    case MONO_TYPE_I2: return FormatString("%d", int(*reinterpret_cast<int16_t*>(address)));
    case MONO_TYPE_U2: return FormatString("%d", int(*reinterpret_cast<uint16_t*>(address)));
    case MONO_TYPE_I4: return FormatString("%d", *reinterpret_cast<int32_t*>(address));
    case MONO_TYPE_U4: return FormatString("%u", *reinterpret_cast<uint32_t*>(address));
    case MONO_TYPE_I8: return FormatString("%lld", static_cast<long long>(*reinterpret_cast<int64_t*>(address)));
    case MONO_TYPE_U8:
        return FormatString("%llu", static_cast<unsigned long long>(*reinterpret_cast<uint64_t*>(address)));
    case MONO_TYPE_R4: return FormatString("%g", *reinterpret_cast<float*>(address));
    // A double (a date's seconds) keeps every digit.
    case MONO_TYPE_R8: return FormatString("%.17g", *reinterpret_cast<double*>(address));
    case MONO_TYPE_VALUETYPE: return FormatFields(mono_class_from_mono_type(type), address, objects);
    default: break;
    }
    MonoObject* object = *reinterpret_cast<MonoObject**>(address);
    if (object == nullptr)
        return "null";
    if (kind == MONO_TYPE_STRING)
        return FormatCallText(ManagedStringToUtf8(reinterpret_cast<MonoString*>(object)));
    if (kind == MONO_TYPE_SZARRAY)
    {
        MonoArray* array = reinterpret_cast<MonoArray*>(object);
        // The element type comes from the array itself, not from the declared type, so the stride
        // below matches what is stored.
        MonoClass* element = mono_class_get_element_class(mono_object_get_class(object));
        MonoType* elementType = mono_class_get_type(element);
        // For elements that are references this is the size of a pointer, and each element address
        // is then a slot as Format expects.
        const int size = mono_class_array_element_size(element);
        std::string text = "[";
        for (uintptr_t i = 0; i < mono_array_length(array); ++i)
            text += (i == 0 ? "" : ", ") + Format(elementType, mono_array_addr_with_size(array, size, i), objects);
        return text + "]";
    }
    // Goes by the object's actual class, so a result declared as a base class or as object is
    // shown by what it really is.
    MonoClass* klass = mono_object_get_class(object);
    if (IsEngineObject(klass))
    {
        Object* native = NativeObjectOfWrapper(object);
        return native != nullptr ? objects.format(native) : "null";
    }
    // FormatFields expects the address just past the header, because FieldAddress subtracts the
    // header's size from each offset.
    if (IsValueRecord(klass))
        return FormatFields(klass, reinterpret_cast<char*>(object) + sizeof(MonoObject), objects);
    return objects.formatManaged(object);
}

std::string DescribeException(MonoObject* exception)
{
    MonoClass* klass = mono_object_get_class(exception);
    MonoMethod* getMessage = mono_class_get_method_from_name(mono_get_exception_class(), "get_Message", 0);
    // Resolves get_Message for the exception's own class, so an overridden message is the one
    // shown. The text reads like "ArgumentException: ...".
    MonoObject* message = mono_runtime_invoke(mono_object_get_virtual_method(exception, getMessage), exception, nullptr, nullptr);
    return std::string(mono_class_get_name(klass)) + ": " + ManagedStringToUtf8(reinterpret_cast<MonoString*>(message));
}

// How a line names a call: the call, and the object it makes when the line
// leaves it out.
struct Match
{
    // Null when no call fits the line.
    MonoMethod* method = nullptr;
    enum
    {
        kNothingMade,
        kMadeInstance,      // an instance member's object
        kMadeFirstArgument, // the object a static Internal_Create... call sets up
    } made = kNothingMade;
};

// Out parameters are not written in a line, so FindInternalCall takes them off the parameter
// count.
int OutCount(MonoMethodSignature* signature)
{
    int outs = 0;
    for (uint32_t i = 0; i < mono_signature_get_param_count(signature); ++i)
        outs += mono_signature_param_is_out(signature, int(i)) ? 1 : 0;
    return outs;
}

// The internal call "OrrexEngine.CLASS::METHOD" a line of argumentCount
// arguments names: every parameter but the out ones given, an instance's
// object first; or, one fewer, a void member of a managed class (no engine
// object) whose object the line leaves out, or a static Internal_Create...
// call whose object of its class the line leaves out.
Match FindInternalCall(const std::string& name, int argumentCount)
{
    Match match;
    const size_t colons = name.find("::");
    if (colons == std::string::npos)
        return match;
    // "A.B::C" becomes "OrrexEngine.A.B", split at its last dot into the namespace "OrrexEngine.A"
    // and the class "B". The prefix guarantees that there is a dot.
    const std::string path = "OrrexEngine." + name.substr(0, colons);
    const size_t dot = path.rfind('.');
    MonoClass* klass = mono_class_from_name(GetMonoManagerPtr()->GetEngineImage(), path.substr(0, dot).c_str(),
                                            path.substr(dot + 1).c_str());
    if (klass == nullptr)
        return match;
    const std::string methodName = name.substr(colons + 2);
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        uint32_t implementation = 0;
        const uint32_t flags = mono_method_get_flags(method, &implementation);
        // Overloads share a name, so the search goes on until the argument count decides.
        if (methodName != mono_method_get_name(method) || (implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) == 0)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        const bool isStatic = (flags & MONO_METHOD_ATTR_STATIC) != 0;
        // An instance method with three parameters, one of them out, needs 3 - 1 + 1 = 3
        // arguments, the object included.
        const int given = int(mono_signature_get_param_count(signature)) - OutCount(signature) + (isStatic ? 0 : 1);
        // An exact fit wins at once, even over a method noted earlier for a line that leaves its
        // object out.
        if (given == argumentCount)
            return Match{method, Match::kNothingMade};
        // Among methods that need one argument more than the line gives, the first suitable one is
        // kept.
        if (given != argumentCount + 1 || match.method != nullptr)
            continue;
        const bool isVoid = KindOf(mono_signature_get_return_type(signature)) == MONO_TYPE_VOID;
        void* parameters = nullptr;
        // Null for an instance method and for one without parameters, which rules out the second
        // form below.
        MonoType* first = isStatic ? mono_signature_get_params(signature, &parameters) : nullptr;
        if (!isStatic && isVoid && !IsEngineObject(klass))
            match = Match{method, Match::kMadeInstance};
        else if (isStatic && isVoid && methodName.compare(0, 15, "Internal_Create") == 0 && first != nullptr &&
                 !mono_type_is_byref(first) && mono_class_from_mono_type(first) == klass)
            match = Match{method, Match::kMadeFirstArgument};
    }
    return match;
}

// The generated caller of an internal call that returns a struct (a method of
// its class's nested InternalCallCallers named as the call); null when the
// call has none.
MonoMethod* FindStructResultCaller(MonoMethod* method)
{
    // The caller is looked up with two parameters, the object and an array of the arguments, which
    // is what InvokeThroughCaller passes. Null also comes back when the nested class exists but
    // lacks the method.
    void* iterator = nullptr;
    while (MonoClass* nested = mono_class_get_nested_types(mono_method_get_class(method), &iterator))
    {
        if (std::strcmp(mono_class_get_name(nested), "InternalCallCallers") == 0)
            return mono_class_get_method_from_name(nested, mono_method_get_name(method), 2);
    }
    return nullptr;
}

// Invokes method through its generated caller, which reads a struct result
// right; value arguments go boxed and come back into their storage, as
// by-reference ones may have changed.
MonoObject* InvokeThroughCaller(MonoMethod* caller, MonoObject* self, std::vector<Value>& values, MonoArray* held,
                                MonoObject** exception)
{
    MonoDomain* domain = mono_domain_get();
    // An object array can hold only references, so plain values are boxed into it; references are
    // taken over from held as they are.
    MonoArray* boxed = mono_array_new(domain, mono_get_object_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        Value& value = values[i];
        MonoObject* argument = value.reference ? mono_array_get(held, MonoObject*, i)
                                               : mono_value_box(domain, mono_class_from_mono_type(value.type), value.Data());
        mono_array_setref(boxed, i, argument);
    }
    // The caller is static: it is invoked on null and gets the target object as its first
    // argument.
    void* arguments[2] = {self, boxed};
    MonoObject* returned = mono_runtime_invoke(caller, nullptr, arguments, exception);
    // Copies back only after a call that raised nothing. Reading from the array, not from the
    // boxes made above, also catches an element the caller has replaced.
    for (size_t i = 0; i < values.size() && *exception == nullptr; ++i)
    {
        if (!values[i].reference)
            std::memcpy(values[i].Data(), mono_object_unbox(mono_array_get(boxed, MonoObject*, i)),
                        size_t(mono_class_value_size(mono_class_from_mono_type(values[i].type), nullptr)));
    }
    return returned;
}
} // namespace

// kCallNotBound means no method fits the line or the runtime is not there, and error is left
// alone. kCallRefused comes with a reason in error, also when the call ran and raised. Only
// kCallRan sets result.
BoundCallOutcome RunBoundCall(const ScriptedCall& call, const BoundCallObjects& objects, std::string* result,
                              std::string* error)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoDomain* domain = mono_domain_get();
    if (manager == nullptr || manager->GetEngineImage() == nullptr || domain == nullptr)
        return kCallNotBound;
    // Matches by count alone; whether the arguments suit the parameters shows later, in Convert.
    const Match match = FindInternalCall(call.name, int(call.arguments.size()));
    if (match.method == nullptr)
        return kCallNotBound;
    MonoMethod* method = match.method;
    MonoClass* klass = mono_method_get_class(method);

    MonoMethodSignature* signature = mono_method_signature(method);
    MonoType* returnType = mono_signature_get_return_type(signature);
    if (!CanFormat(returnType))
    {
        *error = FormatString("its result is a %s, which a call line does not read", mono_type_get_name(returnType));
        return kCallRefused;
    }
    // Index into the line's arguments, apart from the parameter index i: the target object uses up
    // an argument but no parameter, while a made object or an out parameter does the opposite.
    size_t next = 0;
    // Locals, which the collector sees on the stack.
    MonoObject* made = match.made != Match::kNothingMade ? mono_object_new(domain, klass) : nullptr;
    // Stays null for kMadeFirstArgument, where the call is static and the new object goes in as
    // parameter 0.
    MonoObject* self = match.made == Match::kMadeInstance ? made : nullptr;
    if (mono_signature_is_instance(signature) && self == nullptr)
    {
        // The argument exists, because FindInternalCall counted the target object when it matched
        // the line.
        const ScriptedCallArgument& first = call.arguments[next++];
        Object* object = first.kind == ScriptedCallArgument::kObject ? objects.argument(int(first.number)) : nullptr;
        self = object != nullptr ? GetOrCreateManagedWrapper(object) : nullptr;
        // @N is tried as an engine object first and only then as a managed one, which must be of
        // the method's class.
        if (self == nullptr && first.kind == ScriptedCallArgument::kObject && objects.managedArgument != nullptr)
        {
            MonoObject* managed = objects.managedArgument(int(first.number));
            if (managed != nullptr && mono_object_isinst(managed, klass) != nullptr)
                self = managed;
        }
        if (self == nullptr)
        {
            *error = "argument 1 must be the object @N a call made";
            return kCallRefused;
        }
    }

    const uint32_t count = mono_signature_get_param_count(signature);
    // Sized once and not grown later, so the addresses taken from Data() stay good through the
    // call.
    std::vector<Value> values(count);
    // One slot for each parameter, so that i indexes values and held alike; the slots of plain
    // values stay null.
    MonoArray* held = mono_array_new(domain, mono_get_object_class(), count);
    void* iterator = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        MonoType* type = mono_signature_get_params(signature, &iterator);
        Value& value = values[i];
        value.type = mono_type_is_byref(type) ? ReferredType(type) : type;
        value.out = mono_signature_param_is_out(signature, int(i));
        // Also refuses an out parameter of a reference type, as the test comes before the out
        // case.
        if (mono_type_is_byref(type) && IsReference(KindOf(value.type)))
        {
            *error = FormatString("argument %d must be a %s by reference, which a call line does not give",
                                  int(next + 1), mono_type_get_name(value.type));
            return kCallRefused;
        }
        // The object made here takes the first parameter without using up an argument of the line,
        // so next stays.
        if (i == 0 && match.made == Match::kMadeFirstArgument)
        {
            value.reference = true;
            mono_array_setref(held, 0, made);
            continue;
        }
        if (value.out)
        {
            MonoClass* referred = mono_class_from_mono_type(value.type);
            // Zeroed room of the value's size, for the call to write into.
            value.bytes.assign((size_t(mono_class_value_size(referred, nullptr)) + 7) / 8, 0);
            continue;
        }
        std::string wanted;
        if (!Convert(call.arguments[next], objects, &value, held, int(i), &wanted))
        {
            *error = FormatString("argument %d must be %s", int(next + 1), wanted.c_str());
            return kCallRefused;
        }
        ++next;
    }

    MonoObject* exception = nullptr;
    MonoObject* returned = nullptr;
    // KindOf has already turned enums into numbers, so only real structs take the way through the
    // generated caller.
    if (KindOf(returnType) == MONO_TYPE_VALUETYPE)
    {
        MonoMethod* caller = FindStructResultCaller(method);
        if (caller == nullptr)
        {
            *error = FormatString("its result is a %s, and the call has no generated caller",
                                  mono_type_get_name(returnType));
            return kCallRefused;
        }
        returned = InvokeThroughCaller(caller, self, values, held, &exception);
    }
    else
    {
        // The runtime takes plain values by address and references as the object pointer. A
        // by-reference value gets the same address, so what the call writes lands in the Value's
        // bytes.
        std::vector<void*> arguments(count);
        for (uint32_t i = 0; i < count; ++i)
            arguments[i] = values[i].reference ? static_cast<void*>(mono_array_get(held, MonoObject*, i))
                                               : static_cast<void*>(values[i].Data());
        returned = mono_runtime_invoke(method, self, arguments.empty() ? nullptr : arguments.data(), &exception);
    }
    // Nothing is shown of a call that raised, not even out values it had already written.
    if (exception != nullptr)
    {
        *error = "it raised " + DescribeException(exception);
        return kCallRefused;
    }

    // What the line prints: the object it made, the out arguments, or the
    // result.
    result->clear();
    // Format wants the slot of a reference, so it gets the address of the local, not the object.
    if (made != nullptr)
        *result = Format(mono_class_get_type(klass), reinterpret_cast<char*>(&made), objects);
    else if (KindOf(returnType) != MONO_TYPE_VOID && returned == nullptr)
        *result = "null";
    else if (KindOf(returnType) != MONO_TYPE_VOID)
    {
        // A plain value comes back boxed and is read from inside the box, while a reference is
        // read from the local that holds it.
        char* address = IsReference(KindOf(returnType)) ? reinterpret_cast<char*>(&returned)
                                                         : static_cast<char*>(mono_object_unbox(returned));
        *result = Format(returnType, address, objects);
    }
    else
    {
        // Reached only by a void call that made no object; two out values print as "3 true", and
        // none leave the result empty.
        for (Value& value : values)
        {
            if (value.out)
                *result += (result->empty() ? "" : " ") + Format(value.type, value.Data(), objects);
        }
    }
    return kCallRan;
}
