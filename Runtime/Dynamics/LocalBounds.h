#pragma once
// The bounds a collider fits itself to when reset: the game object's
// renderer's, else its mesh filter's mesh's, in the game object's local
// space.

#include "Runtime/Geometry/AABB.h"

namespace Orrex
{
class GameObject;
}

// False and a zero box when the game object has neither.
bool CalculateLocalAABB(Orrex::GameObject& gameObject, AABB& bounds);
