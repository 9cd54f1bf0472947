#include "Runtime/Dynamics/Collider.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitDescriptions.h"
#include "Platform/physicskit/PhysicsKitMeshes.h"
#include "Platform/physicskit/PhysicsKitQueries.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cmath>
#include <limits>

IMPLEMENT_CLASS_WITH_CALLBACKS(Collider, &Collider::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Collider)

namespace
{
const char* const kColliderFile = "Runtime/Dynamics/Collider";

void LogColliderError(const char* message, int instanceID)
{
    LogMessageString(message, 0, kColliderFile, 0, kErrorMode, instanceID);
}

void HandleLayersChanged(Object* receiver, int, const MessagePayload&)
{
    static_cast<Collider*>(receiver)->LayersChanged();
}

void HandleForceRecreate(Object* receiver, int, const MessagePayload&)
{
    // A disabled collider or one on an inactive object stays without a shape.
    static_cast<Collider*>(receiver)->CreateIgnoringRigidbody(nullptr);
}

void HandleTransformChanged(Object* receiver, int, const MessagePayload& payload)
{
    static_cast<Collider*>(receiver)->TransformChanged(payload.GetInt());
}

// Without a manager (tools, early start-up) the defaults hold.
bool RaycastsHitTriggers()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager == nullptr || manager->GetRaycastsHitTriggers();
}

int ActorGroupForMask(uint32_t mask)
{
    return (mask & Orrex::kWantsCollisionStay) != 0 ? 2 : ((mask & Orrex::kWantsCollisionEnterExit) != 0 ? 1 : 0);
}

} // namespace

bool IsFiniteMatrix(const Matrix4x4f& m)
{
    const int elements[] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15};
    for (int i : elements)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

AABB GetShapeWorldBounds(const PhysicsKitShape& shape)
{
    const PhysicsKitBounds bounds = shape.getWorldBounds();
    const Vector3f min = FromKit(bounds.min);
    const Vector3f max = FromKit(bounds.max);
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

PhysicsKitPose MatrixToKitPose(const Matrix4x4f& m)
{
    Matrix3x3f rotation;
    rotation.FromMatrix4x4(m);
    Quaternionf q;
    MatrixToQuaternion(rotation, q);
    return ToKitPose(m.GetPosition(), q);
}

void Collider::InitializeClass()
{
    RegisterMessageCallback(ClassID::Collider, kOnLayersChanged, &HandleLayersChanged);
    RegisterMessageCallback(ClassID::Collider, kForceRecreateCollider, &HandleForceRecreate);
    RegisterMessageCallback(ClassID::Collider, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
}

Collider::Collider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Shape(nullptr), m_IsTrigger(false), m_Enabled(true)
{
}

Collider::~Collider()
{
    Cleanup();
}

Transform* Collider::GetTransform() const
{
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
}

Vector3f Collider::GetWorldScale() const
{
    const Transform* transform = GetTransform();
    return transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
}

bool Collider::IsOnBodyActor() const
{
    return m_Shape != nullptr && m_Shape->getActor().userData != nullptr;
}

Rigidbody* Collider::GetAttachedRigidbody() const
{
    return m_Shape != nullptr ? static_cast<Rigidbody*>(m_Shape->getActor().userData) : nullptr;
}

Rigidbody* Collider::FindRigidbody(Rigidbody* ignore) const
{
    for (Transform* transform = GetTransform(); transform != nullptr; transform = transform->GetParent())
    {
        Orrex::GameObject* gameObject = transform->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        Rigidbody* body = static_cast<Rigidbody*>(gameObject->QueryComponent(ClassID::Rigidbody));
        if (body != nullptr && gameObject->IsActive() && body != ignore)
            return body;
    }
    return nullptr;
}

void Collider::FinishCreate(PhysicsKitShapeDesc& desc, bool setMaterial, Rigidbody* ignore)
{
    PhysicsKitScene* scene = GetDynamicsScene();
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = GetTransform();
    if (scene == nullptr || gameObject == nullptr || transform == nullptr)
        return;
    if (m_IsTrigger)
    {
        desc.shapeFlags |= kShapeTriggerEnable;
        if (!RaycastsHitTriggers())
            desc.shapeFlags |= kShapeDisableRaycasting;
    }
    Rigidbody* body = FindRigidbody(ignore);
    desc.userData = this;
    if (setMaterial)
        desc.materialIndex = GetMaterialIndex();
    desc.group = int(gameObject->GetLayer());
    if (!desc.IsValid())
    {
        LogColliderError("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to "
                         "fix it.",
                         GetInstanceID());
        return;
    }
    if (body == nullptr)
    {
        PhysicsKitActorDesc actorDesc;
        actorDesc.shapes.push_back(&desc);
        PhysicsKitActor* actor = scene->createActor(actorDesc);
        if (actor == nullptr)
        {
            LogColliderError("Could not create actor. Maybe you are using too many colliders or rigidbodies in your "
                             "scene?",
                             GetInstanceID());
            return;
        }
        m_Shape = actor->getShapes()[0];
        SetPoseFromTransform();
        SupportedMessagesDidChange(gameObject->GetSupportedMessages());
        return;
    }
    const int detection = body->GetCollisionDetectionMode();
    if (detection != 0)
    {
        desc.ccdSkeleton = CreateCCDSkeleton(0.5f);
        if (detection == 2)
            desc.shapeFlags |= kShapeDynamicDynamicCCD;
    }
    body->Create(true);
    PhysicsKitActor* actor = body->GetActor();
    Matrix4x4f pose;
    Transform* bodyTransform = body->GetTransform();
    if (actor == nullptr)
        LogColliderError("Could not create actor. Maybe you are using too many colliders or rigidbodies in your "
                         "scene?",
                         GetInstanceID());
    else if (bodyTransform != nullptr && GetPoseRelativeToBody(*transform, *bodyTransform, pose))
    {
        desc.localPose = MatrixToKitPose(pose);
        m_Shape = actor->createShape(desc);
    }
    if (m_Shape == nullptr)
    {
        if (desc.ccdSkeleton != nullptr)
            GetPhysicsSDK()->releaseCCDSkeleton(*desc.ccdSkeleton);
        return;
    }
    if (!m_IsTrigger && !IsDerivedFrom(ClassID::RaycastCollider))
        actor->updateMassFromShapes(0.0f, actor->getMass());
}

void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    PhysicsKitCCDSkeleton* skeleton = m_Shape->getCCDSkeleton();
    PhysicsKitActor& actor = m_Shape->getActor();
    if (actor.userData != nullptr)
        actor.releaseShape(*m_Shape);
    else
        actor.getScene().releaseActor(actor);
    if (skeleton != nullptr)
        GetPhysicsSDK()->releaseCCDSkeleton(*skeleton);
    m_Shape = nullptr;
}

void Collider::Recreate()
{
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

PhysicsKitShape* Collider::CreateShapeIfNeeded()
{
    if (m_Shape == nullptr && IsGameObjectActive() && m_Enabled)
        Create(nullptr);
    return m_Shape;
}

void Collider::CreateIgnoringRigidbody(Rigidbody* ignore)
{
    if (IsGameObjectActive() && m_Enabled)
        Create(ignore);
}

void Collider::PostLoad(int mode)
{
    Super::PostLoad(mode);
    if (!IsGameObjectActive() || !m_Enabled)
    {
        Cleanup();
        return;
    }
    if (m_Shape != nullptr)
    {
        SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateShapeIfNeeded();
}

void Collider::Deactivate(int mode)
{
    Super::Deactivate(mode);
    Cleanup();
}

void Collider::SupportedMessagesDidChange(uint32_t mask)
{
    if (m_Shape == nullptr || IsOnBodyActor())
        return;
    m_Shape->getActor().setGroup(ActorGroupForMask(mask));
}

void Collider::LayersChanged()
{
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    if (m_Shape != nullptr && gameObject != nullptr)
        m_Shape->setGroup(int(gameObject->GetLayer()));
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    const bool skipRaycasts = trigger && !RaycastsHitTriggers();
    uint32_t flags = m_Shape->getFlags() & ~(kShapeTriggerEnable | kShapeDisableRaycasting);
    flags |= (trigger ? kShapeTriggerEnable : 0) | (skipRaycasts ? kShapeDisableRaycasting : 0);
    m_Shape->setFlags(flags);
    RefreshBodyMass();
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    Cleanup();
    CreateShapeIfNeeded();
}

void Collider::SetMaterial(PPtr<PhysicMaterial> material)
{
    if (material != m_Material)
        m_Material = material;
    if (m_Shape != nullptr)
        m_Shape->setMaterial(uint16_t(GetMaterialIndex()));
}

int Collider::GetMaterialIndex() const
{
    const PhysicMaterial* material = m_Material;
    return material != nullptr && material->GetMaterialIndex() > 0 ? material->GetMaterialIndex() : 0;
}

void Collider::RefreshBodyMass()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassDistribution();
}

AABB Collider::GetBounds() const
{
    if (m_Shape != nullptr)
        return GetShapeWorldBounds(*m_Shape);
    const Transform* transform = GetTransform();
    return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f),
                Vector3f(0.0f, 0.0f, 0.0f));
}

void Collider::ClosestPointOnBounds(const Vector3f& position, Vector3f& closest, float& sqrDistance) const
{
    if (m_Shape == nullptr)
    {
        const Transform* transform = GetTransform();
        closest = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        sqrDistance = SqrMagnitude(position - closest);
        return;
    }
    CalculateClosestPoint(position, GetShapeWorldBounds(*m_Shape), closest, sqrDistance);
}

void Collider::GetWorldPoseWithCenter(const Vector3f& center, Vector3f& position, Quaternionf& rotation) const
{
    const Transform* transform = GetTransform();
    position = transform->TransformPoint(center);
    rotation = transform->GetRotation();
}

bool Collider::GetPoseRelativeToBody(Transform& own, Transform& body, Matrix4x4f& pose) const
{
    if (&own == &body)
    {
        pose.SetIdentity();
        return true;
    }
    Vector3f position;
    Quaternionf rotation;
    own.GetPositionAndRotation(position, rotation);
    return GetPoseRelativeToBodyAt(body, position, rotation, pose, kColliderFile);
}

bool Collider::GetPoseRelativeToBodyAt(Transform& body, const Vector3f& position, const Quaternionf& rotation,
                                       Matrix4x4f& pose, const char* file) const
{
    Matrix4x4f world;
    world.SetTR(position, rotation);
    pose = body.GetWorldToLocalMatrixNoScale();
    pose *= world;
    if (IsFiniteMatrix(pose))
        return true;
    LogMessageString("Invalid parameter because it was infinity or nan.", 0, file, 0, kErrorMode);
    return false;
}

bool Collider::GetPoseRelativeToBodyWithCenter(Transform& own, Transform& body, const Vector3f& center,
                                               Matrix4x4f& pose) const
{
    return GetPoseRelativeToBodyAt(body, own.TransformPoint(center), own.GetRotation(), pose, kColliderFile);
}

void Collider::SetPoseFromTransform()
{
    SetPoseFromTransformWithCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

// The static actor holds only this shape at its identity local pose, so the
// shape's world pose is the actor's.
void Collider::SetPoseFromTransformWithCenter(const Vector3f& center)
{
    if (m_Shape == nullptr || GetTransform() == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetWorldPoseWithCenter(center, position, rotation);
    SetShapeWorldPose(position, rotation);
}

void Collider::SetShapeWorldPose(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_Shape != nullptr)
        m_Shape->getActor().setGlobalPose(ToKitPose(position, rotation));
}

void Collider::TransformChanged(int mask)
{
    if (m_Shape == nullptr || (mask & kParentingChanged) == 0)
        return;
    if (GetAttachedRigidbody() != FindRigidbody(nullptr))
        Recreate();
}

void Collider::SetLocalPoseOnBody()
{
    Rigidbody* body = GetAttachedRigidbody();
    Transform* own = GetTransform();
    Transform* bodyTransform = body != nullptr ? body->GetTransform() : nullptr;
    Matrix4x4f pose;
    if (own != nullptr && bodyTransform != nullptr && GetPoseRelativeToBody(*own, *bodyTransform, pose))
        m_Shape->setLocalPose(MatrixToKitPose(pose));
}

void Collider::ApplyTransformChange(int mask, bool refreshMass)
{
    if (m_Shape == nullptr)
        return;
    if (IsOnBodyActor())
    {
        SetLocalPoseOnBody();
        const Rigidbody* body = GetAttachedRigidbody();
        if (refreshMass && (body->GetGameObjectPtr() != GetGameObjectPtr() || (mask & kScaleChanged) != 0 ||
                            (mask & kColliderGeometryChanged) != 0))
            RefreshBodyMass();
    }
    else
        SetPoseFromTransform();
    if ((mask & kScaleChanged) != 0)
        ScaleChanged();
}

bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const
{
    if (m_Shape == nullptr)
        return false;
    PhysicsKitRay kitRay;
    kitRay.orig = ToKit(ray.m_Origin);
    kitRay.dir = ToKit(ray.m_Direction);
    PhysicsKitRaycastHit kitHit;
    if (!m_Shape->raycast(kitRay, FiniteRayDistance(maxDistance), 0xFFFFFFFFu, kitHit, false))
        return false;
    hit = ConvertRaycastHit(kitHit);
    return true;
}

PhysicsKitCCDSkeleton* Collider::CreateCCDSkeleton(float)
{
    return nullptr;
}
