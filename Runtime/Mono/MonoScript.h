#pragma once
// MonoScript (class 115): the asset that names one script class by class
// name, namespace and assembly. Its post-load resolves the class through the
// scripting manager, classifies it and builds the script method cache that
// every behaviour running the script shares (ScriptMethodCache.h). Without a
// running scripting host (the data tool) the class is simply not found.
// Main thread, except the threaded post-load.

#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/ScriptMethodCache.h"
#include "Runtime/TextAssets/TextAsset.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"

#include <cstdint>
#include <string>

// What the script's class is, -1 until it is resolved.
enum ScriptType
{
    kScriptTypeNotInitialized = -1,
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeNotDerived = 2,
    kScriptTypeClassNotFound = 4,
    kScriptTypeClassIsAbstract = 5,
};

class MonoScript : public TextAsset
{
public:
    DECLARE_OBJECT_CLASS(MonoScript, TextAsset)
    // Version 4: the NamedObject fields, then "m_ExecutionOrder",
    // "m_PropertiesHash", "m_ClassName", "m_Namespace", "m_AssemblyName",
    // "m_IsEditorScript"; the text asset's own fields are not stored.
    DECLARE_OBJECT_SERIALIZE()

    MonoScript(MemLabelId label, ObjectCreationMode mode);

    // Resolves the class unless mode has bit 1 (2).
    void PostLoad(int mode) override;
    // Resolves the class on the loading thread, attached to the runtime.
    void PostLoadThreaded() override;
    bool SkipsReferenceMarking() const override { return true; }
    // m_ClassName.
    const std::string& GetDeclaredName() const override;

    // The class named by assembly, namespace and class name, then Rebuild.
    void ResolveClass();
    // Classifies the class (null: not found), fills the method map and the
    // cache; true when the script is a behaviour or scriptable object.
    bool Rebuild(MonoClass* klass);

    // Null until resolved, and when the class was not found.
    MonoClass* GetClass() const { return m_Class; }
    int GetScriptType() const { return m_ScriptType; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    const std::string& GetScriptClassName() const { return m_ClassName; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    // Namespace + "." + class name; the class name without a namespace.
    std::string GetScriptFullClassName() const;

    const ScriptMethodTable& GetMethodTable() const { return m_Methods; }
    const ScriptEntryTable& GetEntryTable() const { return m_Entries; }
    const ScriptMethodMap& GetMethodMap() const { return m_MethodsByName; }
    // Null without class or without such a method.
    MonoMethod* FindMethodByName(const char* name) const;
    // The method map's method of that name with its parameters; no method
    // when the map has none. Kept per name once found: the methods of a
    // loaded class never change, and the map is only refilled by Rebuild.
    ScriptCallTarget FindCallTarget(const char* name) const;

    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    void SetClassIdentity(const std::string& nameSpace, const std::string& className, const std::string& assemblyName);

protected:
    // Every script behaviour of this script loses its managed instance first.
    ~MonoScript() override;

private:
    int32_t m_ExecutionOrder;
    uint32_t m_PropertiesHash;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript;

    MonoClass* m_Class;
    int m_ScriptType;
    ScriptMethodMap m_MethodsByName;
    // Targets found by FindCallTarget; each name points at its map key.
    struct CachedCallTarget
    {
        const char* name;
        ScriptCallTarget target;
    };
    mutable vector_labeled<CachedCallTarget, kMemMono> m_CallTargets;
    ScriptMethodTable m_Methods;
    ScriptEntryTable m_Entries;
};

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // Skips TextAsset's fields: a script's text is not part of its record.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    SInt32 executionOrder = SInt32(m_ExecutionOrder);
    transfer.Transfer(executionOrder, "m_ExecutionOrder", 16);
    m_ExecutionOrder = int32_t(executionOrder);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 16);
    // Each string transfer aligns after its characters.
    transfer.Transfer(m_ClassName, "m_ClassName", 16);
    transfer.Transfer(m_Namespace, "m_Namespace", 16);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", 16);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", 1);
}

// A run-time script for a managed class: a fresh instance ID, class name and
// namespace from the class, the assembly's display name, hash 0; registered
// with the scripting manager and post-loaded with mode 4, which builds its
// cache. Null for a null class.
MonoScript* CreateScriptForClass(MonoClass* klass);

// Installed by networking: called with the name of every method carrying the
// "RPC" attribute when a script class is resolved. Null (the default) for none.
typedef void (*RemoteCallRegistrationHook)(const char* methodName);
void SetRemoteCallRegistrationHook(RemoteCallRegistrationHook hook);
