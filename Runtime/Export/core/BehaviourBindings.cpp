// Bindings of OrrexEngine.MonoBehaviour that do more than forward.
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/MonoBehaviour.h"

// The native behaviour is made when the component is added or loaded, never
// by the managed constructor.
void OrrexEngine_MonoBehaviour__ctor(MonoObject*)
{
}

MonoObject* OrrexEngine_MonoBehaviour_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    if (routine == nullptr)
        RaiseNullException("(null)");
    return ResolveInstance<MonoBehaviour>(self).StartCoroutineFromEnumerator(routine);
}
