#pragma once
// Joint descriptions: a joint ties actor 0 to actor 1 (null: the world). Each
// actor's frame sits at its local anchor with x along its local axis and y
// along its local normal; for a null actor the local values are world values.
// Plain data; any thread.

#include "Platform/physicskit/PhysicsKitTypes.h"

#include <cstdint>

class PhysicsKitActor;

enum PhysicsKitJointType
{
    kJointD6 = 0,
    kJointRevolute = 1,
    kJointDistance = 2,
};

enum PhysicsKitJointState
{
    kJointUnbound = 0,
    kJointSimulating = 1,
    kJointBroken = 2,
};

// Revolute flags.
enum PhysicsKitRevoluteFlags
{
    kRevoluteLimitEnabled = 1,
    kRevoluteMotorEnabled = 2,
    kRevoluteSpringEnabled = 4,
};

// Distance flags.
enum PhysicsKitDistanceFlags
{
    kDistanceMaxEnabled = 1,
    kDistanceMinEnabled = 2,
    kDistanceSpringEnabled = 4,
};

// The motion of one D6 degree of freedom.
enum PhysicsKitD6Motion
{
    kD6MotionLocked = 0,
    kD6MotionLimited = 1,
    kD6MotionFree = 2,
};

// A limit: the value [rad or m], its bounce (0..1) and hardness (stored
// only).
struct PhysicsKitJointLimit
{
    float value = 0.0f;
    float restitution = 0.0f;
    float hardness = 1.0f;
};

struct PhysicsKitJointLimitPair
{
    PhysicsKitJointLimit low, high;
};

// Target velocity [rad/s], largest force or torque; a free-spinning motor
// drives but never brakes.
struct PhysicsKitMotor
{
    float velTarget = 0.0f;
    float maxForce = 0.0f;
    bool freeSpin = false;
};

// Force = spring x (target - value) - damper x velocity.
struct PhysicsKitSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetValue = 0.0f;
};

struct PhysicsKitJointDesc
{
    PhysicsKitJointType type;
    PhysicsKitActor* actor[2];       // null, null [Limit: one dynamic, not the same]
    PhysicsKitVec3 localAnchor[2];   // (0, 0, 0)
    PhysicsKitVec3 localAxis[2];     // (0, 0, 1) [Limit: unit]
    PhysicsKitVec3 localNormal[2];   // (1, 0, 0) [Limit: unit, normal to the axis]
    float maxForce;                  // largest finite float: unbreakable [Limit: > 0]
    float maxTorque;
    void* userData;

    virtual ~PhysicsKitJointDesc() {}
    virtual bool IsValid() const;

protected:
    explicit PhysicsKitJointDesc(PhysicsKitJointType jointType);
};

struct PhysicsKitRevoluteJointDesc : PhysicsKitJointDesc
{
    PhysicsKitJointLimitPair limit; // low 0, high 0 [Limit: low <= high when enabled]
    PhysicsKitMotor motor;
    PhysicsKitSpring spring;
    uint32_t flags;                 // PhysicsKitRevoluteFlags, 0
    PhysicsKitRevoluteJointDesc();
    bool IsValid() const override;
};

// A distance joint: the enabled limits keep the anchors within
// [minDistance, maxDistance]. They are hard (one-sided: a rope for the
// maximum, a rod's push for the minimum) unless the spring is enabled with
// a spring above 0; then, outside the range, the spring and damper act
// along the line between the anchors.
struct PhysicsKitDistanceJointDesc : PhysicsKitJointDesc
{
    float maxDistance;       // 0 [Limit: >= 0, >= minDistance when both enabled]
    float minDistance;       // 0 [Limit: >= 0]
    PhysicsKitSpring spring; // the target stays 0, unused
    uint32_t flags;          // PhysicsKitDistanceFlags, 0
    PhysicsKitDistanceJointDesc();
    bool IsValid() const override;
};

// A soft limit: beyond the value [rad or m] a spring and damper act when
// spring > 0 (otherwise the stop is hard); restitution is its bounce (0..1).
struct PhysicsKitJointLimitSoft
{
    float value = 0.0f;
    float restitution = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;
};

struct PhysicsKitJointLimitSoftPair
{
    PhysicsKitJointLimitSoft low, high;
};

// D6 drive type bits.
enum PhysicsKitD6DriveType
{
    kD6DrivePosition = 1,
    kD6DriveVelocity = 2,
};

// force = spring x (target - value) + damping x (target velocity -
// velocity), each term only with its type bit, capped at forceLimit.
struct PhysicsKitJointDrive
{
    uint32_t driveType = 0;
    float spring = 0.0f;
    float damping = 0.0f;
    float forceLimit = 3.4028235e38f; // the largest finite float: no cap
};

// D6 flags.
enum PhysicsKitD6Flags
{
    kD6SlerpDrive = 1, // the slerp drive turns all three angles at once
};

// D6 projection modes: none, or actor 0 moved back onto the joint when it
// strays beyond the projection distance or angle.
enum PhysicsKitJointProjectionMode
{
    kJointProjectionNone = 0,
    kJointProjectionPointMinDist = 1,
};

// Six degrees of freedom in the frame of actor 1's axes: x along the axis
// (twist), y along the normal (swing 1), z their cross product (swing 2).
// Targets are actor 0's frame relative to actor 1's. The slerp drive needs
// no angular motion locked.
struct PhysicsKitD6JointDesc : PhysicsKitJointDesc
{
    int xMotion, yMotion, zMotion;                     // PhysicsKitD6Motion, all free
    int twistMotion, swing1Motion, swing2Motion;
    PhysicsKitJointLimitSoft linearLimit;              // distance from the anchor [m]
    PhysicsKitJointLimitSoft swing1Limit, swing2Limit; // half angles [rad]
    PhysicsKitJointLimitSoftPair twistLimit;
    PhysicsKitJointDrive xDrive, yDrive, zDrive;
    PhysicsKitJointDrive swingDrive, twistDrive, slerpDrive;
    PhysicsKitVec3 drivePosition;                      // [m]
    PhysicsKitQuat driveOrientation;
    PhysicsKitVec3 driveLinearVelocity;                // [m/s]
    PhysicsKitVec3 driveAngularVelocity;               // [rad/s]
    int projectionMode;                                // PhysicsKitJointProjectionMode, none
    float projectionDistance;                          // 0.1 [m]
    float projectionAngle;                             // 0.0872 [rad]
    uint32_t flags;                                    // PhysicsKitD6Flags, 0
    PhysicsKitD6JointDesc();
    bool IsValid() const override;
};
