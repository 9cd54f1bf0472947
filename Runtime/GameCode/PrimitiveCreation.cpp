/*
 * Builds a primitive from one table row: it creates the game object with its components by class
 * name, then assigns the mesh, resets the collider and assigns the material. The collider step
 * must follow the mesh step, since the collider takes its size from the mesh. Mesh and material
 * travel as instance IDs through function pointers that are filled elsewhere.
 */
#include "Runtime/GameCode/PrimitiveCreation.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Settings/BuiltinResources.h"

using Orrex::Component;
using Orrex::GameObject;

namespace
{
struct PrimitiveRow
{
    const char* name;
    const char* colliderClass;
    const char* meshName;
};

// The cylinder takes a capsule collider, not a mesh collider.
const PrimitiveRow kPrimitiveRows[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx"},
    {"Capsule", "CapsuleCollider", "New-Capsule.fbx"},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"},
    {"Cube", "BoxCollider", "Cube.fbx"},
    {"Plane", "MeshCollider", "New-Plane.fbx"},
};
const char* const kDefaultMaterialName = "Default-Diffuse.mat";

int BuiltinInstanceID(int classID, const char* name)
{
    Object* object = GetDefaultResourceStore().GetResource(classID, name);
    // 0 stands for no object, so a missing resource still reaches the setter, as an empty
    // reference.
    return object != nullptr ? object->GetInstanceID() : 0;
}
} // namespace

PrimitiveComponentSetters& GetPrimitiveComponentSetters()
{
    // Zero-initialized, so both pointers are null until filled; the reference lets callers write
    // into this one shared instance.
    static PrimitiveComponentSetters setters = {};
    return setters;
}

GameObject* CreatePrimitive(int type)
{
    if (type < kPrimitiveSphere || type > kPrimitivePlane)
        return nullptr;
    // The rows stand in enum order, which this index relies on: type 3 picks Cube with its
    // BoxCollider.
    const PrimitiveRow& row = kPrimitiveRows[type];
    // The trailing null ends the list, as no count is passed.
    const char* const components[] = {"MeshFilter", row.colliderClass, "MeshRenderer", nullptr};
    GameObject& gameObject = CreateGameObject(row.name, components);
    const PrimitiveComponentSetters& setters = GetPrimitiveComponentSetters();

    if (Component* meshFilter = gameObject.QueryComponent(ClassID::MeshFilter))
    {
        const int mesh = BuiltinInstanceID(ClassID::Mesh, row.meshName);
        if (setters.setSharedMesh != nullptr)
            setters.setSharedMesh(*meshFilter, mesh);
    }
    // Fitted now that the mesh is in place.
    if (Component* collider = gameObject.QueryComponent(ClassID::Collider))
        ResetAndPostLoadObject(*collider);
    if (Component* renderer = gameObject.QueryComponent(ClassID::Renderer))
    {
        const int material = BuiltinInstanceID(ClassID::Material, kDefaultMaterialName);
        if (setters.setMaterial != nullptr)
            setters.setMaterial(*renderer, material, 0);
    }
    return &gameObject;
}
