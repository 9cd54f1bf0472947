/*
 * Copies joint records field by field into kit structures; only angular limit values change unit,
 * while spring, damping and bounciness pass through as they are.
 */
#include "Runtime/Dynamics/SoftJointConversions.h"

#include "Runtime/Dynamics/Joint.h"

#include <utility>

PhysicsKitJointLimitSoft ConvertSoftJointLimit(const SoftJointLimit& limit, bool angular)
{
    PhysicsKitJointLimitSoft out;
    out.value = angular ? JointRadians(limit.limit) : limit.limit;
    out.restitution = limit.bounciness;
    out.spring = limit.spring;
    out.damping = limit.damper;
    return out;
}

PhysicsKitJointLimitSoftPair ConvertTwistLimits(const SoftJointLimit& low, const SoftJointLimit& high)
{
    PhysicsKitJointLimitSoftPair pair;
    pair.low = ConvertSoftJointLimit(low, true);
    pair.high = ConvertSoftJointLimit(high, true);
    // Compared after conversion. A low of 30 and a high of -20 degrees become -20 and 30, and each
    // spring, damping and restitution moves along with its own limit.
    if (pair.low.value > pair.high.value)
        std::swap(pair.low, pair.high);
    return pair;
}

PhysicsKitJointDrive ConvertJointDrive(const JointDrive& drive)
{
    PhysicsKitJointDrive out;
    out.driveType = uint32_t(drive.mode);
    out.spring = drive.positionSpring;
    out.damping = drive.positionDamper;
    out.forceLimit = drive.maximumForce;
    return out;
}
