#pragma once
// The character and configurable joints' records in the kit's units.

#include "Platform/physicskit/PhysicsKitJointDescriptions.h"
#include "Runtime/Dynamics/JointRecords.h"

// The limit in radians when `angular`, else as is (metres).
PhysicsKitJointLimitSoft ConvertSoftJointLimit(const SoftJointLimit& limit, bool angular);
// Low and high in radians, exchanged as whole entries when low > high.
PhysicsKitJointLimitSoftPair ConvertTwistLimits(const SoftJointLimit& low, const SoftJointLimit& high);
// The mode as the drive type bits, one to one.
PhysicsKitJointDrive ConvertJointDrive(const JointDrive& drive);
