/*
 * Converts an object's serialized bytes to JSON and back, guided by its class's type tree.
 * BytesToJSON walks the tree itself; for writing, TypeTreeLayout first flattens the tree and its
 * defaults into indexed nodes, which JSONToBytes walks, taking the given value or else the
 * default. The bytes hold no names or markers, so both directions must agree on field order,
 * four-byte counts, low byte first and padding. ShapeOf classifies nodes for both. A walk ends at
 * its first failure, named by the path that FieldWalk keeps.
 */
#include "TypeTreeJSON.h"

#include "MessageText.h"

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
#include <string_view>

namespace
{
// The kind decides how the raw bytes are read and which JSON values are accepted in their place.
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

// A leaf type that is not in this table fails only when a value of it is walked, so an empty array
// of such a type still converts.
const LeafType kLeafTypes[] = {
    {"float", LeafKind::Float, 4},      {"double", LeafKind::Float, 8},      {"int", LeafKind::Signed, 4},
    {"SInt32", LeafKind::Signed, 4},    {"UInt32", LeafKind::Unsigned, 4},   {"unsigned int", LeafKind::Unsigned, 4},
    {"SInt16", LeafKind::Signed, 2},    {"UInt16", LeafKind::Unsigned, 2},   {"SInt64", LeafKind::Signed, 8},
    {"UInt64", LeafKind::Unsigned, 8},  {"SInt8", LeafKind::Signed, 1},      {"UInt8", LeafKind::Unsigned, 1},
    {"char", LeafKind::Signed, 1},      {"bool", LeafKind::Bool, 1},
};

const LeafType* FindLeafType(const TypeTree& node)
{
    // The size must match as well as the name: an "int" node of 8 bytes is not read as 4.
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

// The order of the tests matters. An array node has children too, so isArray comes first, and a
// string is also a node with one array child, so it must be recognised before Container.
NodeShape ShapeOf(const TypeTree& node)
{
    if (node.isArray)
        return NodeShape::Array;
    if (node.children.empty())
        return NodeShape::Leaf;
    const TypeTree& first = node.children.front();
    if (node.type == "string" && node.children.size() == 1 && first.isArray)
        return NodeShape::String;
    // The two children are the file ID and the path ID, which the walks handle together as one
    // reference.
    if (node.type.compare(0, 5, "PPtr<") == 0 && node.children.size() == 2)
        return NodeShape::Reference;
    if (node.children.size() == 1 && first.isArray)
        return NodeShape::Container;
    return NodeShape::Compound;
}

const TypeTree& ArrayElement(const TypeTree& array)
{
    // The last child, as the count comes before it. The node must be an array's, with children.
    return array.children.back();
}

// Padding belongs after the node's value, never before it.
bool Aligns(const TypeTree& node)
{
    return (node.metaFlag & kAlignBytesMetaFlag) != 0;
}

// Shortest decimal text that reads back as the same float, as a double, so
// that 0.1f prints as 0.1.
double FloatForJSON(float value)
{
    char text[32];
    // to_chars writes no terminator, so one byte of the buffer is held back for it. A plain cast
    // of 0.1f to double would print as 0.10000000149011612.
    std::to_chars_result result = std::to_chars(text, text + sizeof(text) - 1, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

// The path is put into words only for a failure: most walks never fail.
class FieldPath
{
public:
    void Push(std::string_view name) { m_Parts.push_back(Part{name, 0, false}); }
    void PushIndex(size_t index) { m_Parts.push_back(Part{std::string_view(), index, true}); }
    // Called when a value has succeeded. A failing walk returns without it, which does no harm
    // because the walk ends there.
    void Pop() { m_Parts.pop_back(); }
    std::string Text() const
    {
        // Pushing "a", index 2 and "b" gives "a[2].b": an index is attached directly, and a name
        // after a dot unless it comes first.
        std::string text;
        for (const Part& part : m_Parts)
        {
            if (part.isIndex)
                text += "[" + std::to_string(part.index) + "]";
            else
                text += (text.empty() ? "" : ".") + ShortText(part.name);
        }
        return text;
    }

    // The innermost field's name, past the array indexes: "levels" for "levels[2]".
    std::string_view LastName() const
    {
        for (auto part = m_Parts.rbegin(); part != m_Parts.rend(); ++part)
            if (!part->isIndex)
                return part->name;
        return std::string_view();
    }

private:
    struct Part
    {
        std::string_view name; // lives as long as the walk
        size_t index;
        bool isIndex;
    };
    std::vector<Part> m_Parts;
};

// Fields whose strings are names (of objects, levels, scripts, tags and
// layers), which the engine compares, prints and makes paths of.
bool IsNameField(std::string_view field)
{
    static const char* const kNames[] = {"m_Name",         "m_ClassName", "m_Namespace", "m_AssemblyName",
                                         "m_AssemblyNames", "levels",      "tags"};
    for (const char* name : kNames)
        if (field == name)
            return true;
    // rfind from position 0 is a test for the beginning, so "User Layer 8" matches.
    return field.rfind("Builtin Layer ", 0) == 0 || field.rfind("User Layer ", 0) == 0;
}

// What both walks share: the path of the field being walked, and the first
// failure, named by that path.
class FieldWalk
{
public:
    const std::string& Error() const { return m_Error; }

protected:
    // Returns false so that a caller can return its result directly. At the root the path is empty
    // and the reason stands alone.
    bool Fail(const std::string& reason)
    {
        const std::string path = m_Path.Text();
        m_Error = path.empty() ? reason : "field \"" + path + "\": " + reason;
        return false;
    }

    FieldPath m_Path;
    std::string m_Error;
};

class BytesToJSON : public FieldWalk
{
public:
    // The data and the list of externals are borrowed and must outlive the walk.
    BytesToJSON(const uint8_t* data, size_t size, const std::vector<std::string>& externals)
        : m_Data(data), m_Size(size), m_Position(0), m_Externals(externals)
    {
    }

    bool Fields(const TypeTree& root, DataJSON* fields)
    {
        if (!Members(root, fields))
            return false;
        // Bytes left over mean that the tree does not describe this data. The path is empty again
        // here, so the message names no field.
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
            // The children are read in stream order. Two of the same name share one key, and the
            // later value stays.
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
                // A character takes one byte, so Count has already made sure that the whole text
                // lies inside the data.
                if (!Count(1, &count))
                    return false;
                *value = std::string(reinterpret_cast<const char*>(m_Data + m_Position), count);
                m_Position += count;
                // A string can be aligned twice, by its array here and by its own node at the end.
                // The second time changes nothing if the position is already a multiple of 4.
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
                // The smallest size of an element bounds the count before the loop: with 40 bytes
                // left and elements of at least 8, a count of 6 is refused.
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
                // A container has no bytes of its own, so its JSON is the plain array.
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
        // The low byte is stored first, so the loop starts at the highest: 0x34 0x12 becomes
        // 0x1234.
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
                // Moves the sign bit to the top and back down to extend it. For the SInt8 byte
                // 0xFE the shift is 56 and the result is -2, not 254.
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
        // Both IDs zero is the null reference, which the writer turns back into two zeros.
        if (fileID == 0 && pathID == 0)
            return nullptr;
        DataJSON reference = DataJSON::object();
        // File IDs count from 1, so 1 names m_Externals[0]. An ID without an entry is kept as a
        // number under "fileID", a key the writer does not accept.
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
        // Dividing what is left avoids a product that could overflow. An element that may take no
        // bytes counts as one, which keeps the divisor from being zero and the loop bounded by the
        // data.
        if (stored < 0 || size_t(stored) > left / (minimumElementSize != 0 ? minimumElementSize : 1))
            return Fail("count " + std::to_string(stored) + " does not fit in the " + std::to_string(left) + " bytes left");
        *count = size_t(stored);
        return true;
    }

    bool Take(void* out, size_t size)
    {
        // The subtraction cannot wrap, because m_Position never passes m_Size; Align keeps to that
        // as well.
        if (size > m_Size - m_Position)
            return Fail("the data ends inside this field");
        std::memcpy(out, m_Data + m_Position, size);
        m_Position += size;
        return true;
    }

    // Rounds up to a multiple of 4 from the start of the data: 5 becomes 8, and 8 stays. The data
    // may end without its last padding, hence the cap at m_Size.
    void Align() { m_Position = std::min(m_Size, (m_Position + 3) & ~size_t(3)); }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
    const std::vector<std::string>& m_Externals;
};

} // namespace

// One node of the flattened tree. What would otherwise be worked out from the type strings for
// each object is stored here once.
struct TypeTreeLayout::Node
{
    NodeShape shape;
    const LeafType* leaf; // a leaf's type; null when it has no JSON form
    bool aligns;
    bool textAligns; // a string's characters are aligned after
    std::string name;
    std::string type;
    std::string expectedClass; // a reference's class: "Transform" for "PPtr<Transform>"
    // The children lie side by side, at firstChild up to firstChild + childCount - 1.
    size_t firstChild;
    size_t childCount;
    size_t element; // an array's element
};

namespace
{
// The fields of an object, packed, written through a class's field layout.
class JSONToBytes : public FieldWalk
{
public:
    // The output is appended to, and the padding counts from its start, so bytes must be empty
    // when the walk begins.
    JSONToBytes(const TypeTreeLayout& layout, ReferenceEncoder& references, dynamic_array<uint8_t>& bytes)
        : m_Layout(layout), m_References(references), m_Bytes(bytes)
    {
    }

    bool Fields(PackedValue given)
    {
        if (!given.IsObject())
            return Fail(std::string("expected an object of fields, got ") + given.TypeName());
        // Node 0 is the root.
        return Members(0, given, m_Layout.Default(0));
    }

private:
    typedef TypeTreeLayout::Node Node;

    // given or fallback may be none, not both.
    bool Value(size_t index, PackedValue given, PackedValue fallback)
    {
        const Node& node = m_Layout[index];
        // A leaf, string, reference or array takes the given value whole or the default whole.
        // Compounds and containers pass both on instead: {"x": 1} given over the default {"x": 0,
        // "y": 2} writes 1 and 2, while a given array replaces the default array entirely.
        const PackedValue value = !given.IsNone() ? given : fallback;
        switch (node.shape)
        {
            case NodeShape::Leaf:
                if (!Leaf(node, value))
                    return false;
                break;
            case NodeShape::String:
            {
                if (!value.IsString())
                    return Expected("a string", value);
                const std::string_view text = value.String();
                // For an array of strings the path ends in an index, so the check looks at the
                // field that holds the array.
                if (IsNameField(m_Path.LastName()))
                {
                    const std::string control = FindControlCharacter(text);
                    if (!control.empty())
                        return Fail("a name may not hold control characters; this one holds " + control);
                }
                Write(int32_t(text.size()));
                const size_t at = m_Bytes.size();
                m_Bytes.resize_uninitialized(at + text.size(), true);
                // The size shows whether the buffer really grew; without this test the copy below
                // could write past its end.
                if (m_Bytes.size() != at + text.size())
                    return Fail("out of memory for a string of " + std::to_string(text.size()) + " bytes");
                std::memcpy(m_Bytes.data() + at, text.data(), text.size());
                if (node.textAligns)
                    Align();
                break;
            }
            case NodeShape::Reference:
                if (!Reference(node, value))
                    return false;
                break;
            case NodeShape::Array:
            {
                if (!value.IsArray())
                    return Expected("an array", value);
                // The count precedes the elements, just as BytesToJSON reads it.
                Write(int32_t(value.Count()));
                PackedElements elements(value);
                PackedValue item;
                for (size_t i = 0; elements.Next(&item); ++i)
                {
                    m_Path.PushIndex(i);
                    // Elements have no defaults, so an object inside an array must give each of
                    // its members.
                    if (!Value(node.element, item, PackedValue()))
                        return false;
                    m_Path.Pop();
                }
                break;
            }
            case NodeShape::Container:
                if (!Value(node.firstChild, given, fallback))
                    return false;
                break;
            case NodeShape::Compound:
                if (!given.IsNone() && !given.IsObject())
                    return Expected("an object", given);
                if (!Members(index, given, fallback))
                    return false;
                break;
        }
        if (node.aligns)
            Align();
        return true;
    }

    // Each child's given value is found in one pass over the object, then
    // the children are written in the tree's order; a child's fallback is
    // its default while its parent has one.
    bool Members(size_t index, PackedValue given, PackedValue fallback)
    {
        const Node& node = m_Layout[index];
        const size_t count = node.childCount;
        // m_Found serves as a stack: each open object holds the slots from its base up. Nested
        // objects may make the vector grow and move, so slots are reached by index and no pointer
        // to one is kept.
        const size_t base = m_Found.size();
        m_Found.resize(base + count);
        if (!given.IsNone())
        {
            PackedEntries entries(given);
            std::string_view key;
            PackedValue value;
            // The whole object is matched before any of it is written, so an unknown key is
            // reported ahead of errors in the values.
            while (entries.Next(&key, &value))
            {
                if (!Assign(node, key, value, base))
                    return UnknownField(node, key);
            }
        }
        for (size_t i = 0; i < count; ++i)
        {
            const size_t child = node.firstChild + i;
            const PackedValue childGiven = m_Found[base + i];
            // The parent's fallback only tells whether defaults apply here; the value itself comes
            // from the layout, which holds one for each node.
            const PackedValue childFallback = fallback.IsNone() ? PackedValue() : m_Layout.Default(child);
            m_Path.Push(m_Layout[child].name);
            if (childGiven.IsNone() && childFallback.IsNone())
                return Fail("missing");
            if (!Value(child, childGiven, childFallback))
                return false;
            m_Path.Pop();
        }
        // Gives the slots back, so that the parent's are on top again.
        m_Found.resize(base);
        return true;
    }

    // The value goes to every child of that name (the last value of a key
    // given twice); false when no child has the name.
    bool Assign(const Node& node, std::string_view key, PackedValue value, size_t slots)
    {
        bool known = false;
        // The loop goes on after a match, because siblings may share a name.
        for (size_t i = 0; i < node.childCount; ++i)
        {
            if (m_Layout[node.firstChild + i].name == key)
            {
                m_Found[slots + i] = value;
                known = true;
            }
        }
        return known;
    }

    bool UnknownField(const Node& node, std::string_view key)
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < node.childCount; ++i)
            names.push_back(m_Layout[node.firstChild + i].name);
        const std::vector<std::string> nearest = NearestNames(std::string(key), names, 1);
        // The unknown key joins the path so that the message names it. It is not popped, as the
        // walk ends here.
        m_Path.Push(key);
        return Fail("no such field in " + node.type +
                    (nearest.empty() ? std::string() : "; the nearest field is \"" + nearest.front() + "\""));
    }

    bool Leaf(const Node& node, PackedValue value)
    {
        const LeafType* leaf = node.leaf;
        if (leaf == nullptr)
            return Fail("type \"" + node.type + "\" has no JSON form");
        uint64_t raw = 0;
        switch (leaf->kind)
        {
            case LeafKind::Bool:
                if (!value.IsBool())
                    return Expected("a bool", value);
                raw = value.Bool() ? 1 : 0;
                break;
            case LeafKind::Float:
                if (!value.IsNumber())
                    return Expected("a number", value);
                if (leaf->size == 4)
                {
                    float f = float(value.Number());
                    uint32_t bits;
                    std::memcpy(&bits, &f, 4);
                    // The bits sit in the low half of raw, so the loop at the end writes floats
                    // and integers alike.
                    raw = bits;
                }
                else
                {
                    double d = value.Number();
                    std::memcpy(&raw, &d, 8);
                }
                break;
            case LeafKind::Signed:
            case LeafKind::Unsigned:
                // A whole number past 64 bits reads as a double: it is out
                // of range, not fractional.
                if (value.IsFloat() && std::isfinite(value.Number()) &&
                    std::floor(value.Number()) == value.Number() && std::fabs(value.Number()) >= 9223372036854775808.0)
                {
                    // The shortest scientific form of a double fits in 32 characters, and 1e300 is
                    // not spelled out in 301 digits. The bound above is 2 to the power 63; smaller
                    // whole floats go on to the integer test.
                    char text[32];
                    const auto written = std::to_chars(text, text + sizeof text, value.Number(), std::chars_format::scientific);
                    return Fail(std::string(text, written.ptr) + " is out of range for " + leaf->name);
                }
                if (!value.IsInteger())
                    return Expected("an integer", value);
                if (!IntegerFits(*leaf, value, &raw))
                    return Fail((value.IsUnsigned() ? std::to_string(value.Unsigned()) : std::to_string(value.Signed())) +
                                " is out of range for " + leaf->name);
                break;
        }
        // Low byte first and only as many as the leaf has: 258 as a UInt16 is written 0x02 0x01.
        for (int i = 0; i < leaf->size; ++i)
            m_Bytes.push_back(uint8_t(raw >> (8 * i)));
        return true;
    }

    // Unsigned and signed values are compared in their own types, so a large unsigned number is
    // not mistaken for a negative one. The caller uses raw only when the result is true.
    static bool IntegerFits(const LeafType& leaf, PackedValue value, uint64_t* raw)
    {
        const int bits = 8 * leaf.size;
        if (value.IsUnsigned())
        {
            uint64_t v = value.Unsigned();
            // A shift by 64 is undefined, so the full 64-bit range is written as all ones. The
            // limit is 255 for a UInt8 and 127 for an SInt8.
            uint64_t limit = leaf.kind == LeafKind::Unsigned ? (bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1)
                                                             : (uint64_t(1) << (bits - 1)) - 1;
            *raw = v;
            return v <= limit;
        }
        int64_t v = value.Signed();
        if (leaf.kind == LeafKind::Unsigned)
        {
            *raw = uint64_t(v);
            return v >= 0 && (bits == 64 || uint64_t(v) < (uint64_t(1) << bits));
        }
        // For an SInt8 the range is -128 to 127. At 64 bits these shifts would overflow, so the
        // type's own limits are used. A negative value keeps its two's complement in raw, whose
        // low bytes are the stored form: -2 as an SInt16 is 0xFE 0xFF.
        int64_t low = bits == 64 ? std::numeric_limits<int64_t>::min() : -(int64_t(1) << (bits - 1));
        int64_t high = bits == 64 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << (bits - 1)) - 1;
        *raw = uint64_t(v);
        return v >= low && v <= high;
    }

    // A null leaves both IDs zero. Otherwise the target is given by a local ID or by a name that
    // the encoder looks up, and the encoder then supplies the file ID.
    bool Reference(const Node& node, PackedValue value)
    {
        int32_t fileID = 0;
        int32_t pathID = 0;
        if (!value.IsNull())
        {
            if (!value.IsObject())
                return Expected("null or a reference object", value);
            PackedEntries entries(value);
            std::string_view key;
            PackedValue entry;
            while (entries.Next(&key, &entry))
                if (key != "file" && key != "localID" && key != "name")
                    return Fail("a reference holds \"file\" and \"localID\" (or \"name\"), not " + QuoteText(key));
            std::string file;
            const PackedValue fileValue = value.Find("file");
            const bool hasFile = !fileValue.IsNone();
            if (hasFile)
            {
                if (!fileValue.IsString())
                    return Fail("a reference's \"file\" must be a string");
                file = fileValue.String();
            }
            std::string reason;
            const PackedValue localIDValue = value.Find("localID");
            const PackedValue nameValue = value.Find("name");
            int64_t localID = 0;
            if (!nameValue.IsNone())
            {
                if (!localIDValue.IsNone())
                    return Fail("a reference holds a \"localID\" or a \"name\", not both");
                // A name is looked up inside a stated file, so it cannot stand without one.
                if (!hasFile || !nameValue.IsString())
                    return Fail("a reference by \"name\" needs a \"file\" and a text name");
                int found = 0;
                if (!m_References.FindNamedObject(file, std::string(nameValue.String()), node.expectedClass, &found,
                                                  &reason))
                    return Fail(reason);
                localID = found;
            }
            else
            {
                // Unsigned values are bounded here, before Signed reads them; the range test below
                // then deals with the signed ones.
                if (localIDValue.IsNone() || !localIDValue.IsInteger() ||
                    (localIDValue.IsUnsigned() && localIDValue.Unsigned() > uint64_t(INT32_MAX)))
                    return Fail("a reference needs an integer \"localID\"");
                localID = localIDValue.Signed();
                if (localID < std::numeric_limits<int32_t>::min() || localID > std::numeric_limits<int32_t>::max())
                    return Fail("local ID " + std::to_string(localID) + " is out of range");
            }
            int encodedFileID = 0;
            // With no "file" key the encoder gets a null pointer, which keeps an absent file apart
            // from an empty name.
            if (!m_References.EncodeReference(hasFile ? &file : nullptr, int(localID), node.expectedClass,
                                              &encodedFileID, &reason))
                return Fail(reason);
            fileID = encodedFileID;
            pathID = int32_t(localID);
        }
        // The file ID goes first, in the order in which BytesToJSON takes the two.
        Write(fileID);
        Write(pathID);
        return true;
    }

    void Write(int32_t value)
    {
        // The shift is made on the unsigned form, so -1 is written as four bytes of 0xFF.
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    }

    void Align()
    {
        // Counted from the start of the buffer: after 5 bytes, three zeros follow.
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
    }

    bool Expected(const char* what, PackedValue value)
    {
        return Fail(std::string("expected ") + what + ", got " + value.TypeName());
    }

    const TypeTreeLayout& m_Layout;
    ReferenceEncoder& m_References;
    dynamic_array<uint8_t>& m_Bytes;
    // The given values of each open object's children.
    std::vector<PackedValue> m_Found;
};
} // namespace

bool TypeTreeBytesToJSON(const TypeTree& root, const uint8_t* data, size_t size,
                         const std::vector<std::string>& externals, DataJSON* fields, std::string* error)
{
    // On failure, fields may hold the part that was read before it.
    BytesToJSON walker(data, size, externals);
    if (walker.Fields(root, fields))
        return true;
    *error = walker.Error();
    return false;
}

// The defaults found below are views into m_PackedDefaults, so the packed bytes are kept for as
// long as the layout. The nodes must all exist before defaults are looked up, since m_Defaults has
// one slot for each.
TypeTreeLayout::TypeTreeLayout(const TypeTree& root, const DataJSON& defaults) : m_PackedDefaults(PackJSON(defaults))
{
    m_Nodes.push_back(Node{});
    AddChildren(root, 0);
    m_Defaults.resize(m_Nodes.size());
    // Begins with the members and not with FindDefaults, so the root is treated as an object
    // whatever its shape.
    FindMemberDefaults(0, PackedValue(m_PackedDefaults.data()));
}

// Defined here because destroying the nodes needs the full type of Node, which the header only
// declares.
TypeTreeLayout::~TypeTreeLayout() = default;

const TypeTreeLayout::Node& TypeTreeLayout::operator[](size_t index) const
{
    return m_Nodes[index];
}

void TypeTreeLayout::AddChildren(const TypeTree& tree, size_t index)
{
    // The direct children get their places before any grandchild: with three children under the
    // root they are nodes 1 to 3, and the first child's own begin at 4. That keeps siblings
    // together.
    const size_t first = m_Nodes.size();
    {
        // The reference lives only inside this block, because the resize below may move the nodes.
        Node& node = m_Nodes[index];
        node.shape = ShapeOf(tree);
        node.leaf = node.shape == NodeShape::Leaf ? FindLeafType(tree) : nullptr;
        node.aligns = Aligns(tree);
        node.textAligns = node.shape == NodeShape::String && Aligns(tree.children.front());
        node.name = tree.name.c_str();
        node.type = tree.type.c_str();
        // Drops the five characters of "PPtr<" and the closing bracket: "PPtr<Transform>" has 15,
        // so 9 are taken from position 5.
        if (node.shape == NodeShape::Reference)
            node.expectedClass = node.type.substr(5, node.type.size() - 6);
        node.firstChild = first;
        node.childCount = tree.children.size();
        // The last child: for an array with a count and an element this is first + 1.
        node.element = first + (tree.children.empty() ? 0 : tree.children.size() - 1);
    }
    m_Nodes.resize(first + tree.children.size());
    size_t child = first;
    for (const TypeTree& childTree : tree.children)
        AddChildren(childTree, child++);
}

// A member's default is the value of its name in its parent's; a container
// passes its own to its array; an array's elements have none.
void TypeTreeLayout::FindDefaults(size_t index, PackedValue value)
{
    // The value may be none, and a node with neither a default nor a given value is reported as
    // missing during the walk.
    m_Defaults[index] = value;
    const Node& node = m_Nodes[index];
    if (node.shape == NodeShape::Compound)
        FindMemberDefaults(index, value);
    else if (node.shape == NodeShape::Container)
        FindDefaults(node.firstChild, value);
}

void TypeTreeLayout::FindMemberDefaults(size_t index, PackedValue object)
{
    m_Defaults[index] = object;
    const Node& node = m_Nodes[index];
    for (size_t i = 0; i < node.childCount; ++i)
        FindDefaults(node.firstChild + i, object.Find(m_Nodes[node.firstChild + i].name));
}

bool JSONToTypeTreeBytes(const TypeTreeLayout& layout, PackedValue given, ReferenceEncoder& references,
                         dynamic_array<uint8_t>* bytes, std::string* error)
{
    // Emptied first, so that alignment counts from this object's own start. After a failure, bytes
    // holds what was written up to that point.
    bytes->clear();
    JSONToBytes walker(layout, references, *bytes);
    if (walker.Fields(given))
        return true;
    *error = walker.Error();
    return false;
}
