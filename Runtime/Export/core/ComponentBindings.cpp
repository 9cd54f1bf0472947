// Bindings of OrrexEngine.Component. All but gameObject and active act on the
// component's game object as the same-named GameObject bindings do, after
// owner resolution.
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/core/ComponentGetters.h"
#include "Runtime/Export/core/GameObjectBindingSteps.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Scripting/ScriptingUtilities.h"

using Orrex::Component;
using Orrex::GameObject;

namespace
{
// A missing component is the missing-object failure; one without game object
// raises OrrexException.
GameObject& ResolveOwner(MonoObject* self)
{
    return ComponentOwner(ResolveInstance<Component>(self));
}
} // namespace

MonoObject* OrrexEngine_Component_get_gameObject(MonoObject* self)
{
    return ManagedWrapperOf(ResolveInstance<Component>(self).GetGameObjectPtr());
}

MonoBoolean OrrexEngine_Component_get_active(MonoObject* self)
{
    return ResolveInstance<Component>(self).IsGameObjectActive();
}

void OrrexEngine_Component_set_active(MonoObject* self, MonoBoolean value)
{
    SetGameObjectActive(ResolveOwner(self), value != 0);
}

MonoString* OrrexEngine_Component_get_tag(MonoObject* self)
{
    return GameObjectTagForScript(ResolveOwner(self));
}

void OrrexEngine_Component_set_tag(MonoObject* self, MonoString* value)
{
    GameObject& gameObject = ResolveOwner(self);
    gameObject.SetTag(LookUpTagOrThrow(ManagedStringToUtf8(value).c_str()));
}

// The tag is looked up first: an undefined one raises even on a missing component.
MonoBoolean OrrexEngine_Component_CompareTag(MonoObject* self, MonoString* tag)
{
    const int tagID = LookUpTagOrThrow(ManagedStringToUtf8(tag).c_str());
    return int(ResolveOwner(self).GetTag()) == tagID;
}

void OrrexEngine_Component_SendMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    GameObject& gameObject = ResolveOwner(self);
    SendMessageToScripts(gameObject, ManagedStringToUtf8(methodName).c_str(), value);
}

void OrrexEngine_Component_SendMessageUpwards(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    GameObject& gameObject = ResolveOwner(self);
    SendMessageUpwardsToScripts(gameObject, ManagedStringToUtf8(methodName).c_str(), value);
}

void OrrexEngine_Component_BroadcastMessage(MonoObject* self, MonoString* methodName, MonoObject* value, int)
{
    GameObject& gameObject = ResolveOwner(self);
    BroadcastMessageToScripts(gameObject, ManagedStringToUtf8(methodName).c_str(), value);
}

MonoObject* OrrexEngine_Component_GetComponent(MonoObject* self, MonoReflectionType* type)
{
    return GetComponentForScripts(ResolveOwner(self), type);
}

MonoArray* OrrexEngine_Component_GetComponents(MonoObject* self, MonoReflectionType* type)
{
    return GetComponentsForScripts(ResolveOwner(self), type, false, false, true);
}

MonoArray* OrrexEngine_Component_GetComponentsWithCorrectReturnType(MonoObject* self, MonoReflectionType* type)
{
    return GetComponentsForScripts(ResolveOwner(self), type, true, false, true);
}
