/*
 * Holds the script side of unloading as a set of four replaceable function pointers: clearing
 * cached managed layouts, collecting managed garbage, disabling a script behaviour and giving it a
 * fresh managed instance. Callers reach the one shared set by reference through
 * GetUnloadScriptingHooks and may overwrite its entries; ResetUnloadScriptingHooks puts back the
 * defaults defined here. Preparing and rebuilding both work on the object's managed twin, the
 * instance whose cached pointer leads back to the native object.
 */
#include "Runtime/Misc/UnloadScriptingHooks.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ComponentScripting.h"
#include "Runtime/Mono/ManagedCalls.h"
#include "Runtime/Mono/ManagedExceptionLog.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringOperations.h"

namespace
{
UnloadScriptingHooks MakeDefaultHooks()
{
    UnloadScriptingHooks hooks;
    hooks.clearCachedLayouts = &ClearCachedLayoutsOfScripts;
    hooks.collectManagedGarbage = &CollectAllManagedGarbage;
    hooks.prepareBehaviourForUnload = &PrepareScriptBehaviourForUnload;
    hooks.rebuildManagedInstance = &RebuildScriptBehaviourInstance;
    return hooks;
}

// Building the set only takes the addresses of functions, so it does not depend on other globals
// being initialised first.
UnloadScriptingHooks g_Hooks = MakeDefaultHooks();

// The behaviour's script when it is in a state that allows calls.
bool HasCallableScript(Orrex::Component& behaviour, ScriptDescription& description)
{
    return DescribeScript(GetScriptOfBehaviour(behaviour), description) &&
           description.status == kScriptClassUsable && description.scriptClass != nullptr;
}

bool InstanceRefersTo(MonoObject* instance, Object& behaviour)
{
    // The wrapper's native pointer is compared, not followed. While the layout of managed objects
    // is unknown the pointer cannot be read, and the answer is false.
    return instance != nullptr && HasManagedObjectLayout() && GetCachedPtrOfWrapper(instance) == &behaviour;
}

// The lookup starts from the instance's own runtime class; a class without the method is passed
// over silently.
void CallIfDefined(MonoObject* instance, const char* methodName, Object& context)
{
    MonoClass* klass = mono_object_get_class(instance);
    if (MonoMethod* method = FindMethodInClassHierarchy(klass, methodName, true))
        GetMonoManager().CallMethodWithArgument(klass, instance, method, nullptr, &context);
}
} // namespace

UnloadScriptingHooks& GetUnloadScriptingHooks()
{
    return g_Hooks;
}

// The set is overwritten in place, so references handed out earlier stay valid and see the
// defaults.
void ResetUnloadScriptingHooks()
{
    g_Hooks = MakeDefaultHooks();
}

void ClearCachedLayoutsOfScripts()
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager != nullptr && manager->GetCommonClasses().clearCachedLayouts != nullptr)
        CallStaticMonoMethod(manager->GetCommonClasses().clearCachedLayouts, nullptr);
}

void CollectAllManagedGarbage()
{
    // Collecting the highest generation takes the younger ones with it, so this is a full
    // collection.
    if (IsManagedRuntimeStarted())
        mono_gc_collect(mono_gc_max_generation());
}

// True when there is no script instance to disable, or when the instance still points at the
// object afterwards; false when that link is gone.
bool PrepareScriptBehaviourForUnload(Object& object)
{
    Orrex::Component* behaviour = DynamicObjectCast<Orrex::Component>(&object);
    MonoObject* instance = object.GetCachedManagedTwin();
    if (behaviour == nullptr || instance == nullptr || GetScriptOfBehaviour(*behaviour) == nullptr)
        return true;
    ScriptDescription description;
    if (HasCallableScript(*behaviour, description) && GetMonoManagerPtr() != nullptr)
    {
        CallIfDefined(instance, "OnDisable", object);
        // OnDisable is script code and may have cut the instance loose from the object, so the
        // link is tested before the second call.
        if (InstanceRefersTo(instance, object))
            CallIfDefined(instance, "OnDisableINTERNAL", object);
    }
    return InstanceRefersTo(instance, object);
}

void RebuildScriptBehaviourInstance(Object& object)
{
    Orrex::Component* behaviour = DynamicObjectCast<Orrex::Component>(&object);
    if (behaviour == nullptr)
        return;
    // Cleared ahead of the returns below, so that a failed rebuild leaves the object without a
    // twin and not with the old instance.
    object.SetManagedTwin(nullptr);
    MonoScript* script = GetScriptOfBehaviour(*behaviour);
    if (script == nullptr)
        return;
    ScriptDescription description;
    if (!DescribeScript(script, description))
        return;
    if (description.status != kScriptClassUsable || description.scriptClass == nullptr)
    {
        WarningString(FormatString("The script behaviour '%s' could not be instantiated: its class is not a usable "
                                   "MonoBehaviour.",
                                   description.name.c_str()));
        return;
    }
    MonoManager* manager = GetMonoManagerPtr();
    MonoObject* instance = manager != nullptr ? manager->CreateManagedObject(description.scriptClass) : nullptr;
    if (instance == nullptr)
    {
        WarningString(FormatString("The script behaviour '%s' could not be instantiated.", description.name.c_str()));
        return;
    }
    // The instance is tied to the object before its constructor runs, so constructor code that
    // reaches for the native side finds it.
    AttachManagedWrapper(instance, &object);
    if (MonoMethod* constructor = mono_class_get_method_from_name(description.scriptClass, ".ctor", 0))
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(constructor, instance, nullptr, &exception);
        // A throwing constructor is logged only; the instance stays attached.
        if (exception != nullptr)
            LogScriptingException(exception, object.GetInstanceID(), nullptr);
    }
}
