/*
 * Fills joint descriptions with their defaults and decides whether a filled-in one is usable. Each
 * constructor hands its type to the shared base, which sets the actors, the axes and the breaking
 * limits; each IsValid override joins the base check with tests of its own fields. The checks only
 * read the description and answer false without saying which field failed. NaN is refused
 * throughout, by isfinite or by comparisons written so that NaN fails them.
 */
#include "Platform/physicskit/PhysicsKitJointDescriptions.h"

#include "Platform/physicskit/PhysicsKitActor.h"

#include <cfloat>
#include <cmath>

namespace
{
bool IsFinite(const PhysicsKitVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float Dot(const PhysicsKitVec3& a, const PhysicsKitVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

bool IsUnit(const PhysicsKitVec3& v)
{
    return IsFinite(v) && std::fabs(Dot(v, v) - 1.0f) < 1e-3f;
}

bool IsFiniteLimit(const PhysicsKitJointLimit& limit)
{
    return std::isfinite(limit.value) && std::isfinite(limit.restitution) && std::isfinite(limit.hardness) &&
           limit.restitution >= 0.0f && limit.restitution <= 1.0f;
}

bool IsValidSpring(const PhysicsKitSpring& spring)
{
    return std::isfinite(spring.spring) && std::isfinite(spring.damper) && std::isfinite(spring.targetValue) &&
           spring.spring >= 0.0f && spring.damper >= 0.0f;
}

bool IsValidSoftLimit(const PhysicsKitJointLimitSoft& limit)
{
    return std::isfinite(limit.value) && std::isfinite(limit.restitution) && std::isfinite(limit.spring) &&
           std::isfinite(limit.damping) && limit.restitution >= 0.0f && limit.restitution <= 1.0f &&
           limit.spring >= 0.0f && limit.damping >= 0.0f;
}

// The default force limit, the largest finite float, passes; infinity does not. A limit of 0 is
// accepted too.
bool IsValidDrive(const PhysicsKitJointDrive& drive)
{
    return std::isfinite(drive.spring) && std::isfinite(drive.damping) && std::isfinite(drive.forceLimit) &&
           drive.spring >= 0.0f && drive.damping >= 0.0f && drive.forceLimit >= 0.0f;
}

bool IsMotion(int motion)
{
    return motion >= kD6MotionLocked && motion <= kD6MotionFree;
}

PhysicsKitVec3 Vec(float x, float y, float z)
{
    PhysicsKitVec3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}
} // namespace

PhysicsKitJointDesc::PhysicsKitJointDesc(PhysicsKitJointType jointType)
    : type(jointType), actor{nullptr, nullptr}, maxForce(FLT_MAX), maxTorque(FLT_MAX), userData(nullptr)
{
    // The two defaults are unit length and perpendicular, so an untouched frame passes the axis
    // tests of IsValid.
    for (int i = 0; i < 2; ++i)
    {
        localAxis[i] = Vec(0.0f, 0.0f, 1.0f);
        localNormal[i] = Vec(1.0f, 0.0f, 0.0f);
    }
}

bool PhysicsKitJointDesc::IsValid() const
{
    // Also catches two null actors, which would tie the world to itself.
    if (actor[0] == actor[1])
        return false;
    // A null actor counts as not dynamic, so a joint to the world needs the other actor to be
    // dynamic.
    const bool dynamic0 = actor[0] != nullptr && actor[0]->isDynamic();
    const bool dynamic1 = actor[1] != nullptr && actor[1]->isDynamic();
    if (!dynamic0 && !dynamic1)
        return false;
    // Scenes are compared by address, and only when both actors exist: the world side belongs to
    // no particular scene.
    if (actor[0] != nullptr && actor[1] != nullptr && &actor[0]->getScene() != &actor[1]->getScene())
        return false;
    // Both vectors are known to be near unit length when the dot product is taken, so it is the
    // cosine between them; 1e-3 allows about 0.06 degrees off square.
    for (int i = 0; i < 2; ++i)
        if (!IsFinite(localAnchor[i]) || !IsUnit(localAxis[i]) || !IsUnit(localNormal[i]) ||
            std::fabs(Dot(localAxis[i], localNormal[i])) > 1e-3f)
            return false;
    return maxForce > 0.0f && maxTorque > 0.0f;
}

PhysicsKitRevoluteJointDesc::PhysicsKitRevoluteJointDesc() : PhysicsKitJointDesc(kJointRevolute), flags(0) {}

bool PhysicsKitRevoluteJointDesc::IsValid() const
{
    // The negated >= refuses a NaN motor force, which a plain < 0 test would let through.
    if (!PhysicsKitJointDesc::IsValid() || !IsFiniteLimit(limit.low) || !IsFiniteLimit(limit.high) ||
        !IsValidSpring(spring) || !std::isfinite(motor.velTarget) || !(motor.maxForce >= 0.0f))
        return false;
    // The order of the limits matters only while they are enabled; equal values, such as the
    // default 0 and 0, pass.
    return (flags & kRevoluteLimitEnabled) == 0 || limit.low.value <= limit.high.value;
}

PhysicsKitDistanceJointDesc::PhysicsKitDistanceJointDesc()
    : PhysicsKitJointDesc(kJointDistance), maxDistance(0.0f), minDistance(0.0f), flags(0)
{
}

bool PhysicsKitDistanceJointDesc::IsValid() const
{
    if (!PhysicsKitJointDesc::IsValid() || !IsValidSpring(spring) || !(maxDistance >= 0.0f) ||
        !(minDistance >= 0.0f) || !std::isfinite(maxDistance) || !std::isfinite(minDistance))
        return false;
    const uint32_t both = kDistanceMaxEnabled | kDistanceMinEnabled;
    // Both bits must be set before the two distances are compared: with only the maximum enabled,
    // a minimum of 5 and a maximum of 2 is accepted.
    return (flags & both) != both || minDistance <= maxDistance;
}

PhysicsKitD6JointDesc::PhysicsKitD6JointDesc()
    : PhysicsKitJointDesc(kJointD6), xMotion(kD6MotionFree), yMotion(kD6MotionFree), zMotion(kD6MotionFree),
      twistMotion(kD6MotionFree), swing1Motion(kD6MotionFree), swing2Motion(kD6MotionFree),
      projectionMode(kJointProjectionNone), projectionDistance(0.1f), projectionAngle(0.0872f), flags(0)
{
}

bool PhysicsKitD6JointDesc::IsValid() const
{
    // The motions are plain ints, so a value outside the enum can be stored and has to be caught
    // here.
    const int motions[6] = {xMotion, yMotion, zMotion, twistMotion, swing1Motion, swing2Motion};
    for (int motion : motions)
        if (!IsMotion(motion))
            return false;
    const PhysicsKitJointLimitSoft* limits[] = {&linearLimit, &swing1Limit, &swing2Limit, &twistLimit.low,
                                                &twistLimit.high};
    for (const PhysicsKitJointLimitSoft* limit : limits)
        if (!IsValidSoftLimit(*limit))
            return false;
    const PhysicsKitJointDrive* drives[] = {&xDrive, &yDrive, &zDrive, &swingDrive, &twistDrive, &slerpDrive};
    for (const PhysicsKitJointDrive* drive : drives)
        if (!IsValidDrive(*drive))
            return false;
    // The squared length of the quaternion. It need not be 1; only a length under 0.001, too short
    // to give a direction, is refused below.
    const float q = driveOrientation.x * driveOrientation.x + driveOrientation.y * driveOrientation.y +
                    driveOrientation.z * driveOrientation.z + driveOrientation.w * driveOrientation.w;
    if (!IsFinite(drivePosition) || !IsFinite(driveLinearVelocity) || !IsFinite(driveAngularVelocity) ||
        !std::isfinite(q) || q < 1e-6f)
        return false;
    if (projectionMode < kJointProjectionNone || projectionMode > kJointProjectionPointMinDist ||
        !(projectionDistance >= 0.0f) || !(projectionAngle >= 0.0f) || !std::isfinite(projectionDistance) ||
        !std::isfinite(projectionAngle))
        return false;
    // The slerp drive turns about any axis, which a locked angle forbids.
    if ((flags & kD6SlerpDrive) &&
        (twistMotion == kD6MotionLocked || swing1Motion == kD6MotionLocked || swing2Motion == kD6MotionLocked))
        return false;
    // Unlike the revolute limits, the twist limits must be in order whatever the twist motion is,
    // even when it is free.
    return PhysicsKitJointDesc::IsValid() && linearLimit.value >= 0.0f &&
           twistLimit.low.value <= twistLimit.high.value;
}
