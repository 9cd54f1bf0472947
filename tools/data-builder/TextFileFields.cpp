/*
 * Replaces file references inside a description's fields with the contents of the files they name.
 * Resolve walks the JSON depth first and changes it in place, carrying the field's path along for
 * messages. HasFileFields makes the same search over the packed form without opening a file, so a
 * caller can tell beforehand whether there is anything to resolve.
 */
#include "TextFileFields.h"

#include "Runtime/Core/Utilities/PathNames.h"

#include <fstream>
#include <sstream>

namespace
{
bool IsTextFileReference(const DataJSON& value)
{
    // An object with a second key is an ordinary value, and its members are walked instead.
    return value.is_object() && value.size() == 1 && value.contains("textFile");
}

// A persistent pointer always has its "localID", so a lone "file" is bytes.
bool IsByteFileReference(const DataJSON& value)
{
    return value.is_object() && value.size() == 1 && value.contains("file");
}

// Relative, and no component is "..".
bool StaysInFolder(const std::string& name)
{
    // A NUL would end the name early when the file is opened, so the name checked would not be the
    // name used.
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // Whole components are compared: "a/../b" is refused, while "a..b" and "..." pass. The loop
    // also runs when start equals the size, which is the empty component after a trailing slash.
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

bool Resolve(DataJSON& value, const std::string& folder, const std::string& where, std::string* error)
{
    const bool text = IsTextFileReference(value);
    if (text || IsByteFileReference(value))
    {
        const char* key = text ? "textFile" : "file";
        // This refers into value, so the path is built from it before value is overwritten.
        const DataJSON& name = value[key];
        if (!name.is_string() || !StaysInFolder(name.get<std::string>()))
        {
            *error = "field \"" + where + "\": \"" + key + "\" must name a file inside the description's folder";
            return false;
        }
        const std::string path = AppendPathComponent(folder, name.get<std::string>());
        std::ifstream file(path, std::ios::binary);
        std::ostringstream contents;
        // An empty file reads as nothing, not as a failure.
        if (!file || (file.peek() != std::char_traits<char>::eof() && !(contents << file.rdbuf())))
        {
            *error = "field \"" + where + "\": cannot read the " + (text ? "text" : "byte") + " file '" + path + "'";
            return false;
        }
        if (text)
        {
            value = contents.str();
            return true;
        }
        const std::string bytes = contents.str();
        // Bytes go in as numbers from 0 to 255: 0xFF is 255, not -1, even where char is signed.
        value = DataJSON::array();
        for (char byte : bytes)
            value.push_back(static_cast<unsigned char>(byte));
        return true;
    }
    // Paths grow as the walk goes down: member "b" of element 2 of "a" is named "a[2].b".
    if (value.is_object())
    {
        for (auto it = value.begin(); it != value.end(); ++it)
            if (!Resolve(it.value(), folder, where.empty() ? it.key() : where + "." + it.key(), error))
                return false;
    }
    else if (value.is_array())
    {
        for (size_t i = 0; i < value.size(); ++i)
            if (!Resolve(value[i], folder, where + "[" + std::to_string(i) + "]", error))
                return false;
    }
    return true;
}

// An object whose one key (given once or more) is key.
bool HasOnlyKey(PackedValue value, std::string_view key)
{
    // Without the count test an empty object would pass, as the loop finds no other key in it.
    if (!value.IsObject() || value.Count() == 0)
        return false;
    PackedEntries entries(value);
    std::string_view name;
    PackedValue entry;
    while (entries.Next(&name, &entry))
        if (name != key)
            return false;
    return true;
}
} // namespace

bool HasFileFields(PackedValue fields)
{
    // The name is not examined here: {"file": 5} answers true too, and the refusal comes from
    // Resolve.
    if (HasOnlyKey(fields, "textFile") || HasOnlyKey(fields, "file"))
        return true;
    if (fields.IsObject())
    {
        PackedEntries entries(fields);
        std::string_view key;
        PackedValue value;
        while (entries.Next(&key, &value))
            if (HasFileFields(value))
                return true;
    }
    else if (fields.IsArray())
    {
        PackedElements elements(fields);
        PackedValue value;
        while (elements.Next(&value))
            if (HasFileFields(value))
                return true;
    }
    return false;
}

bool ResolveTextFileFields(DataJSON& fields, const std::string& folder, std::string* error)
{
    // On failure, references met before the failing one have already been replaced.
    return Resolve(fields, folder, "", error);
}
