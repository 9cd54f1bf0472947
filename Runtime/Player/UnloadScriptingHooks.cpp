/*
 * Holds one global table of function pointers through which the unload pass reaches the managed
 * runtime, filled with the defaults at start-up. Callers get a reference to the table itself, so a
 * replaced entry counts from the next call through it.
 */
#include "Runtime/Player/UnloadScriptingHooks.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/ManagedCalls.h"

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

UnloadScriptingHooks g_Hooks = MakeDefaultHooks();
} // namespace

UnloadScriptingHooks& GetUnloadScriptingHooks()
{
    return g_Hooks;
}

void ResetUnloadScriptingHooks()
{
    g_Hooks = MakeDefaultHooks();
}

void ClearCachedLayoutsOfScripts()
{
    MonoManager* manager = GetMonoManagerPtr();
    // The method pointer comes from the manager's common classes and may be null; then nothing is
    // called.
    if (manager != nullptr && manager->GetCommonClasses().clearCachedLayouts != nullptr)
        CallStaticMonoMethod(manager->GetCommonClasses().clearCachedLayouts, nullptr);
}

void CollectAllManagedGarbage()
{
    if (IsManagedRuntimeStarted())
        mono_gc_collect(mono_gc_max_generation());
}

bool PrepareScriptBehaviourForUnload(Object& object)
{
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&object);
    // Without an instance or a script there is nothing to disable, and true lets the caller delete
    // the object.
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr || behaviour->GetScript() == nullptr)
        return true;
    return behaviour->DisableScriptableObject();
}

void RebuildScriptBehaviourInstance(Object& object)
{
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&object);
    if (behaviour == nullptr)
        return;
    // The collected instance's weak handle goes with the old twin.
    behaviour->SetManagedTwin(nullptr);
    behaviour->SetupMonoInstance(nullptr);
}
