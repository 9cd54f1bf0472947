/*
 * Owns the single motion manager and keeps the last polled readings beside it in one file-level
 * state. EnableGyro makes the manager and starts its updates, PollMotion copies the manager's data
 * into the state, and the reading getters return those copies, so readings hold still between
 * polls. A chosen interval is remembered even before there is a manager and applied when updates
 * start. StopMotion deletes the manager but leaves the polled values until the next poll, while
 * ResetGyroscope clears them as well.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneGyroscope.h"

#include "Platform/coremotion/CoreMotion.h"
#include "PlatformDependent/iPhonePlayer/iPhoneAcceleration.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"

#include <algorithm>

namespace
{
const float kMinimumGyroInterval = 0.016666668f;
const float kDefaultGyroInterval = 1.0f / 30.0f;

struct GyroscopeState
{
    CMMotionManager* manager = nullptr;
    // Set only when an attempt fails, so a device without a gyroscope isn't asked again. After
    // StopMotion has deleted a working manager it is still false, and EnableGyro can make a new
    // one.
    bool enableTried = false;
    float requestedInterval = kDefaultGyroInterval;
    // What GetGyroUpdateInterval reports. It follows requestedInterval only once there is a
    // manager to take the value.
    float currentInterval = 0.0f;
    Vector3f rotationRate;
    Vector3f rotationRateUnbiased;
    Vector3f gravity;
    Vector3f userAcceleration;
    Quaternionf attitude;
};

GyroscopeState g_Gyro;

Vector3f ToVector(double x, double y, double z)
{
    return Vector3f(float(x), float(y), float(z));
}

void StartMotionUpdates()
{
    CMMotionManager* manager = g_Gyro.manager;
    if (manager == nullptr)
        return;
    g_Gyro.currentInterval = g_Gyro.requestedInterval;
    manager->StartGyroUpdates();
    manager->StartDeviceMotionUpdates();
    manager->gyroUpdateInterval = g_Gyro.currentInterval;
    manager->deviceMotionUpdateInterval = g_Gyro.currentInterval;
}
} // namespace

void EnableGyro()
{
    if (g_Gyro.manager == nullptr && !g_Gyro.enableTried)
    {
        if (CMMotionManager::ClassExists())
        {
            CMMotionManager* manager = new CMMotionManager;
            if (manager->IsGyroAvailable())
            {
                g_Gyro.manager = manager;
            }
            else
            {
                manager->StopGyroUpdates();
                manager->StopDeviceMotionUpdates();
                manager->StopAccelerometerUpdates();
                delete manager;
                g_Gyro.enableTried = true;
            }
        }
        else
        {
            g_Gyro.enableTried = true;
        }
    }
    // Reached on every call, not just the one that made the manager: this restarts updates that
    // SetGyroEnabled(false) stopped. After a failed attempt the manager is null and the call does
    // nothing.
    StartMotionUpdates();
}

void SetGyroEnabled(bool enabled)
{
    if (enabled)
    {
        EnableGyro();
        return;
    }
    if (g_Gyro.manager != nullptr)
    {
        g_Gyro.manager->StopGyroUpdates();
        g_Gyro.manager->StopDeviceMotionUpdates();
    }
}

bool GetGyroEnabled()
{
    return g_Gyro.manager != nullptr;
}

bool IsGyroAvailable()
{
    return g_Gyro.manager != nullptr && g_Gyro.manager->IsGyroAvailable();
}

void SetGyroUpdateInterval(float seconds)
{
    // 0.001 becomes 1/60 and 5 becomes 1. The argument order matters for NaN: std::max keeps its
    // first argument when the comparison fails, so NaN gives the minimum interval.
    const float interval = std::min(1.0f, std::max(kMinimumGyroInterval, seconds));
    g_Gyro.requestedInterval = interval;
    if (g_Gyro.manager == nullptr)
        return;
    g_Gyro.currentInterval = interval;
    g_Gyro.manager->gyroUpdateInterval = interval;
    g_Gyro.manager->deviceMotionUpdateInterval = interval;
}

float GetGyroUpdateInterval()
{
    return g_Gyro.currentInterval;
}

void PollMotion()
{
    // Cleared before anything is read, so a source with no data this time gives default values
    // instead of the previous poll's.
    g_Gyro.rotationRate = Vector3f();
    g_Gyro.rotationRateUnbiased = Vector3f();
    g_Gyro.gravity = Vector3f();
    g_Gyro.userAcceleration = Vector3f();
    g_Gyro.attitude = Quaternionf();
    CMMotionManager* manager = g_Gyro.manager;
    if (manager == nullptr)
        return;
    // The raw rotation rate comes from the gyroscope data and everything else from device motion.
    // Each is checked by itself, as one may be null while the other has data.
    if (const CMGyroData* gyro = manager->GetGyroData())
        g_Gyro.rotationRate = ToVector(gyro->rotationRate.x, gyro->rotationRate.y, gyro->rotationRate.z);
    if (const CMDeviceMotion* motion = manager->GetDeviceMotion())
    {
        const CMQuaternion& q = motion->attitude;
        g_Gyro.attitude = Quaternionf(float(q.x), float(q.y), float(q.z), float(q.w));
        g_Gyro.rotationRateUnbiased = ToVector(motion->rotationRate.x, motion->rotationRate.y, motion->rotationRate.z);
        g_Gyro.userAcceleration =
            ToVector(motion->userAcceleration.x, motion->userAcceleration.y, motion->userAcceleration.z);
        g_Gyro.gravity = ToVector(motion->gravity.x, motion->gravity.y, motion->gravity.z);
    }
}

void StopMotion()
{
    CMMotionManager* manager = g_Gyro.manager;
    if (manager == nullptr)
        return;
    // Updates stop first, then the queue is released, and the manager is deleted last. Clearing
    // the pointer afterwards keeps later calls from using the deleted object.
    manager->StopGyroUpdates();
    manager->StopDeviceMotionUpdates();
    manager->StopAccelerometerUpdates();
    ReleaseMotionQueue();
    delete manager;
    g_Gyro.manager = nullptr;
}

Vector3f GetGyroRotationRate()
{
    return g_Gyro.rotationRate;
}

Vector3f GetGyroRotationRateUnbiased()
{
    return g_Gyro.rotationRateUnbiased;
}

Vector3f GetGravity()
{
    return g_Gyro.gravity;
}

Vector3f GetUserAcceleration()
{
    return g_Gyro.userAcceleration;
}

Quaternionf GetAttitude()
{
    return g_Gyro.attitude;
}

// The manager still belongs to this code: callers must not delete it or keep the pointer past
// StopMotion.
CMMotionManager* GetMotionManager()
{
    return g_Gyro.manager;
}

void ResetGyroscope()
{
    // Must come before the assignment, which overwrites the only pointer to the manager. The
    // assignment also clears enableTried, so the next EnableGyro tries again.
    StopMotion();
    g_Gyro = GyroscopeState();
}
