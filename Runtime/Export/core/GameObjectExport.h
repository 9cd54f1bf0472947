#pragma once
// What the game-object bindings do beyond forwarding: creating a game object
// for a script, adding a component by managed type or by class name, and the
// lines of the calls scripts may no longer make. Failures are logged (source
// "Runtime/Export/core/GameObjectExport") and give null; nothing raises. Main
// thread.

#include "Runtime/Mono/MonoTypes.h"

namespace Orrex
{
class Component;
class GameObject;
} // namespace Orrex

// An active game object with one Transform; a null name gives "New Game
// Object", an empty one stays empty.
Orrex::GameObject& CreateGameObjectForScript(MonoString* name);
// An engine class of the engine assembly (not a MonoBehaviour) by its
// native class, anything else as a script (a script record is made for a
// class that has none). Null for a null type, without a line.
Orrex::Component* AddComponentForScript(Orrex::GameObject& gameObject, MonoReflectionType* type);
Orrex::Component* AddComponentByNameForScript(Orrex::GameObject& gameObject, const char* className);

void LogPlayAnimationUnsupported();
void LogStopAnimationUnsupported();
