// Bindings of OrrexEngine.Compass and LocationService that do more than
// forward. The instances are not used: the device has one of each.
#include "PlatformDependent/iPhonePlayer/iPhoneLocationService.h"
#include "Runtime/Core/Utilities/LogAssert.h"

Vector3f OrrexEngine_Compass_get_rawVector(MonoObject*)
{
    const HeadingInfo& heading = GetCompassReading();
    return Vector3f(heading.rawX, heading.rawY, heading.rawZ);
}

void OrrexEngine_LocationService_Start(MonoObject*, float desiredAccuracy, float updateDistance)
{
    SetLocationDesiredAccuracy(desiredAccuracy);
    SetLocationDistanceFilter(updateDistance);
    StartLocationService();
}

LocationInfo OrrexEngine_LocationService_get_lastData(MonoObject*)
{
    if (GetLocationServiceStatus() != kLocationServiceRunning)
        ConsolePrintf("Location service updates are not enabled. Check Handheld.locationServiceStatus before "
                      "querying last location.\n");
    return GetLastLocation();
}
