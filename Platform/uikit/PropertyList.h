#pragma once
// Property-list values as Foundation hands them around: the user-defaults
// store's typed values (numbers with their C type code, strings, data) plus
// dates, arrays and dictionaries keyed by strings, and JSON's null. Values
// copy deeply; a copy is independent of its source.

#include "Platform/uikit/PlayerPrefsFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PropertyListValue
{
    enum Type : uint8_t
    {
        kNull,
        kNumber,
        kString,
        kData,
        kDate,
        kArray,
        kDictionary,
    };
    Type type = kNull;
    // Numbers: the C type code ("c" for booleans, "i", "q", "f", "d", ...),
    // an int64 for the integer codes, a double for "f" and "d".
    char objCType = 'i';
    int64_t integer = 0;
    // Real numbers; dates: seconds since 2001-01-01 00:00 UTC.
    double real = 0.0;
    // Strings (UTF-8) and data.
    std::string bytes;
    std::vector<PropertyListValue> array;
    std::map<std::string, PropertyListValue> dictionary;

    static PropertyListValue Integer(char objCType, int64_t value);
    static PropertyListValue Real(char objCType, double value);
    static PropertyListValue Boolean(bool value);
    static PropertyListValue String(const std::string& text);
    static PropertyListValue Data(const std::string& bytes);
    static PropertyListValue Date(double secondsSince2001);
    static PropertyListValue Array();
    static PropertyListValue Dictionary();
    // A value of the user-defaults store; a string array becomes an array of
    // strings.
    static PropertyListValue FromStoreValue(const PlayerPrefsValue& value);

    bool IsIntegerNumber() const;
    bool IsRealNumber() const;
    // The number as the integer codes hold it ("f" and "d" truncated).
    int64_t LongLongValue() const;
    // The entry of a dictionary, or null.
    const PropertyListValue* Find(const std::string& key) const;

    bool operator==(const PropertyListValue& other) const;
    bool operator!=(const PropertyListValue& other) const { return !(*this == other); }
};

// Deeper JSON is refused: values are read, copied and destroyed recursively.
const int kPropertyListMaxDepth = 256;

// JSON text as NSJSONSerialization reads it: objects become dictionaries,
// arrays arrays, strings strings, true and false numbers of type "c",
// integers that fit numbers of type "q", other numbers of type "d", null the
// null value. False with the reason for text that is not one whole JSON
// value, or nests deeper than kPropertyListMaxDepth.
bool ReadPropertyListFromJSON(const std::string& text, PropertyListValue* value, std::string* error);
