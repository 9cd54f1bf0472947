/*
 * Adapts the scripted input's plain numbers to the simulated location hardware.
 * SimulatedLocationSink returns a set of function pointers, each of which packs its arguments into
 * the matching struct and passes it on at once, keeping no state between calls.
 */
#include "Platform/corelocation/SimulatedLocationSink.h"

#include "Platform/corelocation/CoreLocation.h"

namespace
{
void Locate(double latitude, double longitude, double altitude, double horizontalAccuracy, double verticalAccuracy,
            double timestamp)
{
    CLLocation location;
    location.coordinate.latitude = latitude;
    location.coordinate.longitude = longitude;
    location.altitude = altitude;
    location.horizontalAccuracy = horizontalAccuracy;
    location.verticalAccuracy = verticalAccuracy;
    location.timestamp = timestamp;
    SimulatedLocationHardware::Locate(location);
}

bool Head(double x, double y, double z, bool hasDeclination, double declination, double timestamp)
{
    SimulatedMagnetometerSample sample;
    sample.x = x;
    sample.y = y;
    sample.z = z;
    sample.hasDeclination = hasDeclination;
    sample.declination = declination;
    sample.timestamp = timestamp;
    // Passed back so that the caller learns when the sample gave no heading.
    return SimulatedLocationHardware::Head(sample);
}

void Fail()
{
    SimulatedLocationHardware::Fail(0);
}
} // namespace

ScriptedLocationSink SimulatedLocationSink()
{
    ScriptedLocationSink sink;
    sink.locate = &Locate;
    sink.head = &Head;
    sink.fail = &Fail;
    return sink;
}
