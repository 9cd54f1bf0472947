/*
 * Turns a serialized file into JSON: the header, the objects in file order and the externals. Each
 * live object is created by the engine's reader, then its bytes are walked with its type tree:
 * ObjectFields writes the object back to get them, StoredScriptFields takes them from the file.
 * FileScripts has to load the scripts before the object loop, since script components look them up
 * while they are read. An object that fails gets an "error" in its own entry and the dump goes on.
 */
#include "SerializedFileDump.h"

#include "DataToolScripting.h"
#include "PersistentIDTable.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceImageLoading.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/SerializeTransfer/StreamedResourceSink.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"
#include "Runtime/Serialize/TransferObjectBytes.h"
#include "Runtime/Core/Utilities/FileContents.h"

#include <cstdio>
#include <map>
#include <vector>

namespace
{
// The file's companions, as the player finds them beside it.
class ResourceImages
{
public:
    explicit ResourceImages(const std::string& path)
    {
        for (int group = 0; group < kResourceImageGroupCount; ++group)
            m_Images[group] = LoadResourceImage(path, ResourceImageGroup(group));
    }
    ~ResourceImages()
    {
        for (ResourceImage* image : m_Images)
            DestroyResourceImage(image);
    }
    ResourceImage** Get() { return m_Images; }

private:
    ResourceImage* m_Images[kResourceImageGroupCount];
};

// Objects are read one after another: two cached blocks are enough.
const size_t kFileCacheBlocks = 2;

std::string GUIDText(const uint32_t guid[4])
{
    // Four words of eight hex digits and the terminator make 33. The zero padding keeps each word
    // at its place: {1, 0, 0, 0xab} starts with "00000001" and ends with "000000ab".
    char text[33];
    std::snprintf(text, sizeof(text), "%08x%08x%08x%08x", guid[0], guid[1], guid[2], guid[3]);
    return text;
}

// The fields the engine read, written back by the object's write transfer
// and walked with the type tree of this object: bytes it read from the
// "resS" companion show as the range it stores there.
DataJSON ObjectFields(Object& object, const std::vector<std::string>& externals, std::string* error)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    WriteObjectToBytes(object, kSerializedFileTransfer | kSerializedFileOption | kStreamedResourceImage, bytes);

    TypeTree tree;
    // The tree takes the same kStreamedResourceImage flag as the write above: the walk goes
    // through the bytes field by field, so both must describe one layout.
    GenerateTypeTree(object, tree, kStreamedResourceImage);
    DataJSON fields;
    if (!TypeTreeBytesToJSON(tree, bytes.data(), bytes.size(), externals, &fields, error))
        return nullptr;
    return fields;
}

// A script component's fields as stored, walked with the type tree its
// script gives it: written back, its reference fields would be null, since
// the tool loads none of the objects they name.
DataJSON StoredScriptFields(Object& object, const std::string& fileBytes, const ObjectInfo& info,
                            const std::vector<std::string>& externals, std::string* error)
{
    // Widened before the addition, so that the sum is not limited to the fields' own type. With a
    // start of 100 and a size of 50 a file of 150 bytes passes and one of 149 is refused.
    if (size_t(info.byteStart) + size_t(info.byteSize) > fileBytes.size())
    {
        *error = "the object's bytes lie outside the file";
        return nullptr;
    }
    TypeTree tree;
    // No transfer flags here, unlike in ObjectFields: these bytes are the file's own, not the
    // output of a write with kStreamedResourceImage.
    GenerateTypeTree(object, tree, 0);
    DataJSON fields;
    if (!TypeTreeBytesToJSON(tree, reinterpret_cast<const uint8_t*>(fileBytes.data()) + info.byteStart, info.byteSize,
                             externals, &fields, error))
        return nullptr;
    return fields;
}

// The file's script assets, read and resolved ahead of the other objects and
// bound to their own (0, local ID), so that its script components find them.
class FileScripts
{
public:
    ~FileScripts()
    {
        // The scripts kept by Load belong to this map, so whoever gets one from Find must not
        // destroy it.
        for (auto& entry : m_Scripts)
            Object::DestroyLocked(entry.second);
    }

    // Starts the runtime with the assemblies the scripts name.
    bool Load(SerializedFile& file, const std::string& managedDir, PersistentIDTable& ids, std::string* error)
    {
        // Two passes over the scripts: the first only collects assembly names and destroys each
        // script again, because the runtime needs the list before a script can be resolved. An
        // assembly is listed once for each script that names it.
        std::vector<std::string> assemblies;
        ForEachScript(file, [&](int, MonoScript& script) { assemblies.push_back(script.GetAssemblyName()); });
        if (!StartDataToolScripting(managedDir, assemblies, error))
            return false;
        ForEachScript(file, [&](int localID, MonoScript& script) {
            ResolveDataToolScript(script);
            // Bound under the instance ID of the kept object, which is why this pass runs with
            // keep set: a script destroyed after the visit would leave the ID pointing at nothing.
            ids.Bind(0, localID, script.GetInstanceID());
            m_Scripts[localID] = &script;
        }, true);
        return true;
    }

    MonoScript* Find(int localID) const
    {
        // Without a call to Load the map is empty, so the dump gets null for each ID and reads the
        // object itself.
        auto found = m_Scripts.find(localID);
        return found != m_Scripts.end() ? found->second : nullptr;
    }

private:
    // Each script of the file, destroyed after the call unless keep.
    template<class Visit>
    static void ForEachScript(SerializedFile& file, Visit visit, bool keep = false)
    {
        for (const ObjectInfo& info : file.GetObjects())
        {
            if (info.isDestroyed != 0 || info.classID != ClassID::MonoScript)
                continue;
            Object* object = nullptr;
            file.ReadObject(info.localID, 0, kCreateObjectDefault, false, nullptr, &object);
            MonoScript* script = dynamic_cast<MonoScript*>(object);
            if (script != nullptr)
                visit(info.localID, *script);
            // keep spares only real scripts. An object that turned out to be of another class was
            // not visited, so nobody else holds it and it goes in either case.
            if (object != nullptr && (script == nullptr || !keep))
                Object::DestroyLocked(object);
        }
    }

    std::map<int, MonoScript*> m_Scripts;
};
} // namespace

bool DumpSerializedFile(const std::string& path, bool withObjects, DataJSON* dump, std::string* error,
                        const std::string& managedDir)
{
    // Declared before the file, so that it is destroyed after it: the reader is handed these
    // images and must not outlive them.
    ResourceImages images(path);
    SerializedFile file;
    if (!file.InitializeReadFromFile(path, images.Get(), kPersistentFileBlockSize, kFileCacheBlocks, 0))
    {
        *error = "'" + path + "' is not a serialized file this engine reads";
        return false;
    }

    const SerializedFileHeader& header = file.GetHeader();
    *dump = DataJSON::object();
    DataJSON& headerJSON = (*dump)["header"];
    headerJSON["metadataSize"] = header.metadataSize;
    headerJSON["fileSize"] = header.fileSize;
    headerJSON["version"] = header.version;
    headerJSON["dataOffset"] = header.dataOffset;
    headerJSON["endianness"] = file.IsBigEndian() ? 1 : 0;
    (*dump)["engineVersion"] = file.GetEngineVersion();
    (*dump)["targetPlatform"] = file.GetTargetPlatform();

    // The path names are kept in file order beside the JSON entries, since the field walk takes
    // them as a plain list.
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

    // Object entries show byteStart relative to this base. With a dataOffset of 4096 an object at
    // 4196 is shown at 100; in a file of another format version the base is 0 and 4196 stays.
    const uint32_t dataBase = header.version == kSerializedFileVersion ? header.dataOffset : 0;
    PersistentIDTable ids;
    FileScripts scripts;
    // Everything script-related hangs on this flag: when it is false, fileBytes and scripts stay
    // empty and script components are shown by ObjectFields, like any other object.
    const bool withScripts = withObjects && !managedDir.empty() && !file.IsBigEndian();
    // Read before the runtime starts: its data folder becomes the base
    // directory that relative paths resolve against.
    std::string fileBytes;
    std::string readError;
    if (withScripts && !ReadStringFromFile(&fileBytes, path, &readError))
    {
        *error = "'" + path + "' cannot be read: " + readError;
        return false;
    }
    if (withScripts && !scripts.Load(file, managedDir, ids, error))
        return false;
    // This reference into *dump is used until the loop ends. "externals" is added only after that,
    // so no new key can move the array while it is being filled.
    DataJSON& objects = (*dump)["objects"];
    objects = DataJSON::array();
    for (const ObjectInfo& info : file.GetObjects())
    {
        DataJSON entry = DataJSON::object();
        entry["localID"] = info.localID;
        entry["classID"] = info.classID;
        entry["byteStart"] = info.byteStart - dataBase;
        entry["byteSize"] = info.byteSize;
        // A destroyed object's entry ends with the four numbers above, with neither "class" nor
        // "fields".
        if (withObjects && info.isDestroyed == 0)
        {
            // A script that FileScripts holds is used again instead of being read a second time
            // under the same local ID.
            MonoScript* script = scripts.Find(info.localID);
            Object* object = script;
            if (script == nullptr)
                file.ReadObject(info.localID, 0, kCreateObjectDefault, false, nullptr, &object);
            if (object == nullptr)
            {
                entry["fields"] = nullptr;
                entry["error"] = "class ID " + std::to_string(info.classID) + " cannot be created";
            }
            else
            {
                entry["class"] = object->GetClassName();
                // The class name is still given for a big-endian file; only the fields are left
                // null, with the reason.
                if (file.IsBigEndian())
                {
                    entry["fields"] = nullptr;
                    entry["error"] = "objects of big-endian files are not read";
                }
                else
                {
                    std::string walkError;
                    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(object);
                    // The script's own fields need a live managed instance. A component without
                    // one, for example because its script was not resolved, falls back to the
                    // fields the engine class writes. withScripts also guarantees that fileBytes
                    // has been filled.
                    if (withScripts && behaviour != nullptr && behaviour->GetInstance() != nullptr)
                        entry["fields"] = StoredScriptFields(*object, fileBytes, info, externals, &walkError);
                    else
                        entry["fields"] = ObjectFields(*object, externals, &walkError);
                    // A failed walk returned null, so the entry then has "fields" as null next to
                    // the reason.
                    if (!walkError.empty())
                        entry["error"] = walkError;
                }
                // Only what this loop read is destroyed here; a script from Find is still owned by
                // FileScripts.
                if (script == nullptr)
                    Object::DestroyLocked(object);
            }
        }
        objects.push_back(entry);
    }
    (*dump)["externals"] = externalsJSON;
    return true;
}
