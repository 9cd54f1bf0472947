// Bindings of OrrexEngine.ScriptableObject and OrrexEngine.Coroutine: script
// assets made from scripts, and the release of coroutines whose managed
// wrapper the runtime has finalised.
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingUtilities.h"

#include <string>

void OrrexEngine_ScriptableObject__ctor(MonoObject* self)
{
    CheckScriptableObjectConstruction(self);
}

MonoObject* OrrexEngine_ScriptableObject_CreateInstance(MonoString* className)
{
    const std::string name = ManagedStringToUtf8(className);
    return CreateScriptableObjectByName(name.c_str());
}

MonoObject* OrrexEngine_ScriptableObject_CreateInstanceFromType(MonoReflectionType* type)
{
    return CreateScriptableObjectFromType(type);
}

// Marks nothing in the player; a missing object still raises.
void OrrexEngine_ScriptableObject_INTERNAL_CALL_SetDirty(MonoObject* self)
{
    ResolveInstance<MonoBehaviour>(self);
}

// On the finaliser thread: the record is released on the main thread later.
void OrrexEngine_Coroutine_ReleaseCoroutine(MonoObject* self)
{
    QueueCoroutineReleaseFromManaged(self);
}
