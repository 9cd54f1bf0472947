#pragma once
// What the unused-asset unload asks of the scripting host. The entries start
// out over the embedded managed runtime; a test may replace any of them and
// put the defaults back with ResetUnloadScriptingHooks. Main thread.

class Object;

struct UnloadScriptingHooks
{
    // The static GUILayoutUtility.ClearCachedLayouts, when the scripts have it.
    void (*clearCachedLayouts)();
    // A full collection of the managed heap's highest generation.
    void (*collectManagedGarbage)();
    // A script behaviour about to be deleted: true when it has no script or
    // no managed instance; otherwise a scriptable object that was awake gets
    // OnDisable and OnDisableINTERNAL (MonoBehaviour::DisableScriptableObject)
    // and the answer is whether its managed instance is still alive.
    bool (*prepareBehaviourForUnload)(Object& behaviour);
    // A script behaviour whose managed instance was collected gets a new one
    // when its script class is usable (MonoBehaviour::SetupMonoInstance);
    // problems are logged as warnings.
    void (*rebuildManagedInstance)(Object& behaviour);
};

UnloadScriptingHooks& GetUnloadScriptingHooks();
void ResetUnloadScriptingHooks();

// The defaults, over the embedded runtime; each does nothing (or answers
// true) while the runtime or the script assemblies are absent.
void ClearCachedLayoutsOfScripts();
void CollectAllManagedGarbage();
bool PrepareScriptBehaviourForUnload(Object& behaviour);
void RebuildScriptBehaviourInstance(Object& behaviour);
