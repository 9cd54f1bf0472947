#pragma once
// The physics kit's plain types and numbers: vectors, poses, bounds and the
// flag and mode values callers pass. Stand-alone, so code that only names
// kit values needs nothing else of the kit.

#include <cstdint>

struct PhysicsKitVec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// A unit quaternion, identity by default.
struct PhysicsKitQuat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// A rigid frame: rotation then translation.
struct PhysicsKitPose
{
    PhysicsKitVec3 position;
    PhysicsKitQuat rotation;
};

struct PhysicsKitBounds
{
    PhysicsKitVec3 min, max;
};

// SDK parameters the kit acts on; every index below kSDKParameterCount can be
// set and read back.
enum PhysicsKitParameter
{
    kParamMinPenetration = 1,        // solver slop [Units: m]
    kParamSleepLinearVelocitySq = 2, // new bodies' sleep threshold, squared
    kParamSleepAngularVelocitySq = 3,
    kParamBounceThreshold = 4,       // negative: no bounce below -value [Units: m/s]
    kParamMaxAngularVelocity = 7,    // new bodies' limit [Units: rad/s]
    kParamContinuousCD = 8,          // nonzero: shapes with a CCD skeleton sweep their body (default 0)
    kParamCCDEpsilon = 73,           // motion into a surface a sweep leaves to the contacts (0.01) [Units: m]
    kParamImprovedSpringSolver = 98, // nonzero: joint spring rows keep within a stable stiffness (default 1)
    kSDKParameterCount = 100,
};

// The user index of a cloth's soft body (a trigger shape's object has 1).
const int kClothObjectIndex = 2;

// Error codes an output stream receives.
enum PhysicsKitErrorCode
{
    kKitErrorInvalidParameter = 1,
    kKitErrorInvalidOperation = 2,
    kKitErrorDebugWarning = 206,
};

// Contact report events and actor-group pair flags.
enum PhysicsKitContactEvents
{
    kNotifyOnStartTouch = 2,
    kNotifyOnEndTouch = 4,
    kNotifyOnTouch = 8,
};

// Trigger report statuses; a trigger shape reports those of its flags.
enum PhysicsKitTriggerStatus
{
    kTriggerOnEnter = 1,
    kTriggerOnLeave = 2,
    kTriggerOnStay = 4,
};

// Shape pair flags.
enum PhysicsKitShapePairFlags
{
    kIgnorePair = 1,
};

// Actor flags.
enum PhysicsKitActorFlags
{
    kActorDisableCollision = 1 << 0, // the actor takes part in no pair
};

// Body flags.
enum PhysicsKitBodyFlags
{
    kBodyDisableGravity = 1 << 0,
    kBodyKinematic = 1 << 7,
};

// Shape flags. A shape with any trigger flag is a trigger: it reports
// overlaps, has no contact response and no mass.
enum PhysicsKitShapeFlags
{
    kShapeTriggerOnEnter = 0x1,
    kShapeTriggerOnLeave = 0x2,
    kShapeTriggerOnStay = 0x4,
    kShapeTriggerEnable = 0x7,
    kShapeDisableRaycasting = 0x40,
    kShapeDynamicDynamicCCD = 0x2000,
    kShapeDefaultFlags = 0x120008,
};

// Material flags.
enum PhysicsKitMaterialFlags
{
    kMaterialAnisotropic = 0x1,
    kMaterialDisableFriction = 0x10,
};

// How two materials' values combine; of two shapes the larger mode wins.
enum PhysicsKitCombineMode
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};

// addForce and addTorque modes.
enum PhysicsKitForceMode
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kSmoothImpulse = 3,        // an impulse spread over the next simulate
    kSmoothVelocityChange = 4, // a velocity change spread over the next simulate
    kAcceleration = 5,
};

enum PhysicsKitShapeType
{
    kShapeBox,
    kShapeSphere,
    kShapeCapsule,
    kShapeConvex, // a kit convex mesh
    kShapeMesh,   // a kit triangle mesh
    kShapeHeightField, // a kit height field (PhysicsKitHeightField.h)
    kShapeWheel,  // a raycast wheel (PhysicsKitWheelShape.h): no geometry, no mass
};

// Mesh flags of convex and triangle-mesh shapes.
enum PhysicsKitMeshShapeFlags
{
    kMeshSmoothSphereCollisions = 0x1, // contacts on inner edges follow the surface
};
