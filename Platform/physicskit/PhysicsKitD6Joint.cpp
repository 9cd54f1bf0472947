// The D6 joint: locked, limited or free per motion on Bullet's 6-DoF spring
// constraint, or its cone-twist constraint (for the twist) when linear
// motion is locked and both swings are limited; the kit's own round limits
// (PhysicsKitD6Limits.h), capped drives, angular drives and projection.
#include "Platform/physicskit/PhysicsKitJoint.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitBullet.h"
#include "Platform/physicskit/PhysicsKitD6Limits.h"

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// The share of a stop's error Bullet is asked to correct in one step: 0.1 past the stop leaves
// about 0.02.
const float kHardStopERP = 0.8f;
// Beyond any twist Bullet measures: the twist is free.
const float kFreeTwistSpan = 6.2831853f;
// The widest swing Bullet measures: the cone-twist constraint leaves the
// swing to the kit's elliptical limit.
const float kFreeSwingSpan = 3.14159265f;

bool AllLocked(const int* motions, int count)
{
    return std::all_of(motions, motions + count, [](int m) { return m == kD6MotionLocked; });
}

// Two limited swings make an elliptical cone.
bool HasEllipticalSwing(const PhysicsKitD6JointDesc& d)
{
    return d.swing1Motion == kD6MotionLimited && d.swing2Motion == kD6MotionLimited;
}

// Two or three limited linear axes make a sphere (one is a segment, the
// 6-DoF constraint's own limit).
bool HasSphericalReach(const PhysicsKitD6JointDesc& d)
{
    return (d.xMotion == kD6MotionLimited) + (d.yMotion == kD6MotionLimited) + (d.zMotion == kD6MotionLimited) >= 2;
}

// The cone's bias for a soft stop, as an implicit spring and damper over
// one substep dt: dt k / (dt k + c). Bullet's stop CFM is not used: its
// solver rows take it without the effective mass, and at the CFM a spring
// of ordinary stiffness asks for (above 1 / mass) they do not converge.
float SoftStopERP(const PhysicsKitJointLimitSoft& limit, float dt)
{
    // With dt 0.01, spring 100 and damping 1 the bias is 1 / (1 + 1) = 0.5; without damping it is
    // 1, the whole error in one step. A spring of 0 means a hard stop and takes the fixed bias,
    // which also keeps the division away from a zero denominator.
    const float denominator = dt * limit.spring + limit.damping;
    if (limit.spring <= 0.0f || denominator <= 0.0f)
        return kHardStopERP;
    return dt * limit.spring / denominator;
}

// Both errors are target minus current, so a positive result pushes toward the target. The type is
// a set of bits: a drive may have the spring part, the damper part, both or neither.
float DriveForce(const PhysicsKitJointDrive& drive, float error, float velocityError)
{
    float force = 0.0f;
    if (drive.driveType & kD6DrivePosition)
        force += drive.spring * error;
    if (drive.driveType & kD6DriveVelocity)
        force += drive.damping * velocityError;
    return force;
}

// v's length capped at limit.
btVector3 Capped(const btVector3& v, float limit)
{
    // Scaling the whole vector keeps its direction, which clamping each component would not: (3,
    // 4, 0) capped at 1 becomes (0.6, 0.8, 0).
    const float length = v.length();
    return length > limit && length > 0.0f ? v * (limit / length) : v;
}

bool IsUncapped(const PhysicsKitJointDrive& drive)
{
    // FLT_MAX stands for no limit. DriveLinear uses this to choose between an implicit spring row
    // and a clamped force.
    return drive.forceLimit >= FLT_MAX;
}

// The rotation that turns `from` into `to`, as angle times axis (the short
// way round).
btVector3 RotationVector(const btQuaternion& from, const btQuaternion& to)
{
    // A quaternion and its negative are the same rotation, so making w positive picks the turn of
    // at most half a circle: 270 degrees one way becomes 90 the other. The angle is then 2
    // atan2(s, w), with s and w both 0.7071 giving 1.5708. Below the small threshold the axis is
    // undefined and the division by s would fail, so no turn is reported.
    btQuaternion e = to * from.inverse();
    if (e.w() < 0.0f)
        e = -e;
    const btVector3 v(e.x(), e.y(), e.z());
    const float s = v.length();
    if (s < 1e-7f)
        return btVector3(0, 0, 0);
    return v * (2.0f * std::atan2(s, e.w()) / s);
}
} // namespace

PhysicsKitD6Joint::PhysicsKitD6Joint(PhysicsKitScene& scene, const PhysicsKitD6JointDesc& desc)
    : PhysicsKitJoint(scene, new PhysicsKitD6JointDesc(desc)), m_ConeTwist(false), m_SpringRowTaken{}
{
    Build();
}

void PhysicsKitD6Joint::saveToDesc(PhysicsKitJointDesc& base) const
{
    // The type test is what makes the downcast valid; a description of another type is left as it
    // was.
    if (base.type != getType())
        return;
    PhysicsKitD6JointDesc& desc = static_cast<PhysicsKitD6JointDesc&>(base);
    desc = Desc();
    // Comes after the assignment of the whole description, which would overwrite anything SaveBase
    // had put there.
    SaveBase(desc);
}

bool PhysicsKitD6Joint::loadFromDesc(const PhysicsKitJointDesc& base)
{
    // Must come before the cast and the assignment: a refused description leaves the joint's own
    // settings as they were.
    if (!MayLoad(base))
        return false;
    Desc() = static_cast<const PhysicsKitD6JointDesc&>(base);
    return Reload();
}

void PhysicsKitD6Joint::setDrivePosition(const PhysicsKitVec3& position)
{
    // Storing is enough: DriveLinear reads the target from the description at each Drive. It is
    // the wanted place of actor 0's joint point in actor 1's joint frame.
    Desc().drivePosition = position;
}

void PhysicsKitD6Joint::setDriveOrientation(const PhysicsKitQuat& orientation)
{
    // Need not be of unit length, since DriveAngular normalises it on use; a zero quaternion has
    // no direction to normalise and must not be passed.
    Desc().driveOrientation = orientation;
}

void PhysicsKitD6Joint::setDriveLinearVelocity(const PhysicsKitVec3& velocity)
{
    // The wanted velocity of actor 0 relative to actor 1, along the axes of actor 1's joint frame.
    Desc().driveLinearVelocity = velocity;
}

void PhysicsKitD6Joint::setDriveAngularVelocity(const PhysicsKitVec3& velocity)
{
    Desc().driveAngularVelocity = velocity;
}

btTransform PhysicsKitD6Joint::ConeFrame0() const
{
    const PhysicsKitJointLimitSoftPair& twist = Desc().twistLimit;
    // For a twist from -0.2 to 0.6 the middle is 0.2. The cone-twist constraint takes one
    // symmetric span, so MakeConstraint gives it 0.4 about this shifted zero, which covers the
    // same range.
    const float middle = Desc().twistMotion == kD6MotionLimited ? 0.5f * (twist.low.value + twist.high.value) : 0.0f;
    // Bullet holds actor 0's frame to actor 1's: turning it back by the
    // middle puts the middle of the range at Bullet's zero twist.
    return BulletFrame(0) * btTransform(btQuaternion(btVector3(1, 0, 0), -middle));
}

// Picks one of three Bullet constraints by the six motions: fixed when all are locked, cone-twist
// for a locked point with an elliptical swing, and the 6-DoF one otherwise. Actor 1's frame goes
// in first in each case, so Bullet measures actor 0 relative to actor 1.
btTypedConstraint* PhysicsKitD6Joint::MakeConstraint()
{
    const PhysicsKitD6JointDesc& d = Desc();
    btRigidBody& a = BulletBody(BulletSide(0));
    btRigidBody& b = BulletBody(BulletSide(1));
    const int motions[6] = {d.xMotion, d.yMotion, d.zMotion, d.twistMotion, d.swing1Motion, d.swing2Motion};
    // SetBulletFrames and SetLimitRows choose their casts by this flag, so it has to match the
    // constraint returned here.
    m_ConeTwist = false;
    if (AllLocked(motions, 6))
        return new btFixedConstraint(a, b, BulletFrame(1), BulletFrame(0));
    if (AllLocked(motions, 3) && HasEllipticalSwing(d))
    {
        m_ConeTwist = true;
        btConeTwistConstraint* c = new btConeTwistConstraint(a, b, BulletFrame(1), ConeFrame0());
        float twistSpan = kFreeTwistSpan;
        if (d.twistMotion == kD6MotionLocked)
            twistSpan = 0.0f;
        else if (d.twistMotion == kD6MotionLimited)
            twistSpan = 0.5f * (d.twistLimit.high.value - d.twistLimit.low.value);
        c->setLimit(kFreeSwingSpan, kFreeSwingSpan, twistSpan, 1.0f, kHardStopERP, 1.0f);
        return c;
    }
    btGeneric6DofSpring2Constraint* c = new btGeneric6DofSpring2Constraint(a, b, BulletFrame(1), BulletFrame(0));
    const float reach = d.linearLimit.value;
    // Bullet's axis order is three linear axes, then twist, then the two swings. Linear and swing
    // ranges are symmetric about zero; the twist has its own two ends.
    const float lows[6] = {-reach, -reach, -reach, d.twistLimit.low.value, -d.swing1Limit.value, -d.swing2Limit.value};
    const float highs[6] = {reach, reach, reach, d.twistLimit.high.value, d.swing1Limit.value, d.swing2Limit.value};
    for (int axis = 0; axis < 6; ++axis)
    {
        // Equal ends lock an axis, and a low end above the high one frees it. Axes under a round
        // limit are opened here because the separate limit constraint holds them; a box limit as
        // well would cut the sphere or cone.
        if (motions[axis] == kD6MotionLocked)
            c->setLimit(axis, 0.0f, 0.0f);
        else if (motions[axis] == kD6MotionFree || IsRoundLimited(axis))
            c->setLimit(axis, 1.0f, -1.0f);
        // Bullet's angles turn the other way (as the revolute joint's).
        else if (axis >= 3)
            c->setLimit(axis, -highs[axis], -lows[axis]);
        else
            c->setLimit(axis, lows[axis], highs[axis]);
    }
    return c;
}

// Tells MakeConstraint and SetLimitRows which limited axes to leave to a shared sphere or cone.
// The twist, axis 3, answers false in every case, as neither shape covers it.
bool PhysicsKitD6Joint::IsRoundLimited(int axis) const
{
    const PhysicsKitD6JointDesc& d = Desc();
    const int motions[6] = {d.xMotion, d.yMotion, d.zMotion, d.twistMotion, d.swing1Motion, d.swing2Motion};
    if (motions[axis] != kD6MotionLimited)
        return false;
    if (axis < 3)
        return HasSphericalReach(d);
    return axis > 3 && HasEllipticalSwing(d);
}

// Null when the joint has neither round limit. One object can carry both, each with its own
// switch; the sizes and biases are filled in by SetLimitRows, which runs at each Drive before the
// solver needs them.
btTypedConstraint* PhysicsKitD6Joint::MakeLimitConstraint()
{
    const PhysicsKitD6JointDesc& d = Desc();
    if (!HasEllipticalSwing(d) && !HasSphericalReach(d))
        return nullptr;
    PhysicsKitD6Limits* limits =
        new PhysicsKitD6Limits(BulletBody(BulletSide(0)), BulletBody(BulletSide(1)), BulletFrame(1), BulletFrame(0));
    limits->swing.enabled = HasEllipticalSwing(d);
    limits->reach.enabled = HasSphericalReach(d);
    return limits;
}

void PhysicsKitD6Joint::SetBulletFrames()
{
    // Both constraints describe the same joint and have to be given the same frames, or they would
    // pull toward different places.
    if (GetLimitConstraint() != nullptr)
        static_cast<PhysicsKitD6Limits*>(GetLimitConstraint())->setFrames(BulletFrame(1), BulletFrame(0));
    btTypedConstraint* constraint = GetConstraint();
    // The cone-twist constraint needs the frame turned by the middle of the twist, or its
    // symmetric span would cover the wrong range. The other cast also holds for a fully locked
    // joint, because Bullet's fixed constraint derives from the 6-DoF spring one.
    if (m_ConeTwist)
        static_cast<btConeTwistConstraint*>(constraint)->setFrames(BulletFrame(1), ConeFrame0());
    else
        static_cast<btGeneric6DofSpring2Constraint*>(constraint)->setFrames(BulletFrame(1), BulletFrame(0));
}

// Copies the description's limits into the constraints for this substep, since soft stops depend
// on dt and on where the bodies are now. It has to run before DriveLinear, which reads
// m_SpringRowTaken to learn which spring rows a soft limit is using.
void PhysicsKitD6Joint::SetLimitRows(float dt)
{
    const PhysicsKitD6JointDesc& d = Desc();
    btTypedConstraint* constraint = GetConstraint();
    for (bool& taken : m_SpringRowTaken)
        taken = false;
    if (PhysicsKitD6Limits* limits = static_cast<PhysicsKitD6Limits*>(GetLimitConstraint()))
    {
        limits->substep = dt;
        // One bias for the cone: the softer swing's.
        const PhysicsKitJointLimitSoft& softer =
            d.swing1Limit.spring >= d.swing2Limit.spring ? d.swing1Limit : d.swing2Limit;
        limits->swing.swing1 = d.swing1Limit.value;
        limits->swing.swing2 = d.swing2Limit.value;
        limits->swing.restitution1 = d.swing1Limit.restitution;
        limits->swing.restitution2 = d.swing2Limit.restitution;
        limits->swing.erp = SoftStopERP(softer, dt);
        limits->reach.axes[0] = d.xMotion == kD6MotionLimited;
        limits->reach.axes[1] = d.yMotion == kD6MotionLimited;
        limits->reach.axes[2] = d.zMotion == kD6MotionLimited;
        limits->reach.radius = d.linearLimit.value;
        limits->reach.restitution = d.linearLimit.restitution;
        limits->reach.erp = kHardStopERP;
        // A soft sphere is the kit's spring beyond it (SoftReach), not a stop.
        limits->reach.enabled = HasSphericalReach(d) && d.linearLimit.spring <= 0.0f;
    }
    if (m_ConeTwist)
    {
        // The cone-twist constraint holds the twist only, by its softer stop.
        btConeTwistConstraint& c = *static_cast<btConeTwistConstraint*>(constraint);
        const PhysicsKitJointLimitSoft& twist =
            d.twistLimit.low.spring >= d.twistLimit.high.spring ? d.twistLimit.low : d.twistLimit.high;
        const float bias = d.twistMotion == kD6MotionLimited ? SoftStopERP(twist, dt) : kHardStopERP;
        // Passes the span MakeConstraint worked out back in unchanged; setLimit takes all values
        // at once, and the bias is the one that varies with dt.
        c.setLimit(kFreeSwingSpan, kFreeSwingSpan, c.getTwistSpan(), 1.0f, bias, 1.0f);
        return;
    }
    // A hard stop is Bullet's limit with its bounce; a soft one (spring > 0)
    // is the axis's implicit spring row pulling back to the limit from
    // beyond it. Bullet's angles are the negated ones.
    btGeneric6DofSpring2Constraint& c = *static_cast<btGeneric6DofSpring2Constraint*>(constraint);
    // Refreshes the angles and offsets Bullet caches from the bodies' present transforms; without
    // it the tests below would compare the limits with an older pose.
    c.calculateTransforms();
    const float reach = d.linearLimit.value;
    const int motions[6] = {d.xMotion, d.yMotion, d.zMotion, d.twistMotion, d.swing1Motion, d.swing2Motion};
    for (int axis = 0; axis < 6; ++axis)
    {
        // Locked and free axes keep what MakeConstraint set, and round-limited ones belong to the
        // limit constraint.
        if (motions[axis] != kD6MotionLimited || IsRoundLimited(axis))
            continue;
        const bool angular = axis >= 3;
        const float value = angular ? -c.getAngle(axis - 3) : c.getRelativePivotPosition(axis);
        float low = -reach, high = reach;
        const PhysicsKitJointLimitSoft* limit = &d.linearLimit;
        if (axis == 3)
        {
            low = d.twistLimit.low.value;
            high = d.twistLimit.high.value;
            // Each stop by its own settings: the nearer one's.
            limit = std::fabs(value - low) < std::fabs(value - high) ? &d.twistLimit.low : &d.twistLimit.high;
        }
        else if (angular)
        {
            limit = axis == 4 ? &d.swing1Limit : &d.swing2Limit;
            low = -limit->value;
            high = limit->value;
        }
        const float sign = angular ? -1.0f : 1.0f;
        // The range is written again each time because the two twist stops may differ, and the
        // soft branch below leaves the axis open.
        if (limit->spring <= 0.0f)
        {
            if (angular)
                c.setLimit(axis, -high, -low);
            else
                c.setLimit(axis, low, high);
            if (angular)
                c.getRotationalLimitMotor(axis - 3)->m_bounce = limit->restitution;
            else
                c.getTranslationalLimitMotor()->m_bounce[axis] = limit->restitution;
            continue;
        }
        // Opens Bullet's own stop, so that it does not act rigidly at the place where the spring
        // should give.
        c.setLimit(axis, 1.0f, -1.0f);
        const bool beyond = value > high || value < low;
        c.enableSpring(axis, beyond);
        if (!beyond)
            continue;
        // Claims the row for the limit. DriveLinear then leaves its settings alone and applies any
        // drive on that axis as a force.
        m_SpringRowTaken[axis] = true;
        c.setStiffness(axis, limit->spring, StableSprings());
        c.setDamping(axis, limit->damping, StableSprings());
        // The spring rests at the limit passed, not at zero, so it pulls back no further than the
        // edge. A swing at 0.6 with limit 0.5 gives -0.5 in Bullet's turned sense.
        c.setEquilibriumPoint(axis, sign * (value > high ? high : low));
    }
}

void PhysicsKitD6Joint::DriveLinear(float dt, bool& active)
{
    const PhysicsKitD6JointDesc& d = Desc();
    const PhysicsKitJointDrive* drives[3] = {&d.xDrive, &d.yDrive, &d.zDrive};
    const int motions[3] = {d.xMotion, d.yMotion, d.zMotion};
    const float target[3] = {d.drivePosition.x, d.drivePosition.y, d.drivePosition.z};
    const float targetVelocity[3] = {d.driveLinearVelocity.x, d.driveLinearVelocity.y, d.driveLinearVelocity.z};
    // Locked linear motion has nothing to drive.
    if (AllLocked(motions, 3))
        return;
    // The cast holds because the cone-twist constraint is built just when all linear motion is
    // locked, and that case has returned above.
    btGeneric6DofSpring2Constraint* rows = static_cast<btGeneric6DofSpring2Constraint*>(GetConstraint());

    btRigidBody& body0 = BulletBody(0);
    btRigidBody& body1 = BulletBody(1);
    const btTransform frame0 = WorldFrame(0);
    const btTransform frame1 = WorldFrame(1);
    const btMatrix3x3& basis = frame1.getBasis();
    // Both lever arms reach to this one point, so the equal and opposite impulses below share a
    // line of action and add no net spin to the pair.
    const btVector3 point = frame0.getOrigin();
    const btVector3 offset = basis.transpose() * (point - frame1.getOrigin());
    const btVector3 r0 = point - body0.getCenterOfMassPosition();
    const btVector3 r1 = point - body1.getCenterOfMassPosition();
    const btVector3 velocity =
        basis.transpose() * (body0.getVelocityInLocalPoint(r0) - body1.getVelocityInLocalPoint(r1));

    btVector3 force(0, 0, 0);
    for (int axis = 0; axis < 3; ++axis)
    {
        const PhysicsKitJointDrive& drive = *drives[axis];
        const bool driven = drive.driveType != 0 && motions[axis] != kD6MotionLocked;
        const bool rowFree = rows != nullptr && !m_SpringRowTaken[axis];
        // Starts from a spring switched off, so an axis with no drive keeps none from an earlier
        // substep. A row held by a soft limit is left as it is.
        if (rowFree)
            rows->enableSpring(axis, false);
        if (!driven)
            continue;
        active = true;
        // The row is solved implicitly and so bears stiff springs better than a force, but no
        // force cap is set on it here; a drive with a cap therefore goes through the clamped force
        // further down.
        if (rowFree && IsUncapped(drive))
        {
            // An implicit spring row; the target velocity's constant part
            // of the damper term comes as a force.
            const bool position = (drive.driveType & kD6DrivePosition) != 0;
            const bool damped = (drive.driveType & kD6DriveVelocity) != 0;
            rows->enableSpring(axis, true);
            rows->setStiffness(axis, position ? drive.spring : 0.0f, StableSprings());
            rows->setDamping(axis, damped ? drive.damping : 0.0f, StableSprings());
            // Without a position drive the stiffness is 0, and resting the row at the present
            // offset leaves no error either.
            rows->setEquilibriumPoint(axis, position ? target[axis] : offset[axis]);
            // The row damps toward zero velocity, while the drive wants c (target - v). That
            // splits into -c v, done by the row, and c target, added here: damping 10 and target 2
            // give 20.
            force[axis] = damped ? drive.damping * targetVelocity[axis] : 0.0f;
            continue;
        }
        const float f = DriveForce(drive, target[axis] - offset[axis], targetVelocity[axis] - velocity[axis]);
        // Each axis has its own cap: spring 100 and error 0.5 ask for 50, and a limit of 20 lets
        // 20 through.
        force[axis] = std::max(-drive.forceLimit, std::min(drive.forceLimit, f));
    }
    if (force.isZero())
        return;
    const btVector3 impulse = basis * force * dt;
    body0.applyImpulse(impulse, r0);
    body1.applyImpulse(-impulse, r1);
}

// Applies the angular drives as torques: either one slerp drive on all three axes, or a twist
// drive about x and a swing drive about y and z. All errors are taken in actor 1's joint frame and
// turned to world axes at the end.
void PhysicsKitD6Joint::DriveAngular(float dt, bool& active)
{
    const PhysicsKitD6JointDesc& d = Desc();
    const bool slerp = (d.flags & kD6SlerpDrive) != 0;
    const int motions[3] = {d.twistMotion, d.swing1Motion, d.swing2Motion};
    const bool twist = d.twistDrive.driveType != 0 && motions[0] != kD6MotionLocked;
    const bool swing = d.swingDrive.driveType != 0 && (motions[1] != kD6MotionLocked || motions[2] != kD6MotionLocked);
    // With the slerp flag set the twist and swing drives are not consulted, even if the slerp
    // drive itself has no type.
    if (slerp ? d.slerpDrive.driveType == 0 : !twist && !swing)
        return;
    active = true;
    btRigidBody& body0 = BulletBody(0);
    btRigidBody& body1 = BulletBody(1);
    const btTransform frame0 = WorldFrame(0);
    const btTransform frame1 = WorldFrame(1);
    const btMatrix3x3& basis = frame1.getBasis();
    // Actor 0's frame in actor 1's and the turn to the target, in actor 1's
    // frame.
    const btQuaternion relative = (frame1.inverse() * frame0).getRotation();
    const PhysicsKitQuat& q = d.driveOrientation;
    const btVector3 error = RotationVector(relative, btQuaternion(q.x, q.y, q.z, q.w).normalized());
    const btVector3 spin = basis.transpose() * (body0.getAngularVelocity() - body1.getAngularVelocity());
    const btVector3 velocityError = ToBullet(d.driveAngularVelocity) - spin;

    btVector3 torque(0, 0, 0);
    if (slerp)
    {
        for (int axis = 0; axis < 3; ++axis)
            torque[axis] = DriveForce(d.slerpDrive, error[axis], velocityError[axis]);
        torque = Capped(torque, d.slerpDrive.forceLimit);
    }
    else
    {
        if (twist)
            torque.setX(std::max(-d.twistDrive.forceLimit,
                                 std::min(d.twistDrive.forceLimit,
                                          DriveForce(d.twistDrive, error.x(), velocityError.x()))));
        if (swing)
        {
            btVector3 swingTorque(0, DriveForce(d.swingDrive, error.y(), velocityError.y()),
                                  DriveForce(d.swingDrive, error.z(), velocityError.z()));
            // The two swing axes share one cap by length: (6, 8) with a limit of 5 becomes (3, 4).
            swingTorque = Capped(swingTorque, d.swingDrive.forceLimit);
            torque.setY(motions[1] != kD6MotionLocked ? swingTorque.y() : 0.0f);
            torque.setZ(motions[2] != kD6MotionLocked ? swingTorque.z() : 0.0f);
        }
    }
    const btVector3 impulse = basis * torque * dt;
    body0.applyTorqueImpulse(impulse);
    body1.applyTorqueImpulse(-impulse);
}

// Does the work of the spherical limit when its spring is above 0; SetLimitRows switches the
// constraint's own sphere off under that same condition, so the two do not act together.
void PhysicsKitD6Joint::SoftReach(float dt)
{
    const PhysicsKitD6JointDesc& d = Desc();
    const PhysicsKitJointLimitSoft& limit = d.linearLimit;
    if (!HasSphericalReach(d) || limit.spring <= 0.0f)
        return;
    const btTransform frame0 = WorldFrame(0);
    const btTransform frame1 = WorldFrame(1);
    const int motions[3] = {d.xMotion, d.yMotion, d.zMotion};
    btVector3 offset = frame1.getBasis().transpose() * (frame0.getOrigin() - frame1.getOrigin());
    // Distance counts along limited axes alone, so with two of them the reach is a circle around
    // the third axis rather than a sphere.
    for (int axis = 0; axis < 3; ++axis)
        if (motions[axis] != kD6MotionLimited)
            offset[axis] = 0.0f;
    const float distance = offset.length();
    // The second test matters for a limit of 0, where a tiny offset would give no usable direction
    // to divide out.
    if (distance <= limit.value || distance < 1e-6f)
        return;
    btRigidBody& body0 = BulletBody(0);
    btRigidBody& body1 = BulletBody(1);
    const btVector3 direction = frame1.getBasis() * (offset / distance);
    const btVector3 r0 = frame0.getOrigin() - body0.getCenterOfMassPosition();
    const btVector3 r1 = frame1.getOrigin() - body1.getCenterOfMassPosition();
    const float outward = direction.dot(body0.getVelocityInLocalPoint(r0) - body1.getVelocityInLocalPoint(r1));
    // The floor at 0 keeps the limit from pushing outward. With spring 100, 0.2 beyond, damping 10
    // and 3 m/s inward, 20 - 30 becomes 0.
    const float force = std::max(0.0f, limit.spring * (distance - limit.value) + limit.damping * outward);
    const btVector3 impulse = direction * (force * dt);
    body0.applyImpulse(-impulse, r0);
    body1.applyImpulse(impulse, r1);
}

// Run with the substep's length, before the solver. Limits come first as they decide which rows
// the drives may use; impulses from the soft reach and the drives then add to the bodies'
// velocities.
void PhysicsKitD6Joint::Drive(float dt)
{
    const PhysicsKitD6JointDesc& d = Desc();
    const int motions[6] = {d.xMotion, d.yMotion, d.zMotion, d.twistMotion, d.swing1Motion, d.swing2Motion};
    // A fixed constraint has nothing to drive.
    if (GetConstraint() == nullptr || dt <= 0.0f || AllLocked(motions, 6))
        return;
    SetLimitRows(dt);
    SoftReach(dt);
    bool active = false;
    DriveLinear(dt, active);
    DriveAngular(dt, active);
    // A drive has to wake its actors, or a new target would not move a pair at rest. Limits alone
    // do not set active, so a joint without drives lets them sleep.
    if (active)
        for (PhysicsKitActor* actor : m_Desc->actor)
            if (actor != nullptr && actor->isSleeping())
                actor->wakeUp();
}

// Corrects drift by placing one body directly, turning first and shifting second. Both steps edit
// a copy of its transform, which is written back once at the end; velocities are not touched.
void PhysicsKitD6Joint::Project()
{
    const PhysicsKitD6JointDesc& d = Desc();
    if (d.projectionMode != kJointProjectionPointMinDist || GetConstraint() == nullptr)
        return;
    // The moving actor goes back onto the joint: actor 0, or actor 1 when
    // actor 0 does not move.
    const int moved = m_Desc->actor[0] != nullptr && m_Desc->actor[0]->IsMoving() ? 0 : 1;
    if (m_Desc->actor[moved] == nullptr || !m_Desc->actor[moved]->IsMoving())
        return;
    const int other = 1 - moved;
    btRigidBody& body = BulletBody(moved);
    btTransform world = body.getWorldTransform();
    const btTransform local = BulletFrame(moved);
    const int angular[3] = {d.twistMotion, d.swing1Motion, d.swing2Motion};
    const btTransform target = WorldFrame(other);
    // Rotation is corrected just when all three angular motions are locked, since otherwise some
    // turn between the frames is allowed.
    if (AllLocked(angular, 3))
    {
        const btQuaternion frameRotation = (world * local).getRotation();
        const float angle = RotationVector(frameRotation, target.getRotation()).length();
        if (angle > d.projectionAngle)
        {
            // Turned about the joint point.
            const btVector3 pivot = (world * local).getOrigin();
            const btTransform fixedFrame(target.getRotation(), pivot);
            // Solves world * local = fixedFrame for the body: its joint frame gets the target's
            // rotation while the joint point stays put, so the gap measured next is not changed by
            // the turn.
            world = fixedFrame * local.inverse();
        }
    }
    const int linear[3] = {d.xMotion, d.yMotion, d.zMotion};
    const btMatrix3x3& basis = target.getBasis();
    btVector3 gap = basis.transpose() * ((world * local).getOrigin() - target.getOrigin());
    // A gap along a free or limited axis is permitted movement and must not be pulled shut.
    for (int axis = 0; axis < 3; ++axis)
        if (linear[axis] != kD6MotionLocked)
            gap[axis] = 0.0f;
    // Past the tolerance the whole gap is closed, not just the excess: with 0.1 allowed, a gap of
    // 0.3 moves the body by 0.3.
    if (gap.length() > d.projectionDistance)
        world.setOrigin(world.getOrigin() - basis * gap);
    if (world == body.getWorldTransform())
        return;
    body.setWorldTransform(world);
    // Bullet derives the poses it hands to motion states from this second transform, so leaving it
    // behind would show the body at its old place.
    body.setInterpolationWorldTransform(world);
}
