/*
 * Simulates wheels as rays with a spring-damper and tyre impulses. In each substep Suspend updates
 * the axle speed, casts the ray and stores the contact in m_Contact and m_ContactShape; then the
 * suspension impulses are applied, and Drive turns slip into tyre impulses on the wheel's body and
 * the ground. The three passes share m_Moving, m_BrakeLeft and the stored contact, so they must
 * run in that order within one substep. The setters only change m_Wheel or the axle speed, which
 * the next substep reads.
 */
#include "Platform/physicskit/PhysicsKitWheelShape.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitBullet.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsSDK.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace
{
// The closest shape along the wheel's ray that is not the wheel's own
// actor's and not a trigger.
struct WheelRayReport : public PhysicsKitRaycastReport
{
    explicit WheelRayReport(const PhysicsKitActor& actor) : own(actor) {}
    bool onHit(const PhysicsKitRaycastHit& hit) override
    {
        // Each hit answers true and the nearest is picked here, so the result does not depend on
        // the order in which hits arrive.
        if (&hit.shape->getActor() == &own || hit.shape->isTrigger())
            return true;
        if (!found || hit.distance < best.distance)
            best = hit;
        found = true;
        return true;
    }
    const PhysicsKitActor& own;
    PhysicsKitRaycastHit best;
    bool found = false;
};

// The body that takes impulses at a contact, or null.
btRigidBody* MovingBody(const PhysicsKitActor& actor)
{
    // The helpers below take null as something that stands still and cannot be pushed: zero
    // velocity, zero inverse mass, no impulse.
    return actor.IsMoving() ? actor.GetBody() : nullptr;
}

btVector3 PointVelocity(const btRigidBody* body, const btVector3& point)
{
    return body != nullptr ? body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition())
                           : btVector3(0, 0, 0);
}

// Inverse effective mass of the body at point along direction.
float Denominator(const btRigidBody* body, const btVector3& point, const btVector3& direction)
{
    return body != nullptr ? body->computeImpulseDenominator(point, direction) : 0.0f;
}

// The wheel's body gets impulse at point, the ground the opposite.
void Push(btRigidBody* body, btRigidBody* ground, const btVector3& point, const btVector3& impulse)
{
    if (body != nullptr)
        body->applyImpulse(impulse, point - body->getCenterOfMassPosition());
    if (ground != nullptr)
        ground->applyImpulse(-impulse, point - ground->getCenterOfMassPosition());
}

// Bullet's ray against a convex shape is iterative and lands up to about
// 1 cm off the surface, which a suspension feels as noise, and its normal
// wobbles as much. A box, the usual ground, is hit exactly here; false when
// the ray misses it within length.
bool RefineBoxHit(const btVector3& origin, const btVector3& direction, float length, PhysicsKitRaycastHit& hit)
{
    const btCollisionShape* shape = hit.shape->GetBulletShape();
    if (shape == nullptr || shape->getShapeType() != BOX_SHAPE_PROXYTYPE)
        return true;
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    const btTransform pose = ToBullet(hit.shape->getGlobalPose());
    // The ray is taken into the box's frame, where each pair of faces bounds an interval of
    // distances; the ray is inside the box where all three overlap. From 2 above the centre of a
    // box with half height 0.5, straight down, the y faces give 1.5 to 2.5, so the hit is at 1.5.
    const btVector3 o = pose.invXform(origin);
    const btVector3 d = pose.getBasis().transpose() * direction;
    float enter = 0.0f, leave = length;
    int axis = -1;
    for (int i = 0; i < 3; ++i)
    {
        // A ray parallel to this pair of faces would divide by zero: it misses when it starts
        // outside them, and otherwise the pair sets no bound.
        if (std::fabs(d[i]) < 1e-12f)
        {
            if (std::fabs(o[i]) > half[i])
                return false;
            continue;
        }
        float t0 = (-half[i] - o[i]) / d[i], t1 = (half[i] - o[i]) / d[i];
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > enter)
        {
            enter = t0;
            axis = i;
        }
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    hit.distance = enter;
    hit.worldImpact = FromBullet(origin + direction * enter);
    // The face entered last is the one hit, and its normal points against the ray. With the origin
    // inside the box no axis is set: the distance is 0 and the normal already in the hit stays.
    if (axis >= 0)
    {
        btVector3 normal(0, 0, 0);
        normal[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
        hit.worldNormal = FromBullet(pose.getBasis() * normal);
    }
    return true;
}

float Sign(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}
} // namespace

PhysicsKitWheelShape::PhysicsKitWheelShape(PhysicsKitActor& actor, const PhysicsKitWheelShapeDesc& desc)
    : PhysicsKitShape(actor, desc), m_Wheel(desc), m_AxleSpeed(0.0f), m_BrakeLeft(0.0f), m_Moving(false), m_ContactShape(nullptr)
{
    actor.getScene().AttachWheel(*this);
}

PhysicsKitWheelShape::~PhysicsKitWheelShape()
{
    getActor().getScene().DetachWheel(*this);
}

PhysicsKitBounds PhysicsKitWheelShape::getWorldBounds() const
{
    const btTransform pose = ToBullet(getGlobalPose());
    // The wheel hangs at full travel without a contact. With one, contactPosition may exceed
    // neither the travel nor, by the clamp below, go under 0, which it does when the ground is
    // nearer than the radius. The box then spans both ends of the travel used, widened by the
    // radius on every axis, so steering needs no care.
    const float drop = m_ContactShape != nullptr ? std::min(m_Contact.contactPosition, m_Wheel.suspensionTravel)
                                                 : m_Wheel.suspensionTravel;
    const btVector3 top = pose.getOrigin();
    const btVector3 centre = top - pose.getBasis().getColumn(1) * std::max(0.0f, drop);
    const btVector3 r(m_Wheel.radius, m_Wheel.radius, m_Wheel.radius);
    btVector3 min = top, max = top;
    min.setMin(centre);
    max.setMax(centre);
    PhysicsKitBounds bounds;
    bounds.min = FromBullet(min - r);
    bounds.max = FromBullet(max + r);
    return bounds;
}

void PhysicsKitWheelShape::setRadius(float radius)
{
    if (!std::isfinite(radius) || radius <= 0.0f)
        return getActor().Refuse("setRadius: the wheel radius is not finite and > 0");
    m_Wheel.radius = radius;
}

void PhysicsKitWheelShape::setSuspensionTravel(float travel)
{
    if (!std::isfinite(travel) || travel < 0.0f)
        return getActor().Refuse("setSuspensionTravel: the travel is not finite and >= 0");
    m_Wheel.suspensionTravel = travel;
}

void PhysicsKitWheelShape::setSuspension(const PhysicsKitSpring& spring)
{
    // The negated comparisons also refuse NaN, and the sum is not finite when either value is
    // infinite. As in the other setters, a refused value leaves the old one in force.
    if (!(spring.spring >= 0.0f) || !(spring.damper >= 0.0f) || !std::isfinite(spring.spring + spring.damper) ||
        !std::isfinite(spring.targetValue))
        return getActor().Refuse("setSuspension: spring and damper are not finite and >= 0");
    m_Wheel.suspension = spring;
}

void PhysicsKitWheelShape::setLongitudalTireForceFunction(const PhysicsKitTireFunctionDesc& function)
{
    if (!function.IsValid())
        return getActor().Refuse("setLongitudalTireForceFunction: the tire function is not valid");
    m_Wheel.longitudalTireForceFunction = function;
}

void PhysicsKitWheelShape::setLateralTireForceFunction(const PhysicsKitTireFunctionDesc& function)
{
    if (!function.IsValid())
        return getActor().Refuse("setLateralTireForceFunction: the tire function is not valid");
    m_Wheel.lateralTireForceFunction = function;
}

void PhysicsKitWheelShape::setInverseWheelMass(float inverseMass)
{
    if (!std::isfinite(inverseMass) || inverseMass <= 0.0f)
        return getActor().Refuse("setInverseWheelMass: the inverse mass is not finite and > 0");
    m_Wheel.inverseWheelMass = inverseMass;
}

void PhysicsKitWheelShape::setMotorTorque(float torque)
{
    if (!std::isfinite(torque))
        return getActor().Refuse("setMotorTorque: the torque is not finite");
    m_Wheel.motorTorque = torque;
}

void PhysicsKitWheelShape::setBrakeTorque(float torque)
{
    if (!std::isfinite(torque) || torque < 0.0f)
        return getActor().Refuse("setBrakeTorque: the torque is not finite and >= 0");
    m_Wheel.brakeTorque = torque;
}

void PhysicsKitWheelShape::setSteerAngle(float angle)
{
    if (!std::isfinite(angle))
        return getActor().Refuse("setSteerAngle: the angle is not finite");
    m_Wheel.steerAngle = angle;
}

void PhysicsKitWheelShape::setAxleSpeed(float speed)
{
    if (!std::isfinite(speed))
        return getActor().Refuse("setAxleSpeed: the speed is not finite");
    m_AxleSpeed = speed;
}

// A null result means no contact; the data is copied all the same and may then be left from an
// earlier one, so test the result before using it.
PhysicsKitShape* PhysicsKitWheelShape::getContact(PhysicsKitWheelContactData& contact) const
{
    contact = m_Contact;
    return m_ContactShape;
}

void PhysicsKitWheelShape::saveToDesc(PhysicsKitWheelShapeDesc& desc) const
{
    PhysicsKitShapeDesc shape(kShapeWheel);
    PhysicsKitShape::saveToDesc(shape);
    desc = m_Wheel;
    // The order matters: the assignment above copies the whole wheel description, this one puts
    // the shape's current common fields over its base part, and the radius comes last because
    // setRadius changes only m_Wheel.
    static_cast<PhysicsKitShapeDesc&>(desc) = shape;
    desc.radius = m_Wheel.radius;
}

// Drops the pointer to a shape that must no longer be used. The later passes and getWorldBounds
// test it for null, so the wheel counts as off the ground until Suspend finds a new contact.
void PhysicsKitWheelShape::ForgetShape(const PhysicsKitShape& shape)
{
    if (m_ContactShape == &shape)
        m_ContactShape = nullptr;
}

void PhysicsKitWheelShape::Substep(const std::vector<PhysicsKitWheelShape*>& wheels, float dt)
{
    // Every suspension is measured on the same state, so no wheel leans the
    // body for the next; the tyres then go one after the other, each on the
    // velocities the others left.
    for (PhysicsKitWheelShape* wheel : wheels)
        wheel->Suspend(dt);
    // Multiplying by dt turns the stored force back into the impulse Suspend computed. Wheels of
    // resting or non-moving actors are skipped, as their contact may be old or their body null.
    for (PhysicsKitWheelShape* wheel : wheels)
        if (wheel->m_Moving && wheel->m_ContactShape != nullptr)
            Push(MovingBody(wheel->getActor()), MovingBody(wheel->m_ContactShape->getActor()),
                 ToBullet(wheel->m_Contact.contactPoint),
                 ToBullet(wheel->m_Contact.contactNormal) * (wheel->m_Contact.contactForce * dt));
    for (PhysicsKitWheelShape* wheel : wheels)
        wheel->Drive(dt);
}

void PhysicsKitWheelShape::Suspend(float dt)
{
    PhysicsKitActor& actor = getActor();
    btRigidBody* body = MovingBody(actor);
    // A sleeping body ends the work here and keeps its last contact. An actor that does not move
    // still gets its ray and contact, but m_Moving stays false, so it neither pushes nor drives.
    m_Moving = body != nullptr && body->isActive();
    if (body != nullptr && !m_Moving)
        return;
    const float r = m_Wheel.radius;
    // One over the wheel's inertia, mass x radius^2. With inverse mass 1 and radius 0.5 it is 4,
    // so a motor torque of 10 over 0.02 s adds 0.8 rad/s.
    const float spinPerImpulse = m_Wheel.inverseWheelMass / (r * r);
    m_AxleSpeed += m_Wheel.motorTorque * dt * spinPerImpulse;
    m_BrakeLeft = m_Wheel.brakeTorque * dt * spinPerImpulse;
    // The brake can stop the axle but not reverse it. What it has left, in rad/s, is kept for
    // Drive to hold the wheel against the tyre: at 0.8 rad/s, a brake worth 2.4 stops the axle and
    // leaves 1.6.
    if (std::fabs(m_AxleSpeed) <= m_BrakeLeft)
    {
        m_BrakeLeft -= std::fabs(m_AxleSpeed);
        m_AxleSpeed = 0.0f;
    }
    else
    {
        m_AxleSpeed -= Sign(m_AxleSpeed) * m_BrakeLeft;
        m_BrakeLeft = 0.0f;
    }

    const btTransform pose = ToBullet(actor.getGlobalPose()) * ToBullet(getLocalPose());
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 up = basis.getColumn(1);
    const float rayLength = m_Wheel.suspensionTravel + r;
    WheelRayReport report(actor);
    PhysicsKitRay ray;
    ray.orig = FromBullet(pose.getOrigin());
    ray.dir = FromBullet(-up);
    PhysicsKitScene& scene = actor.getScene();
    // One bit for each of the 32 groups that the wheel's own group collides with, so the ray meets
    // what the shape itself would.
    uint32_t groups = 0;
    for (int group = 0; group < 32; ++group)
        if (scene.getGroupCollisionFlag(getGroup(), group))
            groups |= 1u << group;
    scene.raycastAllShapes(ray, report, kAllShapes, groups, rayLength, 0);
    if (report.found && !RefineBoxHit(pose.getOrigin(), -up, rayLength, report.best))
        report.found = false;
    m_ContactShape = report.found ? report.best.shape : nullptr;
    // Cleared on each cast, so the slips read 0 unless Drive fills them in.
    m_Contact = PhysicsKitWheelContactData();
    if (!report.found)
    {
        m_Contact.contactPosition = m_Wheel.suspensionTravel;
        return;
    }

    const btVector3 point = ToBullet(report.best.worldImpact);
    const btVector3 normal = ToBullet(report.best.worldNormal);
    btRigidBody* ground = MovingBody(m_ContactShape->getActor());

    // Suspension: compression from full extension, zero force at the
    // target; the damper's impulse at most stops the compression. Along the
    // ground's normal: along the wheel's axis a tilted body would push
    // itself sideways on free wheels.
    const float compression = rayLength - report.best.distance;
    const PhysicsKitSpring& spring = m_Wheel.suspension;
    const float denominator = Denominator(body, point, normal) + Denominator(ground, point, normal);
    // The improved spring solver keeps the spring within what the substep
    // holds for the mass at the contact, as Bullet's limited springs do.
    float stiffness = spring.spring;
    // At this limit one substep's spring impulse changes the contact speed by a quarter of the
    // compression per dt, so a stiff spring cannot overshoot. For 1000 kg at the contact and dt
    // 0.02 the limit is 625000 N/m. A denominator of 0 means neither side can move, and the
    // division is skipped.
    if (denominator > 0.0f && getActor().getScene().getSDK().getParameter(kParamImprovedSpringSolver) != 0.0f)
        stiffness = std::min(stiffness, 0.25f / (dt * dt * denominator));
    float impulse = stiffness * (compression - spring.targetValue * m_Wheel.suspensionTravel) * dt;
    const float compressionSpeed = -(PointVelocity(body, point) - PointVelocity(ground, point)).dot(normal);
    if (denominator > 0.0f)
    {
        const float damping = spring.damper * compressionSpeed * dt;
        // Speed over denominator is the impulse that brings the contact speed to zero, so strong
        // damping cannot turn the motion round. While the suspension extends, the term is negative
        // and weakens the push.
        impulse += Sign(damping) * std::min(std::fabs(damping), std::fabs(compressionSpeed) / denominator);
    }

    const float steer = m_Wheel.steerAngle;
    // At steer angle 0 forward is the wheel's z and sideways its x; a quarter turn makes them x
    // and -z. Both are then laid into the contact plane, so the tyre forces have no part along the
    // normal.
    const btVector3 forward0 = basis * btVector3(std::sin(steer), 0, std::cos(steer));
    const btVector3 sideways0 = basis * btVector3(std::cos(steer), 0, -std::sin(steer));
    btVector3 forward = forward0 - normal * normal.dot(forward0);
    btVector3 sideways = sideways0 - normal * normal.dot(sideways0);
    if (forward.length2() > 1e-8f && sideways.length2() > 1e-8f)
    {
        forward.normalize();
        // Two perpendicular axes projected onto a slope need not stay perpendicular, so sideways
        // loses its part along forward; otherwise the two tyre impulses would disturb each other.
        sideways = (sideways - forward * forward.dot(sideways)).normalized();
    }
    else
        forward = sideways = btVector3(0, 0, 0);
    m_Contact.contactPoint = FromBullet(point);
    m_Contact.contactNormal = FromBullet(normal);
    m_Contact.longitudalDirection = FromBullet(forward);
    m_Contact.lateralDirection = FromBullet(sideways);
    // Clamped at 0, since the suspension must not pull the body to the ground. The position below
    // runs from 0 at full compression to the travel at full extension, matching the value set
    // without a contact.
    m_Contact.contactForce = std::max(0.0f, impulse) / dt;
    m_Contact.contactPosition = report.best.distance - r;
}

void PhysicsKitWheelShape::Drive(float dt)
{
    if (!m_Moving || m_ContactShape == nullptr)
        return;
    const btVector3 forward = ToBullet(m_Contact.longitudalDirection);
    const btVector3 sideways = ToBullet(m_Contact.lateralDirection);
    if (forward.length2() == 0.0f)
        return;
    btRigidBody* body = MovingBody(getActor());
    btRigidBody* ground = MovingBody(m_ContactShape->getActor());
    const btVector3 point = ToBullet(m_Contact.contactPoint);
    // Evaluated anew on each call, because every Push changes the velocities: the sideways part
    // below must see what the forward impulse left.
    auto relativeVelocity = [&]() { return PointVelocity(body, point) - PointVelocity(ground, point); };
    const float r = m_Wheel.radius;
    const float spinPerImpulse = m_Wheel.inverseWheelMass / (r * r);

    // Along the ground: the slip is the wheel's surface speed over the
    // ground's. A wheel the brake can hold stays locked and only the body
    // takes the tyre's impulse.
    const float forwardDenominator = Denominator(body, point, forward) + Denominator(ground, point, forward);
    // Positive when the wheel's surface outruns the ground, which pushes the body forward: 20
    // rad/s at radius 0.5 is 10 m/s, so over 8 m/s of travel the slip is 2.
    const float slip = m_AxleSpeed * r - relativeVelocity().dot(forward);
    m_Contact.longitudalSlip = slip;
    const float maxImpulse = m_Wheel.longitudalTireForceFunction.Evaluate(slip) * dt;
    bool locked = false;
    // Applies to a wheel that Suspend stopped with brake to spare. The tyre impulse that would
    // stop the body is tried first, and its turning effect on the axle, in rad/s, is compared with
    // the brake left. If the brake is too weak, the wheel is treated as rolling below.
    if (m_AxleSpeed == 0.0f && m_BrakeLeft > 0.0f && forwardDenominator > 0.0f)
    {
        const float held = Sign(slip) * std::min(maxImpulse, std::fabs(slip) / forwardDenominator);
        if (std::fabs(held) * r * spinPerImpulse <= m_BrakeLeft)
        {
            Push(body, ground, point, forward * held);
            locked = true;
        }
    }
    if (!locked)
    {
        // The impulse also changes the wheel's surface speed, by its size times the inverse wheel
        // mass, so both sides share in closing the slip. For a slip of 2, a body term of 0.001 and
        // inverse mass 1, at most 2 / 1.001 is applied, which ends the slip without reversing it.
        // The inverse mass is above 0, so this divisor needs no test.
        const float denominator = forwardDenominator + m_Wheel.inverseWheelMass;
        const float tyre = Sign(slip) * std::min(maxImpulse, std::fabs(slip) / denominator);
        Push(body, ground, point, forward * tyre);
        m_AxleSpeed -= tyre * r * spinPerImpulse;
        // A brake that could not hold the wheel still works against the spin the tyre gave it,
        // again stopping at zero.
        if (std::fabs(m_AxleSpeed) <= m_BrakeLeft)
            m_AxleSpeed = 0.0f;
        else
            m_AxleSpeed -= Sign(m_AxleSpeed) * m_BrakeLeft;
    }

    // Sideways: the tyre at most stops the sliding.
    const float sideDenominator = Denominator(body, point, sideways) + Denominator(ground, point, sideways);
    const float lateralSlip = relativeVelocity().dot(sideways);
    m_Contact.lateralSlip = lateralSlip;
    if (sideDenominator > 0.0f)
    {
        const float maxSide = m_Wheel.lateralTireForceFunction.Evaluate(lateralSlip) * dt;
        // Directed against the sliding and limited by the tyre curve. The stored lateralSlip is
        // the speed before this impulse.
        const float side = -Sign(lateralSlip) * std::min(maxSide, std::fabs(lateralSlip) / sideDenominator);
        Push(body, ground, point, sideways * side);
    }
}
