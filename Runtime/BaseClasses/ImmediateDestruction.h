#pragma once
// Immediate destruction: DestroyObjectImmediateChecked is the one way to
// destroy a component at once; it refuses with a logged error and then
// destroys nothing. A game object goes with its whole hierarchy, every object
// warned and deactivated before anything is freed. Main thread only.

#include <string>

class Object;
namespace Orrex
{
class Component;
class GameObject;
} // namespace Orrex

// False without a game object that lists the component, for a Transform and
// when a remaining component depends on it (the message names them).
bool CanRemoveComponent(Orrex::Component& component, std::string* error);
// force skips CanRemoveComponent (the physics manager and the authorization
// prompt removing their own objects). Null does nothing.
void DestroyObjectImmediateChecked(Object* object, bool force);
// Warns the hierarchy, detaches the top transform from its parent, then frees
// children first, each game object's components before the game object.
void DestroyGameObjectHierarchy(Orrex::GameObject& gameObject);
// For unreferenced game objects of asset files: deletes the components in
// memory and the game object under the instance-ID lock, without messages.
void DeleteGameObjectAndComponents(Orrex::GameObject& gameObject);
