/*
 * Turns a Mesh asset into a physics shape and rebuilds that shape when the mesh, the convex
 * choice, the smoothing flag or the scale changes. Create picks a shared or freshly cooked kit
 * mesh, and CreateFromCookedMesh wraps it in a shape. m_SharedMesh records who owns the kit mesh,
 * and it is consulted before one is released. Loading bypasses the setters, so PostLoad compares
 * the live shape with the loaded fields and calls the setters for what differs.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include "Platform/physicskit/PhysicsKitDescriptions.h"
#include "Platform/physicskit/PhysicsKitMeshes.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS_WITH_CALLBACKS(MeshCollider, &MeshCollider::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

namespace
{
void HandleMeshDelete(Object* receiver, int, const MessagePayload&)
{
    // The callback is registered for this class, which is what makes the cast valid.
    static_cast<MeshCollider*>(receiver)->Cleanup();
}

bool HasIndices(const Mesh& mesh)
{
    // A mesh can have vertices but no indices; one submesh with indices is enough to go on.
    for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
        if (mesh.GetSubMesh(i).indexCount != 0)
            return true;
    return false;
}
} // namespace

void MeshCollider::InitializeClass()
{
    RegisterMessageCallback(ClassID::MeshCollider, kOnDidModifyMeshDelete, &HandleMeshDelete, 0);
}

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_SmoothSphereCollisions(false), m_Convex(false), m_SharedMesh(false), m_MirroredMesh(false),
      m_BuiltMesh(0),
      m_MeshUser(this)
{
}

MeshCollider::~MeshCollider()
{
    // The base destructor's Cleanup would not reach this class's.
    Cleanup();
}

void MeshCollider::Reset()
{
    Super::Reset();
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    const MeshFilter* filter =
        gameObject != nullptr ? static_cast<MeshFilter*>(gameObject->QueryComponent(ClassID::MeshFilter)) : nullptr;
    // A mesh that is already assigned survives the reset; only an empty reference is filled from
    // the mesh filter.
    if (filter != nullptr && m_Mesh.GetInstanceID() == 0)
    {
        m_Mesh = filter->GetSharedMesh();
        if (m_Mesh.GetInstanceID() != 0 && IsGameObjectActive())
            Create(nullptr);
    }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

void MeshCollider::PostLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        if ((m_Shape->getType() == kShapeConvex) != m_Convex)
            SetConvex(m_Convex);
        // SetConvex rebuilds the shape and may end without one, so the pointer is tested again
        // before it is read.
        if (m_Shape != nullptr)
        {
            PhysicsKitShapeDesc desc(m_Shape->getType());
            m_Shape->saveToDesc(desc);
            if (((desc.meshFlags & kMeshSmoothSphereCollisions) != 0) != m_SmoothSphereCollisions)
                SetSmoothSphereCollisions(m_SmoothSphereCollisions);
        }
        SetSharedMesh(m_Mesh);
    }
    Super::PostLoad(mode);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Compared with the mesh last built and not with m_Mesh, because PostLoad passes m_Mesh
    // itself. With 12 built and 30 loaded the IDs differ and Create runs; if a setter in PostLoad
    // has already rebuilt from 30, this returns at once.
    if (mesh.GetInstanceID() == m_BuiltMesh)
        return;
    m_Mesh = mesh;
    if (IsGameObjectActive())
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    m_SmoothSphereCollisions = smooth;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::Create(Rigidbody* ignore)
{
    // Must come before the flags are rewritten below: Cleanup reads m_SharedMesh to decide whether
    // the old kit mesh is to be released.
    if (m_Shape != nullptr)
        Cleanup();
    Mesh* mesh = m_Mesh.Dereference();
    if (mesh == nullptr)
    {
        m_BuiltMesh = 0;
        return;
    }
    m_BuiltMesh = mesh->GetInstanceID();
    const Transform* transform = GetTransform();
    // Without physics there is nothing to cook for.
    if (mesh->GetVertexCount() == 0 || !HasIndices(*mesh) || transform == nullptr || GetDynamicsScene() == nullptr)
        return;

    int type;
    transform->GetLocalToWorldMatrixAndType(type);
    const int privateTypes = kUniformScaleTransform | kNonUniformScaleTransform | kOddNegativeScaleTransform;
    PhysicsKitMesh* kitMesh;
    // The shared kit meshes hold unscaled points and fit only while the collision data is current.
    // An unscaled collider on an edited mesh therefore also comes here and gets a private mesh
    // that is not mirrored.
    if ((type & privateTypes) != 0 || mesh->GetCollisionMeshData().IsOutOfDate())
    {
        m_SharedMesh = false;
        m_MirroredMesh = (type & kOddNegativeScaleTransform) != 0;
        kitMesh = CollisionMeshData::CookAndCreate(*mesh, m_Convex, transform->GetWorldScaleMatrix(), type);
    }
    else
    {
        m_SharedMesh = true;
        m_MirroredMesh = false;
        if (m_Convex)
            kitMesh = mesh->GetCookedConvexMesh();
        else
            kitMesh = mesh->GetCookedTriangleMesh();
    }
    if (kitMesh == nullptr)
        return;
    mesh->AddObjectUser(m_MeshUser);
    CreateFromCookedMesh(kitMesh, ignore);
}

void MeshCollider::CreateFromCookedMesh(PhysicsKitMesh* kitMesh, Rigidbody* ignore)
{
    if (kitMesh == nullptr)
        return;
    const uint32_t meshFlags = m_SmoothSphereCollisions ? uint32_t(kMeshSmoothSphereCollisions) : 0u;
    // The kind of kit mesh has to agree with m_Convex. On a mismatch neither branch runs, no shape
    // is made, and a private mesh goes to the release below.
    if (m_Convex && kitMesh->IsConvex())
    {
        PhysicsKitShapeDesc desc(kShapeConvex);
        desc.convexMesh = static_cast<PhysicsKitConvexMesh*>(kitMesh);
        desc.meshFlags = meshFlags;
        FinishCreate(desc, true, ignore);
    }
    else if (!m_Convex && !kitMesh->IsConvex())
    {
        PhysicsKitShapeDesc desc(kShapeMesh);
        desc.triangleMesh = static_cast<PhysicsKitTriangleMesh*>(kitMesh);
        desc.meshFlags = meshFlags;
        desc.meshPagingMode = 0;
        FinishCreate(desc, true, ignore);
    }
    // A private mesh the shape did not take would be lost.
    if (m_Shape == nullptr && !m_SharedMesh)
    {
        if (kitMesh->IsConvex())
            GetPhysicsSDK()->ReleaseConvexMesh(*static_cast<PhysicsKitConvexMesh*>(kitMesh));
        else
            GetPhysicsSDK()->ReleaseTriangleMesh(*static_cast<PhysicsKitTriangleMesh*>(kitMesh));
    }
}

PhysicsKitMesh* MeshCollider::GetShapeMesh() const
{
    if (m_Shape == nullptr)
        return nullptr;
    if (m_Shape->getType() == kShapeConvex)
        return m_Shape->getConvexMesh();
    return m_Shape->getTriangleMesh();
}

void MeshCollider::Cleanup()
{
    // Done even without a shape, since Create joins the list before it knows whether the shape
    // will be made.
    m_MeshUser.RemoveFromList();
    if (m_Shape == nullptr)
        return;
    // Fetched while the shape still exists, as the shape is the only link to a private kit mesh.
    // The release waits until the base Cleanup has dropped the shape that uses it.
    PhysicsKitMesh* kitMesh = GetShapeMesh();
    Collider::Cleanup();
    if (m_SharedMesh || kitMesh == nullptr)
        return;
    if (kitMesh->IsConvex())
        GetPhysicsSDK()->ReleaseConvexMesh(*static_cast<PhysicsKitConvexMesh*>(kitMesh));
    else
        GetPhysicsSDK()->ReleaseTriangleMesh(*static_cast<PhysicsKitTriangleMesh*>(kitMesh));
}

// Makes a new shape on the same kit mesh, without cooking. It calls the base Cleanup directly,
// because this class's own would release a private mesh and leave the mesh's user list. The shared
// and mirrored flags stay right since the kit mesh does not change.
void MeshCollider::Recreate()
{
    if (m_Shape == nullptr)
        return;
    PhysicsKitMesh* kitMesh = GetShapeMesh();
    Collider::Cleanup();
    CreateFromCookedMesh(kitMesh, nullptr);
}

void MeshCollider::ScaleChanged()
{
    // The scale is part of a private mesh's points, so the choice of kit mesh is made afresh.
    // Going from scale 1 to 2 swaps the shared mesh for a private one.
    Create(nullptr);
}

void MeshCollider::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    ApplyTransformChange(mask, true);
}
