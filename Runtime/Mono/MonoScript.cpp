/*
 * Turns the assembly, namespace and class name stored in a script asset into a runtime class,
 * judges whether that class can run as a script, and collects its instance methods. Both
 * post-loads lead to ResolveClass, which looks the class up through the manager and hands the
 * result, null included, to Rebuild. Rebuild fills the method map first; the remote-call hook, the
 * shared method cache and the call-target lookups all draw on it. Cached call targets hold
 * pointers to the map's keys, so they are dropped before the map is.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/ManagedThreadAttach.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

#include <cstring>

IMPLEMENT_CLASS(MonoScript)
IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

namespace
{
// Beyond this many names a class's further targets are looked up each time.
const size_t kMaxCachedCallTargets = 16;

RemoteCallRegistrationHook g_RemoteCallRegistrationHook = nullptr;

// C# static classes and interfaces carry the abstract flag as well, so they count as abstract
// here.
bool IsAbstract(MonoClass* klass)
{
    return (mono_class_get_flags(klass) & MONO_TYPE_ATTR_ABSTRACT) != 0;
}

// Must be called from the most derived level upwards, because emplace keeps the first entry of a
// name. If B redeclares the Start of its base A, B's goes in first and A's is dropped; of two
// overloads in one class, the one the runtime lists first stays.
void AddInstanceMethods(MonoClass* klass, ScriptMethodMap& methods)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        if ((mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0)
            continue;
        // A base's method never replaces the derived declaration.
        methods.emplace(mono_method_get_name(method), method);
    }
}

// The map holds one method per name, so a name reaches the hook at most once per call; another
// script with the same method name announces it again.
void RegisterRemoteCalls(const ScriptMethodMap& methods, MonoClass* rpcAttribute)
{
    if (g_RemoteCallRegistrationHook == nullptr || rpcAttribute == nullptr)
        return;
    for (const ScriptMethodMap::value_type& entry : methods)
        if (MethodHasAttribute(entry.second, rpcAttribute))
            g_RemoteCallRegistrationHook(entry.first.c_str());
}
} // namespace

MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode)
    , m_ExecutionOrder(0)
    , m_PropertiesHash(0)
    , m_IsEditorScript(false)
    , m_Class(nullptr)
    , m_ScriptType(kScriptTypeNotInitialized)
{
}

MonoScript::~MonoScript()
{
    m_CallTargets.clear();
    m_MethodsByName.clear();
    vector_labeled<Object*> behaviours;
    Object::FindAllDerivedObjectPointers(ClassID::MonoBehaviour, &behaviours, false);
    for (Object* object : behaviours)
    {
        // Stand-ins registered under the script behaviour's class ID are not script behaviours.
        if (!object->IsMonoBehaviourInstance())
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*object);
        if (behaviour.GetScriptPPtr().GetInstanceID() == GetInstanceID())
            ReleaseBehaviourInstance(behaviour);
    }
}

void MonoScript::PostLoad(int mode)
{
    Super::PostLoad(mode);
    if ((mode & 2) == 0)
        ResolveClass();
}

void MonoScript::PostLoadThreaded()
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || manager->GetScriptDomain() == nullptr)
        return;
    // Without a free slot the class stays unresolved until a main-thread post-load.
    if (AttachCurrentThreadToMono(manager->GetScriptDomain()) == 0)
        return;
    ResolveClass();
    // Pairs with the successful attach above; the early returns leave without one and must not
    // detach.
    DetachCurrentThreadFromMono();
}

const std::string& MonoScript::GetDeclaredName() const
{
    return m_ClassName;
}

void MonoScript::ResolveClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = nullptr;
    if (manager != nullptr)
        klass = manager->GetClassFromName(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str());
    Rebuild(klass);
}

bool MonoScript::Rebuild(MonoClass* klass)
{
    m_Methods.clear();
    m_Entries.clear();
    m_Class = nullptr;
    if (klass == nullptr)
    {
        m_ScriptType = kScriptTypeClassNotFound;
        return false;
    }
    // Stays set for abstract and non-derived classes too, so a non-null GetClass does not mean the
    // script can run; the script type tells.
    m_Class = klass;
    if (IsAbstract(klass))
    {
        m_ScriptType = kScriptTypeClassIsAbstract;
        return false;
    }
    MonoManager* manager = GetMonoManagerPtr();
    const CommonScriptingClasses* common = manager != nullptr ? &manager->GetCommonClasses() : nullptr;
    MonoClass* behaviourClass = common != nullptr ? common->monoBehaviour : nullptr;
    MonoClass* scriptableClass = common != nullptr ? common->scriptableObject : nullptr;
    if (behaviourClass != nullptr && mono_class_is_subclass_of(klass, behaviourClass, true))
        m_ScriptType = kScriptTypeMonoBehaviourDerived;
    else if (scriptableClass != nullptr && mono_class_is_subclass_of(klass, scriptableClass, true))
        m_ScriptType = kScriptTypeScriptableObjectDerived;
    else
    {
        m_ScriptType = kScriptTypeNotDerived;
        return false;
    }

    m_CallTargets.clear();
    m_MethodsByName.clear();
    // Stops below MonoBehaviour for behaviours, which keeps the engine's own methods out. A
    // scriptable object's chain does not meet that class and runs to the root, so the methods of
    // ScriptableObject and its bases enter the map too.
    for (MonoClass* level = klass; level != nullptr && level != behaviourClass; level = mono_class_get_parent(level))
        AddInstanceMethods(level, m_MethodsByName);
    // common cannot be null here: without it both base classes are null and the function has
    // returned as not derived.
    RegisterRemoteCalls(m_MethodsByName, common->rpc);
    BuildScriptMethodCache(m_MethodsByName, GetInstanceID(), m_Methods, m_Entries);
    return true;
}

std::string MonoScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

MonoMethod* MonoScript::FindMethodByName(const char* name) const
{
    if (m_Class == nullptr)
        return nullptr;
    ScriptMethodMap::const_iterator found = m_MethodsByName.find(name);
    return found != m_MethodsByName.end() ? found->second : nullptr;
}

ScriptCallTarget MonoScript::FindCallTarget(const char* name) const
{
    // A script takes few names by message; a short scan beats the map's
    // string compares.
    for (const CachedCallTarget& cached : m_CallTargets)
        if (std::strcmp(cached.name, name) == 0)
            return cached.target;
    ScriptMethodMap::const_iterator found = m_MethodsByName.find(name);
    if (found == m_MethodsByName.end())
        return ScriptCallTarget();
    const ScriptCallTarget target = MakeScriptCallTarget(found->second);
    // Once the cache is full, a new name still resolves through the map but its target is made
    // again on each call. The map's key is kept instead of the caller's pointer, which need not
    // outlive the call.
    if (m_CallTargets.size() < kMaxCachedCallTargets)
        m_CallTargets.push_back(CachedCallTarget{found->first.c_str(), target});
    return target;
}

void MonoScript::SetClassIdentity(const std::string& nameSpace, const std::string& className,
                                  const std::string& assemblyName)
{
    m_Namespace = nameSpace;
    m_ClassName = className;
    m_AssemblyName = assemblyName;
}

MonoScript* CreateScriptForClass(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (klass == nullptr || manager == nullptr)
        return nullptr;
    MonoScript* script =
        static_cast<MonoScript*>(Object::CreateByClassID(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    MonoAssembly* assembly = mono_image_get_assembly(mono_class_get_image(klass));
    char* displayName = mono_stringify_assembly_name(mono_assembly_get_name(assembly));
    // Has to come before PostLoad, which finds the class again by these three names and does not
    // use klass.
    script->SetClassIdentity(mono_class_get_namespace(klass), mono_class_get_name(klass), displayName);
    mono_free(displayName);
    script->SetName(mono_class_get_name(klass));
    manager->GetScripts().insert(MonoScriptPPtr(script));
    // 4 & 2 is 0, so this post-load resolves the class.
    script->PostLoad(4);
    return script;
}

// Reaches scripts resolved from now on; those already built are not announced until their next
// Rebuild.
void SetRemoteCallRegistrationHook(RemoteCallRegistrationHook hook)
{
    g_RemoteCallRegistrationHook = hook;
}
