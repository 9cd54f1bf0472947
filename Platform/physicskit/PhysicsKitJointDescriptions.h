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

// A soft distance joint: outside [minDistance, maxDistance] the spring and
// damper act along the line between the anchors.
struct PhysicsKitDistanceJointDesc : PhysicsKitJointDesc
{
    float maxDistance;       // 0 [Limit: >= 0, >= minDistance when both enabled]
    float minDistance;       // 0 [Limit: >= 0]
    PhysicsKitSpring spring; // the target stays 0, unused
    uint32_t flags;          // PhysicsKitDistanceFlags, 0
    PhysicsKitDistanceJointDesc();
    bool IsValid() const override;
};

// Six degrees of freedom in the frame of actor 1's axes: x along the axis
// (twist), y along the normal (swing 1), z their cross product (swing 2).
struct PhysicsKitD6JointDesc : PhysicsKitJointDesc
{
    int xMotion, yMotion, zMotion;               // PhysicsKitD6Motion, all free
    int twistMotion, swing1Motion, swing2Motion;
    PhysicsKitJointLimit linearLimit;            // distance from the anchor [m]
    PhysicsKitJointLimit swing1Limit, swing2Limit; // half angles [rad]
    PhysicsKitJointLimitPair twistLimit;
    PhysicsKitD6JointDesc();
    bool IsValid() const override;
};
