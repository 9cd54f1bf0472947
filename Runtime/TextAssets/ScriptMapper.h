#pragma once
// ScriptMapper (class 94, manager slot 4): finds shader assets by name at run
// time, and knows the shader names of earlier engine versions. Its
// references are not followed when unused assets are marked. Main thread.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/TextAssets/TextAsset.h"

#include <map>
#include <string>

// Names PPtr<Shader> in the stored form. Shader assets are text assets
// (class 48 derives from 49); the mapper only ever handles their IDs.
struct ShaderPPtrTarget : public TextAsset
{
    static constexpr int kClassID = ClassID::Shader;
};
typedef PPtr<ShaderPPtrTarget> ShaderPPtr;

// The stored "NameToObjectMap": each shader at most once, with its name; the
// name-to-shader side is rebuilt after every read.
class NameToObjectMap
{
public:
    typedef map_labeled<ShaderPPtr, std::string, kMemResource> ObjectToName;
    typedef std::multimap<std::string, ShaderPPtr, std::less<std::string>,
                          STLAllocator<std::pair<const std::string, ShaderPPtr>, kMemResource>>
        NameToObject;

    // False when the shader is already listed.
    bool Add(int shaderInstanceID, const std::string& name);
    // Drops the shader's entry and every name pointing at it.
    bool Remove(int shaderInstanceID);
    // The shader resolved (loaded if needed) of each entry with the name, in
    // shader order, passed to visit.
    template<class Visit>
    void ForEachWithName(const std::string& name, Visit visit) const
    {
        auto range = m_NameToObject.equal_range(name);
        for (auto it = range.first; it != range.second; ++it)
            visit(it->second.GetInstanceID());
    }
    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ObjectToName, "m_ObjectToName");
        if (transfer.IsReading())
            Rebuild();
    }

private:
    void Rebuild();

    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

class ScriptMapper : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    ScriptMapper(MemLabelId label, ObjectCreationMode mode);

    bool SkipsReferenceMarking() const override { return true; }

    // The last ordinary shader of the name; a hidden run-time one (hide
    // flags 1, 4 and 8 all set) only when it is the first and no ordinary one
    // follows. Names of earlier versions ("  Glossy") fall back to their
    // current name. Null when nothing matches.
    Object* FindShader(const std::string& name);
    // False when the shader was not listed.
    bool RemoveShader(int shaderInstanceID);
    // False when the shader is already listed.
    bool AddShader(int shaderInstanceID, const std::string& name) { return m_Shaders.Add(shaderInstanceID, name); }
    const NameToObjectMap& GetShaders() const { return m_Shaders; }

protected:
    ~ScriptMapper() override;

private:
    Object* FindShaderWithExactName(const std::string& name) const;

    NameToObjectMap m_Shaders;
};

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Shaders, "m_Shaders");
}

// The manager in slot 4; null before it is loaded.
ScriptMapper& GetScriptMapper();
ScriptMapper* GetScriptMapperPtr();

// The current name of an earlier version's shader name; null when the name
// is not an old one. Compared exactly.
const char* FindLegacyShaderName(const std::string& oldName);
