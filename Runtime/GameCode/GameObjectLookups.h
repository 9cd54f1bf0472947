#pragma once
// Finding game objects and components: by tag through the tagged active list,
// the main camera, the component a script or a curve refers to, and the
// printable form of any object. Inactive game objects are in no active list
// and are never found. Main thread only.

#include "Runtime/Core/Allocator/STLAllocator.h"

#include <string>

class Behaviour;
class MonoScript;
class Object;
namespace Orrex
{
class Component;
class GameObject;
} // namespace Orrex

// Tag IDs: the bindings turn names into IDs first (StringToTag). Tag 0
// never matches: untagged game objects are not in the tagged list.
Orrex::GameObject* FindGameObjectWithTag(int tag);
// Appends, in list order (order of the last (re)link).
void FindGameObjectsWithTag(int tag, vector_labeled<Orrex::GameObject*>& out);

// The first enabled camera among the "MainCamera" game objects, each judged
// by its first camera component only; null when none.
Behaviour* FindMainCamera();

// For a script behaviour class (114) with a script: the first behaviour whose
// managed instance is of the script's class or derives from it. Any other
// class: GameObject::QueryComponent.
Orrex::Component* QueryComponentImplementation(Orrex::GameObject& gameObject, int classID, MonoScript* script);
Orrex::Component* QueryComponentInGameObject(Orrex::GameObject& gameObject, int classID);

// "name (type)": the type is "OrrexEngine.<class>", or a script behaviour's
// full script class name; "null" without an object.
std::string ObjectToString(Object* object);
