#include "Runtime/Dynamics/Cloth.h"

#include "Platform/physicskit/PhysicsKitCloth.h"
#include "Platform/physicskit/PhysicsKitClothDescriptions.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <string>

IMPLEMENT_CLASS(InteractiveCloth)
IMPLEMENT_OBJECT_SERIALIZE(InteractiveCloth)

namespace
{
const char* const kClothFile = "Runtime/Dynamics/Cloth";

} // namespace

InteractiveCloth::InteractiveCloth(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Friction(0.5f), m_Density(1.0f), m_Pressure(0.0f), m_CollisionResponse(0.0f),
      m_TearFactor(0.0f), m_AttachmentTearFactor(0.5f), m_AttachmentResponse(0.2f), m_Torn(0),
      m_FixedUpdateNode(this)
{
}

InteractiveCloth::~InteractiveCloth()
{
    m_FixedUpdateNode.RemoveFromList();
}

void InteractiveCloth::Reset()
{
    Super::Reset();
    m_Friction = 0.5f;
    m_Density = 1.0f;
    m_Pressure = 0.0f;
    m_CollisionResponse = 0.0f;
    m_TearFactor = 0.0f;
    m_AttachmentTearFactor = 0.5f;
    m_AttachmentResponse = 0.2f;
}

void InteractiveCloth::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, -1);
}

void InteractiveCloth::RemoveFromManager()
{
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
}

void InteractiveCloth::PostLoad(int mode)
{
    if (m_KitCloth != nullptr)
    {
        SetMesh(m_Mesh);
        SetFriction(m_Friction);
        SetPressure(m_Pressure);
        SetCollisionResponse(m_CollisionResponse);
        SetAttachmentTearFactor(m_AttachmentTearFactor);
        SetAttachmentResponse(m_AttachmentResponse);
        SetTearFactor(m_TearFactor);
        SetDensity(m_Density);
    }
    Super::PostLoad(mode);
}

void InteractiveCloth::Create()
{
    Cleanup();
    m_MeshInUse = m_Mesh;
    if (m_Mesh.Dereference() == nullptr)
        return;
    m_Torn = 0;
    const bool tearable = m_TearFactor > 0.0f;
    if (!SetupMeshData(true, false, tearable ? 2 : 1))
        return;
    PhysicsKitScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    PhysicsKitClothDesc desc;
    // Cooked tearable only when it may tear: a tearable mesh must leave room
    // in 16-bit indices for its splits, and switching tearing on rebuilds.
    FillClothDescriptor(desc, tearable);
    if (desc.clothMesh == nullptr)
        return;
    desc.density = m_Density;
    desc.friction = m_Friction;
    desc.pressure = m_Pressure;
    if (tearable)
        desc.tearFactor = m_TearFactor + 1.0f;
    desc.collisionResponseCoefficient = m_CollisionResponse;
    desc.attachmentResponseCoefficient = m_AttachmentResponse;
    // The kit takes factors above 1 only; 0 keeps its default.
    if (m_AttachmentTearFactor > 0.0f)
        desc.attachmentTearFactor = m_AttachmentTearFactor + 1.0f;
    if (m_Pressure > 0.0f)
        desc.flags |= kClothPressure;
    if (m_CollisionResponse > 0.0f)
        desc.flags |= kClothCollisionTwoWay;
    if (tearable)
        desc.flags |= kClothTearable;
    m_KitCloth = scene->createCloth(desc);
    if (m_KitCloth == nullptr)
    {
        GetPhysicsSDK()->releaseClothMesh(*desc.clothMesh);
        return;
    }
    m_KitScene = scene;
    for (const ClothAttachment& attachment : m_AttachedColliders)
        AttachToCollider(attachment.m_Collider.Dereference(), attachment.m_Tearable, attachment.m_TwoWayInteraction);
}

void InteractiveCloth::FixedUpdate()
{
    Super::FixedUpdate();
    CheckTearing();
}

void InteractiveCloth::UpdateRenderData()
{
    CheckTearing();
    Super::UpdateRenderData();
}

void InteractiveCloth::CheckTearing()
{
    if (m_KitCloth == nullptr || m_KitVertexCount <= m_ProcessedVertexCount)
        return;
    // A torn mesh is no longer closed.
    m_Torn = 1;
    SetKitFlag(kClothPressure, false);
}

void InteractiveCloth::Pause()
{
    Super::Pause();
    SetKitFlag(kClothStatic | kClothDisableCollision, true);
}

void InteractiveCloth::Resume()
{
    Super::Resume();
    SetKitFlag(kClothStatic | kClothDisableCollision, false);
}

void InteractiveCloth::SetFriction(float value)
{
    value = ClampUnit(value, kClothFile);
    m_SettingsChanged |= value != m_Friction;
    m_Friction = value;
    if (m_KitCloth != nullptr)
        m_KitCloth->setFriction(value);
}

void InteractiveCloth::SetDensity(float value)
{
    value = ClampPositive(value, kClothFile);
    m_SettingsChanged |= value != m_Density;
    m_Density = value;
    if (m_KitCloth != nullptr && m_KitCloth->getDensity() != value)
        Create();
}

void InteractiveCloth::SetPressure(float value)
{
    value = ClampNonNegative(value, kClothFile);
    m_SettingsChanged |= value != m_Pressure;
    m_Pressure = value;
    if (m_KitCloth == nullptr)
        return;
    const bool on = value > 0.0f && !m_Torn;
    if (on)
        m_KitCloth->setPressure(value);
    SetKitFlag(kClothPressure, on);
}

void InteractiveCloth::SetCollisionResponse(float value)
{
    value = ClampNonNegative(value, kClothFile);
    m_SettingsChanged |= value != m_CollisionResponse;
    m_CollisionResponse = value;
    if (m_KitCloth == nullptr)
        return;
    if (value > 0.0f)
        m_KitCloth->setCollisionResponseCoefficient(value);
    SetKitFlag(kClothCollisionTwoWay, value > 0.0f);
}

void InteractiveCloth::SetTearFactor(float value)
{
    value = ClampNonNegative(value, kClothFile);
    m_SettingsChanged |= value != m_TearFactor;
    m_TearFactor = value;
    if (m_KitCloth == nullptr)
        return;
    const bool kitTearable = (m_KitCloth->getFlags() & kClothTearable) != 0;
    if ((value > 0.0f) != kitTearable)
        Create();
    else if (value > 0.0f)
        m_KitCloth->setTearFactor(value + 1.0f);
}

void InteractiveCloth::SetAttachmentTearFactor(float value)
{
    value = ClampNonNegative(value, kClothFile);
    m_SettingsChanged |= value != m_AttachmentTearFactor;
    m_AttachmentTearFactor = value;
    if (m_KitCloth != nullptr && value > 0.0f)
        m_KitCloth->setAttachmentTearFactor(value + 1.0f);
}

void InteractiveCloth::SetAttachmentResponse(float value)
{
    value = ClampUnit(value, kClothFile);
    m_SettingsChanged |= value != m_AttachmentResponse;
    m_AttachmentResponse = value;
    if (m_KitCloth != nullptr)
        m_KitCloth->setAttachmentResponseCoefficient(value);
}

void InteractiveCloth::SetMesh(PPtr<Mesh> mesh)
{
    if (mesh == m_MeshInUse)
        return;
    m_Mesh = mesh;
    Create();
}

void InteractiveCloth::AttachToCollider(Collider* collider, bool tearable, bool twoWay)
{
    if (collider == nullptr || m_KitCloth == nullptr)
        return;
    PhysicsKitShape* shape = collider->CreateShapeIfNeeded();
    if (shape == nullptr)
        return;
    m_KitCloth->attachToShape(*shape, (twoWay ? kClothAttachmentTwoWay : 0) | (tearable ? kClothAttachmentTearable : 0));
    m_SettingsChanged = 1;
}

void InteractiveCloth::DetachFromCollider(Collider* collider)
{
    if (collider == nullptr || m_KitCloth == nullptr || !collider->IsGameObjectActive())
        return;
    if (PhysicsKitShape* shape = collider->GetShape())
        m_KitCloth->detachFromShape(*shape);
    m_SettingsChanged = 1;
}

void InteractiveCloth::AddForceAtPosition(const Vector3f& force, const Vector3f& position, float radius, int mode)
{
    if (m_KitCloth == nullptr)
        return;
    if (!IsPausedByCount())
        m_KitCloth->wakeUp(0.4f);
    m_KitCloth->addDirectedForceAtPos(ToKit(position), ToKit(force), radius, mode);
}
