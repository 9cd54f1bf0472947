/*
 * Keeps the mesh renderer and mesh particle emitter of a game object on the same mesh as the
 * filter. The reference goes out through the entry table: SetSharedMesh pushes it unconditionally,
 * while AssignMeshToRenderer, run after loading and on the add-component message, pushes only
 * where the mesh differs. InitializeClass connects that message and the primitive setter, so
 * neither works before it has run. An unfilled entry skips its component, and a filter without a
 * game object pushes nothing.
 */
#include "Runtime/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshComponentEntries.h"
#include "Runtime/GameCode/PrimitiveCreation.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/SerializeTransfer/TransferNameConversions.h"

using Orrex::Component;
using Orrex::GameObject;

IMPLEMENT_CLASS_WITH_CALLBACKS(MeshFilter, &MeshFilter::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

namespace
{
void OnDidAddComponent(Object* receiver, int, const MessagePayload&)
{
    // The cast holds because the callback is registered for the MeshFilter class.
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

void SetPrimitiveMesh(Component& meshFilter, int meshInstanceID)
{
    static_cast<MeshFilter&>(meshFilter).SetSharedMesh(PPtr<Mesh>(meshInstanceID));
}

Component* FindMeshRenderer(GameObject& gameObject)
{
    return gameObject.FindComponentOfExactClass(ClassID::MeshRenderer);
}

Component* FindMeshEmitter(GameObject& gameObject)
{
    return gameObject.QueryComponent(ClassID::MeshParticleEmitter);
}
} // namespace

MeshComponentEntries& GetMeshComponentEntries()
{
    // Zeroed on the first call, so each pointer starts null. Callers get a reference to this one
    // table, and what a library writes is seen by every filter.
    static MeshComponentEntries entries = {};
    return entries;
}

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode) : Component(label, mode)
{
}

MeshFilter::~MeshFilter()
{
}

void MeshFilter::InitializeClass()
{
    RegisterFieldNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    RegisterTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>");
    RegisterMessageCallback(ClassID::MeshFilter, kOnDidAddComponent, &OnDidAddComponent, 0);
    GetPrimitiveComponentSetters().setSharedMesh = &SetPrimitiveMesh;
}

void MeshFilter::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // Transfer fills m_Mesh directly, bypassing SetSharedMesh, so the components are brought in
    // line here.
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    const MeshComponentEntries& entries = GetMeshComponentEntries();
    Component* renderer = FindMeshRenderer(*gameObject);
    if (renderer != nullptr && entries.setRendererMesh != nullptr)
        entries.setRendererMesh(*renderer, m_Mesh);
    Component* emitter = FindMeshEmitter(*gameObject);
    if (emitter != nullptr && entries.setEmitterMesh != nullptr)
        entries.setEmitterMesh(*emitter, m_Mesh);
}

void MeshFilter::AssignMeshToRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    const MeshComponentEntries& entries = GetMeshComponentEntries();
    Component* renderer = FindMeshRenderer(*gameObject);
    // The comparison needs the getter, so a component kind with only its setter filled is skipped
    // here, though SetSharedMesh would serve it.
    if (renderer != nullptr && entries.setRendererMesh != nullptr && entries.getRendererMesh != nullptr &&
        entries.getRendererMesh(*renderer) != m_Mesh)
        entries.setRendererMesh(*renderer, m_Mesh);
    Component* emitter = FindMeshEmitter(*gameObject);
    if (emitter != nullptr && entries.setEmitterMesh != nullptr && entries.getEmitterMesh != nullptr &&
        entries.getEmitterMesh(*emitter) != m_Mesh)
        entries.setEmitterMesh(*emitter, m_Mesh);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* mesh = Mesh::GetInstantiatedMesh(m_Mesh.Dereference(), this);
    // Comparing ids avoids a second push when the filter already holds its own copy. Without a
    // mesh the id is 0, which clears a reference that no longer resolves.
    const int id = mesh != nullptr ? mesh->GetInstanceID() : 0;
    if (id != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(id));
    return mesh;
}
