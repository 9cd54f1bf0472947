/*
 * Reads MessagePack bytes in place. A value is a bare pointer to its first byte; ReadHead decodes
 * the kind, length and head size found there, and Skip uses them to find where the value ends. The
 * two iterators step through a container by skipping one value after another, and Find is built on
 * them. Nothing checks bounds, so the bytes must be complete and must outlive the values and
 * string views taken from them.
 */
#include "PackedValue.h"

#include <cstring>

namespace
{
enum class Kind
{
    Null,
    Bool,
    Unsigned,
    Signed,
    Float,
    String,
    Binary,
    Array,
    Object,
};

// What a value's first bytes say: its kind, its length (bytes of a string
// or binary, elements of an array, entries of an object) and the size of
// that head.
struct Head
{
    Kind kind;
    uint64_t length;
    size_t size;
};

// MessagePack stores its numbers with the highest byte first; shifting gives the same value on a
// machine of either byte order. The bytes 0x01 0x2c give 300.
uint64_t BigEndian(const uint8_t* bytes, size_t count)
{
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The size covers the type byte, the length bytes and, for a number, its payload. Adding size, and
// length for strings and binaries, therefore lands on the next value.
Head ReadHead(const uint8_t* data)
{
    const uint8_t code = data[0];
    if (code <= 0x7f)
        return {Kind::Unsigned, 0, 1};
    // The short forms keep the count in the low bits of the type byte: 0x83 is an object of 3
    // entries, 0x92 an array of 2 elements, 0xa5 a string of 5 bytes. The tests run upwards, so
    // each needs just its upper limit.
    if (code <= 0x8f)
        return {Kind::Object, uint64_t(code & 0x0f), 1};
    if (code <= 0x9f)
        return {Kind::Array, uint64_t(code & 0x0f), 1};
    if (code <= 0xbf)
        return {Kind::String, uint64_t(code & 0x1f), 1};
    if (code >= 0xe0)
        return {Kind::Signed, 0, 1};
    switch (code)
    {
        case 0xc0: return {Kind::Null, 0, 1};
        case 0xc2:
        case 0xc3: return {Kind::Bool, 0, 1};
        case 0xc4: return {Kind::Binary, BigEndian(data + 1, 1), 2};
        case 0xc5: return {Kind::Binary, BigEndian(data + 1, 2), 3};
        case 0xc6: return {Kind::Binary, BigEndian(data + 1, 4), 5};
        // Binary with a subtype: length, subtype, bytes.
        case 0xc7: return {Kind::Binary, BigEndian(data + 1, 1), 3};
        case 0xc8: return {Kind::Binary, BigEndian(data + 1, 2), 4};
        case 0xc9: return {Kind::Binary, BigEndian(data + 1, 4), 6};
        // The fixed sizes have no length bytes, so the head is the type byte and the subtype.
        case 0xd4: return {Kind::Binary, 1, 2};
        case 0xd5: return {Kind::Binary, 2, 2};
        case 0xd6: return {Kind::Binary, 4, 2};
        case 0xd7: return {Kind::Binary, 8, 2};
        case 0xd8: return {Kind::Binary, 16, 2};
        case 0xca: return {Kind::Float, 0, 5};
        case 0xcb: return {Kind::Float, 0, 9};
        case 0xcc: return {Kind::Unsigned, 0, 2};
        case 0xcd: return {Kind::Unsigned, 0, 3};
        case 0xce: return {Kind::Unsigned, 0, 5};
        case 0xcf: return {Kind::Unsigned, 0, 9};
        case 0xd0: return {Kind::Signed, 0, 2};
        case 0xd1: return {Kind::Signed, 0, 3};
        case 0xd2: return {Kind::Signed, 0, 5};
        case 0xd3: return {Kind::Signed, 0, 9};
        case 0xd9: return {Kind::String, BigEndian(data + 1, 1), 2};
        case 0xda: return {Kind::String, BigEndian(data + 1, 2), 3};
        case 0xdb: return {Kind::String, BigEndian(data + 1, 4), 5};
        case 0xdc: return {Kind::Array, BigEndian(data + 1, 2), 3};
        case 0xdd: return {Kind::Array, BigEndian(data + 1, 4), 5};
        case 0xde: return {Kind::Object, BigEndian(data + 1, 2), 3};
        case 0xdf: return {Kind::Object, BigEndian(data + 1, 4), 5};
        default: return {Kind::Null, 0, 1}; // 0xc1 is never written
    }
}

// Gives the same kind as ReadHead but answers the common cases without decoding a length. Strings
// are tested before the object limit, and codes from 0x90 on go to ReadHead.
Kind KindOf(const uint8_t* data)
{
    const uint8_t code = data[0];
    if (code <= 0x7f)
        return Kind::Unsigned;
    if (code >= 0xa0 && code <= 0xbf)
        return Kind::String;
    if (code <= 0x8f)
        return Kind::Object;
    return ReadHead(data).kind;
}

// One past the value's last byte: the values left to pass grow by each
// container's count.
const uint8_t* Skip(const uint8_t* data)
{
    // Works without recursion, so deep nesting costs no stack. For [1, {"a": 2}] left starts at 1,
    // the array makes it 2, the 1 leaves 1, the object makes it 2, and the key and its value bring
    // it to 0.
    const uint8_t* at = data;
    uint64_t left = 1;
    while (left != 0)
    {
        --left;
        const uint8_t code = *at;
        // The short forms first: most values of a description are.
        if (code <= 0x7f || code >= 0xe0)
        {
            ++at;
            continue;
        }
        if (code >= 0xa0 && code <= 0xbf)
        {
            at += 1 + (code & 0x1f);
            continue;
        }
        const Head head = ReadHead(at);
        at += head.size;
        if (head.kind == Kind::String || head.kind == Kind::Binary)
            at += head.length;
        else if (head.kind == Kind::Array)
            left += head.length;
        else if (head.kind == Kind::Object)
            left += 2 * head.length;
    }
    return at;
}

// The null test is what lets the Is... methods be asked of a missing value; the readers further
// down dereference the pointer and need a value that is there.
bool Holds(const uint8_t* data, Kind kind)
{
    return data != nullptr && KindOf(data) == kind;
}

// The view points into the packed bytes; nothing is copied and there is no terminating zero.
std::string_view StringAt(const uint8_t* data)
{
    const Head head = ReadHead(data);
    return std::string_view(reinterpret_cast<const char*>(data + head.size), size_t(head.length));
}
} // namespace

bool PackedValue::IsNull() const { return Holds(m_Data, Kind::Null); }
bool PackedValue::IsBool() const { return Holds(m_Data, Kind::Bool); }
bool PackedValue::IsString() const { return Holds(m_Data, Kind::String); }
bool PackedValue::IsArray() const { return Holds(m_Data, Kind::Array); }
bool PackedValue::IsObject() const { return Holds(m_Data, Kind::Object); }
bool PackedValue::IsUnsigned() const { return Holds(m_Data, Kind::Unsigned); }
bool PackedValue::IsSigned() const { return Holds(m_Data, Kind::Signed); }
bool PackedValue::IsFloat() const { return Holds(m_Data, Kind::Float); }

bool PackedValue::Bool() const
{
    // 0xc3 is true and 0xc2 false; a value of another kind also reads as false.
    return m_Data[0] == 0xc3;
}

int64_t PackedValue::Signed() const
{
    const uint8_t code = m_Data[0];
    if (code <= 0x7f)
        return code;
    // The type byte is itself the number in two's complement: 0xff is -1 and 0xe0 is -32.
    if (code >= 0xe0)
        return int8_t(code);
    switch (code)
    {
        case 0xcc: return int64_t(BigEndian(m_Data + 1, 1));
        case 0xcd: return int64_t(BigEndian(m_Data + 1, 2));
        case 0xce: return int64_t(BigEndian(m_Data + 1, 4));
        // Above INT64_MAX this turns negative, and the cast in Unsigned() restores the original
        // bits. Ask IsUnsigned() to tell such a number from a negative one.
        case 0xcf: return int64_t(BigEndian(m_Data + 1, 8));
        // The narrow cast carries the sign over: the byte 0xfe becomes -2 and not 254.
        case 0xd0: return int8_t(BigEndian(m_Data + 1, 1));
        case 0xd1: return int16_t(BigEndian(m_Data + 1, 2));
        case 0xd2: return int32_t(BigEndian(m_Data + 1, 4));
        case 0xd3: return int64_t(BigEndian(m_Data + 1, 8));
        case 0xca:
        // Number() handles both float codes itself, so the two methods do not call each other in a
        // circle.
        case 0xcb: return int64_t(Number());
        default: return 0;
    }
}

double PackedValue::Number() const
{
    const uint8_t code = m_Data[0];
    if (code == 0xca)
    {
        const uint32_t bits = uint32_t(BigEndian(m_Data + 1, 4));
        float value;
        // Copying the bits keeps the float's exact value; a numeric conversion would change it.
        std::memcpy(&value, &bits, 4);
        return value;
    }
    if (code == 0xcb)
    {
        const uint64_t bits = BigEndian(m_Data + 1, 8);
        double value;
        std::memcpy(&value, &bits, 8);
        return value;
    }
    // The unsigned case goes separately so that integers above INT64_MAX do not come out negative.
    return IsUnsigned() ? double(Unsigned()) : double(Signed());
}

std::string_view PackedValue::String() const
{
    return StringAt(m_Data);
}

size_t PackedValue::Count() const
{
    // For a string this is its length in bytes; for numbers, bools and null it is 0.
    return size_t(ReadHead(m_Data).length);
}

const uint8_t* PackedValue::Body() const
{
    return m_Data + ReadHead(m_Data).size;
}

// Walks the entries from the start on each call, so a pass that needs many keys is cheaper with
// PackedEntries.
PackedValue PackedValue::Find(std::string_view key) const
{
    if (!IsObject())
        return PackedValue();
    PackedValue found;
    PackedEntries entries(*this);
    std::string_view name;
    PackedValue value;
    while (entries.Next(&name, &value))
    {
        // No early exit: a later duplicate has to replace the earlier one.
        if (name == key)
            found = value;
    }
    return found;
}

const uint8_t* PackedValue::End() const
{
    return Skip(m_Data);
}

DataJSON PackedValue::Unpack() const
{
    return DataJSON::from_msgpack(Begin(), End());
}

const char* PackedValue::TypeName() const
{
    switch (KindOf(m_Data))
    {
        case Kind::Null: return "null";
        case Kind::Object: return "an object";
        case Kind::Array: return "an array";
        case Kind::String: return "a string";
        case Kind::Bool: return "a bool";
        case Kind::Float: return "a fractional number";
        case Kind::Unsigned:
        case Kind::Signed: return "an integer";
        default: return "an unknown value";
    }
}

PackedValue PackedValue::EmptyObject()
{
    // 0x80 is the head of an object with no entries. It is static because the returned value keeps
    // a pointer to it.
    static const uint8_t empty = 0x80;
    return PackedValue(&empty);
}

// Anything but an object, a missing value included, gives an iterator that ends at once.
PackedEntries::PackedEntries(PackedValue object)
    : m_At(object.IsObject() ? object.Body() : nullptr), m_Left(object.IsObject() ? object.Count() : 0)
{
}

bool PackedEntries::Next(std::string_view* key, PackedValue* value)
{
    if (m_Left == 0)
        return false;
    --m_Left;
    *key = StringAt(m_At);
    // The value starts right after the key's last byte, so the key's view gives its address. Keys
    // must be strings.
    const uint8_t* valueAt = reinterpret_cast<const uint8_t*>(key->data() + key->size());
    *value = PackedValue(valueAt);
    m_At = Skip(valueAt);
    return true;
}

PackedElements::PackedElements(PackedValue array)
    : m_At(array.IsArray() ? array.Body() : nullptr), m_Left(array.IsArray() ? array.Count() : 0)
{
}

bool PackedElements::Next(PackedValue* element)
{
    if (m_Left == 0)
        return false;
    --m_Left;
    *element = PackedValue(m_At);
    // Passes the whole element, nested containers included, so m_At rests on the next element's
    // head.
    m_At = Skip(m_At);
    return true;
}

std::vector<uint8_t> PackJSON(const DataJSON& value)
{
    std::vector<uint8_t> packed = DataJSON::to_msgpack(value);
    packed.shrink_to_fit();
    return packed;
}
