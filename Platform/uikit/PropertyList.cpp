/*
 * Builds, compares and converts property-list values, and reads them from JSON text. Scalar
 * factories go through the preferences store's own factories and FromStoreValue, so both value
 * types fill their fields alike. For JSON, the parser calls a builder with one event per token;
 * the builder keeps a stack of open containers and attaches each finished value to the one above
 * it. ReadPropertyListFromJSON moves the result out only when the parse succeeded and the stack is
 * empty.
 */
#include "Platform/uikit/PropertyList.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <limits>

PropertyListValue PropertyListValue::Integer(char objCType, int64_t value)
{
    return FromStoreValue(PlayerPrefsValue::Integer(objCType, value));
}

PropertyListValue PropertyListValue::Real(char objCType, double value)
{
    return FromStoreValue(PlayerPrefsValue::Real(objCType, value));
}

PropertyListValue PropertyListValue::Boolean(bool value)
{
    // Booleans have no type of their own: true is the number 1 with code 'c', and compares unequal
    // to a 1 with code 'q'.
    return Integer('c', value ? 1 : 0);
}

PropertyListValue PropertyListValue::String(const std::string& text)
{
    return FromStoreValue(PlayerPrefsValue::String(text));
}

PropertyListValue PropertyListValue::Data(const std::string& bytes)
{
    return FromStoreValue(PlayerPrefsValue::Data(bytes));
}

PropertyListValue PropertyListValue::Date(double secondsSince2001)
{
    PropertyListValue made;
    made.type = kDate;
    made.real = secondsSince2001;
    return made;
}

PropertyListValue PropertyListValue::Array()
{
    PropertyListValue made;
    made.type = kArray;
    return made;
}

PropertyListValue PropertyListValue::Dictionary()
{
    PropertyListValue made;
    made.type = kDictionary;
    return made;
}

PropertyListValue PropertyListValue::FromStoreValue(const PlayerPrefsValue& value)
{
    PropertyListValue made;
    switch (value.type)
    {
    case PlayerPrefsValue::kNumber:
        made.type = kNumber;
        made.objCType = value.objCType;
        made.integer = value.integer;
        made.real = value.real;
        return made;
    case PlayerPrefsValue::kString:
    case PlayerPrefsValue::kData:
        made.type = value.type == PlayerPrefsValue::kString ? kString : kData;
        made.bytes = value.bytes;
        return made;
    case PlayerPrefsValue::kStringArray:
        break;
    }
    // Only string arrays get here; the other store types returned above.
    made.type = kArray;
    for (const std::string& text : value.strings)
        made.array.push_back(String(text));
    return made;
}

bool PropertyListValue::IsIntegerNumber() const
{
    // Any code other than 'f' and 'd' counts as an integer here, while PlayerPrefsValue checks the
    // code against its list.
    return type == kNumber && !IsRealNumber();
}

bool PropertyListValue::IsRealNumber() const
{
    return type == kNumber && (objCType == 'f' || objCType == 'd');
}

int64_t PropertyListValue::LongLongValue() const
{
    if (!IsRealNumber())
        return integer;
    // Out of range and NaN convert to the nearest end, never undefined.
    if (!(real > -9.2233720368547758e18))
        return real != real ? 0 : std::numeric_limits<int64_t>::min();
    // This literal is 2 to the 63rd, one more than the largest int64, so equality must saturate
    // too. At the lower end the limit itself is representable, and the branch above returns that
    // same value.
    if (real >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    return int64_t(real);
}

const PropertyListValue* PropertyListValue::Find(const std::string& key) const
{
    if (type != kDictionary)
        return nullptr;
    auto found = dictionary.find(key);
    return found != dictionary.end() ? &found->second : nullptr;
}

bool PropertyListValue::operator==(const PropertyListValue& other) const
{
    if (type != other.type)
        return false;
    switch (type)
    {
    case kNull:
        return true;
    case kNumber:
        // The type code takes part, so a 1 of code 'i' differs from a 1 of code 'q'. Only the
        // field that the code selects is compared, and a real NaN is unequal even to itself.
        return objCType == other.objCType && (IsRealNumber() ? real == other.real : integer == other.integer);
    case kString:
    case kData:
        return bytes == other.bytes;
    case kDate:
        return real == other.real;
    case kArray:
        return array == other.array;
    case kDictionary:
        return dictionary == other.dictionary;
    }
    return false;
}

namespace
{
// Builds the value as the parser reports it, one open container per level.
class PropertyListBuilder : public nlohmann::json_sax<nlohmann::json>
{
public:
    bool null() override { return Put(PropertyListValue()); }
    bool boolean(bool value) override { return Put(PropertyListValue::Boolean(value)); }
    bool number_integer(number_integer_t value) override { return Put(PropertyListValue::Integer('q', value)); }
    bool number_unsigned(number_unsigned_t value) override
    {
        // The parser reports integers without a minus sign here. 9223372036854775807 still fits
        // code 'q'; 9223372036854775808 becomes a double and may lose low digits from there on.
        if (value <= uint64_t(std::numeric_limits<int64_t>::max()))
            return Put(PropertyListValue::Integer('q', int64_t(value)));
        return Put(PropertyListValue::Real('d', double(value)));
    }
    bool number_float(number_float_t value, const string_t&) override
    {
        return Put(PropertyListValue::Real('d', value));
    }
    bool string(string_t& value) override { return Put(PropertyListValue::String(value)); }
    bool binary(binary_t&) override { return Fail("binary values are not JSON"); }
    bool start_object(std::size_t) override { return Open(PropertyListValue::Dictionary()); }
    bool key(string_t& value) override
    {
        // Replaces the key of the innermost open dictionary; the value that follows is stored
        // under it.
        m_Keys.back() = value;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(PropertyListValue::Array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& exception) override
    {
        return Fail(exception.what());
    }

    // The result is set only when a value is put with no container open, that is, when the
    // outermost value is complete.
    bool Done() const { return m_HasResult && m_Open.empty(); }
    PropertyListValue& Result() { return m_Result; }
    const std::string& Error() const { return m_Error; }

private:
    bool Fail(const std::string& error)
    {
        // The first error is kept. Returning false makes the parser stop.
        if (m_Error.empty())
            m_Error = error;
        return false;
    }

    // Delivers a finished value to its place: the result, the end of the open array, or the open
    // dictionary under its latest key. A repeated key overwrites the earlier value.
    bool Put(PropertyListValue value)
    {
        if (m_Open.empty())
        {
            m_Result = std::move(value);
            m_HasResult = true;
        }
        else if (m_Open.back().type == PropertyListValue::kArray)
            m_Open.back().array.push_back(std::move(value));
        else
            m_Open.back().dictionary[m_Keys.back()] = std::move(value);
        return true;
    }

    bool Open(PropertyListValue container)
    {
        // Checked before the push, so 256 open containers are allowed and the next one is refused.
        if (int(m_Open.size()) >= kPropertyListMaxDepth)
            return Fail("nested deeper than " + std::to_string(kPropertyListMaxDepth) + " levels");
        m_Open.push_back(std::move(container));
        // Arrays get a key slot as well, unused, to keep both stacks the same height.
        m_Keys.emplace_back();
        return true;
    }

    // Both stacks are popped before Put, so the closed container lands in its parent. For
    // {"a":[1]} the array is popped, "a" is the latest key again, and the array is stored under
    // it.
    bool Close()
    {
        PropertyListValue closed = std::move(m_Open.back());
        m_Open.pop_back();
        m_Keys.pop_back();
        return Put(std::move(closed));
    }

    std::vector<PropertyListValue> m_Open;
    std::vector<std::string> m_Keys;
    PropertyListValue m_Result;
    bool m_HasResult = false;
    std::string m_Error;
};
} // namespace

bool ReadPropertyListFromJSON(const std::string& text, PropertyListValue* value, std::string* error)
{
    PropertyListBuilder builder;
    // The last argument makes the parser demand the end of the text after the value, so "1 2"
    // fails although a result was already put.
    const bool parsed = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true);
    if (!parsed || !builder.Done())
    {
        *error = builder.Error().empty() ? "not a JSON value" : builder.Error();
        *value = PropertyListValue();
        return false;
    }
    *value = std::move(builder.Result());
    return true;
}
