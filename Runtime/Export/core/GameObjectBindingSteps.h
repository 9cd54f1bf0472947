#pragma once
// Steps the GameObject bindings share with the Component bindings, which run
// them on the component's game object.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/ManagedStrings.h"

// True activates; false deactivates as a script does (mode 0).
inline void SetGameObjectActive(Orrex::GameObject& gameObject, bool active)
{
    if (active)
        gameObject.Activate();
    else
        gameObject.Deactivate(Orrex::kDeactivateByScript);
}

// A tag without a name raises OrrexException "GameObject has undefined tag!".
inline MonoString* GameObjectTagForScript(Orrex::GameObject& gameObject)
{
    const std::string tag = TagToString(int(gameObject.GetTag()));
    if (tag.empty())
        RaiseOrrexException("GameObject has undefined tag!");
    return ManagedStringFromStdString(tag);
}
