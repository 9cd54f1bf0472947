/*
 * Keeps the process-wide tag and layer names and moves the user part of them in and out of the
 * serialized TagManager. Lookups and registrations work on one shared set of tables: two maps for
 * tags, one per direction, and for layers a map by name plus a fixed array by index. A write
 * copies the tables into plain lists; a read resets the tables to the built-in entries, then adds
 * what was read. The object itself holds no names, so reading a TagManager replaces the names for
 * the whole process.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

IMPLEMENT_CLASS(TagManager)
IMPLEMENT_OBJECT_SERIALIZE(TagManager)

namespace
{
typedef string_labeled<kMemPermanent> PermanentString;

struct NameTables
{
    map_labeled<PermanentString, int, kMemPermanent> tagByName;
    map_labeled<int, PermanentString, kMemPermanent> nameByTag;
    map_labeled<PermanentString, int, kMemPermanent> layerByName;
    // Indexed by layer; an empty string marks a layer without a name.
    PermanentString layerNames[kLayerCount];
};

NameTables& Tables()
{
    // Built on the first call, so registration does not depend on the order in which other static
    // objects are set up.
    static NameTables tables;
    return tables;
}

// The "already registered" lines are plain log lines carrying the manager's ID.
void LogAlreadyRegistered(const std::string& message)
{
    // Without a manager in the table the line carries ID 0.
    Object* manager = GetManagerPtrFromTable(kTagManagerIndex);
    LogMessageString(message, 0, __FILE__, __LINE__, kLogMode, manager != nullptr ? manager->GetInstanceID() : 0);
}
} // namespace

void RegisterDefaultTagsAndLayers()
{
    // Clearing comes first because a registration never overwrites: names left from an earlier
    // load would win over the new ones and log repeats.
    NameTables& tables = Tables();
    tables.tagByName.clear();
    tables.nameByTag.clear();
    tables.layerByName.clear();
    for (PermanentString& name : tables.layerNames)
        name.clear();

    RegisterTag(kUntaggedTag, "Untagged");
    RegisterTag(kRespawnTag, "Respawn");
    RegisterTag(kFinishTag, "Finish");
    RegisterTag(kEditorOnlyTag, "EditorOnly");
    RegisterTag(kMainCameraTag, "MainCamera");
    RegisterTag(kGameControllerTag, "GameController");
    RegisterTag(kPlayerTag, "Player");

    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
}

void RegisterTag(int tag, const std::string& name)
{
    NameTables& tables = Tables();
    const PermanentString key(name.c_str(), name.size());
    // The two maps are filled independently. If "Enemy" is registered as 20000 and again as 20003,
    // the name still finds 20000, while 20003 also reads back as "Enemy".
    if (!tables.tagByName.insert(std::make_pair(key, tag)).second && !name.empty())
        LogAlreadyRegistered("Default GameObject Tag: " + name + " already registered");
    if (!tables.nameByTag.insert(std::make_pair(tag, key)).second)
        LogAlreadyRegistered("Default GameObject Tag for name: " + name + " already registered");
}

void RegisterLayer(int layer, const std::string& name)
{
    NameTables& tables = Tables();
    const PermanentString key(name.c_str(), name.size());
    if (!tables.layerByName.insert(std::make_pair(key, layer)).second && !name.empty())
        LogAlreadyRegistered("Default GameObject BitMask: " + name + " already registered");
    if (layer < 0 || layer >= kLayerCount)
        return;
    // An empty slot counts as free, so registering an empty name leaves the layer open for a later
    // one.
    if (!tables.layerNames[layer].empty())
        LogAlreadyRegistered("Default GameObject BitMask for name: " + name + " already registered");
    else
        tables.layerNames[layer] = key;
}

std::string TagToString(int tag)
{
    const NameTables& tables = Tables();
    auto found = tables.nameByTag.find(tag);
    return found != tables.nameByTag.end() ? std::string(found->second.c_str(), found->second.size()) : std::string();
}

int StringToTag(const std::string& name)
{
    const NameTables& tables = Tables();
    auto found = tables.tagByName.find(PermanentString(name.c_str(), name.size()));
    return found != tables.tagByName.end() ? found->second : -1;
}

std::string LayerToString(unsigned layer)
{
    // A negative layer converted to unsigned becomes a huge number, so this one test rejects both
    // ends.
    if (layer >= unsigned(kLayerCount))
    {
        ErrorString("Layer index out of bounds");
        return std::string();
    }
    const PermanentString& name = Tables().layerNames[layer];
    return std::string(name.c_str(), name.size());
}

int StringToLayer(const std::string& name)
{
    const NameTables& tables = Tables();
    auto found = tables.layerByName.find(PermanentString(name.c_str(), name.size()));
    return found != tables.layerByName.end() ? found->second : -1;
}

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

TagManager::~TagManager()
{
}

void TagManager::CollectStoredNames(NameList& tags, std::string* layers)
{
    const NameTables& tables = Tables();
    // Only names are stored, not IDs: ascending ID order decides each name's place in the list.
    for (auto i = tables.nameByTag.lower_bound(kFirstUserTag);
         i != tables.nameByTag.end() && i->first <= kLastUserTag; ++i)
        tags.push_back(std::string(i->second.c_str(), i->second.size()));
    // The stored list always ends with an empty name.
    if (tags.empty() || !tags.back().empty())
        tags.push_back(std::string());
    for (int layer = 0; layer < kLayerCount; ++layer)
        layers[layer] = LayerToString(unsigned(layer));
}

void TagManager::RegisterStoredNames(const NameList& tags, const std::string* layers)
{
    RegisterDefaultTagsAndLayers();
    // A name's position gives its ID: "Enemy", "Boss" and the closing empty name become 20000,
    // 20001 and 20002. The empty name is registered too, so the next write finds it last and adds
    // no second one.
    for (size_t j = 0; j < tags.size(); ++j)
        RegisterTag(kFirstUserTag + int(j), tags[j]);
    // The built-in layers keep their names whatever the file says.
    for (int layer = kFirstUserLayer; layer < kLayerCount; ++layer)
        RegisterLayer(layer, layers[layer]);
}

const char* TagManager::LayerFieldName(int layer)
{
    // Built once and kept, so the returned pointers stay valid after the call. The index is not
    // checked and must be 0 to 31: 7 gives "Builtin Layer 7", 8 gives "User Layer 8".
    static const struct FieldNames
    {
        std::string names[kLayerCount];
        FieldNames()
        {
            for (int i = 0; i < kLayerCount; ++i)
                names[i] = FormatString(i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", i);
        }
    } fieldNames;
    return fieldNames.names[layer].c_str();
}
