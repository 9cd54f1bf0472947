#include "DataBuilder.h"

#include "DataToolScripting.h"
#include "DescriptionReader.h"
#include "FontImportInput.h"
#include "MessageText.h"
#include "tools/navmesh-soup-builder/NavMeshSoupBuilder.h"
#include "TerrainHeightmapInput.h"
#include "PersistentIDTable.h"
#include "ReferenceClasses.h"
#include "ScriptReferenceTargets.h"
#include "TextFileFields.h"
#include "PackedValue.h"
#include "TextureImageInput.h"
#include "TypeTreeJSON.h"

#include "Platform/uikit/BundleIdentifier.h"
#include "Runtime/BaseClasses/ClassTableStatus.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/AssemblyRecord.h"
#include "Runtime/Mono/MissingScriptClass.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"
#include "Runtime/Serialize/TransferObjectBytes.h"
#include "Runtime/Core/Utilities/FileContents.h"
#include "Runtime/Core/Utilities/PathNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
const int kFileTransferOptions = kSerializedFileTransfer | kSerializedFileOption;
// The built-in resources in a bundle's Data folder, where the player opens them.
const char* const kBuiltinResourcesFileName = "orrex default resources";

// What few objects have: where they come from, the files their imports
// read and what the imports made.
struct ObjectInputs
{
    std::string origin;    // where the object comes from, for messages; may be empty
    std::string image;     // a Texture2D's image file, resolved; empty for none
    std::string heightmap; // a TerrainData's heightmap picture, resolved; empty for none
    std::string ttf;       // a Font's TrueType file, resolved; empty for none
    std::vector<uint16_t> characters;
    // The TrueType import, on the font and on the texture it renders into.
    std::shared_ptr<const FontImport> fontImport;
    std::shared_ptr<const FontImport> fontAtlas;
};

// One for each object of the description, so kept small.
struct ObjectDescription
{
    int localID;
    std::string className;
    // The fields as the description gives them, packed (MessagePack) as they
    // were read, with their text files read in. Each pass reads them where
    // they lie.
    std::vector<uint8_t> packed; // empty: every field keeps its default
    std::unique_ptr<ObjectInputs> inputs; // null: none

    bool HasFields() const { return !packed.empty(); }
    PackedValue Fields() const { return HasFields() ? PackedValue(packed.data()) : PackedValue::EmptyObject(); }
    DataJSON UnpackedFields() const { return HasFields() ? Fields().Unpack() : DataJSON::object(); }
    void SetFields(const DataJSON& fields)
    {
        packed = PackJSON(fields);
    }
    const ObjectInputs& Inputs() const
    {
        static const ObjectInputs none;
        return inputs != nullptr ? *inputs : none;
    }
    ObjectInputs& EditInputs()
    {
        if (inputs == nullptr)
            inputs = std::make_unique<ObjectInputs>();
        return *inputs;
    }
};

struct FileDescription
{
    std::string name;
    std::vector<ObjectDescription> objects;
    std::unordered_map<int, size_t> indexByLocalID; // into objects, one for each object

    const ObjectDescription* Find(int localID) const
    {
        auto found = indexByLocalID.find(localID);
        return found != indexByLocalID.end() ? &objects[found->second] : nullptr;
    }
    ObjectDescription* Find(int localID)
    {
        return const_cast<ObjectDescription*>(static_cast<const FileDescription&>(*this).Find(localID));
    }
};

struct ObjectDestroyer
{
    void operator()(Object* object) const { Object::DestroyLocked(object); }
};
typedef std::unique_ptr<Object, ObjectDestroyer> ObjectHandle;

// A class's type tree and the fields of a new object of it, by class ID and,
// for a script component, its script's instance ID, within one file (whose
// table gives the instance IDs).
struct ClassDefaults
{
    TypeTree tree;
    std::unique_ptr<TypeTreeLayout> layout; // with the default fields
};
typedef std::map<std::pair<int, int>, std::unique_ptr<ClassDefaults>> DefaultsByClass;

// The script assets built ahead of the other objects when the managed
// runtime runs, by file name and local ID; they live until the build ends.
typedef std::map<std::pair<std::string, int>, ObjectHandle> BuiltScripts;

// What the built-in resources file a bundle plays with holds, by local ID:
// the described file of that name, or the one already in OUT_DIR (a
// bundle's Data folder, where the player finds it). The engine's table
// lists more than any such file holds; a reference to a row the file lacks
// would find nothing at run time.
struct BuiltResources
{
    bool known = false;
    std::string where; // for messages
    std::unordered_map<int, int> classByLocalID;
};

// m_FileID for the references of one output file: 0 for its own objects,
// the external's position + 1 for another file's, in order of first use.
class FileReferences : public ReferenceEncoder
{
public:
    FileReferences(const FileDescription& self, const std::map<std::string, const FileDescription*>& files,
                   const BuiltScripts& scripts, PersistentIDTable& ids, const BuiltResources& builtResources)
        : m_Self(self), m_Files(files), m_Scripts(scripts), m_IDs(ids), m_BuiltResources(builtResources)
    {
    }

    // A reference to a built script asset is bound to it, so that reading
    // the reference finds the script.
    bool EncodeReference(const std::string* file, int localID, const std::string& expectedClass, int* fileID,
                         std::string* error) override
    {
        if (!Encode(file, localID, expectedClass, fileID, error))
            return false;
        auto script = m_Scripts.find(std::make_pair(file != nullptr ? *file : m_Self.name, localID));
        if (script != m_Scripts.end())
            m_IDs.Bind(*fileID, localID, script->second->GetInstanceID());
        return true;
    }

    bool FindNamedObject(const std::string& file, const std::string& name, const std::string& expectedClass,
                         int* localID, std::string* error) override
    {
        if (!IsBuiltinResourcesFile(file))
            return Fail(error, std::string("only the built-in resources (\"") + kBuiltinResourcesPath +
                                   "\") are named by \"name\"; give a \"localID\"");
        return FindBuiltinResource(name, expectedClass, localID, error) && CheckBuilt(*localID, error);
    }

    const std::vector<std::string>& Externals() const { return m_Externals; }

private:
    bool Encode(const std::string* file, int localID, const std::string& expectedClass, int* fileID,
                std::string* error)
    {
        if (file == nullptr || *file == m_Self.name)
        {
            const ObjectDescription* named = m_Self.Find(localID);
            if (named == nullptr)
                return Fail(error, "this file has no object with local ID " + std::to_string(localID));
            if (!FitsField(named->className, localID, expectedClass, error))
                return false;
            *fileID = 0;
            return true;
        }
        if (file->empty())
            return Fail(error, "a reference's \"file\" must not be empty");
        auto described = m_Files.find(*file);
        if (described != m_Files.end())
        {
            const ObjectDescription* named = described->second->Find(localID);
            if (named == nullptr)
                return Fail(error, "file \"" + *file + "\" has no object with local ID " + std::to_string(localID));
            if (!FitsField(named->className, localID, expectedClass, error))
                return false;
        }
        // The built-in resources are checked against their table; other
        // files outside the description are taken on trust.
        if (described == m_Files.end() && IsBuiltinResourcesFile(*file) &&
            (!CheckBuiltinResource(localID, expectedClass, error) || !CheckBuilt(localID, error)))
            return false;
        for (size_t i = 0; i < m_Externals.size(); ++i)
        {
            if (m_Externals[i] == *file)
            {
                *fileID = int(i) + 1;
                return true;
            }
        }
        m_Externals.push_back(*file);
        *fileID = int(m_Externals.size());
        return true;
    }

    // Each pair of classes is looked up once: a file's references name few.
    bool FitsField(const std::string& className, int localID, const std::string& expectedClass, std::string* error)
    {
        std::string reason;
        const auto pair = std::make_pair(className, expectedClass);
        auto known = m_Fits.find(pair);
        if (known == m_Fits.end())
            known = m_Fits.emplace(pair, ClassFitsField(className, expectedClass, &reason)).first;
        if (known->second)
            return true;
        ClassFitsField(className, expectedClass, &reason);
        return Fail(error, "object " + std::to_string(localID) + reason);
    }

    // A built-in object the table lists must be in the built file too.
    bool CheckBuilt(int localID, std::string* error) const
    {
        if (!m_BuiltResources.known || m_BuiltResources.classByLocalID.count(localID) != 0)
            return true;
        size_t count = 0;
        const BuiltinResourceRow* rows = GetBuiltinResourceRows(&count);
        std::string named;
        for (size_t i = 0; i < count; ++i)
            if (rows[i].fileID == localID)
                named = std::string(" (") + rows[i].className + " \"" + rows[i].name + "\")";
        return Fail(error, "the built-in resources hold no object of local ID " + std::to_string(localID) + named +
                               ": " + m_BuiltResources.where + " lacks it");
    }

    static bool Fail(std::string* error, const std::string& reason)
    {
        *error = reason;
        return false;
    }

    const FileDescription& m_Self;
    const std::map<std::string, const FileDescription*>& m_Files;
    const BuiltScripts& m_Scripts;
    PersistentIDTable& m_IDs;
    const BuiltResources& m_BuiltResources;
    std::vector<std::string> m_Externals;
    std::map<std::pair<std::string, std::string>, bool> m_Fits; // by class and field class
};

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           FindControlCharacter(name).empty();
}

// The keys of a described object, read in one pass: the last value of each
// key an object may have, and the first key it may not.
struct ObjectKeys
{
    PackedValue className;
    PackedValue localID;
    PackedValue origin;
    PackedValue fields;
    PackedValue image;
    PackedValue ttf;
    PackedValue characters;
    PackedValue navMeshSoup;
    PackedValue heightmap;
    bool hasUnknown = false;
    std::string unknown;

    explicit ObjectKeys(PackedValue object)
    {
        const std::pair<const char*, PackedValue ObjectKeys::*> known[] = {
            {"class", &ObjectKeys::className}, {"localID", &ObjectKeys::localID},
            {"origin", &ObjectKeys::origin},   {"fields", &ObjectKeys::fields},
            {"image", &ObjectKeys::image},     {"ttf", &ObjectKeys::ttf},
            {"characters", &ObjectKeys::characters}, {"navMeshSoup", &ObjectKeys::navMeshSoup},
            {"heightmap", &ObjectKeys::heightmap},
        };
        PackedEntries entries(object);
        std::string_view key;
        PackedValue value;
        while (entries.Next(&key, &value))
        {
            bool found = false;
            for (const auto& entry : known)
            {
                if (key == entry.first)
                {
                    this->*entry.second = value;
                    found = true;
                    break;
                }
            }
            if (!found && !hasUnknown)
            {
                hasUnknown = true;
                unknown = key;
            }
        }
    }
};

bool CheckKeys(const DataJSON& object, std::initializer_list<const char*> allowed, std::string* unknown)
{
    for (auto it = object.begin(); it != object.end(); ++it)
    {
        bool known = false;
        for (const char* key : allowed)
            known = known || it.key() == key;
        if (!known)
        {
            *unknown = it.key();
            return false;
        }
    }
    return true;
}

class DataBuild
{
public:
    DataBuild(const std::string& descriptionName, const std::string& managedDir)
        : m_DescriptionName(descriptionName),
          m_DescriptionFolder(GetParentPath(PathFromWorkingDirectory(descriptionName))),
          m_ManagedDir(managedDir)
    {
    }

    // The text goes once it is parsed.
    bool Run(std::string text, const std::string& outDir)
    {
        DataJSON description;
        try
        {
            description = ReadDescriptionText(text, &m_Duplicate);
        }
        // A number out of range is the library's out_of_range, not a parse error.
        catch (const DataJSON::exception& failure)
        {
            return Fail(std::string("the description is not valid JSON: ") + failure.what());
        }
        std::string().swap(text);
        if (!ReadDescription(description))
            return false;
        // One outside the files' objects (whose reading names their own).
        if (m_Duplicate.found)
            return Fail(DuplicateKeyText(m_Duplicate.file >= 0 && size_t(m_Duplicate.file) < m_Files.size()
                                             ? "file " + QuoteText(m_Files[size_t(m_Duplicate.file)].name)
                                             : std::string()));
        // Each object has moved to its description; the rest of the tree is
        // not needed again.
        description = DataJSON();
        if (!CheckSceneList() || !ResolveComponentLists() || !ImportFonts())
            return false;
        AddLevelManagers();
        FindBuiltResources(outDir);
        if (!m_ManagedDir.empty() && !StartScripting())
            return false;

        std::vector<OutputFile> outputs;
        for (const FileDescription& file : m_Files)
        {
            if (!BuildFile(file, outputs))
                return false;
        }
        // The record and the identifier go with a bundle's main data; a
        // description of other files (the built-in resources) shares its
        // folder with one.
        if (m_FilesByName.count("mainData") != 0)
        {
            if (!AddBundleIdentifier(outDir, outputs))
                return false;
            // Last, as it makes the scripts' images: nothing that follows
            // refuses the build.
            if (IsDataToolScriptingStarted() && !AddAssemblyRecord(outputs))
                return false;
            // An earlier build's record would refuse the assemblies this
            // build's scripts were not laid out from.
            if (!IsDataToolScriptingStarted())
                m_Removed.push_back(kAssemblyRecordFileName);
        }
        return WriteAll(outDir, outputs);
    }

    ~DataBuild()
    {
        // Script components let go of their instances before the scripts go.
        m_Scripts.clear();
    }

    const std::string& Error() const { return m_Error; }
    // What the build took away from OUT_DIR, one line each.
    std::string Notes() const
    {
        std::string lines;
        for (const std::string& path : m_RemovedNotes)
            lines += "removed \"" + path + "\", the assembly record of an earlier build: this one was made without "
                     "--managed, so the player loads the assemblies unchecked\n";
        return lines;
    }
    // One line per broken asset, each ending in a newline.
    std::string BrokenAssets() const
    {
        std::string lines;
        for (const std::string& line : m_BrokenAssets)
            lines += line + "\n";
        return lines;
    }

private:
    void FindBuiltResources(const std::string& outDir)
    {
        auto described = m_FilesByName.find(kBuiltinResourcesFileName);
        if (described != m_FilesByName.end())
        {
            m_BuiltResources.known = true;
            m_BuiltResources.where = "the described file \"" + std::string(kBuiltinResourcesFileName) + "\"";
            for (const ObjectDescription& object : described->second->objects)
                m_BuiltResources.classByLocalID[object.localID] = Object::GetClassIDByName(object.className.c_str());
            return;
        }
        const std::string path = AppendPathComponent(PathFromWorkingDirectory(outDir), kBuiltinResourcesFileName);
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(path, ignored))
            return;
        SerializedFile file;
        ResourceImage* images[kResourceImageGroupCount] = {};
        if (!file.InitializeReadFromFile(path, images, kPersistentFileBlockSize, 4, 0))
            return;
        m_BuiltResources.known = true;
        m_BuiltResources.where = "\"" + path + "\"";
        for (const ObjectInfo& info : file.GetObjects())
            m_BuiltResources.classByLocalID[info.localID] = info.classID;
    }

    // The key given twice, in the object (or file, or description) named.
    std::string DuplicateKeyText(const std::string& named) const
    {
        if (named.empty())
            return "the key " + QuoteText(m_Duplicate.key) + " is given twice in the description; give each key once";
        return named + ": the key " + QuoteText(m_Duplicate.key) +
               (m_Duplicate.path.empty() ? std::string() : " of \"" + m_Duplicate.path + "\"") +
               " is given twice; give each key once";
    }

    // Moves each object's fields out of the description.
    bool ReadDescription(DataJSON& description)
    {
        std::string unknown;
        if (!description.is_object() || !description.contains("files") || !description["files"].is_array())
            return Fail("the description must be an object with a \"files\" array");
        if (!CheckKeys(description, {"files", "bundleIdentifier"}, &unknown))
            return Fail("unknown key " + QuoteText(unknown) + " in the description");
        if (description.contains("bundleIdentifier"))
            m_BundleIdentifier = std::make_unique<DataJSON>(description["bundleIdentifier"]);

        DataJSON& files = description["files"];
        m_Files.resize(files.size());
        for (size_t i = 0; i < files.size(); ++i)
        {
            DataJSON& file = files[i];
            FileDescription& out = m_Files[i];
            const std::string where = "file " + std::to_string(i);
            if (!file.is_object() || !file.contains("name") || !file["name"].is_string())
                return Fail(where + " needs a \"name\" string");
            out.name = file["name"].get<std::string>();
            if (!IsPlainFileName(out.name))
                return Fail(where + ": " + QuoteText(out.name) + " is not a plain file name");
            if (!CheckKeys(file, {"name", "objects"}, &unknown))
                return Fail("file " + QuoteText(out.name) + ": unknown key " + QuoteText(unknown));
            if (m_FilesByName.count(out.name) != 0)
                return Fail("file " + QuoteText(out.name) + " is described twice");
            m_FilesByName[out.name] = &out;
            if (!file.contains("objects"))
                continue;
            if (!file["objects"].is_array())
                return Fail("file \"" + out.name + "\": \"objects\" must be an array");
            if (!ReadObjects(file["objects"], out, long(i)))
                return false;
        }
        return true;
    }

    bool ReadObjects(DataJSON& objects, FileDescription& file, long fileIndex)
    {
        file.objects.reserve(objects.size());
        file.indexByLocalID.reserve(objects.size());
        for (size_t i = 0; i < objects.size(); ++i)
        {
            // The reader packed every object of the array; anything else is
            // no object.
            const auto where = [&] { return "file \"" + file.name + "\", object " + std::to_string(i); };
            if (!objects[i].is_binary())
                return Fail(where() + " must be an object");
            const bool mayNameFiles = objects[i].get_binary().subtype() == kPackedObjectMayNameFiles;
            std::vector<uint8_t> bytes = std::move(objects[i].get_binary());
            objects[i] = DataJSON();
            const ObjectKeys keys{PackedValue(bytes.data())};
            if (!keys.className.IsString())
                return Fail(where() + " needs a \"class\" name");
            const PackedValue localID = keys.localID;
            if (!localID.IsInteger() || (localID.IsUnsigned() && localID.Unsigned() > uint64_t(INT32_MAX)) ||
                localID.Signed() < INT32_MIN || localID.Signed() == 0)
                return Fail(where() + " needs a \"localID\": a non-zero 32-bit integer");
            ObjectDescription described;
            described.className = keys.className.String();
            described.localID = int(localID.Signed());
            const PackedValue fields = keys.fields;
            if (!keys.origin.IsNone())
            {
                if (!keys.origin.IsString())
                    return Fail(ObjectName(file, described) + ": \"origin\" must be a text");
                described.EditInputs().origin = keys.origin.String();
            }
            // Made only for a message: most objects have none.
            const auto named = [&] { return ObjectName(file, described); };
            if (m_Duplicate.found && m_Duplicate.file == fileIndex && m_Duplicate.object == long(i))
                return Fail(DuplicateKeyText(named()));
            if (keys.hasUnknown)
                return Fail(named() + ": unknown key " + QuoteText(keys.unknown));
            if (!ReadFontKeys(keys, described, named))
                return false;
            std::string image;
            std::string heightmap;
            if (!ReadInputFile(keys.image, "image", named, &image) ||
                !ReadInputFile(keys.heightmap, "heightmap", named, &heightmap))
                return false;
            if (!image.empty())
                described.EditInputs().image = image;
            if (!heightmap.empty())
                described.EditInputs().heightmap = heightmap;
            if (!fields.IsNone() && !fields.IsObject())
                return Fail(named() + ": \"fields\" must be an object");
            if (!fields.IsNone() && mayNameFiles && HasFileFields(fields))
            {
                DataJSON resolved = fields.Unpack();
                std::string reason;
                if (!ResolveTextFileFields(resolved, m_DescriptionFolder, &reason))
                    return Fail(named() + ": " + reason);
                described.SetFields(resolved);
            }
            else if (!fields.IsNone())
            {
                described.packed.assign(fields.Begin(), fields.End());
            }
            if (!keys.navMeshSoup.IsNone() && !ReadNavMeshSoup(keys.navMeshSoup, described, named()))
                return false;
            if (!file.indexByLocalID.emplace(described.localID, file.objects.size()).second)
                return Fail(named() + ": another object has the same local ID");
            file.objects.push_back(std::move(described));
        }
        return true;
    }

    // The file an input key ("image", "heightmap") names, resolved against
    // the description's folder; path stays empty without the key.
    template <class Named>
    bool ReadInputFile(PackedValue given, const char* key, const Named& named, std::string* path)
    {
        if (given.IsNone())
            return true;
        if (!given.IsString() || given.String().empty())
            return Fail(named() + ": \"" + key + "\" must name a file");
        const std::string name(given.String());
        *path = IsAbsolutePath(name) ? name : AppendPathComponent(m_DescriptionFolder, name);
        return true;
    }

    // The player opens scene 0 from mainData and scene i from "level<i-1>"
    // (the build settings' level files); a scene whose file the description
    // names otherwise, or leaves out, would never load.
    bool CheckSceneList()
    {
        auto mainData = m_FilesByName.find("mainData");
        if (mainData == m_FilesByName.end())
            return true;
        std::vector<std::string> scenes;
        const ObjectDescription* settings = nullptr;
        for (const ObjectDescription& object : mainData->second->objects)
        {
            if (object.className != "BuildSettings" || !object.HasFields())
                continue;
            const DataJSON fields = object.UnpackedFields();
            if (!fields.contains("levels"))
                continue;
            settings = &object;
            for (const DataJSON& scene : fields["levels"])
                scenes.push_back(scene.is_string() ? scene.get<std::string>() : scene.dump());
        }
        if (settings == nullptr)
            return true;
        const size_t count = std::max<size_t>(scenes.size(), 1);
        std::vector<std::string> unopened;
        for (const FileDescription& file : m_Files)
        {
            const size_t index = LevelFileIndex(file.name);
            if (index != std::string::npos && index + 1 >= count)
                unopened.push_back(file.name);
        }
        const std::string list = ObjectName(*mainData->second, *settings) + " lists " + std::to_string(count) +
                                 (count == 1 ? " scene" : " scenes");
        for (size_t i = 1; i < count; ++i)
        {
            const std::string expected = "level" + std::to_string(i - 1);
            if (m_FilesByName.count(expected) != 0)
                continue;
            const std::string scene = "scene " + std::to_string(i) + " (" + QuoteText(scenes[i]) + ")";
            if (!unopened.empty())
                return Fail("file \"" + unopened.front() + "\": " + list + ", and the player opens " + scene +
                            " from the file \"" + expected + "\" (scene i from \"level<i-1>\"); name it \"" +
                            expected + "\"");
            return Fail(list + ", and the player opens " + scene + " from the file \"" + expected +
                        "\", which the description does not hold");
        }
        if (!unopened.empty())
            return Fail("file \"" + unopened.front() + "\": " + list + ", opened from \"mainData\"" +
                        (count > 1 ? " to \"level" + std::to_string(count - 2) + "\"" : std::string()) +
                        " (scene i from \"level<i-1>\"); no scene is opened from \"" + unopened.front() + "\"");
        return true;
    }

    // Every level file holds its level managers: the player tells a level
    // from a file of another kind in its place (shared assets that hold
    // prefabs, say) by them. Those a level's description leaves out are
    // written with the values a new one gets, as the player would make them.
    void AddLevelManagers()
    {
        for (FileDescription& file : m_Files)
        {
            if (LevelFileIndex(file.name) == std::string::npos)
                continue;
            for (int slot = kFirstLevelManagerIndex; slot < kManagerCount; ++slot)
            {
                const std::string className = GetManagerClassNameForIndex(slot);
                const int classID = Object::GetClassIDByName(className.c_str());
                if (classID < 0 || !IsDescribableClass(classID))
                    continue;
                const bool described = std::any_of(file.objects.begin(), file.objects.end(),
                                                   [&](const ObjectDescription& object) {
                                                       return object.className == className;
                                                   });
                if (described)
                    continue;
                ObjectDescription manager;
                manager.className = className;
                manager.localID = FreeLocalID(file);
                file.indexByLocalID.emplace(manager.localID, file.objects.size());
                file.objects.push_back(std::move(manager));
            }
        }
    }

    // Past the file's highest local ID, or the lowest positive one free when
    // that is the largest there is.
    static int FreeLocalID(const FileDescription& file)
    {
        int highest = 0;
        for (const ObjectDescription& object : file.objects)
            highest = std::max(highest, object.localID);
        if (highest < INT32_MAX)
            return highest + 1;
        int localID = 1;
        while (file.Find(localID) != nullptr)
            ++localID;
        return localID;
    }

    // N for a file named "levelN" (N without leading zeros), else npos.
    static size_t LevelFileIndex(const std::string& name)
    {
        if (name.compare(0, 5, "level") != 0 || name.size() == 5 || name.size() > 14 ||
            (name[5] == '0' && name.size() > 6))
            return std::string::npos;
        for (size_t i = 5; i < name.size(); ++i)
            if (name[i] < '0' || name[i] > '9')
                return std::string::npos;
        return size_t(std::stoull(name.substr(5)));
    }

    // A NavMesh's m_MeshData built from a polygon soup file.
    bool ReadNavMeshSoup(PackedValue soup, ObjectDescription& described, const std::string& named)
    {
        if (described.className != "NavMesh")
            return Fail(named + ": \"navMeshSoup\" is only for NavMesh objects");
        if (!soup.IsString() || soup.String().empty())
            return Fail(named + ": \"navMeshSoup\" must name a file");
        const std::string name(soup.String());
        const std::string path = IsAbsolutePath(name) ? name : AppendPathComponent(m_DescriptionFolder, name);
        std::string text;
        std::vector<uint8_t> blob;
        std::string reason;
        if (!ReadStringFromFile(&text, path, &reason))
            return Fail(named + ": \"" + path + "\": " + reason);
        if (!BuildNavMeshBlobFromText(text, path, &blob, &reason))
            return Fail(named + ": " + reason);
        DataJSON fields = described.UnpackedFields();
        fields["m_MeshData"] = blob;
        described.SetFields(fields);
        return true;
    }

    template <class Named>
    bool ReadFontKeys(const ObjectKeys& keys, ObjectDescription& described, const Named& named)
    {
        const PackedValue ttfValue = keys.ttf;
        const PackedValue characters = keys.characters;
        if (ttfValue.IsNone())
        {
            if (!characters.IsNone())
                return Fail(named() + ": \"characters\" needs \"ttf\"");
            return true;
        }
        if (described.className != "Font")
            return Fail(named() + ": \"ttf\" is only for Font objects");
        std::string reason;
        const std::string ttf = ttfValue.IsString() ? std::string(ttfValue.String()) : std::string();
        if (!CheckFontFilePath(ttf, &reason))
            return Fail(named() + ": " + reason);
        described.EditInputs().ttf = AppendPathComponent(m_DescriptionFolder, ttf);
        described.EditInputs().characters = DefaultTrueTypeCharacters();
        if (!characters.IsNone())
        {
            if (!characters.IsString())
                return Fail(named() + ": \"characters\" must be a string");
            if (!ParseFontCharacters(std::string(characters.String()), &described.EditInputs().characters, &reason))
                return Fail(named() + ": " + reason);
        }
        return true;
    }

    // Every "ttf" font rendered, the result handed to the font and to the
    // texture its m_Texture names, before any file is built.
    bool ImportFonts()
    {
        for (FileDescription& file : m_Files)
        {
            for (ObjectDescription& object : file.objects)
            {
                if (object.Inputs().ttf.empty())
                    continue;
                const std::string named = ObjectName(file, object);
                std::string reason;
                const DataJSON fields = object.UnpackedFields();
                std::shared_ptr<FontImport> import =
                    ImportFontFile(object.Inputs().ttf, object.HasFields() ? &fields : nullptr, object.Inputs().characters, &reason);
                if (import == nullptr)
                    return Fail(named + ": " + reason);
                object.EditInputs().fontImport = import;
                auto textureField = fields.find("m_Texture");
                if (import->dynamic && (textureField == fields.end() || textureField->is_null()))
                    continue;
                ObjectDescription* texture = textureField != fields.end() ? FindReferenced(file, *textureField) : nullptr;
                if (texture == nullptr)
                    return Fail(named + ": fields.m_Texture must name an object of the description");
                const DataJSON textureFields = texture->UnpackedFields();
                if (!CheckFontAtlasFields(texture->HasFields() ? &textureFields : nullptr, &reason))
                    return Fail(named + ": its texture: " + reason);
                texture->EditInputs().fontAtlas = import;
            }
        }
        return true;
    }

    // Each game object's component list with class IDs for class names,
    // every entry's class checked against its component.
    bool ResolveComponentLists()
    {
        for (FileDescription& file : m_Files)
        {
            for (ObjectDescription& object : file.objects)
            {
                if (object.className != "GameObject" || !object.HasFields())
                    continue;
                std::string reason;
                const DescribedClassLookup describedClass = [&](PackedValue reference) {
                    return DescribedClass(file, reference);
                };
                std::vector<std::pair<size_t, int>> named;
                if (!CheckComponentList(object.Fields(), describedClass, &named, &reason))
                    return Fail(ObjectName(file, object) + ": " + reason);
                if (named.empty())
                    continue;
                DataJSON fields = object.UnpackedFields();
                for (const auto& entry : named)
                    fields["m_Component"][entry.first]["first"] = entry.second;
                object.SetFields(fields);
            }
        }
        return true;
    }

    const std::string* DescribedClass(const FileDescription& from, PackedValue reference) const
    {
        const PackedValue localID = reference.Find("localID");
        if (!localID.IsInteger())
            return nullptr;
        const FileDescription* file = &from;
        const PackedValue fileName = reference.Find("file");
        if (!fileName.IsNone())
        {
            auto found = fileName.IsString() ? m_FilesByName.find(std::string(fileName.String())) : m_FilesByName.end();
            if (found == m_FilesByName.end())
                return nullptr;
            file = found->second;
        }
        const ObjectDescription* object = file->Find(int(localID.Signed()));
        return object != nullptr ? &object->className : nullptr;
    }

    ObjectDescription* FindReferenced(FileDescription& from, const DataJSON& reference)
    {
        if (!reference.is_object() || !reference.contains("localID") || !reference["localID"].is_number_integer())
            return nullptr;
        FileDescription* file = &from;
        if (reference.contains("file"))
        {
            if (!reference["file"].is_string())
                return nullptr;
            file = nullptr;
            for (FileDescription& candidate : m_Files)
                if (candidate.name == reference["file"].get<std::string>())
                    file = &candidate;
        }
        const int64_t localID = reference["localID"].get<int64_t>();
        if (file == nullptr || localID < INT32_MIN || localID > INT32_MAX)
            return nullptr;
        return file->Find(int(localID));
    }

    // The runtime with the assemblies the script manager of mainData lists
    // and the script assets name (all of them go into the bundle's record),
    // then every script asset, built and resolved ahead of the objects that
    // use it.
    bool StartScripting()
    {
        std::vector<std::string> assemblies;
        for (const FileDescription& file : m_Files)
        {
            for (const ObjectDescription& object : file.objects)
            {
                const bool manager = object.className == "MonoManager" && file.name == "mainData";
                if (!object.HasFields() || (!manager && object.className != "MonoScript"))
                    continue;
                const DataJSON fields = object.UnpackedFields();
                if (manager)
                {
                    auto names = fields.find("m_AssemblyNames");
                    if (names != fields.end() && names->is_array())
                        for (const auto& name : *names)
                            if (name.is_string())
                                assemblies.push_back(name.get<std::string>());
                }
                if (object.className != "MonoScript")
                    continue;
                auto name = fields.find("m_AssemblyName");
                if (name != fields.end() && name->is_string())
                    assemblies.push_back(name->get<std::string>());
            }
        }
        std::string reason;
        if (!StartDataToolScripting(m_ManagedDir, assemblies, &reason))
            return Fail(reason);

        for (FileDescription& file : m_Files)
        {
            PersistentIDTable ids;
            FileReferences references(file, m_FilesByName, m_Scripts, ids, m_BuiltResources);
            DefaultsByClass defaults;
            for (const ObjectDescription& object : file.objects)
            {
                if (object.className != "MonoScript")
                    continue;
                ObjectHandle script;
                std::string broken;
                if (!BuildObject(object, references, ids, defaults, nullptr, &script, &reason, &broken))
                    return Fail(ObjectName(file, object) + ": " + reason);
                MonoScript& resolved = static_cast<MonoScript&>(*script);
                ResolveDataToolScript(resolved);
                // Its components' script fields could not be laid out.
                if (resolved.GetScriptType() == kScriptTypeClassNotFound)
                    return Fail(ObjectName(file, object) + ": " + DescribeMissingScriptClass(resolved));
                m_Scripts[std::make_pair(file.name, object.localID)] = std::move(script);
            }
        }
        return true;
    }

    std::string ObjectName(const FileDescription& file, const ObjectDescription& object) const
    {
        return "file " + QuoteText(file.name) + ", object " + std::to_string(object.localID) + " (" +
               ShortText(object.className) + ")" +
               (object.Inputs().origin.empty() ? std::string() : " from " + object.Inputs().origin);
    }

    // A file to write: a described file, or the "resS" companion of one.
    struct OutputFile
    {
        std::string name;
        dynamic_array<uint8_t> content{kMemSerialization};
    };

    // The player checks the assemblies the scripts were laid out from, and
    // their images, against this record before its managed runtime reads
    // them; the images are made first where they are missing or stale.
    bool AddAssemblyRecord(std::vector<OutputFile>& outputs)
    {
        if (m_FilesByName.count(kAssemblyRecordFileName) != 0)
            return Fail(std::string("file \"") + kAssemblyRecordFileName + "\" is the assembly record's name");
        std::string text;
        std::string reason;
        if (!MakeDataToolCompiledImages(&reason) || !FormatDataToolAssemblyRecord(&text, &reason))
            return Fail(reason);
        OutputFile record;
        record.name = kAssemblyRecordFileName;
        record.content.assign(reinterpret_cast<const uint8_t*>(text.data()),
                              reinterpret_cast<const uint8_t*>(text.data()) + text.size());
        outputs.push_back(std::move(record));
        return true;
    }

    // The description's own identifier, else one made from the player
    // settings' names, else from the folder that holds OUT_DIR.
    bool AddBundleIdentifier(const std::string& outDir, std::vector<OutputFile>& outputs)
    {
        if (m_FilesByName.count(kBundleIdentifierFileName) != 0)
            return Fail(std::string("file \"") + kBundleIdentifierFileName + "\" is the bundle identifier's name");
        std::string identifier;
        if (m_BundleIdentifier != nullptr)
        {
            const DataJSON& given = *m_BundleIdentifier;
            identifier = given.is_string() ? given.get<std::string>() : std::string();
            if (!IsBundleIdentifier(identifier))
                return Fail("\"bundleIdentifier\" must be dot-separated parts of letters, digits and '-', as "
                            "\"com.me.box-drop\"; it is " +
                            (given.is_string() ? QuoteText(identifier) : std::string(given.type_name())));
        }
        else
        {
            std::string company;
            std::string product;
            for (const ObjectDescription& object : m_FilesByName.at("mainData")->objects)
            {
                if (object.className != "PlayerSettings" || !object.HasFields())
                    continue;
                const DataJSON fields = object.UnpackedFields();
                if (fields.contains("companyName") && fields["companyName"].is_string())
                    company = fields["companyName"].get<std::string>();
                if (fields.contains("productName") && fields["productName"].is_string())
                    product = fields["productName"].get<std::string>();
            }
            std::error_code ignored;
            const std::filesystem::path folder = std::filesystem::absolute(outDir, ignored).lexically_normal();
            const std::filesystem::path bundle =
                (folder.filename().empty() ? folder.parent_path() : folder).parent_path();
            identifier = MakeBundleIdentifier(company, product, bundle.filename().string());
            if (!IsBundleIdentifier(identifier))
                return Fail("the bundle identifier made from the player settings' names and the bundle folder, \"" +
                            identifier + "\", is none; give one as \"bundleIdentifier\"");
        }
        const std::string text = identifier + "\n";
        OutputFile file;
        file.name = kBundleIdentifierFileName;
        file.content.assign(reinterpret_cast<const uint8_t*>(text.data()),
                            reinterpret_cast<const uint8_t*>(text.data()) + text.size());
        outputs.push_back(std::move(file));
        return true;
    }

    bool BuildFile(const FileDescription& file, std::vector<OutputFile>& outputs)
    {
        PersistentIDTable ids;
        // Growing to a 100,000-object file rehashed the table 6% of the build's time.
        ids.Reserve(file.objects.size());
        FileReferences references(file, m_FilesByName, m_Scripts, ids, m_BuiltResources);
        DefaultsByClass defaults;
        ScriptReferenceTargets targets(
            [&](int instanceID, std::string* className, int* scriptInstanceID, std::string* reason) {
                return DescribeReferenceTarget(file, references, ids, instanceID, className, scriptInstanceID, reason);
            });
        SerializedFileWriter writer;
        for (const ObjectDescription& object : file.objects)
        {
            auto script = m_Scripts.find(std::make_pair(file.name, object.localID));
            if (script != m_Scripts.end())
            {
                writer.AddObject(object.localID, *script->second);
                continue;
            }
            std::string reason;
            std::string broken;
            // The writer takes the object's bytes now, so it goes at once.
            ObjectHandle built;
            if (!BuildObject(object, references, ids, defaults, IsDataToolScriptingStarted() ? &targets : nullptr,
                             &built, &reason, &broken))
                return Fail(ObjectName(file, object) + ": " + reason);
            if (!broken.empty())
                m_BrokenAssets.push_back(m_DescriptionName + ": " + ObjectName(file, object) + ": " + broken);
            writer.AddObject(object.localID, *built);
        }
        for (const std::string& path : references.Externals())
        {
            FileIdentifier external;
            external.pathName = path;
            writer.AddExternal(external);
        }
        outputs.emplace_back();
        outputs.back().name = file.name;
        if (!writer.WriteToMemory(outputs.back().content))
            return Fail("file \"" + file.name + "\" could not be laid out");
        const dynamic_array<uint8_t>& streamed = writer.GetStreamedResource();
        if (!streamed.empty())
        {
            outputs.emplace_back();
            outputs.back().name = file.name + ".resS";
            outputs.back().content.assign(streamed.data(), streamed.data() + streamed.size());
        }
        return true;
    }

    // The described object a reference of a script field names: its class
    // and, for a script component or asset, the instance ID of its built
    // script. References leave the description only for files the build
    // does not have (the built-in resources), whose objects it cannot stand in for.
    bool DescribeReferenceTarget(const FileDescription& file, const FileReferences& references, PersistentIDTable& ids,
                                 int instanceID, std::string* className, int* scriptInstanceID, std::string* reason) const
    {
        int fileID = 0;
        int pathID = 0;
        ids.InstanceIDToFileAndPathID(instanceID, &fileID, &pathID);
        if (fileID == 0 && pathID == 0)
            return Fail(reason, "a script field holds a reference the build did not make");
        const FileDescription* target = &file;
        if (fileID > 0)
        {
            const std::string& name = references.Externals()[size_t(fileID) - 1];
            auto found = m_FilesByName.find(name);
            if (found == m_FilesByName.end())
                return Fail(reason, "a script field refers to \"" + name + "\", a file outside the description; " +
                                        "script fields refer only to described objects");
            target = found->second;
        }
        const ObjectDescription* object = target->Find(pathID);
        if (object == nullptr)
            return Fail(reason, "file \"" + target->name + "\" has no object with local ID " + std::to_string(pathID));
        *className = object->className;
        *scriptInstanceID = 0;
        const PackedValue script = object->Fields().Find("m_Script");
        const PackedValue scriptID = script.IsObject() ? script.Find("localID") : PackedValue();
        if (!scriptID.IsInteger())
            return true;
        const PackedValue scriptFile = script.Find("file");
        auto built = m_Scripts.find(std::make_pair(scriptFile.IsString() ? std::string(scriptFile.String()) : target->name,
                                                   int(scriptID.Signed())));
        if (built != m_Scripts.end())
            *scriptInstanceID = built->second->GetInstanceID();
        return true;
    }

    // A broken asset file is no failure: the object is built without what
    // the file holds, with the reason in brokenAsset. Script components read
    // their reference fields' targets from targets (null: before scripts exist).
    static bool BuildObject(const ObjectDescription& described, FileReferences& references, PersistentIDTable& ids,
                            DefaultsByClass& defaultsByClass, ScriptReferenceTargets* targets, ObjectHandle* built,
                            std::string* reason, std::string* brokenAsset)
    {
        const int classID = Object::GetClassIDByName(described.className.c_str());
        if (classID < 0)
            return Fail(reason, "unknown class " + QuoteText(described.className) +
                                    NearestClassNames(described.className, false));
        if (IsPlaceholderClassInTable(classID))
            return Fail(reason, "class \"" + described.className + "\" is not implemented yet");
        const ClassTypeRecord* record = Object::GetClassTypeRecord(classID);
        if (record == nullptr || record->factory == nullptr || record->isAbstract)
            return Fail(reason, "class " + QuoteText(described.className) + " is abstract");
        ObjectHandle object(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        if (object == nullptr)
            return Fail(reason, "class \"" + described.className + "\" could not be created");
        // Fields left out of a description take the values a new object
        // gets, not the constructor's bare zeros (a scale of 0, say).
        object->Reset();
        if (IsDataToolScriptingStarted() && classID == ClassID::MonoBehaviour &&
            !InstallScript(static_cast<MonoBehaviour&>(*object), described.Fields(), references, ids, reason))
            return false;

        // A new object of a class (a script component: of its script) has
        // the same tree and fields as the last one.
        const int script =
            classID == ClassID::MonoBehaviour ? static_cast<MonoBehaviour&>(*object).GetScriptPPtr().GetInstanceID() : 0;
        std::unique_ptr<ClassDefaults>& known = defaultsByClass[std::make_pair(classID, script)];
        std::string walkError;
        if (known == nullptr)
        {
            known = std::make_unique<ClassDefaults>();
            GenerateTypeTree(*object, known->tree, 0);
            dynamic_array<uint8_t> defaultBytes(kMemSerialization);
            WriteObjectToBytes(*object, kFileTransferOptions, defaultBytes);
            DataJSON defaults;
            if (!TypeTreeBytesToJSON(known->tree, defaultBytes.data(), defaultBytes.size(), {}, &defaults, &walkError))
            {
                known.reset();
                return Fail(reason, "its default fields do not follow its type tree (" + walkError + ")");
            }
            known->layout = std::make_unique<TypeTreeLayout>(known->tree, defaults);
        }

        dynamic_array<uint8_t> stored(kMemSerialization);
        if (!JSONToTypeTreeBytes(*known->layout, described.Fields(), references, &stored, &walkError))
        {
            // Without the runtime a script component is its head alone; with
            // it, its fields are its script's.
            const std::string noSuchField = "no such field in MonoBehaviour";
            const size_t at = walkError.find(noSuchField);
            if (classID == ClassID::MonoBehaviour && at != std::string::npos)
            {
                const MonoScript* script = static_cast<MonoBehaviour&>(*object).GetScript();
                if (!IsDataToolScriptingStarted())
                    walkError += "; a script's own fields are known with --managed DIR";
                else if (script != nullptr)
                    walkError.insert(at + noSuchField.size(), " of the script class '" + script->GetScriptFullClassName() + "'");
            }
            return Fail(reason, walkError);
        }

        // The object takes the bytes through its own read transfer.
        bool outOfBounds = false;
        size_t taken = 0;
        if (targets != nullptr && classID == ClassID::MonoBehaviour)
        {
            ScriptReferenceTargets::Installed installed(*targets);
            taken = ReadObjectFromBytes(*object, kFileTransferOptions, stored, &outOfBounds);
            const std::string targetError = targets->TakeError();
            if (!targetError.empty())
                return Fail(reason, targetError);
        }
        else
        {
            taken = ReadObjectFromBytes(*object, kFileTransferOptions, stored, &outOfBounds);
        }
        if (outOfBounds || taken != stored.size())
            return Fail(reason, "its read transfer took " + std::to_string(taken) + " of the " +
                                    std::to_string(stored.size()) + " bytes its fields make");
        const ObjectInputs& inputs = described.Inputs();
        // The imports read a few fields of their own.
        const DataJSON unpacked = inputs.image.empty() && inputs.heightmap.empty() ? DataJSON() : described.UnpackedFields();
        const DataJSON* fields = described.HasFields() ? &unpacked : nullptr;
        if (!inputs.image.empty())
        {
            const TextureImageResult image = ApplyTextureImage(*object, inputs.image, fields, reason);
            if (image == TextureImageResult::kRefused)
                return false;
            // A broken image file leaves the texture as its fields make it,
            // without pixels, so the rest of the data still builds.
            if (image == TextureImageResult::kBrokenFile)
            {
                *brokenAsset = *reason + "; the texture is written without pixels";
                ReadObjectFromBytes(*object, kFileTransferOptions, stored, &outOfBounds);
            }
        }

        if (!inputs.heightmap.empty() && !ApplyTerrainHeightmap(*object, inputs.heightmap, fields, reason))
            return false;
        if (inputs.fontImport != nullptr)
            ApplyFontImport(*object, *inputs.fontImport);
        if (inputs.fontAtlas != nullptr && !ApplyFontAtlas(*object, *inputs.fontAtlas, reason))
            return false;

        *built = std::move(object);
        return true;
    }

    // The component takes its script before its type tree is made, so that
    // the tree holds the script's fields.
    static bool InstallScript(MonoBehaviour& behaviour, PackedValue fields, FileReferences& references,
                              PersistentIDTable& ids, std::string* reason)
    {
        const PackedValue script = fields.Find("m_Script");
        if (script.IsNone() || script.IsNull())
            return true;
        const PackedValue localIDValue = script.Find("localID");
        if (!localIDValue.IsInteger())
            return Fail(reason, "field \"m_Script\": a reference is null or {\"localID\": N} with an optional \"file\"");
        const PackedValue fileValue = script.Find("file");
        std::string file;
        if (!fileValue.IsNone())
        {
            if (!fileValue.IsString())
                return Fail(reason, "field \"m_Script\": \"file\" must be a file name");
            file = fileValue.String();
        }
        const int localID = int(localIDValue.Signed());
        int fileID = 0;
        std::string error;
        if (!references.EncodeReference(!fileValue.IsNone() ? &file : nullptr, localID, "MonoScript", &fileID, &error))
            return Fail(reason, "field \"m_Script\": " + error);
        behaviour.SetScript(PPtr<MonoScript>(ids.FileAndPathIDToInstanceID(fileID, localID)));
        return true;
    }

    // Every file goes into a staging folder beside OUT_DIR first; only when
    // all are written are they moved in, each replacing its old file, which
    // waits in the staging folder until every move has succeeded. A failed
    // move puts the old files back, so OUT_DIR holds the old set or the new.
    bool WriteAll(const std::string& givenOutDir, const std::vector<OutputFile>& outputs)
    {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::path outDir = fs::absolute(givenOutDir, error).lexically_normal();
        if (outDir.has_parent_path() && outDir.filename().empty())
            outDir = outDir.parent_path();
        const bool existed = fs::exists(outDir, error);
        fs::create_directories(outDir, error);
        if (error)
            return Fail("cannot create the folder \"" + outDir.string() + "\": " + error.message());

        std::string staging = (outDir.parent_path() / ("." + outDir.filename().string() + ".orrex-data-XXXXXX")).string();
        bool written = false;
        if (mkdtemp(&staging[0]) == nullptr)
        {
            Fail("cannot create a staging folder beside \"" + outDir.string() + "\": " + std::strerror(errno));
        }
        else
        {
            const fs::path newFiles = fs::path(staging) / "new";
            const fs::path oldFiles = fs::path(staging) / "old";
            if (!fs::create_directory(newFiles, error) || !fs::create_directory(oldFiles, error))
                Fail("cannot create a staging folder in \"" + staging + "\": " + error.message());
            else
                written = WriteStaged(newFiles, outputs) && PlaceStaged(newFiles, oldFiles, outDir, outputs);
            fs::remove_all(staging, error);
        }
        // A folder made for this build alone goes again.
        if (!written && !existed)
            fs::remove(outDir, error);
        return written;
    }

    bool WriteStaged(const std::filesystem::path& newFiles, const std::vector<OutputFile>& outputs)
    {
        for (const OutputFile& output : outputs)
        {
            const std::string path = (newFiles / output.name).string();
            std::string reason;
            if (!WriteBytesToFile(output.content.data(), output.content.size(), path, &reason))
                return Fail("cannot write \"" + path + "\": " + reason);
        }
        return true;
    }

    // A file moved into OUT_DIR and where the file it replaced waits (empty
    // when it replaced none).
    struct PlacedFile
    {
        std::filesystem::path target;
        std::filesystem::path old;
    };

    bool PlaceStaged(const std::filesystem::path& newFiles, const std::filesystem::path& oldFiles,
                     const std::filesystem::path& outDir, const std::vector<OutputFile>& outputs)
    {
        namespace fs = std::filesystem;
        std::vector<PlacedFile> placed;
        for (const OutputFile& file : outputs)
        {
            PlacedFile entry{outDir / file.name, fs::path()};
            std::error_code error;
            // A folder in the way stays where it is; the move below fails on it.
            std::error_code missing;
            const fs::file_status status = fs::symlink_status(entry.target, missing);
            if (fs::exists(status) && !fs::is_directory(status))
            {
                fs::rename(entry.target, oldFiles / file.name, error);
                if (!error)
                    entry.old = oldFiles / file.name;
            }
            if (!error)
            {
                fs::rename(newFiles / file.name, entry.target, error);
                std::error_code ignored;
                if (error && !entry.old.empty())
                    fs::rename(entry.old, entry.target, ignored);
            }
            if (error)
            {
                Restore(placed);
                return Fail("cannot move \"" + file.name + "\" into \"" + outDir.string() + "\": " + error.message());
            }
            placed.push_back(entry);
        }
        // Files this build takes away wait with the replaced ones.
        for (const std::string& name : m_Removed)
        {
            PlacedFile entry{outDir / name, oldFiles / name};
            std::error_code error;
            const fs::file_status status = fs::symlink_status(entry.target, error);
            if (!fs::exists(status) || fs::is_directory(status))
                continue;
            fs::rename(entry.target, entry.old, error);
            if (error)
            {
                Restore(placed);
                return Fail("cannot remove \"" + name + "\" from \"" + outDir.string() + "\": " + error.message());
            }
            placed.push_back(entry);
            m_RemovedNotes.push_back((outDir / name).string());
        }
        return true;
    }

    // Newest first: each moved file goes, the file it replaced (or a file
    // taken away) comes back.
    static void Restore(const std::vector<PlacedFile>& placed)
    {
        std::error_code ignored;
        for (auto it = placed.rbegin(); it != placed.rend(); ++it)
        {
            if (it->old.empty())
                std::filesystem::remove(it->target, ignored);
            else
                std::filesystem::rename(it->old, it->target, ignored);
        }
    }

    static bool Fail(std::string* reason, const std::string& text)
    {
        *reason = text;
        return false;
    }

    bool Fail(const std::string& text)
    {
        m_Error = m_DescriptionName + ": " + text;
        return false;
    }

    std::string m_DescriptionName;
    // The files a description names are relative to it. It is absolute:
    // once --managed starts the runtime, the engine resolves relative paths
    // against the runtime's data folder, no longer the working folder.
    std::string m_DescriptionFolder;
    std::string m_ManagedDir;
    std::vector<FileDescription> m_Files;
    std::map<std::string, const FileDescription*> m_FilesByName;
    // The description's "bundleIdentifier", when it gives one.
    std::unique_ptr<DataJSON> m_BundleIdentifier;
    DuplicateKey m_Duplicate;
    BuiltResources m_BuiltResources;
    BuiltScripts m_Scripts;
    std::string m_Error;
    std::vector<std::string> m_BrokenAssets;
    // Files of OUT_DIR this build takes away, and those it took.
    std::vector<std::string> m_Removed;
    std::vector<std::string> m_RemovedNotes;
};
} // namespace

namespace
{
bool RunDataBuild(std::string text, const std::string& descriptionName, const std::string& outDir, std::string* error,
                  const std::string& managedDir, std::string* notes)
{
    DataBuild build(descriptionName, managedDir);
    const bool written = build.Run(std::move(text), outDir);
    *error = written ? build.BrokenAssets() : build.Error();
    if (notes != nullptr)
        *notes = written ? build.Notes() : std::string();
    return written;
}
} // namespace

bool BuildDataFilesFromText(const std::string& descriptionText, const std::string& descriptionName,
                            const std::string& outDir, std::string* error, const std::string& managedDir,
                            std::string* notes, size_t maxStringBytes)
{
    StringLengthScan scan(maxStringBytes);
    if (!scan.Feed(descriptionText.data(), descriptionText.size()))
    {
        *error = descriptionName + ": " + scan.Error();
        return false;
    }
    return RunDataBuild(descriptionText, descriptionName, outDir, error, managedDir, notes);
}

bool BuildDataFiles(const std::string& descriptionPath, const std::string& outDir, std::string* error,
                    const std::string& managedDir, std::string* notes, size_t maxStringBytes)
{
    std::string text;
    std::string reason;
    if (!ScanFileStringLengths(PathFromWorkingDirectory(descriptionPath), maxStringBytes, &reason))
    {
        *error = descriptionPath + ": " + reason;
        return false;
    }
    if (!ReadStringFromFile(&text, PathFromWorkingDirectory(descriptionPath), &reason))
    {
        *error = descriptionPath + ": cannot be read: " + reason;
        return false;
    }
    // The text is handed over, so it goes once parsed.
    return RunDataBuild(std::move(text), descriptionPath, outDir, error, managedDir, notes);
}
