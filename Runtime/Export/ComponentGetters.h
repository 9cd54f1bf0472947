#pragma once
// The getter properties of Component and GameObject (transform, light,
// renderer, ...): the first component of one class on a game object, as an
// object result. Transform and Light match their exact class only, the rest
// any subclass too.

#include "Runtime/BaseClasses/GameObject.h"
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

// Every getter both classes share: X(property, class ID, match).
#define ORREX_COMPONENT_GETTERS(X)                 \
    X(transform, ClassID::Transform, kExactClass)  \
    X(light, ClassID::Light, kExactClass)          \
    X(camera, ClassID::Camera, kDerivedClass)      \
    X(renderer, ClassID::Renderer, kDerivedClass)  \
    X(rigidbody, ClassID::Rigidbody, kDerivedClass) \
    X(collider, ClassID::Collider, kDerivedClass)  \
    X(hingeJoint, ClassID::HingeJoint, kDerivedClass) \
    X(constantForce, ClassID::ConstantForce, kDerivedClass) \
    X(audio, ClassID::AudioSource, kDerivedClass)  \
    X(particleEmitter, ClassID::ParticleEmitter, kDerivedClass) \
    X(animation, ClassID::Animation, kDerivedClass) \
    X(guiTexture, ClassID::GUITexture, kDerivedClass) \
    X(guiText, ClassID::GUIText, kDerivedClass)    \
    X(guiElement, ClassID::GUIElement, kDerivedClass) \
    X(networkView, ClassID::NetworkView, kDerivedClass)
