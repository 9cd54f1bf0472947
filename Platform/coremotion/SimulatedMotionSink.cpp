/*
 * Adapts the scripted input's motion callbacks to the simulated hardware: the sink carries three
 * plain functions, which pack loose floats into the motion structs and pass them straight on to
 * SimulatedMotionHardware, keeping no state here.
 */
#include "Platform/coremotion/SimulatedMotionSink.h"

#include "Platform/coremotion/CoreMotion.h"
#include "Platform/uikit/ScriptedInputFile.h"

namespace
{
void Accelerate(float x, float y, float z, double timestamp)
{
    UIAcceleration acceleration;
    acceleration.x = x;
    acceleration.y = y;
    acceleration.z = z;
    acceleration.timestamp = timestamp;
    SimulatedMotionHardware::Accelerate(acceleration);
}

void Rotate(float x, float y, float z)
{
    SimulatedMotionHardware::Rotate(CMRotationRate{x, y, z});
}

// One callback serves the four parts of device motion, told apart by part; w matters for the
// attitude quaternion alone.
void Move(int part, float x, float y, float z, float w)
{
    switch (part)
    {
    case ScriptedInputEvent::kAttitude:
        SimulatedMotionHardware::SetAttitude(CMQuaternion{x, y, z, w});
        break;
    case ScriptedInputEvent::kRotation:
        SimulatedMotionHardware::SetUnbiasedRotation(CMRotationRate{x, y, z});
        break;
    case ScriptedInputEvent::kGravity:
        SimulatedMotionHardware::SetGravity(CMAcceleration{x, y, z});
        break;
    // A part value other than the three above also ends up here, as user acceleration.
    default:
        SimulatedMotionHardware::SetUserAcceleration(CMAcceleration{x, y, z});
        break;
    }
}
} // namespace

ScriptedMotionSink SimulatedMotionSink()
{
    ScriptedMotionSink sink;
    sink.accelerate = &Accelerate;
    sink.rotate = &Rotate;
    sink.motion = &Move;
    return sink;
}
