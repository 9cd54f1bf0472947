/*
 * Keeps one kit actor in step with a component's settings and its transform. Create puts the actor
 * in the main or the inactive scene, and setters that have a field store the value there before
 * passing it to the actor, so it survives while no actor exists. Transform changes reach the actor
 * through TransformChanged and SetActorPose, while direct moves go through PlaceActor. Colliders
 * are found through the user data of the actor's shapes, and they must let go of those shapes
 * before the actor is released.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitDescriptions.h"
#include "Platform/physicskit/PhysicsKitQueries.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

IMPLEMENT_CLASS_WITH_CALLBACKS(Rigidbody, &Rigidbody::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

namespace
{
// Bits 1 to 6. Create and SetConstraints hand them to the kit unshifted, so a constraint has the
// same bit position as its body flag.
const uint32_t kConstraintBits = 0x7E;
const uint32_t kFreezeRotationBits = 0x70;
const uint32_t kConeFrictionOff = 0x20;
const float kWakeCounter = 0.4f;
const float kMinimumMass = 1e-7f;
// A bit of the transform change mask: SetActorPose then gives a kinematic body a move target
// without also placing it there.
const int kKinematicMoveOnly = 0x10;

void HandleTransformChanged(Object* receiver, int, const MessagePayload& payload)
{
    static_cast<Rigidbody*>(receiver)->TransformChanged(payload.GetInt());
}

// What audio sources on a body hear for the Doppler shift.
Vector3f BodyVelocity(Orrex::Component& body)
{
    return static_cast<Rigidbody&>(body).GetVelocity();
}

PhysicsKitVec3 Ones()
{
    PhysicsKitVec3 ones;
    ones.x = ones.y = ones.z = 1.0f;
    return ones;
}

// The colliders in the user data of the actor's shapes, in shape order.
std::vector<Collider*> CollidersOn(const PhysicsKitActor& actor)
{
    std::vector<Collider*> colliders;
    // Shapes without user data are skipped. The result is a separate list, so callers can go on
    // using it while colliders are cleaned up or recreated, and after the actor is gone.
    for (int i = 0; i < actor.getNbShapes(); ++i)
        if (Collider* collider = static_cast<Collider*>(actor.getShapes()[i]->userData))
            colliders.push_back(collider);
    return colliders;
}

Quaternionf ToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}
} // namespace

// Connects the class to the rest of the engine: transform change messages arrive at
// TransformChanged, and the velocity query is answered by GetVelocity.
void Rigidbody::InitializeClass()
{
    RegisterMessageCallback(ClassID::Rigidbody, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    GetRigidbodyVelocityQuery() = &BodyVelocity;
}

// Makes no actor; that waits for Create. Mass distribution starts out automatic and stays so until
// a centre of mass or an inertia value is set by hand.
Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Mass(1.0f), m_Drag(0.0f), m_AngularDrag(0.05f), m_UseGravity(true), m_IsKinematic(false),
      m_Interpolate(0), m_Constraints(0), m_CollisionDetection(0), m_DepthBucketNode(this), m_Actor(nullptr),
      m_InMainScene(false), m_AutomaticMassDistribution(true), m_AppliedCollisionDetection(0),
      m_TransformDriven(false), m_InterpolationNode(nullptr)
{
}

Rigidbody::~Rigidbody()
{
    ReleaseActor(false);
    m_DepthBucketNode.RemoveFromList();
}

Transform* Rigidbody::GetTransform() const
{
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
}

// Makes the actor, or moves it when it sits in the other scene. An actor already in the wanted
// scene is kept as it is, so calling this again is cheap.
void Rigidbody::Create(bool active)
{
    PhysicsKitScene* scene = active ? GetDynamicsScene() : GetInactiveDynamicsScene();
    if (scene == nullptr || (m_Actor != nullptr && &m_Actor->getScene() == scene))
        return;
    PhysicsKitBodyDesc body;
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
        body.solverIterationCount = manager->GetSolverIterationCount();
    if (m_Actor != nullptr)
    {
        // The state has to be saved first, since ReleaseActor destroys the actor and clears
        // m_Actor.
        m_Actor->saveBodyToDesc(body);
        ReleaseActor(true);
    }
    else
    {
        // A first actor is built from the fields, with unit inertia as a placeholder until a mass
        // distribution is worked out.
        body.massSpaceInertia = Ones();
        body.mass = m_Mass;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        // Constraints join the other body flags directly: with gravity off, not kinematic and
        // constraints 0x70, the flags are kBodyDisableGravity | 0x70.
        body.flags = (m_UseGravity ? 0 : kBodyDisableGravity) | (m_IsKinematic ? kBodyKinematic : 0) |
                     (uint32_t(m_Constraints) & kConstraintBits);
    }
    PhysicsKitActorDesc desc;
    desc.body = &body;
    desc.userData = this;
    m_Actor = scene->createActor(desc);
    // Stays false when the kit could not create the actor, so the depth bucket and interpolation
    // code can rely on it.
    m_InMainScene = active && m_Actor != nullptr;
    // The description carries no contact group, so a new actor in the main scene gets it from the
    // messages the game object listens to.
    if (m_InMainScene)
        if (Orrex::GameObject* gameObject = GetGameObjectPtr())
            SupportedMessagesDidChange(gameObject->GetSupportedMessages());
    UpdateInterpolationNode();
}

// Destroys the actor in a fixed order: colliders clean up while the actor still exists, then the
// scene releases it, and only then are colliders recreated if asked. By that time m_Actor is null,
// and the colliders are told to ignore this body.
void Rigidbody::ReleaseActor(bool recreateColliders)
{
    if (m_Actor != nullptr)
    {
        const std::vector<Collider*> colliders = CollidersOn(*m_Actor);
        for (Collider* collider : colliders)
            collider->Cleanup();
        m_Actor->getScene().releaseActor(*m_Actor);
        m_Actor = nullptr;
        m_InMainScene = false;
        if (recreateColliders)
            for (Collider* collider : colliders)
                collider->CreateIgnoringRigidbody(this);
        // With m_Actor null this deletes the interpolation node.
        UpdateInterpolationNode();
        // No shapes of this actor remain from an earlier mode, so the current setting counts as
        // applied.
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    // Done even without an actor, so the node is out of its bucket whichever path led here.
    m_DepthBucketNode.RemoveFromList();
}

// Create comes first because the setters below only reach the kit through an actor.
void Rigidbody::PostLoad(int mode)
{
    Super::PostLoad(mode);
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    Create(active);
    // Create leaves an actor in the right scene alone, and a moved one carries over its saved
    // state, so freshly loaded fields would not reach it without these setters. Bit 0x1 of the
    // mode skips them.
    if ((mode & 0x1) == 0)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationNode();
    if (active)
        UpdateActorPose();
    if (!m_IsKinematic)
        m_TransformDriven = false;
    if ((mode & 0x8) != 0)
        if (Transform* transform = GetTransform())
            transform->SendMessageToHierarchy(kForceRecreateCollider, MessagePayload::None());
    UpdateDepthBucket();
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // The negated test also catches NaN, which fails every comparison: 0, -5 and NaN all become
    // 1e-7.
    if (!(m_Mass > kMinimumMass))
        m_Mass = kMinimumMass;
}

void Rigidbody::Reset()
{
    Super::Reset();
    // With an actor the defaults go through the setters so the kit follows; without one the fields
    // are all there is to reset.
    if (m_Actor != nullptr)
    {
        SetMass(1.0f);
        SetAngularDrag(0.05f);
        SetDrag(0.0f);
        SetConstraints(0);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Mass = 1.0f;
        m_AngularDrag = 0.05f;
        m_Drag = 0.0f;
        m_Constraints = 0;
        m_IsKinematic = false;
        m_UseGravity = true;
        m_CollisionDetection = 0;
        m_AppliedCollisionDetection = 0;
    }
    m_Interpolate = 0;
}

void Rigidbody::SupportedMessagesDidChange(uint32_t mask)
{
    if (m_Actor == nullptr)
        return;
    // Stay outranks enter and exit: a mask with both gives group 2, enter and exit alone give 1,
    // and neither gives 0.
    m_Actor->setGroup((mask & Orrex::kWantsCollisionStay) != 0 ? 2 : ((mask & Orrex::kWantsCollisionEnterExit) != 0 ? 1 : 0));
}

// Moves the actor to the inactive scene, keeping its body state. When the game object itself is
// being destroyed that move would be wasted, and the destructor releases the actor instead.
void Rigidbody::Deactivate(int mode)
{
    Super::Deactivate(mode);
    if (mode != Orrex::kDeactivateGameObjectDestroyed)
        Create(false);
    m_DepthBucketNode.RemoveFromList();
}

// Files the body under its transform's depth. The node is unlinked first, so it never sits in two
// buckets, and a body outside the main scene ends up in none.
void Rigidbody::UpdateDepthBucket()
{
    m_DepthBucketNode.RemoveFromList();
    Transform* transform = GetTransform();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_InMainScene && transform != nullptr && manager != nullptr)
        manager->AddRigidbodyToDepthBucket(transform->GetDepth(), m_DepthBucketNode);
}

// Keeps a node exactly while interpolation is on, the actor is in the main scene and there is a
// manager. Call it after changing any of these. An existing node is kept, along with its skip
// flag.
void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolate != 0 && m_InMainScene && m_Actor != nullptr && manager != nullptr)
    {
        if (m_InterpolationNode == nullptr)
        {
            m_InterpolationNode = new InterpolationNode(this);
            manager->GetInterpolationList().push_back(m_InterpolationNode->link);
        }
        return;
    }
    delete m_InterpolationNode;
    m_InterpolationNode = nullptr;
}

void Rigidbody::SkipInterpolation()
{
    if (m_InterpolationNode != nullptr)
        m_InterpolationNode->skip = true;
}

// Copies the transform's pose to the actor. A kinematic body gets the same pose as its move target
// too, so that target and placement agree.
void Rigidbody::UpdateActorPose()
{
    Transform* transform = GetTransform();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const PhysicsKitPose pose = ToKitPose(position, rotation);
    m_Actor->setGlobalPose(pose);
    if (m_IsKinematic)
    {
        m_Actor->moveGlobalPose(pose);
        m_TransformDriven = true;
    }
}

// Expects m_Actor to be set, which TransformChanged checks. For a kinematic body, mask 0x1 places
// the actor and sets the target, while 0x11 sets the target only. Any other body is placed at
// once, and interpolation is told to skip so that it does not blend across the jump.
void Rigidbody::SetActorPose(const Vector3f& position, const Quaternionf& rotation, int mask)
{
    const PhysicsKitPose pose = ToKitPose(position, rotation);
    if (m_IsKinematic)
    {
        if ((mask & kKinematicMoveOnly) == 0)
            m_Actor->setGlobalPose(pose);
        m_Actor->moveGlobalPose(pose);
        m_TransformDriven = true;
        return;
    }
    m_Actor->setGlobalPose(pose);
    SkipInterpolation();
}

void Rigidbody::TransformChanged(int mask)
{
    if (m_Actor == nullptr)
        return;
    // The write-back of this body's own pose: nothing to send back.
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool fromPhysics = manager != nullptr && !manager->GetColliderTransformMessages();
    if (fromPhysics && IgnoresWriteBack())
        return;
    Transform* transform = GetTransform();
    if (transform == nullptr)
        return;
    // The actor's own pose is the starting point, so whichever part the mask leaves out keeps the
    // actor's value.
    const PhysicsKitPose current = m_Actor->getGlobalPose();
    Vector3f position = FromKit(current.position);
    Quaternionf rotation = FromKit(current.rotation);
    // Mask 0x3 or 0x8 takes both parts, 0x2 the rotation alone and 0x1 the position alone. A mask
    // of 0x4 matches no case and leaves the actor untouched.
    if (((mask & 0x1) && (mask & 0x2)) || (mask & 0x8))
        transform->GetPositionAndRotation(position, rotation);
    else if (mask & 0x2)
        rotation = transform->GetRotation();
    else if (mask & 0x1)
        position = transform->GetPosition();
    else
        return;
    SetActorPose(position, rotation, mask);
}

// True for an awake, non-kinematic body, whose pose the simulation owns. A sleeping or kinematic
// one still accepts the transform's pose during the write-back.
bool Rigidbody::IgnoresWriteBack() const
{
    return m_Actor != nullptr && !m_IsKinematic && !m_Actor->isSleeping();
}

Vector3f Rigidbody::GetVelocity() const
{
    // Not a conditional expression, as in the kit's getter.
    if (m_Actor == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return FromKit(m_Actor->getLinearVelocity());
}

// The value is stored nowhere but in the actor, so setting it without one has no effect.
void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToKit(velocity));
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToKit(velocity));
}

// Reads the actor and not m_Drag: without an actor the result is 0 whatever the field holds.
// GetAngularDrag and GetMass work the same way.
float Rigidbody::GetDrag() const
{
    return m_Actor != nullptr ? m_Actor->getLinearDamping() : 0.0f;
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

float Rigidbody::GetAngularDrag() const
{
    return m_Actor != nullptr ? m_Actor->getAngularDamping() : 0.0f;
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

float Rigidbody::GetMass() const
{
    return m_Actor != nullptr ? m_Actor->getMass() : 0.0f;
}

// With automatic distribution the inertia is worked out again for the new mass. Once centre or
// inertia were set by hand, only the mass changes and those values stay.
void Rigidbody::SetMass(float mass)
{
    m_Mass = mass;
    if (m_Actor == nullptr)
        return;
    if (m_AutomaticMassDistribution)
        UpdateMassDistribution();
    else
        m_Actor->setMass(mass);
}

// Looks for one shape that counts towards mass; triggers and raycast colliders do not. The first
// such shape is enough, as the kit then works from the actor's shapes in a single call, so the
// loop returns.
void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr || !m_AutomaticMassDistribution)
        return;
    for (int i = 0; i < m_Actor->getNbShapes(); ++i)
    {
        const PhysicsKitShape& shape = *m_Actor->getShapes()[i];
        const Collider* collider = static_cast<const Collider*>(shape.userData);
        if ((shape.getFlags() & kShapeTriggerEnable) != 0 ||
            (collider != nullptr && collider->IsDerivedFrom(ClassID::RaycastCollider)))
            continue;
        // A zero density with a mass asks for that total mass; SetDensity makes the opposite call,
        // with a density and a zero mass.
        m_Actor->updateMassFromShapes(0.0f, m_Mass);
        return;
    }
    // Nothing solid to derive from, so the body gets its plain mass, a default mass frame and unit
    // inertia.
    m_Actor->setMass(m_Mass);
    m_Actor->setCMassOffsetLocalPose(PhysicsKitPose());
    m_Actor->setMassSpaceInertiaTensor(Ones());
}

// Leaves m_Mass as it was, so a later UpdateMassDistribution goes back to the mass in the field.
void Rigidbody::SetDensity(float density)
{
    if (m_Actor != nullptr)
        m_Actor->updateMassFromShapes(density, 0.0f);
}

// The kit's flag means the opposite, so it is negated; without an actor the answer is false, not
// the value of m_UseGravity.
bool Rigidbody::GetUseGravity() const
{
    return m_Actor != nullptr && !m_Actor->readBodyFlag(kBodyDisableGravity);
}

void Rigidbody::SetUseGravity(bool use)
{
    m_UseGravity = use;
    if (m_Actor == nullptr)
        return;
    if (use)
    {
        m_Actor->clearBodyFlag(kBodyDisableGravity);
        // A sleeping body would not start to fall just because the flag changed, so it is woken.
        m_Actor->wakeUp(kWakeCounter);
    }
    else
        m_Actor->raiseBodyFlag(kBodyDisableGravity);
}

bool Rigidbody::GetIsKinematic() const
{
    return m_Actor != nullptr && m_Actor->readBodyFlag(kBodyKinematic);
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Actor != nullptr)
    {
        if (kinematic)
            m_Actor->raiseBodyFlag(kBodyKinematic);
        else
            m_Actor->clearBodyFlag(kBodyKinematic);
    }
    UpdateInterpolationNode();
    // Forgets that the transform placed the body; UpdateActorPose and SetActorPose set this again
    // while the body is kinematic.
    m_TransformDriven = false;
}

int Rigidbody::GetConstraints() const
{
    if (m_Actor == nullptr)
        return 0;
    int constraints = 0;
    // The kit is asked one bit at a time, from 0x2 to 0x40. If only 0x10 and 0x20 are raised, the
    // result is 0x30.
    for (uint32_t bit = 0x2; bit <= 0x40; bit <<= 1)
        if (m_Actor->readBodyFlag(bit))
            constraints |= int(bit);
    return constraints;
}

void Rigidbody::SetConstraints(int constraints)
{
    // Masking keeps stray bits away from unrelated body flags: 0xFF is stored as 0x7E.
    m_Constraints = int(uint32_t(constraints) & kConstraintBits);
    if (m_Actor == nullptr)
        return;
    // All six bits are cleared before the new ones are raised, because raising alone would leave
    // old constraints in force.
    m_Actor->clearBodyFlag(kConstraintBits);
    m_Actor->raiseBodyFlag(uint32_t(m_Constraints));
}

// True only when all three rotation bits are set; 0x30 still counts as not frozen.
bool Rigidbody::GetFreezeRotation() const
{
    return (uint32_t(GetConstraints()) & kFreezeRotationBits) == kFreezeRotationBits;
}

// Works from the stored constraints and leaves the position bits alone: 0x0E becomes 0x7E when
// freezing and returns to 0x0E afterwards.
void Rigidbody::SetFreezeRotation(bool freeze)
{
    const uint32_t constraints = uint32_t(m_Constraints);
    SetConstraints(int(freeze ? constraints | kFreezeRotationBits : constraints & ~kFreezeRotationBits));
}

void Rigidbody::SetInterpolation(int mode)
{
    m_Interpolate = uint8_t(mode);
    UpdateInterpolationNode();
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // Compared with the applied mode and not with m_CollisionDetection, because loading writes
    // that field directly. PostLoad passes the field itself, and a comparison with it would always
    // match.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    if (m_Actor == nullptr)
        return;
    // The mode takes effect through the shapes, so each collider on the actor is rebuilt.
    for (Collider* collider : CollidersOn(*m_Actor))
        collider->Recreate();
}

// The actor flag is the inverse of the answer, and a body without an actor reports true.
// SetDetectCollisions keeps no field, so it needs an actor to have any effect.
bool Rigidbody::GetDetectCollisions() const
{
    return m_Actor == nullptr || !m_Actor->readActorFlag(kActorDisableCollision);
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (m_Actor == nullptr)
        return;
    if (detect)
        m_Actor->clearActorFlag(kActorDisableCollision);
    else
        m_Actor->raiseActorFlag(kActorDisableCollision);
}

// Stored as an inverted flag like collision detection, again with true as the answer when there is
// no actor.
bool Rigidbody::GetUseConeFriction() const
{
    return m_Actor == nullptr || !m_Actor->readActorFlag(kConeFrictionOff);
}

void Rigidbody::SetUseConeFriction(bool use)
{
    if (m_Actor == nullptr)
        return;
    if (use)
        m_Actor->clearActorFlag(kConeFrictionOff);
    else
        m_Actor->raiseActorFlag(kConeFrictionOff);
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getCMassLocalPose().position) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetCenterOfMass(const Vector3f& center)
{
    if (m_Actor == nullptr)
        return;
    // Ends automatic distribution, so a later SetMass does not overwrite the chosen centre.
    m_AutomaticMassDistribution = false;
    // The mass frame also holds the inertia rotation, so it is read back and only its position
    // replaced.
    PhysicsKitPose pose = m_Actor->getCMassLocalPose();
    pose.position = ToKit(center);
    m_Actor->setCMassOffsetLocalPose(pose);
}

Vector3f Rigidbody::GetWorldCenterOfMass() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getCMassGlobalPose().position) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getMassSpaceInertiaTensor()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetInertiaTensor(const Vector3f& inertia)
{
    if (m_Actor == nullptr)
        return;
    m_AutomaticMassDistribution = false;
    m_Actor->setMassSpaceInertiaTensor(ToKit(inertia));
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    // All four components are zero here, which is not a valid rotation, unlike a real mass
    // frame's.
    if (m_Actor == nullptr)
        return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    // Through the 3x3 rotation, as the kit holds the mass frame.
    Matrix3x3f m;
    QuaternionToMatrix3x3(FromKit(m_Actor->getCMassLocalPose().rotation), m);
    return ToQuaternion(m);
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    m_AutomaticMassDistribution = false;
    // Keeps the centre of mass and replaces only the rotation of the mass frame.
    PhysicsKitPose pose = m_Actor->getCMassLocalPose();
    Matrix3x3f m;
    QuaternionToMatrix3x3(rotation, m);
    pose.rotation = ToKit(ToQuaternion(m));
    m_Actor->setCMassOffsetLocalPose(pose);
}

float Rigidbody::GetMaxAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getMaxAngularVelocity() : 0.0f;
}

void Rigidbody::SetMaxAngularVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setMaxAngularVelocity(velocity);
}

int Rigidbody::GetSolverIterationCount() const
{
    return m_Actor != nullptr ? m_Actor->getSolverIterationCount() : 0;
}

void Rigidbody::SetSolverIterationCount(int count)
{
    if (m_Actor != nullptr)
        m_Actor->setSolverIterationCount(count);
}

float Rigidbody::GetSleepVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getSleepLinearVelocity() : 0.0f;
}

void Rigidbody::SetSleepVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setSleepLinearVelocity(velocity);
}

float Rigidbody::GetSleepAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getSleepAngularVelocity() : 0.0f;
}

void Rigidbody::SetSleepAngularVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setSleepAngularVelocity(velocity);
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->isSleeping();
}

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr)
        m_Actor->putToSleep();
}

void Rigidbody::WakeUp()
{
    if (m_Actor != nullptr)
        m_Actor->wakeUp(kWakeCounter);
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().position) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().rotation) : Quaternionf();
}

// Expects m_Actor to be set; the four callers check it. SetPosition and SetRotation teleport,
// MovePosition and MoveRotation do not. Without a teleport a kinematic body only receives a move
// target. Any other body is placed at once either way, and the teleport just adds the
// interpolation skip.
void Rigidbody::PlaceActor(const PhysicsKitPose& pose, bool teleport)
{
    if (m_IsKinematic)
    {
        if (teleport)
            m_Actor->setGlobalPose(pose);
        m_Actor->moveGlobalPose(pose);
        // This pose came from a direct call and not from the transform.
        m_TransformDriven = false;
        return;
    }
    if (teleport)
        SkipInterpolation();
    m_Actor->setGlobalPose(pose);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    // Starting from the actor's current pose keeps its rotation; the three methods below keep the
    // other part in the same way.
    PhysicsKitPose pose = m_Actor->getGlobalPose();
    pose.position = ToKit(position);
    PlaceActor(pose, true);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    PhysicsKitPose pose = m_Actor->getGlobalPose();
    pose.rotation = ToKit(rotation);
    PlaceActor(pose, true);
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    PhysicsKitPose pose = m_Actor->getGlobalPose();
    pose.position = ToKit(position);
    PlaceActor(pose, false);
}

// Through the 3x3 rotation, as the kit takes an orientation.
void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    Matrix3x3f m;
    QuaternionToMatrix3x3(rotation, m);
    PhysicsKitPose pose = m_Actor->getGlobalPose();
    pose.rotation = ToKit(ToQuaternion(m));
    PlaceActor(pose, false);
}

// Forces and torques are dropped for a kinematic body, here and in the methods below.
void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->addForce(ToKit(force), mode, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    // Turns the force from the body's axes into world axes: on a body rotated 180 degrees about Y,
    // (0, 0, 1) is applied as (0, 0, -1).
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->addForce(ToKit(RotateVector(GetRotation(), force)), mode, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->addTorque(ToKit(torque), mode, true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->addTorque(ToKit(RotateVector(GetRotation(), torque)), mode, true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->addForceAtPos(ToKit(force), ToKit(position), mode, true);
}

// Expects a direction of unit length, since the motion is direction times distance but the hit is
// converted with the distance alone. With (0, 0, 2) and 5 the motion is 10 long, yet a hit halfway
// is reported at 2.5. On a miss, hit is left unchanged.
bool Rigidbody::SweepTest(const Vector3f& direction, float distance, RaycastHit& hit) const
{
    if (m_Actor == nullptr)
        return false;
    const float used = FiniteSweepDistance(distance);
    PhysicsKitSweepHit kitHit;
    if (m_Actor->linearSweep(ToKit(direction * used), kSweepStatics | kSweepDynamics, &kitHit, 1) == 0)
        return false;
    hit = ConvertSweepHit(kitHit, used);
    return true;
}

const std::vector<RaycastHit>& Rigidbody::SweepTestAll(const Vector3f& direction, float distance) const
{
    // One list serves all bodies and calls, so the returned reference holds its hits only until
    // the next call. Copy them to keep them, and do not call this from several threads at once.
    static std::vector<RaycastHit> hits;
    hits.clear();
    if (m_Actor == nullptr)
        return hits;
    const float used = FiniteSweepDistance(distance);
    PhysicsKitSweepHit kitHits[kMaxSweepHits];
    // The buffer is fixed, so at most kMaxSweepHits hits are returned, in the order the kit gives
    // them.
    const uint32_t count = m_Actor->linearSweep(ToKit(direction * used), kSweepStatics | kSweepDynamics | kSweepAllHits,
                                                kitHits, kMaxSweepHits);
    hits.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        hits[i] = ConvertSweepHit(kitHits[i], used);
    return hits;
}

void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier,
                                  int mode)
{
    if (m_Actor == nullptr)
        return;
    // Lowering the origin makes the push point upwards: a modifier of 2 turns an origin of (0, 0,
    // 0) into (0, -2, 0).
    const Vector3f lifted = position - Vector3f(0.0f, upwardsModifier, 0.0f);
    Vector3f closest;
    float sqrDistance = 0.0f;
    ClosestPointOnBounds(position, closest, sqrDistance);
    if (upwardsModifier != 0.0f)
    {
        float liftedDistance = 0.0f;
        // The lowered origin decides the contact point and direction, but its distance is thrown
        // away, so falloff still depends on the real position.
        ClosestPointOnBounds(lifted, closest, liftedDistance);
    }
    float falloff = 1.0f;
    if (radius > 1e-5f)
        falloff = 1.0f - std::max(0.0f, std::min(1.0f, std::sqrt(sqrDistance) / radius));
    Vector3f direction = closest - lifted;
    const float length = Magnitude(direction);
    // When the closest point coincides with the origin there is no direction to normalise, so the
    // push goes straight up.
    direction = length > 1e-5f ? direction / length : Vector3f(0.0f, 1.0f, 0.0f);
    AddForceAtPosition(direction * (force * falloff), closest, mode);
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f center = FromKit(m_Actor->getCMassGlobalPose().position);
    // Linear velocity plus spin times the arm from the centre of mass: spin (0, 0, 2) and arm (1,
    // 0, 0) add (0, 2, 0).
    return FromKit(m_Actor->getLinearVelocity()) + Cross(FromKit(m_Actor->getAngularVelocity()), worldPoint - center);
}

Vector3f Rigidbody::GetRelativePointVelocity(const Vector3f& localPoint) const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const PhysicsKitPose pose = m_Actor->getGlobalPose();
    // The local point is rotated and shifted by the actor's pose only; the transform's scale plays
    // no part.
    return GetPointVelocity(FromKit(pose.position) + RotateVector(FromKit(pose.rotation), localPoint));
}

// Finds the nearest point on the world boxes of the shapes, not on their exact surfaces. Without
// an actor it returns the position itself at distance 0, and without shapes it uses the centre of
// mass.
void Rigidbody::ClosestPointOnBounds(const Vector3f& position, Vector3f& closest, float& sqrDistance) const
{
    closest = position;
    sqrDistance = 0.0f;
    if (m_Actor == nullptr)
        return;
    if (m_Actor->getNbShapes() == 0)
    {
        closest = GetWorldCenterOfMass();
        sqrDistance = SqrMagnitude(position - closest);
        return;
    }
    // Infinity lets the first shape at a finite distance win. The strict comparison below keeps
    // the earlier shape on a tie.
    sqrDistance = std::numeric_limits<float>::infinity();
    for (int i = 0; i < m_Actor->getNbShapes(); ++i)
    {
        Vector3f point;
        float distance = 0.0f;
        CalculateClosestPoint(position, GetShapeWorldBounds(*m_Actor->getShapes()[i]), point, distance);
        if (distance < sqrDistance)
        {
            sqrDistance = distance;
            closest = point;
        }
    }
}
