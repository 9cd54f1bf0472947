#pragma once
// A JSON value kept packed (MessagePack) and read where it lies: a parsed
// tree takes several times the bytes of its text and an allocation for each
// value, so a description's objects stay packed and the passes over them
// read their fields in place. Unpack() gives the tree for the few passes
// that change fields.
//
// An object read with duplicate keys holds each of them; Find() gives the
// last, as the tree keeps the last value of a key.

#include "DataJSON.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class PackedValue
{
public:
    // No value: a key that is not there.
    PackedValue() = default;
    // The value whose bytes start at data; the packed bytes are trusted (this
    // tool wrote them) and must outlive the value.
    explicit PackedValue(const uint8_t* data) : m_Data(data) {}

    bool IsNone() const { return m_Data == nullptr; }
    bool IsNull() const;
    bool IsBool() const;
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;
    bool IsNumber() const { return IsInteger() || IsFloat(); }
    bool IsInteger() const { return IsUnsigned() || IsSigned(); }
    // A non-negative integer; a negative one is signed.
    bool IsUnsigned() const;
    bool IsSigned() const;
    bool IsFloat() const;

    bool Bool() const;
    // Any integer, as the tree's get<int64_t>() and get<uint64_t>() give it.
    int64_t Signed() const;
    uint64_t Unsigned() const { return uint64_t(Signed()); }
    // Any number.
    double Number() const;
    std::string_view String() const;
    // The elements of an array, or the entries of an object as written.
    size_t Count() const;

    // The last value of key in an object; none when it has no such key or
    // is no object.
    PackedValue Find(std::string_view key) const;

    // The value's bytes: from its first to one past its last.
    const uint8_t* Begin() const { return m_Data; }
    const uint8_t* End() const;

    // The tree of the value.
    DataJSON Unpack() const;
    // "an integer", "a string"...: as the field walk names a JSON value's type.
    const char* TypeName() const;

    // An empty object, for an object without fields.
    static PackedValue EmptyObject();

private:
    friend class PackedEntries;
    friend class PackedElements;
    // The first byte after the head (type, length) of a container or string.
    const uint8_t* Body() const;

    const uint8_t* m_Data = nullptr;
};

// The entries of an object, in order.
class PackedEntries
{
public:
    explicit PackedEntries(PackedValue object);
    bool Next(std::string_view* key, PackedValue* value);

private:
    const uint8_t* m_At;
    size_t m_Left;
};

// The elements of an array, in order.
class PackedElements
{
public:
    explicit PackedElements(PackedValue array);
    bool Next(PackedValue* element);

private:
    const uint8_t* m_At;
    size_t m_Left;
};

// The tree packed, in as few bytes as it takes.
std::vector<uint8_t> PackJSON(const DataJSON& value);
