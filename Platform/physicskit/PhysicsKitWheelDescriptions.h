#pragma once
// The wheel shape's description and what its contact query gives. A wheel
// has no geometry and no mass: it casts a ray from its centre along its own
// -y over travel + radius and pushes its actor through a spring-damper and
// two tyre force curves. Plain data; any thread.

#include "Platform/physicskit/PhysicsKitDescriptions.h"
#include "Platform/physicskit/PhysicsKitJointDescriptions.h"

class PhysicsKitShape;

// Wheel flags: the tyre curves read slip velocities, sideways and along the
// wheel's forward direction. These are the only slip inputs the kit has;
// other bits are stored only.
enum PhysicsKitWheelFlags
{
    kWheelLateralSlipVelocity = 0x2,
    kWheelLongitudinalSlipVelocity = 0x4,
};

// A tyre force curve over the slip velocity: rising from 0 to the extremum,
// falling to the asymptote, flat beyond; times stiffnessFactor. [Units: m/s, N]
struct PhysicsKitTireFunctionDesc
{
    float extremumSlip = 1.0f;   // [Limit: > 0, < asymptoteSlip]
    float extremumValue = 20000.0f;  // [Limit: > 0]
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 10000.0f; // [Limit: > 0]
    float stiffnessFactor = 1.0f;    // [Limit: >= 0]

    bool IsValid() const;
    // The force for a slip of any sign, as a magnitude.
    float Evaluate(float slip) const;
};

// Type kShapeWheel; the base's radius is the wheel's. Trigger flags and a
// CCD skeleton are refused.
struct PhysicsKitWheelShapeDesc : PhysicsKitShapeDesc
{
    float suspensionTravel;       // 1 [Limit: >= 0] [Units: m]
    // The spring's force is zero at targetValue x travel of compression;
    // the suspension only pushes. [Limit: spring, damper >= 0]
    PhysicsKitSpring suspension;
    PhysicsKitTireFunctionDesc longitudalTireForceFunction;
    PhysicsKitTireFunctionDesc lateralTireForceFunction;
    float inverseWheelMass;       // 1 [Limit: > 0] [Units: 1/kg]; the wheel's inertia is mass x radius^2
    uint32_t wheelFlags;          // PhysicsKitWheelFlags, 0
    float motorTorque;            // 0 [Units: N m]
    float brakeTorque;            // 0 [Limit: >= 0]
    float steerAngle;             // 0 [Units: rad] about the wheel's y

    PhysicsKitWheelShapeDesc();
    bool IsValid() const override;
};

// The wheel's contact of the last step.
struct PhysicsKitWheelContactData
{
    PhysicsKitVec3 contactPoint;
    PhysicsKitVec3 contactNormal;
    PhysicsKitVec3 longitudalDirection;
    PhysicsKitVec3 lateralDirection;
    float contactForce = 0.0f;    // the suspension's push [Units: N]
    float longitudalSlip = 0.0f;  // wheel surface speed - ground speed [Units: m/s]
    float lateralSlip = 0.0f;     // sideways speed over the ground [Units: m/s]
    float contactPosition = 0.0f; // centre to contact along the ray [Units: m]
};
