#pragma once
// The getter properties of Component and GameObject (transform, light,
// renderer, ...), generated from ComponentGetters.tsv: the first component of
// one class on a game object, as an object result. Transform and Light match
// their exact class only, the rest any subclass too.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/ManagedWrappers.h"

enum ComponentGetterMatch
{
    kExactClass,
    kDerivedClass,
};

template<int ClassIDValue, ComponentGetterMatch Match>
MonoObject* ComponentForGetter(Orrex::GameObject& gameObject)
{
    Orrex::Component* component = Match == kExactClass ? gameObject.FindComponentOfExactClass(ClassIDValue)
                                                       : gameObject.QueryComponent(ClassIDValue);
    return ManagedWrapperOf(component);
}

// The game object the Component bindings act on; a component without one
// raises OrrexException.
inline Orrex::GameObject& ComponentOwner(Orrex::Component& component)
{
    Orrex::GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseOrrexException("The component is not attached to any game object!");
    return *gameObject;
}
