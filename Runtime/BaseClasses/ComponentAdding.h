#pragma once
// Adding components and creating game objects: AddComponent is the one
// validating way to add a component. A refusal writes its message into the
// error text when one is given (callers log it or hand it to scripts) and
// leaves the game object as it was, except that components added for earlier
// requirements stay. Main thread only.

#include "Runtime/BaseClasses/ComponentScripting.h"

#include <string>

class Object;
namespace Orrex
{
class Component;
class GameObject;
} // namespace Orrex

// Adds the class (with its missing requirements first); script behaviours
// (class 114) need their script. Null on refusal.
Orrex::Component* AddComponent(Orrex::GameObject& gameObject, int classID, MonoScript* script, std::string* error);
// An abstract class fails, naming its concrete subclasses.
bool CheckRequiredComponentIsConcrete(Orrex::GameObject& gameObject, int classID, std::string* error);
// Creates, resets and attaches without any check (the loader uses it to add a
// missing Transform). Null when the class cannot be produced.
Orrex::Component* ProduceComponent(Orrex::GameObject& gameObject, int classID, MonoScript* script, std::string* error);
// A registered component class ("OrrexEngine." is dropped first), else a
// script whose class has the name.
Orrex::Component* AddComponentByName(Orrex::GameObject& gameObject, const char* name, std::string* error);
// names ends with null; every failure is logged as an error.
void AddComponentsByName(Orrex::GameObject& gameObject, const char* const* names);

// An active game object with a fresh run-time ID and the named components.
Orrex::GameObject& CreateGameObject(const char* name, const char* const* componentNames);
// Components inherit the hide flags; activated only when asked.
Orrex::GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                                 const char* const* componentNames);

// Reset, ResetHook, then PostLoad with mode 0.
void ResetAndPostLoadObject(Object& object);

// The component's managed class (its script's class for a script behaviour,
// the wrapper class of its engine class otherwise) is managedClass or derives
// from it.
bool ComponentIsOfManagedClass(Orrex::Component& component, MonoClass* managedClass);
// "<script name> (Script)" for a script behaviour with a script, else the class name.
std::string GetComponentTypeName(Orrex::Component& component);
