/*
 * Takes a game object's local bounds from the first source that answers; the mesh asset is
 * consulted only when there is no renderer.
 */
#include "Runtime/Dynamics/LocalBounds.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshFilter.h"

bool CalculateLocalAABB(Orrex::GameObject& gameObject, AABB& bounds)
{
    if (Renderer* renderer = static_cast<Renderer*>(gameObject.QueryRendererComponent()))
    {
        bounds = renderer->GetTransformInfo().localAABB;
        return true;
    }
    // A filter without a mesh falls through to the zero box.
    if (MeshFilter* filter = static_cast<MeshFilter*>(gameObject.QueryComponent(ClassID::MeshFilter)))
        if (Mesh* mesh = filter->GetSharedMesh())
        {
            bounds = mesh->GetBounds();
            return true;
        }
    bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    return false;
}
