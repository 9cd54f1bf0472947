// Bindings of OrrexEngine.Compass, LocationService and Gyroscope over the
// platform's location service and motion manager. The compass and location
// instances and the gyroscope index are not used: the device has one of each.
#include "PlatformDependent/iPhonePlayer/iPhoneGyroscope.h"
#include "PlatformDependent/iPhonePlayer/iPhoneLocationService.h"
#include "Runtime/Utilities/LogAssert.h"

void OrrexEngine_Compass_set_enabled(MonoObject*, MonoBoolean enabled)
{
    SetCompassEnabled(enabled != 0);
}

MonoBoolean OrrexEngine_Compass_get_enabled(MonoObject*)
{
    return IsCompassRunning();
}

float OrrexEngine_Compass_get_magneticHeading(MonoObject*)
{
    return GetCompassReading().magneticHeading;
}

float OrrexEngine_Compass_get_trueHeading(MonoObject*)
{
    return GetCompassReading().trueHeading;
}

Vector3f OrrexEngine_Compass_get_rawVector(MonoObject*)
{
    const HeadingInfo& heading = GetCompassReading();
    return Vector3f(heading.rawX, heading.rawY, heading.rawZ);
}

double OrrexEngine_Compass_get_timestamp(MonoObject*)
{
    return GetCompassReading().timestamp;
}

void OrrexEngine_LocationService_Start(MonoObject*, float desiredAccuracy, float updateDistance)
{
    SetLocationDesiredAccuracy(desiredAccuracy);
    SetLocationDistanceFilter(updateDistance);
    StartLocationService();
}

void OrrexEngine_LocationService_Stop(MonoObject*)
{
    StopLocationService();
}

int OrrexEngine_LocationService_get_status(MonoObject*)
{
    return GetLocationServiceStatus();
}

MonoBoolean OrrexEngine_LocationService_get_isEnabledByUser(MonoObject*)
{
    return IsLocationServiceEnabledByUser();
}

LocationInfo OrrexEngine_LocationService_get_lastData(MonoObject*)
{
    if (GetLocationServiceStatus() != kLocationServiceRunning)
        ConsolePrintf("Location service updates are not enabled. Check Handheld.locationServiceStatus before "
                      "querying last location.\n");
    return GetLastLocation();
}

void OrrexEngine_Gyroscope_setEnabled_Internal(int, MonoBoolean enabled)
{
    SetGyroEnabled(enabled != 0);
}

MonoBoolean OrrexEngine_Gyroscope_getEnabled_Internal(int)
{
    return GetGyroEnabled();
}

void OrrexEngine_Gyroscope_setUpdateInterval_Internal(int, float seconds)
{
    SetGyroUpdateInterval(seconds);
}

float OrrexEngine_Gyroscope_getUpdateInterval_Internal(int)
{
    return GetGyroUpdateInterval();
}

Quaternionf OrrexEngine_Gyroscope_attitude_Internal(int)
{
    return GetAttitude();
}

Vector3f OrrexEngine_Gyroscope_rotationRate_Internal(int)
{
    return GetGyroRotationRate();
}

Vector3f OrrexEngine_Gyroscope_rotationRateUnbiased_Internal(int)
{
    return GetGyroRotationRateUnbiased();
}

Vector3f OrrexEngine_Gyroscope_gravity_Internal(int)
{
    return GetGravity();
}

Vector3f OrrexEngine_Gyroscope_userAcceleration_Internal(int)
{
    return GetUserAcceleration();
}
