#pragma once
// Ready-made primitives for scripts (GameObject.CreatePrimitive): an active
// game object named after its shape with a mesh filter holding a built-in
// mesh, a collider fitted to it and a mesh renderer with the built-in
// default material. Main thread.

namespace Orrex
{
class Component;
class GameObject;
} // namespace Orrex

enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
};

// Null, creating nothing, for a type outside 0-4. A built-in mesh or
// material that is missing leaves the reference empty.
Orrex::GameObject* CreatePrimitive(int type);

// The mesh filter's and renderer's own setters, filled by those classes;
// while empty the reference is not stored.
struct PrimitiveComponentSetters
{
    void (*setSharedMesh)(Orrex::Component& meshFilter, int meshInstanceID);
    void (*setMaterial)(Orrex::Component& renderer, int materialInstanceID, int index);
};
PrimitiveComponentSetters& GetPrimitiveComponentSetters();
