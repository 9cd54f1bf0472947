/*
 * Holds what the joint kinds share: the life of the kit joint, its break limits, and the frames
 * that place it on both bodies. A derived Create calls ReadBack, sets its own motions or limits,
 * then calls FinalizeCreation and, if that returns true, LoadOrCreate. FinalizeCreation decides
 * whether the live joint can be kept: a changed actor releases it, and LoadOrCreate then builds a
 * new one. Anchor and axis are stored relative to the joint's own transform and pass through world
 * space into each actor's frame.
 */
#include "Runtime/Dynamics/Joint.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitJoint.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/LocalBounds.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cfloat>
#include <cmath>
#include <limits>

IMPLEMENT_CLASS(Joint)
IMPLEMENT_OBJECT_SERIALIZE(Joint)

namespace
{
const char* const kJointFile = "Runtime/Dynamics/Joint";

Rigidbody* ActiveBody(PPtr<Rigidbody> reference)
{
    Rigidbody* body = reference;
    return body != nullptr && body->IsGameObjectActive() ? body : nullptr;
}

Transform* TransformOf(const Orrex::Component* component)
{
    Orrex::GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
}

// A world point and direction in a kit actor's frame (no scale).
Vector3f ActorLocalPoint(const Transform& transform, const Vector3f& point)
{
    return RotateVector(Inverse(transform.GetRotation()), point - transform.GetPosition());
}

Vector3f ActorLocalDirection(const Transform& transform, const Vector3f& direction)
{
    return RotateVector(Inverse(transform.GetRotation()), direction);
}
} // namespace

// The kit gets FLT_MAX in place of positive infinity, which the fields use for unbreakable; other
// values pass unchanged.
float FiniteBreakLimit(float value)
{
    return value == std::numeric_limits<float>::infinity() ? FLT_MAX : value;
}

// 90 degrees gives 90 / 360 * 2 * pi, about 1.571.
float JointRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.14159265358979f;
}

Joint::Joint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_NxJoint(nullptr), m_Anchor(0.0f, 0.0f, 0.0f), m_Axis(1.0f, 0.0f, 0.0f), m_FramesSetUp(0),
      m_BreakForce(std::numeric_limits<float>::infinity()), m_BreakTorque(std::numeric_limits<float>::infinity())
{
}

Joint::~Joint()
{
    Cleanup();
}

Transform* Joint::GetTransform() const
{
    return TransformOf(this);
}

void Joint::Cleanup()
{
    if (m_NxJoint == nullptr)
        return;
    m_NxJoint->getScene().releaseJoint(*m_NxJoint);
    // Cleared so that a second call, such as the destructor's after Deactivate, releases nothing.
    m_NxJoint = nullptr;
}

void Joint::PostLoad(int mode)
{
    Super::PostLoad(mode);
    if (IsGameObjectActive())
        Create();
    else
        Cleanup();
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    // A joint can't tie a body to itself, so a reference to the Rigidbody on the same game object
    // is dropped.
    if (gameObject != nullptr && m_ConnectedBody.GetInstanceID() != 0 &&
        gameObject->QueryComponent(ClassID::Rigidbody) == m_ConnectedBody)
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset()
{
    Super::Reset();
    m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    AABB bounds;
    if (Orrex::GameObject* gameObject = GetGameObjectPtr())
        if (CalculateLocalAABB(*gameObject, bounds))
            m_Anchor = Vector3f(0.0f, bounds.m_Center.y + bounds.m_Extent.y, 0.0f);
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

void Joint::Deactivate(int mode)
{
    Super::Deactivate(mode);
    Cleanup();
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    m_ConnectedBody = body;
    // Create notices the different actor and replaces the kit joint; on an inactive object the
    // reference is only stored.
    if (IsGameObjectActive())
        Create();
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    // The kit takes both limits in one call, so the unchanged one is sent again.
    if (m_NxJoint != nullptr)
        m_NxJoint->setBreakable(FiniteBreakLimit(force), FiniteBreakLimit(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (m_NxJoint != nullptr)
        m_NxJoint->setBreakable(FiniteBreakLimit(m_BreakForce), FiniteBreakLimit(torque));
}

void Joint::CalculateWorldFrame(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    const Transform* transform = GetTransform();
    // An axis shorter than about 0.003 has no usable direction and is replaced by x.
    axis = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    // Anchor (0, 1, 0) with axis (1, 0, 0) gives normal (0, 0, 1), at right angles to both.
    normal = Cross(-m_Anchor, axis);
    OrthoNormalize(&axis, &normal);
    if (transform == nullptr)
    {
        anchor = m_Anchor;
        return;
    }
    anchor = transform->TransformPoint(m_Anchor);
    axis = transform->TransformDirection(axis);
    normal = transform->TransformDirection(normal);
}

void Joint::SetupAxes(PhysicsKitJointDesc& desc, int mask) const
{
    Vector3f anchor, axis, normal;
    CalculateWorldFrame(anchor, axis, normal);
    const Transform* own = GetTransform();
    const Rigidbody* connected = m_ConnectedBody;
    const Transform* other = TransformOf(connected);
    if (own == nullptr)
        return;
    // The two slots are 0 and 1, so 1 - mine is the other body's. Without a connected transform
    // that side keeps world coordinates.
    const int mine = OwnSlot();
    const int theirs = 1 - mine;
    if (mask & 2)
    {
        desc.localAnchor[mine] = ToKit(ActorLocalPoint(*own, anchor));
        desc.localAnchor[theirs] = ToKit(other != nullptr ? ActorLocalPoint(*other, anchor) : anchor);
    }
    if (mask & 1)
    {
        desc.localAxis[mine] = ToKit(ActorLocalDirection(*own, axis));
        desc.localNormal[mine] = ToKit(ActorLocalDirection(*own, normal));
        desc.localAxis[theirs] = ToKit(other != nullptr ? ActorLocalDirection(*other, axis) : axis);
        desc.localNormal[theirs] = ToKit(other != nullptr ? ActorLocalDirection(*other, normal) : normal);
    }
}

// Returns false, with any kit joint released, when the object has no Rigidbody or its body gets no
// actor. The swap argument has to agree with OwnSlot(), since SetupAxes writes the frames by that
// slot.
bool Joint::FinalizeCreation(PhysicsKitJointDesc& desc, bool swap)
{
    desc.maxForce = FiniteBreakLimit(m_BreakForce);
    desc.maxTorque = FiniteBreakLimit(m_BreakTorque);
    desc.userData = this;

    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Rigidbody* own = gameObject != nullptr ? static_cast<Rigidbody*>(gameObject->QueryComponent(ClassID::Rigidbody))
                                           : nullptr;
    if (own == nullptr)
    {
        // Without a body there is nothing to tie.
        LogMessageString("Joint requires a Rigidbody on its game object.", 0, kJointFile, 0, kErrorMode,
                         GetInstanceID());
        Cleanup();
        return false;
    }
    own->Create(true);
    if (own->GetActor() == nullptr)
    {
        // No physics world.
        Cleanup();
        return false;
    }
    // Done before SetupAxes, which works out the frames from the transforms and so relies on the
    // actor having the same pose.
    own->UpdateActorPose();
    const int ownSlot = swap ? 1 : 0;
    const int otherSlot = 1 - ownSlot;
    const bool ownChanged = desc.actor[ownSlot] != own->GetActor();
    desc.actor[ownSlot] = own->GetActor();

    bool otherChanged = false;
    if (Rigidbody* connected = ActiveBody(m_ConnectedBody))
    {
        connected->Create(true);
        connected->UpdateActorPose();
        otherChanged = desc.actor[otherSlot] != connected->GetActor();
        desc.actor[otherSlot] = connected->GetActor();
    }
    else if (desc.actor[otherSlot] != nullptr)
    {
        otherChanged = true;
        desc.actor[otherSlot] = nullptr;
    }
    // Releasing the joint here makes LoadOrCreate build one for the new actors instead of loading
    // into the old one.
    if (otherChanged || ownChanged)
        Cleanup();

    // A kept joint whose frames were set up before retains those from ReadBack; a new one needs
    // both anchors and axes, hence mask 3.
    if (m_FramesSetUp == 0 || m_NxJoint == nullptr)
    {
        SetupAxes(desc, 3);
        m_FramesSetUp = 1;
    }
    return true;
}

void Joint::ReadBack(PhysicsKitJointDesc& desc) const
{
    // A joint that isn't simulating is not read, and the description stays as the caller made it.
    if (m_NxJoint != nullptr && m_NxJoint->getState() == kJointSimulating)
        m_NxJoint->saveToDesc(desc);
}

void Joint::LoadOrCreate(const PhysicsKitJointDesc& desc)
{
    if (m_NxJoint != nullptr)
    {
        m_NxJoint->loadFromDesc(desc);
        return;
    }
    // Without a scene the pointer stays null and a later Create can try again.
    if (PhysicsKitScene* scene = GetDynamicsScene())
        m_NxJoint = scene->createJoint(desc);
}

void Joint::UpdateFrames(PhysicsKitJointDesc& desc, int mask)
{
    if (m_NxJoint == nullptr || !IsGameObjectActive())
        return;
    // Saving first fills in everything the mask leaves out, so loading changes only the chosen
    // part.
    m_NxJoint->saveToDesc(desc);
    SetupAxes(desc, mask);
    m_NxJoint->loadFromDesc(desc);
}

// Only stores the value; a derived joint overrides this to pass its own description type to
// UpdateFrames.
void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
}
