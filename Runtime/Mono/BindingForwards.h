#pragma once
// What generated bindings (the targets of Runtime/Export/<area>/InternalCalls.tsv)
// put between a managed argument and the native parameter it reaches, and
// between a native result and the managed caller. The native side's own
// types pick the conversion by overload, so a row names only its target.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// A managed string as UTF-8 text for the length of the call (null gives ""),
// for targets taking any of the three string forms, converted when a target
// first reads it; targets that look the string up themselves (helpers taking
// MonoString*) get it unconverted.
class StringArgument
{
public:
    explicit StringArgument(MonoString* string) : m_String(string) {}

    operator MonoString*() const { return m_String; }
    operator const std::string&() const { return Text(); }
    operator const char*() const { return Text().c_str(); }
    operator std::string_view() const { return Text(); }

private:
    const std::string& Text() const
    {
        if (!m_Text)
            ManagedStringToStdString(m_String, m_Text.emplace());
        return *m_Text;
    }

    MonoString* m_String;
    // Made on first read, so a target taking MonoString* pays nothing for it.
    mutable std::optional<std::string> m_Text;
};

// A managed engine object argument of declared class T. A target taking T*
// gets null for a null or destroyed object; one taking T& requires it (the
// missing-object failure); one taking a PPtr stores the wrapper's instance ID
// unresolved (0 for null); one taking MonoObject* gets the wrapper itself.
template<class T>
class ObjectArgument
{
public:
    explicit ObjectArgument(MonoObject* wrapper) : m_Wrapper(wrapper) {}

    operator T*() const { return ConvertWrapper<T>(m_Wrapper); }
    operator T&() const { return ResolveInstance<T>(m_Wrapper); }
    operator MonoObject*() const { return m_Wrapper; }
    template<class U>
    operator PPtr<U>() const
    {
        return PPtr<U>(m_Wrapper != nullptr ? GetInstanceIDOfWrapper(m_Wrapper) : 0);
    }

private:
    MonoObject* m_Wrapper;
};

// The instance ID of what an argument resolved to (an ObjectArgument's T*):
// 0 for a null or destroyed object, which never raises. For targets that
// store a reference by ID only when it names a live object.
inline int InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// A one-dimensional array of plain values (float[], int[], ...) appended to
// a target's call passes as two arguments: its elements (null for a null
// array) and their count (0 for a null array).
template<class T>
T* ArrayElements(MonoArray* array)
{
    return static_cast<T*>(GetMonoArrayElements(array, sizeof(T)));
}

inline int ArrayLength(MonoArray* array)
{
    return int(GetMonoArrayLengthSafe(array));
}

// Strings out: never null.
inline MonoString* StringResult(const std::string& text)
{
    return ManagedStringFromStdString(text);
}

inline MonoString* StringResult(const char* text)
{
    return ManagedStringFromCString(text);
}

inline MonoString* StringResult(MonoString* string)
{
    return string;
}

// A target that answers null on purpose.
inline MonoString* StringResult(std::nullptr_t)
{
    return nullptr;
}

// Object results: the object's wrapper, null for none.
inline MonoObject* ObjectResult(Object* object)
{
    return ManagedWrapperOf(object);
}

inline MonoObject* ObjectResult(Object& object)
{
    return ManagedWrapperOf(&object);
}

template<class T>
MonoObject* ObjectResult(const PPtr<T>& reference)
{
    return ManagedWrapperOf(static_cast<T*>(reference));
}

inline MonoObject* ObjectResult(MonoObject* wrapper)
{
    return wrapper;
}

inline MonoObject* ObjectResult(std::nullptr_t)
{
    return nullptr;
}

// What a struct read answers when its manager does not exist: all zero (the
// mirrors are trivially copyable, and some leave their fields unset when
// default-constructed).
template<class T>
T ZeroValue()
{
    T value;
    std::memset(static_cast<void*>(&value), 0, sizeof(value));
    return value;
}
