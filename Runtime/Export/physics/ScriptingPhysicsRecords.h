#pragma once
// The physics records as they cross internal calls, where they differ from
// the engine's own: the records that hold a collider hold its managed wrapper
// here (an 8-byte reference on an 8-byte boundary), and the motor's free-spin
// flag is one byte followed by fill. Bindings fill the value fields and store
// the reference with the collector's write barrier, never the whole record.

#include "Runtime/Dynamics/JointRecords.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoTypes.h"

#include <cstdint>

struct ScriptingRaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID;
    float distance;
    Vector2f barycentricCoordinate;
    MonoObject* collider;
};

struct ScriptingContactPoint
{
    Vector3f point;
    Vector3f normal;
    MonoObject* thisCollider;
    MonoObject* otherCollider;
};

struct ScriptingWheelGroundHit
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force;
    float forwardSlip;
    float sidewaysSlip;
    MonoObject* collider;
};

struct ScriptingJointMotor
{
    float targetVelocity;
    float force;
    uint8_t freeSpin;
};

// Only 0 or 1 crosses, so the fill bytes never reach the kit.
inline ScriptingJointMotor ScriptingJointMotorOf(const JointMotor& motor)
{
    return ScriptingJointMotor{motor.targetVelocity, motor.force, uint8_t(motor.freeSpin != 0 ? 1 : 0)};
}

inline JointMotor JointMotorOf(const ScriptingJointMotor& motor)
{
    JointMotor native;
    native.targetVelocity = motor.targetVelocity;
    native.force = motor.force;
    native.freeSpin = motor.freeSpin != 0 ? 1 : 0;
    return native;
}
