#pragma once
// User info between property-list values and managed objects, through the
// runtime: dictionaries as System.Collections.Hashtable, arrays and data as
// ArrayList, dates as System.DateTime, numbers boxed by their type code, and
// back from any IDictionary, IList, string, DateTime, Int32, Int64, Single,
// Double or Boolean. Collection members are found by name on the object's
// class, or their explicit interface implementation when the plain name is
// missing. What cannot be converted raises "Invalid key/value type." in the
// calling script: call only inside a binding frame, on the main thread.

#include "Platform/uikit/PropertyList.h"
#include "Runtime/Mono/MonoTypes.h"

#include <optional>

extern const char* const kInvalidKeyValueType;

// DateTime ticks of 2001-01-01 00:00 UTC.
const int64_t kTicksAt2001 = 631139040000000000LL;

// Null for a number of a type code other than "c", "i", "q", "f" and "d".
MonoObject* ManagedObjectFromPropertyList(const PropertyListValue& value);
// None for null.
std::optional<PropertyListValue> PropertyListFromManagedObject(MonoObject* object);
