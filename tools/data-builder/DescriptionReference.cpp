#include "DescriptionReference.h"

#include "ReferenceClasses.h"
#include "TypeTreeJSON.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Settings/BuiltinResources.h"
#include "Runtime/Player/GlobalManagers.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/SerializeTransfer/TransferFlags.h"
#include "Runtime/Serialize/TransferObjectBytes.h"

#include <memory>
#include <vector>

namespace
{
// The classes whose fields a first scene sets: the components of the
// getting-started guide and their neighbours, the assets they name. The
// managers of "mainData" follow from the manager table.
const char* const kFieldClasses[] = {
    "GameObject",     "Transform",    "Camera",          "Light",         "MeshFilter",   "MeshRenderer",
    "BoxCollider",    "SphereCollider", "CapsuleCollider", "MeshCollider", "Rigidbody",    "AudioListener",
    "AudioSource",    "MonoBehaviour", "MonoScript",     "Material",      "Shader",       "Texture2D",
    "AudioClip",
};
const size_t kLongestDefault = 72;

struct ObjectDestroyer
{
    void operator()(Object* object) const { Object::DestroyLocked(object); }
};

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '|')
            out += "\\|";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
    }
    return out;
}

std::string ClassName(int classID)
{
    const char* name = Object::GetClassNameByID(classID);
    return name != nullptr ? name : "?";
}

// What a description's "class" may name it as, and what it is for.
std::string ClassRole(int classID)
{
    if (classID == ClassID::GameObject)
        return "game object";
    if (Object::IsDerivedFromClassID(classID, ClassID::Component))
        return "component";
    if (Object::IsDerivedFromClassID(classID, ClassID::GlobalGameManager))
        return "manager of mainData";
    if (Object::IsDerivedFromClassID(classID, ClassID::LevelGameManager))
        return "manager of each level";
    return "asset or object";
}

// "vector<PPtr<Transform>>", "map<string, int>": containers by their
// elements, other types as the tree names them.
std::string TypeName(const TypeTree& node)
{
    const std::string type = node.type.c_str();
    if (node.children.size() == 1 && node.children.front().isArray && type != "string")
    {
        const TypeTree& element = node.children.front().children.back();
        return type + "<" + TypeName(element) + ">";
    }
    if (type == "pair" && node.children.size() == 2)
        return "pair<" + TypeName(node.children.front()) + ", " + TypeName(node.children.back()) + ">";
    return type;
}

std::string DefaultText(const DataJSON& value)
{
    std::string text = value.dump(-1, ' ', false, DataJSON::error_handler_t::replace);
    if (text.size() > kLongestDefault)
        text = text.substr(0, kLongestDefault) + "...";
    return text;
}

void AppendFields(int classID, std::string& out)
{
    std::unique_ptr<Object, ObjectDestroyer> object(
        Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    if (object == nullptr)
        return;
    object->Reset();
    TypeTree tree;
    GenerateTypeTree(*object, tree, 0);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    WriteObjectToBytes(*object, kSerializedFileTransfer | kSerializedFileOption, bytes);
    DataJSON defaults;
    std::string error;
    if (!TypeTreeBytesToJSON(tree, bytes.data(), bytes.size(), {}, &defaults, &error))
        defaults = DataJSON::object();
    out += "### " + ClassName(classID) + " (" + std::to_string(classID) + ")\n\n";
    out += "| field | type | a new object's value |\n| --- | --- | --- |\n";
    for (const TypeTree& child : tree.children)
    {
        const std::string name = child.name.c_str();
        const auto found = defaults.find(name);
        out += "| `" + Escaped(name) + "` | `" + Escaped(TypeName(child)) + "` | " +
               (found != defaults.end() ? "`" + Escaped(DefaultText(*found)) + "`" : std::string()) + " |\n";
    }
    out += "\n";
}

// "`Arial.ttf` (Font, local ID 10102)": a built-in resource as a reference
// names it, from the table.
std::string BuiltinName(const char* name, const char* className)
{
    size_t count = 0;
    const BuiltinResourceRow* rows = GetBuiltinResourceRows(&count);
    for (size_t i = 0; i < count; ++i)
        if (std::string(rows[i].name) == name && std::string(rows[i].className) == className)
            return std::string("`\"") + name + "\"` (" + className + ", local ID " + std::to_string(rows[i].fileID) + ")";
    return std::string("`\"") + name + "\"`";
}

// What a scene's author needs beyond the fields' names and types.
void AppendNotes(std::string& out)
{
    out += "## Notes\n\n";
    out += "- A `GUIText` or `GUITexture` is placed by its transform's position in viewport units (a root "
           "object's `m_LocalPosition`): x from 0 (left edge) to 1 (right edge), y from 0 (bottom) to 1 (top), "
           "the local z ordering the elements (the higher in front); `m_PixelOffset` moves it by screen pixels. Only a camera whose game object has a "
           "`GUILayer` draws them.\n";
    out += "- Text draws with the built-in font when its `m_Font` is null: " + BuiltinName("Arial.ttf", "Font") +
           ". A `GUIText` then takes the font's material, " + BuiltinName("Arial.ttf", "Material") +
           "; a `TextMesh`'s `MeshRenderer` draws with the material it names, so it names that one.\n";
    out += "- Renderers of meshes name " + BuiltinName("Default-Diffuse.mat", "Material") +
           " for a plain lit material, particle renderers " + BuiltinName("Default-Particle.mat", "Material") +
           "; the built-in meshes are listed under [Built-in resources](#built-in-resources).\n";
    out += "- \"OnCollisionEnter\", \"OnCollisionStay\" and \"OnCollisionExit\" go to the game object of the "
           "`Rigidbody` a collider belongs to, not to a child collider's own object; a collider without a rigid "
           "body gets them on its own object. \"OnTriggerEnter\" and its kin go to the trigger collider's object, "
           "and to the other collider's rigid body's object (or the other collider's, without one).\n\n";
}

// The tag IDs and layer indexes a game object's m_Tag and m_Layer hold,
// from the engine's own tables.
void AppendTagsAndLayers(std::string& out)
{
    RegisterDefaultTagsAndLayers();
    out += "## Tags and layers\n\n"
           "A game object's `m_Tag` holds a tag ID and its `m_Layer` a layer index. The built-in tags:\n\n"
           "| `m_Tag` | name |\n| --- | --- |\n";
    for (int tag = 0; tag < kFirstUserTag; ++tag)
    {
        const std::string name = TagToString(tag);
        if (!name.empty())
            out += "| " + std::to_string(tag) + " | `\"" + name + "\"` |\n";
    }
    out += "\nA script's `Camera.main` is the first enabled camera whose game object has the tag " +
           std::to_string(int(kMainCameraTag)) + " (`\"" + TagToString(kMainCameraTag) +
           "\"`); `GameObject.FindWithTag` and `CompareTag` take the names. The user tags, `TagManager`'s `tags` in "
           "\"mainData\", take the IDs from " + std::to_string(int(kFirstUserTag)) +
           " on in their order (the first is " + std::to_string(int(kFirstUserTag)) + ").\n\n"
           "Layers 0 to " + std::to_string(kFirstUserLayer - 1) + " are built in, " +
           std::to_string(int(kFirstUserLayer)) + " to " + std::to_string(kLayerCount - 1) +
           " the user layers, named by `TagManager`'s `User Layer N`; a new game object is on layer " +
           std::to_string(GetDefaultLayer()) + ". The named built-in layers:\n\n"
           "| `m_Layer` | name |\n| --- | --- |\n";
    for (int layer = 0; layer < kFirstUserLayer; ++layer)
    {
        const std::string name = LayerToString(unsigned(layer));
        if (!name.empty())
            out += "| " + std::to_string(layer) + " | `\"" + name + "\"` |\n";
    }
    out += "\n";
}

} // namespace

std::string MakeDescriptionReference()
{
    std::string out =
        "<!-- Written by `orrex-data reference > docs/data-reference.md` from the engine's tables; do not edit. "
        "The DataToolReferenceIsCurrent test fails when it differs. -->\n\n"
        "# The description format: classes, fields, tags and built-in resources\n\n"
        "What `orrex-data build` accepts in a description (the format itself is in "
        "[tools/README.md](../tools/README.md#the-description-format); a first scene in "
        "[getting-started.md](getting-started.md)).\n\n";

    out += "## Classes\n\n"
           "An object's `\"class\"` is one of these names. A game object's `m_Component` entries name each "
           "component's class by ID or by name (`{\"first\": \"Camera\", \"second\": {\"localID\": 3}}`); "
           "the class must be the class of the object `second` names. Abstract classes and classes the engine does "
           "not have yet are refused.\n\n"
           "| ID | name | base | kind |\n| --- | --- | --- | --- |\n";
    for (int i = 0; i < kClassTableRowCount; ++i)
    {
        const ClassTableRow& row = GetClassTableRow(i);
        if (!IsDescribableClass(row.classID))
            continue;
        out += "| " + std::to_string(row.classID) + " | `" + row.name + "` | " + ClassName(row.baseClassID) + " | " +
               ClassRole(row.classID) + " |\n";
    }

    out += "\n## The managers\n\n"
           "The engine finds its global managers by local ID: in \"mainData\" the object with local ID i + 1 "
           "fills manager slot i. Start-up fails without the ones marked needed; any other slot left out gets a "
           "new manager of its class (so a scene without `PhysicsManager` still has physics).\n\n"
           "| local ID | slot | class | |\n| --- | --- | --- | --- |\n";
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
        out += "| " + std::to_string(slot + 1) + " | " + std::to_string(slot) + " | `" +
               GetManagerClassNameForIndex(slot) + "` | " + (IsPreloadedManagerSlot(slot) ? "needed" : "") + " |\n";
    out += "\nThe level managers,";
    for (int slot = kGlobalManagerCount; slot < kManagerCount; ++slot)
        out += std::string(slot == kGlobalManagerCount ? " `" : ", `") + GetManagerClassNameForIndex(slot) + "`";
    out += ", come with each level (\"mainData\" is level 0), found by class under any local ID. \"mainData\" "
           "without one gets a new one; the build writes those a level file (\"level<N>\") leaves out into it with "
           "the values a new one gets, past its highest local ID, and the player refuses a level file that holds "
           "none, as a file of another kind in a level's place.\n";

    out += "\n## Fields\n\n"
           "The stored fields of every class a description may hold, in stored order, with the value an object "
           "gets when a description leaves the field out (long values cut short): first the common classes and "
           "the managers, then [every other class](#the-other-classes) by class ID. `orrex-data dump FILE "
           "--objects` shows a file's objects the same way. A `PPtr<T>` field takes `null`, `{\"localID\": N}` "
           "or `{\"file\": NAME, \"localID\": N}` naming an object of class T or one derived from it. A "
           "`MonoBehaviour`'s own fields follow its head when the build is given `--managed DIR`. What the fields "
           "mean where their names do not say it is in [Notes](#notes), the numbers of `m_Tag` and `m_Layer` in "
           "[Tags and layers](#tags-and-layers).\n\n";
    std::vector<int> described;
    for (const char* name : kFieldClasses)
        described.push_back(Object::GetClassIDByName(name));
    for (int slot = 0; slot < kManagerCount; ++slot)
        described.push_back(Object::GetClassIDByName(GetManagerClassNameForIndex(slot)));
    const std::vector<int>& commonClasses = described;
    for (size_t i = 0; i < described.size(); ++i)
    {
        const int classID = described[i];
        bool repeated = false;
        for (size_t j = 0; j < i; ++j)
            repeated = repeated || described[j] == classID;
        if (classID >= 0 && !repeated && IsDescribableClass(classID))
            AppendFields(classID, out);
    }
    out += "## The other classes\n\n";
    for (int i = 0; i < kClassTableRowCount; ++i)
    {
        const int classID = GetClassTableRow(i).classID;
        bool common = false;
        for (int described : commonClasses)
            common = common || described == classID;
        if (!common && IsDescribableClass(classID))
            AppendFields(classID, out);
    }
    AppendNotes(out);
    AppendTagsAndLayers(out);

    out += std::string("## Built-in resources\n\n") +
           "Assets of the built-in resources file, which every bundle holds as `Data/orrex default resources`. A "
           "reference names one by local ID, `{\"file\": \"" + kBuiltinResourcesPath +
           "\", \"localID\": 10302}`, or by name, `{\"file\": \"" + kBuiltinResourcesPath +
           "\", \"name\": \"Default-Diffuse.mat\"}`; a name is looked up among the resources whose class fits "
           "the field. The table lists what the engine may ask the file for; the file built here holds some of them "
           "(the shaders, textures, materials, font, meshes and scripts the engine uses), and a build that finds "
           "the file refuses a reference to a row it lacks.\n\n"
           "| local ID | name | class |\n| --- | --- | --- |\n";
    size_t count = 0;
    const BuiltinResourceRow* rows = GetBuiltinResourceRows(&count);
    for (size_t i = 0; i < count; ++i)
        out += "| " + std::to_string(rows[i].fileID) + " | `" + Escaped(rows[i].name) + "` | " + rows[i].className +
               " |\n";
    return out;
}

int RunReferenceCommand(int argc, const char* const*, FILE* out)
{
    if (argc != 2)
        return 2;
    const std::string text = MakeDescriptionReference();
    std::fputs(text.c_str(), out);
    return std::fflush(out) == 0 ? 0 : 1;
}
