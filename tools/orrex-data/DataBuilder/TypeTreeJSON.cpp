#include "TypeTreeJSON.h"

#include "Runtime/Core/Utilities/NearestNames.h"

#include "Runtime/SerializeTransfer/BinaryReadTransfer.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
enum class LeafKind
{
    Float,
    Signed,
    Unsigned,
    Bool,
};

struct LeafType
{
    const char* name;
    LeafKind kind;
    int size;
};

const LeafType kLeafTypes[] = {
    {"float", LeafKind::Float, 4},      {"double", LeafKind::Float, 8},      {"int", LeafKind::Signed, 4},
    {"SInt32", LeafKind::Signed, 4},    {"UInt32", LeafKind::Unsigned, 4},   {"unsigned int", LeafKind::Unsigned, 4},
    {"SInt16", LeafKind::Signed, 2},    {"UInt16", LeafKind::Unsigned, 2},   {"SInt64", LeafKind::Signed, 8},
    {"UInt64", LeafKind::Unsigned, 8},  {"SInt8", LeafKind::Signed, 1},      {"UInt8", LeafKind::Unsigned, 1},
    {"char", LeafKind::Signed, 1},      {"bool", LeafKind::Bool, 1},
};

const LeafType* FindLeafType(const TypeTree& node)
{
    for (const LeafType& leaf : kLeafTypes)
        if (node.type == leaf.name && node.byteSize == leaf.size)
            return &leaf;
    return nullptr;
}

enum class NodeShape
{
    Leaf,
    String,
    Reference,
    Array,     // the array node itself: "size" then "data"
    Container, // a node whose one child is its array (vector, map, set)
    Compound,
};

NodeShape ShapeOf(const TypeTree& node)
{
    if (node.isArray)
        return NodeShape::Array;
    if (node.children.empty())
        return NodeShape::Leaf;
    const TypeTree& first = node.children.front();
    if (node.type == "string" && node.children.size() == 1 && first.isArray)
        return NodeShape::String;
    if (node.type.compare(0, 5, "PPtr<") == 0 && node.children.size() == 2)
        return NodeShape::Reference;
    if (node.children.size() == 1 && first.isArray)
        return NodeShape::Container;
    return NodeShape::Compound;
}

const TypeTree& ArrayElement(const TypeTree& array)
{
    return array.children.back();
}

bool Aligns(const TypeTree& node)
{
    return (node.metaFlag & kAlignBytesMetaFlag) != 0;
}

// Shortest decimal text that reads back as the same float, as a double, so
// that 0.1f prints as 0.1.
double FloatForJSON(float value)
{
    char text[32];
    std::to_chars_result result = std::to_chars(text, text + sizeof(text) - 1, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

const char* JSONTypeName(const DataJSON& value)
{
    switch (value.type())
    {
        case DataJSON::value_t::null: return "null";
        case DataJSON::value_t::object: return "an object";
        case DataJSON::value_t::array: return "an array";
        case DataJSON::value_t::string: return "a string";
        case DataJSON::value_t::boolean: return "a bool";
        case DataJSON::value_t::number_float: return "a fractional number";
        case DataJSON::value_t::number_integer:
        case DataJSON::value_t::number_unsigned: return "an integer";
        default: return "an unknown value";
    }
}

class FieldPath
{
public:
    void Push(const std::string& name) { m_Lengths.push_back(m_Text.size()), m_Text += (m_Text.empty() ? "" : ".") + name; }
    void PushIndex(size_t index) { m_Lengths.push_back(m_Text.size()), m_Text += "[" + std::to_string(index) + "]"; }
    void Pop()
    {
        m_Text.resize(m_Lengths.back());
        m_Lengths.pop_back();
    }
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
    std::vector<size_t> m_Lengths;
};

// What both walks share: the path of the field being walked, and the first
// failure, named by that path.
class FieldWalk
{
public:
    const std::string& Error() const { return m_Error; }

protected:
    bool Fail(const std::string& reason)
    {
        m_Error = m_Path.Text().empty() ? reason : "field \"" + m_Path.Text() + "\": " + reason;
        return false;
    }

    FieldPath m_Path;
    std::string m_Error;
};

class BytesToJSON : public FieldWalk
{
public:
    BytesToJSON(const uint8_t* data, size_t size, const std::vector<std::string>& externals)
        : m_Data(data), m_Size(size), m_Position(0), m_Externals(externals)
    {
    }

    bool Fields(const TypeTree& root, DataJSON* fields)
    {
        if (!Members(root, fields))
            return false;
        if (m_Position != m_Size)
            return Fail(std::to_string(m_Size - m_Position) + " bytes are left after the last field");
        return true;
    }

private:
    // An object keyed by the node's children's names.
    bool Members(const TypeTree& node, DataJSON* value)
    {
        *value = DataJSON::object();
        for (const TypeTree& child : node.children)
        {
            m_Path.Push(child.name.c_str());
            if (!Value(child, &(*value)[child.name.c_str()]))
                return false;
            m_Path.Pop();
        }
        return true;
    }

    bool Value(const TypeTree& node, DataJSON* value)
    {
        switch (ShapeOf(node))
        {
            case NodeShape::Leaf:
                if (!Leaf(node, value))
                    return false;
                break;
            case NodeShape::String:
            {
                const TypeTree& array = node.children.front();
                size_t count = 0;
                if (!Count(1, &count))
                    return false;
                *value = std::string(reinterpret_cast<const char*>(m_Data + m_Position), count);
                m_Position += count;
                if (Aligns(array))
                    Align();
                break;
            }
            case NodeShape::Reference:
            {
                int32_t fileID = 0;
                int32_t pathID = 0;
                if (!Take(&fileID, 4) || !Take(&pathID, 4))
                    return false;
                *value = Reference(fileID, pathID);
                break;
            }
            case NodeShape::Array:
            {
                const TypeTree& element = ArrayElement(node);
                size_t count = 0;
                if (!Count(MinimumStreamSize(element), &count))
                    return false;
                *value = DataJSON::array();
                for (size_t i = 0; i < count; ++i)
                {
                    m_Path.PushIndex(i);
                    DataJSON item;
                    if (!Value(element, &item))
                        return false;
                    value->push_back(std::move(item));
                    m_Path.Pop();
                }
                break;
            }
            case NodeShape::Container:
                if (!Value(node.children.front(), value))
                    return false;
                break;
            case NodeShape::Compound:
                if (!Members(node, value))
                    return false;
                break;
        }
        if (Aligns(node))
            Align();
        return true;
    }

    bool Leaf(const TypeTree& node, DataJSON* value)
    {
        const LeafType* leaf = FindLeafType(node);
        if (leaf == nullptr)
            return Fail("type \"" + std::string(node.type.c_str()) + "\" has no JSON form");
        uint8_t bytes[8] = {};
        if (!Take(bytes, size_t(leaf->size)))
            return false;
        uint64_t raw = 0;
        for (int i = leaf->size - 1; i >= 0; --i)
            raw = (raw << 8) | bytes[i];
        switch (leaf->kind)
        {
            case LeafKind::Bool:
                *value = raw != 0;
                break;
            case LeafKind::Unsigned:
                *value = raw;
                break;
            case LeafKind::Signed:
            {
                int shift = 64 - 8 * leaf->size;
                *value = int64_t(raw << shift) >> shift;
                break;
            }
            case LeafKind::Float:
                if (leaf->size == 4)
                {
                    float f;
                    std::memcpy(&f, bytes, 4);
                    *value = FloatForJSON(f);
                }
                else
                {
                    double d;
                    std::memcpy(&d, bytes, 8);
                    *value = d;
                }
                break;
        }
        return true;
    }

    DataJSON Reference(int32_t fileID, int32_t pathID) const
    {
        if (fileID == 0 && pathID == 0)
            return nullptr;
        DataJSON reference = DataJSON::object();
        if (fileID > 0 && size_t(fileID) <= m_Externals.size())
            reference["file"] = m_Externals[size_t(fileID) - 1];
        else if (fileID != 0)
            reference["fileID"] = fileID;
        reference["localID"] = pathID;
        return reference;
    }

    bool Count(size_t minimumElementSize, size_t* count)
    {
        int32_t stored = 0;
        if (!Take(&stored, 4))
            return false;
        size_t left = m_Size - m_Position;
        if (stored < 0 || size_t(stored) > left / (minimumElementSize != 0 ? minimumElementSize : 1))
            return Fail("count " + std::to_string(stored) + " does not fit in the " + std::to_string(left) + " bytes left");
        *count = size_t(stored);
        return true;
    }

    bool Take(void* out, size_t size)
    {
        if (size > m_Size - m_Position)
            return Fail("the data ends inside this field");
        std::memcpy(out, m_Data + m_Position, size);
        m_Position += size;
        return true;
    }

    void Align() { m_Position = std::min(m_Size, (m_Position + 3) & ~size_t(3)); }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
    const std::vector<std::string>& m_Externals;
};

class JSONToBytes : public FieldWalk
{
public:
    JSONToBytes(ReferenceEncoder& references, std::vector<uint8_t>& bytes) : m_References(references), m_Bytes(bytes) {}

    bool Fields(const TypeTree& root, const DataJSON& given, const DataJSON& defaults)
    {
        if (!given.is_object())
            return Fail(std::string("expected an object of fields, got ") + JSONTypeName(given));
        return Members(root, &given, &defaults);
    }

private:
    // given or fallback may be null, not both.
    bool Value(const TypeTree& node, const DataJSON* given, const DataJSON* fallback)
    {
        const DataJSON& value = given != nullptr ? *given : *fallback;
        switch (ShapeOf(node))
        {
            case NodeShape::Leaf:
                if (!Leaf(node, value))
                    return false;
                break;
            case NodeShape::String:
            {
                if (!value.is_string())
                    return Expected("a string", value);
                const std::string& text = value.get_ref<const std::string&>();
                Write(int32_t(text.size()));
                m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
                if (Aligns(node.children.front()))
                    Align();
                break;
            }
            case NodeShape::Reference:
                if (!Reference(node, value))
                    return false;
                break;
            case NodeShape::Array:
            {
                if (!value.is_array())
                    return Expected("an array", value);
                const TypeTree& element = ArrayElement(node);
                Write(int32_t(value.size()));
                for (size_t i = 0; i < value.size(); ++i)
                {
                    m_Path.PushIndex(i);
                    if (!Value(element, &value[i], nullptr))
                        return false;
                    m_Path.Pop();
                }
                break;
            }
            case NodeShape::Container:
                if (!Value(node.children.front(), given, fallback))
                    return false;
                break;
            case NodeShape::Compound:
                if (given != nullptr && !given->is_object())
                    return Expected("an object", *given);
                if (!Members(node, given, fallback))
                    return false;
                break;
        }
        if (Aligns(node))
            Align();
        return true;
    }

    bool Members(const TypeTree& node, const DataJSON* given, const DataJSON* fallback)
    {
        if (given != nullptr)
        {
            for (auto it = given->begin(); it != given->end(); ++it)
            {
                bool known = false;
                for (const TypeTree& child : node.children)
                    known = known || child.name == it.key().c_str();
                if (!known)
                {
                    std::vector<std::string> names;
                    for (const TypeTree& child : node.children)
                        names.push_back(child.name.c_str());
                    const std::vector<std::string> nearest = NearestNames(it.key(), names, 1);
                    m_Path.Push(it.key());
                    return Fail("no such field in " + std::string(node.type.c_str()) +
                                (nearest.empty() ? std::string() : "; the nearest field is \"" + nearest.front() + "\""));
                }
            }
        }
        for (const TypeTree& child : node.children)
        {
            const char* name = child.name.c_str();
            const DataJSON* childGiven = Member(given, name);
            const DataJSON* childFallback = Member(fallback, name);
            m_Path.Push(name);
            if (childGiven == nullptr && childFallback == nullptr)
                return Fail("missing");
            if (!Value(child, childGiven, childFallback))
                return false;
            m_Path.Pop();
        }
        return true;
    }

    static const DataJSON* Member(const DataJSON* object, const char* name)
    {
        if (object == nullptr || !object->is_object())
            return nullptr;
        auto found = object->find(name);
        return found != object->end() ? &*found : nullptr;
    }

    bool Leaf(const TypeTree& node, const DataJSON& value)
    {
        const LeafType* leaf = FindLeafType(node);
        if (leaf == nullptr)
            return Fail("type \"" + std::string(node.type.c_str()) + "\" has no JSON form");
        uint64_t raw = 0;
        switch (leaf->kind)
        {
            case LeafKind::Bool:
                if (!value.is_boolean())
                    return Expected("a bool", value);
                raw = value.get<bool>() ? 1 : 0;
                break;
            case LeafKind::Float:
                if (!value.is_number())
                    return Expected("a number", value);
                if (leaf->size == 4)
                {
                    float f = float(value.get<double>());
                    uint32_t bits;
                    std::memcpy(&bits, &f, 4);
                    raw = bits;
                }
                else
                {
                    double d = value.get<double>();
                    std::memcpy(&raw, &d, 8);
                }
                break;
            case LeafKind::Signed:
            case LeafKind::Unsigned:
                if (!value.is_number_integer())
                    return Expected("an integer", value);
                if (!IntegerFits(*leaf, value, &raw))
                    return Fail(value.dump() + " is out of range for " + leaf->name);
                break;
        }
        for (int i = 0; i < leaf->size; ++i)
            m_Bytes.push_back(uint8_t(raw >> (8 * i)));
        return true;
    }

    static bool IntegerFits(const LeafType& leaf, const DataJSON& value, uint64_t* raw)
    {
        const int bits = 8 * leaf.size;
        if (value.is_number_unsigned())
        {
            uint64_t v = value.get<uint64_t>();
            uint64_t limit = leaf.kind == LeafKind::Unsigned ? (bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1)
                                                             : (uint64_t(1) << (bits - 1)) - 1;
            *raw = v;
            return v <= limit;
        }
        int64_t v = value.get<int64_t>();
        if (leaf.kind == LeafKind::Unsigned)
        {
            *raw = uint64_t(v);
            return v >= 0 && (bits == 64 || uint64_t(v) < (uint64_t(1) << bits));
        }
        int64_t low = bits == 64 ? std::numeric_limits<int64_t>::min() : -(int64_t(1) << (bits - 1));
        int64_t high = bits == 64 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << (bits - 1)) - 1;
        *raw = uint64_t(v);
        return v >= low && v <= high;
    }

    bool Reference(const TypeTree& node, const DataJSON& value)
    {
        int32_t fileID = 0;
        int32_t pathID = 0;
        if (!value.is_null())
        {
            if (!value.is_object())
                return Expected("null or a reference object", value);
            for (auto it = value.begin(); it != value.end(); ++it)
                if (it.key() != "file" && it.key() != "localID" && it.key() != "name")
                    return Fail("a reference holds \"file\" and \"localID\" (or \"name\"), not \"" + it.key() + "\"");
            std::string file;
            const DataJSON* fileValue = Member(&value, "file");
            bool hasFile = fileValue != nullptr;
            if (hasFile)
            {
                if (!fileValue->is_string())
                    return Fail("a reference's \"file\" must be a string");
                file = fileValue->get<std::string>();
            }
            // "PPtr<Transform>" holds a Transform or a class derived from it.
            const std::string type = node.type.c_str();
            const std::string expectedClass = type.substr(5, type.size() - 6);
            std::string reason;
            const DataJSON* localIDValue = Member(&value, "localID");
            const DataJSON* nameValue = Member(&value, "name");
            int64_t localID = 0;
            if (nameValue != nullptr)
            {
                if (localIDValue != nullptr)
                    return Fail("a reference holds a \"localID\" or a \"name\", not both");
                if (!hasFile || !nameValue->is_string())
                    return Fail("a reference by \"name\" needs a \"file\" and a text name");
                int found = 0;
                if (!m_References.FindNamedObject(file, nameValue->get<std::string>(), expectedClass, &found, &reason))
                    return Fail(reason);
                localID = found;
            }
            else
            {
                if (localIDValue == nullptr || !localIDValue->is_number_integer() ||
                    (localIDValue->is_number_unsigned() && localIDValue->get<uint64_t>() > uint64_t(INT32_MAX)))
                    return Fail("a reference needs an integer \"localID\"");
                localID = localIDValue->get<int64_t>();
                if (localID < std::numeric_limits<int32_t>::min() || localID > std::numeric_limits<int32_t>::max())
                    return Fail("local ID " + std::to_string(localID) + " is out of range");
            }
            int encodedFileID = 0;
            if (!m_References.EncodeReference(hasFile ? &file : nullptr, int(localID), expectedClass, &encodedFileID,
                                              &reason))
                return Fail(reason);
            fileID = encodedFileID;
            pathID = int32_t(localID);
        }
        Write(fileID);
        Write(pathID);
        return true;
    }

    void Write(int32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    }

    void Align()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
    }

    bool Expected(const char* what, const DataJSON& value)
    {
        return Fail(std::string("expected ") + what + ", got " + JSONTypeName(value));
    }

    ReferenceEncoder& m_References;
    std::vector<uint8_t>& m_Bytes;
};
} // namespace

bool TypeTreeBytesToJSON(const TypeTree& root, const uint8_t* data, size_t size,
                         const std::vector<std::string>& externals, DataJSON* fields, std::string* error)
{
    BytesToJSON walker(data, size, externals);
    if (walker.Fields(root, fields))
        return true;
    *error = walker.Error();
    return false;
}

bool JSONToTypeTreeBytes(const TypeTree& root, const DataJSON& given, const DataJSON& defaults,
                         ReferenceEncoder& references, std::vector<uint8_t>* bytes, std::string* error)
{
    bytes->clear();
    JSONToBytes walker(references, *bytes);
    if (walker.Fields(root, given, defaults))
        return true;
    *error = walker.Error();
    return false;
}
