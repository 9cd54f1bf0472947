#include "DescriptionReader.h"

#include "MessageText.h"

#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

namespace
{
// MessagePack written as the parser reads, each value in as few bytes as
// the JSON library's own packing takes, so that both read the same.
class PackedWriter
{
public:
    void Null() { m_Bytes.push_back(0xc0); }
    void Bool(bool value) { m_Bytes.push_back(value ? 0xc3 : 0xc2); }

    void Unsigned(uint64_t value)
    {
        if (value < 128)
            m_Bytes.push_back(uint8_t(value));
        else if (value <= 0xff)
            Coded(0xcc, value, 1);
        else if (value <= 0xffff)
            Coded(0xcd, value, 2);
        else if (value <= 0xffffffff)
            Coded(0xce, value, 4);
        else
            Coded(0xcf, value, 8);
    }

    void Signed(int64_t value)
    {
        if (value >= 0)
            Unsigned(uint64_t(value));
        else if (value >= -32)
            m_Bytes.push_back(uint8_t(int8_t(value)));
        else if (value >= std::numeric_limits<int8_t>::min())
            Coded(0xd0, uint64_t(value), 1);
        else if (value >= std::numeric_limits<int16_t>::min())
            Coded(0xd1, uint64_t(value), 2);
        else if (value >= std::numeric_limits<int32_t>::min())
            Coded(0xd2, uint64_t(value), 4);
        else
            Coded(0xd3, uint64_t(value), 8);
    }

    // A float when it holds the value exactly.
    void Float(double value)
    {
        if (value >= double(std::numeric_limits<float>::lowest()) && value <= double(std::numeric_limits<float>::max()) &&
            double(float(value)) == value)
        {
            const float single = float(value);
            uint32_t bits;
            std::memcpy(&bits, &single, 4);
            Coded(0xca, bits, 4);
            return;
        }
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        Coded(0xcb, bits, 8);
    }

    void String(const std::string& text)
    {
        const size_t size = text.size();
        if (size < 32)
            m_Bytes.push_back(uint8_t(0xa0 | size));
        else if (size <= 0xff)
            Coded(0xd9, size, 1);
        else if (size <= 0xffff)
            Coded(0xda, size, 2);
        else
            Coded(0xdb, size, 4);
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
    }

    void Binary(const std::vector<uint8_t>& bytes)
    {
        const size_t size = bytes.size();
        if (size <= 0xff)
            Coded(0xc4, size, 1);
        else if (size <= 0xffff)
            Coded(0xc5, size, 2);
        else
            Coded(0xc6, size, 4);
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    }

    // A container's count is known at its end: its head is written long
    // and shortened then.
    void StartObject() { Start(0xdf); }
    void StartArray() { Start(0xdd); }
    // An array counts its elements.
    void Counted() { ++m_Open.back().count; }
    // False when the object already has the key.
    bool Key(const std::string& name)
    {
        Container& object = m_Open.back();
        ++object.count;
        object.key = name;
        const bool fresh = m_Keys[m_Open.size() - 1].insert(name).second;
        const KeyShape shape = name == "file" ? KeyShape::File : name == "textFile" ? KeyShape::TextFile : KeyShape::Other;
        object.keys = object.count == 1 || object.keys == shape ? shape : KeyShape::Other;
        String(name);
        return fresh;
    }

    // Where the next value goes, from the packed object's top: "fields.m_Ints[2]".
    std::string Path() const
    {
        std::string path;
        for (size_t i = 0; i + 1 < m_Open.size(); ++i)
        {
            const Container& open = m_Open[i];
            if (m_Bytes[open.head] == 0xdf)
                path += (path.empty() ? "" : ".") + ShortText(open.key);
            else
                path += "[" + std::to_string(open.count - 1) + "]";
        }
        return path;
    }
    void End()
    {
        const Container ended = m_Open.back();
        m_Open.pop_back();
        const bool object = m_Bytes[ended.head] == 0xdf;
        m_MayNameFiles = m_MayNameFiles || (object && ended.keys != KeyShape::Other);
        uint8_t head[5];
        size_t size = 1;
        if (ended.count < 16)
            head[0] = uint8_t((object ? 0x80 : 0x90) | ended.count);
        else if (ended.count <= 0xffff)
        {
            head[0] = object ? 0xde : 0xdc;
            head[1] = uint8_t(ended.count >> 8);
            head[2] = uint8_t(ended.count);
            size = 3;
        }
        else
        {
            head[0] = object ? 0xdf : 0xdd;
            for (int i = 0; i < 4; ++i)
                head[1 + i] = uint8_t(ended.count >> (24 - 8 * i));
            size = 5;
        }
        const size_t body = ended.head + 5;
        std::memmove(&m_Bytes[ended.head + size], &m_Bytes[body], m_Bytes.size() - body);
        std::memcpy(&m_Bytes[ended.head], head, size);
        m_Bytes.resize(m_Bytes.size() - (5 - size));
    }

    bool Done() const { return m_Open.empty(); }
    // Some object of those written has the one key "file" or "textFile".
    bool MayNameFiles() const { return m_MayNameFiles; }
    // The bytes written, in as many bytes as they take; the writer starts again.
    std::vector<uint8_t> Take()
    {
        std::vector<uint8_t> bytes(m_Bytes.begin(), m_Bytes.end());
        m_Bytes.clear();
        m_MayNameFiles = false;
        return bytes;
    }

private:
    // What an object's keys have been so far (an object without keys is Other).
    enum class KeyShape : uint8_t
    {
        File,
        TextFile,
        Other,
    };
    struct Container
    {
        size_t head;
        uint32_t count;
        KeyShape keys;
        std::string key; // an object's last key
    };

    void Coded(uint8_t code, uint64_t value, int size)
    {
        m_Bytes.push_back(code);
        for (int i = size - 1; i >= 0; --i)
            m_Bytes.push_back(uint8_t(value >> (8 * i)));
    }

    void Start(uint8_t code)
    {
        m_Open.push_back(Container{m_Bytes.size(), 0, KeyShape::Other, std::string()});
        if (m_Keys.size() < m_Open.size())
            m_Keys.resize(m_Open.size());
        m_Keys[m_Open.size() - 1].clear();
        m_Bytes.insert(m_Bytes.end(), {code, 0, 0, 0, 0});
    }

    std::vector<uint8_t> m_Bytes;
    std::vector<Container> m_Open;
    // The keys of each open object, by depth (kept for their memory).
    std::vector<std::unordered_set<std::string>> m_Keys;
    bool m_MayNameFiles = false;
};

// The parser's events: a tree outside the files' objects, packed bytes
// inside each of them. (The parser's own callback reads every earlier element
// of an array again at each one's end.)
class DescriptionReader
{
public:
    DescriptionReader(DataJSON& root, DuplicateKey& duplicate) : m_Root(root), m_Duplicate(duplicate) {}

    bool null()
    {
        return Value([&] { m_Writer.Null(); }, [] { return DataJSON(nullptr); });
    }
    bool boolean(bool value)
    {
        return Value([&] { m_Writer.Bool(value); }, [&] { return DataJSON(value); });
    }
    bool number_integer(DataJSON::number_integer_t value)
    {
        return Value([&] { m_Writer.Signed(value); }, [&] { return DataJSON(value); });
    }
    bool number_unsigned(DataJSON::number_unsigned_t value)
    {
        return Value([&] { m_Writer.Unsigned(value); }, [&] { return DataJSON(value); });
    }
    bool number_float(DataJSON::number_float_t value, const DataJSON::string_t&)
    {
        return Value([&] { m_Writer.Float(value); }, [&] { return DataJSON(value); });
    }
    bool string(DataJSON::string_t& value)
    {
        return Value([&] { m_Writer.String(value); }, [&] { return DataJSON(std::move(value)); });
    }
    bool binary(DataJSON::binary_t& value)
    {
        return Value([&] { m_Writer.Binary(value); }, [&] { return DataJSON::binary(std::move(value)); });
    }

    bool start_object(size_t)
    {
        if (!Packing() && m_Open.size() == kObjectDepth && InFileObjects())
            m_PackedObject = true;
        if (Packing())
        {
            Packed();
            m_Writer.StartObject();
            return true;
        }
        m_Open.push_back(Add(DataJSON::object()));
        return true;
    }
    bool key(DataJSON::string_t& name)
    {
        if (Packing())
        {
            if (!m_Writer.Key(name) && !m_Duplicate.found)
            {
                Note(name, m_Writer.Path());
                m_Duplicate.object = long(m_Open[3]->size());
            }
            m_KeyWritten = true;
            return true;
        }
        const size_t depth = m_Open.size() - 1;
        if (depth < kObjectDepth)
            m_Keys[depth] = name;
        if (m_Open.back()->contains(name) && !m_Duplicate.found)
            Note(name, std::string());
        m_Element = &(*m_Open.back())[name];
        return true;
    }
    bool end_object()
    {
        if (Packing())
        {
            m_Writer.End();
            if (m_Writer.Done())
            {
                m_PackedObject = false;
                const uint64_t subtype = m_Writer.MayNameFiles() ? kPackedObjectMayNameFiles : 0;
                Add(DataJSON::binary(m_Writer.Take(), subtype));
            }
            return true;
        }
        m_Open.pop_back();
        return true;
    }
    bool start_array(size_t)
    {
        if (Packing())
        {
            Packed();
            m_Writer.StartArray();
            return true;
        }
        m_Open.push_back(Add(DataJSON::array()));
        return true;
    }
    bool end_array()
    {
        if (Packing())
            m_Writer.End();
        else
            m_Open.pop_back();
        return true;
    }
    template <class Exception>
    bool parse_error(size_t, const std::string&, const Exception& failure)
    {
        throw failure;
    }

private:
    // {"files": [{"objects": [object]}]}
    static const size_t kObjectDepth = 4;

    bool Packing() const { return m_PackedObject; }

    // The key's file, when it is inside one of "files".
    void Note(const std::string& name, const std::string& path)
    {
        m_Duplicate.found = true;
        m_Duplicate.key = name;
        m_Duplicate.path = path;
        if (m_Open.size() >= 3 && m_Open[0]->is_object() && m_Keys[0] == "files" && m_Open[1]->is_array())
            m_Duplicate.file = long(m_Open[1]->size()) - 1;
    }

    // A value: packed inside a file's object, else made and added to the tree.
    template <class Pack, class Make>
    bool Value(const Pack& pack, const Make& make)
    {
        if (!Packing())
            return Add(make()) != nullptr;
        Packed();
        pack();
        return true;
    }

    // A value inside the packed object: an array counts it; an object
    // counted it with its key.
    void Packed()
    {
        if (!m_KeyWritten && !m_Writer.Done())
            m_Writer.Counted();
        m_KeyWritten = false;
    }

    DataJSON* Add(DataJSON&& value)
    {
        if (m_Open.empty())
        {
            m_Root = std::move(value);
            return &m_Root;
        }
        if (m_Open.back()->is_array())
        {
            DataJSON::array_t& array = m_Open.back()->get_ref<DataJSON::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        *m_Element = std::move(value);
        return m_Element;
    }

    bool InFileObjects() const
    {
        return m_Open[0]->is_object() && m_Keys[0] == "files" && m_Open[1]->is_array() && m_Open[2]->is_object() &&
               m_Keys[2] == "objects" && m_Open[3]->is_array();
    }

    DataJSON& m_Root;
    DuplicateKey& m_Duplicate;
    std::vector<DataJSON*> m_Open; // the objects and arrays of the tree being read, outermost first
    DataJSON* m_Element = nullptr; // where an object's next value goes
    std::string m_Keys[kObjectDepth];
    PackedWriter m_Writer;
    bool m_PackedObject = false; // inside an object of a file's "objects"
    bool m_KeyWritten = false;   // the packed object's next value has its key written
};
} // namespace

DataJSON ReadDescriptionText(const std::string& text, DuplicateKey* duplicate)
{
    DataJSON description;
    *duplicate = DuplicateKey();
    DescriptionReader reader(description, *duplicate);
    DataJSON::sax_parse(text, &reader);
    return description;
}
