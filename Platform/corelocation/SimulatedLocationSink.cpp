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

void Head(double magnetic, double trueHeading, double x, double y, double z, double timestamp)
{
    CLHeading heading;
    heading.magneticHeading = magnetic;
    heading.trueHeading = trueHeading;
    heading.x = x;
    heading.y = y;
    heading.z = z;
    heading.timestamp = timestamp;
    SimulatedLocationHardware::Head(heading);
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
