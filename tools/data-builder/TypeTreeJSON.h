#pragma once
// Object data as JSON, through the class's type tree: the tree that the
// class's own transfer routine describes tells where each field's bytes lie,
// so no class needs JSON code of its own. A structure is an object keyed by
// field names, a string a string, an array, vector, map or set an array
// (a map's entries are {"first", "second"} pairs), a persistent pointer null
// or {"localID": n} in the same file or {"file": name, "localID": n} in
// another, and a basic value a number or a bool.

#include "DataJSON.h"
#include "PackedValue.h"

#include "Runtime/SerializeTransfer/TypeTree.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>
#include <vector>

// The object's fields from its stored bytes. externals name the files that
// persistent pointers refer to (m_FileID - 1). False, with the reason in
// error, when the bytes do not match the tree.
bool TypeTreeBytesToJSON(const TypeTree& root, const uint8_t* data, size_t size,
                         const std::vector<std::string>& externals, DataJSON* fields, std::string* error);

// Turns a reference's file name (null: the same file) and local ID into the
// stored m_FileID. expectedClass is the class the field's PPtr<T> names
// ("Transform"; a script's own type starts with '$').
class ReferenceEncoder
{
public:
    virtual ~ReferenceEncoder() {}
    // False, with the reason in error, for a reference that cannot be made,
    // such as one to an object of a class that does not fit the field.
    virtual bool EncodeReference(const std::string* file, int localID, const std::string& expectedClass, int* fileID,
                                 std::string* error) = 0;
    // The local ID of a reference given by name ({"file", "name"}); false,
    // with the reason, when the file has no such object of the class.
    virtual bool FindNamedObject(const std::string& file, const std::string& name, const std::string& expectedClass,
                                 int* localID, std::string* error) = 0;
};

// A class's type tree laid out once for writing fields, with the fields of
// a new object of it: each node's shape, leaf type, name and default value
// found ahead, so that writing an object walks an array rather than the
// tree's lists, type names and default fields.
class TypeTreeLayout
{
public:
    TypeTreeLayout(const TypeTree& root, const DataJSON& defaults);
    ~TypeTreeLayout();
    struct Node;
    const Node& operator[](size_t index) const;
    // The default value of a node, none inside an array (whose elements are
    // given in full).
    PackedValue Default(size_t index) const { return m_Defaults[index]; }

private:
    void AddChildren(const TypeTree& tree, size_t index);
    void FindDefaults(size_t index, PackedValue value);
    void FindMemberDefaults(size_t index, PackedValue object);

    std::vector<Node> m_Nodes; // the root first; each node's children side by side
    std::vector<uint8_t> m_PackedDefaults;
    std::vector<PackedValue> m_Defaults; // by node, into m_PackedDefaults
};

// The stored bytes of the fields given (an object), each missing field taken
// from the layout's defaults. Elements of arrays must be given in full.
// False, with the field and the reason in error, for an unknown field or a
// value of the wrong type.
bool JSONToTypeTreeBytes(const TypeTreeLayout& layout, PackedValue given, ReferenceEncoder& references,
                         dynamic_array<uint8_t>* bytes, std::string* error);
