#pragma once
// The gyroscope and device motion as scripts read them, from a motion
// manager made the first time a script enables the gyroscope on a device
// that has one, polled once per frame. Main thread only.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class CMMotionManager;

// Makes the motion manager when the device has a gyroscope (tried once), and
// starts its gyroscope and device-motion updates at the requested interval.
void EnableGyro();
// Off stops the updates and keeps the manager.
void SetGyroEnabled(bool enabled);
// Whether a motion manager exists.
bool GetGyroEnabled();
// The manager's gyroscope availability; false without a manager.
bool IsGyroAvailable();
// [Units: seconds] clamped to [1/60, 1]; taken at once by a running manager.
void SetGyroUpdateInterval(float seconds);
// The interval in use: 0 until a manager exists.
float GetGyroUpdateInterval();

Vector3f GetGyroRotationRate();
Vector3f GetGyroRotationRateUnbiased();
Vector3f GetGravity();
Vector3f GetUserAcceleration();
Quaternionf GetAttitude();

// The motion manager, or null.
CMMotionManager* GetMotionManager();
// Forgets the manager and everything polled, as at start (tests).
void ResetGyroscope();
