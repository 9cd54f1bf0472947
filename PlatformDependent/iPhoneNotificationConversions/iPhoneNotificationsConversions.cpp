/*
 * Converts notification user info between PropertyListValue trees and managed objects by recursion
 * in both directions. ToManaged switches on the value's type and fills new collections through
 * their managed Add, while ManagedReader goes by the object's class and walks collections through
 * their enumerator or index. Both reach collection members through CallMember, so a missing member
 * or a thrown exception ends in the same RaiseInvalid as a value of the wrong type. The functions
 * at the end apply this to the user info of local and remote notifications, where absent user info
 * is handed out as an empty Hashtable.
 */
#include "PlatformDependent/iPhoneNotificationConversions/iPhoneNotificationsConversions.h"

#include "PlatformDependent/iPhonePlayer/iPhoneNotifications.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would be private to this file.
const char* const kInvalidKeyValueType = "Invalid key/value type.";

namespace
{
// The noreturn mark lets ToManaged and Read end without a return value and lets callers use a
// pointer right after its check. It holds only as long as RaiseOrrexException does not come back.
[[noreturn]] void RaiseInvalid()
{
    RaiseOrrexException("%s", kInvalidKeyValueType);
}

// Finds the non-generic interfaces and classes. The generic Dictionary and List implement these
// interfaces as well, so Read accepts them too.
MonoClass* CollectionsClass(const char* name)
{
    return FindCoreLibraryClass("System.Collections", name);
}

MonoClass* DateTimeClass()
{
    return FindCoreLibraryClass("System", "DateTime");
}

// True only when something precedes the suffix. "System.Collections.IList.get_Item" has 33
// characters and ".get_Item" 9, so the comparison starts at character 24.
bool EndsWithMember(const char* name, const std::string& suffix)
{
    const size_t length = std::strlen(name);
    return length > suffix.size() && std::strcmp(name + length - suffix.size(), suffix.c_str()) == 0;
}

// The method of that name and parameter count in the class or its bases;
// without one, the explicit implementation of that member of an interface
// (a non-generic one first).
MonoMethod* FindMember(MonoClass* klass, const char* name, int parameterCount)
{
    // Starts at the object's own class, so a member redeclared there is found before the one of a
    // base.
    for (MonoClass* searched = klass; searched != nullptr; searched = mono_class_get_parent(searched))
    {
        if (MonoMethod* method = mono_class_get_method_from_name(searched, name, parameterCount))
            return method;
    }
    // The leading dot makes the whole member name match: "X.IList.Add" ends in ".Add",
    // "X.IList.PreAdd" does not.
    const std::string suffix = std::string(".") + name;
    MonoMethod* generic = nullptr;
    for (MonoClass* searched = klass; searched != nullptr; searched = mono_class_get_parent(searched))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(searched, &iterator))
        {
            const char* methodName = mono_method_get_name(method);
            if (!EndsWithMember(methodName, suffix) ||
                int(mono_signature_get_param_count(mono_method_signature(method))) != parameterCount)
                continue;
            // A '<' belongs to a generic interface's name, as in "IEnumerable<T>.GetEnumerator". A
            // non-generic match returns at once, even from a base class after a generic one was
            // noted further down.
            if (std::strchr(methodName, '<') == nullptr)
                return method;
            if (generic == nullptr)
                generic = method;
        }
    }
    return generic;
}

// A member of the object called by name; a missing member or a thrown
// exception is content the conversion cannot take.
MonoObject* CallMember(MonoObject* target, const char* name, void** arguments, int parameterCount)
{
    MonoClass* klass = mono_object_get_class(target);
    MonoMethod* method = FindMember(klass, name, parameterCount);
    if (method == nullptr)
        RaiseInvalid();
    // Methods of a value type are invoked on the unboxed data. The pointer leads into the box
    // itself, so a struct enumerator advanced by MoveNext keeps its position for the next call.
    void* self = mono_class_is_valuetype(klass) ? mono_object_unbox(target) : target;
    MonoObject* exception = nullptr;
    // Passing &exception hands a thrown exception back here, where the common raise replaces it.
    MonoObject* result = mono_runtime_invoke(method, self, arguments, &exception);
    if (exception != nullptr)
        RaiseInvalid();
    return result;
}

// Does not check the type: Value must be as wide as what is boxed, which is why booleans are read
// as uint8_t.
template<class Value>
Value UnboxAs(MonoObject* boxed)
{
    if (boxed == nullptr)
        RaiseInvalid();
    return *static_cast<Value*>(mono_object_unbox(boxed));
}

// mono_object_new only allocates; the collection is usable after mono_runtime_object_init has run
// its default constructor.
MonoObject* NewCollection(const char* className)
{
    MonoObject* collection = mono_object_new(mono_domain_get(), CollectionsClass(className));
    mono_runtime_object_init(collection);
    return collection;
}

// A null key means a list, which selects Add with one parameter instead of the two a Hashtable
// takes. References are passed as the object pointers themselves, not by their address.
void AddTo(MonoObject* collection, MonoObject* key, MonoObject* value)
{
    if (key != nullptr)
    {
        void* arguments[2] = {key, value};
        CallMember(collection, "Add", arguments, 2);
    }
    else
    {
        void* arguments[1] = {value};
        CallMember(collection, "Add", arguments, 1);
    }
}

// mono_value_box copies as many bytes as klass holds, so Value must have that width; the casts in
// ToManaged see to it.
template<class Value>
MonoObject* Box(MonoClass* klass, Value value)
{
    return mono_value_box(mono_domain_get(), klass, &value);
}

MonoObject* NewDateTime(double secondsSince2001)
{
    // DateTime's range, in seconds since 2001.
    const double scaled = std::trunc(secondsSince2001 * 1e7);
    // Written as negated comparisons so that NaN, for which each comparison is false, raises too.
    // The test comes before the cast because converting a double out of int64_t's range is
    // undefined.
    if (!(scaled >= -double(kTicksAt2001)) || !(scaled <= 3155378975999999999.0 - double(kTicksAt2001)))
        RaiseInvalid();
    // 1.5 seconds give 15000000 ticks of 100 ns, hence 631139040015000000 in all.
    int64_t ticks = int64_t(scaled) + kTicksAt2001;
    MonoClass* klass = DateTimeClass();
    void* iterator = nullptr;
    MonoMethod* constructor = nullptr;
    // Name and parameter count do not settle which constructor is meant; the parameter must also
    // be an Int64, the tick count.
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        if (std::strcmp(mono_method_get_name(method), ".ctor") != 0 || mono_signature_get_param_count(signature) != 1)
            continue;
        void* parameters = nullptr;
        if (mono_type_get_type(mono_signature_get_params(signature, &parameters)) == MONO_TYPE_I8)
            constructor = method;
    }
    if (constructor == nullptr)
        RaiseInvalid();
    // Whole 8-byte words keep the value aligned, with one word to spare: a size of 8 bytes gives
    // (8 + 7) / 8 + 1 = 2 words.
    std::vector<int64_t> storage((mono_class_value_size(klass, nullptr) + 7) / 8 + 1);
    void* arguments[1] = {&ticks};
    MonoObject* exception = nullptr;
    // The constructor runs on the raw storage, which is boxed only after it has succeeded.
    mono_runtime_invoke(constructor, storage.data(), arguments, &exception);
    if (exception != nullptr)
        RaiseInvalid();
    return mono_value_box(mono_domain_get(), klass, storage.data());
}

// Returns null only for a number of an unknown type code. Dictionaries and arrays leave such an
// entry out, while a null value inside them raises for the whole tree.
MonoObject* ToManaged(const PropertyListValue& value)
{
    switch (value.type)
    {
    case PropertyListValue::kDictionary:
    {
        MonoObject* table = NewCollection("Hashtable");
        for (const auto& entry : value.dictionary)
        {
            if (MonoObject* converted = ToManaged(entry.second))
                AddTo(table, reinterpret_cast<MonoObject*>(NewManagedString(entry.first.c_str())), converted);
        }
        return table;
    }
    case PropertyListValue::kArray:
    {
        MonoObject* list = NewCollection("ArrayList");
        for (const PropertyListValue& element : value.array)
        {
            if (MonoObject* converted = ToManaged(element))
                AddTo(list, nullptr, converted);
        }
        return list;
    }
    case PropertyListValue::kString:
        return reinterpret_cast<MonoObject*>(NewManagedString(value.bytes.c_str()));
    // Each byte is boxed on its own, which is how List tells data from an array. Empty data
    // therefore reads back as an empty array.
    case PropertyListValue::kData:
    {
        MonoObject* list = NewCollection("ArrayList");
        for (char byte : value.bytes)
            AddTo(list, nullptr, Box(mono_get_byte_class(), uint8_t(byte)));
        return list;
    }
    case PropertyListValue::kDate:
        return NewDateTime(value.real);
    case PropertyListValue::kNumber:
        switch (value.objCType)
        {
        case 'c': return Box(mono_get_boolean_class(), uint8_t(value.integer != 0));
        case 'i': return Box(mono_get_int32_class(), int32_t(value.integer));
        case 'q': return Box(mono_get_int64_class(), int64_t(value.integer));
        case 'f': return Box(mono_get_single_class(), float(value.real));
        case 'd': return Box(mono_get_double_class(), value.real);
        default: return nullptr;
        }
    // Leaves the switch for the raise below, as does a type that has no case.
    case PropertyListValue::kNull:
        break;
    }
    RaiseInvalid();
}

// Reads one managed object into a value. Each conversion uses a reader of its own, so m_Open
// starts empty even when an earlier conversion was cut short by a raise.
class ManagedReader
{
public:
    std::optional<PropertyListValue> Read(MonoObject* object)
    {
        // Null is no error: the caller gets none, and the collections drop the entry.
        if (object == nullptr)
            return std::nullopt;
        MonoClass* klass = mono_object_get_class(object);
        // The interfaces are tested before the classes. Managed arrays implement IList, so a
        // byte[] also goes through List.
        if (mono_object_isinst(object, CollectionsClass("IDictionary")) != nullptr)
            return Collection(object, true);
        if (mono_object_isinst(object, CollectionsClass("IList")) != nullptr)
            return Collection(object, false);
        if (klass == mono_get_string_class())
            return PropertyListValue::String(ManagedStringToUtf8(reinterpret_cast<MonoString*>(object)));
        // Classes are compared for identity from here on, so an enum or an Int16 falls through to
        // the raise.
        if (klass == DateTimeClass())
        {
            MonoObject* universal = CallMember(object, "ToUniversalTime", nullptr, 0);
            const int64_t ticks = UnboxAs<int64_t>(CallMember(universal, "get_Ticks", nullptr, 0));
            // Subtracts as integers first, because a full tick count is beyond what a double holds
            // exactly. 631139040015000000 ticks give 15000000 / 1e7 = 1.5 seconds.
            return PropertyListValue::Date(double(ticks - kTicksAt2001) / 1e7);
        }
        if (klass == mono_get_int32_class())
            return PropertyListValue::Integer('i', UnboxAs<int32_t>(object));
        if (klass == mono_get_int64_class())
            return PropertyListValue::Integer('q', UnboxAs<int64_t>(object));
        if (klass == mono_get_single_class())
            return PropertyListValue::Real('f', UnboxAs<float>(object));
        if (klass == mono_get_double_class())
            return PropertyListValue::Real('d', UnboxAs<double>(object));
        if (klass == mono_get_boolean_class())
            return PropertyListValue::Boolean(UnboxAs<uint8_t>(object) != 0);
        RaiseInvalid();
    }

private:
    // A collection inside itself, or nested past what the values hold,
    // cannot be converted.
    PropertyListValue Collection(MonoObject* collection, bool dictionary)
    {
        // Searches only the collections still being read, so one list held twice side by side
        // passes, having been popped in between.
        if (std::find(m_Open.begin(), m_Open.end(), collection) != m_Open.end() ||
            int(m_Open.size()) >= kPropertyListMaxDepth)
            RaiseInvalid();
        m_Open.push_back(collection);
        PropertyListValue value = dictionary ? Dictionary(collection) : List(collection);
        m_Open.pop_back();
        return value;
    }

    PropertyListValue Dictionary(MonoObject* dictionary)
    {
        PropertyListValue value = PropertyListValue::Dictionary();
        MonoObject* enumerator = CallMember(dictionary, "GetEnumerator", nullptr, 0);
        if (enumerator == nullptr)
            RaiseInvalid();
        while (UnboxAs<uint8_t>(CallMember(enumerator, "MoveNext", nullptr, 0)) != 0)
        {
            MonoObject* key = CallMember(enumerator, "get_Key", nullptr, 0);
            // The key is checked before the value is looked at, so a key that is no string raises
            // even where a null value would be dropped.
            if (key == nullptr || mono_object_get_class(key) != mono_get_string_class())
                RaiseInvalid();
            std::optional<PropertyListValue> converted = Read(CallMember(enumerator, "get_Value", nullptr, 0));
            if (converted.has_value())
                value.dictionary[ManagedStringToUtf8(reinterpret_cast<MonoString*>(key))] = std::move(*converted);
        }
        return value;
    }

    PropertyListValue List(MonoObject* list)
    {
        const int32_t count = UnboxAs<int32_t>(CallMember(list, "get_Count", nullptr, 0));
        std::vector<MonoObject*> elements;
        for (int32_t index = 0; index < count; ++index)
        {
            void* arguments[1] = {&index};
            elements.push_back(CallMember(list, "get_Item", arguments, 1));
        }
        // The first element decides for data, and the others must then be bytes too. A byte after
        // an element of another kind raises as well, since Read has no case for Byte.
        if (!elements.empty() && elements[0] != nullptr && mono_object_get_class(elements[0]) == mono_get_byte_class())
        {
            std::string bytes;
            for (MonoObject* element : elements)
            {
                if (element == nullptr || mono_object_get_class(element) != mono_get_byte_class())
                    RaiseInvalid();
                bytes.push_back(char(UnboxAs<uint8_t>(element)));
            }
            return PropertyListValue::Data(bytes);
        }
        PropertyListValue value = PropertyListValue::Array();
        // Null elements are dropped and later ones move up: "a", null, "b" becomes an array of
        // two.
        for (MonoObject* element : elements)
        {
            std::optional<PropertyListValue> converted = Read(element);
            if (converted.has_value())
                value.array.push_back(std::move(*converted));
        }
        return value;
    }

    // The chain of collections being read, outermost first; its length is the nesting depth.
    std::vector<MonoObject*> m_Open;
};

MonoObject* UserInfoToManaged(const std::optional<PropertyListValue>& userInfo)
{
    return userInfo.has_value() ? ToManaged(*userInfo) : NewCollection("Hashtable");
}
} // namespace

MonoObject* ManagedObjectFromPropertyList(const PropertyListValue& value)
{
    return ToManaged(value);
}

std::optional<PropertyListValue> PropertyListFromManagedObject(MonoObject* object)
{
    ManagedReader reader;
    return reader.Read(object);
}

MonoObject* LocalNotificationGetUserInfo(LocalNotificationCell* cell)
{
    if (cell == nullptr || cell->notification == nullptr)
        return nullptr;
    return UserInfoToManaged(cell->notification->userInfo);
}

// A null dictionary converts to none and clears the user info. Other content must be a dictionary
// at the top, so a list or a plain string raises.
void LocalNotificationSetUserInfo(LocalNotificationCell* cell, MonoObject* dictionary)
{
    if (cell == nullptr || cell->notification == nullptr)
        return;
    // Converted whole before it replaces the old user info, which a raise
    // leaves as it was.
    std::optional<PropertyListValue> converted = PropertyListFromManagedObject(dictionary);
    if (converted.has_value() && converted->type != PropertyListValue::kDictionary)
        RaiseInvalid();
    cell->notification->userInfo = std::move(converted);
}

// record must not be null; unlike the cells above, it is used unchecked.
MonoObject* RemoteNotificationGetUserInfo(const RemoteNotificationRecord* record)
{
    return UserInfoToManaged(record->userInfo);
}
