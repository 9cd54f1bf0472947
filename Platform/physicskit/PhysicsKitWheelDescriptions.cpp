/*
 * Checks wheel and tyre descriptions and evaluates the tyre curve. The checks refuse NaN and
 * infinity in the numbers they test themselves, and a wheel passes only with two valid curves,
 * which Evaluate relies on for its divisions.
 */
#include "Platform/physicskit/PhysicsKitWheelDescriptions.h"

#include <cmath>

namespace
{
bool IsPositive(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

bool IsNonNegative(float value)
{
    return std::isfinite(value) && value >= 0.0f;
}
} // namespace

bool PhysicsKitTireFunctionDesc::IsValid() const
{
    // The strict order of the two slips keeps both divisors in Evaluate above zero. The two values
    // are not compared with each other, so a curve may also rise towards its asymptote.
    return IsPositive(extremumSlip) && std::isfinite(asymptoteSlip) && extremumSlip < asymptoteSlip &&
           IsPositive(extremumValue) && IsPositive(asymptoteValue) && IsNonNegative(stiffnessFactor);
}

float PhysicsKitTireFunctionDesc::Evaluate(float slip) const
{
    const float s = std::fabs(slip);
    float value = asymptoteValue;
    if (s < extremumSlip)
    {
        // Rises with slope 1.5 x value / slip at 0 and levels off at the extremum.
        const float t = s / extremumSlip;
        value = extremumValue * (1.5f * t - 0.5f * t * t * t);
    }
    else if (s < asymptoteSlip)
    {
        // A smoothstep between the two values, flat at both ends. With the default curve a slip of
        // 0.5 gives 20000 x 0.6875 = 13750, one of 1.5 gives 15000, and 2 or more gives 10000.
        const float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        value = extremumValue + (asymptoteValue - extremumValue) * t * t * (3.0f - 2.0f * t);
    }
    return value * stiffnessFactor;
}

PhysicsKitWheelShapeDesc::PhysicsKitWheelShapeDesc()
    : PhysicsKitShapeDesc(kShapeWheel), suspensionTravel(1.0f), inverseWheelMass(1.0f), wheelFlags(0),
      motorTorque(0.0f), brakeTorque(0.0f), steerAngle(0.0f)
{
}

bool PhysicsKitWheelShapeDesc::IsValid() const
{
    if (type != kShapeWheel || !HasValidCommonFields() || (shapeFlags & kShapeTriggerEnable) != 0 ||
        ccdSkeleton != nullptr)
        return false;
    if (!IsPositive(radius) || !IsNonNegative(suspensionTravel) || !IsPositive(inverseWheelMass))
        return false;
    if (!IsNonNegative(suspension.spring) || !IsNonNegative(suspension.damper) ||
        !std::isfinite(suspension.targetValue))
        return false;
    if (!std::isfinite(motorTorque) || !IsNonNegative(brakeTorque) || !std::isfinite(steerAngle))
        return false;
    return longitudalTireForceFunction.IsValid() && lateralTireForceFunction.IsValid();
}
