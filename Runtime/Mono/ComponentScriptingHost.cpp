/*
 * Answers the questions component code asks about scripts by forwarding them to MonoManager,
 * MonoScript, MonoBehaviour and the embedded Mono runtime. A single object with no fields of its
 * own serves them through the ComponentScripting interface; the two functions at the end register
 * it and take it out again. Lookups that go through the manager give null while there is no
 * manager.
 */
#include "Runtime/Mono/ComponentScriptingHost.h"

#include "Runtime/BaseClasses/ComponentScripting.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <cstring>

namespace
{
// A generic definition ("Name`1") or an instance of one.
bool IsGenericClass(MonoClass* klass)
{
    // A generic definition carries a backquote and its arity in its name, as in "List`1". An
    // instance is recognised by its type kind instead, whatever its name looks like.
    return strchr(mono_class_get_name(klass), '`') != nullptr ||
           mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST;
}

class ComponentScriptingHost : public ComponentScripting
{
public:
    bool DescribeScript(MonoScript* script, ScriptDescription& out) override
    {
        // On false, out is left as the caller passed it.
        if (script == nullptr)
            return false;
        // The script types are the class statuses: 0 usable, -1 not
        // resolved, 4 class not found, 5 abstract, others not a behaviour.
        out.status = script->GetScriptType();
        out.isEditorScript = script->IsEditorScript();
        out.scriptClass = script->GetClass();
        // A script without a resolved class has a null scriptClass; it counts as neither interface
        // nor generic, and Mono is not asked about it.
        out.isInterface = out.scriptClass != nullptr && (mono_class_get_flags(out.scriptClass) & MONO_TYPE_ATTR_INTERFACE) != 0;
        out.isGeneric = out.scriptClass != nullptr && IsGenericClass(out.scriptClass);
        out.name = script->GetName();
        out.fullClassName = script->GetScriptFullClassName();
        return true;
    }

    MonoScript* FindScriptByClassName(const char* className) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr ? manager->FindScriptByClassName(className) : nullptr;
    }

    MonoScript* FindScriptForClass(MonoClass* scriptClass) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr ? manager->FindScriptForClass(scriptClass) : nullptr;
    }

    void GetRequiredComponentTypes(MonoClass* scriptClass, vector_labeled<MonoClass*>& out) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        // A managed helper works out the types. They are appended to out, which is not cleared; a
        // missing helper, an exception or a null result adds nothing.
        MonoMethod* method = manager != nullptr ? manager->GetCommonClasses().getRequiredComponents : nullptr;
        if (method == nullptr || scriptClass == nullptr)
            return;
        // mono_runtime_invoke takes a reference-type argument as the object pointer itself, not as
        // a pointer to it.
        void* arguments[1] = {mono_type_get_object(mono_domain_get(), mono_class_get_type(scriptClass))};
        MonoObject* exception = nullptr;
        MonoArray* types = reinterpret_cast<MonoArray*>(mono_runtime_invoke(method, nullptr, arguments, &exception));
        if (exception != nullptr || types == nullptr)
            return;
        for (uintptr_t i = 0; i < mono_array_length(types); ++i)
            if (MonoClass* type = ManagedClassOfType(mono_array_get(types, MonoReflectionType*, i)))
                out.push_back(type);
    }

    void GetClassNamespaceAndName(MonoClass* managedClass, std::string& nameSpace, std::string& name) override
    {
        nameSpace = GetManagedClassNamespace(managedClass);
        name = GetManagedClassName(managedClass);
    }

    bool IsSameOrSubclass(MonoClass* klass, MonoClass* parent) override
    {
        // The true makes Mono count interfaces too, so parent may be an interface that klass
        // implements.
        return klass == parent || mono_class_is_subclass_of(klass, parent, true);
    }

    MonoClass* GetCommonClass(int classID) override { return ManagedClassForClassID(classID); }

    MonoScript* GetBehaviourScript(Orrex::Component& behaviour) override
    {
        // The cast is unchecked, here and in the methods below: the component must be a
        // MonoBehaviour.
        return static_cast<MonoBehaviour&>(behaviour).GetScript();
    }

    MonoClass* GetBehaviourInstanceClass(Orrex::Component& behaviour) override
    {
        MonoObject* instance = static_cast<MonoBehaviour&>(behaviour).GetInstance();
        return instance != nullptr ? mono_object_get_class(instance) : nullptr;
    }

    void SetBehaviourScript(Orrex::Component& behaviour, MonoScript* script) override
    {
        static_cast<MonoBehaviour&>(behaviour).SetScript(PPtr<MonoScript>(script));
    }

    bool IsBehaviourBeingDestroyed(Orrex::Component& behaviour) override
    {
        return static_cast<MonoBehaviour&>(behaviour).IsDestroying();
    }
};

ComponentScriptingHost g_Host;
} // namespace

void InstallComponentScriptingHost()
{
    SetComponentScripting(&g_Host);
}

void RemoveComponentScriptingHost()
{
    // Compared first, so that a different host installed in the meantime stays in place.
    if (GetComponentScripting() == &g_Host)
        SetComponentScripting(nullptr);
}
