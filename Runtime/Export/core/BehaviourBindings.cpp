// Bindings of OrrexEngine.Behaviour and OrrexEngine.MonoBehaviour: enabling,
// delayed invokes by name and coroutines. Every call but the constructor
// resolves its behaviour and raises the missing-object failure when it is
// gone. Method names are copied to UTF-8 before that check, so a raise frees
// the copy on the way out.
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingUtilities.h"

#include <string>

MonoBoolean OrrexEngine_Behaviour_get_enabled(MonoObject* self)
{
    return ResolveInstance<Behaviour>(self).GetEnabled();
}

void OrrexEngine_Behaviour_set_enabled(MonoObject* self, MonoBoolean value)
{
    ResolveInstance<Behaviour>(self).SetEnabled(value != 0);
}

// The native behaviour is made when the component is added or loaded, never
// by the managed constructor.
void OrrexEngine_MonoBehaviour__ctor(MonoObject*)
{
}

MonoBoolean OrrexEngine_MonoBehaviour_get_useGUILayout(MonoObject* self)
{
    return ResolveInstance<MonoBehaviour>(self).GetUseGUILayout();
}

void OrrexEngine_MonoBehaviour_set_useGUILayout(MonoObject* self, MonoBoolean value)
{
    ResolveInstance<MonoBehaviour>(self).SetUseGUILayout(value != 0);
}

void OrrexEngine_MonoBehaviour_Invoke(MonoObject* self, MonoString* methodName, float time)
{
    const std::string name = ManagedStringToUtf8(methodName);
    InvokeDelayed(ResolveInstance<MonoBehaviour>(self), name.c_str(), time, 0.0f);
}

void OrrexEngine_MonoBehaviour_InvokeRepeating(MonoObject* self, MonoString* methodName, float time, float repeatRate)
{
    const std::string name = ManagedStringToUtf8(methodName);
    InvokeDelayed(ResolveInstance<MonoBehaviour>(self), name.c_str(), time, repeatRate);
}

MonoBoolean OrrexEngine_MonoBehaviour_IsInvoking(MonoObject* self, MonoString* methodName)
{
    const std::string name = ManagedStringToUtf8(methodName);
    return IsInvokingByName(ResolveInstance<MonoBehaviour>(self), name.c_str());
}

MonoBoolean OrrexEngine_MonoBehaviour_Internal_IsInvokingAll(MonoObject* self)
{
    return IsInvokingAny(ResolveInstance<MonoBehaviour>(self));
}

void OrrexEngine_MonoBehaviour_CancelInvoke(MonoObject* self, MonoString* methodName)
{
    const std::string name = ManagedStringToUtf8(methodName);
    CancelInvokeByName(ResolveInstance<MonoBehaviour>(self), name.c_str());
}

void OrrexEngine_MonoBehaviour_Internal_CancelInvokeAll(MonoObject* self)
{
    CancelAllInvokes(ResolveInstance<MonoBehaviour>(self));
}

MonoObject* OrrexEngine_MonoBehaviour_StartCoroutine(MonoObject* self, MonoString* methodName, MonoObject* value)
{
    const std::string name = ManagedStringToUtf8(methodName);
    return ResolveInstance<MonoBehaviour>(self).StartCoroutineByName(name.c_str(), value);
}

MonoObject* OrrexEngine_MonoBehaviour_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    if (routine == nullptr)
        RaiseNullException("(null)");
    return ResolveInstance<MonoBehaviour>(self).StartCoroutineFromEnumerator(routine);
}

void OrrexEngine_MonoBehaviour_StopCoroutine(MonoObject* self, MonoString* methodName)
{
    const std::string name = ManagedStringToUtf8(methodName);
    ResolveInstance<MonoBehaviour>(self).StopCoroutineByName(name.c_str());
}

void OrrexEngine_MonoBehaviour_StopAllCoroutines(MonoObject* self)
{
    ResolveInstance<MonoBehaviour>(self).StopAllCoroutines();
}
