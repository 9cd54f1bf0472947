/*
 * Builds and drives the physics kit's wheel shape for one wheel. Create turns the stored sizes,
 * spring, mass and friction curves into a shape description and goes on only when a Rigidbody is
 * found. Afterwards a setter stores a changed value and passes it to the live shape, waking the
 * body; without a shape the value waits for the next Create. Torques, steering, contact and axle
 * speed are not stored here but written to and read from the shape. Sizes reach it scaled by the
 * transform's world Y scale.
 */
#include "Runtime/Dynamics/WheelCollider.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitWheelDescriptions.h"
#include "Platform/physicskit/PhysicsKitWheelShape.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/LocalBounds.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(WheelCollider)
IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)

namespace
{
// Floor for the scaled sizes and the mass: radius and travel stay above zero, and 1 / mass stays
// finite, at most about 100000.
const float kMinimumSize = 0.00001f;
const float kPi = 3.1415927f;

PhysicsKitTireFunctionDesc ToTireFunction(const WheelFrictionCurve& curve)
{
    PhysicsKitTireFunctionDesc function;
    function.extremumSlip = curve.extremumSlip;
    function.extremumValue = curve.extremumValue;
    function.asymptoteSlip = curve.asymptoteSlip;
    function.asymptoteValue = curve.asymptoteValue;
    function.stiffnessFactor = curve.stiffnessFactor;
    return function;
}

// The target is a fraction of the travel, not an angle as a hinge's is.
PhysicsKitSpring ToSuspension(const JointSpring& spring)
{
    PhysicsKitSpring out;
    out.spring = spring.spring;
    out.damper = spring.damper;
    out.targetValue = spring.targetPosition;
    return out;
}

// Exact float comparison: a difference of any size counts as a change and is passed to the shape.
bool SameSpring(const JointSpring& a, const JointSpring& b)
{
    return a.spring == b.spring && a.damper == b.damper && a.targetPosition == b.targetPosition;
}
} // namespace

// Starts with the same centre, sizes, mass and spring stiffness as Reset; the spring's damper and
// target keep JointSpring's own defaults.
WheelCollider::WheelCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Center(0.0f, 0.0f, 0.0f), m_Radius(1.0f), m_SuspensionDistance(0.1f), m_Mass(1.0f)
{
    m_SuspensionSpring.spring = 1.0f;
}

WheelCollider::~WheelCollider() {}

// Goes through the setters, so a live shape takes the defaults too, while a value that already
// matches is skipped.
void WheelCollider::Reset()
{
    Super::Reset();
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    JointSpring spring;
    spring.spring = 1.0f;
    SetSuspensionSpring(spring);
    SetForwardFriction(WheelFrictionCurve());
    SetSidewaysFriction(WheelFrictionCurve());
    SetRadius(1.0f);
    SetSuspensionDistance(0.1f);
    SetMass(1.0f);
}

// Fits the wheel to the game object's local bounds: half the height becomes the radius and a tenth
// of that the travel, so a Y extent of 0.5 gives 0.5 and 0.05. Without a game object or bounds the
// sizes of Reset are used. Spring and mass stay as they are.
void WheelCollider::ResetHook()
{
    AABB bounds;
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalAABB(*gameObject, bounds))
    {
        SetCenter(bounds.m_Center);
        SetRadius(bounds.m_Extent.y);
        SetSuspensionDistance(bounds.m_Extent.y * 0.1f);
    }
    else
    {
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
        SetRadius(1.0f);
        SetSuspensionDistance(0.1f);
    }
    SetForwardFriction(WheelFrictionCurve());
    SetSidewaysFriction(WheelFrictionCurve());
}

void WheelCollider::PostLoad(int mode)
{
    // Loading fills the members without the setters, so a shape that already exists would keep its
    // old values.
    if (m_Shape != nullptr)
    {
        // Each setter stores only a change: pass the shape the stored values.
        PhysicsKitWheelShape* wheel = GetWheelShape();
        TransformChanged(0x3);
        wheel->setRadius(GetScaledRadius());
        wheel->setSuspensionTravel(GetScaledSuspensionDistance());
        wheel->setSuspension(ToSuspension(m_SuspensionSpring));
        wheel->setLongitudalTireForceFunction(ToTireFunction(m_ForwardFriction));
        wheel->setLateralTireForceFunction(ToTireFunction(m_SidewaysFriction));
        // The loaded mass has not passed through SetMass and may be 0, so it is clamped here: 0
        // gives 1 / 0.00001 = 100000.
        wheel->setInverseWheelMass(1.0f / std::max(m_Mass, kMinimumSize));
        WakeBody();
    }
    Super::PostLoad(mode);
    // The base gives the shape the collider's material; a wheel keeps its own.
    if (m_Shape != nullptr)
        m_Shape->setMaterial(kWheelMaterialIndex);
}

PhysicsKitWheelShape* WheelCollider::GetWheelShape() const
{
    return m_Shape != nullptr ? m_Shape->asWheel() : nullptr;
}

// A sleeping body is not simulated, so a changed wheel would show no effect until something else
// woke it.
void WheelCollider::WakeBody()
{
    if (m_Shape != nullptr)
        m_Shape->getActor().wakeUp(kWheelWakeUpCounter);
}

// The absolute value lets a mirrored scale work: Y scale -2 with radius 0.5 gives 1. A scale of 0
// gives kMinimumSize.
float WheelCollider::GetScaledRadius() const
{
    return std::max(kMinimumSize, std::fabs(GetWorldScale().y * m_Radius));
}

float WheelCollider::GetScaledSuspensionDistance() const
{
    return std::max(kMinimumSize, std::fabs(GetWorldScale().y * m_SuspensionDistance));
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    // Which wakes the body.
    TransformChanged(0x3);
}

void WheelCollider::SetRadius(float radius)
{
    // Compares the stored, unscaled radius; a change of scale alone arrives through ScaleChanged.
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    ToLiveWheel([&](PhysicsKitWheelShape& wheel) { wheel.setRadius(GetScaledRadius()); });
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (distance == m_SuspensionDistance)
        return;
    m_SuspensionDistance = distance;
    ToLiveWheel([&](PhysicsKitWheelShape& wheel) { wheel.setSuspensionTravel(GetScaledSuspensionDistance()); });
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    if (SameSpring(spring, m_SuspensionSpring))
        return;
    m_SuspensionSpring = spring;
    ToLiveWheel([&](PhysicsKitWheelShape& wheel) { wheel.setSuspension(ToSuspension(m_SuspensionSpring)); });
}

void WheelCollider::SetMass(float mass)
{
    if (mass == m_Mass)
        return;
    // Clamped after the comparison, so the stored mass can differ from the argument: 0 is kept as
    // 0.00001, and the division below needs no clamp of its own.
    m_Mass = std::max(mass, kMinimumSize);
    ToLiveWheel([&](PhysicsKitWheelShape& wheel) { wheel.setInverseWheelMass(1.0f / m_Mass); });
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    if (curve == m_ForwardFriction)
        return;
    m_ForwardFriction = curve;
    ToLiveWheel([&](PhysicsKitWheelShape& wheel) { wheel.setLongitudalTireForceFunction(ToTireFunction(curve)); });
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (curve == m_SidewaysFriction)
        return;
    m_SidewaysFriction = curve;
    ToLiveWheel([&](PhysicsKitWheelShape& wheel) { wheel.setLateralTireForceFunction(ToTireFunction(curve)); });
}

// The torque is not compared with the present one, so each call wakes the body even when the value
// is unchanged; SetBrakeTorque and SetSteerAngle do the same.
void WheelCollider::SetMotorTorque(float torque)
{
    ToLiveWheel([&](PhysicsKitWheelShape& wheel) { wheel.setMotorTorque(torque); });
}

float WheelCollider::GetMotorTorque() const
{
    const PhysicsKitWheelShape* wheel = GetWheelShape();
    return wheel != nullptr ? wheel->getMotorTorque() : 0.0f;
}

void WheelCollider::SetBrakeTorque(float torque)
{
    ToLiveWheel([&](PhysicsKitWheelShape& wheel) { wheel.setBrakeTorque(torque); });
}

float WheelCollider::GetBrakeTorque() const
{
    const PhysicsKitWheelShape* wheel = GetWheelShape();
    return wheel != nullptr ? wheel->getBrakeTorque() : 0.0f;
}

void WheelCollider::SetSteerAngle(float degrees)
{
    // Degrees to radians, the unit the shape holds: 90 / 360 x 2 x pi = 1.5708. GetSteerAngle
    // reverses it.
    ToLiveWheel([&](PhysicsKitWheelShape& wheel) { wheel.setSteerAngle(degrees / 360.0f * 2.0f * kPi); });
}

float WheelCollider::GetSteerAngle() const
{
    const PhysicsKitWheelShape* wheel = GetWheelShape();
    return wheel != nullptr ? wheel->getSteerAngle() * 0.5f / kPi * 360.0f : 0.0f;
}

bool WheelCollider::IsGrounded() const
{
    PhysicsKitWheelContactData contact;
    const PhysicsKitWheelShape* wheel = GetWheelShape();
    return wheel != nullptr && wheel->getContact(contact) != nullptr;
}

float WheelCollider::GetRpm() const
{
    const PhysicsKitWheelShape* wheel = GetWheelShape();
    if (wheel == nullptr)
        return 0.0f;
    // Radians a second to turns a minute: 12.566 / 6.2832 x 60 is about 120. The sign of the speed
    // is kept.
    return float(double(wheel->getAxleSpeed()) / 6.2831854820251465 * 60.0);
}

// The record is written only on success; when this returns false the caller's hit is left as it
// was.
bool WheelCollider::GetGroundHit(WheelContactRecord& hit) const
{
    const PhysicsKitWheelShape* wheel = GetWheelShape();
    if (wheel == nullptr)
        return false;
    PhysicsKitWheelContactData contact;
    const PhysicsKitShape* other = wheel->getContact(contact);
    if (other == nullptr)
        return false;
    hit.point = FromKit(contact.contactPoint);
    hit.normal = FromKit(contact.contactNormal);
    hit.forwardDir = FromKit(contact.longitudalDirection);
    hit.sidewaysDir = FromKit(contact.lateralDirection);
    hit.force = contact.contactForce;
    hit.forwardSlip = contact.longitudalSlip;
    hit.sidewaysSlip = contact.lateralSlip;
    // The cast checks nothing: userData must hold the Collider that belongs to the touched shape.
    hit.collider = static_cast<Collider*>(other->userData);
    return true;
}

void WheelCollider::Create(Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    PhysicsKitWheelShapeDesc desc;
    desc.radius = GetScaledRadius();
    desc.suspensionTravel = GetScaledSuspensionDistance();
    desc.suspension = ToSuspension(m_SuspensionSpring);
    desc.inverseWheelMass = 1.0f / std::max(m_Mass, kMinimumSize);
    desc.wheelFlags = kWheelLateralSlipVelocity | kWheelLongitudinalSlipVelocity;
    desc.materialIndex = kWheelMaterialIndex;
    desc.longitudalTireForceFunction = ToTireFunction(m_ForwardFriction);
    desc.lateralTireForceFunction = ToTireFunction(m_SidewaysFriction);
    m_IsTrigger = false;
    // By now an old shape is gone, so a wheel that has lost its body ends without a shape. Its
    // settings remain stored for a later Create.
    if (FindRigidbody(ignore) == nullptr)
    {
        LogMessageString("WheelCollider requires an attached Rigidbody to function.", 0,
                         "Runtime/Dynamics/WheelCollider", 0, kErrorMode, GetInstanceID());
        return;
    }
    FinishCreate(desc, false, ignore);
}

void WheelCollider::ScaleChanged()
{
    // Both sizes depend on the world scale. They are set directly rather than through ToLiveWheel,
    // so one wake covers the two.
    if (PhysicsKitWheelShape* wheel = GetWheelShape())
    {
        wheel->setRadius(GetScaledRadius());
        wheel->setSuspensionTravel(GetScaledSuspensionDistance());
        WakeBody();
    }
}

bool WheelCollider::GetPoseRelativeToBody(Transform& own, Transform& body, Matrix4x4f& pose) const
{
    return GetPoseRelativeToBodyWithCenter(own, body, m_Center, pose);
}

// No parent-change handling and no mass refresh: a wheel adds no mass.
void WheelCollider::TransformChanged(int mask)
{
    if (m_Shape == nullptr)
        return;
    ApplyTransformChange(mask, false);
    WakeBody();
}

void WheelCollider::SetPoseFromTransform()
{
    SetPoseFromTransformWithCenter(m_Center);
}
