/*
 * Keeps shaders listed by ID and by name, and resolves a name to a shader object. NameToObjectMap
 * treats the ID side as the source and derives the name side from it, so a change to the first
 * must reach the second. FindShader tries the name as given, then the current name that the legacy
 * table has for it. AddShader and RemoveShader change the list that these lookups walk.
 */
#include "Runtime/TextAssets/ScriptMapper.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(ScriptMapper)
IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

namespace
{
// One renamed shader; both strings are literals, so pointers to them stay valid for the whole run.
struct LegacyShaderName
{
    const char* oldName;
    const char* currentName;
};

// Several old names begin with a space; it is part of the name.
const LegacyShaderName kLegacyShaderNames[] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
};
} // namespace

bool NameToObjectMap::Add(int shaderInstanceID, const std::string& name)
{
    // insert leaves an existing entry alone, so adding a listed shader under a new name returns
    // false and keeps the old name. Remove it first to rename it.
    if (!m_ObjectToName.insert(std::make_pair(ShaderPPtr(shaderInstanceID), name)).second)
        return false;
    Rebuild();
    return true;
}

bool NameToObjectMap::Remove(int shaderInstanceID)
{
    bool removed = m_ObjectToName.erase(ShaderPPtr(shaderInstanceID)) != 0;
    // This side is keyed by name, so finding an ID takes a full walk. erase returns the next
    // iterator, which is why only the other branch steps forward.
    for (NameToObject::iterator it = m_NameToObject.begin(); it != m_NameToObject.end();)
    {
        if (it->second.GetInstanceID() == shaderInstanceID)
        {
            it = m_NameToObject.erase(it);
            removed = true;
        }
        else
        {
            ++it;
        }
    }
    return removed;
}

void NameToObjectMap::Rebuild()
{
    // Without the clear, a second rebuild would list each shader twice. Walking in shader order
    // and inserting equal names behind one another gives ForEachWithName its order.
    m_NameToObject.clear();
    for (const ObjectToName::value_type& entry : m_ObjectToName)
        m_NameToObject.insert(std::make_pair(entry.second, entry.first));
}

ScriptMapper::ScriptMapper(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

ScriptMapper::~ScriptMapper()
{
}

Object* ScriptMapper::FindShaderWithExactName(const std::string& name) const
{
    Object* result = nullptr;
    m_Shaders.ForEachWithName(name, [&result](int instanceID) {
        Object* shader = ResolveInstanceID(instanceID);
        // An ID may resolve to nothing or to another class; such entries are passed over and the
        // search goes on.
        if (shader == nullptr || !shader->IsDerivedFrom(ClassID::Shader))
            return;
        // Every bit of the mask must be set; a shader with just some of them counts as ordinary.
        const bool hiddenRuntime =
            (shader->GetHideFlags() & kHideAndDontSave) == kHideAndDontSave;
        // An ordinary shader replaces whatever was found before, a hidden one only fills an empty
        // result. Ordinary A, hidden B, ordinary C gives C; hidden A, hidden B gives A.
        if (!hiddenRuntime || result == nullptr)
            result = shader;
    });
    return result;
}

Object* ScriptMapper::FindShader(const std::string& name)
{
    // The exact name goes first, so a listed shader that really bears an old name wins over the
    // renamed one.
    if (Object* shader = FindShaderWithExactName(name))
        return shader;
    // " Glossy" is looked up again as "Specular". The table maps straight to final names, so one
    // step is enough; keep that when adding entries.
    if (const char* currentName = FindLegacyShaderName(name))
        return FindShaderWithExactName(currentName);
    return nullptr;
}

bool ScriptMapper::RemoveShader(int shaderInstanceID)
{
    return m_Shaders.Remove(shaderInstanceID);
}

ScriptMapper& GetScriptMapper()
{
    // Dereferences the slot, so call this only once the manager is loaded; before that, use
    // GetScriptMapperPtr and test for null.
    return *static_cast<ScriptMapper*>(GetManagerFromTable(kScriptMapperIndex));
}

ScriptMapper* GetScriptMapperPtr()
{
    return static_cast<ScriptMapper*>(GetManagerFromTable(kScriptMapperIndex));
}

const char* FindLegacyShaderName(const std::string& oldName)
{
    for (const LegacyShaderName& entry : kLegacyShaderNames)
        if (oldName == entry.oldName)
            return entry.currentName;
    return nullptr;
}
