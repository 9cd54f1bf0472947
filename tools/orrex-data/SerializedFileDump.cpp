/*
 * Copies a serialized file's header, object table and external list into JSON. When objects are
 * asked for, the engine's reader creates each one not marked destroyed, its fields are taken by
 * writing it back to memory and walking those bytes with its type tree, and it is destroyed before
 * the next is read. An object that cannot be shown gets an error in its own entry and the dump
 * goes on; only a file that cannot be opened fails the call.
 */
#include "SerializedFileDump.h"

#include "PersistentIDTable.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferObjectBytes.h"

#include <cstdio>

namespace
{
// Objects are read one after another: two cached blocks are enough.
const size_t kFileCacheBlocks = 2;

// Each word is padded to eight digits, so the text is 32 characters and fills the buffer with its
// terminator: {1, 0, 0, 0} gives 00000001 and then 24 zeros.
std::string GUIDText(const uint32_t guid[4])
{
    char text[33];
    std::snprintf(text, sizeof(text), "%08x%08x%08x%08x", guid[0], guid[1], guid[2], guid[3]);
    return text;
}

// The fields the engine read, written back by the object's write transfer
// and walked with its type tree.
DataJSON ObjectFields(Object& object, const std::vector<std::string>& externals, std::string* error)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    WriteObjectToBytes(object, kSerializedFileTransfer | kSerializedFileOption, bytes);

    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    DataJSON fields;
    if (!TypeTreeBytesToJSON(tree, bytes.data(), bytes.size(), externals, &fields, error))
        return nullptr;
    return fields;
}
} // namespace

bool DumpSerializedFile(const std::string& path, bool withObjects, DataJSON* dump, std::string* error)
{
    SerializedFile file;
    if (!file.InitializeReadFromFile(path, nullptr, kPersistentFileBlockSize, kFileCacheBlocks, 0))
    {
        *error = "'" + path + "' is not a serialized file this engine reads";
        return false;
    }

    const SerializedFileHeader& header = file.GetHeader();
    *dump = DataJSON::object();
    // ordered_json keeps its members in a vector, so a new key in *dump can move the others.
    // headerJSON must be filled before engineVersion is added.
    DataJSON& headerJSON = (*dump)["header"];
    headerJSON["metadataSize"] = header.metadataSize;
    headerJSON["fileSize"] = header.fileSize;
    headerJSON["version"] = header.version;
    headerJSON["dataOffset"] = header.dataOffset;
    headerJSON["endianness"] = file.IsBigEndian() ? 1 : 0;
    (*dump)["engineVersion"] = file.GetEngineVersion();
    (*dump)["targetPlatform"] = file.GetTargetPlatform();

    std::vector<std::string> externals;
    DataJSON externalsJSON = DataJSON::array();
    for (size_t i = 0; i < file.GetExternalCount(); ++i)
    {
        const FileIdentifier& external = file.GetExternal(i);
        externals.push_back(external.pathName);
        DataJSON entry = DataJSON::object();
        entry["pathName"] = external.pathName;
        entry["bufferedPath"] = external.bufferedPath;
        entry["type"] = external.type;
        entry["guid"] = GUIDText(external.guid);
        externalsJSON.push_back(entry);
    }

    // For this version byteStart is shown relative to the data section: with a dataOffset of 4096,
    // a start of 4160 becomes 64. Other versions subtract nothing.
    const uint32_t dataBase = header.version == kSerializedFileVersion ? header.dataOffset : 0;
    PersistentIDTable ids;
    // This reference must stay valid through the loop, so no key may be added to *dump until the
    // loop ends; externals is therefore stored last.
    DataJSON& objects = (*dump)["objects"];
    objects = DataJSON::array();
    for (const ObjectInfo& info : file.GetObjects())
    {
        DataJSON entry = DataJSON::object();
        entry["localID"] = info.localID;
        entry["classID"] = info.classID;
        entry["byteStart"] = info.byteStart - dataBase;
        entry["byteSize"] = info.byteSize;
        if (withObjects && info.isDestroyed == 0)
        {
            Object* object = nullptr;
            file.ReadObject(info.localID, 0, kCreateObjectDefault, false, nullptr, &object);
            if (object == nullptr)
            {
                entry["fields"] = nullptr;
                entry["error"] = "class ID " + std::to_string(info.classID) + " cannot be created";
            }
            else
            {
                entry["class"] = object->GetClassName();
                if (file.IsBigEndian())
                {
                    entry["fields"] = nullptr;
                    entry["error"] = "objects of big-endian files are not read";
                }
                else
                {
                    std::string walkError;
                    entry["fields"] = ObjectFields(*object, externals, &walkError);
                    if (!walkError.empty())
                        entry["error"] = walkError;
                }
                // The class name and fields are already copied into entry, so nothing there refers
                // to the object any more.
                Object::DestroyLocked(object);
            }
        }
        objects.push_back(entry);
    }
    (*dump)["externals"] = externalsJSON;
    return true;
}
