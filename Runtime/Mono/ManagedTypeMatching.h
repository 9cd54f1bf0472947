#pragma once
// Matching engine objects against managed types, as Resources.Load and
// AssetBundle.Load do for the type a script asks for: an object matches when
// its managed wrapper's class is the type or derives from it (interfaces
// included); a script component matches through its script instance's class.
// Main thread.

#include "Runtime/Settings/ResourceTypeQuery.h"
#include "Runtime/Mono/MonoTypes.h"

namespace Orrex
{
class GameObject;
}

// The wrapper of the game object's first component whose class (its native
// class's managed class, or a script component's script class) is the type or
// derives from it; null when none. A script component without an instance
// matches nothing.
MonoObject* GetComponentForScripts(Orrex::GameObject& gameObject, MonoClass* type);

// A ResourceTypeQuery for a managed type.
class ManagedTypeQuery : public ResourceTypeQuery
{
public:
    explicit ManagedTypeQuery(MonoClass* type) : m_Type(type) {}
    bool IsOfType(Object& asset) override;
    Object* FindComponent(Orrex::GameObject& gameObject) override;

private:
    MonoClass* m_Type;
};
