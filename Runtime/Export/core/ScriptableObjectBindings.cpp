// Bindings of OrrexEngine.ScriptableObject and OrrexEngine.Coroutine that
// take the managed object itself: the check of a script asset under
// construction, and the release of coroutines whose managed wrapper the
// runtime has finalised.
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Scripting/ScriptingUtilities.h"

void OrrexEngine_ScriptableObject__ctor(MonoObject* self)
{
    CheckScriptableObjectConstruction(self);
}

// On the finaliser thread: the record is released on the main thread later.
void OrrexEngine_Coroutine_ReleaseCoroutine(MonoObject* self)
{
    QueueCoroutineReleaseFromManaged(self);
}
