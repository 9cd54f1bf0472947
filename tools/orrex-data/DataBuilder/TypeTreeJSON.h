#pragma once
// Object data as JSON, through the class's type tree: the tree that the
// class's own transfer routine describes tells where each field's bytes lie,
// so no class needs JSON code of its own. A structure is an object keyed by
// field names, a string a string, an array, vector, map or set an array
// (a map's entries are {"first", "second"} pairs), a persistent pointer null
// or {"localID": n} in the same file or {"file": name, "localID": n} in
// another, and a basic value a number or a bool.

#include "Runtime/SerializeTransfer/TypeTree.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

typedef nlohmann::ordered_json DataJSON;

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

// The stored bytes of the fields given, each missing field taken from
// defaults (the default object's fields). Elements of arrays must be given in
// full. False, with the field and the reason in error, for an unknown field
// or a value of the wrong type.
bool JSONToTypeTreeBytes(const TypeTree& root, const DataJSON& given, const DataJSON& defaults,
                         ReferenceEncoder& references, std::vector<uint8_t>* bytes, std::string* error);
